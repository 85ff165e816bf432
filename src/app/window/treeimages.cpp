/*
 * Draws the run tree's 16-pixel icons with QPainter at run time and caches them per image index.
 * picture chooses a drawing function and colours for each index: folders, framed graphs, channel
 * boxes, a four-colour palette or a two-line compare symbol, each on a transparent pixmap.
 * TreeImage builds an index's icon the first time it is asked for and returns the cached copy
 * afterwards.
 */
#include "treeimages.h"

#include "app/nodedata.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace runscope {

namespace {

QPixmap folderPicture(QColor body, bool open)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(body.darker(160));
    p.setBrush(body);
    // Half-pixel coordinates put the one-pixel outline on pixel centres, keeping it sharp under
    // antialiasing.
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    p.drawRect(QRectF(1.5, 2.5, 5, 2));
    // Open folders add a lighter flap over the lower body.
    if (open) {
        p.setBrush(body.lighter(130));
        QPainterPath flap;
        flap.moveTo(3.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(13.5, 13.5);
        flap.lineTo(1.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
    }
    return pm;
}

QPixmap graphPicture(QColor frame, QColor line, bool filled)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(frame);
    // Graphs without a window get a grey background instead of white.
    p.setBrush(filled ? QColor(255, 255, 255) : QColor(230, 230, 230));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(line, 1.6));
    p.drawPolyline(QPolygonF({{3, 12}, {6, 7}, {9, 10}, {13, 4}}));
    return pm;
}

QPixmap channelPicture(bool shown, QColor mark)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    // The check mark is drawn only for a shown channel; a hidden one is an empty box.
    if (shown) {
        p.setPen(QPen(mark, 2.2));
        p.drawPolyline(QPolygonF({{4.5, 8}, {7, 11}, {12, 4.5}}));
    }
    return pm;
}

QPixmap paletteSymbol()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colors[] = {Qt::red, QColor(0, 160, 0), Qt::blue, QColor(230, 180, 0)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colors[i]);
        p.setPen(Qt::NoPen);
        // Angles are in sixteenths of a degree: quarter i starts at i·90°, so i = 1 starts at
        // 1440.
        p.drawPie(QRectF(1, 1, 14, 14), i * 90 * 16, 90 * 16);
    }
    return pm;
}

QPixmap comparePicture(QColor a, QColor b, bool dim)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Closed compares are drawn at 45% opacity.
    p.setOpacity(dim ? 0.45 : 1.0);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(a, 1.5));
    p.drawPolyline(QPolygonF({{3, 12}, {7, 5}, {13, 9}}));
    p.setPen(QPen(b, 1.5));
    p.drawPolyline(QPolygonF({{3, 8}, {8, 11}, {13, 4}}));
    return pm;
}

QPixmap picture(int index)
{
    switch (index) {
    case imgChannelShown:
        return channelPicture(true, QColor(0, 130, 0));
    case imgChannelHidden:
        return channelPicture(false, Qt::black);
    case imgFolderActive:
        return folderPicture(QColor(255, 200, 60), true);
    case imgRunActive:
        return graphPicture(QColor(0, 90, 200), QColor(220, 0, 0), true);
    case imgRunInactive:
        return graphPicture(QColor(110, 110, 110), QColor(120, 120, 120), true);
    case imgRunNoWindow:
        return graphPicture(QColor(160, 160, 160), QColor(190, 190, 190), false);
    case imgFolder:
        return folderPicture(QColor(225, 190, 110), false);
    case imgChannelColorDialog:
        return paletteSymbol();
    case imgCompareFolderInactive:
        return folderPicture(QColor(150, 170, 210), false);
    case imgCompareFolderActive:
        return folderPicture(QColor(90, 140, 230), true);
    case imgCompareClosed:
        return comparePicture(QColor(150, 150, 150), QColor(190, 190, 190), true);
    case imgCompareInactive:
        return comparePicture(QColor(120, 0, 0), QColor(0, 0, 120), false);
    case imgCompareActive:
        return comparePicture(Qt::red, Qt::blue, false);
    default:
        // An unknown index yields a null pixmap.
        return {};
    }
}

} // namespace

QIcon TreeImage(int index)
{
    // Built up on demand; each index is drawn once.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it == cache.end()) {
        const QPixmap pm = picture(index);
        // A null pixmap is cached as an empty icon, so an unknown index is not drawn again.
        it = cache.insert(index, pm.isNull() ? QIcon() : QIcon(pm));
    }
    return *it;
}

} // namespace runscope
