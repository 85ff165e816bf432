// The compare window's core: colours of equal channels in different runs, pointer events
// handed to the active members only, composition after the members drew, and closing
// while members draw (also run under ThreadSanitizer). Members are real graph windows
// with their drawing threads, drawn without text.
#include "graphtestutil.h"

#include "graph/canvas/passgate.h"
#include "graph/compare/comparecomposition.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace runscope;
using namespace runscope::test;

namespace {

// 32 distinct colours for one member (channel 13, the activities, included).
ChannelColors distinctColors(std::uint32_t base)
{
    ChannelColors c{};
    for (int i = 0; i < 16; ++i)
        c[std::size_t(i)] = base + std::uint32_t(i) * 0x010101u;
    return c;
}

std::map<std::pair<int, int>, std::uint32_t> changesOf(const CompareColorResult &r)
{
    std::map<std::pair<int, int>, std::uint32_t> m;
    for (const CompareColorChange &c : r.changes)
        m[{c.member, c.channel}] = c.color;
    return m;
}

} // namespace

TEST(CompareColors, TwoEqualRunsRotateTheSecondByOneChannelSkippingTheActivities)
{
    const ChannelColors a = distinctColors(0x100000);
    const CompareColorResult r = AssignCompareColors({a, a});
    const auto m = changesOf(r);
    EXPECT_EQ(m.size(), 15u); // every channel but the activities
    for (int c = 0; c <= 11; ++c)
        EXPECT_EQ(m.at({1, c}), a[std::size_t(c + 1)]) << c;
    EXPECT_EQ(m.at({1, 12}), a[14]);
    EXPECT_EQ(m.at({1, 14}), a[0]);
    EXPECT_EQ(m.at({1, 15}), a[1]);
    EXPECT_FALSE(m.count({1, 13}));
    EXPECT_TRUE(r.redrawAll);
}

TEST(CompareColors, ThirdEqualRunStartsThreeChannelsOn)
{
    const ChannelColors a = distinctColors(0x200000);
    const auto m = changesOf(AssignCompareColors({a, a, a}));
    // k = 3: channels 0..9 take channels 3..12, 10 skips the activity colour (k = 4).
    for (int c = 0; c <= 9; ++c)
        EXPECT_EQ(m.at({2, c}), a[std::size_t(c + 3)]) << c;
    EXPECT_EQ(m.at({2, 10}), a[14]);
    EXPECT_EQ(m.at({2, 11}), a[15]);
    EXPECT_EQ(m.at({2, 12}), a[0]);
    EXPECT_EQ(m.at({2, 14}), a[2]);
    EXPECT_EQ(m.at({2, 15}), a[3]);
}

TEST(CompareColors, ChannelsThatDifferAlreadyKeepTheirColours)
{
    const ChannelColors a = distinctColors(0x300000);
    ChannelColors b = distinctColors(0x400000);
    b[5] = a[5];
    const CompareColorResult r = AssignCompareColors({a, b});
    ASSERT_EQ(r.changes.size(), 1u);
    EXPECT_EQ(r.changes[0].channel, 5);
    EXPECT_EQ(r.changes[0].color, a[6]);
    EXPECT_TRUE(AssignCompareColors({a, distinctColors(0x500000)}).changes.empty());
    EXPECT_FALSE(AssignCompareColors({a, distinctColors(0x500000)}).redrawAll);
    EXPECT_TRUE(AssignCompareColors({a}).changes.empty());
}

// With many equal runs the running index passes the 32-entry table: it wraps to the start
// and never lands on an activity colour. Once the table has no colour left that no earlier
// member has for the channel, the members get colours of their own: equal channels never
// share a colour.
TEST(CompareColors, ManyEqualRunsWrapAndNeverTakeTheActivityColour)
{
    ChannelColors a = distinctColors(0x600000);
    std::vector<ChannelColors> members(20, a);
    const CompareColorResult r = AssignCompareColors(members);
    std::map<int, std::set<std::uint32_t>> perChannel;
    for (int c = 0; c < 16; ++c)
        perChannel[c].insert(a[std::size_t(c)]);
    for (const CompareColorChange &c : r.changes) {
        EXPECT_NE(c.color, a[chActivities]) << c.member << " " << c.channel;
        EXPECT_NE(c.channel, chActivities);
        bool inTable = false;
        for (std::uint32_t t : a)
            inTable = inTable || t == c.color;
        // The table holds 15 usable colours per channel: members 1 to 14 take them.
        if (c.member < 15) {
            EXPECT_TRUE(inTable) << c.member << " " << c.channel;
        }
        EXPECT_TRUE(perChannel[c.channel].insert(c.color).second) << c.member << " " << c.channel;
    }
    EXPECT_EQ(r.changes.size(), 19u * 15u);
}

