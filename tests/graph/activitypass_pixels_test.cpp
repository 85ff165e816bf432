// The activity band drawn pixel for pixel as QPainter draws it: the pass writes markers,
// separators and boxes straight into the bitmap and copies narrow boxes' captions, so it is
// held against a plain QPainter drawing of the same band, byte for byte.
#include "graph/render/activitypass.h"
#include "graph/render/layer.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <random>

using namespace runscope;

namespace {

// The band drawn with QPainter alone, one call per line, box and caption.
void ReferenceActivityPass(QImage &image, const ActivityList &activities, DrawingParameters params,
                           TouchedRows &painted, const TouchedRows *dirty)
{
    const int W = params.width;
    const int H = params.height;
    ViewParams v = params.view;
    // A zero scale would divide by zero in the x positions below, so it is drawn as one second per
    // pixel.
    if (v.xScale == 0)
        v.xScale = 1.0;
    // Cleared first so the touched rows describe this drawing only, as the pass's own record does.
    painted.reset();
    // With a dirty record, only what the earlier drawing touched is cleared and the rest of the
    // image is kept. Without one, the whole band starts white.
    if (dirty)
        dirty->clear(image);
    QPainter p(&image);
    if (!dirty)
        FillWhite(p, QRect(0, 0, W, H), true);
    const QColor fontColor = ToQColor(kNearWhite);
    const int top = ActivityMarkerTop(H);
    // Truncates toward zero, not down. For example, x = -0.5 becomes column 0, not -1, which
    // matters for boxes starting just left of the image.
    auto cut = [](double d) { return static_cast<int>(std::trunc(d)); };
    for (const TaskData &task : activities) {
        // Seconds to pixels. For example, start 100 with offset 0 and scale 4 gives x1 = 25.
        double x1 = (task.start - v.xOffset) / v.xScale;
        // A zero-length job is given one second. At scale 4 that is 25 to 25.25, and both truncate
        // to 25, so the box has zero width (the "empty box" case).
        const double endTime = (task.end == task.start) ? task.end + 1.0 : double(task.end);
        // An end of -1 marks a running job, which reaches the right edge.
        double x2 = (task.end == -1) ? double(W) : (endTime - v.xOffset) / v.xScale;
        // Skips jobs wholly outside the image. A job ending exactly at column 0 or starting
        // exactly at column W still passes and gets its markers.
        if (!(x1 <= W && x2 >= 0))
            continue;
        const int r = ActivityLaneBase(H, task.lane);
        QString caption = ActivityCaption(task);
        bool leftEdge = true, rightEdge = true;
        // Cut at the right edge: the caption gets " >" and there is no right marker.
        if (x2 > W) {
            x2 = W;
            caption += QStringLiteral(" >");
            rightEdge = false;
        }
        // Cut at the left edge only when the job reaches into the image. A job ending exactly at 0
        // keeps its negative x1 and its marker.
        if (x1 < 0 && x2 > 0) {
            x1 = 0;
            caption = QStringLiteral("< ") + caption;
            leftEdge = false;
        }
        const QColor color = ToQColor(task.color);
        // For a box starting inside the image, column x1-1 is made transparent over the box's
        // height. This separates it from a neighbour that ends at the same column. Source mode
        // writes the transparent pen as is, where blending would change nothing.
        if (x1 > 0) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.setPen(QPen(Qt::transparent, 1));
            p.drawLine(cut(x1 - 1), r - kBoxAbove, cut(x1 - 1), r + kBoxBelow - 1);
            // Restores blending for the markers, box and caption that follow.
            p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        }
        p.setPen(QPen(color, 1, Qt::DashLine));
        if (leftEdge)
            p.drawLine(cut(x1), top, cut(x1), r + kBoxBelow - 1);
        if (rightEdge)
            p.drawLine(cut(x2), top, cut(x2), r + kBoxBelow - 1);
        // The box runs from x1 to x2-1 inclusive. For example, a job from 100 to 101 at scale 1 is
        // one pixel wide; with x2 < x1 the box is empty.
        const QRect box(QPoint(cut(x1), r - kBoxAbove), QPoint(cut(x2) - 1, r + kBoxBelow - 1));
        // The touched rectangles cover each marker with a pixel of margin, including the separator
        // column x1-1. The box is grown by one pixel on every side.
        painted.addRect(QRect(QPoint(cut(x1) - 2, top - 1), QPoint(cut(x1) + 1, r + kBoxBelow)));
        painted.addRect(QRect(QPoint(cut(x2) - 1, top - 1), QPoint(cut(x2) + 1, r + kBoxBelow)));
        painted.addRect(box.adjusted(-1, -1, 1, 1));
        p.fillRect(box, color);
        p.setPen(fontColor);
        // The caption is clipped to its box, so narrow boxes show only part of it. The baseline
        // puts the text's top 5 pixels above the lane row.
        p.setClipRect(box);
        p.drawText(cut(x1), r - 5 + p.fontMetrics().ascent(), caption);
        // Clipping is turned off so the next job's separator and markers are not cut to this box.
        p.setClipping(false);
    }
}

