#pragma once
// Captions of narrow activity boxes, drawn once and copied. At the fit view a long run has
// a thousand boxes a few pixels wide, mostly with the same few captions and colours. Each
// is a filled box with its caption drawn over it clipped to the box, so what it shows
// depends only on the caption, the box colour and the width (text drawn from a whole pixel
// looks the same wherever it is). Laying out the text is by far the dearest part of the
// band, so a box drawn once is kept and copied for the next box just like it.

#include <QImage>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstddef>
#include <unordered_map>

namespace runscope {

class CaptionTiles {
public:
    // Boxes up to this width are kept.
    static constexpr int kMaxWidth = 64;

    // The pixels of a box like this one, or null.
    const QImage *find(const QString &caption, QRgb boxColor, int width) const;
    // Keeps the pixels of `box` on `image`, just drawn: filled with `boxColor` and the
    // caption drawn over it. Only whole boxes up to kMaxWidth wide are kept.
    void keep(const QString &caption, QRgb boxColor, const QImage &image, const QRect &box);

private:
    struct Key {
        QString caption;
        QRgb color;
        int width;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &k) const;
    };
    static constexpr std::size_t kMaxTiles = 2048; // at most ~10 MB, mostly far less

    std::unordered_map<Key, QImage, KeyHash> m_tiles;
};

} // namespace runscope