// Plain mode: the channels without a tree node keep the colour 0 (black) in the windows,
// and the built-in profile draws Pump S desired flow black. Three alike runs: no member
// gets a black channel, and no two members share a colour for one channel.
TEST(CompareColors, PlainModeRunsNeverTakeBlackAndEqualChannelsDiffer)
{
    const ChannelColors plain = {0x0000FF, 0xFF0000, 0x3E8FFF, 0x000080, 0x800000, 0x000000, 0,        0,
                                 0x008000, 0x00FF00, 0,        0,        0,        0,        0x900090, 0};
    const CompareColorResult r = AssignCompareColors({plain, plain, plain});
    std::vector<ChannelColors> after(3, plain);
    for (const CompareColorChange &c : r.changes) {
        EXPECT_NE(c.color, 0u) << "member " << c.member << " channel " << c.channel;
        after[std::size_t(c.member)][std::size_t(c.channel)] = c.color;
    }
    for (int ch : {int(chPumpAPressure), int(chPumpBPressure), int(chPumpADesiredFlow), int(chPumpBDesiredFlow)}) {
        for (int m = 1; m < 3; ++m)
            EXPECT_NE(after[std::size_t(m)][std::size_t(ch)], 0u) << m << " " << ch;
        EXPECT_NE(after[0][std::size_t(ch)], after[1][std::size_t(ch)]) << ch;
        EXPECT_NE(after[0][std::size_t(ch)], after[2][std::size_t(ch)]) << ch;
        EXPECT_NE(after[1][std::size_t(ch)], after[2][std::size_t(ch)]) << ch;
    }
}

namespace {

double flat(int c, int)
{
    return 100.0 + 50.0 * c;
}

// A member: a graph window with its threads and a host that passes the notification on.
struct Member {
    StandaloneGraphHost host;
    std::unique_ptr<GraphCanvas> canvas;
};

class TestCompareHost : public CompareHost {
public:
    std::vector<std::unique_ptr<Member>> members;
    std::vector<bool> active;
    int opened = 0;
    bool closedCalled = false;
    std::vector<std::tuple<int, int, std::uint32_t>> colorSets;

    int memberCount() const override { return int(members.size()); }
    GraphCanvas *openMember(int i) const override { return members[std::size_t(i)]->canvas.get(); }
    GraphCanvas *ensureMemberWindow(int i) override
    {
        if (!members[std::size_t(i)]->canvas) {
            ++opened;
            open(i);
        }
        return openMember(i);
    }
    bool memberActive(int i) const override { return active.empty() || active[std::size_t(i)]; }
    void setMemberChannelColor(int i, int channel, std::uint32_t color) override
    {
        colorSets.emplace_back(i, channel, color);
        openMember(i)->SetChannelColor(channel, color);
    }
    void sizeMember(int i, QSize size) override { openMember(i)->SetPanelSize(size); }
    void processEvents() override { QCoreApplication::processEvents(); }
    void windowClosed() override { closedCalled = true; }

    std::function<void(GraphCanvas *)> drawn;
    PassGate *gate = nullptr;