// Builds a job from the fields the cases vary; all others keep their defaults.
TaskData job(const QString &name, int start, int end, int lane, std::uint32_t color)
{
    TaskData t;
    t.name = name;
    t.start = start;
    t.end = end;
    t.lane = lane;
    t.color = color;
    return t;
}

// Where two bitmaps first differ, for the failure message.
std::string firstDifference(const QImage &a, const QImage &b)
{
    // A size or format mismatch is reported without scanning pixels.
    if (a.size() != b.size() || a.format() != b.format())
        return "size or format";
    // Scans row by row and reports the first differing pixel as hexadecimal values, actual before
    // expected.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .toStdString();
    return "none";
}

// Draws with the pass and the reference on copies of `start` and compares bitmaps and
// touched rows. With `dirty`, both clear only that first.
void expectSameAsReference(const QImage &start, const ActivityList &list, int w, int h, ViewParams view,
                           const TouchedRows *dirty, const std::string &what)
{
    const DrawingParameters params{0, h, w, view, 1};
    // Both drawings start from identical copies, so any difference comes from the drawing alone.
    QImage expected = start.copy();
    TouchedRows expectedTouched;
    ReferenceActivityPass(expected, list, params, expectedTouched, dirty);
    QImage actual = start.copy();
    TouchedRows touched;
    // Never set, so the pass must complete.
    std::atomic<bool> cancel{false};
    ASSERT_EQ(DrawActivityPass(actual, list, params, cancel, &touched, dirty), PassOutcome::Completed) << what;
    // QImage equality compares every pixel. The touched bounds are compared too, because a later
    // redraw clears only those rows.
    EXPECT_TRUE(actual == expected) << what << ": first difference at " << firstDifference(actual, expected);
    EXPECT_EQ(touched.bounds(), expectedTouched.bounds()) << what;
}

void expectSameAsReference(const ActivityList &list, int w, int h, ViewParams view, const std::string &what)
{
    expectSameAsReference(NewLayerImage(w, h, true), list, w, h, view, nullptr, what);
}

} // namespace

// One hand-picked band. By default it is a 300 by 200 image in the same view the other tests use
// as plain.
struct BandCase {
    const char *what;
    ActivityList list;
    int width = 300;
    int height = 200;
    ViewParams view{0, 0, 1, 1};
};

