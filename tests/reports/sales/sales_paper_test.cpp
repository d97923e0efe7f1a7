// Sales reports on paper: parties with 60-character names and addresses and
// 15-character GSTINs, 300 bills of crores in a month. Read back from the
// PDF, every GSTIN and bill number prints whole, inside its own column, on
// the line of its bill's figures.

#include "SalesFixture.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "printing/P001.h"
#include "printing/report/GridReport.h"
#include "reportwindow/PlainGrid.h"
#include "reportwindow/frmAccDisplay.h"
#include "support/ScriptedPrompter.h"
#include "tests/printing/PdfWords.h"

#include <QPrinter>

#include <QTemporaryDir>

namespace {

// Runs sales kinds over a month of large bills, writes them to PDF and reads the words back with
// their positions, which shows text that is cut, overlapping or on the wrong line.
// addWholesaleMonth stores the parties and bills, and a bill's number is enough to work out which
// gstin() must stand beside it. Printed designs go through prepareReport and grids through
// prepareGridReport, or through the P001 dialog when the window's Print is clicked. Checks on rows
// and grid come first, since those on paper are skipped where pdftotext is not installed.
constexpr int kParties = 12, kBills = 300;

// Gives 15 characters as long as 1000 + p has four digits: p = 3 gives 32AABCS1003F1Z5.
QString gstin(int p) { return QStringLiteral("32AABCS%1F1Z5").arg(1000 + p); }

} // namespace

class SalesPaperTest : public SalesSelectorTest {
protected:
    void TearDown() override
    {
        // The GST test's runner holds references to that test's locals. If an ASSERT ended the
        // test while the runner was set, a later print would reach variables that are gone, so it
        // is cleared here too.
        printing::P001::setModalRunner({});
        SalesSelectorTest::TearDown();
    }
    void addWholesaleMonth()
    {
        for (int p = 1; p <= kParties; ++p) {
            // The words take 54 characters and the padding adds six X, so the last word becomes
            // WHOLESALEXXXXXX. The area test looks for that word to prove that the end of the name
            // was printed.
            const QString name = QStringLiteral("P%1 SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS WHOLESALE")
                                     .arg(p, 2, 10, QChar('0'))
                                     .leftJustified(60, u'X', true);
            // The GSTIN is stored in the Fax column, and that is where the reports find it.
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Area, Fax, AccountGroupID) "
                    "VALUES (?, ?, ?, ?, 'MG ROAD', ?, 10)",
                    {1000 + p, name, name, "12/345 MAHATMA GANDHI ROAD ERNAKULAM NORTH KOCHI", gstin(p)});
        }
        for (int i = 1; i <= kBills; ++i) {
            // i % 15 spreads the bills over 10 to 24 April, inside the period that open() sets.
            Bill b{i, day.addDays(i % 15), {{1, 5, 10000000 + i * 1234.5}}};
            // Bill 13 goes to p = 1 + 13 % 12 = 2, which is ledger 1002. The tests work the party
            // back from the printed bill number by the same sum, so the two must change together.
            b.party = 1000 + 1 + i % kParties;
            addSale(b);
        }
    }
    QTemporaryDir folder;
    // In these tests the name prompts means this member, not the one the other sales tests use.
    ScopedPrompter prompts;
};

