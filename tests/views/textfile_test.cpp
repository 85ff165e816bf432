/*
 * Checks the text helpers: line splitting, HTML escaping and case-insensitive ordering.
 */
#include "views/htmlpage.h"
#include "views/textfile.h"

#include <gtest/gtest.h>

using namespace runscope;

TEST(TextLines, SplitsAtCrLfLfAndLoneCrAndKeepsAnUnterminatedLastLine)
{
    EXPECT_EQ(splitTextLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(splitTextLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(splitTextLines("\r\n\r\n"), (QStringList{"", ""}));
    EXPECT_TRUE(splitTextLines("").isEmpty());
}

// All bytes other than CR and LF come back unchanged through toLatin1, so splitTextLines decodes
// each byte as one Latin-1 character.
TEST(TextLines, EveryByteSurvivesARoundTrip)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes += char(b);
    const QStringList lines = splitTextLines(bytes);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first().toLatin1(), bytes);
}

// Quotes and apostrophes stay as they are, and an existing entity is escaped again.
TEST(HtmlEscape, ReplacesOnlyAmpersandAndAngleBrackets)
{
    EXPECT_EQ(htmlEscape(QStringLiteral("a<b>&c \"q\" 'x' &amp;")),
              QStringLiteral("a&lt;b&gt;&amp;c \"q\" 'x' &amp;amp;"));
}

// Comparison goes character by character, not by number: "10_" sorts before "2_" because '1' is
// below '2'.
TEST(TextOrder, UnderscoreSortsBeforeDigitsAndLettersIgnoringCase)
{
    EXPECT_LT(compareTextIgnoringCase(QStringLiteral("_/x"), QStringLiteral("1_/x")), 0);
    EXPECT_LT(compareTextIgnoringCase(QStringLiteral("9"), QStringLiteral("a")), 0);
    EXPECT_EQ(compareTextIgnoringCase(QStringLiteral("ABC"), QStringLiteral("abc")), 0);
    EXPECT_LT(compareTextIgnoringCase(QStringLiteral("10_"), QStringLiteral("2_")), 0);
}
