// runscope-cli open: the object the "&Open" command leaves behind, from real archives made
// by the zip tool and from a log file of a run folder.
#include "clirun.h"
#include "testfiles.h"
#include "ziptools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace runscope::test;

namespace {

// Runs open with the given arguments. A nonzero exit is reported but parsing still happens, and
// stdout that is not JSON yields an empty object.
QJsonObject openJson(const QStringList &args)
{
    const CliResult r = runCli(QStringList{"open"} + args);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

} // namespace

TEST(CliOpen, ArchivePrintsTheObjectInOrder)
{
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    writeFile(src, "LogFiles/Run2/pressureALog.txt", "p\r\n");
    writeFile(src, "LogFiles/Run1/Pump A.txt", "a\r\n");
    writeFile(src, "Other/R/Pump A.txt", "a\r\n");
    const QString zip = dir.path() + "/runs.zip";
    // The list passed to the zip tool sets the member order in the archive: Other/R first, then
    // Run2 before Run1. records and extracted follow this order.
    zipWithTool(src, zip, {"Other/R/Pump A.txt", "LogFiles/Run2/pressureALog.txt", "LogFiles/Run1/Pump A.txt"});
    const QString temp = dir.path() + "/t";
    const CliResult r = runCli({"open", zip, "--temp", temp});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QByteArray &out = r.out;
    // The raw text is checked as well, because QJsonObject sorts its keys and loses the printed
    // order.
    EXPECT_TRUE(out.startsWith("{\"tree\":")) << out.constData();
    const qsizetype k1 = out.indexOf("\"records\""), k2 = out.indexOf("\"extracted\""),
                    k3 = out.indexOf("\"messages\""), k4 = out.indexOf("\"status\""), k5 = out.indexOf("\"mru\"");
    // Each key must start after the one before it: records, extracted, messages, status, then mru.
    EXPECT_TRUE(k1 < k2 && k2 < k3 && k3 < k4 && k4 < k5);
    const QJsonObject o = QJsonDocument::fromJson(out).object();
    const QJsonArray tree = o.value("tree").toArray();
    // The tree groups runs by top folder and sorts them, LogFiles before Other and Run1 before
    // Run2, while records keep the archive order.
    ASSERT_EQ(tree.size(), 2);
    EXPECT_EQ(tree[0].toObject().value("text").toString(), "LogFiles");
    EXPECT_EQ(tree[0].toObject().value("runs").toArray(), QJsonArray({"Run1", "Run2"}));
    EXPECT_EQ(tree[1].toObject().value("text").toString(), "Other");
    const QJsonArray records = o.value("records").toArray();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].toObject().value("name").toString(), "Other/R");
    EXPECT_EQ(records[1].toObject().value("name").toString(), "LogFiles/Run2");
    // A record's folder is its run path placed under the --temp folder.
    EXPECT_EQ(records[1].toObject().value("folder").toString(), temp + "/LogFiles/Run2");
    EXPECT_EQ(o.value("extracted").toArray(),
              QJsonArray({"Other/R/Pump A.txt", "LogFiles/Run2/pressureALog.txt", "LogFiles/Run1/Pump A.txt"}));
    // Extraction keeps the member's bytes unchanged, CRLF included.
    EXPECT_EQ(readFile(temp + "/LogFiles/Run2/pressureALog.txt"), QByteArray("p\r\n"));
    EXPECT_EQ(o.value("messages").toArray(), QJsonArray());
    // A single unzipping line, counting from 0 of the 3 members, comes before the final "Ready.".
    EXPECT_EQ(o.value("status").toArray(), QJsonArray({"Unzipping file 0 of 3, please wait...", "Ready."}));
    EXPECT_EQ(o.value("mru").toArray(), QJsonArray({zip}));
}

// A plain log file gives its run's one record without any unzipping, and the log itself, not its
// folder, enters the recent list.
TEST(CliOpen, LogFileIsListedNotLoaded)
{
    QTemporaryDir dir;
    const QString log = writeFile(dir.path() + "/src", "x/Pump A.txt", "a\r\n");
    const QJsonObject o = openJson({log, "--temp", dir.path() + "/t"});
    EXPECT_EQ(o.value("records").toArray().size(), 1);
    EXPECT_EQ(o.value("extracted").toArray(), QJsonArray());
    EXPECT_EQ(o.value("status").toArray(), QJsonArray({"Ready."}));
    EXPECT_EQ(o.value("mru").toArray(), QJsonArray({log}));
}

TEST(CliOpen, EncryptedMembersAreReportedNotExtracted)
{
    QTemporaryDir dir;
    const QString src = dir.path() + "/src";
    writeFile(src, "x/Pump A.txt", "a\r\n");
    const QString zip = dir.path() + "/secret.zip";
    // zip's -P option sets a password, so the archive's member is stored encrypted.
    zipWithTool(src, zip, {"x"}, {"-P", "pw"});
    const QJsonObject o = openJson({zip, "--temp", dir.path() + "/t", "--expert"});
    EXPECT_EQ(o.value("messages").toArray(), QJsonArray({"Unzip error :4096 for file: x/Pump A.txt"}));
    // The encrypted member leaves nothing extracted; the message above is the only trace of it.
    EXPECT_EQ(o.value("extracted").toArray(), QJsonArray());
}

class CliOpenUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliOpenUsage, IsRefused)
{
    expectUsageError(GetParam());
}

// The cases lack --temp, its folder or the path, give two paths, or add an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliOpenUsage,
    ::testing::Values(UsageCase{"NoTemp", {"open", "{dir}/x.zip"}}, UsageCase{"TempWithoutFolder", {"open", "--temp"}},
                      UsageCase{"NoPath", {"open", "--temp", "{dir}"}},
                      UsageCase{"TwoPaths", {"open", "{dir}/a.zip", "{dir}/b.zip", "--temp", "{dir}"}},
                      UsageCase{"UnknownOption", {"open", "{dir}/x.zip", "--temp", "{dir}", "--bogus"}}),
    usageCaseName);
