// runscope-cli report ticket: the ticket report of a generated run, its printed figures
// against the run as `load` reports it, and hostile log text shown as text in a browser.
#include "clirun.h"
#include "testfiles.h"

#include "report/annotationstore.h"
#include "report/runidentity.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace runscope::test;

namespace {

// A one-hour legacy run from 2026-12-13 08:00:00, with the generator's command log and an
// error log of our own: problem entries at the run's start, at 12:00, at 55:00, the evening
// before the run and past the run's end; one plain line.
QString makeRun(const QString &folder, const QByteArray &moreErrorLines = {}, const QByteArray &moreCommands = {})
{
    QProcess gen;
    gen.start(binDir() + "/runscope-rungen", {folder, "--hours", "1", "--seed", "3", "--quiet"});
    EXPECT_TRUE(gen.waitForFinished(120000));
    EXPECT_EQ(gen.exitCode(), 0);
    writeFile(folder, "error.log",
              "2026-12-13 08:00:00.000\tERROR\tPump A: start pressure too low\r\n"
              "2026-12-13 08:05:00.000\tINFO\tHeartbeat: controller alive\r\n"
              "2026-12-13 08:12:00.400\tWARN\tInvalid vial position P2-H13, skipped\r\n"
              "2026-12-13 08:55:00.000\tFATAL\tUnhandled exception in pumpctl\r\n"
              "2026-12-12 23:00:00.000\tERROR\tLeft over from the day before\r\n"
              "2026-12-13 10:00:00.000\tERROR\tAfter the run\r\n" +
                  moreErrorLines);
    if (!moreCommands.isEmpty()) {
        QFile log(folder + "/commandLog.txt");
        EXPECT_TRUE(log.open(QIODevice::Append));
        log.write(moreCommands);
    }
    return folder;
}

QJsonObject json(const CliResult &r)
{
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

TEST(CliTicket, FiguresCoverTheViewsTimeRange)
{
    QTemporaryDir dir;
    const QString run = makeRun(dir.path() + "/Run1");
    const QString out = dir.path() + "/ticket.html";
    // 1200 pixels at 2 s a pixel from 600 s: the range 600 .. 3000 s.
    const QJsonObject o = json(runCli(
        {"report", "ticket", run, "--view", "600,-22,2,1", "--channels", "0,3", "--size", "1200x700", "--out", out}));
    EXPECT_EQ(o.value("file").toString(), out);

    // The same figures from the samples `load` reports.
    const QJsonObject loaded = json(runCli({"load", run}));
    const QJsonArray series = loaded.value("series").toArray();
    const QJsonArray channels = o.value("channels").toArray();
    ASSERT_EQ(channels.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const int channel = i == 0 ? 0 : 3;
        const QJsonObject c = channels[i].toObject();
        EXPECT_EQ(c.value("channel").toInt(), channel);
        double lo = std::numeric_limits<double>::infinity(), hi = -lo, sum = 0;
        int n = 0;
        for (const QJsonValue &v : series[channel].toArray()) {
            const QJsonArray s = v.toArray();
            if (s[0].toInt() < 600 || s[0].toInt() > 3000 || s[2].isNull())
                continue;
            lo = std::min(lo, s[2].toDouble());
            hi = std::max(hi, s[2].toDouble());
            sum += s[2].toDouble();
            ++n;
        }
        ASSERT_GT(n, 2000);
        EXPECT_EQ(c.value("min").toDouble(), lo);
        EXPECT_EQ(c.value("max").toDouble(), hi);
        EXPECT_NEAR(c.value("mean").toDouble(), sum / n, 1e-9);
    }
    QStringList expectedJobs;
    for (const QJsonValue &v : loaded.value("activities").toArray()) {
        const QJsonObject a = v.toObject();
        const int end = a.value("end").toInt();
        if (a.value("start").toInt() <= 3000 && (end < 0 || end >= 600))
            expectedJobs << a.value("name").toString();
    }
    ASSERT_FALSE(expectedJobs.isEmpty());
    QStringList jobs;
    for (const QJsonValue &v : o.value("jobs").toArray())
        jobs << v.toString();
    EXPECT_EQ(jobs, expectedJobs);
    EXPECT_EQ(o.value("errors").toInt(), 1); // the warning at 12:00

    // The whole run: the entries at its start, at 12:00 and 55:00; none from outside it.
    const QJsonObject whole = json(runCli({"report", "ticket", run, "--fit", "--out", out}));
    EXPECT_EQ(whole.value("errors").toInt(), 3);

    // One file that refers to nothing outside itself: the picture inline, as drawn.
    const QString html = QString::fromUtf8(readFile(out));
    EXPECT_FALSE(html.contains(QRegularExpression("(src|href)\\s*=\\s*\"(?!data:)")));
    EXPECT_FALSE(html.contains("url("));
    const QRegularExpressionMatch picture = QRegularExpression("src=\"data:image/png;base64,([^\"]+)\"").match(html);
    ASSERT_TRUE(picture.hasMatch());
    const QImage image = QImage::fromData(QByteArray::fromBase64(picture.captured(1).toLatin1()), "PNG");
    EXPECT_EQ(image.size(), QSize(1200, 700));
    EXPECT_TRUE(html.contains("<td>Unhandled exception in pumpctl</td>"));
    EXPECT_FALSE(html.contains("Left over from the day before"));
    EXPECT_FALSE(html.contains("After the run"));
}

// Markup, script and quotes in the run's logs and its folder name reach the browser as
// text: no element, no script run, nothing loaded.
TEST(CliTicket, HostileLogTextIsShownAsText)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty())
        GTEST_SKIP() << "chromium is not installed";
    QTemporaryDir dir;
    const QString run =
        makeRun(dir.path() + "/Run<i>1&\"x\"",
                "2026-12-13 08:20:00.000\tERROR\t<script>document.title='owned'</script> \"quoted\" & 'single'\r\n"
                "2026-12-13 08:21:00.000\tERROR\t<img src=x onerror=\"document.body.dataset.hit='1'\">\r\n",
                "2026-12-13 08:22:00.000\t<b>bold</b><script>document.title='owned'</script></pre><h1>x</h1>\r\n");
    const QString out = dir.path() + "/ticket.html";
    ASSERT_EQ(runCli({"report", "ticket", run, "--fit", "--out", out}).exitCode, 0);

