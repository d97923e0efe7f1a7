// Wide statements of the report window printed by Print after "Scale to fit":
// a customer's ledger with 60-character narrations and a bill-wise
// outstanding of crores, printed to PDF and read back word by word. Each
// fits one sheet across: every figure is whole, on the paper and on the line
// of its row's date, every page has its headings and its number, and the
// dialog's "Pages:" counts the pages printed.

#include "BooksFixture.h"
#include "core/shell/WindowRegistry.h"
#include "printing/P001.h"
#include "printing/report/GridReport.h"
#include "printing/report/ReportDesign.h"
#include "printing/report/ReportDocument.h"
#include "reportwindow/PlainGrid.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/frmAccDisplay.h"
#include "support/ScriptedPrompter.h"
#include "tests/printing/PdfWords.h"
#include "support/TopWindows.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

using namespace reportwindow;

namespace {

constexpr int kBills = 320;

QString longText(const QString& lead, int i)
{
    return QStringLiteral("%1 %2 SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS KOCHI")
        .arg(lead)
        .arg(i, 3, 10, QChar('0'))
        .leftJustified(60, u'X', true);
}

} // namespace

class GridFitPrintTest : public BooksTest {
protected:
    void TearDown() override
    {
        printing::P001::setModalRunner({});
        testsupport::deleteTopWindows<frmAccDisplay>();
        shell::clearRegistry();
        BooksTest::TearDown();
    }
    struct Printed {
        std::vector<testpdf::Page> pages;
        QString pagesShown;
        int wideBefore = 0, wideAfter = 0;
    };
    Printed print(frmAccDisplay* w, const QString& file)
    {
        Printed out;
        const QString path = tmpDir.filePath(file);
        printing::P001::setModalRunner([&](printing::P001& p) {
            p.printer()->setOutputFormat(QPrinter::PdfFormat);
            p.printer()->setOutputFileName(path);
            out.wideBefore = p.engine().sheetsWide();
            p.clickPrint();
            out.pagesShown = p.statusText(1);
            return p.result() == QDialog::Accepted;
        });
        w->toolbarClick("Print");
        printing::P001::setModalRunner({});
        out.pages = testpdf::readPdf(path);
        return out;
    }
    QTemporaryDir tmpDir;
    ScopedPrompter prompts;
};

namespace {

bool isDate(const QString& t)
{
    static const QRegularExpression date(QStringLiteral("^\\d{2}-[A-Z][a-z]{2}-\\d{4}$"));
    return date.match(t).hasMatch();
}

// Every row of the grid that has a date and figures in `figureCols`: each
// figure is printed whole, on the paper, on the line of the row's date and
// right of it. Returns the rows checked.
int expectFiguresBesideTheirDates(const ReportGrid& g, const std::vector<int>& figureCols,
                                  const std::vector<testpdf::Page>& pages)
{
    // Each word of the paper by its text, with the words of its line.
    QMultiHash<QString, QPair<const testpdf::Page*, const testpdf::Word*>> where;
    for (const testpdf::Page& p : pages)
        for (const testpdf::Word& w : p.words) where.insert(w.text, {&p, &w});
    int rows = 0;
    for (int r = 1; r < g.rows(); ++r) {
        const QString date = g.text(r, 0).trimmed();
        if (!isDate(date)) continue;
        QStringList figures;
        for (int c : figureCols)
            for (const QString& part : g.text(r, c).trimmed().split(u' ', Qt::SkipEmptyParts))
                if (part.contains(QRegularExpression("^[0-9.]+$")) && part != "0.00") figures << part;
        if (figures.isEmpty()) continue;
        ++rows;
        for (const QString& f : figures) {
            bool beside = false;
            for (const auto& [page, word] : where.values(f)) {
                EXPECT_LE(word->x1, page->width + 0.5) << f.toStdString();
                const double line = word->y1 - word->y0;
                for (const auto& [page2, d] : where.values(date))
                    if (page2 == page && d->x1 < word->x0 && qAbs(d->midY() - word->midY()) < line / 2) beside = true;
            }
            EXPECT_TRUE(beside) << f.toStdString() << " of row " << r << " not beside " << date.toStdString();
        }
    }
    return rows;
}

} // namespace

