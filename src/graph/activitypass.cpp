#include "activitypass.h"

#include "layer.h"

#include <QPainter>

#include <cmath>

namespace runscope {

int ActivityMarkerTop(int height)
{
    const int h = height - kMarkerTopFromBottom;
    return h - kLaneHeight * static_cast<int>(std::trunc(double(h) / kLaneHeight));
}

QString ActivityCaption(const TaskData &task)
{
    QString caption = QLatin1Char(' ') + task.name;
    QStringList infos;
    bool any = false;
    for (int i = 0; i < 10; ++i) {
        const QString &s = task.info[static_cast<std::size_t>(i)];
        if (!s.isEmpty() && s != QLatin1String("0"))
            any = true;
    }
    if (any) {
        for (int i = 0; i < 10; ++i) {
            const QString &s = task.info[static_cast<std::size_t>(i)];
            if (!s.isEmpty() && s != QLatin1String("0"))
                infos.append(s);
        }
        caption += QStringLiteral(" (") + infos.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return caption;
}

PassOutcome DrawActivityPass(QImage &image, const ActivityList &activities,
                             DrawingParameters params, const std::atomic<bool> &cancel,
                             TouchedRows *touched, const TouchedRows *dirty)
{
    if (activities.empty() || image.isNull())
        return PassOutcome::Nothing;
    const int W = params.width;
    const int H = params.height;
    ViewParams v = params.view;
    if (v.xScale == 0)
        v.xScale = 1.0;
    if (v.yScale == 0)
        v.yScale = 1.0;

    TouchedRows ignored;
    TouchedRows &painted = touched ? *touched : ignored;
    painted.reset();
    if (dirty)
        dirty->clear(image);
    QPainter p(&image);
    if (!dirty)
        FillWhite(p, QRect(0, 0, W, H), true);
    const QColor fontColor = ToQColor(kNearWhite);
    const int top = ActivityMarkerTop(H);
    auto cut = [](double d) { return static_cast<int>(std::trunc(d)); };

    for (const TaskData &task : activities) {
        if (cancel.load(std::memory_order_relaxed))
            return PassOutcome::Cancelled;
        double x1 = (task.start - v.xOffset) / v.xScale;
        const double endTime = (task.end == task.start) ? task.end + 1.0 : double(task.end);
        double x2 = (task.end == -1) ? double(W) : (endTime - v.xOffset) / v.xScale;
        if (!(x1 <= W && x2 >= 0))
            continue;
        const int r = ActivityLaneBase(H, task.lane);
        QString caption = ActivityCaption(task);
        bool leftEdge = true, rightEdge = true;
        if (x2 > W) {
            x2 = W;
            caption += QStringLiteral(" >");
            rightEdge = false;
        }
        if (x1 < 0 && x2 > 0) {
            x1 = 0;
            caption = QStringLiteral("< ") + caption;
            leftEdge = false;
        }
        const QColor color = ToQColor(task.color);
        if (x1 > 0) {
            // A white (transparent) separator from a neighbour that ends where this begins.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setPen(QPen(Qt::transparent, 1));
            p.drawLine(cut(x1 - 1), r - kBoxAbove, cut(x1 - 1), r + kBoxBelow - 1);
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setPen(QPen(color, 1, Qt::DashLine));
        if (leftEdge)
            p.drawLine(cut(x1), top, cut(x1), r + kBoxBelow - 1);
        if (rightEdge)
            p.drawLine(cut(x2), top, cut(x2), r + kBoxBelow - 1);
        const QRect box(QPoint(cut(x1), r - kBoxAbove), QPoint(cut(x2) - 1, r + kBoxBelow - 1));
        // Markers, separator and box, with a pixel to spare.
        painted.addRect(QRect(QPoint(cut(x1) - 2, top - 1), QPoint(cut(x1) + 1, r + kBoxBelow)));
        painted.addRect(QRect(QPoint(cut(x2) - 1, top - 1), QPoint(cut(x2) + 1, r + kBoxBelow)));
        painted.addRect(box.adjusted(-1, -1, 1, 1));
        p.fillRect(box, color);
        p.setPen(fontColor);
        p.setClipRect(box);
        p.drawText(cut(x1), r - 5 + p.fontMetrics().ascent(), caption);
        p.setClipping(false);
    }
    return PassOutcome::Completed;
}

} // namespace runscope