    QTemporaryDir profile;
    QProcess browser;
    browser.start(chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                             "--disable-background-networking", "--user-data-dir=" + profile.path(),
                             "--virtual-time-budget=2000", "--dump-dom", QUrl::fromLocalFile(out).toString()});
    ASSERT_TRUE(browser.waitForFinished(60000));
    const QString dom = QString::fromUtf8(browser.readAllStandardOutput());
    ASSERT_TRUE(dom.contains("<h1>Ticket report: Run&lt;i&gt;1&amp;\"x\"</h1>")) << dom.left(2000).toStdString();
    // The title as written: no script changed it.
    EXPECT_TRUE(dom.contains("<title>Ticket report: Run&lt;i&gt;1&amp;\"x\"</title>"));
    EXPECT_FALSE(dom.contains("<script"));
    EXPECT_FALSE(dom.contains("<img src=\"x\""));
    EXPECT_FALSE(dom.contains("data-hit"));
    EXPECT_FALSE(dom.contains("<b>bold</b>"));
    EXPECT_EQ(dom.count("<h1>"), 1);
    EXPECT_TRUE(dom.contains("&lt;script&gt;document.title='owned'&lt;/script&gt; \"quoted\" &amp; 'single'"));
    EXPECT_TRUE(dom.contains("&lt;img src=x onerror=\"document.body.dataset.hit='1'\"&gt;"));
    EXPECT_TRUE(dom.contains("&lt;b&gt;bold&lt;/b&gt;&lt;script&gt;"));
}

// The labels and areas pinned in the window are saved per run; the report of the run shows
// them (escaped) and prints them; a damaged annotation file is reported and the report is
// written without it. The test's data folder is its own (XDG_DATA_HOME).
TEST(CliTicket, SavedLabelsAndAreasAreInTheReport)
{
    QTemporaryDir dir;
    const QString run = makeRun(dir.path() + "/LogFiles/Run1");
    const runscope::RunIdentity identity = runscope::identifyRunFolder(run);
    const runscope::AnnotationStore store;
    ASSERT_TRUE(store.save(identity, {{0, 600, 150.0, "<b>pinned</b> & \"quoted\"", true},
                                      {0, 1200, 160.0, "Area 0 start : 20.00", false}}));
    const QString out = dir.path() + "/ticket.html";
    const QJsonObject o = json(runCli({"report", "ticket", run, "--fit", "--out", out}));
    const QJsonArray labels = o.value("labels").toArray();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0].toObject().value("channel").toInt(), 0);
    EXPECT_EQ(labels[0].toObject().value("seconds").toInt(), 600);
    EXPECT_EQ(labels[0].toObject().value("text").toString(), "<b>pinned</b> & \"quoted\"");
    EXPECT_EQ(labels[1].toObject().value("text").toString(), "Area 0 start : 20.00");
    QFile html(out);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray page = html.readAll();
    EXPECT_TRUE(page.contains("&lt;b&gt;pinned&lt;/b&gt; &amp;")) << "the label as text";
    EXPECT_FALSE(page.contains("<b>pinned</b>"));
    EXPECT_TRUE(page.contains("Area 0 start : 20.00"));

    QFile damaged(store.pathOf(identity));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{\"labels\": [");
    damaged.close();
    const CliResult r = runCli({"report", "ticket", run, "--fit", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.err.contains("could not be read")) << r.err.constData();
    EXPECT_TRUE(QJsonDocument::fromJson(r.out).object().value("labels").toArray().isEmpty());
    EXPECT_FALSE(QFile::exists(store.pathOf(identity))) << "set aside";
}

TEST(CliTicket, RenderAndCompareDrawWhatTheirOptionsSayWhateverWasPinned)
{
    QTemporaryDir dir;
    const QString run = makeRun(dir.path() + "/LogFiles/Run1");
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    };
    const auto pictures = [&](const QString &tag) {
        const QString render = dir.path() + "/render-" + tag + ".png";
        const QString compare = dir.path() + "/compare-" + tag + ".png";
        EXPECT_EQ(runCli({"render", run, "--fit", "--size", "640x400", "--out", render}).exitCode, 0);
        EXPECT_EQ(runCli({"compare", run, run, "--size", "640x400", "--out", compare}).exitCode, 0);
        return bytesOf(render) + bytesOf(compare);
    };
    const QByteArray before = pictures("before");
    const runscope::AnnotationStore store;
    const runscope::RunIdentity identity = runscope::identifyRunFolder(run);
    ASSERT_TRUE(store.save(identity, {{0, 600, 150.0, "pinned in the window", true}}));
    EXPECT_EQ(pictures("after"), before);
    EXPECT_EQ(store.load(identity).labels.size(), 1u) << "left as the window saved it";
}