// A customer's ledger (60-character party name, narrations and crores):
// after the question the text columns give up width and the print is one
// sheet across in type of five points or more; Debit, Credit and Balance are
// on the line of their date on every page.
TEST_P(GridFitPrintTest, LedgerAndBillWiseOutstandingFitOneSheetAcross)
{
    for (int p = 1; p <= 3; ++p) addLedger(3000 + p, longText("CUST", p), "CUSTOMER", 10);
    for (int i = 1; i <= kBills; ++i) {
        const qint64 party = 3000 + 1 + (i % 3 == 0 && i > kBills / 2 ? 1 + i % 2 : 0);
        post("Sales", QDate(2024, 4, 1).addDays(i % 160), party, 1, 10000000 + i * 12345.67, 100 + i, 0,
             longText("NARR", i));
        if (i % 4 == 0)
            post("Receipt", QDate(2024, 4, 2).addDays(i % 160), 3, party, 5000000 + i * 3.5, 900 + i, 0,
                 longText("RCPT", i));
    }
    struct Case {
        const char* name;
        std::function<void(frmAccDisplay&)> fill;
        QStringList headings;
        std::vector<int> figures;
    };
    const std::vector<Case> cases = {
        {"ledger",
         [&](frmAccDisplay& w) {
             shell::WindowRequest req;
             req.statement = "FillLedger";
             req.refId = 3001;
             req.caption = longText("CUST", 1);
             req.fromDate = fyStart;
             req.toDate = workDate;
             w.LoadWindow(req);
         },
         {"VchDate", "Particulars", "Debit", "Credit", "Balance"},
         {6, 7, 8}},
        {"bill-wise outstanding",
         [&](frmAccDisplay& w) {
             FillOutstanding(w.state(), 0, workDate, {}, 0, " Customer : <ALL>", false, nullptr, 0);
             w.state().grid.refreshViews();
         },
         {"VchDate", "VchType", "Amount", "Paid", "Balance"},
         {6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* w = new frmAccDisplay;
        c.fill(*w);
        // Both statements' headings are rows of their own: no empty heading row above them.
        EXPECT_TRUE(w->grid()->horizontalHeader()->isHidden());
        prompts->clear();
        prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
        const Printed out = print(w, QString::fromLatin1(c.name) + ".pdf");
        EXPECT_GT(out.wideBefore, 1) << "wider than a sheet at full size";
        EXPECT_FALSE(prompts->wasShown(QStringLiteral("too wide")));
        ASSERT_GT(out.pages.size(), 3u);
        EXPECT_EQ(out.pagesShown, QStringLiteral("Pages: %1").arg(out.pages.size()));
        for (size_t i = 0; i < out.pages.size(); ++i) {
            const testpdf::Page& p = out.pages[i];
            QStringList seen;
            for (const QString& h : c.headings)
                if (p.has(h)) seen << h;
            EXPECT_EQ(seen.join(u' ').toStdString(), c.headings.join(u' ').toStdString()) << "page " << i + 1;
            EXPECT_TRUE(p.joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(out.pages.size()))) << "page " << i + 1;
            for (const testpdf::Word& word : p.words) {
                EXPECT_LE(word.x1, p.width + 0.5) << word.text.toStdString() << " page " << i + 1;
                EXPECT_FALSE(word.text.endsWith(u'~')) << word.text.toStdString() << " page " << i + 1;
                // Five points or more: a digit's box is about as high as its type.
                if (isDate(word.text)) {
                    EXPECT_GE(word.y1 - word.y0, 5.0) << "page " << i + 1;
                }
            }
        }
        EXPECT_GT(expectFiguresBesideTheirDates(w->state().grid, c.figures, out.pages), 100);

        // PrintPlain: the same figures beside their dates, every page with the captions.
        QString error;
        auto doc = printing::report::prepareGridReport(PlainGrid(w->state().grid), QString(), w->windowTitle(), &error);
        ASSERT_TRUE(doc) << error.toStdString();
        // The long texts wrap: the type keeps its size.
        const auto design = printing::report::loadDesign(doc->design().name, &error);
        ASSERT_TRUE(design) << error.toStdString();
        EXPECT_EQ(doc->design().control("txtField1")->fontSize, design->control("txtField1")->fontSize);
        const QString plain = tmpDir.filePath(QString::fromLatin1(c.name) + "-plain.pdf");
        ASSERT_TRUE(doc->writePdf(plain, &error)) << error.toStdString();
        const std::vector<testpdf::Page> pages = testpdf::readPdf(plain);
        ASSERT_GT(pages.size(), 3u);
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(pages[i].has("VchDate") && pages[i].has("Balance")) << "page " << i + 1;
            for (const testpdf::Word& word : pages[i].words) {
                EXPECT_LE(word.x1, pages[i].width + 0.5) << word.text.toStdString() << " page " << i + 1;
                EXPECT_FALSE(word.text.endsWith(u'~')) << word.text.toStdString() << " page " << i + 1;
            }
        }
        EXPECT_GT(expectFiguresBesideTheirDates(w->state().grid, c.figures, pages), 100);
        delete w;
    }
}

VARNOK_DB_TEST(GridFitPrintTest);
