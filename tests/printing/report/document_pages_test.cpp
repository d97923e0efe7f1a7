// Documents of a wholesaler's size (320 lines, crores, 60-character names)
// printed through their printed reports and read back from the PDF with the
// words' positions: every page carries the line captions and a line with the
// document's kind, number, date and "Page n of N"; every figure prints whole
// on the paper; the totals close the last page; a physical stock count
// prints the count its amount is for; the credit note's company name keeps
// clear of its address.

#include "core/Globals.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportFormat.h"
#include "reports/purchasesel/PurchaseSelector.h"
#include "reports/selector/SelectorModel.h"
#include "support/DbTest.h"
#include "../PdfWords.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace docpages {

using namespace printing::report;

// Item ids, serial numbers and the three-digit part of the item names all run from 1 to this
// count. The physical stock test matches exactly three digits, so the count has to stay below
// 1000, and checkPages needs it large enough to fill at least three pages.
constexpr int kLines = 320;
const QDate kDate(2026, 12, 1);

// Writes a figure the way the "#0.00" amount format set in SetUp does, two decimals and no
// grouping, so that expected and printed text can be compared as whole words.
QString money(double v) { return QString::number(v, 'f', 2); }
// A line's amount: lakhs each, crores in all, each line's own figure.
double amountOf(int i) { return 3500000 + i * 1234.25; }
// 60 characters, the line's number first.
QString itemName(int i)
{
    // The number is padded to three digits, so item 7 starts with "P007". That first word is how
    // the physical stock test finds a line again in the PDF.
    return QStringLiteral("P%1 Paracetamol and Caffeine Film Coated Tablets IP Strip")
        .arg(i, 3, 10, QLatin1Char('0'));
}

// What checkPages looks for in one document. The tests fill it by position, so the order of the
// fields matters. An empty number, figure list or total turns the matching check off, which is how
// the order form passes through the same code.
struct Expect {
    QString kind;                 // the words of the document's kind
    QString number;               // empty: a form without a number
    QString date;
    QStringList captions;         // words of the line captions
    // Compared as whole words with the text of all pages together, so it does not matter on which
    // page a line falls.
    QStringList figures;          // each line's figure, as printed
    QString total;                // printed on the last page
};

// The index of a page's word "of" between n and N, or -1.
int pageNumberAt(const testpdf::Page& page, int n, int count)
{
    // The search relies on the words standing in reading order. It starts at index 2 because it
    // looks two words back, and stops one short of the end because it looks one ahead. For page 2
    // of 12 it needs "Page", "2", "of", "12" in a row and returns the index of "of"; a page with
    // fewer than four words gives -1.
    const auto& w = page.words;
    // "Page n of N", the word "Page" too.
    for (size_t i = 2; i + 1 < w.size(); ++i)
        if (w[i].text == "of" && w[i - 1].text == QString::number(n) && w[i + 1].text == QString::number(count)
            && w[i - 2].text == "Page")
            return int(i);
    return -1;
}

