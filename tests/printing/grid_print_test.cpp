// The grid print engine: options from the caller's bit sets, pagination
// (sections, n-up, hidden columns, limits, scale to fit) and the drawn pages
// (page lists, titles, page numbers, merged headings, word wrap), checked in
// twips on the recording device.

#include "FakeGrid.h"
#include "RecordingDevice.h"
#include "printing/GridPrintEngine.h"
#include "support/ScriptedPrompter.h"

#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace printing;
using testprint::FakeGrid;
using testprint::RecordingTarget;

namespace {

// A page 12240 x 15840 twips, all printable.
PageGeometry letter(double width = 12240, double height = 15840)
{
    PageGeometry g;
    g.paperWidth = g.printableWidth = width;
    g.paperHeight = g.printableHeight = height;
    return g;
}

// An engine over `grid` with the options of `defSettings`, paginated.
void setUp(GridPrintEngine& e, const FakeGrid& grid, int defSettings = 0, const PageGeometry& geo = letter())
{
    // The order matters: ApplyDefaultSettings writes the bit sets and readBitSets decodes them
    // into the single options. A test that wants its own titleOption or titleJustify therefore
    // sets it after this call, while mergeRule has to be set before it. CountPages is left to the
    // test, so limits and options can still be changed first. The engine is handed the grid's
    // address, so the grid has to outlive it.
    e.setGrid(&grid);
    e.options.ApplyDefaultSettings(defSettings, QStringLiteral("ACME TRADERS"), 1, grid.font());
    e.options.readBitSets(grid.fixedRows() > 0, grid.fixedCols() > 0);
    e.setGeometry(geo);
    e.setupMargins();
    e.measure();
}

// Columns of `width` twips and `rows` body rows under one heading row.
FakeGrid wideGrid(int cols, double width, int rows = 3)
{
    // Row 0 is the heading row, hence rows + 1. The cell texts name their own row and column (H2,
    // R1C0), so a test can tell from a drawn page which part of the grid landed there. The engine
    // adds 56.7 twips of padding to a visible column, which is why some callers pass widths such
    // as 1250 - 56.7.
    FakeGrid g(rows + 1, cols, width);
    for (int c = 0; c < cols; ++c) {
        g.set(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= rows; ++r) g.set(r, c, QStringLiteral("R%1C%2").arg(r).arg(c));
    }
    return g;
}

QStringList textsOf(const testprint::RecordingDevice& page)
{
    QStringList out;
    for (const auto& t : page.texts) out << t.text;
    return out;
}

} // namespace

TEST(GridPrintOptions, DefSettingsTitleFontAndCopies)
{
    struct Case { int def; bool dialog; int effects, title, numbering; };
    // Pages numbered "Page n of N" after the first.
    const int n = 19 | NumberPageOfN;
    // 1631 contains 8 but not 256, and its title set 3077 is 3072 + 4 + 1; with 8 and 256 together
    // the set is 3072 + 512 + 1, so it is 256 that brings the 512. Effects are 32 unless the
    // settings raise them to 99, which is 64 + 32 + 2 + 1.
    const Case cases[] = {{1631, true, 99, 3077, n}, {0, false, 32, 3072, n}, {8 | 256, false, 32, 1 + 512 + 3072, n},
                          {2 | 16 | 512, false, 99, 3072, n}};
    for (const Case& c : cases) {
        GridPrintOptions o;
        o.ApplyDefaultSettings(c.def, QStringLiteral("T"), 0, QFont(QStringLiteral("DejaVu Sans"), 9));
        EXPECT_EQ(o.allowDialogue, c.dialog) << c.def;
        EXPECT_EQ(o.setEffects, c.effects) << c.def;
        EXPECT_EQ(o.titlePages, c.title) << c.def;
        EXPECT_EQ(o.pageNumbering, c.numbering) << c.def;
        EXPECT_EQ(o.copies, 1);
        EXPECT_EQ(o.titleFont.pointSizeF(), 9);
        EXPECT_TRUE(o.titleFont.bold() && o.titleFont.underline());
    }
    GridPrintOptions o;
    o.setTitleFontSize(14, nullptr);
    EXPECT_EQ(o.titleFont.pointSizeF(), 24);
    for (int n : {0, 1}) {
        o.setPrintCopies(n);
        EXPECT_EQ(o.copies, 1);
    }
    o.setRequestPagesWide(2);
    o.setSetPages(true);
    EXPECT_FALSE(o.setPages);   // pages high still 0
    o.setRequestPagesHigh(-3);
    EXPECT_EQ(o.requestPagesHigh, 0);
}

