// A graph window loading its run in the background, on a real X server: another graph
// window pans under a real right-button drag (xdotool) while the load is held, the loading
// window paints its progress line, and once the load goes on the window draws its run.
#include "x11graphwindow.h"

#include "logtext.h"
#include "testfiles.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace runscope;
using namespace runscope::test;

namespace {

// The disk, each log's opening held until the test lets go.
class HeldFiles : public RunFiles {
public:
    QString findIgnoringCase(const QString &folder, const QString &name) const override
    {
        return diskRunFiles().findIgnoringCase(folder, name);
    }
    QStringList matching(const QString &folder, const QString &pattern) const override
    {
        return diskRunFiles().matching(folder, pattern);
    }
    std::optional<LogFile> open(const QString &path) const override
    {
        std::unique_lock lock(m_mutex);
        m_released.wait(lock, [this] { return m_open; });
        return diskRunFiles().open(path);
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    bool m_open = false;
};

} // namespace

TEST(X11BackgroundLoad, AnotherWindowPansWhileARunLoadsAndTheLoadingWindowShowsItsProgress)
{
    if (const char *missing = x11Missing())
        GTEST_SKIP() << missing;
    QTemporaryDir run;
    writeFile(run.path(), QStringLiteral("Pump A.txt"), pumpLog(600, "150"));

    StandaloneGraphHost hostA, hostB;
    TMDIChild loading(&hostA);
    loading.ShowChannel(chPumpAPressure, true);
    loading.SetShowDecorations(true);
    loading.resize(400, 300);
    loading.move(40, 440); // below the other window, never over it
    loading.show();
    HeldFiles files;
    loading.canvas().StartLoading(run.path(), files);

    TMDIChild other(&hostB);
    other.move(40, 40);
    ASSERT_TRUE(showDrawnWindow(other));
    const QString id = QString::number(other.winId());
    const QPoint at = other.ImagePanel()->mapTo(&other, QPoint(200, 150));
    const auto moveTo = [&](int x) {
        return QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), id, QString::number(x),
                           QString::number(at.y())};
    };
    // From outside first: a pointer already there (an earlier test's window) moves nowhere.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    ASSERT_TRUE(xdotool(moveTo(at.x())));
    ASSERT_TRUE(waitFor([&] { return other.pointer().pointerInside(); }));
    ASSERT_TRUE(xdotool(moveTo(at.x()) + QStringList{QStringLiteral("mousedown"), QStringLiteral("3")} +
                        moveTo(at.x() - 30) + moveTo(at.x() - 60) +
                        QStringList{QStringLiteral("mouseup"), QStringLiteral("3")}));
    ASSERT_TRUE(
        waitFor([&] { return !other.pointer().rightDown() && other.canvas().requestedView().xOffset != 1000; }, 5000));
    EXPECT_DOUBLE_EQ(other.canvas().requestedView().xOffset, 1060);
    EXPECT_TRUE(waitDrawn(other.canvas()));

    // All the while the run's load was held: the loading window shows its progress line.
    ASSERT_TRUE(loading.canvas().loading());
    EXPECT_TRUE(loading.canvas().LoadProgressLine().startsWith(QStringLiteral("Loading")));
    // Nothing of the run is drawn yet: what is not white is the line and its bar.
    const QImage shown = loading.ImagePanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int marked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            marked += shown.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(marked, 100);

    files.release();
    ASSERT_TRUE(waitFor([&] { return !loading.canvas().loading(); }));
    EXPECT_TRUE(loading.dataLoaded());
    EXPECT_EQ(loading.canvas().run().samples(chPumpAPressure).size(), 600u);
    EXPECT_TRUE(waitDrawn(loading.canvas()));
}