// Common ground of the tests: SetUp saves the master data, a test saves its document on top,
// prepare builds the report from the database, and checkPages writes it to a PDF and checks the
// words read back. The long names and large amounts are there to strain the width of the columns
// and headers.
class DocumentPagesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // The base class can skip the test; without this return the inserts below would still run
        // after the skip.
        if (IsSkipped()) return;
        // The company name test holds the words of this name and of the address below in two sets
        // and expects each word once. Changing either text means changing those sets, and a
        // repeated word would break its counts.
        gLogin().gCompanyName = "Sree Lakshmi Narayana Medical and Surgical Distributors Private Limited";
        gLogin().gCompanyAddress = "Door 12/345 Mavoor Road Arayidathupalam Calicut Kerala 673004";
        gLogin().gApp = "VarnokTest";
        // The amount format has to agree with money(), otherwise no printed figure would equal the
        // expected one.
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0";
        db::Transaction t(db);
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'Alpha Labs', 'ALP'), "
                "(2, 'Beta Pharma', 'BET'), (3, 'Gamma Care', 'GAM')");
        // Ledger 10 is the party of the vouchers, orders, bills and notes saved by the tests. Its
        // name and address share the words "Distributors" and "Road" with the company's, which the
        // company name test has to allow for.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address) VALUES (10, 'PARTY', ?, ?)",
                {QStringLiteral("Sri Venkateswara Pharmaceutical Wholesale Distributors Kozhikode"),
                 QStringLiteral("Building 7 Wholesale Drug Market Palayam Road Near Bus Stand")});
        // Ledgers 900 to 907, which the note lines use in turn through 900 + i % 8.
        for (int k = 0; k < 8; ++k)
            db.exec("INSERT INTO tblLedger (LID, LName, LAliasName) VALUES (?, ?, ?)",
                    {900 + k, QString("L%1").arg(k), QString("Rate Difference Allowed on Bills of Month %1").arg(k + 1)});
        // Items are spread over the three manufacturers by 1 + i % 3: item 1 goes to 2, item 2 to
        // 3, item 3 to 1. The codes C1, C2 and so on differ from the names, so a test can tell
        // which of the two was printed.
        for (int i = 1; i <= kLines; ++i)
            db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Description, Unit, mnfID, ActiveStatus) "
                    "VALUES (?, ?, ?, 'paracetamol caffeine', '10s', ?, 1)",
                    {i, QString("C%1").arg(i), itemName(i), 1 + i % 3});
        t.commit();
    }

    std::unique_ptr<ReportDocument> prepare(const ReportRequest& r)
    {
        QString error;
        auto doc = prepareReport(db, r, &error);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The result can therefore be null, and callers assert it before they use
        // it.
        EXPECT_TRUE(doc) << error.toStdString();
        return doc;
    }

    // A stock voucher of 320 lines; returns the printed line amounts.
    QStringList stockVoucher(qint64 id, const QString& kind, const QString& no)
    {
        // The lines go in before their header, since the header's Amount is the sum gathered in
        // the loop. The transaction makes both appear together.
        db::Transaction t(db);
        QStringList figures;
        double total = 0;
        for (int i = 1; i <= kLines; ++i) {
            const double amount = amountOf(i);
            total += amount;
            figures << money(amount);
            db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, PRate, PTR, "
                    "SRate, MRP, Amount) VALUES (?, ?, ?, ?, ?, 0, 1000, 3000, 3100, 3200, 3500, ?)",
                    {id, i, i, QString("B%1").arg(i), QDate(2028, 3, 31), amount});
        }
        // The total of the 320 lines is 1183391080.00: 320 times 3500000 plus 51360 times 1234.25.
        // Expense, discount and tax are zero, so the lines alone make up the total.
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, OtherDisc, Amount, TaxAmt) "
                "VALUES (?, ?, ?, ?, 10, 0, 0, ?, 0)",
                {id, no, kind, kDate, total});
        t.commit();
        return figures;
    }

    // Every page: captions, number, kind and date on the number's line, "n of N";
    // every figure whole on the paper; the total on the last page.
    void checkPages(const ReportDocument& doc, const Expect& e)
    {
        // The file is named after the design. Two tests open the same file again after this check,
        // so the naming has to stay in step with them.
        const QString path = tmp->filePath(doc.design().name + ".pdf");
        QString error;
        ASSERT_TRUE(doc.writePdf(path, &error)) << error.toStdString();
        const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
        const int count = int(pages.size());
        // The report's own page count must agree with the PDF, because "Page n of N" is checked
        // below against the number of pages read back.
        ASSERT_EQ(count, doc.pageCount());
        ASSERT_GE(count, 3) << "320 lines run over several pages";
        // Collects the words of all pages, so that the figures can be looked up once after the
        // loop.
        QHash<QString, int> printed;
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE("page " + std::to_string(k + 1));
            const testpdf::Page& page = pages[size_t(k)];
            for (const QString& c : e.captions) {
                EXPECT_TRUE(page.has(c)) << c.toStdString();
            }
            // Page numbers count from 1 while k counts from 0. The assertion after this also
            // guards the later use of the index, which would be invalid at -1.
            const int of = pageNumberAt(page, k + 1, count);
            ASSERT_GE(of, 0) << page.joined().left(400).toStdString();
            if (!e.number.isEmpty()) {
                // The continuation line: kind, number, date and the page number on one line.
                const testpdf::Word* number = nullptr;
                // Keeps a pointer to the first word equal to the number. It points into the page's
                // own word list, which stays unchanged for the whole loop, so it remains valid
                // after the break.
                for (const auto& w : page.words)
                    if (w.text == e.number) {
                        number = &w;
                        break;
                    }
                ASSERT_TRUE(number) << "the number";
                // Only the pages after the first must have everything on one line; on the first
                // page it is enough that the number is found.
                if (k > 0) {
                    const QStringList line = page.lineOf(*number);
                    // The PDF gives single words, so a kind such as "Sales Order" is looked up as
                    // "Sales" and "Order". The comparison is case-sensitive.
                    for (const QString& word : e.kind.split(' ')) EXPECT_TRUE(line.contains(word)) << word.toStdString();
                    // The list is searched for a whole entry, so this holds only for a date format
                    // that prints without blanks.
                    EXPECT_TRUE(line.contains(e.date)) << line.join(' ').toStdString();
                    EXPECT_TRUE(page.lineOf(page.words[size_t(of)]).contains(e.number));
                }
            } else {
                // A form without a number has no such line to anchor on, so the words of its title
                // may stand anywhere, but on every page.
                for (const QString& word : e.kind.split(' ')) EXPECT_TRUE(page.has(word)) << word.toStdString();
            }
            for (const auto& w : page.words) {
                EXPECT_TRUE(w.x0 >= 0 && w.y0 >= 0 && w.x1 <= page.width && w.y1 <= page.height)
                    << "off the paper: " << w.text.toStdString();
                // A "#" or a closing "~" is taken as the mark of a value that did not fit. Test
                // data must therefore not contain "#" or end a word in "~".
                EXPECT_FALSE(w.text.contains('#') || w.text.endsWith('~')) << "cut: " << w.text.toStdString();
                printed[w.text] += 1;
            }
        }
        // A figure broken in two or printed with separators would not be found, since the lookup
        // is by the complete word.
        for (const QString& f : e.figures) {
            EXPECT_TRUE(printed.contains(f)) << "figure " << f.toStdString();
        }
        if (!e.total.isEmpty()) {
            EXPECT_TRUE(pages.back().has(e.total)) << "total " << e.total.toStdString();
        }
    }
};

