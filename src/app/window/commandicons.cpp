/*
 * Supplies the program icon and the icons of the frame's actions. Most pictures are painted by
 * small lambdas on a 24-unit canvas through drawn(), which renders each one into several pixmap
 * sizes of one QIcon. A few actions reuse the style's standard icons or tree images. frame, curve
 * and arrow are the shared drawing steps and set their own pen and brush, so a bare drawLine after
 * them uses the pen they left.
 */
#include "commandicons.h"

#include "app/nodedata.h"
#include "treeimages.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>

#include <functional>

namespace runscope {

namespace {

const QColor kInk(50, 50, 50);
const QColor kPaper(255, 255, 255);
const QColor kBlue(30, 90, 200);
const QColor kRed(200, 40, 40);

// A 24 x 24 picture, drawn on a 24-unit canvas.
QIcon drawn(const std::function<void(QPainter &)> &draw)
{
    // One pixmap per size lets QIcon pick the closest for each place. The 24-unit drawing is
    // scaled, so a point at (12, 12) lands at pixel (24, 24) in the 48-pixel map and at (8, 8) in
    // the 16-pixel one.
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 24.0, size / 24.0);
        draw(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void frame(QPainter &p, const QRectF &r, const QColor &fill = kPaper)
{
    // Outlines sit on half units, as in QRectF(2.5, 3.5, 19, 17), so the 1.2-wide pen is centred
    // between whole units.
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(fill);
    p.drawRect(r);
}

void curve(QPainter &p, const QColor &color, std::initializer_list<QPointF> points, qreal width = 1.8)
{
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF(points));
}

void arrow(QPainter &p, QPointF from, QPointF to, const QColor &color = kInk)
{
    p.setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
    // The head starts at the tip and runs back along the shaft: a 4-unit copy of the reversed line
    // is turned 35 degrees each way, so the two strokes open away from the tip.
    const QLineF back(to, from);
    QLineF head = back;
    head.setLength(4);
    head.setAngle(back.angle() + 35);
    p.drawLine(head);
    head.setAngle(back.angle() - 35);
    p.drawLine(head);
}

QIcon graphIcon()
{
    return drawn([](QPainter &p) {
        frame(p, QRectF(2.5, 3.5, 19, 17));
        curve(p, kRed, {{4, 17}, {8, 9}, {12, 13}, {16, 7}, {20, 9}});
        curve(p, kBlue, {{4, 12}, {9, 15}, {14, 10}, {20, 15}});
    });
}

} // namespace

QIcon ProgramIcon()
{
    return graphIcon();
}

QIcon CommandIcon(Act act)
{
    // Style icons follow the running style; the tree images are shared with the tree view, so the
    // colour and compare buttons match the tree's pictures.
    QStyle *style = QApplication::style();
    switch (act) {
    case Act::FileOpen1:
        return style->standardIcon(QStyle::SP_DialogOpenButton);
    case Act::EditDelete1:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case Act::ChangeLineColor1:
        return TreeImage(imgChannelColorDialog);
    case Act::CompareGraphs1:
        return TreeImage(imgCompareActive);
    case Act::FileOpenRemote1:
        return drawn([](QPainter &p) { // a server, and a download from it
            frame(p, QRectF(3.5, 2.5, 11, 14), QColor(220, 225, 235));
            // These lines use the 1.2 ink pen that frame() left set.
            p.drawLine(QPointF(5.5, 6.5), QPointF(12.5, 6.5));
            p.drawLine(QPointF(5.5, 10.5), QPointF(12.5, 10.5));
            arrow(p, {17, 8}, {17, 21}, kBlue);
        });
    case Act::CopyGraph:
        return drawn([](QPainter &p) {
            frame(p, QRectF(2.5, 2.5, 13, 13), QColor(235, 235, 235));
            frame(p, QRectF(8.5, 8.5, 13, 13));
            curve(p, kRed, {{10, 19}, {13, 13}, {16, 16}, {20, 11}}, 1.5);
        });
    case Act::ViewMethodParameters:
        return drawn([](QPainter &p) { // a page of settings
            frame(p, QRectF(4.5, 2.5, 15, 19));
            p.setPen(QPen(kBlue, 1.4));
            // The last line is at y = 18, leaving a margin above the page's bottom edge at 21.5.
            for (const qreal y : {7.0, 11.0, 15.0, 19.0 - 1})
                p.drawLine(QPointF(7, y), QPointF(17, y));
        });
    case Act::Scale1to1:
        return drawn([](QPainter &p) {
            QFont f = p.font();
            // An 11-unit font on the 24-unit canvas is scaled with the rest, so the text keeps its
            // proportion at every size.
            f.setPixelSize(11);
            f.setBold(true);
            p.setFont(f);
            p.setPen(kInk);
            p.drawText(QRectF(0, 0, 24, 24), Qt::AlignCenter, QStringLiteral("1:1"));
        });
    case Act::ScaleToFit:
        return drawn([](QPainter &p) { // outwards to the four corners
            arrow(p, {12, 12}, {3, 3});
            arrow(p, {12, 12}, {21, 3});
            arrow(p, {12, 12}, {3, 21});
            arrow(p, {12, 12}, {21, 21});
        });
    case Act::ScaleToMax:
        return drawn([](QPainter &p) { // the value axis stretched to the highest value
            arrow(p, {12, 12}, {12, 2});
            arrow(p, {12, 12}, {12, 22});
            p.setPen(QPen(kRed, 1.6));
            p.drawLine(QPointF(4, 2), QPointF(20, 2));
        });
    case Act::ApplyCoordinate1:
        return drawn([](QPainter &p) { // a labelled point on a curve
            curve(p, kBlue, {{2, 20}, {8, 14}, {14, 16}, {22, 8}}, 1.5);
            p.setPen(QPen(kRed, 1.4));
            p.drawLine(QPointF(14, 16), QPointF(14, 9));
            frame(p, QRectF(9.5, 2.5, 12, 6), QColor(255, 250, 210));
        });
    case Act::TotalFlow1:
        return drawn([](QPainter &p) { // the area under a curve
            QPainterPath area;
            area.moveTo(4, 20);
            area.lineTo(4, 12);
            // The top of the area is a cubic from (4, 12) to (20, 8); the path closes down to the
            // base at y = 20.
            area.cubicTo(9, 4, 14, 16, 20, 8);
            area.lineTo(20, 20);
            area.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 170, 240));
            p.drawPath(area);
            curve(p, kInk, {{2, 21}, {22, 21}}, 1.2);
        });
    case Act::WindowCascade1:
        return drawn([](QPainter &p) {
            // Three 12 by 10 windows, each shifted 4 units right and down: origins (2.5, 2.5),
            // (6.5, 6.5) and (10.5, 10.5).
            for (int i = 0; i < 3; ++i)
                frame(p, QRectF(2.5 + i * 4, 2.5 + i * 4, 12, 10));
        });
    case Act::WindowTileHorizontal1:
        return drawn([](QPainter &p) { // one above the other
            frame(p, QRectF(2.5, 2.5, 19, 8.5));
            frame(p, QRectF(2.5, 13, 19, 8.5));
        });
    case Act::WindowTileVertical1:
        return drawn([](QPainter &p) { // side by side
            frame(p, QRectF(2.5, 2.5, 8.5, 19));
            frame(p, QRectF(13, 2.5, 8.5, 19));
        });
    case Act::FilePrint:
        return drawn([](QPainter &p) { // a printer with its page
            frame(p, QRectF(6.5, 2.5, 11, 7));
            frame(p, QRectF(2.5, 9.5, 19, 9), QColor(200, 200, 205));
            frame(p, QRectF(6.5, 15.5, 11, 6));
        });
    default:
        // Other actions get a null icon, and the menus show them without a picture.
        return {};
    }
}

} // namespace runscope