TEST(GridPrintOptions, ZeroBitSetsReadAsTheirDefaults)
{
    // Nothing has been applied yet, so readBitSets finds zeros and puts in the defaults before
    // decoding: 3141 is 3072 + 64 + 4 + 1, and 99 is 64 + 32 + 2 + 1. The sets are written back,
    // so titlePages and setEffects themselves show the default afterwards.
    GridPrintOptions o;
    o.readBitSets(true, false);
    EXPECT_EQ(o.titlePages, 3141);
    EXPECT_EQ(o.titleOption, TitleFirstPageOnly);
    EXPECT_TRUE(o.titleFont.bold() && o.titleFont.underline());
    EXPECT_EQ(o.setEffects, 99);
    EXPECT_TRUE(o.gridLines && o.shadeHeadings && o.cellStyles);
    EXPECT_FALSE(o.textColours || o.backColours);
    EXPECT_EQ(o.pageNumbering, 19 | NumberPageOfN);
    EXPECT_TRUE(o.pageOfN);
    EXPECT_EQ(o.numbering, NumberingAfterFirst);
    EXPECT_EQ(o.numberLocation, TopRight);
    EXPECT_EQ(o.mergeRule, 3);

    // Later placements and right justification win.
    o.titlePages = 4 | 8 | 32 | 16 | 128 | 256;
    // Both sets now hold several choices that exclude one another. They are not zero, so no
    // default replaces them, and the decoding has to settle on one choice: here numbering on all
    // pages, at the bottom centre.
    o.pageNumbering = 1 | 2 | 4 | 8 | 2048 | 64;
    o.readBitSets(false, false);
    EXPECT_EQ(o.titleOption, TitleOnceEachRow);
    EXPECT_EQ(o.titleJustify, JustifyRight);
    EXPECT_EQ(o.numbering, NumberingAll);
    EXPECT_EQ(o.numberLocation, BottomCentre);
}

TEST(GridPrintOptions, MarginUnits)
{
    // An inch is 1440 twips, so half an inch is 720. The metric units use 56.7 twips to the
    // millimetre, a rounded factor (1440 / 25.4 is about 56.693), and the exact comparisons would
    // fail with the unrounded one.
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(0.5, UnitInches), 720);
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(10, UnitMillimetres), 567);
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(1, UnitCentimetres), 567);
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(3, UnitTwips), 3);
    // Unit 0 means the unit of the default locale: the same 0.5 is half an inch, 720 twips, in the
    // United States and half a millimetre, 0.5 * 56.7 = 28.35, in India.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(GridPrintOptions::localeMarginUnit(), UnitInches);
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(0.5, 0), 720);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::India));
    EXPECT_EQ(GridPrintOptions::localeMarginUnit(), UnitMillimetres);
    EXPECT_DOUBLE_EQ(GridPrintOptions::toTwips(0.5, 0), 28.35);
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    QLocale::setDefault(QLocale::system());
}