TEST_P(SalesPaperTest, AreaDayBookPrintsEveryGstinWholeInItsColumn)
{
    addWholesaleMonth();
    auto m = open();
    m->chooseKind("Sales DayBook Detail Area");
    const RunOutput out = run(*m);
    // Counting the query's rows first keeps a shortage in the data from looking like a fault of
    // the paper.
    ASSERT_EQ(printedRows(out).size(), size_t(kBills));
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    QString error;
    auto doc = printing::report::prepareReport(db, out.printed, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString path = folder.filePath("area.pdf");
    ASSERT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
    const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
    ASSERT_GT(pages.size(), 3u);
    int gstins = 0, bills = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const testpdf::Page& p = pages[i];
        EXPECT_TRUE(p.has("Page") && p.has(QString::number(i + 1))) << "page " << i + 1;
        for (const testpdf::Word& w : p.words) {
            EXPECT_FALSE(w.text.endsWith(u'~')) << w.text.toStdString() << " page " << i + 1;
            EXPECT_LE(w.x1, p.width + 0.5) << w.text.toStdString();
            // A bill number is S and digits alone, as S17 for bill 17; the anchors keep out words
            // such as SREE.
            const bool id = w.text.startsWith("32AABCS"), bill = w.text.contains(QRegularExpression("^S\\d+$"));
            if (!id && !bill) continue;
            if (id) {
                ++gstins;
                EXPECT_EQ(w.text.size(), 15) << w.text.toStdString();
            } else {
                // The bill's party's GSTIN on its line.
                ++bills;
                const int n = w.text.mid(1).toInt();
                EXPECT_TRUE(p.lineOf(w).contains(gstin(1 + n % kParties))) << w.text.toStdString();
            }
            // Nothing else on its line runs into it.
            for (const testpdf::Word& o : p.words)
                if (&o != &w && qAbs(o.midY() - w.midY()) < (w.y1 - w.y0) / 2) {
                    // Two words count as on one line when their middles are less than half this
                    // word's height apart. One must then end before the other starts, give or take
                    // 0.1.
                    EXPECT_TRUE(o.x1 <= w.x0 + 0.1 || o.x0 >= w.x1 - 0.1)
                        << o.text.toStdString() << " over " << w.text.toStdString() << " page " << i + 1;
                }
        }
    }
    EXPECT_EQ(gstins, kBills);
    // A long name wraps in its column: its end is printed too.
    int ends = 0;
    for (const testpdf::Page& p : pages)
        for (const testpdf::Word& w : p.words) ends += w.text.startsWith("WHOLESALEX");
    EXPECT_EQ(ends, kBills);
    EXPECT_EQ(bills, kBills);
}