TEST_P(DocumentPagesTest, StockVouchersRepeatTheirHeadingsOnEveryPage)
{
    // Each under its title: a sales return is the GST credit note, a purchase
    // return the debit note.
    struct Case { const char* kind; const char* no; QStringList captions; const char* title; } cases[] = {
        {"Sales Return", "SR-71", {"MnfCode:", "Batch:", "Qty:", "Rate:", "Amount:"}, "Credit Note"},
        {"Purchase Return", "PR-72", {"MnfCode:", "Batch:", "Prate:", "Pur.", "Amount:"}, "Debit Note"},
        {"Receipt Note", "RN-73", {"MnfCode:", "Batch:", "Ptr:", "MRP:", "Amount:"}, "Receipt Note"},
        {"Delivery Note", "DN-74", {"MnfCode:", "Batch:", "Ptr:", "MRP:", "Amount:"}, "Delivery Note"},
    };
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    // Raised before each use, so the vouchers get ids 71 to 74, the same as in their numbers.
    // Separate ids are needed because the earlier vouchers stay in the database.
    qint64 id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const QStringList figures = stockVoucher(++id, c.kind, c.no);
        auto doc = prepare(stockJournalRequest(db, id, c.kind));
        ASSERT_TRUE(doc);
        // Adds the amounts in the same order as stockVoucher, so both sums are the same double and
        // print alike.
        double total = 0;
        for (int i = 1; i <= kLines; ++i) total += amountOf(i);
        // The date is formatted with the format of the control that prints it, so the expected
        // text follows the design.
        const QString date = formatValue(kDate, doc->design().control("txtContVchDate")->format);
        // The title is expected here and not the saved kind: a voucher saved as "Sales Return" has
        // to carry "Credit Note" on its pages.
        checkPages(*doc, {c.title, c.no, date, c.captions, figures, money(total)});
        // The name and packing print under "Product Name & Packing", not the code.
        const QString text = testpdf::readPdf(tmp->filePath(doc->design().name + ".pdf")).front().joined();
        EXPECT_TRUE(text.contains("P001 Paracetamol")) << text.left(600).toStdString();
        // The blanks on both sides keep longer codes such as C10 from counting as C1.
        EXPECT_FALSE(text.contains(" C1 "));
    }
}

