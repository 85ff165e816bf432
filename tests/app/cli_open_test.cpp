// runscope-cli open: the contract's object, from a real archive made by the zip tool.
#include "ziptools.h"

#include "testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runscope::test;

namespace {

// Starts runscope-cli from the build's bin folder with the given arguments and waits up to 60
// seconds. It stores the exit code only when a pointer is passed. It returns only standard output,
// so anything on standard error is dropped. If the wait times out, the expectation fails but
// whatever output was read is still returned.
QByteArray runCli(const QStringList &args, int *exitCode = nullptr)
{
    QProcess p;
    p.start(binDir() + QStringLiteral("/runscope-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << p.program().toStdString() << ": " << p.errorString().toStdString();
    if (exitCode)
        *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

TEST(CliOpen, ArchivePrintsTheContractObjectInOrder)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    // The three logs sit in two top-level folders. Two of them share the file name "Pump A.txt",
    // so records must come from their folders and not from file names.
    writeFile(src, QStringLiteral("LogFiles/Run2/pressureALog.txt"), "p\r\n");
    writeFile(src, QStringLiteral("LogFiles/Run1/Pump A.txt"), "a\r\n");
    writeFile(src, QStringLiteral("Other/R/Pump A.txt"), "a\r\n");
    const QString zip = dir.path() + QStringLiteral("/runs.zip");
    // The member order given to the zip tool is deliberately not alphabetical. This lets the test
    // tell archive order, used for records and extracted, apart from sorted order, used for the
    // runs under a tree node.
    zipWithTool(src, zip, {QStringLiteral("Other/R/Pump A.txt"), QStringLiteral("LogFiles/Run2/pressureALog.txt"),
                           QStringLiteral("LogFiles/Run1/Pump A.txt")});
    const QString temp = dir.path() + QStringLiteral("/t");
    int code = -1;
    const QByteArray out = runCli({QStringLiteral("open"), zip, QStringLiteral("--temp"), temp}, &code);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(out.startsWith("{\"tree\":")) << out.constData();
    // Key order is checked on the raw text because QJsonObject keeps its keys sorted, so parsing
    // would lose the printed order.
    const qsizetype k1 = out.indexOf("\"records\""), k2 = out.indexOf("\"extracted\""), k3 = out.indexOf("\"messages\""),
                    k4 = out.indexOf("\"status\""), k5 = out.indexOf("\"mru\"");
    EXPECT_TRUE(k1 < k2 && k2 < k3 && k3 < k4 && k4 < k5);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    const QJsonArray tree = o.value(QStringLiteral("tree")).toArray();
    // There are two tree entries, one per top-level folder. Within LogFiles the runs come out
    // sorted, Run1 before Run2, even though the archive holds Run2 first.
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("LogFiles"));
    EXPECT_EQ(tree[0].toObject().value(QStringLiteral("runs")).toArray(), QJsonArray({"Run1", "Run2"}));
    EXPECT_EQ(tree[1].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("Other"));
    const QJsonArray records = o.value(QStringLiteral("records")).toArray();
    ASSERT_EQ(records.size(), 3);
    // Records follow archive order: "Other/R" is the first member's folder. Each record's folder
    // is its path under the --temp folder.
    EXPECT_EQ(records[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Other/R"));
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("LogFiles/Run2"));
    EXPECT_EQ(records[1].toObject().value(QStringLiteral("folder")).toString(), temp + QStringLiteral("/LogFiles/Run2"));
    EXPECT_EQ(o.value(QStringLiteral("extracted")).toArray(),
              QJsonArray({"Other/R/Pump A.txt", "LogFiles/Run2/pressureALog.txt", "LogFiles/Run1/Pump A.txt"}));
    EXPECT_EQ(o.value(QStringLiteral("messages")).toArray(), QJsonArray());
    // The unzip line counts every member of the archive, here 3, and "Ready." follows it.
    EXPECT_EQ(o.value(QStringLiteral("status")).toArray(), QJsonArray({"Unzipping file 0 of 3, please wait...", "Ready."}));
    EXPECT_EQ(o.value(QStringLiteral("mru")).toArray(), QJsonArray({zip}));
}

TEST(CliOpen, LogFileIsListedNotLoadedAndEncryptedMembersAreReported)
{
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/src");
    const QString log = writeFile(src, QStringLiteral("x/Pump A.txt"), "a\r\n");
    const QString temp = dir.path() + QStringLiteral("/t");
    // A plain log file is opened in place. It yields its one record, and the status has no unzip
    // line.
    QJsonObject o = QJsonDocument::fromJson(runCli({QStringLiteral("open"), log, QStringLiteral("--temp"), temp})).object();
    EXPECT_EQ(o.value(QStringLiteral("records")).toArray().size(), 1);
    EXPECT_EQ(o.value(QStringLiteral("status")).toArray(), QJsonArray({"Ready."}));

    const QString zip = dir.path() + QStringLiteral("/secret.zip");
    // "-P pw" makes the zip tool encrypt the member. With --expert the failed member is reported
    // in messages and left out of extracted. The same temp folder is reused from the first half of
    // the test.
    zipWithTool(src, zip, {QStringLiteral("x")}, {QStringLiteral("-P"), QStringLiteral("pw")});
    o = QJsonDocument::fromJson(runCli({QStringLiteral("open"), zip, QStringLiteral("--temp"), temp, QStringLiteral("--expert")}))
            .object();
    EXPECT_EQ(o.value(QStringLiteral("messages")).toArray(), QJsonArray({"Unzip error :4096 for file: x/Pump A.txt"}));
    EXPECT_EQ(o.value(QStringLiteral("extracted")).toArray(), QJsonArray());
}

TEST(CliOpen, UsageErrors)
{
    int code = 0;
    // Each call omits a required part of the command: the first has no --temp option, the second
    // gives --temp with nothing after it. Both must exit with code 2.
    runCli({QStringLiteral("open"), QStringLiteral("x.zip")}, &code);
    EXPECT_EQ(code, 2);
    runCli({QStringLiteral("open"), QStringLiteral("--temp")}, &code);
    EXPECT_EQ(code, 2);
}

} // namespace
