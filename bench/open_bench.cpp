// Opening an archive through OpenDataSet, timed against `unzip -q -o` of the same archive
// into an empty folder, in the same process run (warm page cache, interleaved repeats).
// Usage: runscope-bench-open ARCHIVE.zip [REPEATS]
//        runscope-bench-open --tree RUNS   (listing RUNS runs in the tree, nothing unzipped)
#include "app/mrulist.h"
#include "app/opendataset.h"
#include "app/profile.h"
#include "app/shellfolders.h"
#include "app/treenavigation.h"
#include "logdata/logfilenames.h"
#include "logdata/seams.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace runscope;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("--tree")) {
        // The tree alone: N runs of one folder node listed in one go, as an archive's are.
        const int n = args[2].toInt();
        QStringList paths;
        for (int i = n; i >= 1; --i) // the archive's order need not be the tree's
            paths << QStringLiteral("/t/a/LogFiles/Run%1/Pump A.txt").arg(i, 6, 10, QLatin1Char('0'));
        const StartupModes modes;
        const ColorProfile profile = ColorProfile::Defaults();
        RunTreeModel model(modes, profile);
        QElapsedTimer t;
        t.start();
        model.AddRunNodes(paths, QStringLiteral("a.zip"));
        std::printf("listing %d runs  %8.1f ms\n", n, static_cast<double>(t.nsecsElapsed()) / 1e6);
        return 0;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: runscope-bench-open ARCHIVE.zip [REPEATS]\n");
        return 2;
    }
    const QString zip = QFileInfo(args[1]).absoluteFilePath();
    const int repeats = args.size() > 2 ? args[2].toInt() : 5;
    { // warm the page cache
        QFile f(zip);
        if (!f.open(QIODevice::ReadOnly))
            return 2;
        while (!f.read(1 << 20).isEmpty()) {
        }
    }
    const StartupModes modes;
    const ColorProfile profile = ColorProfile::Defaults();
    const QStringList known = KnownLogFiles(false);
    std::vector<double> unzipMs, openMs;
    int members = 0, runs = 0;
    for (int i = 0; i < repeats; ++i) {
        {
            QTemporaryDir target;
            QElapsedTimer t;
            t.start();
            QProcess unzip;
            unzip.start(QStringLiteral("unzip"),
                        {QStringLiteral("-q"), QStringLiteral("-o"), zip, QStringLiteral("-d"), target.path()});
            unzip.waitForFinished(-1);
            unzipMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            if (unzip.exitCode() != 0) {
                std::fprintf(stderr, "unzip failed\n");
                return 1;
            }
        }
        {
            QTemporaryDir temp;
            RunTreeModel model(modes, profile);
            RunTreeNavigation tree(model);
            MruList mru;
            ScriptedPorts ports;
            OpenHost host; // no tree, progress bar or event loop
            DataSetOpener opener(OpenContext{tree, mru, known, false, temp.path(), ports, host});
            QElapsedTimer t;
            t.start();
            opener.OpenDataSet(zip, zip);
            openMs.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            members = static_cast<int>(opener.extracted.size());
            runs = 0;
            for (const auto &folder : model.topLevel())
                runs += static_cast<int>(folder->children.size());
            if (!ports.messages.isEmpty()) {
                std::fprintf(stderr, "%d members failed\n", static_cast<int>(ports.messages.size()));
                return 1;
            }
        }
    }
    const double u = median(unzipMs), o = median(openMs);
    std::printf("archive          %s\n", qPrintable(zip));
    std::printf("members written  %d (runs listed: %d), %d repeats\n", members, runs, repeats);
    std::printf("unzip -q -o      %8.1f ms (median)\n", u);
    std::printf("OpenDataSet      %8.1f ms (median)\n", o);
    std::printf("ratio            %8.2f (target <= 0.60)%s\n", o / u, o / u <= 0.60 ? "" : "  MISSED");
    return 0;
}