TEST(GridPagination, SectionsAcross)
{
    // Four columns exactly as wide as the page with their padding.
    const double exact = 12240.0 / 4 - 56.7;
    {
        // The width is 3060 - 56.7 = 3003.3, so with padding the four columns take 4 * 3060 =
        // 12240, the full page. A total equal to the page width still has to count as fitting,
        // whatever binary rounding does to the sum.
        FakeGrid g = wideGrid(4, exact);
        GridPrintEngine e;
        setUp(e, g);
        ASSERT_TRUE(e.CountPages());
        EXPECT_EQ(e.sheetsWide(), 1);
    }
    {
        FakeGrid g = wideGrid(4, exact);
        g.widths[0] += 1;
        GridPrintEngine e;
        setUp(e, g);
        ASSERT_TRUE(e.CountPages());
        ASSERT_EQ(e.sheetsWide(), 2);
        EXPECT_EQ(e.sections()[0].first, 0);
        EXPECT_EQ(e.sections()[0].last, 2);
        EXPECT_EQ(e.sections()[1].first, 3);
    }
    {
        // Columns of two screen pixels or less are hidden; trailing ones make no section.
        FakeGrid g = wideGrid(6, 5000);
        // 30 twips are two pixels at 15 twips each. A hidden column gets width 0 without padding
        // but stays inside its section's range: columns 0 and 2 take 2 * 5056.7 = 10113.4, and
        // column 3 would make 15170.1, so it starts the second section. Columns 4 and 5 come after
        // the last visible one and leave last at 3.
        g.widths[1] = 30;
        g.widths[4] = g.widths[5] = 15;
        GridPrintEngine e;
        setUp(e, g);
        ASSERT_TRUE(e.CountPages());
        EXPECT_EQ(e.colWidthTable(1), 0);
        EXPECT_DOUBLE_EQ(e.colWidthTable(0), 5056.7);
        EXPECT_EQ(e.sheetsWide(), 2);   // 0,1,2 | 3
        EXPECT_EQ(e.sections().back().last, 3);
    }
}

TEST(GridPagination, NUpSlotsOfANarrowGrid)
{
    // Available width 10000, grid 2500 wide: 10000 / 2873 = 3 slots a page.
    FakeGrid g = wideGrid(2, 1250 - 56.7, 300);
    GridPrintEngine e;
    // A slot is the grid's 2500 twips plus a gap of 373. Three slots take 8619 twips and a fourth
    // would need 11492, more than the 10000 there are.
    setUp(e, g, 0, letter(10000, 15840));
    ASSERT_TRUE(e.CountPages());
    EXPECT_EQ(e.RequestSectionsWide(), 3);
    // More than three slots' worth of rows cannot stand on one page; two pages of three slots hold
    // up to six.
    EXPECT_GT(e.sheetsHigh(), 3);
    EXPECT_EQ(e.RequestSectionsHigh(), 2);

    // Rows that fill two slots of one page.
    FakeGrid few = wideGrid(2, 1250 - 56.7, 80);
    GridPrintEngine e2;
    setUp(e2, few, 0, letter(10000, 15840));
    ASSERT_TRUE(e2.CountPages());
    // Three slots would fit here too, but the 80 rows fill two, so the count across is lowered to
    // the slots in use.
    EXPECT_EQ(e2.RequestSectionsWide(), 2);
    EXPECT_EQ(e2.RequestSectionsHigh(), 1);
}

TEST(GridPagination, ARowTallerThanThePageIsRefused)
{
    ScopedPrompter prompts;
    FakeGrid g = wideGrid(2, 1000);
    g.heights[2] = 20000;
    GridPrintEngine e;
    setUp(e, g);
    EXPECT_FALSE(e.CountPages());   // silent
    EXPECT_TRUE(prompts->shown().empty());
    // The same refusal is now told to the user: the flag decides whether a message is shown, not
    // whether the count fails.
    e.setInteractive(true);
    EXPECT_FALSE(e.CountPages());
    EXPECT_EQ(e.sheetsWide() * e.sheetsHigh(), 0);
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(prompts->shown().front().title, QStringLiteral("Invalid Grid Row Height"));
    EXPECT_TRUE(prompts->texts().front().startsWith(QStringLiteral("This report includes one, or more, row higher\n")));
}

