// The pages as a person sees them: each kind of page opened once in headless Chromium
// (kept off the network), with a screenshot in the test's output folder.
#include "testfiles.h"
#include "views/commandlogpage.h"
#include "views/errorlogpages.h"
#include "views/pageanchors.h"
#include "views/pagehere.h"
#include "views/xmlpages.h"
#include "viewstestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

using namespace runscope;

namespace {

// Both members stay empty when Chromium does not finish. A null image then fails every colour
// check.
struct Shot {
    QImage image;
    QString dom;
};

// Renders the file with Chromium: the DOM as the browser built it, and a screenshot.
Shot render(const QString &chromium, const QString &file, const QString &screenshot)
{
    // A fresh profile folder for each render, removed when the function returns, so no state
    // carries over from one page to the next.
    QTemporaryDir profile;
    // Headless with a fixed window size, and with the first-run, sync, update and background
    // traffic a new profile would start turned off.
    const QStringList common{"--headless",
                             "--no-sandbox",
                             "--disable-gpu",
                             "--disable-quic",
                             "--no-first-run",
                             "--disable-background-networking",
                             "--disable-component-update",
                             "--disable-sync",
                             "--user-data-dir=" + profile.path(),
                             "--window-size=1000,700"};
    const QString url = QUrl::fromLocalFile(file).toString();
    Shot shot;
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // One invocation writes the screenshot file and prints the DOM to standard output.
    process.start(chromium, common + QStringList{"--screenshot=" + screenshot, "--dump-dom", url});
    if (!process.waitForFinished(60000)) {
        process.kill();
        // After a kill, the process is waited for briefly so it is reaped before QProcess is
        // destroyed.
        process.waitForFinished(5000);
        ADD_FAILURE() << "Chromium did not finish for " << file.toStdString();
        return shot;
    }
    shot.dom = QString::fromUtf8(process.readAllStandardOutput());
    // If the screenshot was not written, the load fails and the image stays null.
    shot.image.load(screenshot);
    return shot;
}

// Whether any pixel is near the colour (anti-aliased text is never exact).
bool hasColour(const QImage &image, QRgb colour, int tolerance = 40)
{
    // Returns at the first pixel close enough, so a missing colour costs a scan of every pixel.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The test is strict and per channel: with tolerance 40, each channel may differ by at
            // most 39.
            if (std::abs(qRed(p) - qRed(colour)) < tolerance && std::abs(qGreen(p) - qGreen(colour)) < tolerance &&
                std::abs(qBlue(p) - qBlue(colour)) < tolerance)
                return true;
        }
    return false;
}

} // namespace

TEST(BrowserRender, EveryKindOfPageRendersInChromium)
{
    // Looks on the PATH for an executable named exactly "chromium". The test is skipped otherwise.
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";

    // A folder under the build's output, emptied first, so the pages and screenshots left after
    // the test are this run's alone.
    const QString output = QDir(test::binDir() + "/../test-output/views_browser").absolutePath();
    QDir(output).removeRecursively();
    QDir().mkpath(output);

    test::RecordedEnvironment rec;
    // The views write their HTML into tempFolder, so the pages end up next to their screenshots.
    rec.env.tempFolder = output;
    const QString runs = rec.folder("data/cust2345");
    const QString run = rec.folder("data/cust2345/run7");
    // The command log holds a problem line and an informative line for the colour checks. The
    // pressure 250.7 is expected to show as "250 bar", and "<ul/min>" tests escaping.
    test::writeFile(run, "commandLog.txt",
                    "2026-01-01 10:00:00\t[Prepare gradient] target pressure: 250.7\r\n"
                    "2026-01-01 10:00:01\tPARAMETERS - flow=1.5 <ul/min>\r\n"
                    "2026-01-01 10:00:02\tcheck flow sensor A & B\r\n"
                    "2026-01-01 10:00:03\tSystem tight\r\n");
    test::writeFile(run, "error.log", "System booting\r\nInvalid <value> in line 3\r\nnormal line\r\n");
    // The XML files go in the folder above the run, where the XML pages look for them.
    test::writeFile(runs, "method.xml",
                    "<batch>\n<name>Gradient 5-95</name>\n<step><flow unit=\"ul/min\">1.5</flow>"
                    "</step>\n</batch>\n");
    test::writeFile(runs, "configdump.xml",
                    "<configuration>\n<pump name=\"A\"><maxPressure>400</maxPressure></pump>\n"
                    "</configuration>\n");
    // The style sheets are found from the build's folder and passed to the XML pages.
    const StyleSheetPaths sheets = findStyleSheets(test::binDir());

    viewCommandLog(rec.env, run);
    viewErrorLogs(rec.env, run, true);
    viewXmlPage(rec.env, run, XmlPageKind::Method, sheets.batch);
    viewXmlPage(rec.env, run, XmlPageKind::Configuration, sheets.config);
    // Each view opens one page named after its source file plus ".html", in the order of the calls
    // above.
    ASSERT_EQ(rec.opener.opened, (QStringList{output + "/commandLog.html", output + "/error.log.html",
                                              output + "/method.xml.html", output + "/configdump.xml.html"}));

    const Shot commandLog = render(chromium, rec.opener.opened[0], output + "/commandLog.png");
    EXPECT_TRUE(commandLog.dom.contains("250 bar"));
    EXPECT_TRUE(commandLog.dom.contains("flow=1.5 &lt;ul/min&gt;")); // shown as text, not markup
    EXPECT_TRUE(hasColour(commandLog.image, qRgb(255, 0, 0)));       // the problem line
    EXPECT_TRUE(hasColour(commandLog.image, qRgb(0, 0, 255)));       // the informative line

    const Shot errorLog = render(chromium, rec.opener.opened[1], output + "/error.log.png");
    EXPECT_TRUE(errorLog.dom.contains("VIREO-LC"));
    EXPECT_TRUE(errorLog.dom.contains(": 345"));
    // The header band is a flat fill, so a much tighter tolerance than for text is used.
    EXPECT_TRUE(hasColour(errorLog.image, qRgb(0x6e, 0x94, 0xb9), 6)); // header band
    EXPECT_TRUE(hasColour(errorLog.image, qRgb(255, 0, 0)));

    const Shot method = render(chromium, rec.opener.opened[2], output + "/method.png");
    EXPECT_TRUE(method.dom.contains("Gradient 5-95"));
    EXPECT_TRUE(method.dom.contains("<table"));
    EXPECT_TRUE(hasColour(method.image, qRgb(0x6e, 0x94, 0xb9), 6));

    const Shot config = render(chromium, rec.opener.opened[3], output + "/configdump.png");
    EXPECT_TRUE(config.dom.contains("maxPressure"));
    EXPECT_TRUE(config.dom.contains("400"));
    // For the configuration page, only the production of a screenshot is required of the image.
    EXPECT_FALSE(config.image.isNull());
}

