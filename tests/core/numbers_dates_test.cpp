/*
 * Fixes how figures and dates pass between text and value: reading, formatting, rounding, limits
 * and two-digit years. Format is first checked against written-out results and then serves as the
 * yardstick: FormatValue, plain patterns and the reusable Formatter must agree with it, down to
 * the bits where a double is returned. Reading comes in two strengths, Val taking whatever number
 * the text starts with and readNumber refusing text that is not wholly a number. The tests share
 * no state, but the one on two-digit years depends on today's date.
 */
#include "core/Dates.h"
#include "core/NumberChecks.h"
#include "core/Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(NumbersTest, ValReadsTheLeadingNumber) {
    struct C { const char* text; double v; };
    // Val reports no failure: text without a leading number gives 0. Blanks are skipped even
    // between digits, so " 1 2 " is 12; a second point ends the number, and an exponent without
    // digits is dropped, so "3e" is 3.
    const C cases[] = {{"12.50abc", 12.5}, {"abc", 0}, {"", 0}, {"-3", -3}, {" 1 2 ", 12},
                       {"1e2", 100}, {"1.2.3", 1.2}, {".5", 0.5}, {"+7x", 7}, {"3e", 3}};
    for (const C& c : cases) EXPECT_DOUBLE_EQ(Numbers::Val(c.text), c.v) << c.text;
}

TEST(NumbersTest, FormatRoundsHalfAwayFromZeroOnDecimalForm) {
    struct C { double v; const char* pattern; const char* out; };
    // 1.005 and 2.675 are stored slightly below the written value, so rounding the binary value
    // would give 1.00 and 2.67; the tie has to be judged on the decimal digits. A negative that
    // rounds to zero loses its sign, and "#.##" writes no zero before the point.
    const C cases[] = {
        {1.005, "#0.00", "1.01"},   {2.675, "#0.00", "2.68"},  {-2.675, "#0.00", "-2.68"},
        {0.5, "#0", "1"},           {1.5, "#0", "2"},          {2.5, "#0", "3"},
        {123, "#0.00", "123.00"},   {0, "#0.00", "0.00"},      {0.004, "#0.00", "0.00"},
        {-0.004, "#0.00", "0.00"},  {1234567.891, "#,##0.00", "1,234,567.89"},
        {5, "0.000", "5.000"},      {0.25, "#.##", ".25"},     {99.995, "#0.00", "100.00"},
        {300, "#0.00", "300.00"},   {12.3456, "#0.000", "12.346"},
    };
    for (const C& c : cases) EXPECT_EQ(Numbers::Format(c.v, c.pattern), c.out) << c.v << " " << c.pattern;
}

// The quick reading of a formatted value is the very double the text reads
// back as: same bits, ties on the decimal form, signs of zero, patterns it
// leaves to Format, and running sums kept as their column shows them.
TEST(NumbersTest, FormatValueIsTheShownTextReadBack) {
    // Compares the bytes because == would take 0 and -0.0 as equal and would never find a NaN
    // equal to itself.
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const char* patterns[] = {"#0", "#0.00", "0.000", "#.##", "#0.######", "#0.0000000", "#,##0.00",
                              "Rs #0.00", "#0.00 Cr", "#0.0.0", ""};
    const double values[] = {0, -0.0, 1.005, 2.675, -2.675, 0.125, -0.125, 0.5, 2.5, -0.004, -0.005,
                             99.995, 1.0 / 3, -2.0 / 3, 123.456789, 1234567.891, 12345678.905, 999999999.995,
                             1e12, -1e12 - 0.5, 1e15 + 0.5, 1e300, 4.35, 0.1 + 0.2,
                             std::numeric_limits<double>::infinity(), std::nan("")};
    for (const char* p : patterns)
        for (double v : values) {
            const double shown = Numbers::Val(Numbers::Format(v, p));
            EXPECT_TRUE(same(Numbers::FormatValue(v, p), shown)) << v << " " << p << " " << shown;
        }

    for (const char* p : {"#0", "#0.00", "0.000"}) {
        double quick = 0, slow = 0;
        for (int k = 0; k < 20000; ++k) {
            // The step mixes signs, halves of the last decimal and fractions without an end: k = 0
            // gives -0.315 + 0 + 1 = 0.685, a tie at two decimals.
            const double step = (k % 7 - 3) * 0.105 + (k % 3) * 0.005 + 1.0 / (k % 11 + 1);
            // The step and the sum are both rounded, as a running column does it. A difference of
            // one bit would be carried into the following sums, so the check below stops at the
            // first one.
            quick = Numbers::FormatValue(quick + Numbers::FormatValue(step, p), p);
            slow = Numbers::Val(Numbers::Format(slow + Numbers::Val(Numbers::Format(step, p)), p));
            ASSERT_TRUE(same(quick, slow)) << p << " step " << k;
        }
    }
}