TEST(GridPagination, ScaleToFitLowersTheFontInTenthsNeverBelowNineTenths)
{
    // Ten pages wide onto one sheet: below 2 points, so unreadable.
    FakeGrid g = wideGrid(20, 6000 - 56.7, 5);
    GridPrintEngine e;
    setUp(e, g);
    ASSERT_TRUE(e.CountPages());
    ASSERT_EQ(e.sheetsWide(), 10);
    // With false as the last argument the size is only worked out: scaled() stays false
    // afterwards. The size does not go below 0.9, however many sheets are to be squeezed into one.
    const double size = e.CalcScaleToFit(1, 1, false);
    EXPECT_DOUBLE_EQ(size, 0.9);
    EXPECT_FALSE(e.ScaledFontReadable(1, 1));
    EXPECT_FALSE(e.scaled());

    // Two pages wide onto one: readable, a size in tenths, and the recount fits one sheet.
    FakeGrid two = wideGrid(4, 6000 - 56.7, 5);
    GridPrintEngine e2;
    setUp(e2, two);
    ASSERT_TRUE(e2.CountPages());
    ASSERT_EQ(e2.sheetsWide(), 2);
    // 24000 twips of columns have to go into 12240, about half their width. With true the size is
    // applied and the pages are counted again, so sheetsWide() below already speaks of the scaled
    // grid.
    const double s2 = e2.CalcScaleToFit(1, 1, true);
    EXPECT_GE(s2, 2);
    EXPECT_LT(s2, 8);
    EXPECT_NEAR(s2 * 10, std::round(s2 * 10), 1e-9);
    EXPECT_TRUE(e2.scaled());
    EXPECT_EQ(e2.sheetsWide(), 1);
    EXPECT_EQ(e2.bodyFontSize(), s2);
}

TEST(GridPagination, PrintLimits)
{
    FakeGrid g = wideGrid(8, 1000, 10);
    GridPrintEngine e;
    setUp(e, g);
    // Columns 2 to 5 and rows 0 to 0, that is the heading row alone. The limits have to be set
    // before CountPages, which builds the sections and row pages from them.
    e.options.SetPrintLimits(2, 5, 0, 0);
    ASSERT_TRUE(e.CountPages());
    ASSERT_EQ(e.sections().size(), 1u);
    EXPECT_EQ(e.sections()[0].first, 2);
    EXPECT_EQ(e.sections()[0].last, 5);
    EXPECT_EQ(e.pages()[0].first, 0);
    EXPECT_EQ(e.pages()[0].last, 0);
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    const QStringList texts = textsOf(*target.pages[0]);
    for (const char* t : {"H2", "H3", "H4", "H5"}) EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t;
    for (const char* t : {"H1", "H6", "R1C2"}) EXPECT_FALSE(texts.contains(QString::fromLatin1(t))) << t;
}

TEST(GridRender, PageListsAndProgress)
{
    // Six pages: two sections across, three row pages down.
    FakeGrid g = wideGrid(2, 8000, 150);
    GridPrintEngine e;
    setUp(e, g, 1631);
    ASSERT_TRUE(e.CountPages());
    ASSERT_EQ(e.pageCount(), 6);
    // The list picks pages by their number in the whole report, so the page numbers and the
    // progress still say 2 of 6 and 4 of 6, while PrintProgress counts the sheets printed.
    e.setPageList({2, 4});
    RecordingTarget target;
    QList<QPair<int, int>> progress;
    QString error;
    ASSERT_TRUE(e.render(target, &error, [&](int n, int total) { progress << qMakePair(n, total); }));
    EXPECT_EQ(target.pages.size(), 2u);
    EXPECT_EQ(e.PrintProgress(), 2);
    EXPECT_EQ(progress, (QList<QPair<int, int>>{{2, 6}, {4, 6}}));
    EXPECT_TRUE(target.pages[0]->hasText(QStringLiteral("Page 2 of 6")));
    EXPECT_TRUE(target.pages[1]->hasText(QStringLiteral("Page 4 of 6")));
    // Page 4 is section 2 of row page 2: column 1's rows from the second page down.
    const int firstRow = e.pages()[1].first;
    EXPECT_TRUE(target.pages[1]->hasText(QStringLiteral("R%1C1").arg(firstRow)));
    EXPECT_FALSE(target.pages[1]->hasText(QStringLiteral("R%1C0").arg(firstRow)));
}

