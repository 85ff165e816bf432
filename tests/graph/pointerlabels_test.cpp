// Labels, the area under a flow curve and the colour pick through the pointer controller,
// and labels changing while their channels draw them.
#include "pointertestutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace runscope;
using namespace runscope::test;

namespace {

// Flow sensor A: 600 up to 11 s, 900 from 12 s, nothing at 30 s. Pump A pressure: 200.
double flows(int c, int t)
{
    if (c == chFlowSensorA)
        return t == 30 ? std::numeric_limits<double>::quiet_NaN() : (t < 12 ? 600 : 900);
    return 200;
}

// One column a second, 4 value units a row: 600 at row 150, 900 at row 75, 200 at row 250.
constexpr ViewParams kView{0, 0, 1, 4};

struct FlowWindow : Pointed {
    FlowWindow()
        : Pointed(syntheticRun(600, {chFlowSensorA, chPumpAPressure}, flows), {chFlowSensorA, chPumpAPressure},
                  QSize(400, 300), kView)
    {
    }
    void drag(int x0, int y0, int x1, int y1, double at = 0)
    {
        pointer.PressEvent(PointerButton::Left, x0, y0, kNone, at);
        pointer.MoveEvent((x0 + x1) / 2, y1 + 1, kNone);
        pointer.ReleaseEvent(PointerButton::Left, x1, y1, kNone);
    }
    QStringList texts() const
    {
        QStringList all;
        for (std::size_t i = 0; i < canvas.labels().size(); ++i)
            all << canvas.labels()[i].text;
        return all;
    }
};

} // namespace

// --- labels ---

TEST(PointerLabels, ClickingTheSameSampleTwiceEditsTheLabel)
{
    FlowWindow w;
    w.host.labelModeOn = true;
    w.pointer.Press(PointerButton::Left, 10, 152, kNone, 0);
    w.pointer.Release(PointerButton::Left, 10, 152, kNone);
    ASSERT_EQ(w.canvas.labels().size(), 1u);
    const data_point_label &label = w.canvas.labels()[0];
    EXPECT_EQ(label.seconds, 10);
    EXPECT_EQ(label.value, 600);
    EXPECT_FALSE(label.above); // the click was below the point
    EXPECT_EQ(w.canvas.DrawingThread(chFlowSensorA)->FindLabel(label), &label);

    w.host.script.inputAnswers.push_back(QStringLiteral("peak"));
    w.pointer.Press(PointerButton::Left, 10, 140, kNone, 10);
    EXPECT_EQ(w.canvas.labels().size(), 1u);
    EXPECT_EQ(w.host.script.asked, QStringList{QStringLiteral("Label for the data point: (00:10,600.0)")});
    EXPECT_EQ(w.canvas.labels()[0].text, QStringLiteral("peak"));
    w.pointer.Press(PointerButton::Left, 10, 140, kNone, 20); // cancelled: the text stays
    EXPECT_EQ(w.canvas.labels()[0].text, QStringLiteral("peak"));
    w.settle();
}

TEST(PointerLabels, ShiftLabelsOutsideLabelModeAndRightClickRemovesTheLatest)
{
    FlowWindow w;
    EXPECT_TRUE(w.pointer.Press(PointerButton::Left, 20, 70, kShift, 0)); // above 900
    w.pointer.Release(PointerButton::Left, 20, 70, kShift);
    EXPECT_TRUE(w.pointer.Press(PointerButton::Left, 50, 230, kShift, 10)); // pump A, 200
    w.pointer.Release(PointerButton::Left, 50, 230, kShift);
    ASSERT_EQ(w.canvas.labels().size(), 2u);
    EXPECT_TRUE(w.canvas.labels()[0].above);
    EXPECT_EQ(w.canvas.labels()[1].value, 200);

    EXPECT_TRUE(w.pointer.Press(PointerButton::Right, 0, 0, kShift, 20));
    ASSERT_EQ(w.canvas.labels().size(), 1u);
    EXPECT_EQ(w.canvas.labels()[0].value, 900);
    EXPECT_EQ(w.canvas.DrawingThread(chPumpAPressure)->FindLabel(data_point_label{200, 50, {}, false}), nullptr);
    w.pointer.Release(PointerButton::Right, 0, 0, kShift);
    w.settle();
}

