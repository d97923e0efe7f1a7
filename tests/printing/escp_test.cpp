// ESC/P text helpers: column fitting, styles, fonts, framed blocks, feeds.

#include "printing/EscP.h"

#include <gtest/gtest.h>

using namespace mdlReports;

namespace {
// Builds a byte string from numeric codes. Appending one char at a time keeps zero bytes, at which
// a plain string literal would end, and the cast lets codes above 127 be written as ordinary
// numbers.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes) out.append(char(c));
    return out;
}
} // namespace

TEST(EscPText, PadTextFitsToTheColumn)
{
    struct Case { const char* text; int width; int align; const char* expected; };
    // An odd blank goes to the right when centring: width 6 leaves 3 blanks, one before and two
    // after. Text that is too long loses its end under all three alignments, right alignment
    // included. Alignment 0 acts as left, while an unknown one such as 7, or a width of zero or
    // less, gives an empty result.
    const Case cases[] = {
        {"abc", 5, 1, "abc  "},  {"abc", 5, 2, "  abc"}, {"abc", 6, 3, " abc  "},
        {"abc", 7, 3, "  abc  "}, {"abc", 2, 1, "ab"},    {"abc", 2, 2, "ab"},
        {"abc", 2, 3, "ab"},      {"abc", -3, 2, ""},     {"abc", 5, 7, ""},
        {"abc", 5, 0, "abc  "},   {"abc", 0, 2, ""},      {"", 3, 2, "   "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PadText(c.text, c.width, c.align), QByteArray(c.expected))
            << c.text << " width " << c.width << " align " << c.align;
}

TEST(EscPText, StylesWrapTheTextInTheirCodes)
{
    const QByteArray t("x");
    struct Case { int style; QByteArray expected; };
    // Styles 1 to 8 put one code before the text and another after it, so the style does not run
    // on into what follows. Style 9 has a leading code alone, the same byte that ends style 8.
    // Numbers outside 1 to 9, tried here with 0 and 10, return the text untouched.
    const Case cases[] = {
        {1, bytes({14, 'x', 20})},
        {2, bytes({27, 52, 'x', 27, 53})},
        {3, bytes({27, 45, 1, 'x', 27, 45, 0})},
        {4, bytes({27, 69, 'x', 27, 70})},
        {5, bytes({27, 71, 'x', 27, 72})},
        {6, bytes({27, 83, 0, 'x', 27, 84})},
        {7, bytes({27, 83, 1, 'x', 27, 84})},
        {8, bytes({15, 'x', 18})},
        {9, bytes({18, 'x'})},
        {0, t},
        {10, t},
    };
    for (const Case& c : cases) EXPECT_EQ(ApplyPrinterStyle(t, c.style), c.expected) << c.style;
}

TEST(EscPText, FontGivesQualityPitchTextAndTwelvePitchAgain)
{
    const QByteArray t("t");
    struct Case { int quality; int size; const char* word; QByteArray expected; };
    // The pitch code depends on the word as well as the size: size 10 gives 27, 77 under BIG but
    // 27, 80 under SMALL. A size without a match, such as 9 under BIG or 11 under SMALL, adds
    // nothing before the text. An unmatched quality adds nothing either, and the closing 27, 77 is
    // there in every row.
    const Case cases[] = {
        {1, 8, "BIG", bytes({27, 120, 0, 27, 120, 0, 27, 103, 't', 27, 77})},
        {5, 9, "BIG", bytes({'t', 27, 77})},
        {2, 10, "BIG", bytes({27, 120, 1, 27, 107, 0, 27, 77, 't', 27, 77})},
        {3, 12, "BIG", bytes({27, 120, 1, 27, 107, 1, 27, 80, 't', 27, 77})},
        {0, 6, "SMALL", bytes({27, 77, 't', 27, 77})},
        {0, 10, "SMALL", bytes({27, 80, 't', 27, 77})},
        {0, 14, "SMALL", bytes({27, 103, 't', 27, 77})},
        {0, 11, "SMALL", bytes({'t', 27, 77})},
        {0, 8, "MEDIUM", bytes({'t', 27, 77})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApplyPrinterFont(t, c.quality, c.size, c.word), c.expected)
            << c.quality << " " << c.size << " " << c.word;
}

TEST(EscPText, BoxTextFramesTheTextInTableOneCharacters)
{
    const QByteArray single = BoxText("ab", 3, 2, 1, 1);
    // The table selection comes once, ahead of the frame, because the codes used for corners and
    // sides depend on the character table in force.
    QByteArray expected = bytes({27, 116, 1});
    expected += bytes({218, 196, 196, 196, 191}) + "\r\n";
    expected += bytes({179, 'a', 'b', 179}) + " \r\n";
    expected += bytes({179, ' ', ' ', ' ', 179}) + "\r\n";
    expected += bytes({192, 196, 196, 196, 217}) + "\r\n";
    EXPECT_EQ(single, expected);

    // The frame is 7 bytes wide, two corners around 5. The text row reaches the same width with
    // its blanks outside the sides: 2 + 3 + 2.
    const QByteArray dbl = BoxText("x", 0, 0, 2, 3);   // width 5, one line, centred
    EXPECT_TRUE(dbl.contains(bytes({201, 205, 205, 205, 205, 205, 187})));
    EXPECT_TRUE(dbl.contains(bytes({200, 205, 205, 205, 205, 205, 188})));
    EXPECT_TRUE(dbl.contains(QByteArray("  ") + char(186) + 'x' + char(186) + "  \r\n"));
    // Three line ends stand for the top edge, one text row and the bottom edge.
    EXPECT_EQ(dbl.count("\r\n"), 3);
}

TEST(EscPText, ReverseFeedInSeventhsOfAnInch)
{
    struct Case { int lines; QByteArray expected; };
    // One line is 36 units, and a single command takes at most 252, or 7 lines, since the count
    // must fit in one byte. So 15 lines become 252 + 252 + 36 and 10 become 252 + 108. An exact 7
    // is not followed by a feed of zero, and zero or negative counts send nothing.
    const Case cases[] = {
        {15, bytes({27, 106, 252, 27, 106, 252, 27, 106, 36})},
        {10, bytes({27, 106, 252, 27, 106, 108})},
        {7, bytes({27, 106, 252})},
        {3, bytes({27, 106, 108})},
        {0, {}},
        {-4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReverseFeed(c.lines), c.expected) << c.lines;
}

TEST(EscPText, LeftMarginAfterEveryLineEnd)
{
    // The margin also goes before the first line and after the final line end, so text appended
    // later starts at the margin. A lone "\n" does not count as a line end, as the next case
    // shows.
    EXPECT_EQ(AddLeftMargin("a\r\nb\r\n", 2), QByteArray("  a\r\n  b\r\n  "));
    EXPECT_EQ(AddLeftMargin("a\nb", 1), QByteArray(" a\nb"));
    EXPECT_EQ(AddLeftMargin("a\r\nb", 0), QByteArray("a\r\nb"));
}