namespace {

// Where the browser puts the element `id` when it opens `page` (with `anchor` as the URL
// fragment) in a frame: its distance from the frame's top in pixels. A probe page beside it
// measures, because headless screenshots do not follow a fragment's scroll.
std::optional<int> anchorTop(const QString &chromium, const QString &page, const QString &anchor, const QString &id)
{
    // The probe is written into the page's folder so the frame's src can be the bare file name
    // with its fragment.
    const QFileInfo info(page);
    const QString probe = info.absolutePath() + "/probe.html";
    const QString target = info.fileName() + (anchor.isEmpty() ? QString() : "#" + anchor);
    // The script waits 200 ms after the frame loads, then writes "top=N;" into the paragraph. If
    // the element is missing the script throws, and "none" is left.
    test::writeFile(info.absolutePath(), "probe.html",
                    ("<html><body><iframe id=\"f\" src=\"" + target +
                     "\" style=\"width:900px;height:600px\"></iframe><p id=\"out\">none</p><script>"
                     "const f = document.getElementById('f');"
                     "f.onload = () => setTimeout(() => { const e = f.contentDocument.getElementById('" +
                     id +
                     "');"
                     "document.getElementById('out').textContent = 'top=' + "
                     "Math.round(e.getBoundingClientRect().top) + ';'; }, 200);"
                     "</script></body></html>")
                        .toUtf8());
    QTemporaryDir profile;
    QProcess process;
    // File access from files lets the probe's script read the frame's document over file URLs. The
    // virtual time budget lets the 200 ms timer run before the DOM is dumped.
    process.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                             "--disable-background-networking", "--disable-component-update", "--disable-sync",
                             "--user-data-dir=" + profile.path(), "--allow-file-access-from-files",
                             "--virtual-time-budget=3000", "--dump-dom", QUrl::fromLocalFile(probe).toString()});
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return std::nullopt;
    }
    const QString dom = QString::fromUtf8(process.readAllStandardOutput());
    // No "top=" in the dump means the script never wrote its result, which is treated as a failed
    // measurement.
    const qsizetype at = dom.indexOf("top=");
    if (at < 0)
        return std::nullopt;
    // Reads between "top=" and ";": "top=-1;" gives -1.
    return dom.mid(at + 4, dom.indexOf(';', at) - at - 4).toInt();
}

} // namespace