TEST(PointerLabels, NothingAfterTheRunsEndOrWhereNoShownChannelHasAValue)
{
    FlowWindow w;
    EXPECT_FALSE(w.pointer.AddLabelAt(QString(), 600, 150));               // 600 s > totalSeconds 599
    EXPECT_FALSE(w.pointer.AddLabelAt(QString(), 30, 150, chFlowSensorA)); // NaN at 30 s
    EXPECT_TRUE(w.pointer.AddLabelAt(QString(), 30, 150));                 // pump A has one
    EXPECT_EQ(w.canvas.labels().size(), 1u);
    w.canvas.ShowChannel(chPumpAPressure, false);
    EXPECT_FALSE(w.pointer.AddLabelAt(QString(), 30, 150));
    w.settle();
}

TEST(PointerLabels, LabelsAreDrawnNextToTheirPoint)
{
    FlowWindow w;
    w.pointer.AddLabelAt(QStringLiteral("here"), 100, 140);
    w.settle();
    const QImage layer = w.canvas.LayerImage(chFlowSensorA);
    int inked = 0; // the label's texts go down from 25 pixels below (100, 75)
    for (int y = 80; y < 130; ++y)
        for (int x = 110; x < 200; ++x)
            inked += qAlpha(layer.pixel(x, y)) > 0;
    EXPECT_GT(inked, 30);
}

// --- area ---

TEST(PointerArea, WorkedExampleAndNumbering)
{
    FlowWindow w;
    w.host.areaModeOn = true;
    w.drag(10, 150, 12, 150);
    EXPECT_EQ(w.texts(), (QStringList{"Area 0 start : 20.00", "Area 0 end : 20.00"}));
    EXPECT_EQ(w.canvas.labels()[0].seconds, 10);
    EXPECT_EQ(w.canvas.labels()[1].seconds, 12);
    EXPECT_FALSE(w.host.areaModeOn);

    w.host.areaModeOn = true;
    w.drag(22, 75, 20, 75, 10); // right to left: 900 at 20 s and 21 s
    EXPECT_EQ(w.texts().mid(2), (QStringList{"Area 2 start : 30.00", "Area 2 end : 30.00"}));
    w.settle();
}

TEST(PointerArea, RightToLeftGivesTheSameRange)
{
    FlowWindow w;
    w.host.areaModeOn = true;
    w.drag(12, 150, 10, 150);
    EXPECT_EQ(w.texts(), (QStringList{"Area 0 start : 20.00", "Area 0 end : 20.00"}));
    w.settle();
}

TEST(PointerArea, EmptyRangeAndAGapInTheData)
{
    FlowWindow w;
    w.host.areaModeOn = true;
    // Released on the start sample: the range is empty and sums to 0.00; the end label
    // falls on the start label's point, whose text the user is asked to edit.
    w.drag(40, 75, 40, 80);
    EXPECT_EQ(w.texts(), (QStringList{"Area 0 start : 0.00"}));
    EXPECT_EQ(w.host.script.asked.size(), 1);
    EXPECT_FALSE(w.host.areaModeOn);
    w.host.areaModeOn = true;
    w.drag(28, 75, 32, 75, 10); // 900 at 28 s and 29 s, then nothing at 30 s
    EXPECT_EQ(w.texts().mid(1), (QStringList{"Area 1 start : 1800.00", "Area 1 end : ?"}));
    w.settle();
}