    void add()
    {
        members.push_back(std::make_unique<Member>());
        open(int(members.size()) - 1);
    }
    void open(int i)
    {
        Member &m = *members[std::size_t(i)];
        m.canvas = std::make_unique<GraphCanvas>(m.host);
        GraphCanvas *c = m.canvas.get();
        if (gate)
            c->SetPassGate(gate);
        c->SetPanelSize(QSize(400, 300));
        c->ShowChannel(0, true);
        c->SetChannelColor(0, 0x0000FF); // red
        c->SetChannelColor(1, 0xFF0000);
        c->AdoptRun(syntheticRun(400, {0}, flat));
    }
    bool allDrawn() const
    {
        for (const auto &m : members)
            if (m->canvas && !m->canvas->IsDrawingComplete())
                return false;
        return true;
    }
};

// Connects the members' notifications to the composition as the frame does.
struct CompareRig {
    TestCompareHost host;
    std::unique_ptr<CompareComposition> composition;
    int composed = 0;

    explicit CompareRig(int members, PassGate *gate = nullptr)
    {
        host.gate = gate;
        for (int i = 0; i < members; ++i)
            host.add();
        composition = std::make_unique<CompareComposition>(host);
        QObject::connect(composition.get(), &CompareComposition::PictureChanged, [this] { ++composed; });
        hookNotifications();
        composition->SetPictureSize(QSize(400, 300));
    }
    void hookNotifications()
    {
        for (auto &m : host.members)
            if (m->canvas)
                QObject::connect(m->canvas.get(), &GraphCanvas::DrawingFinished, composition.get(),
                                 [this, c = m->canvas.get()] { composition->MemberDrawn(c); });
    }
    // The row of the flat channel-0 line of a run whose view is `view`.
    static int rowOf(double value, const ViewParams &view) { return int(300 - (value - view.yOffset) / view.yScale); }
};

int redInRow(const QImage &image, int row)
{
    int n = 0;
    for (int x = 0; x < image.width(); ++x)
        n += image.pixelColor(x, row) == QColor(255, 0, 0);
    return n;
}

// The recording stand-in of the graph window's pointer handling: a drag moves the
// member's view by the pointer's vertical movement since the press.
struct RecordingPointer {
    struct Call {
        GraphCanvas *member;
        ComparePointerEvent::Kind kind;
        QPoint pos;
    };
    std::vector<Call> calls;
    std::map<GraphCanvas *, QPoint> downAt;
    std::map<GraphCanvas *, ViewParams> viewAtDown;

    MemberPointerHook hook()
    {
        return [this](GraphCanvas &m, const ComparePointerEvent &e) {
            calls.push_back({&m, e.kind, e.pos});
            if (e.kind == ComparePointerEvent::Kind::Press) {
                downAt[&m] = e.pos;
                viewAtDown[&m] = m.requestedView();
                return false;
            }
            ViewParams v = viewAtDown[&m];
            v.yOffset += (e.pos.y() - downAt[&m].y()) * v.yScale;
            m.SetRequestedView(v);
            return true;
        };
    }
    int callsFor(GraphCanvas *m) const
    {
        int n = 0;
        for (const Call &c : calls)
            n += c.member == m;
        return n;
    }
};

} // namespace

TEST(CompareComposition, OpeningGivesEqualChannelsDifferentColoursInTheRunsAndWindows)
{
    CompareRig rig(3);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    EXPECT_FALSE(rig.composition->notReady());
    // The members had channel 0 red and channel 1 blue: member 1's channel 0 takes blue.
    EXPECT_EQ(rig.host.openMember(0)->ChannelColor(0), 0x0000FFu);
    EXPECT_EQ(rig.host.openMember(1)->ChannelColor(0), 0xFF0000u);
    EXPECT_NE(rig.host.openMember(2)->ChannelColor(0), 0x0000FFu);
    EXPECT_FALSE(rig.host.colorSets.empty());
}