// A link with a job's or an entry's anchor opens the page scrolled to that line, in a real
// browser; every job and every line has its anchor.
TEST(BrowserRender, AnchorLinkOpensThePageAtItsLine)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    const QString output = QDir(test::binDir() + "/../test-output/views_browser_anchors").absolutePath();
    QDir(output).removeRecursively();
    QDir().mkpath(output);

    test::RecordedEnvironment rec;
    rec.env.tempFolder = output;
    rec.env.anchors = true; // the pages as a link into them wants them
    const QString run = rec.folder("run");
    QByteArray commandLog; // a job every 20 lines
    int jobs = 0;
    // 300 lines with a job on every 20th, i = 0, 20, ..., 280, so jobs ends at 15.
    for (int i = 0; i < 300; ++i) {
        // Minutes and seconds come from the line index: i = 125 gives 10:02:05.
        const QByteArray stamp = QStringLiteral("2026-01-01 10:%1:%2.000\t")
                                     .arg(i / 60, 2, 10, QLatin1Char('0'))
                                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                                     .toLatin1();
        commandLog += stamp +
                      (i % 20 == 0 ? "Starting job 'Step " + QByteArray::number(jobs++) + "' of method M"
                                   : QByteArray("Pump A pressure 250 bar")) +
                      "\r\n";
    }
    test::writeFile(run, "commandLog.txt", commandLog);
    QByteArray errorLog;
    for (int i = 1; i <= 400; ++i)
        errorLog += QByteArray(i == 250 ? "2026-01-01 10:04:10.000\tERROR\tPump B: pressure sensor timeout"
                                        : "2026-01-01 10:00:00.000\tINFO\tHeartbeat: controller alive") +
                    "\r\n";
    test::writeFile(run, "error.log", errorLog);
    viewCommandLog(rec.env, run);
    viewErrorLogs(rec.env, run, true);
    ASSERT_EQ(rec.opener.opened, (QStringList{output + "/commandLog.html", output + "/error.log.html"}));

    const QString commandPage = QString::fromLatin1(test::readFile(rec.opener.opened[0]));
    // Each job must have exactly one anchor, not just at least one.
    for (int job = 0; job < jobs; ++job)
        EXPECT_EQ(commandPage.count(QStringLiteral("<a id=\"%1\"></a>").arg(jobAnchor(job))), 1) << job;
    const QString errorPage = QString::fromLatin1(test::readFile(rec.opener.opened[1]));
    for (int line = 1; line <= 400; ++line)
        ASSERT_TRUE(errorPage.contains(QStringLiteral("<a id=\"%1\"></a>").arg(entryAnchor(line)))) << line;

    // Opened with the anchor, the line is at the top of the window; without, far below it.
    for (const auto &[page, anchor] :
         {std::pair{rec.opener.opened[0], jobAnchor(7)}, std::pair{rec.opener.opened[0], jobAnchor(11)},
          std::pair{rec.opener.opened[1], entryAnchor(250)}}) {
        // The anchor serves both as the URL fragment and as the id measured. Within 2 px of the
        // frame's top means the browser scrolled to it.
        const std::optional<int> top = anchorTop(chromium, page, anchor, anchor);
        ASSERT_TRUE(top.has_value()) << anchor.toStdString();
        EXPECT_LE(std::abs(*top), 2) << anchor.toStdString();
    }
    // The same element without a fragment must lie more than 1000 px down, which shows the check
    // above depends on scrolling.
    const std::optional<int> unscrolled = anchorTop(chromium, rec.opener.opened[1], {}, entryAnchor(250));
    ASSERT_TRUE(unscrolled.has_value());
    EXPECT_GT(*unscrolled, 1000);
}

// "Open Command Log Here" and "Open Error Log Here" hand the browser a forwarding page (a
// file URL's fragment does not survive the desktop's launcher): in a real browser it lands on
// the page scrolled to the job or the entry.
TEST(BrowserRender, HereCommandsLandOnTheJobAndTheEntry)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    const QString output = QDir(test::binDir() + "/../test-output/views_browser_here").absolutePath();
    QDir(output).removeRecursively();
    QDir().mkpath(output);

    test::RecordedEnvironment rec;
    rec.env.tempFolder = output; // anchors off: the commands switch them on themselves
    const QString run = rec.folder("run");
    QByteArray commandLog;
    for (int i = 0; i < 300; ++i)
        commandLog += QStringLiteral("2026-01-01 10:%1:%2.000\t")
                          .arg(i / 60, 2, 10, QLatin1Char('0'))
                          .arg(i % 60, 2, 10, QLatin1Char('0'))
                          .toLatin1() +
                      (i % 20 == 0 ? "Starting job 'Step " + QByteArray::number(i / 20) + "' of method M"
                                   : QByteArray("Pump A pressure 250 bar")) +
                      "\r\n";
    test::writeFile(run, "commandLog.txt", commandLog);
    QByteArray errorLog;
    for (int i = 1; i <= 400; ++i)
        errorLog += QByteArray(i == 250 ? "2026-01-01 10:04:10.000\tERROR\tPump B: pressure sensor timeout"
                                        : "2026-01-01 10:00:00.000\tINFO\tHeartbeat: controller alive") +
                    "\r\n";
    test::writeFile(run, "error.log", errorLog);

    viewCommandLogAt(rec.env, run, 9);
    ErrorEntry entry;
    entry.fileName = "error.log";
    entry.filePath = run + "/error.log";
    entry.lineNumber = 250;
    viewErrorLogAt(rec.env, entry);
    ASSERT_EQ(rec.opener.opened, (QStringList{output + "/commandLog.here.html", output + "/error.log.here.html"}));

    for (const auto &[forward, anchor] :
         {std::pair{rec.opener.opened[0], jobAnchor(9)}, std::pair{rec.opener.opened[1], entryAnchor(250)}}) {
        // Opened with no fragment, so only the forwarding page can bring the element to the
        // frame's top.
        const std::optional<int> top = anchorTop(chromium, forward, {}, anchor);
        ASSERT_TRUE(top.has_value()) << anchor.toStdString();
        EXPECT_LE(std::abs(*top), 2) << anchor.toStdString();
    }
}