TEST(PointerArea, NoAreaStartsWithoutASampleAndRightClickTakesTheLastOneBack)
{
    FlowWindow w;
    w.host.areaModeOn = true;
    w.drag(700, 150, 710, 150); // after the run's end
    EXPECT_TRUE(w.texts().isEmpty());
    EXPECT_TRUE(w.host.areaModeOn);
    EXPECT_EQ(w.pointer.areaChannel(), -1);

    w.drag(10, 150, 12, 150, 10);
    ASSERT_EQ(w.canvas.labels().size(), 2u);
    w.host.areaModeOn = true;
    w.pointer.Press(PointerButton::Right, 50, 50, kNone, 20);
    EXPECT_TRUE(w.canvas.labels().empty());
    EXPECT_FALSE(w.host.areaModeOn);
    w.pointer.Release(PointerButton::Right, 50, 50, kNone);
    w.settle();
}

// --- colour pick ---

TEST(PointerColorPick, ReleaseHandsTheNearestLineToThePick)
{
    FlowWindow w;
    w.host.colorPickOn = true;
    w.pointer.PressEvent(PointerButton::Left, 50, 220, kNone, 0); // ignored during the pick
    EXPECT_FALSE(w.pointer.leftDown());
    w.pointer.MoveEvent(50, 220, kNone);
    w.pointer.ReleaseEvent(PointerButton::Left, 50, 220, kNone);
    w.pointer.MoveEvent(50, 140, kNone);
    w.pointer.ReleaseEvent(PointerButton::Left, 50, 140, kNone);
    EXPECT_EQ(w.host.picks, (std::vector<int>{chPumpAPressure, chFlowSensorA}));
    w.canvas.ShowChannel(chPumpAPressure, false);
    w.canvas.ShowChannel(chFlowSensorA, false);
    EXPECT_EQ(w.pointer.NearestChannel(), -1);
    w.settle();
}

// --- value tracker ---

TEST(PointerValues, ListsEveryShownChannelAtThePointersTime)
{
    FlowWindow w;
    w.host.captions[chFlowSensorA] = QStringLiteral("Flow sensor A [nl/min]");
    w.pointer.MoveEvent(11, 100, kNone);
    EXPECT_EQ(w.pointer.ValuesAtPointer(),
              QStringLiteral("00:11\nPump A pressure: 200.0\nFlow sensor A: 600.0 nl/min"));
    w.pointer.MoveEvent(30, 100, kNone);
    EXPECT_TRUE(w.pointer.ValuesAtPointer().endsWith(QStringLiteral("Flow sensor A: ?")));
    w.settle();
}

// --- threads ---

// Labels come and go and change their text while every channel redraws; then the window
// closes while passes still draw them. Run under ThreadSanitizer as well.
TEST(PointerLabelThreads, LabelsChangeWhileTheirLayersDrawAndClosingJoinsFirst)
{
    auto *w = new Pointed(syntheticRun(3600, {0, 1, 2, 3}, [](int c, int t) { return 50.0 + 40 * c + (t % 13); }),
                          {0, 1, 2, 3}, QSize(400, 300), ViewParams{0, 0, 9, 1});
    for (int round = 0; round < 60; ++round) {
        const int x = 5 + (round * 37) % 390;
        w->pointer.AddLabelAt(QStringLiteral("label %1").arg(round), x, 300 - 50 - 40 * (round % 4));
        w->host.script.inputAnswers.push_back(QStringLiteral("edited %1").arg(round));
        w->pointer.AddLabelAt(QString(), x, 300 - 50 - 40 * (round % 4)); // the same point: edited
        if (round % 5 == 4)
            w->pointer.RemoveLatestLabel();
        w->canvas.RequestRedraw(RedrawRequest::All().Now());
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(w->canvas.labels().size(), 60u - 12u);
    // Close while the last passes still run.
    w->canvas.RequestRedraw(RedrawRequest::All().Now());
    w->canvas.Close();
    EXPECT_TRUE(w->canvas.labels().empty());
    delete w;
}
