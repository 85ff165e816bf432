/*
 * Caches copies of drawn boxes keyed by caption, colour and width: find is asked before a box is
 * drawn and keep after.
 */
#include "captiontiles.h"

#include <QHash>

namespace runscope {

std::size_t CaptionTiles::KeyHash::operator()(const Key &k) const
{
    return qHashMulti(0, k.caption, k.color, k.width);
}

const QImage *CaptionTiles::find(const QString &caption, QRgb boxColor, int width) const
{
    if (width > kMaxWidth || m_tiles.empty())
        return nullptr;
    const auto it = m_tiles.find(Key{caption, boxColor, width});
    return it == m_tiles.end() ? nullptr : &it->second;
}

void CaptionTiles::keep(const QString &caption, QRgb boxColor, const QImage &image, const QRect &box)
{
    // Boxes that lie partly outside the image, are too wide or come past the tile limit are not
    // stored; a repeated key keeps its first tile.
    if (box.width() <= 0 || box.width() > kMaxWidth || !image.rect().contains(box) || m_tiles.size() >= kMaxTiles)
        return;
    m_tiles.emplace(Key{caption, boxColor, box.width()}, image.copy(box));
}

} // namespace runscope