// The sales day book's total row says what it is in its first column shown,
// on the screen and on the paper.
TEST_P(SalesPaperTest, DayBookTotalRowSaysTotal)
{
    addWholesaleMonth();
    auto m = open();
    m->chooseKind("Sales DayBook");
    const RunOutput out = run(*m);
    auto* w = new reportwindow::frmAccDisplay;
    ASSERT_TRUE(into(out, w->state()));
    const reportwindow::ReportGrid& g = w->state().grid;
    int shown = 0;
    while (shown < g.cols() && g.colWidth(shown) == 0) ++shown;
    // Width 0 means hidden. shown is the first column the user sees, and it must not be column 0.
    ASSERT_GT(shown, 0) << "the day book's first column is hidden";
    int totals = 0;
    // The total row is found by its row data, 100, and not by its text, so a wrong or missing
    // label fails the test instead of hiding the row.
    for (int r = 1; r < g.rows(); ++r)
        if (g.rowData(r) == 100) {
            ++totals;
            EXPECT_EQ(g.text(r, shown), "Total:");
        }
    EXPECT_EQ(totals, 1);
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    QString error;
    auto doc = printing::report::prepareGridReport(reportwindow::PlainGrid(g), QString(), "Sales DayBook", &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString path = folder.filePath("daybook.pdf");
    ASSERT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
    const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
    ASSERT_FALSE(pages.empty());
    // The total follows the last bill, so it is looked for on the last page.
    EXPECT_TRUE(pages.back().has("Total:")) << pages.back().joined().right(300).toStdString();
    delete w;
}

// The month's GST sales register (19 columns) from its report window: Print,
// after the question, fits one sheet across with every heading and number on
// every page and each bill's GSTIN and amounts on its line; PrintPlain keeps
// every GSTIN whole on the paper.
TEST_P(SalesPaperTest, GstSalesFitsOneSheetAcrossWithEveryGstinWhole)
{
    addWholesaleMonth();
    auto m = open();
    m->chooseKind("GST Sales");
    const RunOutput out = run(*m);
    auto* w = new reportwindow::frmAccDisplay;
    ASSERT_TRUE(into(out, w->state()));
    w->state().grid.refreshViews();
    const reportwindow::ReportGrid& g = w->state().grid;
    // Row 0 is the heading, so 300 bills need more than 300 rows.
    ASSERT_GT(g.rows(), kBills);

    const QString path = folder.filePath("gst.pdf");
    QString pagesShown;
    int wide = 0;
    // The answer has to be waiting before Print is clicked, because the question comes up during
    // the click.
    prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
    // Takes the place of the user at the print dialog: it sends the printer to a PDF file, presses
    // Print and reports whether the dialog was accepted. sheetsWide is read before the press and
    // the page count after it, as both are compared with the paper below.
    printing::P001::setModalRunner([&](printing::P001& p) {
        p.printer()->setOutputFormat(QPrinter::PdfFormat);
        p.printer()->setOutputFileName(path);
        wide = p.engine().sheetsWide();
        p.clickPrint();
        pagesShown = p.statusText(1);
        return p.result() == QDialog::Accepted;
    });
    w->toolbarClick("Print");
    printing::P001::setModalRunner({});
    EXPECT_FALSE(prompts->wasShown(QStringLiteral("too wide")));
    // On entry the grid needs more than one sheet side by side. Without that, finding whole lines
    // on single pages below would prove nothing about the fitting.
    EXPECT_GT(wide, 1);
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
    ASSERT_GT(pages.size(), 3u);
    EXPECT_EQ(pagesShown, QStringLiteral("Pages: %1").arg(pages.size()));
    // Too wide for an upright A4 sheet in readable type: on its side.
    EXPECT_GT(pages[0].width, pages[0].height);
    int bills = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const testpdf::Page& p = pages[i];
        // A caption wider than its column wraps where a capital starts a part.
        for (const char* h : {"InvDate", "InvNo", "GSTNO", "CGST", "SGST", "BillAmount"}) {
            bool found = true;
            // Splits between a small letter and a capital: InvDate gives Inv and Date, while CGST
            // stays whole. A wrapped heading passes when all its parts are on the page.
            for (const QString& part : QString::fromLatin1(h).split(QRegularExpression("(?<=[a-z])(?=[A-Z])")))
                found = found && p.has(part);
            EXPECT_TRUE(p.has(h) || found) << "page " << i + 1 << " " << h;
        }
        EXPECT_TRUE(p.joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << "page " << i + 1;
        for (const testpdf::Word& word : p.words) {
            EXPECT_LE(word.x1, p.width + 0.5) << word.text.toStdString();
            EXPECT_FALSE(word.text.endsWith(u'~')) << word.text.toStdString();
            if (!word.text.contains(QRegularExpression("^S\\d+$"))) continue;
            const int n = word.text.mid(1).toInt();
            const QStringList line = p.lineOf(word);
            EXPECT_TRUE(line.contains(gstin(1 + n % kParties))) << word.text.toStdString();
            // Finds the bill's grid row by the number in column 1. The search starts at 1 to pass
            // the heading, and -1 means the paper shows a bill the grid does not have.
            const int r = [&] {
                for (int row = 1; row < g.rows(); ++row)
                    if (g.text(row, 1) == word.text) return row;
                return -1;
            }();
            ASSERT_GT(r, 0) << word.text.toStdString();
            // Columns from 5 on are compared with the words on the bill's line. Empty cells, plain
            // zeros and hidden columns are passed over, so they are not required on paper.
            for (int c = 5; c < g.cols(); ++c) {
                const QString f = g.text(r, c).trimmed();
                if (f.isEmpty() || f == "0" || g.colWidth(c) == 0) continue;
                EXPECT_TRUE(line.contains(f)) << f.toStdString() << " beside " << word.text.toStdString();
            }
            ++bills;
        }
    }
    EXPECT_EQ(bills, kBills);

    QString error;
    // The same grid again by the plain route, without the dialog; here the GSTINs are checked for
    // length and number.
    auto doc = printing::report::prepareGridReport(reportwindow::PlainGrid(g), QString(), w->windowTitle(), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString plain = folder.filePath("plain.pdf");
    ASSERT_TRUE(doc->writePdf(plain, &error)) << error.toStdString();
    int gstins = 0;
    for (const testpdf::Page& p : testpdf::readPdf(plain))
        for (const testpdf::Word& word : p.words) {
            EXPECT_LE(word.x1, p.width + 0.5) << word.text.toStdString();
            EXPECT_FALSE(word.text.endsWith(u'~')) << word.text.toStdString();
            if (word.text.startsWith("32AABCS")) {
                ++gstins;
                EXPECT_EQ(word.text.size(), 15) << word.text.toStdString();
            }
        }
    EXPECT_EQ(gstins, kBills);
    delete w;
}

VARNOK_DB_TEST(SalesPaperTest);
