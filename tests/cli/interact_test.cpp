// runscope-cli interact: a pointer script run through the graph window's own controller.
#include "clirun.h"
#include "logdata/channels.h"
#include "logtext.h"
#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope;
using namespace runscope::test;

namespace {

// Writes the script into its own temporary folder and runs interact with a fixed 400x300 size,
// view "0,0,1,4" and channels 0 and 8, so the pixel positions in the scripts always fall on the
// same data. Any options in more are appended after these. A nonzero exit is reported, but the
// parsed object is still returned; it is empty when stdout is not JSON.
QJsonObject interact(const QString &run, const QByteArray &script, QStringList more = {})
{
    QTemporaryDir dir;
    writeFile(dir.path(), "script.txt", script);
    const CliResult r = runCli(QStringList{"interact", run, "--script", dir.filePath("script.txt"), "--size", "400x300",
                                           "--view", "0,0,1,4", "--channels", "0,8"} +
                               more);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

TEST(CliInteract, AreasLabelsAndDialogsComeOutAsTheWindowMadeThem)
{
    QTemporaryDir dir;
    // Sixty seconds of flat pressure at 200, next to a flow log that steps from 600 to 900 at
    // second 12.
    writeFile(dir.path(), "Run/pressureALog.txt", seriesLog(60, [](int) { return 200.0; }));
    writeFile(dir.path(), "Run/flowARealLog.txt", seriesLog(60, [](int s) { return s < 12 ? 600.0 : 900.0; }));
    // The script holds two area drags and two label clicks, and one line ends in a '#' comment.
    // The second area is dragged right to left, pressed at x 22 and released at x 20.
    const QJsonObject o = interact(dir.filePath("Run"), "mode area\n"
                                                        "press left 10 150\n"
                                                        "move 11 151   # the band shows\n"
                                                        "release left 12 150\n"
                                                        "mode area\n"
                                                        "press left 22 75\n"
                                                        "release left 20 75\n"
                                                        "mode label\n"
                                                        "press left 30 70\n"
                                                        "release left 30 70\n"
                                                        "answer top of the step\n"
                                                        "press left 30 70\n"
                                                        "release left 30 70\n");
    // Seven top-level keys come out in all; this test reads labels, dialogs, mode and readout
    // among them.
    EXPECT_EQ(o.keys().size(), 7);
    const QJsonArray labels = o["labels"].toArray();
    // Each of the two areas gives a start and an end label, and the label clicks add one more: 2 +
    // 2 + 1 = 5.
    ASSERT_EQ(labels.size(), 5);
    const QStringList texts{"Area 0 start : 20.00", "Area 0 end : 20.00", "Area 2 start : 30.00", "Area 2 end : 30.00",
                            "top of the step"};
    // The second area was dragged leftwards, so its start label sits at 22 s, later than its end
    // label at 20 s.
    const int seconds[] = {10, 12, 22, 20, 30}; // the start label at the press
    for (int i = 0; i < 5; ++i) {
        // Every label is attached to chFlowSensorA, whichever area or click made it.
        EXPECT_EQ(labels[i].toObject()["channel"].toInt(), chFlowSensorA);
        EXPECT_EQ(labels[i].toObject()["text"].toString(), texts[i]);
        EXPECT_EQ(labels[i].toObject()["seconds"].toInt(), seconds[i]);
    }
    EXPECT_TRUE(labels[4].toObject()["above"].toBool());
    const QJsonArray dialogs = o["dialogs"].toArray();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_EQ(dialogs[0].toObject()["title"].toString(), QStringLiteral("Data point label"));
    // The prompt quotes the clicked point as time and value: 00:30 and 900.0, which lies after the
    // step at second 12.
    EXPECT_EQ(dialogs[0].toObject()["prompt"].toString(), QStringLiteral("Label for the data point: (00:30,900.0)"));
    EXPECT_EQ(dialogs[0].toObject()["default"].toString(), QString());
    EXPECT_EQ(o["mode"].toString(), QStringLiteral("label"));
    // As the last move wrote them: presses and releases leave the read-out alone.
    EXPECT_EQ(o["readout"].toArray()[0].toString(), QStringLiteral("T: 100% at 00:11"));
    EXPECT_EQ(o["readout"].toArray()[1].toString(), QStringLiteral("Y: 25% at 596"));
}

TEST(CliInteract, ZoomDialogsDoubleClicksAndTheColourPick)
{
    QTemporaryDir dir;
    // An hour of data, so the time axis has room to zoom away from the fitted view.
    writeFile(dir.path(), "Run/pressureALog.txt", seriesLog(3600, [](int) { return 200.0; }));
    writeFile(dir.path(), "Run/flowARealLog.txt", seriesLog(3600, [](int) { return 600.0; }));
    // Each answer line comes before the dialog it belongs to: 200 goes to the time zoom and "abc"
    // to the first Y zoom. Every zoomdialog line records one dialog whatever its answer, which
    // makes three.
    const QJsonObject zoomed = interact(dir.filePath("Run"), "answer 200\n"
                                                             "zoomdialog time\n"
                                                             "answer abc\n"
                                                             "zoomdialog value\n"
                                                             "zoomdialog value\n");
    EXPECT_EQ(zoomed["view"].toObject()["xScale"].toDouble(), 0.5);
    EXPECT_EQ(zoomed["view"].toObject()["yScale"].toDouble(), 4);
    EXPECT_EQ(zoomed["dialogs"].toArray().size(), 3);
    EXPECT_EQ(zoomed["dialogs"].toArray()[1].toObject()["title"].toString(),
              QStringLiteral("Change Zoom level for Y axis"));

    // Two presses at the same spot at 5 s and 5.4 s act as a double click that sets xScale back to
    // fitXScale. The colour-mode click at (100, 248) then picks the Pump A pressure channel.
    const QJsonObject clicked = interact(dir.filePath("Run"), "press left 10 10 at 5\n"
                                                              "release left 10 10\n"
                                                              "press left 10 10 at 5.4\n"
                                                              "release left 10 10\n"
                                                              "mode color\n"
                                                              "move 100 248\n"
                                                              "press left 100 248\n"
                                                              "release left 100 248\n");
    EXPECT_DOUBLE_EQ(clicked["view"].toObject()["xScale"].toDouble(), clicked["fitXScale"].toDouble());
    EXPECT_EQ(clicked["picks"].toArray(), (QJsonArray{chPumpAPressure}));
    EXPECT_EQ(clicked["mode"].toString(), QStringLiteral("color"));
}

class CliInteractUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliInteractUsage, IsRefused)
{
    expectUsageError(GetParam());
}

// Each case is refused before any run is read: no script, no folder, or a script path that does
// not exist inside the empty {dir}.
INSTANTIATE_TEST_SUITE_P(Cases, CliInteractUsage,
                         ::testing::Values(UsageCase{"NoScript", {"interact", "{dir}"}},
                                           UsageCase{"NoFolder", {"interact", "--script", "{dir}/s.txt"}},
                                           UsageCase{"MissingScript",
                                                     {"interact", "{dir}", "--script", "{dir}/none.txt"}}),
                         usageCaseName);