// A pattern of digits alone is written the way the same pattern inside
// literal text is: ties on the decimal form, signs of zero, values just off a
// tie, large and tiny values, trailing optional decimals.
TEST(NumbersTest, PlainPatternsWriteAsThePatternInsideText) {
    const char* patterns[] = {"#0", "#0.00", "0.000", "#.##", "#0.##", "0.0#", "#0.######", "#0.0000000",
                              "000.0", "#", "#0."};
    std::vector<double> values = {0, -0.0, 1.005, 2.675, -2.675, 0.125, -0.125, 0.5, 2.5, -0.5, -0.004, -0.005,
                                  99.995, 1.0 / 3, -2.0 / 3, 123.456789, 1234567.891, 12345678.905,
                                  999999999.995, 999999999999.4, 1e12, -1e12 - 0.5, 1e15 + 0.5, 1e300, 1e-300,
                                  4.35, 0.1 + 0.2, 0.015, 1.0000001, 7e-7, 12.3000049, -0.0049999,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    // Adds figures from about -0.63 up to about 294, moving in uneven steps so that they fall on,
    // near and away from ties.
    for (int k = 0; k < 5000; ++k) values.push_back((k % 13 - 6) * 0.105 + (k % 7) * 0.0005 + k / 17.0);
    for (const char* p : patterns)
        for (double v : values) {
            // The brackets are literal text and take the pattern off the plain route. One
            // character is cut from each end afterwards, so a minus sign has to stand inside them,
            // as in [-2.68].
            const QString inText = Numbers::Format(v, QString("[") + p + "]");
            EXPECT_EQ(Numbers::Format(v, p), inText.mid(1, inText.size() - 2)) << v << " " << p;
        }
}

// A pattern read once writes and reads back every figure as Format and
// FormatValue do (same text, same bits), for patterns of every kind; the
// figures that show as zero share one text (an empty one takes no memory),
// and so do the figures of a plain pattern that show alike below a thousand
// of its last decimal's units.
TEST(NumbersTest, FormatterGivesWhatFormatAndFormatValueGive) {
    const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const char* patterns[] = {"#0", "#0.00", "0.000", "#.##", "#0.##", "0.0#", "#0.######", "#0.0000000",
                              "000.0", "#", "#0.", "#,##0.00", "Rs #0.00", "#0.00 Cr", "#0.0.0", ""};
    std::vector<double> values = {0, -0.0, 1.005, 2.675, -2.675, 0.125, -0.125, 0.5, 2.5, -0.5, -0.004, 0.004,
                                  -0.005, 99.995, 1.0 / 3, -2.0 / 3, 1234567.891, 999999999.995, 1e12,
                                  -1e12 - 0.5, 1e15 + 0.5, 1e300, 1e-300, 4.35, 0.1 + 0.2, 12.3000049,
                                  std::numeric_limits<double>::infinity(), std::nan("")};
    for (int k = 0; k < 2000; ++k) values.push_back((k % 13 - 6) * 0.105 + (k % 7) * 0.0005 + k / 17.0);
    for (const char* p : patterns) {
        // One formatter serves all the values of its pattern, so nothing of one figure may linger
        // into the next.
        const Numbers::Formatter f{QString(p)};
        const QString zero = f.text(0.0);
        for (double v : values) {
            double shown = 0;
            // The second argument receives the value the text reads back as, so one call gives
            // both; shown() must give the same value without the text.
            const QString text = f.text(v, &shown);
            EXPECT_EQ(text, Numbers::Format(v, p)) << v << " " << p;
            EXPECT_TRUE(same(shown, Numbers::FormatValue(v, p))) << v << " " << p;
            EXPECT_TRUE(same(f.shown(v), shown)) << v << " " << p;
            if (text == zero && !zero.isEmpty()) {
                // isSharedWith looks at the storage and not at the characters, so an equal but
                // separately built text fails here.
                EXPECT_TRUE(text.isSharedWith(zero)) << v << " " << p;
            }
        }
    }
    struct Shared { const char* pattern; double a, b; };
    // 998.6 shows as 999, and 9.99 is 999 units of 0.01, so both are the last figures below a
    // thousand units. 0.3 and -0.3 both show as 0 and share the text of zero.
    const Shared shared[] = {{"#0", 12, 12.4}, {"#0", 999, 998.6}, {"#0.00", 9.99, 9.990001}, {"0.000", 0.5, 0.5},
                             {"#0", 0.3, -0.3}};
    for (const Shared& c : shared) {
        const Numbers::Formatter f{QString(c.pattern)};
        EXPECT_TRUE(f.text(c.a).isSharedWith(f.text(c.b))) << c.pattern << " " << c.a;
    }
}

// A tie goes to the even neighbour here, unlike in Format: 2.5 rounds to 2, while Format shows it
// as 3. Replacing one by the other changes figures. RoundHalfUp is the one that agrees with
// Format, giving 1.01 for 1.005.
TEST(NumbersTest, RoundIsHalfToEvenAndCLngToo) {
    EXPECT_DOUBLE_EQ(Numbers::Round(2.5), 2);
    EXPECT_DOUBLE_EQ(Numbers::Round(3.5), 4);
    EXPECT_DOUBLE_EQ(Numbers::Round(1.125, 2), 1.12);
    EXPECT_DOUBLE_EQ(Numbers::Round(1.135, 2), 1.14);
    EXPECT_DOUBLE_EQ(Numbers::Round(-2.5), -2);
    EXPECT_EQ(Numbers::CLng(2.5), 2);
    EXPECT_EQ(Numbers::CLng(2.6), 3);
    EXPECT_EQ(Numbers::CInt(-1.5), -2);
    // Int goes down to the next lower whole number and Fix cuts the fraction off, so they part
    // only on negative values with a fraction.
    EXPECT_DOUBLE_EQ(Numbers::Int(-1.5), -2);
    EXPECT_DOUBLE_EQ(Numbers::Fix(-1.5), -1);
    EXPECT_DOUBLE_EQ(Numbers::RoundHalfUp(1.005, 2), 1.01);
}

TEST(DatesTest, FormatsWithEnglishMonthNames) {
    const QDate d(2024, 1, 5);
    EXPECT_EQ(Dates::shortDate(d), "05-Jan-2024");
    EXPECT_EQ(Dates::format(d, "dd/MMM/yy"), "05/Jan/24");
    EXPECT_EQ(Dates::format(d, "MM/yy"), "01/24");
    EXPECT_EQ(Dates::format(d, "MMMM yyyy"), "January 2024");
    EXPECT_EQ(Dates::format(QDateTime(d, QTime(14, 3, 9)), "dd-MMM-yyyy HH:mm:ss"), "05-Jan-2024 14:03:09");
    // An invalid date is written as empty text, and empty text is read as an invalid date, so a
    // blank date survives the round trip.
    EXPECT_EQ(Dates::format(QDate()), "");
}

TEST(DatesTest, ParsesTheProgramsForms) {
    struct C { const char* text; QDate d; };
    // The day comes before the month, so 05/01/2024 is in January. A form without a day gives the
    // first of the month. A day that does not exist, such as 30 February, yields an invalid date
    // and is not moved into March.
    const C cases[] = {
        {"05-Jan-2024", {2024, 1, 5}}, {"5-jan-24", {2024, 1, 5}},  {"05/01/2024", {2024, 1, 5}},
        {"2024-01-05", {2024, 1, 5}},  {"05 January 2024", {2024, 1, 5}}, {"Jan-2024", {2024, 1, 1}},
        {"01/24", {2024, 1, 1}},       {"31-Dec-99", {1999, 12, 31}}, {"29-Feb-2024", {2024, 2, 29}},
        {"30-Feb-2024", {}},           {"hello", {}},              {"", {}},
    };
    for (const C& c : cases) EXPECT_EQ(Dates::parse(c.text), c.d) << c.text;
    EXPECT_EQ(Dates::parse("05/Jan/24", "dd/MMM/yy"), QDate(2024, 1, 5));
    EXPECT_EQ(Dates::parse("03/25", "MM/yy"), QDate(2025, 3, 1));
    EXPECT_EQ(Dates::endOfMonth(QDate(2024, 2, 15)), QDate(2024, 2, 29));
    EXPECT_EQ(Dates::daysInMonth(2, 2023), 28);
}

TEST(DatesTest, TwoDigitYearsFallInAWindowThatFollowsToday) {
    struct C { int yy; int reference; int year; };
    // The window runs from 69 years before the reference year to 30 years after it. For 2026 that
    // is 1957 to 2056, so 56 becomes 2056 and 57 becomes 1957; for 2080 it is 2011 to 2110, so 5
    // becomes 2105.
    const C window[] = {
        {0, 2026, 2000},  {30, 2026, 2030}, {31, 2026, 2031}, {56, 2026, 2056}, {57, 2026, 1957},
        {99, 2026, 1999}, {5, 2080, 2105},  {20, 2080, 2020}, {10, 2000, 2010}, {31, 2000, 1931},
    };
    for (const C& c : window) EXPECT_EQ(Dates::twoDigitYear(c.yy, c.reference), c.year) << c.yy << " " << c.reference;

    // Read today: an expiry thirty years ahead is never taken for a past year.
    const int thisYear = QDate::currentDate().year();
    struct P { const char* text; const char* pattern; QDate d; };
    const P cases[] = {
        {"31/Jan/30", "", {2030, 1, 31}},
        {"31/Jan/30", "dd/MMM/yy", {2030, 1, 31}},
        {"03/31", "", {2031, 3, 1}},
        {"03/31", "MM/yy", {2031, 3, 1}},
        {"31-Dec-99", "", {1999, 12, 31}},
        {"31/Mar/31", "dd/MMM/yy", {2031, 3, 31}},
    };
    // The expected years hold only while today's window covers them: 2031 needs a current year of
    // at least 2001, and 1999 one of at most 2068, since 2068 - 69 = 1999.
    if (thisYear >= 2001 && thisYear <= 2068)
        for (const P& c : cases) {
            // An empty pattern stands for the call without one, where the form has to be
            // recognised from the text itself.
            const QDate d = *c.pattern ? Dates::parse(c.text, c.pattern) : Dates::parse(c.text);
            EXPECT_EQ(d, c.d) << c.text << " " << c.pattern;
        }
    // A date shown with a two-digit year reads back as itself.
    for (const QDate& d : {QDate(2031, 3, 31), QDate(thisYear + 30, 12, 31), QDate(thisYear - 69, 1, 1)})
        EXPECT_EQ(Dates::parse(Dates::format(d, "dd/MMM/yy"), "dd/MMM/yy"), d) << d.toString().toStdString();
}

} // namespace