TEST(ActivityPassPixels, HandPickedBandsMatchQPainter)
{
    // Two colours, so neighbouring boxes and their separators can be told apart.
    const std::uint32_t c1 = 0x3366CC, c2 = 0x99AA11;
    const QString name = QStringLiteral("Gradient");
    // Edge cases for the reference's rules: boxes at and across both edges, zero-length and
    // reversed jobs, lanes outside the image, touching neighbours, a 2 by 3 image, and repeated
    // narrow boxes and captions.
    const std::vector<BandCase> cases{
        {"job starting at column 0", {job(name, 0, 40, 0, c1)}},
        {"job starting at column W", {job(name, 300, 340, 0, c1)}},
        {"job ending at column W", {job(name, 250, 300, 0, c1)}},
        {"job ending at column 0", {job(name, -40, 0, 0, c1)}},
        {"one-pixel box", {job(name, 100, 101, 0, c1)}},
        {"empty box", {job(name, 100, 100, 0, c1)}, 300, 200, ViewParams{0, 0, 4, 1}},
        {"box ending before it starts", {job(name, 100, 90, 1, c1), job(name, 60, 58, 0, c2)}},
        {"top lane half above the image", {job(name, 30, 80, 6, c1), job(name, 50, 120, 7, c2)}, 300, 200},
        {"lane below the image", {job(name, 30, 80, -3, c1)}},
        {"neighbours separated", {job(name, 10, 100, 0, c1), job(name, 100, 160, 0, c2), job(name, 160, 161, 0, c1)}},
        {"separator at column 0", {job(name, 0, 1, 0, c1), job(name, 1, 90, 0, c2)}},
        {"running job", {job(name, 40, -1, 1, c2)}},
        {"job across both edges", {job(name, -50, 400, 2, c1)}},
        {"overlapping lanes", {job(name, 10, 200, 0, c1), job(name, 20, 120, 1, c2), job(name, 15, 60, 2, c1)}},
        {"tiny image", {job(name, 0, 1, 0, c1), job(name, 1, 3, 0, c2)}, 2, 3},
        {"narrow boxes alike",
         {job(name, 10, 12, 0, c1), job(name, 30, 32, 0, c1), job(name, 40, 43, 1, c2), job(name, 50, 53, 1, c2),
          job(name, 299, 301, 0, c1), job(name, 60, 62, 7, c1), job(name, 70, 72, 0, c1)}},
        {"captions alike in narrow boxes",
         {job(QStringLiteral("Wash"), 10, 30, 0, c1), job(QStringLiteral("Wash"), 100, 120, 1, c1),
          job(QStringLiteral("Wash"), 150, 170, 0, c1), job(QStringLiteral("Wash"), 287, 307, 0, c1),
          job(QStringLiteral("Wash"), 200, 220, 7, c1)}},
        {"captions with infos", {[&] {
             // A long box whose caption also includes info fields, one of them "0".
             TaskData t = job(QStringLiteral("Load sample"), 20, 260, 0, c1);
             t.info[8] = QStringLiteral("Vial 12");
             t.info[9] = QStringLiteral("0");
             t.info[3] = QStringLiteral("2 µL");
             return t;
         }()}},
    };
    // Each case is drawn on a fresh layer with no dirty record.
    for (const BandCase &c : cases)
        expectSameAsReference(c.list, c.width, c.height, c.view, c.what);
}