TEST_P(DocumentPagesTest, PhysicalStockPrintsTheCountItsAmountIsFor)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    struct Line { double stock, counted, rate; };
    auto lineOf = [](int i) { return Line{10.0 + i % 7, i % 2 ? 8.0 + i % 7 : 13.0 + i % 7, 40.5 + i % 50}; };
    {
        db::Transaction t(db);
        // The header's Amount is saved as 0, yet the sum of the lines is expected on the last
        // page, so the printed total cannot be the saved header amount.
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, Rack, LedgerID, OtherExp, OtherDisc, Amount, "
                "TaxAmt) VALUES (90, 'PS-9', 'Physical Stock', ?, 'R1', 101, 0, 0, 0, 0)",
                {kDate});
        for (int i = 1; i <= kLines; ++i) {
            const Line l = lineOf(i);
            const double d = l.counted - l.stock;
            db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QOH, Actual, QtyIN, QtyOut, PRate, "
                    "Amount) VALUES (90, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {i, i, QString("B%1").arg(i), l.stock, l.counted, d > 0 ? d : 0.0, d > 0 ? 0.0 : -d, l.rate,
                     l.rate * l.counted});
        }
        t.commit();
    }
    auto doc = prepare(physicalStockRequest(90));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->design().caption, "Physical Stock");
    QStringList figures;
    double total = 0;
    for (int i = 1; i <= kLines; ++i) {
        figures << money(lineOf(i).rate * lineOf(i).counted);
        total += lineOf(i).rate * lineOf(i).counted;
    }
    const QString date = formatValue(kDate, doc->design().control("txtContVchDate")->format);
    checkPages(*doc, {"Physical Stock", "PS-9", date, {"Stock:", "Counted:", "Difference:", "PRate:", "Amount:"},
                      figures, money(total)});
    // A fatal assertion in checkPages only leaves that function. Without this return the test
    // would go on to read a PDF that may not have been written.
    if (HasFatalFailure()) return;

    // Each line: its name first, then under each caption the count, the stock,
    // their difference and the amount of the count at the rate.
    const auto pages = testpdf::readPdf(tmp->filePath("rptPhysicalStock.pdf"));
    EXPECT_FALSE(pages.front().joined().contains("Purchase Return"));
    EXPECT_TRUE(pages.front().joined().contains("Physical Stock"));
    int seen = 0;
    for (const auto& page : pages) {
        // Filled anew for each page from that page's own captions. The first word found for a
        // caption wins, so a later repeat does not move the column.
        QHash<QString, double> column;   // caption -> right edge of its column
        for (const auto& w : page.words)
            if (QStringList{"Stock:", "Counted:", "Difference:", "PRate:", "Amount:"}.contains(w.text) &&
                !column.contains(w.text))
                column[w.text] = w.x1;
        // Finds the value on the same line as a given word and under a caption. The middles may
        // differ by half the word's height and the right edges by less than 3, so with a caption
        // ending at 300 a value ending at 298 matches. Right edges are compared because they stay
        // put when the number of digits changes. An empty string means no value was found.
        auto under = [&](const testpdf::Word& at, const QString& caption) {
            for (const auto& w : page.words)
                if (qAbs(w.midY() - at.midY()) <= (at.y1 - at.y0) / 2 && qAbs(w.x1 - column.value(caption)) < 3)
                    return w.text;
            return QString();
        };
        for (const auto& w : page.words) {
            // Anchored at both ends, so only the item number that opens a name matches and each
            // printed line is visited through one word.
            static const QRegularExpression first(QStringLiteral("^P(\\d{3})$"));
            const auto m = first.match(w.text);
            if (!m.hasMatch()) continue;
            const int i = m.captured(1).toInt();
            const Line l = lineOf(i);
            SCOPED_TRACE("line " + std::to_string(i));
            // QString::number writes a whole double without decimals, 9 as "9", which is what the
            // "#0" quantity format prints.
            EXPECT_EQ(under(w, "Counted:"), QString::number(l.counted));
            EXPECT_EQ(under(w, "Stock:"), QString::number(l.stock));
            EXPECT_EQ(under(w, "Difference:"), QString::number(l.counted - l.stock));
            EXPECT_EQ(under(w, "PRate:"), money(l.rate));
            EXPECT_EQ(under(w, "Amount:"), money(l.rate * l.counted));
            EXPECT_TRUE(page.lineOf(w).contains("Paracetamol"));
            ++seen;
        }
    }
    // Without this the loop would pass even if no item line had been recognised at all. It also
    // catches lines lost or printed twice at a page break.
    EXPECT_EQ(seen, kLines);
}

