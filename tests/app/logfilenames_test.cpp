/*
 * Checks the log-file name filter against a table of names, running each name through the plain
 * list with the plain flag and through the expert list with the expert flag. It also checks that
 * the known-name list is strictly sorted ignoring case, and that errorServer.log appears in the
 * expert list but not in the plain one. The names cover both slash kinds, mixed case, numbered log
 * suffixes, a wildcard pattern and the empty string.
 */
#include "logdata/logfilenames.h"

#include <gtest/gtest.h>

using namespace runscope;

namespace {

// Where plain and expert differ, as with message.log.1 (false, true), the name is wanted only in
// expert mode.
struct Case {
    const char *name;
    bool plain;
    bool expert;
};

class WantedLogFile : public ::testing::TestWithParam<Case> {};

TEST_P(WantedLogFile, FollowsTheFilterRules)
{
    const Case &c = GetParam();
    const QString name = QString::fromLatin1(c.name);
    // Each call pairs a list with the flag of the same mode, so a plain list is never tested under
    // the expert flag.
    EXPECT_EQ(IsWantedLogFile(name, KnownLogFiles(false), false), c.plain) << c.name;
    EXPECT_EQ(IsWantedLogFile(name, KnownLogFiles(true), true), c.expert) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, WantedLogFile,
    ::testing::Values(Case{"x/Pump A.txt", true, true}, Case{"x/pump a.TXT", true, true},
                      Case{"x\\pressureALog.txt", true, true}, Case{"commandlog.txt", true, true},
                      Case{"Autosampler.txt", true, true}, Case{"x/notes.doc", false, false},
                      Case{"x/readme.txt", false, false}, Case{"x/config.XML", true, true},
                      Case{"style.xsl", true, true}, Case{"x/error.log.3", true, true},
                      Case{"ERRORSERVER.LOG.2026", true, true}, Case{"protocol.log.1", true, true},
                      Case{"x/message.log.1", false, true}, Case{"unhandleerrors.log.7", false, true},
                      Case{"x/error.log", false, true}, Case{"message.log", false, true},
                      Case{"Corvane-Halden-Lens 12.txt", true, true},
                      Case{"corvane-halden", false, false}, // shorter than the prefix: compared whole
                      Case{"corvane-halden-lens*.txt", true, true},
                      Case{"Pump A2.txt", true, true}, // the A2 instrument's sample pump
                      Case{"", false, false}));

TEST(KnownLogFiles, AreSortedIgnoringCaseAndGrowInExpertMode)
{
    const QStringList plain = KnownLogFiles(false);
    const QStringList expert = KnownLogFiles(true);
    // The comparison must be below zero, so two entries that differ only in case fail just as
    // out-of-order ones do. Starting at 1 lets an empty or one-entry list pass.
    for (qsizetype i = 1; i < plain.size(); ++i)
        EXPECT_LT(plain[i - 1].compare(plain[i], Qt::CaseInsensitive), 0);
    EXPECT_FALSE(plain.contains(QStringLiteral("errorServer.log")));
    EXPECT_TRUE(expert.contains(QStringLiteral("errorServer.log")));
    EXPECT_TRUE(plain.contains(QStringLiteral("Pump A2.txt")));
}

} // namespace