// Random bands in random views and sizes: lanes, colours, zero-length, running and
// reversed jobs, jobs across either edge, neighbours, captions of every kind; drawn on a
// fresh layer and again over the first drawing clearing only what it touched.
TEST(ActivityPassPixels, RandomBandsMatchQPainter)
{
    // A fixed seed, so a failing round can be reproduced.
    std::mt19937 rng(20261214);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
    const std::vector<QString> names{QStringLiteral("Wash"),
                                     QStringLiteral("Gradient"),
                                     QStringLiteral("Equilibrate"),
                                     QStringLiteral("A"),
                                     QString(),
                                     QStringLiteral("fi fl ffi WAVE AV To Ty"),
                                     QStringLiteral("Prøve Äj µL"),
                                     QStringLiteral("\t tab\nline"),
                                     QString::fromUtf8("שלום mixed عربى"),
                                     QString::fromUtf8("e\u0301 \U0001F600 x")};
    // From 0.05 to 400 seconds per pixel, so boxes range from very wide to narrower than a pixel.
    const std::vector<double> scales{0.05, 0.25, 1, 1.7, 3, 10, 57.3, 400};
    const std::vector<std::uint32_t> palette{0x85AAAA, 0xB2A386, 0x000000, 0xFEFEFE};

    // Seven in ten names come from the fixed list: empty, ligatures, right-to-left text, combining
    // marks, an emoji and control characters. The rest are up to 24 random printable Latin-1
    // characters.
    auto randomName = [&] {
        if (chance(0.7))
            return names[static_cast<std::size_t>(pick(0, int(names.size()) - 1))];
        QString s;
        for (int i = pick(0, 24); i > 0; --i)
            s += QChar(chance(0.8) ? pick(0x20, 0x7E) : pick(0xA0, 0xFF));
        return s;
    };

    for (int round = 0; round < 300; ++round) {
        // One round in ten uses an image only 1 to 8 pixels wide.
        const int w = chance(0.1) ? pick(1, 8) : pick(20, 700);
        const int h = pick(30, 420);
        const double scale = scales[static_cast<std::size_t>(pick(0, int(scales.size()) - 1))];
        const ViewParams view{pick(-300, 300) * scale, 0, scale, 1};
        // The seconds the width covers, plus 2. For example, w = 300 at scale 1.7 gives 510 + 2 =
        // 512.
        const int span = int(w * scale) + 2;
        ActivityList list;
        for (int n = pick(1, 50); n > 0; --n) {
            // Repeats an earlier job elsewhere, shifted, so equal captions appear in boxes of
            // equal width.
            if (!list.empty() && chance(0.15)) {
                // The same job again elsewhere: the same caption in a box just as wide.
                TaskData t = list[static_cast<std::size_t>(pick(0, int(list.size()) - 1))];
                const int shift = pick(-200, 200) * int(std::ceil(scale));
                t.start += shift;
                // A running job keeps its -1 end.
                if (t.end != -1)
                    t.end += shift;
                if (chance(0.3))
                    t.lane = pick(0, 5);
                list.push_back(std::move(t));
                continue;
            }
            TaskData t;
            t.name = randomName();
            // One job in twenty gets a lane outside 0 to 5, including negative lanes.
            t.lane = chance(0.05) ? pick(-4, 20) : pick(0, 5);
            t.color = chance(0.5) ? palette[static_cast<std::size_t>(pick(0, 3))] : std::uint32_t(pick(0, 0xFFFFFF));
            // Starts range from a quarter span left of the view to a quarter span past it. For
            // example, offset 0 and span 512 give starts from -128 to 640.
            const int from = int(view.xOffset) - span / 4;
            // A neighbour follows only a last job with a positive end, so never one that is
            // running.
            if (!list.empty() && chance(0.2) && list.back().end > 0) {
                t.start = list.back().end; // a neighbour beginning where the last one ends
                t.lane = list.back().lane;
            } else {
                t.start = from + pick(0, span + span / 2);
            }
            // Ends: 20% zero-length, 10% running, 5% reversed, 20% a few pixels wide, 15% medium
            // and 30% up to the whole span.
            const double kind = std::uniform_real_distribution<double>(0, 1)(rng);
            if (kind < 0.2)
                t.end = t.start;
            else if (kind < 0.3)
                t.end = -1;
            else if (kind < 0.35)
                t.end = t.start - pick(1, int(20 * scale) + 1);
            else if (kind < 0.55)
                t.end = t.start + pick(1, int(8 * scale) + 1); // a few pixels wide
            else if (kind < 0.7)
                t.end = t.start + pick(int(8 * scale), int(70 * scale) + 1);
            else
                t.end = t.start + pick(1, span);
            const bool infos = chance(0.3);
            for (int i = 0; i < 10 && infos; ++i)
                if (chance(0.3))
                    t.info[static_cast<std::size_t>(i)] = chance(0.3)   ? QStringLiteral("0")
                                                          : chance(0.5) ? QStringLiteral("Vial %1").arg(pick(0, 99))
                                                                        : randomName();
            list.push_back(std::move(t));
        }
        const std::string what = "round " + std::to_string(round);
        QImage first = NewLayerImage(w, h, true);
        TouchedRows touched;
        std::atomic<bool> cancel{false};
        const DrawingParameters params{0, h, w, view, 1};
        // This first drawing only records what it touched; it is not compared.
        DrawActivityPass(first, list, params, cancel, &touched);
        expectSameAsReference(NewLayerImage(w, h, true), list, w, h, view, nullptr, what);
        // Redrawn in another view over the first drawing, clearing only what it touched.
        ViewParams shifted = view;
        // The view is moved by up to 40 pixels, so the redraw lands partly over the old drawing.
        shifted.xOffset += pick(-40, 40) * scale;
        expectSameAsReference(first, list, w, h, shifted, &touched, what + " redrawn");
        // Stops after the first failing round, so one fault does not repeat across 300 rounds.
        if (HasFailure())
            return;
    }
}

// Bitmaps other than plain layer ones are drawn with the painter alone, as before.
TEST(ActivityPassPixels, OtherFormatsMatchQPainter)
{
    // The second job starts where the first ends, so the separator is drawn.
    const ActivityList list{job(QStringLiteral("Wash"), 10, 12, 0, 0x3366CC),
                            job(QStringLiteral("Gradient"), 12, 200, 1, 0x99AA11)};
    // Not the layer format, and filled fully transparent.
    QImage argb(300, 200, QImage::Format_ARGB32);
    argb.fill(0);
    expectSameAsReference(argb, list, 300, 200, ViewParams{0, 0, 1, 1}, nullptr, "ARGB32");
    QImage hiDpi = NewLayerImage(300, 200, true);
    // A layer image with a device pixel ratio of 2.
    hiDpi.setDevicePixelRatio(2);
    expectSameAsReference(hiDpi, list, 300, 200, ViewParams{0, 0, 1, 1}, nullptr, "device pixel ratio 2");
}