TEST(CompareComposition, ComposesOnlyAfterOpeningAndPutsTheMemberThatDrewOnTop)
{
    CompareRig rig(2);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Compose(nullptr);
    EXPECT_EQ(rig.composed, 0); // not ready before the colours are assigned
    rig.composition->Open();
    rig.composition->DrawResizeTimerTimer();
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Compose(nullptr);
    const QImage &picture = rig.composition->picture();
    const int row = CompareRig::rowOf(100, kDefaultView);
    // Both runs have the same line: the later member (blue) lies on top in member order.
    EXPECT_EQ(redInRow(picture, row), 0);
    const int blueOnTop = countColor(picture, QColor(0, 0, 255));
    EXPECT_GT(blueOnTop, 300);
    rig.composition->Compose(rig.host.openMember(0));
    EXPECT_GT(redInRow(rig.composition->picture(), row), 300);
    EXPECT_EQ(countColor(rig.composition->picture(), QColor(0, 0, 255)), 0);

    // A notification from a window that is no member changes nothing.
    StandaloneGraphHost strangerHost;
    GraphCanvas stranger(strangerHost);
    const int before = rig.composed;
    rig.composition->MemberDrawn(&stranger);
    EXPECT_EQ(rig.composed, before);
}

TEST(CompareComposition, SelectedMemberAloneFollowsThePointerWhileTheOthersStay)
{
    CompareRig rig(3);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    RecordingPointer pointer;
    rig.composition->SetPointerHook(pointer.hook());
    GraphCanvas *m0 = rig.host.openMember(0);
    GraphCanvas *m1 = rig.host.openMember(1);
    GraphCanvas *m2 = rig.host.openMember(2);

    // Member 1 selected in the tree: only it takes part.
    rig.host.active = {false, true, false};
    auto ev = [](ComparePointerEvent::Kind k, int x, int y) {
        ComparePointerEvent e;
        e.kind = k;
        e.pos = QPoint(x, y);
        e.button = k == ComparePointerEvent::Kind::Move ? Qt::NoButton : Qt::LeftButton;
        e.buttons = k == ComparePointerEvent::Kind::Release ? Qt::NoButton : Qt::LeftButton;
        return e;
    };
    rig.composition->Press(ev(ComparePointerEvent::Kind::Press, 100, 100));
    EXPECT_TRUE(rig.composition->buttonDown());
    rig.composition->Move(ev(ComparePointerEvent::Kind::Move, 100, 140));
    rig.composition->Release(ev(ComparePointerEvent::Kind::Release, 100, 150));
    EXPECT_FALSE(rig.composition->buttonDown());
    EXPECT_EQ(pointer.callsFor(m0), 0);
    EXPECT_EQ(pointer.callsFor(m1), 3);
    EXPECT_EQ(pointer.callsFor(m2), 0);
    // Only some members moved: a composition follows the release shortly.
    EXPECT_TRUE(rig.composition->DrawResizeTimerActive());
    EXPECT_EQ(rig.composition->DrawResizeTimerInterval(), 30);

    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn() && !rig.composition->DrawResizeTimerActive(); }));
    EXPECT_EQ(m0->drawnView(), kDefaultView);
    EXPECT_EQ(m2->drawnView(), kDefaultView);
    EXPECT_EQ(m1->drawnView().yOffset, kDefaultView.yOffset + 50);
    // In the picture member 1's line lies 50 rows lower than the others'.
    rig.composition->Compose(nullptr);
    const QImage &picture = rig.composition->picture();
    const int row = CompareRig::rowOf(100, kDefaultView);
    const QColor unmovedTop = ToQColor(m2->ChannelColor(0)); // member 2 lies over member 0
    EXPECT_GT(countColor(picture.copy(0, row - 1, 400, 3), unmovedTop), 300);
    EXPECT_EQ(countColor(picture.copy(0, row - 1, 400, 3), QColor(0, 0, 255)), 0);
    EXPECT_GT(countColor(picture.copy(0, row + 50 - 1, 400, 3), QColor(0, 0, 255)), 300); // member 1, moved

    // The compare node selected again: all members follow.
    rig.host.active = {};
    pointer.calls.clear();
    rig.composition->Press(ev(ComparePointerEvent::Kind::Press, 10, 10));
    rig.composition->Move(ev(ComparePointerEvent::Kind::Move, 10, 20));
    rig.composition->Release(ev(ComparePointerEvent::Kind::Release, 10, 20));
    EXPECT_EQ(pointer.callsFor(m0), 3);
    EXPECT_EQ(pointer.callsFor(m1), 3);
    EXPECT_EQ(pointer.callsFor(m2), 3);
    EXPECT_FALSE(rig.composition->DrawResizeTimerActive()); // their own notifications compose
}