TEST_P(DocumentPagesTest, OrdersNotesAndBillsRepeatTheirHeadingsOnEveryPage)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    double total = 0;
    QStringList figures;
    {
        // An order, a credit note and a purchase bill are saved with the same line amounts, so one
        // list of figures and one total serve all three.
        db::Transaction t(db);
        for (int i = 1; i <= kLines; ++i) {
            total += amountOf(i);
            figures << money(amountOf(i));
            db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, Rate, Amount) VALUES (?, 5, ?, 1000, 3500, ?)",
                    {i, i, amountOf(i)});
            // A note has no header row of its own: its lines are separate rows tied together by
            // VchId 3 and the number CN-3.
            db.exec("INSERT INTO tblNotes (ID, VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, narration) "
                    "VALUES (?, 3, 'CN-3', ?, ?, 10, ?, 'CreditNote', 'rate difference')",
                    {i, kDate, 900 + i % 8, amountOf(i)});
            db.exec("INSERT INTO tblPurchaseItem (SlNo, InvID, ItemId, Batch, Expiry, Qty, Prate, Srate, MRP, Amount) "
                    "VALUES (?, 1, ?, ?, ?, 1000, 3500, 3600, 4000, ?)",
                    {i, i, QString("B%1").arg(i), QDate(2028, 3, 31), amountOf(i)});
        }
        // The kind is saved as 'SalesOrder' without a blank, while the request below asks for
        // "Sales Order".
        db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, Party, LedgerId, GrossAmt, BillAmount, OtherExpense, "
                "AdvanceAmt) VALUES (5, 'SO-5', ?, 'SalesOrder', 'PARTY', 10, ?, ?, 0, 0)",
                {kDate, total, total});
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, StockDate, VchType, LedgerId, Party, BillAmount, "
                "OtherExpense, Tax, Discount) VALUES (1, 'PB-1', ?, ?, 'Purchase', 10, 'PARTY', ?, 0, 0, 0)",
                {kDate, kDate, total});
        t.commit();
    }
    const QString amount = money(total);

    {
        SCOPED_TRACE("order");
        auto doc = prepare(orderRequest(5, "Sales Order"));
        ASSERT_TRUE(doc);
        const QString date = formatValue(kDate, doc->design().control("txtContInvDate")->format);
        checkPages(*doc, {"Sales Order", "SO-5", date, {"SlNo:", "ItemName:", "Qty:", "Rate:", "Amount:"}, figures, amount});
    }
    {
        SCOPED_TRACE("credit note");
        auto doc = prepare(creditNoteRequest(3, "CreditNote", "Rate difference"));
        ASSERT_TRUE(doc);
        const QString date = formatValue(kDate, doc->design().control("txtContVchdate")->format);
        checkPages(*doc, {"CREDIT NOTE", "CN-3", date, {"Particulars", "Amount"}, figures, amount});
    }
    {
        SCOPED_TRACE("day book bills");
        // The day book bills go the way of the selector: load the period, choose the kind, run it,
        // and prepare the request it returns. The bill is dated on the last day of the period, so
        // that day must be included.
        reports::selector::SelectorModel m(reports::purchasesel::purchaseSelectorSpec(), db);
        m.load(QDate(2026, 4, 1), kDate);
        m.chooseKind("DayBook Bills");
        const auto out = reports::purchasesel::runPurchaseKind(m.state(), db);
        auto doc = prepare(out.printed);
        ASSERT_TRUE(doc);
        const QString date = formatValue(kDate, doc->design().control("txtContVchDate")->format);
        checkPages(*doc, {"Day Book Bills", "PB-1", date, {"MnfCode:", "Batch:", "Prate", "MRP:", "Amount:"}, figures,
                          amount});
    }
    {
        SCOPED_TRACE("order form");
        auto doc = prepare(orderFormRequest());
        ASSERT_TRUE(doc);
        // Without number, date, figures and total, what remains checked is the captions, the
        // title, the page numbers and the paper's limits.
        checkPages(*doc, {"Order Form", {}, {}, {"Product", "Composition", "Pack", "Qty"}, {}, {}});
    }
}