TEST(GridRender, TitlePlacementAcrossSections)
{
    // Eight columns of 5000: two to a section, four sections; 100 rows: two row pages.
    FakeGrid g = wideGrid(8, 5000, 100);
    {
        GridPrintEngine e;
        setUp(e, g);
        e.options.titleOption = TitleFirstRowOnly;
        e.options.titleJustify = JustifyCentre;
        e.options.reportTitle = QStringLiteral("ABCDEFGH");
        ASSERT_TRUE(e.CountPages());
        ASSERT_EQ(e.sheetsWide(), 4);
        ASSERT_EQ(e.sheetsHigh(), 2);
        RecordingTarget target;
        QString error;
        ASSERT_TRUE(e.render(target, &error));
        ASSERT_EQ(target.pages.size(), 8u);
        QFont title = e.options.titleFont;
        title.setPointSizeF(14);
        const auto* first = target.pages[1]->find(QStringLiteral("ABCD"));
        ASSERT_NE(first, nullptr);
        // Centred over four sheets, the title has its middle on the edge between sheets 2 and 3,
        // so it is split in half: ABCD ends about two X widths short of the right edge of sheet 2,
        // and EFGH starts at the left edge of sheet 3.
        EXPECT_NEAR(first->x, 12240 - e.textWidth(QStringLiteral("ABCDXX"), title), 1);
        EXPECT_EQ(first->top, 0);
        const auto* second = target.pages[2]->find(QStringLiteral("EFGH"));
        ASSERT_NE(second, nullptr);
        EXPECT_NEAR(second->x, 0, 1);
        for (int p : {0, 3, 4, 5, 6, 7})
            for (const char* t : {"ABCD", "EFGH", "ABCDEFGH"}) EXPECT_FALSE(target.pages[p]->hasText(QString::fromLatin1(t))) << p;
        // Numbered after the first page, at the top right.
        EXPECT_FALSE(textsOf(*target.pages[0]).join(u'|').contains(QStringLiteral("Page ")));
        for (int p = 1; p < 8; ++p) EXPECT_TRUE(target.pages[p]->hasText(QStringLiteral("Page %1 of 8").arg(p + 1)));
    }
    {
        // Once each row, three sections across: pages 2, 5, 8 carry the title.
        FakeGrid three = wideGrid(6, 5000, 100);
        GridPrintEngine e;
        setUp(e, three);
        // Three sheets have their middle inside the second, so the title is not split. With two
        // row pages the second sheet of each is page 2 and page 5.
        e.options.titleOption = TitleOnceEachRow;
        e.options.titleJustify = JustifyCentre;
        e.options.reportTitle = QStringLiteral("LEDGER");
        ASSERT_TRUE(e.CountPages());
        ASSERT_EQ(e.sheetsWide(), 3);
        RecordingTarget target;
        QString error;
        ASSERT_TRUE(e.render(target, &error));
        QList<int> titled;
        for (size_t p = 0; p < target.pages.size(); ++p)
            if (target.pages[p]->hasText(QStringLiteral("LEDGER"))) titled << int(p + 1);
        EXPECT_EQ(titled, (QList<int>{2, 5}));
        EXPECT_EQ(e.sheetsHigh(), 2);
    }
}

