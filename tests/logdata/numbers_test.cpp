/*
 * Checks the number conversions and fixed formatting: parseFloat and parseInteger return a value
 * or throw a ConversionError whose message quotes the input, and formatFixed writes a value with a
 * set count of decimals, with or without a leading zero.
 */
#include "logdata/numbers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace runscope;

// Blanks around the number, an explicit sign, a bare point on either side and an exponent in
// either case are accepted.
TEST(ParseFloat, AcceptsTheProgramsNumberForm)
{
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1e3", 1000.0}, {" 2.5 ", 2.5}, {"-0.25", -0.25}, {"+7", 7.0}, {"1.", 1.0},
        {".5", 0.5},     {"3E-2", 0.03}, {"  12", 12.0},   {"0", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(parseFloat(c.text), c.value);
    }
}

TEST(ParseFloat, RejectsEverythingElseWithTheExactMessage)
{
    // A leading tab fails where leading spaces pass, and 1e999 fails although its form is valid.
    for (const char *text :
         {"2,5", "", " ", "n/a", "nan", "inf", "1e", "1.2.3", "0x10", "1 2", "\t1", "--1", "1e999"}) {
        SCOPED_TRACE(text);
        try {
            parseFloat(text);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(QLatin1String(text)));
        }
    }
}

TEST(ParseInteger, DecimalWithSignAndLeadingBlanks)
{
    EXPECT_EQ(parseInteger("07"), 7);
    EXPECT_EQ(parseInteger(" 9"), 9);
    EXPECT_EQ(parseInteger("-12"), -12);
    // Unlike parseFloat, a trailing blank fails here, and so does 99999999999, which is past
    // 2147483647.
    for (const char *text : {"", "ab", "1 ", "1:", "$1F", "99999999999"}) {
        SCOPED_TRACE(text);
        try {
            parseInteger(text);
            ADD_FAILURE() << "accepted";
        } catch (const ConversionError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(QLatin1String(text)));
        }
    }
}

// 2.675 is held in binary just below 2.675 yet gives 2.68, so rounding works on the shortest
// decimal text; -0.001 rounds to zero without a sign, and 1e20 is written in full with no
// exponent.
TEST(FormatFixed, RoundsHalfAwayFromZeroOnTheShortestDecimalForm)
{
    const struct {
        double value;
        int decimals;
        bool leadingZero;
        const char *text;
    } cases[] = {
        {20.0, 2, true, "20.00"},
        {2.675, 2, true, "2.68"},
        {0.125, 2, true, "0.13"},
        {-0.125, 2, true, "-0.13"},
        {9.995, 2, true, "10.00"},
        {-0.001, 2, true, "0.00"},
        {1234567.891, 1, true, "1234567.9"},
        {0.5, 0, true, "1"},
        {2.5, 0, true, "3"},
        {-2.5, 0, true, "-3"},
        {0.5, 1, false, ".5"},
        {1e-7, 2, true, "0.00"},
        {1e20, 0, true, "100000000000000000000"},
        {0.0, 1, true, "0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatFixed(c.value, c.decimals, c.leadingZero), QLatin1String(c.text));
    }
}
