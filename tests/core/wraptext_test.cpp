// Fitting texts into printer columns, and the screen size windows centre by.
#include "core/mdlMenu.h"

#include <QStatusBar>
#include <QWidget>
#include <gtest/gtest.h>

using mdlMenu::WrapText;

namespace {
// Expected in front of each output line when the double-width flag is set; it takes up none of the
// column width.
const QString kEscSo = QString(QChar(27)) + QChar(14);
}

TEST(WrapText, OneLine) {
    struct Case { const char* text; int width; int align; const char* expected; };
    // Alignment 4 pads on the left, 3 on the right and 2 on both sides; any value like 7 that is
    // none of these gives an empty string. Width counts characters, not bytes: "₹ Ü" is three
    // characters, so two spaces fill the 5, though it takes six bytes in UTF-8.
    const Case cases[] = {
        {"CGST", 10, 4, "      CGST"},
        {"CGST", 10, 3, "CGST      "},
        {"ABCDE", 10, 2, "  ABCDE   "},     // half of 5 rounds to 2
        {"ABCDEFG", 10, 2, "  ABCDEFG "},   // half of 3 rounds to 2, then cut to 10
        {"ABCDEF", 10, 2, "  ABCDEF  "},
        {"Paracetamol", 5, 3, "Parac"},
        {"Paracetamol", 5, 4, "Parac"},
        {"Paracetamol", 5, 2, "Parac"},
        {"", 4, 3, "    "},
        {"CGST", 10, 7, ""},
        {"₹ Ü", 5, 4, "  ₹ Ü"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.width) + " " + std::to_string(c.align));
        EXPECT_EQ(WrapText(QString::fromUtf8(c.text), c.width, c.align, false),
                  QString::fromUtf8(c.expected));
    }
}

TEST(WrapText, CutsTheCallersText) {
    // Needs a named string, because the call shortens its argument in place.
    QString text = "Paracetamol";
    EXPECT_EQ(WrapText(text, 4, 3, false), "Para");
    EXPECT_EQ(text, "Para");
}

TEST(WrapText, DoubleWidthHalvesTheWidth) {
    QString text(40, 'X');
    // Half of 35 is 17.5, which rounds to 18 characters.
    const QString out = WrapText(text, 35, 3, true);
    EXPECT_EQ(out, kEscSo + QString(18, 'X'));
    EXPECT_EQ(text.size(), 18);
    // A lone CR also breaks the line and comes out as CR LF. With several lines, left alignment
    // adds no trailing spaces, unlike the single-line case.
    EXPECT_EQ(WrapText("AB\rCD", 35, 3, true), kEscSo + "AB\r\n" + kEscSo + "CD");
    EXPECT_EQ(WrapText("AB", 8, 4, true), kEscSo + "  AB");
}

TEST(WrapText, SeveralLines) {
    QString text = "Line1\r\nTwo\r\nLast one is long";
    // Each line is fitted to 8 by itself, and the caller's string is left holding just the last
    // one, already cut.
    EXPECT_EQ(WrapText(text, 8, 4, false), "   Line1\r\n     Two\r\nLast one");
    EXPECT_EQ(text, "Last one");
    EXPECT_EQ(WrapText("AB\rCDE", 8, 3, false), "AB\r\nCDE");
    EXPECT_EQ(WrapText("AB\rCDEFG", 6, 2, false), "  AB  \r\nCDEFG");   // half of 1 rounds to 0
    // An unknown alignment empties both lines but keeps the break between them.
    EXPECT_EQ(WrapText("AB\rCD", 6, 9, false), "\r\n");
}

TEST(ScreenMetrics, StatusBarTakesItsHeightWhileShown) {
    const double width = mdlMenu::ScreenWidth();
    EXPECT_GT(width, 0);
    QWidget window;
    QStatusBar bar(&window);   // shown with its window, as on the main window
    bar.setFixedHeight(22);
    mdlMenu::setStatusBar(&bar);
    const double withBar = mdlMenu::ScreenHeight();
    // The window is never shown, so isVisible() would be false throughout; the heights can differ
    // only by the bar's own hidden state.
    bar.hide();
    const double without = mdlMenu::ScreenHeight();
    bar.show();
    EXPECT_EQ(mdlMenu::ScreenHeight(), withBar);
    // The bar is a local, so its pointer is withdrawn before it is destroyed.
    mdlMenu::setStatusBar(nullptr);
    EXPECT_EQ(without - withBar, 22 * 15);
    EXPECT_EQ(mdlMenu::ScreenHeight(), without);
}
