// Coverage layers give the picture that layers of colours give: the coverage composed with
// the channel's colour is compared byte for byte with the painter drawing the layer in
// colour, on opaque and on transparent pictures, with lines, gaps and overlapping labels.
#include "graph/render/layer.h"
#include "graph/render/layercompose.h"
#include "graph/render/seriespass.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace runscope;

namespace {

// A picture to compose on: random opaque pixels (RGB32) or random premultiplied ones.
QImage randomPicture(std::mt19937 &rng, int w, int h, QImage::Format format)
{
    QImage image(w, h, format);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = format == QImage::Format_RGB32 ? 255 : byte(rng);
            image.setPixel(x, y, qPremultiply(qRgba(byte(rng), byte(rng), byte(rng), a)));
        }
    return image;
}

// The layer as the painter colours it: the colour, kept where the coverage says.
QImage colouredByPainter(const QImage &coverage, QRgb color)
{
    QImage layer(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(QColor::fromRgba(color));
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, coverage.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return layer;
}

QImage composedByPainter(QImage picture, const QImage &layer)
{
    QPainter p(&picture);
    p.drawImage(0, 0, layer);
    p.end();
    return picture;
}

void makeCoverageLayer(Layer &layer, const QImage &coverage, QRgb color)
{
    layer.image = coverage;
    layer.content = coverage.rect();
    layer.color = color;
}

SampleList wave(int count, int seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<double> noise(0, 3);
    SampleList s;
    for (int t = 0; t < count; ++t)
        s.push_back(SampleData{t % 97 == 50 ? std::nan("") : 100 + 40 * std::sin(t / 30.0) + noise(rng), t, 0});
    return s;
}

} // namespace

TEST(LayerCompose, CoverageComposesAsThePainterBlendsTheColouredLayer)
{
    std::mt19937 rng(27);
    const QRgb colors[] = {qRgb(255, 0, 0), qRgb(30, 144, 200), qRgb(0, 0, 0), qRgb(254, 254, 254), qRgb(1, 128, 77)};
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const QRgb color : colors) {
            // Every coverage value, with runs of empty and full pixels between.
            QImage coverage(101, 37, QImage::Format_Alpha8);
            std::uniform_int_distribution<int> pick(0, 5);
            for (int y = 0; y < coverage.height(); ++y)
                for (int x = 0; x < coverage.width(); ++x) {
                    const int k = pick(rng);
                    coverage.scanLine(y)[x] = k < 2 ? 0 : k == 2 ? 255 : uchar((x + 101 * y) % 256);
                }
            const QImage picture = randomPicture(rng, 120, 40, format);
            QImage composed = picture;
            Layer layer(Layer::Kind::Coverage);
            makeCoverageLayer(layer, coverage, color);
            ComposeLayer(composed, layer);
            EXPECT_EQ(composed, composedByPainter(picture, colouredByPainter(coverage, color)))
                << "format " << format << " colour " << std::hex << color;
        }
    }
}

TEST(LayerCompose, ChannelPassWithLabelsComposesAsInColour)
{
    // Lines across the labels, and labels over each other: the texts' partly covered
    // pixels overlap, where only the exact pixels keep the colour picture's rounding.
    const SampleList series = wave(900, 5);
    std::vector<data_point_label> store = {
        {100, 200, "first", true}, {102, 205, "second", true}, {98, 210, "third", false},
        {130, 600, "Wg", false},   {131, 602, "gW", false},    {60, 899, "at the edge", true},
    };
    std::vector<const data_point_label *> labels;
    for (const data_point_label &l : store)
        labels.push_back(&l);
    const int w = 400, h = 240;
    const ViewParams views[] = {{0, 40, 2.3, 0.6}, {150, 90, 1, 0.2}, {0, 0, 3, 1}};
    std::mt19937 rng(7);
    std::size_t exactSeen = 0;
    for (const ViewParams &view : views) {
        const DrawingParameters params{0x3399CC, h, w, view, 1};
        const std::atomic<bool> cancel{false};
        const SeriesStats stats = ComputeSeriesStats(series);

        QImage colours = NewLayerImage(w, h, true);
        ASSERT_EQ(DrawSeriesPass(colours, series, stats, params, cancel), PassOutcome::Completed);
        ASSERT_TRUE(DrawSeriesLabels(colours, labels, params, cancel));

        Layer layer(Layer::Kind::Coverage);
        layer.image = NewCoverageImage(w, h);
        layer.content = layer.image.rect();
        layer.color = ToQColor(params.color).rgba();
        ASSERT_EQ(DrawSeriesPass(layer.image, series, stats, params, cancel), PassOutcome::Completed);
        ASSERT_TRUE(DrawSeriesLabels(layer.image, labels, params, cancel, &layer.exact));
        exactSeen += layer.exact.size();

        EXPECT_EQ(LayerPixels(layer), colours);
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const QImage picture = randomPicture(rng, w, h, format);
            QImage composed = picture;
            ComposeLayer(composed, layer);
            EXPECT_EQ(composed, composedByPainter(picture, colours)) << "view x " << view.xOffset;
        }
    }
    // The case the exact pixels are for did come up.
    EXPECT_GT(exactSeen, 0u);
}
