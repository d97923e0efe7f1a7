// The report window's statements printed by Print (the grid print) to PDF and
// read back word by word: a wholesaler's books with crores and 60-character
// ledger names. Every figure is on the paper, whole, on the line of its own
// name; a two-sided statement prints on one sheet across, both sides whole.

#include "BooksFixture.h"
#include "core/shell/WindowRegistry.h"
#include "printing/GridText.h"
#include "printing/P001.h"
#include "printing/report/GridReport.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/PlainGrid.h"
#include "reportwindow/frmAccDisplay.h"
#include "tests/printing/PdfWords.h"
#include "support/TopWindows.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>

using namespace reportwindow;

namespace {

constexpr int kLedgers = 170;

// A 60-character name that starts with its own code.
QString longName(const QString& code)
{
    return (code + QStringLiteral(" SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS KOCHI")).leftJustified(60, u'X', true);
}

} // namespace

class StatementPrintTest : public BooksTest {
protected:
    void TearDown() override
    {
        printing::P001::setModalRunner({});
        testsupport::deleteTopWindows<frmAccDisplay>();
        shell::clearRegistry();
        BooksTest::TearDown();
    }
    // Expense ledgers under OTHER EXPENSES' group, paid in cash, and customers
    // sold to on credit, each for crores.
    void postWholesaleYear()
    {
        postFixture();
        for (int i = 1; i <= kLedgers; ++i) {
            const qint64 exp = 1000 + i, cust = 2000 + i;
            const QString e = longName(QStringLiteral("E%1").arg(i, 3, 10, QChar('0')));
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID) "
                    "SELECT ?, ?, ?, GroupName, AccountGroupID FROM tblLedger WHERE LID = 23",
                    {exp, e, e});
            addLedger(cust, longName(QStringLiteral("C%1").arg(i, 3, 10, QChar('0'))), "CUSTOMER", 10);
            post("Payment", QDate(2024, 6, 1), exp, 3, 10000000 + i * 12345.67, 100 + i);
            post("Sales", QDate(2024, 6, 2), cust, 1, 20000000 + i * 54321.09, 100 + i);
        }
    }
    frmAccDisplay* open(const QString& statement)
    {
        shell::WindowRequest req;
        req.key = statement;
        req.statement = statement;
        req.fromDate = fyStart;
        req.toDate = workDate;
        auto* w = new frmAccDisplay;
        w->LoadWindow(req);
        w->findChild<QAction*>("Detail")->trigger();   // every ledger on its line
        return w;
    }
    // Print, as the user does it: the dialog's Print, onto a PDF.
    std::vector<testpdf::Page> print(frmAccDisplay* w, const QString& file)
    {
        const QString path = tmpDir.filePath(file);
        printing::P001::setModalRunner([&](printing::P001& p) {
            p.printer()->setOutputFormat(QPrinter::PdfFormat);
            p.printer()->setOutputFileName(path);
            p.clickPrint();
            return p.result() == QDialog::Accepted;
        });
        w->toolbarClick("Print");
        printing::P001::setModalRunner({});
        return testpdf::readPdf(path);
    }
    QTemporaryDir tmpDir;
};

namespace {

// Every figure of a two-sided grid (names in columns 0 and 5, figures in the
// two columns after each) is on a page on the line of its own name, right of
// it; each of the wholesaler's ledgers prints once.
void expectBesideTheirNames(const ReportGrid& g, const std::vector<testpdf::Page>& pages, int minimum)
{
    int checked = 0;
    for (int r = 1; r < g.rows(); ++r)
        for (int side : {0, 5}) {
            const QString name = g.text(r, side).trimmed();
            const QString first = name.section(u' ', 0, 0);
            if (first.isEmpty()) continue;
            const bool ours = name.size() == 60;
            int names = 0;
            for (const testpdf::Page& p : pages)
                for (const testpdf::Word& n : p.words) names += n.text == first;
            if (ours) {
                EXPECT_EQ(names, 1) << first.toStdString();
            }
            for (int c = side + 1; c <= side + 2; ++c) {
                const QString fig = g.text(r, c).trimmed();
                if (fig.isEmpty() || val(fig) == 0) continue;
                ++checked;
                bool beside = false;
                for (const testpdf::Page& p : pages)
                    for (const testpdf::Word& n : p.words) {
                        if (n.text != first) continue;
                        for (const testpdf::Word& f : p.words)
                            if (f.text == fig && f.x0 > n.x1 && qAbs(f.midY() - n.midY()) < 2 * (n.y1 - n.y0)
                                && f.x1 <= p.width)
                                beside = true;
                    }
                QString seen;
                for (const testpdf::Page& p : pages)
                    for (const testpdf::Word& f : p.words)
                        if (f.text == fig) seen += p.lineOf(f).join(u' ') + u'|';
                EXPECT_TRUE(beside) << fig.toStdString() << " beside " << name.toStdString() << ": "
                                    << seen.toStdString();
            }
        }
    EXPECT_GE(checked, minimum);
}

} // namespace