// A note's details of several lines (up to 500 characters) print in full
// above its narration: the narration moves down under them.
TEST_P(DocumentPagesTest, CreditNoteDetailsKeepClearOfTheNarration)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    db.exec("INSERT INTO tblNotes (ID, VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, narration) "
            "VALUES (1, 4, 'CN-4', ?, 900, 10, 1500, 'CreditNote', 'zulu narration')",
            {kDate});
    // Five lines separated by line breaks. "omega" stands alone on the last one, so finding it
    // shows that the details were not cut off at the end.
    const QString details = "Rate difference on bills 1041 1042 1043\r\nagreed with the buyer in writing\r\n"
                            "against the scheme of March\r\nsettled in full\r\nomega";
    auto doc = prepare(creditNoteRequest(4, "CreditNote", details));
    ASSERT_TRUE(doc);
    const QString path = tmp->filePath("details.pdf");
    ASSERT_TRUE(doc->writePdf(path));
    const auto pages = testpdf::readPdf(path);
    ASSERT_EQ(pages.size(), 1u);
    // The starting values lie outside what the page can yield, so the minimum and maximum below
    // take over with the first match. The y values grow downwards: y1 is a word's lower edge, y0
    // its upper edge.
    double detailBottom = 0, narrationTop = 1e9;
    for (const auto& w : pages[0].words) {
        if (w.text == "omega" || w.text == "Rate" || w.text == "settled") detailBottom = qMax(detailBottom, w.y1);
        if (w.text == "zulu" || w.text == "narration") narrationTop = qMin(narrationTop, w.y0);
    }
    EXPECT_TRUE(pages[0].has("omega")) << pages[0].joined().toStdString();
    // If the narration were missing, its top would still be 1e9 and the comparison below would
    // pass without proving anything.
    ASSERT_LT(narrationTop, 1e9) << pages[0].joined().toStdString();
    EXPECT_LE(detailBottom, narrationTop) << pages[0].joined().toStdString();
}