TEST(CompareComposition, WhileAButtonIsHeldItComposesOnceEveryMemberHasDrawn)
{
    CompareRig rig(2);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    QCoreApplication::processEvents();
    ComparePointerEvent press;
    press.kind = ComparePointerEvent::Kind::Press;
    press.button = Qt::RightButton;
    rig.composition->Press(press);
    const int before = rig.composed;
    rig.composition->MemberDrawn(rig.host.openMember(1));
    EXPECT_EQ(rig.composed, before);
    rig.composition->MemberDrawn(rig.host.openMember(0));
    EXPECT_EQ(rig.composed, before + 1);
    rig.composition->Leave();
    EXPECT_FALSE(rig.composition->buttonDown());
}

TEST(CompareComposition, AnInteractionOpensAWindowForAMemberThatHasNone)
{
    CompareRig rig(2);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    rig.host.members[1]->canvas->Close();
    rig.host.members[1]->canvas.reset();
    // Composing leaves the closed member out and opens nothing.
    rig.composition->Compose(nullptr);
    EXPECT_EQ(rig.host.opened, 0);
    ComparePointerEvent press;
    rig.composition->Press(press);
    EXPECT_EQ(rig.host.opened, 1);
    EXPECT_NE(rig.host.openMember(1), nullptr);
    rig.composition->Release(press);
}

// The members' threads are in the middle of their passes when the compare window closes
// and goes; their notifications afterwards reach nothing.
TEST(CompareComposition, ClosingWhileMembersDrawIsSafe)
{
    for (int round = 0; round < 3; ++round) {
        PassGate gate;
        auto rig = std::make_unique<CompareRig>(3, &gate);
        rig->composition->Open();
        ASSERT_TRUE(waitEntered(gate, 3));
        rig->composition->Close();
        EXPECT_TRUE(rig->host.closedCalled);
        rig->composition.reset();
        gate.Open();
        ASSERT_TRUE(waitFor([&] { return rig->host.allDrawn(); }));
        QCoreApplication::processEvents();
        for (auto &m : rig->host.members)
            m->canvas->Close();
    }
}

TEST(CompareComposition, WhileTheWindowIsResizedTheLastPictureShowsUntilTheMembersHaveDrawn)
{
    CompareRig rig(2);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    rig.composition->DrawResizeTimerTimer();
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Compose(nullptr);
    const int lines = countColor(rig.composition->picture(), QColor(0, 0, 255));
    ASSERT_GT(lines, 300);

    // A resize: the members are sized only at the timer's tick, 500 ms after the last one.
    rig.composition->SetPictureSize(QSize(600, 300));
    EXPECT_TRUE(rig.composition->DrawResizeTimerActive());
    EXPECT_EQ(rig.composition->PictureSize(), QSize(600, 300));
    EXPECT_GT(countColor(rig.composition->picture(), QColor(0, 0, 255)), lines); // stretched, not blank
}

TEST(CompareComposition, DuringADragTheWindowShowsTheFirstActiveMembersPointerShape)
{
    CompareRig rig(2);
    ASSERT_TRUE(waitFor([&] { return rig.host.allDrawn(); }));
    rig.composition->Open();
    RecordingPointer pointer;
    rig.composition->SetPointerHook(pointer.hook());
    std::vector<GraphCanvas *> asked;
    rig.composition->SetShapeHook([&](GraphCanvas &member) -> std::optional<PointerShape> {
        asked.push_back(&member);
        return PointerShape::Hand;
    });
    EXPECT_FALSE(rig.composition->dragShape());
    ComparePointerEvent e;
    e.kind = ComparePointerEvent::Kind::Press;
    e.button = Qt::RightButton;
    e.pos = QPoint(50, 50);
    rig.composition->Press(e);
    EXPECT_EQ(rig.composition->dragShape(), std::optional<PointerShape>(PointerShape::Hand));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front(), rig.host.openMember(0));
    e.kind = ComparePointerEvent::Kind::Release;
    rig.composition->Release(e);
    EXPECT_FALSE(rig.composition->dragShape()); // the window's own shape again
}