// The debtors statements, the voucher-type summaries, the ageing and the
// party outstanding keep the headings they set; PrintPlain of the wide ones
// (rule rows in their totals, crores, 60-character names) puts every column
// on the paper with every figure whole, and every page has the headings.
TEST_P(StatementPrintTest, AccountStatementsKeepTheirHeadingsAndPrintPlainOnThePaper)
{
    postWholesaleYear();
    for (int i = 1; i <= kLedgers; i += 3)
        post("Receipt", QDate(2024, 6, 3), 3, 2000 + i, 1000000 + i * 3.5, 500 + i);
    const std::vector<ListEntry> periods{{"45", true}, {"30", true}, {"15", true}, {"8", true}, {"Rest", true},
                                         {"Credit", true}};
    struct Case { const char* name; std::function<void(ReportState&)> run; QStringList headings; bool plain; };
    const std::vector<Case> cases = {
        {"debtors", [&](ReportState& s) { PartyAnalysis(s, fyStart, workDate); },
         {"Name", "Address", "OP.Amount", "Sales", "CashCollected", "Balance"}, true},
        {"cash and credit debtors", [&](ReportState& s) { PartyAnalysisCashCredit(s, fyStart, workDate); },
         {"Name", "OP.Amount", "CashSales", "CreditSales", "SalesReturns", "Balance"}, false},
        {"monthly voucher types", [&](ReportState& s) { MonthlySummary(s, fyStart, workDate, false); },
         {"MonthName", "Sales", "PettySales", "SalesReturn", "Purchase", "Receipt", "Payment"}, true},
        {"daily voucher types", [&](ReportState& s) { MonthlySummary(s, fyStart, workDate, true); },
         {"Sales", "Purchase", "Receipt", "Payment"}, false},
        {"ageing", [&](ReportState& s) {
             FillColumnAgeing(s, 0, periods, fyStart, workDate, "ALL", "frmSalesReport_Ageing");
         }, {"Party Name", "Total", "Credit"}, false},
        {"outstanding", [&](ReportState& s) { Outstanding(s, workDate, true, "<ALL>", {}); },
         {"PartyName", "Address", "Amount"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportState s;
        c.run(s);
        const ReportGrid& g = s.grid;
        ASSERT_GT(g.rows(), 2);
        QStringList row0;
        for (int col = 0; col < g.cols(); ++col) row0 << g.text(0, col).trimmed();
        for (const QString& h : c.headings) EXPECT_TRUE(row0.contains(h)) << h.toStdString() << " in " << row0.join('|').toStdString();
        if (!c.plain) continue;

        QString error;
        auto doc = printing::report::prepareGridReport(PlainGrid(g), QString(), s.caption, &error);
        ASSERT_TRUE(doc) << error.toStdString();
        const QString path = tmpDir.filePath(QString::fromLatin1(c.name) + ".pdf");
        ASSERT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
        const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
        ASSERT_FALSE(pages.empty());
        QMultiHash<QString, int> onPaper;   // word -> page
        for (size_t i = 0; i < pages.size(); ++i) {
            const testpdf::Page& p = pages[i];
            for (const QString& h : c.headings.mid(0, 3))
                EXPECT_TRUE(p.has(h)) << "page " << i + 1 << " " << h.toStdString();
            for (const testpdf::Word& w : p.words) {
                EXPECT_LE(w.x1, p.width + 0.5) << w.text.toStdString() << " page " << i + 1;
                if (w.x1 <= p.width) onPaper.insert(w.text, int(i));
            }
        }
        int figures = 0;
        for (int r = 1; r < g.rows(); ++r)
            for (int col = 0; col < g.cols(); ++col) {
                const QString t = g.text(r, col).trimmed();
                if (g.colWidth(col) == 0 || !t.contains(QRegularExpression("^-?[0-9]+\\.[0-9]{2}$"))) continue;
                ++figures;
                EXPECT_TRUE(onPaper.contains(t)) << t.toStdString() << " row " << r << " col " << col;
            }
        EXPECT_GT(figures, 10);
    }
}

// The profit and loss account and the balance sheet: one sheet across, every
// page with both sides' headings and its number; every ledger's crores beside
// its name, none of it past the paper.
TEST_P(StatementPrintTest, TwoSidedStatementsPrintOnOneSheetAcrossWithEveryFigureBesideItsName)
{
    postWholesaleYear();
    struct Case { QString statement, left, right; int figures; };
    for (const Case& c : {Case{"PandLAccount", "Debit", "Credit", kLedgers}, Case{"BalanceSheet", "Liabilities", "Assets", 4}}) {
        SCOPED_TRACE(c.statement.toStdString());
        frmAccDisplay* w = open(c.statement);
        const std::vector<testpdf::Page> pages = print(w, c.statement + ".pdf");
        ASSERT_FALSE(pages.empty());
        if (c.figures == kLedgers) {
            EXPECT_GT(pages.size(), 1u) << "a long statement";
        }
        for (size_t i = 0; i < pages.size(); ++i) {
            const testpdf::Page& p = pages[i];
            EXPECT_TRUE(p.has(c.left) && p.has(c.right)) << "page " << i + 1 << ": " << p.joined().left(300).toStdString();
            EXPECT_TRUE(p.joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << "page " << i + 1;
            for (const testpdf::Word& word : p.words)
                EXPECT_LE(word.x1, p.width + 0.5) << word.text.toStdString() << " page " << i + 1;
        }
        expectBesideTheirNames(w->state().grid, pages, c.figures);
        delete w;
    }
}

namespace {

// The ledgers named page by page, reading each page from the top: a page
// that goes on with a ledger names it before anything else on it, and names
// the ledger the page before ended with.
void expectEveryPageNamesItsLedger(const std::vector<testpdf::Page>& pages, const std::string& where)
{
    QString last;
    for (size_t i = 0; i < pages.size(); ++i) {
        std::vector<testpdf::Word> words = pages[i].words;
        std::stable_sort(words.begin(), words.end(), [](const testpdf::Word& a, const testpdf::Word& b) {
            return qAbs(a.midY() - b.midY()) > 1 ? a.y0 < b.y0 : a.x0 < b.x0;
        });
        bool named = false;
        for (size_t k = 0; k < words.size(); ++k) {
            const testpdf::Word& w = words[k];
            if (w.text == "Ledger" && k + 1 < words.size()) {
                const QString name = words[k + 1].text;
                const bool continued = pages[i].lineOf(w).contains("(continued)");
                if (!named && i > 0 && continued) {
                    EXPECT_EQ(name.toStdString(), last.toStdString()) << where << " page " << i + 1;
                }
                named = true;
                last = name;
            }
            // A figure of a ledger's rows before any ledger is named: the page does not say whose they are.
            if (!named && w.text.contains(QRegularExpression("^[0-9]+\\.[0-9]{2}$"))) {
                ADD_FAILURE() << where << " page " << i + 1 << ": " << w.text.toStdString() << " before its ledger: "
                              << pages[i].joined().left(400).toStdString();
                break;
            }
        }
        EXPECT_TRUE(named) << where << " page " << i + 1;
    }
}

} // namespace

// Forty suppliers' ledgers printed together (the group's ledgers), by Print
// and by PrintPlain: every page that goes on with a ledger names it above
// its rows, and every page is numbered "Page n of N".
TEST_P(StatementPrintTest, LedgersPrintedTogetherNameTheLedgerOnEveryPage)
{
    postFixture();
    for (int i = 1; i <= 40; ++i) {
        const qint64 lid = 3000 + i;
        addLedger(lid, QStringLiteral("L%1 SUPPLIER").arg(i, 3, 10, QChar('0')), "SUPPLIER", 11);
        for (int k = 0; k < 2 + i % 7; ++k)
            post(k % 2 ? "Payment" : "Purchase", QDate(2024, 5, 1 + k), k % 2 ? lid : 2, k % 2 ? 3 : lid,
                 100000 + i * 1000 + k * 10.25, 100 * i + k);
    }
    QPointer<frmAccDisplay> w = new frmAccDisplay;
    ShowGroupLedger(w->state(), {"SUPPLIER"}, "SUPPLIER", fyStart, workDate, "GroupLedger");
    w->applyState();
    prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
    const std::vector<testpdf::Page> printed = print(w, "ledgers.pdf");
    ASSERT_GT(printed.size(), 3u);
    expectEveryPageNamesItsLedger(printed, "Print");
    for (size_t i = 0; i < printed.size(); ++i)
        EXPECT_TRUE(printed[i].joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(printed.size())))
            << "page " << i + 1;

    QString error;
    auto doc = printing::report::prepareGridReport(PlainGrid(w->state().grid), QString(), "Ledgers", &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QString path = tmpDir.filePath("plain.pdf");
    ASSERT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
    const std::vector<testpdf::Page> plain = testpdf::readPdf(path);
    ASSERT_GT(plain.size(), 3u);
    expectEveryPageNamesItsLedger(plain, "PrintPlain");
    delete w;
}

// The profit and loss account on the dot-matrix printer: its headings, and
// nothing of the spacer column's internal name.
TEST_P(StatementPrintTest, DotMatrixProfitAndLossHeadingHasNoSpacerName)
{
    postFixture();
    frmAccDisplay* w = open("PandLAccount");
    QByteArray all;
    for (const QByteArray& job : mdlReports::GridTextJobs(PlainGrid(w->state().grid), "Profit & Loss", 60, 1, {}))
        all += job;
    EXPECT_TRUE(all.contains("Particulars")) << all.constData();
    EXPECT_FALSE(all.contains("SkipX")) << all.constData();
    delete w;
}

VARNOK_DB_TEST(StatementPrintTest);
