#pragma once
// Captions of narrow activity boxes, drawn once and copied. At the fit view a long run has
// a thousand boxes a few pixels wide, mostly with the same few captions and colours; each
// is a filled box with its caption drawn over it clipped to the box, so what it shows
// depends only on the caption, the box colour and the width. Laying out the text is by far
// the dearest part, so each such tile is drawn by Qt once per pass and then copied.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <unordered_map>

namespace runscope {

class CaptionTiles {
public:
    // Boxes up to this width are drawn through tiles.
    static constexpr int kMaxWidth = 64;

    // Tiles `rows` high with the text baseline at row `baseline`, drawn with the font and
    // resolution of `image`'s painter.
    CaptionTiles(const QImage &image, const QFont &font, QColor textColor, int rows, int baseline);

    // The box (width x rows, 0 < width <= kMaxWidth) filled with `boxColor` (opaque) and the
    // caption drawn from its left edge, clipped to it.
    const QImage &tile(const QString &caption, QRgb boxColor, int width);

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

    int m_dotsPerMeterX, m_dotsPerMeterY;
    QFont m_font;
    QColor m_textColor;
    int m_rows, m_baseline;
    std::unordered_map<Key, QImage, KeyHash> m_tiles;
};

} // namespace runscope