TEST(GridRender, MergedHeadingContinuesOnTheNextSection)
{
    FakeGrid g = wideGrid(3, 3000, 2);
    // With padding, 9556.7 + 3056.7 twips are more than the page, so column 0 is a section of its
    // own and columns 1 and 2 share the next. The merged heading therefore crosses a sheet's edge.
    g.widths = {9500, 3000, 3000};
    QString heading;
    for (int i = 1; i <= 30; ++i) heading += QStringLiteral("Word%1 ").arg(i);
    heading = heading.trimmed();
    for (int c = 0; c < 3; ++c) g.set(0, c, heading);
    g.merge = MergeRestrictRows;
    g.mergedRows = {0};
    GridPrintEngine e;
    e.options.mergeRule = 1 | 4;
    setUp(e, g);
    ASSERT_TRUE(e.options.mergeAcross);
    ASSERT_TRUE(e.CountPages());
    ASSERT_EQ(e.sheetsWide(), 2);
    EXPECT_EQ(e.sections()[1].first, 1);
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    ASSERT_EQ(target.pages.size(), 2u);
    // The last section's part ends with a mark where the heading is cut.
    auto plain = [](const QString& t) { return t.endsWith(u'~') ? t.chopped(1) : t; };
    // Finds the first drawn piece of the heading by its text, leaving out the cut mark, which is
    // not part of the heading. Texts of five characters or fewer are passed over, as a few letters
    // could match by chance. The pointer leads into the page's own list and is good only as long
    // as that page is.
    auto headingPart = [&](const testprint::RecordingDevice& page) -> const testprint::DrawnText* {
        for (const auto& t : page.texts)
            if (t.text.size() > 5 && heading.contains(plain(t.text))) return &t;
        return nullptr;
    };
    const auto* a = headingPart(*target.pages[0]);
    const auto* b = headingPart(*target.pages[1]);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(heading.startsWith(a->text));
    EXPECT_LT(a->text.size(), heading.size());
    // The second section goes on where the first stopped, from its left edge.
    EXPECT_TRUE(heading.mid(a->text.size()).trimmed().startsWith(plain(b->text))) << b->text.toStdString();
    EXPECT_TRUE(b->text.endsWith(u'~'));
    EXPECT_NEAR(b->x, 56.7, 1);
    // Columns 1 and 2 both hold the heading, but the merged cell is drawn once across them.
    EXPECT_EQ(textsOf(*target.pages[1]).filter(QStringLiteral("Word")).size(), 1);
    EXPECT_EQ(b->top, a->top);
}

