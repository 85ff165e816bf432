/*
 * Caches caption tiles keyed by caption, box colour and width. tile() returns the stored image
 * when the key is already present. Otherwise it fills a new width-by-rows image with the box
 * colour and draws the caption at the baseline, clipped to the tile. It then stores the tile and
 * returns a reference into the map.
 */
#include "captiontiles.h"

#include <QHash>
#include <QPainter>

namespace runscope {

CaptionTiles::CaptionTiles(const QImage &image, const QFont &font, QColor textColor, int rows, int baseline)
    : m_dotsPerMeterX(image.dotsPerMeterX()), m_dotsPerMeterY(image.dotsPerMeterY()), m_font(font),
      m_textColor(textColor), m_rows(rows), m_baseline(baseline)
{
}

std::size_t CaptionTiles::KeyHash::operator()(const Key &k) const
{
    return qHashMulti(0, k.caption, k.color, k.width);
}

const QImage &CaptionTiles::tile(const QString &caption, QRgb boxColor, int width)
{
    Key key{caption, boxColor, width};
    auto it = m_tiles.find(key);
    if (it != m_tiles.end())
        return it->second;
    QImage tile(width, m_rows, QImage::Format_ARGB32_Premultiplied);
    tile.setDotsPerMeterX(m_dotsPerMeterX);
    tile.setDotsPerMeterY(m_dotsPerMeterY);
    tile.fill(boxColor);
    {
        QPainter p(&tile);
        p.setFont(m_font);
        p.setPen(m_textColor);
        p.setClipRect(tile.rect());
        p.drawText(0, m_baseline, caption);
    }
    // The returned reference stays valid as more tiles are added, since std::unordered_map does
    // not move its elements on rehash.
    return m_tiles.emplace(std::move(key), std::move(tile)).first->second;
}

} // namespace runscope
