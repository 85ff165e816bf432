/*
 * Tests TStringTokenizer by draining HasMoreTokens and NextToken into a list.
 */
#include "logdata/stringtokenizer.h"

#include <gtest/gtest.h>

using namespace runscope;

static QStringList pieces(const QString &text, const QString &delimiter)
{
    TStringTokenizer tokens(text, delimiter);
    QStringList out;
    while (tokens.HasMoreTokens())
        out.append(tokens.NextToken());
    return out;
}

// Adjacent delimiters give empty pieces and a leading delimiter gives an empty first piece, yet a
// trailing one adds none. A delimiter of two characters, or of none, splits nothing at all.
TEST(StringTokenizer, SplitsAsTheTreeAndTheCommandLogExpect)
{
    const struct {
        const char *text;
        const char *delimiter;
        QStringList expected;
    } cases[] = {
        {"C:\\data\\Run1", "\\", {"C:", "data", "Run1"}},
        {"\\\\srv\\share\\R", "\\", {"", "", "srv", "share", "R"}},
        {"a\\", "\\", {"a"}},
        {"\\", "\\", {""}},
        {"", "\\", {}},
        {"x'y''z'", "'", {"x", "y", "", "z"}},
        {"a/b", "//", {}},
        {"a/b", "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(pieces(QLatin1String(c.text), QLatin1String(c.delimiter)), c.expected);
    }
}

TEST(StringTokenizer, NextTokenAfterTheLastPieceIsEmpty)
{
    TStringTokenizer tokens(QStringLiteral("a"), QStringLiteral("/"));
    EXPECT_EQ(tokens.NextToken(), QStringLiteral("a"));
    EXPECT_FALSE(tokens.HasMoreTokens());
    // Past the last piece NextToken gives a null string rather than failing.
    EXPECT_EQ(tokens.NextToken(), QString());
}