TEST(GridRender, AWordWiderThanItsCellBreaksAtTheCellEdge)
{
    const QFont font(QStringLiteral("DejaVu Sans Mono"), 8);
    testprint::RecordingDevice dev;
    const QFontMetricsF fm(font, &dev);
    const double charW = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJ")) / 10;
    FakeGrid g(2, 1);
    g.wrap = true;
    // Room for ten characters and half an eleventh: the spare half keeps rounding from moving the
    // break.
    g.widths = {10.5 * charW};
    g.heights = {240, 4 * fm.height() + 10};
    const QString word = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd");
    ASSERT_EQ(word.size(), 40);
    g.set(1, 0, word);
    GridPrintEngine e;
    setUp(e, g);
    ASSERT_TRUE(e.CountPages());
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    const QStringList lines = textsOf(*target.pages[0]).filter(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{10}$")));
    EXPECT_EQ(lines, (QStringList{"ABCDEFGHIJ", "KLMNOPQRST", "UVWXYZ0123", "456789abcd"}));

    // Lines that do not fit the row height are dropped from the end; the last
    // line kept ends with a mark.
    g.heights[1] = 2 * fm.height() + 10;
    GridPrintEngine e2;
    setUp(e2, g);
    ASSERT_TRUE(e2.CountPages());
    RecordingTarget t2;
    ASSERT_TRUE(e2.render(t2, &error));
    // The mark takes the place of the tenth character, KLMNOPQRST becoming KLMNOPQRS~, so the line
    // stays within the cell.
    EXPECT_EQ(textsOf(*t2.pages[0]).filter(QRegularExpression(QStringLiteral("^[A-Za-z0-9~]{10}$"))),
              (QStringList{"ABCDEFGHIJ", "KLMNOPQRS~"}));
}

// A report's rule rows (long runs of underscores, equals or minus signs under
// its figures) are cut at each cell's edge: they neither widen the columns nor
// make the rows taller, so the report keeps its size and its type on paper.
TEST(GridRender, RulesAreCutAtTheCellEdge)
{
    FakeGrid g = wideGrid(8, 1200, 4);
    for (int c = 0; c < 8; ++c) {
        g.set(2, c, QString(60, c % 3 == 0 ? u'_' : c % 3 == 1 ? u'=' : u'-'));
        g.set(4, c, QString(60, u'_'));
    }
    const FakeGrid plain = wideGrid(8, 1200, 4);
    // ref is the same grid with ordinary texts in the rule rows: equal column widths in both mean
    // that the rules had no say in the measuring.
    GridPrintEngine e, ref;
    setUp(e, g);
    setUp(ref, plain);
    ASSERT_TRUE(e.CountPages());
    ASSERT_TRUE(ref.CountPages());
    EXPECT_EQ(e.sheetsWide(), 1);
    for (int c = 0; c < 8; ++c) EXPECT_DOUBLE_EQ(e.colWidthTable(c), ref.colWidthTable(c)) << c;
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    const QStringList rules = textsOf(*target.pages[0]).filter(QRegularExpression(QStringLiteral("^[_=-]+$")));
    ASSERT_EQ(rules.size(), 16);   // one line per cell, none wrapped
    for (const QString& r : rules) EXPECT_LT(r.size(), 60);
    // Blanks around a rule are ignored. A single minus sign is not a rule, and neither is a
    // negative amount, which must not be cut like one.
    EXPECT_TRUE(GridPrintEngine::isRule(QStringLiteral(" ____ ")));
    EXPECT_FALSE(GridPrintEngine::isRule(QStringLiteral("-")));
    EXPECT_FALSE(GridPrintEngine::isRule(QStringLiteral("-12.00")));
}

TEST(GridRender, CellsAlignedAndPositionedInTwips)
{
    FakeGrid g = testprint::partyGrid(2);
    g.aligns = {AlignLeftTop, AlignRightTop};
    GridPrintEngine e;
    setUp(e, g);
    ASSERT_TRUE(e.CountPages());
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    const auto& page = *target.pages[0];
    const double top = std::floor(e.firstTopBlock());
    const auto* name = page.find(QStringLiteral("Party 2"));
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->x, 56.7, 0.5);   // left: one millimetre in
    EXPECT_NEAR(name->top, top + 240 * 2, 0.5);
    const auto* amount = page.find(QStringLiteral("2.00"));
    ASSERT_NE(amount, nullptr);
    QFont body = g.font();
    // The second column ends at 2056.7 + 1056.7 = 3113.4; the text ends 56.7 twips before that and
    // so starts one text width further left.
    EXPECT_NEAR(amount->x, 2056.7 + 1056.7 - 56.7 - e.textWidth(QStringLiteral("2.00"), body), 0.5);
    EXPECT_TRUE(page.find(QStringLiteral("Name"))->font.bold());
    EXPECT_FALSE(name->font.bold());
    // Grid lines: a box around every cell.
    EXPECT_GE(page.rects.size(), 6);
}

TEST(GridRender, AFailingPageAbortsTheJob)
{
    FakeGrid g = wideGrid(2, 8000, 150);
    GridPrintEngine e;
    setUp(e, g);
    ASSERT_TRUE(e.CountPages());
    RecordingTarget target;
    // Page 1 is recorded, page 2 fails, and render stops there: it aborts the job, passes on the
    // message and leaves the remaining pages undrawn.
    target.failAtPage = 2;
    QString error;
    EXPECT_FALSE(e.render(target, &error));
    EXPECT_TRUE(target.aborted);
    EXPECT_EQ(error, QStringLiteral("The printer stopped."));
    EXPECT_EQ(target.pages.size(), 1u);
}