// A quantity, rate or amount cell reads as the number it shows, or not at all.
TEST(NumbersTest, ReadNumberTakesPlainAndGroupedNumbersOnly)
{
    struct Case { const char* text; bool ok; double value; };
    // Empty text counts as 0 and succeeds. Commas may group by thousands or in the Indian way, but
    // the last group needs three digits, so "1,0000" is refused. Unlike Val, a blank between
    // digits or trailing letters refuse the whole text, and so does a number too large for a
    // double, such as 1e309.
    const std::vector<Case> cases = {
        {"", true, 0},          {"  12.50 ", true, 12.5}, {"+7", true, 7},        {"-3", true, -3},
        {"1,000", true, 1000},  {"1,00,000.5", true, 100000.5}, {".5", true, 0.5}, {"1e3", true, 1000},
        {"5abc", false, 0},     {"1,,0", false, 0},       {",100", false, 0},     {"1.2.3", false, 0},
        {"inf", false, 0},      {"nan", false, 0},        {"1e309", false, 0},    {"+", false, 0},
        {"1 000", false, 0},    {"1,0000", false, 0},     {"٣", false, 0},
        // Plain decimal text, the common case of a typed cell.
        {"007", true, 7},       {"-0.25", true, -0.25},   {"0.1", true, 0.1},    {"-", false, 0},
        {"-.5", true, -0.5},    {"12.", true, 12},        {"--1", false, 0},     {"1-", false, 0},
        {"1234567890123456789012345678901234567.5", true, 1234567890123456789012345678901234567.5},
    };
    for (const Case& c : cases) {
        // Starts at a value none of the cases expects, which shows that a refused text stores 0
        // and does not leave the caller's old value in place.
        double v = -1;
        EXPECT_EQ(Numbers::readNumber(QString::fromUtf8(c.text), &v), c.ok) << c.text;
        // Compared exactly: even the 37-digit number must come out as the very double that the
        // same literal gives.
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST(NumbersTest, FiguresBeyondTheLimitsOrNotFiniteAreNamed)
{
    // An empty answer means no problem. The limit itself is allowed: 99,99,999 passes and
    // 10000000, one more, does not. figureProblem takes the text as typed, valueProblem a number
    // already read.
    EXPECT_EQ(Numbers::figureProblem("the quantity of line 2 (A)", "99,99,999", Numbers::kMaxQuantity), "");
    EXPECT_EQ(Numbers::figureProblem("the quantity of line 2 (A)", "10000000", Numbers::kMaxQuantity),
              "The value of the quantity of line 2 (A) is more than the largest the program holds (99,99,999).");
    EXPECT_EQ(Numbers::valueProblem("the rate of line 1", 999999999.99, Numbers::kMaxAmount), "");
    EXPECT_EQ(Numbers::valueProblem("the rate of line 1", 1e9, Numbers::kMaxAmount),
              "The value of the rate of line 1 is more than the largest the program holds (99,99,99,999.99).");
    EXPECT_EQ(Numbers::valueProblem("the rate of line 1", std::numeric_limits<double>::infinity(), Numbers::kMaxAmount),
              "The value of the rate of line 1 is not a number a bill can hold.");
    EXPECT_EQ(Numbers::valueProblem("the rate of line 1", -1, Numbers::kMaxAmount),
              "The value of the rate of line 1 cannot be below zero.");
    // The last argument permits values below zero, which are refused when it is left out.
    EXPECT_EQ(Numbers::valueProblem("the amount", -1, Numbers::kMaxAmount, true), "");
    EXPECT_EQ(Numbers::figureProblem("the quantity of line 1", "5abc", Numbers::kMaxQuantity),
              "\"5abc\" in the quantity of line 1 is not a number. Please correct it.");
    // Integer conversion of values beyond 64 bits stays at the ends of the range.
    EXPECT_EQ(Numbers::CLng(1e20), std::numeric_limits<qint64>::max());
    EXPECT_EQ(Numbers::CLng(-1e20), std::numeric_limits<qint64>::min());
    // A value that is not a number lies towards neither end of the range, so it becomes 0.
    EXPECT_EQ(Numbers::CLng(std::nan("")), 0);
}