// A company name longer than the narrow note's width wraps and moves the
// address down under it.
TEST_P(DocumentPagesTest, CreditNoteCompanyNameKeepsClearOfTheAddress)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    db.exec("INSERT INTO tblNotes (ID, VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, narration) "
            "VALUES (1, 4, 'DN-4', ?, 900, 10, 1500, 'DebitNote', 'short supply')",
            {kDate});
    auto doc = prepare(creditNoteRequest(4, "DebitNote", {}));
    ASSERT_TRUE(doc);
    const QString path = tmp->filePath("note.pdf");
    ASSERT_TRUE(doc->writePdf(path));
    const auto pages = testpdf::readPdf(path);
    ASSERT_EQ(pages.size(), 1u);
    // The words of the company name and address from SetUp. No word is in both sets, so each one
    // found belongs to one text.
    const QSet<QString> name{"Sree", "Lakshmi", "Narayana", "Medical", "and", "Surgical", "Distributors", "Private", "Limited"};
    const QSet<QString> address{"Door", "12/345", "Mavoor", "Road", "Arayidathupalam", "Calicut", "Kerala", "673004"};
    double nameBottom = 0, addressTop = 1e9, nameRight = 0, addressRight = 0;
    QSet<int> nameLines;
    int nameWords = 0, addressWords = 0;
    // The company header: the words above the note's heading.
    double heading = 0;
    // The heading's top edge marks the end of the company header, so it must be known before the
    // words are sorted in the next loop.
    for (const auto& w : pages[0].words)
        if (w.text == "DEBIT") heading = w.y0;
    ASSERT_GT(heading, 0);
    for (const auto& w : pages[0].words) {
        // Words from the heading downwards are left out, because the party's "Distributors" and
        // "Road" would otherwise be counted as the company's.
        if (w.y0 >= heading) continue;
        if (name.contains(w.text)) {
            nameBottom = qMax(nameBottom, w.y1);
            nameRight = qMax(nameRight, w.x1);
            // Rounded tops stand for text lines: words on one line share a value, so the size of
            // the set tells how many lines the name takes.
            nameLines.insert(qRound(w.y0));
            ++nameWords;
        } else if (address.contains(w.text)) {
            addressTop = qMin(addressTop, w.y0);
            addressRight = qMax(addressRight, w.x1);
            ++addressWords;
        }
    }
    // Each word must be found exactly once; a word that is cut, split or lost lowers the count.
    EXPECT_EQ(nameWords, int(name.size()));
    EXPECT_EQ(addressWords, int(address.size()));
    EXPECT_GE(nameLines.size(), 2) << "the name wraps within the note's width";
    EXPECT_LE(nameBottom, addressTop) << "the name's box runs into the address";
    // 5355 / 20.0 is 267.75, and with 1 of slack the right edge may reach 268.75. The address and
    // the signature are held to the same limit.
    EXPECT_LE(nameRight, 5355 / 20.0 + 1);
    EXPECT_LE(addressRight, 5355 / 20.0 + 1);
    // The note is signed, below its narration and within its width.
    const QString text = pages[0].joined();
    EXPECT_TRUE(text.contains("Authorised Signatory")) << text.toStdString();
    // "supply" is the last word of the narration, so its lower edge is compared with the upper
    // edge of "Signatory". A missing signature leaves 0 and fails the comparison.
    double narration = 0, signature = 0, signatureRight = 0;
    for (const auto& w : pages[0].words) {
        if (w.text == "supply") narration = w.y1;
        if (w.text == "Signatory") {
            signature = w.y0;
            signatureRight = w.x1;
        }
    }
    EXPECT_GT(signature, narration);
    EXPECT_LE(signatureRight, 5355 / 20.0 + 1);
    EXPECT_TRUE(pages[0].has("1500.00"));
}

VARNOK_DB_TEST(DocumentPagesTest);

} // namespace docpages