TEST(GridRender, NUpPagesSetTheSlotsSideBySide)
{
    FakeGrid g = wideGrid(2, 1250 - 56.7, 300);
    GridPrintEngine e;
    setUp(e, g, 0, letter(10000, 15840));
    e.options.repeatHeadings = true;
    ASSERT_TRUE(e.CountPages());
    ASSERT_EQ(e.RequestSectionsWide(), 3);
    // Switching after the count is enough: pageCount() now gives sheets of three slots in place of
    // single row pages.
    e.setNUp(true);
    EXPECT_EQ(e.pageCount(), e.RequestSectionsHigh());
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error));
    ASSERT_EQ(int(target.pages.size()), e.RequestSectionsHigh());
    const auto& page = *target.pages[0];
    const auto* first = page.find(QStringLiteral("R1C0"));
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x, 56.7, 0.5);
    // The second slot starts one grid width and 373 twips to the right, under
    // its own column headings.
    QList<const testprint::DrawnText*> headings;
    for (const auto& t : page.texts)
        if (t.text == QStringLiteral("H0")) headings << &t;
    ASSERT_EQ(headings.size(), 3);
    EXPECT_NEAR(headings[1]->x, 2500 + 373 + 56.7, 0.5);
    EXPECT_NEAR(headings[2]->x, 2 * (2500 + 373) + 56.7, 0.5);
    // Column 0's cells stand for their rows. More than half of the 300 on one sheet shows that the
    // slots go on through the grid.
    int rowsOnPage = 0;
    for (const auto& t : page.texts)
        if (t.text.startsWith(u'R') && t.text.endsWith(QStringLiteral("C0"))) ++rowsOnPage;
    EXPECT_GT(rowsOnPage, 150);
}

// A bold party name (the party rows of the bill-wise outstanding) wraps in
// the type it is printed in: no line of it runs into the town beside it.
TEST(GridRender, BoldNamesWrapInTheirOwnType)
{
    FakeGrid g(4, 3);
    g.gridFont = QFont(QStringLiteral("DejaVu Sans"), 8);
    g.widths = {2200, 0, 1800};
    g.set(0, 0, QStringLiteral("Party"));
    g.set(0, 2, QStringLiteral("Town"));
    for (int r = 1; r < 4; ++r) {
        g.set(r, 0, QStringLiteral("MMM WWW MMM WWW MMM WWW MMM WWW MMM WWW MMM WWW MMM WWW (AREA %1)").arg(r));
        g.set(r, 2, QStringLiteral("ERNAKULAM"));
        g.styles[{r, 0}] = 1;
    }
    GridPrintEngine e;
    setUp(e, g, 1631);
    ASSERT_TRUE(e.options.cellStyles);
    ASSERT_TRUE(e.CountPages());
    RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error)) << error.toStdString();
    ASSERT_EQ(target.pages.size(), 1u);
    const testprint::RecordingDevice& page = *target.pages[0];
    // The leftmost town is the limit for the name lines. The start value is out of reach, so the
    // assertion below fails if no town was drawn.
    double town = 1e9;
    for (const testprint::DrawnText& t : page.texts)
        if (t.text == QLatin1String("ERNAKULAM")) town = qMin(town, t.x);
    ASSERT_LT(town, 1e9);
    int lines = 0;
    for (const testprint::DrawnText& t : page.texts) {
        if (!t.font.bold() || !(t.text.startsWith(u'M') || t.text.startsWith(u'W') || t.text.startsWith(u'('))) continue;
        ++lines;
        // Measured in the font the line was drawn in; wrapping by the narrower regular type would
        // let a bold line pass the limit.
        EXPECT_LE(t.x + QFontMetricsF(t.font, &page).horizontalAdvance(t.text), town) << t.text.toStdString();
    }
    // Three names of at least two lines each; names on single lines would prove little about
    // wrapping.
    EXPECT_GE(lines, 6);
}
