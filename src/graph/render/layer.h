#pragma once
// One image layer of a graph window. On every layer but the background, white means
// transparent: "white" pixels have alpha 0. A layer drawn in one colour (a channel: its
// line, its labels and their texts) holds only its coverage, 8 bits a pixel, beside that
// colour; the others hold ARGB32 premultiplied pixels (the background RGB32).
// The bitmap is guarded by the layer's own mutex (the canvas lock); visibility is an
// atomic flag that a drawing thread may flip while the window paints.

#include <QColor>
#include <QImage>
#include <QPainter>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace runscope {

// 0x00BBGGRR to a painting colour.
inline QColor ToQColor(std::uint32_t value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// An opaque light colour where white would be transparent.
inline constexpr std::uint32_t kNearWhite = 0xFEFEFE;
inline constexpr std::uint32_t kGridColor = 0xC0C0C0;

// A fresh layer bitmap: white (transparent, ARGB32 premultiplied) or, for the background,
// opaque white (RGB32).
QImage NewLayerImage(int width, int height, bool transparentWhite);
// A fresh coverage bitmap (Alpha8), transparent all over.
QImage NewCoverageImage(int width, int height);
// Makes the rectangles transparent on a layer bitmap (parts outside it are ignored).
void ClearRects(QImage &image, const std::vector<QRect> &rects);
// Fills a rectangle with "white": transparent on layers, opaque on opaque pictures.
void FillWhite(QPainter &painter, const QRect &rect, bool transparentWhite);

// A pixel of a coverage layer that its coverage and colour do not give: where partly
// covered pixels of label texts overlap, the painter's blend of the colour over itself
// rounds differently. Kept as drawn, premultiplied.
struct ExactPixel {
    int x = 0, y = 0;
    QRgb value = 0;
};

class Layer {
public:
    enum class Kind {
        Opaque,   // RGB32, opaque white where nothing is drawn (the background)
        Colors,   // ARGB32 premultiplied
        Coverage, // Alpha8 coverage of `color`
    };
    explicit Layer(bool transparentWhite = true) : m_kind(transparentWhite ? Kind::Colors : Kind::Opaque) {}
    explicit Layer(Kind kind) : m_kind(kind) {}

    mutable std::mutex mutex; // the canvas lock: held while drawing on or reading `image`
    QImage image;             // guarded by `mutex`
    // The part of `image` that may hold non-transparent pixels; painting the window
    // copies only this part. Guarded by `mutex`.
    QRect content;
    // Coverage layers: the colour (an opaque premultiplied pixel value) and the pixels it
    // does not give, in row order. Guarded by `mutex`.
    QRgb color = 0xFF000000;
    std::vector<ExactPixel> exact;

    bool visible() const { return m_visible.load(std::memory_order_acquire); }
    void setVisible(bool on) { m_visible.store(on, std::memory_order_release); }
    bool transparentWhite() const { return m_kind != Kind::Opaque; }
    Kind kind() const { return m_kind; }

    // Under the lock: makes the bitmap width x height (white) when its size differs.
    void ensureSizeLocked(int width, int height);

private:
    std::atomic<bool> m_visible{false};
    const Kind m_kind;
};

} // namespace runscope
