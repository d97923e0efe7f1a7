// Returns saved through the stock voucher store against bills saved through
// the sales and purchase stores, printed on every layout the stock voucher
// window offers and read back (FLEXI-PRINT's PDF, DOS-PRINT's bytes decoded,
// the INVOICE-DEFAULT report's PDF): a sales return is the GST credit note, a
// purchase return the debit note; each names the seller's and the party's
// GSTIN and the original invoice's number and date, every tax row is its
// taxable value × its rate, and the lines and the footer add up to the total.

#include "core/Globals.h"
#include "printing/AmountInWords.h"
#include "printing/BillPrintRecord.h"
#include "printing/BillFillers.h"
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/GraphicScheme.h"
#include "printing/TextScheme.h"
#include "printing/RawPrinter.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/frmWindowsPrint.h"
#include "printing/report/DocumentPrints.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportTestHelpers.h"
#include "purchase/PurchaseStore.h"
#include "sales/SalesPrintLines.h"
#include "sales/SalesSaveFixture.h"
#include "stock/StockJournalPrint.h"
#include "stock/StockJournalStore.h"
#include "core/ui/GridEditController.h"
#include "stock/frmStockJournal.h"
#include "ui/UiHelpers.h"
#include "tests/printing/EscpText.h"
#include "tests/printing/PdfWords.h"

#include <QApplication>
#include <QTest>
#include <functional>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableWidget>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

namespace {

const QString kNoteSellerGstin = "32AAACS1234F1Z5";
const QString kNoteCustomerGstin = "32AAACR5055K1ZG";
const QString kNoteSupplierGstin = "32AABCP7788Q1Z2";

// The tax table of a printed footer: per rate its taxable value and each tax
// by its column's heading; and the footer's terms (caption, figure) in order.
struct PrintedNoteTaxes {
    struct Row {
        double rate = 0, taxable = 0;
        QHash<QString, double> taxes;
    };
    QVector<Row> rows;
    QVector<std::pair<QString, double>> terms;
    double at(const QString& caption) const
    {
        for (const auto& [c, v] : terms)
            if (c == caption) return v;
        return std::nan("");
    }
};

PrintedNoteTaxes readNoteTaxes(const QString& page)
{
    PrintedNoteTaxes out;
    static const QRegularExpression head("^\\s*Tax%\\s+Taxable((?:\\s+(?:CGST|SGST|IGST|Cess))*)");
    static const QRegularExpression rateRow("^\\s*(\\d+(?:\\.\\d+)?)\\s+(-?\\d+\\.\\d\\d)((?:\\s+-?\\d+\\.\\d\\d)*)");
    static const QRegularExpression term("([A-Za-z/]+(?: [A-Za-z/]+)*)\\s+:\\s+(-?[0-9]+\\.[0-9]{2})(?![0-9])");
    QStringList columns;
    bool in = false;
    for (const QString& line : page.split(u'\n')) {
        const auto h = head.match(line);
        if (h.hasMatch()) {
            in = true;
            columns = h.captured(1).split(u' ', Qt::SkipEmptyParts);
        }
        if (!in) continue;
        if (line.contains(QLatin1String("In words")) || line.contains(QLatin1String("Rupees"))) break;
        const auto r = rateRow.match(line);
        if (r.hasMatch()) {
            PrintedNoteTaxes::Row row;
            row.rate = r.captured(1).toDouble();
            row.taxable = r.captured(2).toDouble();
            const QStringList cells = r.captured(3).split(u' ', Qt::SkipEmptyParts);
            for (int i = 0; i < cells.size() && i < columns.size(); ++i) row.taxes.insert(columns[i], cells[i].toDouble());
            out.rows << row;
        }
        for (auto it = term.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            out.terms.push_back({m.captured(1), m.captured(2).toDouble()});
        }
        if (line.contains(QLatin1String("Total Amount"))) break;
    }
    return out;
}

QString returnPdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

class ReturnPrintTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medical Distributors";
        gLogin().gCompanyAddress = "14/220 Market Road\r\nKochi 682018";
        gLogin().gAppDate = QDate(2025, 4, 12);
        gSettings().gMyGstin = kNoteSellerGstin;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gSettings().gStateCode = 32;
        for (int i = 1; i <= 3; ++i) {
            addItem(i, QStringLiteral("R%1").arg(i));
            addBatch(i, i, "B1", QDate(2027, 6, 30), 5000);
        }
        db.exec("UPDATE tblLedger SET LAliasName = 'RAM MEDICALS', GroupName = 'CUSTOMER', AccountGroupID = 10, "
                "Fax = ?, StateID = 32 WHERE LID = 200",
                {kNoteCustomerGstin});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID, Address) "
                "VALUES (300, 'PHARMA DIST', 'PHARMA DIST', 'SUPPLIER', 11, ?, 32, 'Ernakulam')",
                {kNoteSupplierGstin});
        printing::setRawPrinter(&sink);
    }
    void TearDown() override
    {
        printing::closeGraphicPrintWindow();
        printing::closeTextPrintWindow();
        printing::setRawPrinter(nullptr);
        gSettings().gMyGstin.clear();
        SalesSaveDbTest::TearDown();
    }

    struct Line {
        qint64 item;
        double qty, free, rate, gst, cess;
    };

    // A credit sale to RAM MEDICALS, saved by the sales store: its id.
    qint64 saleBill(const QString& no, const QDate& date, const std::vector<Line>& lines,
                    const QString& gstin = kNoteCustomerGstin)
    {
        sales::SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = no;
        h.billDate = date;
        h.partyGstin = gstin;
        sales::MemoryLineTable t(1);
        for (const Line& l : lines) {
            const int r = t.rowCount() - 1;
            t.setItemId(r, l.item);
            for (auto [c, v] : std::vector<std::pair<int, QString>>{
                     {sales::ColSlNo, QString::number(r)}, {sales::ColItemCode, QStringLiteral("R%1").arg(l.item)},
                     {sales::ColItemName, QStringLiteral("Item R%1").arg(l.item)}, {sales::ColBatch, "B1"},
                     {sales::ColExpiry, "30/Jun/27"}, {sales::ColQty, QString::number(l.qty)},
                     {sales::ColFree, l.free ? QString::number(l.free) : QString()},
                     {sales::ColRate, QString::number(l.rate)}, {sales::ColPtr, "45"},
                     {sales::ColMrp, QString::number(l.rate * 2)}, {sales::ColPRate, "10"},
                     {sales::ColQoh, "5000"}, {sales::ColRateIncl, "No"},
                     {sales::ColCgstPer, QString::number(l.gst / 2)}, {sales::ColSgstPer, QString::number(l.gst / 2)},
                     {sales::ColIgstPer, "0"}, {sales::ColCessPer, QString::number(l.cess)}, {sales::ColFcPer, "0"}})
                t.setCell(r, c, v);
            t.addRow();
        }
        EXPECT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        return h.invId;
    }

    // A credit purchase from PHARMA DIST, saved by the purchase store: its id.
    qint64 purchaseBill(const QString& no, const QDate& date, const std::vector<Line>& lines)
    {
        purchase::PurchaseBill b;
        b.invNo = no;
        b.invDate = date;
        b.stockDate = date;
        b.mop = "Credit";
        b.party = "PHARMA DIST";
        b.ledgerId = 300;
        b.stateId = 32;
        b.partyGstin = kNoteSupplierGstin;
        for (const Line& x : lines) {
            purchase::PurchaseLine l;
            l.itemId = x.item;
            l.nameText = QStringLiteral("Item R%1").arg(x.item);
            l.batch = "P1";
            l.expiry = "30/Jun/27";
            l.mfgDate = "01/Jan/25";
            l.qty = x.qty;
            l.free = x.free;
            l.prate = x.rate;
            l.mrp = x.rate * 2;
            l.ptr = x.rate * 1.2;
            l.srate = x.rate * 1.5;
            l.cgstPer = x.gst / 2;
            l.sgstPer = x.gst / 2;
            l.cessPer = x.cess;
            b.lines.push_back(l);
        }
        const auto out = purchase::PurchaseStore(db, purchase::CalcSettings{2, 32}).save(b);
        EXPECT_TRUE(out.saved) << out.refusal.message.toStdString();
        return b.invId;
    }

    stock::StockJournalStore store(bool taxOnFree = true) const
    {
        return stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false, taxOnFree});
    }

    // A return (or note) of the kind, its lines typed as the window works
    // them out; saved by the store and read back as the window opens it.
    stock::Voucher saveVoucher(int mode, const QString& batch, const std::vector<Line>& lines,
                               const QString& billNo = {}, bool taxOnFree = true)
    {
        const bool purchase = mode == stock::PurchaseReturn || mode == stock::ReceiptNote;
        const bool out = mode == stock::PurchaseReturn || mode == stock::DeliveryNote;
        stock::Voucher v;
        v.mode = mode;
        v.vchNo = "1";
        v.vchDate = QDate(2025, 4, 10);
        v.ledgerId = purchase ? 300 : 200;
        v.party = purchase ? "PHARMA DIST" : "RAM MEDICALS";
        v.partyGstin = purchase ? kNoteSupplierGstin : kNoteCustomerGstin;
        v.mop = "Credit";
        v.stateId = 32;
        v.taxMode = stock::TaxGST;
        v.retInvNo = billNo;
        const stock::StockJournalCalc calc(32, "#0.00", taxOnFree);
        for (const Line& x : lines) {
            stock::JournalLine l;
            l.itemId = x.item;
            l.set(stock::ColItem, QStringLiteral("Item R%1").arg(x.item));
            l.set(stock::ColBatch, batch);
            l.set(stock::ColExpiry, "30/Jun/27");
            l.set(stock::ColQtyIn, out ? "0" : QString::number(x.qty));
            l.set(stock::ColQtyOut, out ? QString::number(x.qty) : "0");
            l.set(stock::ColFree, QString::number(x.free));
            l.set(stock::ColPRate, QString::number(x.rate));
            l.set(stock::ColPtr, QString::number(x.rate));
            l.set(stock::ColSRate, QString::number(x.rate));
            l.set(stock::ColMrp, QString::number(x.rate * 2));
            l.set(stock::ColCgstPer, QString::number(x.gst / 2));
            l.set(stock::ColSgstPer, QString::number(x.gst / 2));
            l.set(stock::ColIgstPer, "0");
            l.set(stock::ColCessPer, QString::number(x.cess));
            for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
            l.set(stock::ColMedicine, "YES");
            calc.computeLine(l, mode, out ? stock::ColQtyOut : stock::ColQtyIn);
            v.lines.push_back(l);
        }
        calc.CalculateAmount(v);
        const stock::SaveOutcome saved = store(taxOnFree).save(v);
        EXPECT_TRUE(saved.saved) << saved.refusal.message.toStdString();
        QString problem;
        const std::optional<stock::Voucher> loaded = store(taxOnFree).load(v.vchId, &problem);
        EXPECT_TRUE(loaded) << problem.toStdString();
        return loaded ? *loaded : v;
    }

    // The voucher on each layout of the window, read back as text.
    std::vector<std::pair<QString, QString>> printedOnEveryLayout(const stock::Voucher& v)
    {
        const QString kind = stock::kindOfMode(v.mode);
        std::vector<std::pair<QString, QString>> out;
        stock::FillPrintRecord(db, v, {kind, "Kerala (32)", ""}, printing::gBillPrint());
        printing::BillPrintOptions o;
        o.autoPrint = true;
        o.printToFile = tmp->filePath(kind + ".pdf");
        printing::PrintBillGraphic(stock::printName("FLEXI-PRINT", kind), o);
        pages = testpdf::readPdf(o.printToFile);
        out.emplace_back("FLEXI-PRINT", returnPdfText(o.printToFile));

        stock::FillPrintRecord(db, v, {kind, "Kerala (32)", ""}, printing::gBillPrint());
        sink.jobs.clear();
        printing::BillPrintOptions t;
        t.autoPrint = true;
        printing::PrintBillText(stock::printName("DOS-PRINT", kind), t);
        out.emplace_back("DOS-PRINT", sink.jobs.isEmpty() ? QString() : testescp::plainText(sink.jobs.back().data));

        QString error;
        const auto doc = printing::report::prepareReport(db, printing::report::stockJournalRequest(db, v.vchId, kind),
                                                         &error);
        EXPECT_TRUE(doc) << error.toStdString();
        out.emplace_back("INVOICE-DEFAULT", doc ? testreport::pdfPages(*doc, tmp->path()).join("\f") : QString());
        return out;
    }

    // Every tax row of the printed table is its taxable value × its rate
    // (CGST and SGST half each), to the paisa.
    static void expectTaxesOfTaxable(const PrintedNoteTaxes& t, const std::string& where)
    {
        ASSERT_FALSE(t.rows.isEmpty()) << where;
        for (const PrintedNoteTaxes::Row& r : t.rows) {
            for (const char* head : {"CGST", "SGST"})
                if (r.taxes.contains(head)) {
                    EXPECT_NEAR(r.taxes.value(head), r.taxable * r.rate / 200, 0.0101) << head << " " << where;
                }
            if (r.taxes.contains("IGST")) {
                EXPECT_NEAR(r.taxes.value("IGST"), r.taxable * r.rate / 100, 0.0101) << where;
            }
        }
    }

    printing::MemoryRawPrinter sink;
    std::vector<testpdf::Page> pages;
};
VARNOK_DB_TEST(ReturnPrintTest);

// A sales return of two lines of one bill (one with cess) and a purchase
// return of one purchase, on every layout: the credit or debit note with
// both GSTINs and its invoice, its rates with their taxable values, lines
// whose value and tax make their total, and a footer that adds up to the
// voucher's total.
TEST_P(ReturnPrintTest, ReturnsPrintAsCreditAndDebitNotesNamingTheirInvoiceOnEveryLayout)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    const qint64 sale = saleBill("S-101", QDate(2025, 4, 5), {{1, 24, 0, 250.75, 12, 1}, {2, 40, 0, 96.10, 5, 0}});
    const qint64 buy = purchaseBill("SUP/0042", QDate(2025, 4, 2), {{3, 100, 0, 61.25, 12, 0}});
    ASSERT_GT(sale, 0);
    ASSERT_GT(buy, 0);
    const struct Case {
        const char* what;
        int mode;
        const char* batch;
        std::vector<Line> lines;
        const char* title;
        const char* numberCaption;
        QString partyGstin, invoice;
    } cases[] = {
        {"sales return with cess", stock::SalesReturn, "B1", {{1, 7, 0, 250.75, 12, 1}, {2, 11, 0, 96.10, 5, 0}},
         "Credit Note", "Credit Note No", kNoteCustomerGstin, "Original Invoice No : S-101 dated 05/Apr/2025"},
        {"purchase return", stock::PurchaseReturn, "P1", {{3, 9, 0, 61.25, 12, 0}}, "Debit Note", "Debit Note No",
         kNoteSupplierGstin, "Original Invoice No : SUP/0042 dated 02/Apr/2025"},
    };
    for (const Case& c : cases) {
        const stock::Voucher v = saveVoucher(c.mode, c.batch, c.lines);
        ASSERT_EQ(v.lines.size(), c.lines.size()) << c.what;
        for (const stock::JournalLine& l : v.lines) {
            EXPECT_GT(l.retInvId, 0) << c.what << ": the line names its bill";
        }
        for (const auto& [scheme, page] : printedOnEveryLayout(v)) {
            const std::string where = std::string(c.what) + " on " + scheme.toStdString() + "\n" + page.toStdString();
            const QString flat = page.simplified();
            EXPECT_TRUE(page.contains(c.title)) << where;
            for (const char* wrong : {"Tax Invoice", "Bill of Supply", "CreditNote", "DebitNote"})
                EXPECT_FALSE(page.contains(wrong)) << wrong << " " << where;
            EXPECT_FALSE(page.contains(QRegularExpression("^\\s*(Sales|Purchase) Return\\s*$",
                                                          QRegularExpression::MultilineOption)))
                << "titled by its kind " << where;
            EXPECT_TRUE(flat.contains(kNoteSellerGstin)) << where;
            EXPECT_TRUE(flat.contains(c.partyGstin)) << where;
            EXPECT_TRUE(flat.contains(c.invoice)) << where;
            if (scheme != "INVOICE-DEFAULT") {
                EXPECT_TRUE(flat.contains(QString(c.numberCaption) + " : 1")) << where;
            }
            // No caption without its figure: "Amount:" has the total beside it.
            EXPECT_FALSE(page.contains(QRegularExpression("^\\s*Amount\\s*:\\s*$", QRegularExpression::MultilineOption)))
                << where;
            if (scheme == "INVOICE-DEFAULT") {
                EXPECT_FALSE(testreport::lineWith(page, {"Amount:", QString::number(v.amount, 'f', 2)}).isEmpty()) << where;
            }

            const PrintedNoteTaxes t = readNoteTaxes(page);
            expectTaxesOfTaxable(t, where);
            ASSERT_FALSE(t.terms.isEmpty()) << where;
            EXPECT_EQ(t.terms.back().first, "Total Amount") << where;
            EXPECT_NEAR(t.terms.back().second, v.amount, 0.005) << where;
            double sum = 0;
            for (int i = 0; i + 1 < t.terms.size(); ++i) sum += t.terms[i].second;
            EXPECT_NEAR(sum, v.amount, 0.005) << where;
            if (c.mode == stock::SalesReturn) {
                EXPECT_GT(t.at("Cess"), 0) << where;
            }

            if (scheme != "FLEXI-PRINT") continue;
            // Each item line: its value and its tax (cess too) make its total.
            int lines = 0;
            static const QRegularExpression item(
                "^\\s*\\d+\\s+Item R\\d.*\\s(-?\\d+\\.\\d\\d)\\s+(-?\\d+\\.\\d\\d)\\s+(-?\\d+\\.\\d\\d)\\s*$");
            for (const QString& l : page.split(u'\n')) {
                const auto m = item.match(l);
                if (!m.hasMatch()) continue;
                ++lines;
                EXPECT_NEAR(m.captured(1).toDouble() + m.captured(2).toDouble(), m.captured(3).toDouble(), 0.005)
                    << l.toStdString() << "\n" << where;
            }
            EXPECT_EQ(lines, int(c.lines.size())) << where;
        }
        // The words below the graphic note's footer read its total.
        ASSERT_FALSE(pages.empty());
        EXPECT_TRUE(pages.back().joined().contains(printing::BillAmountInWords(v.amount).simplified()))
            << pages.back().joined().toStdString();
    }
}

// A return against two bills names both, each with its date.
TEST_P(ReturnPrintTest, AReturnAgainstTwoBillsNamesBoth)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    const qint64 first = saleBill("S-7", QDate(2025, 4, 3), {{1, 5, 0, 100, 12, 0}});
    const qint64 second = saleBill("S-9", QDate(2025, 4, 6), {{2, 5, 0, 80, 12, 0}});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    auto numberOf = [&](qint64 id) { return db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {id})); };
    const QString both = QStringLiteral("Original Invoices : %1 dated 03/Apr/2025, %2 dated 06/Apr/2025")
                             .arg(numberOf(first), numberOf(second));
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{1, 2, 0, 100, 12, 0}, {2, 3, 0, 80, 12, 0}});
    for (const auto& [scheme, page] : printedOnEveryLayout(v))
        EXPECT_TRUE(page.simplified().contains(both)) << scheme.toStdString() << "\n" << page.toStdString();
}

// A note to or from a party without a GSTIN says so as a bill does
// ("GSTIN : Unregistered"), and every note is signed, on every layout.
TEST_P(ReturnPrintTest, NotesOfAnUnregisteredPartyAreSignedAndSaySoOnEveryLayout)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    for (const auto& [mode, batch] : {std::pair{int(stock::PurchaseReturn), "P1"}, {int(stock::SalesReturn), "B1"}}) {
        const bool purchase = mode == stock::PurchaseReturn;
        if (purchase) ASSERT_GT(purchaseBill("SUP/0081", QDate(2025, 4, 2), {{3, 100, 0, 61.25, 12, 0}}), 0);
        else ASSERT_GT(saleBill("S-81", QDate(2025, 4, 3), {{1, 24, 0, 250.75, 12, 0}}), 0);
        stock::Voucher v = saveVoucher(mode, batch, {{purchase ? 3 : 1, 5, 0, purchase ? 61.25 : 250.75, 12, 0}});
        // A party with no GSTIN: none on his ledger, his bill or the note.
        db.exec("UPDATE tblLedger SET Fax = '' WHERE LID = ?", {v.ledgerId});
        db.exec(purchase ? "UPDATE tblPurchase SET PARTYGSTIN = ''" : "UPDATE tblSales SET PARTYGSTIN = ''");
        db.exec("UPDATE tblStockJournal SET PARTYGSTIN = '' WHERE VchID = ?", {v.vchId});
        v.partyGstin.clear();
        for (const auto& [scheme, page] : printedOnEveryLayout(v)) {
            const std::string where = scheme.toStdString() + "\n" + page.toStdString();
            EXPECT_TRUE(page.contains(QRegularExpression("GSTIN\\s*:\\s*Unregistered"))) << where;
            EXPECT_TRUE(page.contains("Authorised Signatory")) << where;
        }
    }
}

// A return taking back a line of each of eight bills names all eight, each
// with its date, on every layout, and the list stays within the paper: on the
// graphic layouts inside the page's frame and above the item table, on the
// dot-matrix layout within the form's width.
TEST_P(ReturnPrintTest, AReturnAgainstEightBillsNamesEveryOneWithinThePage)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    for (int i = 4; i <= 8; ++i) {
        addItem(i, QStringLiteral("R%1").arg(i));
        addBatch(i, i, "B1", QDate(2027, 6, 30), 5000);
    }
    QStringList entries;
    std::vector<Line> back;
    for (int i = 1; i <= 8; ++i) {
        const QDate date(2025, 4, i);
        const qint64 id = saleBill(QStringLiteral("SK/%1").arg(i + 8), date, {{i, 5, 0, 40.0 + i, 12, 0}});
        ASSERT_GT(id, 0);
        entries << db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {id})) + " dated " +
                       date.toString("dd/MMM/yyyy");
        back.push_back({i, 1, 0, 40.0 + i, 12, 0});
    }
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", back);
    static const QRegularExpression listDate("^\\d\\d/[A-Z][a-z]{2}/\\d{4},?$");
    // The dates of the list on the first page of a PDF: inside the frame
    // (0.2 inch from the left edge to 0.4 inch from the right), above the
    // first heading of the item table when there is one.
    auto expectWithinFrame = [&](const testpdf::Page& page, const QString& tableHeading, const std::string& where) {
        double tableTop = page.height;
        for (const testpdf::Word& w : page.words)
            if (w.text == tableHeading) tableTop = qMin(tableTop, w.y0);
        int dates = 0;
        for (const testpdf::Word& w : page.words) {
            if (!listDate.match(w.text).hasMatch()) continue;
            ++dates;
            EXPECT_GE(w.x0, 0.2 * 72 - 0.5) << w.text.toStdString() << " " << where;
            EXPECT_LE(w.x1, page.width - 0.4 * 72 + 0.5) << w.text.toStdString() << " " << where;
            EXPECT_LE(w.y1, tableTop + 0.5) << w.text.toStdString() << " " << where;
        }
        EXPECT_EQ(dates, 8) << where << "\n" << page.joined().toStdString();
    };
    for (const auto& [scheme, page] : printedOnEveryLayout(v)) {
        const std::string where = scheme.toStdString() + "\n" + page.toStdString();
        const QString flat = page.simplified();
        EXPECT_TRUE(flat.contains("Original Invoices : " + entries.first())) << where;
        for (const QString& e : entries) EXPECT_TRUE(flat.contains(e)) << e.toStdString() << " " << where;
        if (scheme == "FLEXI-PRINT") {
            ASSERT_FALSE(pages.empty());
            expectWithinFrame(pages.front(), "ItemName", where);
        } else if (scheme == "DOS-PRINT") {
            // Every line of the list within the form's 96 characters.
            for (const QString& line : page.split('\n'))
                if (line.contains(" dated ")) {
                    EXPECT_LE(line.trimmed().size(), 96) << line.toStdString();
                    EXPECT_LE(QString(line).remove('\r').size(), 96) << line.toStdString();
                }
        } else {
            const std::vector<testpdf::Page> report = testpdf::readPdf(tmp->filePath("rptReturns.pdf"));
            ASSERT_FALSE(report.empty());
            expectWithinFrame(report.front(), "MnfCode:", where);
        }
    }
}

// Free goods taxed with the goods charged (the shop's setting): the tax table
// of a delivery note and of a sales return shows the value the tax was
// charged on, free goods included, and takes their value off apart, so that
// every tax is its row's taxable value × its rate and the footer still adds
// up to the voucher's total.
TEST_P(ReturnPrintTest, TaxOnFreeGoodsIsChargedOnTheValueShown)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_GT(saleBill("S-21", QDate(2025, 4, 4), {{1, 60, 10, 50.6, 12, 0}, {2, 30, 0, 22.5, 5, 0}}), 0);
    const struct Case {
        const char* what;
        int mode;
        std::vector<Line> lines;
    } cases[] = {
        {"delivery note", stock::DeliveryNote, {{1, 45, 5, 50.6, 12, 0}, {2, 10, 2, 22.5, 5, 0}}},
        {"sales return", stock::SalesReturn, {{1, 12, 2, 50.6, 12, 0}, {2, 5, 0, 22.5, 5, 0}}},
    };
    for (const Case& c : cases) {
        const stock::Voucher v = saveVoucher(c.mode, "B1", c.lines);
        for (const auto& [scheme, page] : printedOnEveryLayout(v)) {
            if (scheme == "INVOICE-DEFAULT" && c.mode == stock::DeliveryNote) continue;   // no tax table there
            const std::string where = std::string(c.what) + " on " + scheme.toStdString() + "\n" + page.toStdString();
            const PrintedNoteTaxes t = readNoteTaxes(page);
            expectTaxesOfTaxable(t, where);
            EXPECT_LT(t.at("Less Free Goods"), 0) << where;
            double sum = 0;
            for (int i = 0; i + 1 < t.terms.size(); ++i) sum += t.terms[i].second;
            EXPECT_NEAR(sum, v.amount, 0.005) << where;
        }
    }
}

// The store's checks before a print: a return of more than was sold is
// refused as the save refuses it (nothing is written), one within the bill
// may print.
TEST_P(ReturnPrintTest, AReturnTheStoreRefusesIsRefusedForPrint)
{
    ASSERT_GT(saleBill("S-31", QDate(2025, 4, 4), {{1, 24, 0, 250.75, 12, 0}}), 0);
    stock::Voucher v;
    v.mode = stock::SalesReturn;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 10);
    v.ledgerId = 200;
    v.party = "RAM MEDICALS";
    v.partyGstin = kNoteCustomerGstin;
    v.mop = "Credit";
    v.stateId = 32;
    stock::JournalLine l;
    l.itemId = 1;
    l.set(stock::ColItem, "Item R1");
    l.set(stock::ColBatch, "B1");
    l.set(stock::ColExpiry, "30/Jun/27");
    l.set(stock::ColQtyIn, "240");
    l.set(stock::ColSRate, "250.75");
    l.set(stock::ColCgstPer, "6");
    l.set(stock::ColSgstPer, "6");
    const stock::StockJournalCalc calc(32);
    calc.computeLine(l, stock::SalesReturn, stock::ColQtyIn);
    v.lines = {l};
    calc.CalculateAmount(v);
    const qint64 before = db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal"));
    stock::Voucher refused = v;
    const stock::SaveOutcome out = store().checkForPrint(refused);
    EXPECT_FALSE(out.saved);
    EXPECT_TRUE(out.refusal.message.startsWith("The Qty+ of line 1 (Item R1) takes back more than was charged"))
        << out.refusal.message.toStdString();
    EXPECT_EQ(out.refusal.column, int(stock::ColQtyIn));

    v.lines[0].set(stock::ColQtyIn, "20");
    calc.computeLine(v.lines[0], stock::SalesReturn, stock::ColQtyIn);
    calc.CalculateAmount(v);
    const stock::SaveOutcome fine = store().checkForPrint(v);
    EXPECT_TRUE(fine.refusal.message.isEmpty()) << fine.refusal.message.toStdString();
    EXPECT_FALSE(fine.saved);
    EXPECT_EQ(v.retInvNo, "S-31") << "the checked voucher names its bill";
    EXPECT_GT(v.lines[0].retInvId, 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal")), before) << "nothing is stored";
}

// Bills and returns of two sheets on the dot-matrix layout: every sheet says
// which it is of how many.
TEST_P(ReturnPrintTest, TwoPageDotMatrixBillsAndReturnsAreNumbered)
{
    for (int i = 4; i <= 30; ++i) {
        addItem(i, QStringLiteral("R%1").arg(i));
        addBatch(i, i, "B1", QDate(2027, 6, 30), 5000);
    }
    std::vector<Line> sold, back;
    for (int i = 1; i <= 30; ++i) {
        sold.push_back({i, 10, 0, 20.5 + i, 12, 0});
        back.push_back({i, 2, 0, 20.5 + i, 12, 0});
    }
    sales::SalesBillHeader h = header("Sales", 1, 200);
    h.vchNo = "S-40";
    h.billDate = QDate(2025, 4, 5);
    h.partyGstin = kNoteCustomerGstin;
    sales::MemoryLineTable t(1);
    for (const Line& l : sold) {
        const int r = t.rowCount() - 1;
        t.setItemId(r, l.item);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {sales::ColSlNo, QString::number(r)}, {sales::ColItemCode, QStringLiteral("R%1").arg(l.item)},
                 {sales::ColItemName, QStringLiteral("Item R%1").arg(l.item)}, {sales::ColBatch, "B1"},
                 {sales::ColExpiry, "30/Jun/27"}, {sales::ColQty, QString::number(l.qty)},
                 {sales::ColRate, QString::number(l.rate)}, {sales::ColPtr, "45"}, {sales::ColMrp, "120"},
                 {sales::ColPRate, "10"}, {sales::ColQoh, "5000"}, {sales::ColRateIncl, "No"},
                 {sales::ColCgstPer, "6"}, {sales::ColSgstPer, "6"}, {sales::ColIgstPer, "0"},
                 {sales::ColCessPer, "0"}, {sales::ColFcPer, "0"}})
            t.setCell(r, c, v);
        t.addRow();
    }
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    printing::SalesBillData bill;
    bill.vchType = h.vchType;
    bill.internalId = h.invId;
    bill.caption = "Sales";
    bill.modeOfPayment = h.mopText();
    bill.billDate = h.billDate;
    bill.vchNo = h.vchNo;
    bill.partyName = h.party;
    bill.partyLedgerId = h.partyId;
    bill.partyGstin = h.partyGstin;
    bill.billAmount = h.balance;
    bill.taxableAmount = h.taxable;
    bill.taxAmount = h.taxAmount;
    bill.cgstTotal = h.cgstTot;
    bill.sgstTotal = h.sgstTot;
    bill.billType = h.billType;
    bill.taxMode = sales::taxModeText(h.taxMode);
    bill.lines = sales::billPrintLines(t);
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", back);

    const struct {
        const char* what;
        std::function<void()> fill;
        QString printName;
    } cases[] = {
        {"sales bill", [&] { printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint()); },
         "WHOLESALE-FAST-Sales"},
        {"sales return", [&] { stock::FillPrintRecord(db, v, {"Sales Return", "Kerala (32)", ""}, printing::gBillPrint()); },
         "DOS-PRINT-Sales Return"},
    };
    for (const auto& c : cases) {
        c.fill();
        sink.jobs.clear();
        printing::BillPrintOptions o;
        o.autoPrint = true;
        printing::PrintBillText(c.printName, o);
        ASSERT_FALSE(sink.jobs.isEmpty()) << c.what;
        const QStringList sheets = testescp::plainText(sink.jobs.back().data).split(u'\f', Qt::SkipEmptyParts);
        QStringList numbered;
        for (const QString& sheet : sheets)
            if (!sheet.trimmed().isEmpty()) numbered << (sheet.contains(QRegularExpression("Page (\\d) of (\\d)"))
                                                             ? QRegularExpression("Page (\\d) of (\\d)").match(sheet).captured(0)
                                                             : QString("none"));
        EXPECT_EQ(numbered, (QStringList{"Page 1 of 2", "Page 2 of 2"})) << c.what << "\n"
                                                                         << sheets.join("\n----\n").toStdString();
    }
}

// The dot-matrix layout the program wrote for a return before it knew credit
// notes (titled "Tax Invoice" with an "Invoice No"), never changed by the
// shop, is brought up to this release's layout at the next print, once; a
// layout the shop changed is left as the shop made it.
TEST_P(ReturnPrintTest, ADotMatrixLayoutTheProgramWroteIsBroughtUpOnce)
{
    ASSERT_GT(saleBill("S-51", QDate(2025, 4, 4), {{1, 24, 0, 250.75, 12, 0}}), 0);
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{1, 4, 0, 250.75, 12, 0}});
    const QString printName = "DOS-PRINT-Sales Return";
    const QString file = gLogin().gCompanyDb + "_" + printName + ".txt";
    const QString path = QDir(printing::schemeFolder()).filePath(file);
    // What an earlier release wrote: the tax invoice's heading for every
    // kind, no page number and no original invoice.
    auto earlier = [&] {
        QString t = printing::cp1252::decode(printing::FillTemplateStrValue(0, file));
        const QStringList now = t.split("\r\n");
        QStringList old;
        for (const QString& l : now) {
            if (l.contains("<B>Credit Note</B>")) old << QString(37, ' ') + "<B>Tax Invoice</B>";
            else if (l.startsWith("Credit Note No") || l.startsWith("Invoice No"))
                old << "Invoice No : <STRONG><InvNo></STRONG>" + QString(20, ' ') + "<CashBill>" + QString(20, ' ') +
                           "Date : <InvDate>";
            else if (l.startsWith("Customer")) old << "Customer   : <STRONG><PartyName></STRONG>";
            else if (l != "<OrderDetails>") old << l;
        }
        return printing::cp1252::encode(old.join("\r\n"));
    };
    auto print = [&] {
        stock::FillPrintRecord(db, v, {"Sales Return", "Kerala (32)", ""}, printing::gBillPrint());
        sink.jobs.clear();
        printing::BillPrintOptions o;
        o.autoPrint = true;
        printing::PrintBillText(printName, o);
        return sink.jobs.isEmpty() ? QString() : testescp::plainText(sink.jobs.back().data);
    };
    auto fileBytes = [&] {
        QByteArray b;
        QString error;
        EXPECT_TRUE(printing::readSchemeBytes(path, &b, &error)) << error.toStdString();
        return b;
    };
    QString error;
    const QByteArray old = earlier();
    ASSERT_TRUE(printing::isEarlierBuiltInTextLayout(old, file)) << "the earlier layout is known";
    ASSERT_TRUE(printing::writeSchemeBytes(path, old, &error)) << error.toStdString();
    QString page = print();
    EXPECT_TRUE(page.contains(QRegularExpression("\\n\\s+Credit Note\\s*\\r?\\n"))) << page.toStdString();
    EXPECT_TRUE(page.contains("Credit Note No")) << page.toStdString();
    EXPECT_FALSE(page.contains(QRegularExpression("^Invoice No :", QRegularExpression::MultilineOption)))
        << page.toStdString();
    EXPECT_TRUE(page.contains("Original Invoice No : S-51 dated 04/Apr/2025")) << page.toStdString();
    EXPECT_EQ(fileBytes(), printing::FillTemplateStrValue(0, file)) << "brought up in the file";
    EXPECT_FALSE(printing::isEarlierBuiltInTextLayout(fileBytes(), file));

    // The shop's own line in the old layout: the file stays as the shop made it.
    QByteArray changed = old;
    changed.replace("Authorised Signatory", "Authorised Signatory  -  Thank you");
    ASSERT_TRUE(printing::writeSchemeBytes(path, changed, &error)) << error.toStdString();
    page = print();
    EXPECT_TRUE(page.contains("Thank you")) << page.toStdString();
    EXPECT_TRUE(page.contains(QRegularExpression("\\n\\s+Credit Note\\s*\\r?\\n"))) << "titled as what it is";
    EXPECT_EQ(fileBytes(), changed);

    // The sales bill's layout an earlier release wrote (no page number) is
    // brought up the same way when it is next loaded.
    const QString salesFile = gLogin().gCompanyDb + "_RETAIL-FAST-Sales.txt";
    QString sales = printing::cp1252::decode(printing::FillTemplateStrValue(0, salesFile));
    QStringList oldSales;
    for (const QString& l : sales.split("\r\n"))
        oldSales << (l.startsWith("Invoice No") ? "Invoice No : <STRONG><InvNo></STRONG>" + QString(20, ' ') +
                                                      "<CashBill>" + QString(20, ' ') + "Date : <InvDate>"
                                                : l);
    const QByteArray oldSalesBytes = printing::cp1252::encode(oldSales.join("\r\n"));
    ASSERT_TRUE(printing::isEarlierBuiltInTextLayout(oldSalesBytes, salesFile));
    const QString salesPath = QDir(printing::schemeFolder()).filePath(salesFile);
    ASSERT_TRUE(printing::writeSchemeBytes(salesPath, oldSalesBytes, &error)) << error.toStdString();
    printing::TextScheme scheme;
    ASSERT_TRUE(scheme.loadPrintTemplate("RETAIL-FAST-Sales"));
    QByteArray now;
    ASSERT_TRUE(printing::readSchemeBytes(salesPath, &now, &error));
    EXPECT_EQ(now, printing::FillTemplateStrValue(0, salesFile));
    EXPECT_TRUE(scheme.design.contains("<PageNo>"));
}

// The previous release's dot-matrix return file after the shop chose its
// printer and form length, written when the company had another address: it
// is known by its records and lines and brought up (the original invoice and
// the sheet's number print), keeping the shop's printer, form length and the
// address its paper carried.
TEST_P(ReturnPrintTest, ThePreviousReleasesDotMatrixReturnFileIsBroughtUpWithTheShopsSettings)
{
    ASSERT_GT(saleBill("S-52", QDate(2025, 4, 4), {{1, 24, 0, 250.75, 12, 0}}), 0);
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{1, 4, 0, 250.75, 12, 0}});
    const QString printName = "DOS-PRINT-Sales Return";
    const QString file = gLogin().gCompanyDb + "_" + printName + ".txt";
    const QString path = QDir(printing::schemeFolder()).filePath(file);
    // The previous release: titled as a credit note, with no sheet number
    // and no original invoice.
    QString previous = printing::cp1252::decode(printing::FillTemplateStrValue(0, file));
    QStringList lines;
    for (QString l : previous.split("\r\n")) {
        if (l == "<OrderDetails>") continue;
        if (l.contains("<PageNo>")) {
            l.replace(QString(12, ' ') + "<CashBill>" + QString(12, ' '), QString(20, ' ') + "<CashBill>" + QString(20, ' '));
            l.remove(QString(6, ' ') + "<PageNo>");
        }
        if (l.contains("14/220 Market Road")) l = QString(41, ' ') + "7 Old Market Lane";
        lines << l;
    }
    previous = lines.join("\r\n");
    previous.replace("Printer=", "Printer=DotMatrix").replace("FormLength=66", "FormLength=72");
    QString error;
    ASSERT_TRUE(printing::writeSchemeBytes(path, printing::cp1252::encode(previous), &error)) << error.toStdString();
    ASSERT_TRUE(printing::isEarlierBuiltInTextLayout(printing::cp1252::encode(previous), file));

    stock::FillPrintRecord(db, v, {"Sales Return", "Kerala (32)", ""}, printing::gBillPrint());
    sink.jobs.clear();
    printing::BillPrintOptions o;
    o.autoPrint = true;
    printing::PrintBillText(printName, o);
    ASSERT_FALSE(sink.jobs.isEmpty());
    const QString page = testescp::plainText(sink.jobs.back().data);
    EXPECT_TRUE(page.contains("Original Invoice No : S-52 dated 04/Apr/2025")) << page.toStdString();
    EXPECT_TRUE(page.contains("Page 1 of 1")) << page.toStdString();
    EXPECT_TRUE(page.contains("7 Old Market Lane")) << page.toStdString();
    EXPECT_TRUE(sink.jobs.back().data.contains(QByteArray("\x1b" "C") + char(72))) << "the shop's form length";

    QByteArray now;
    ASSERT_TRUE(printing::readSchemeBytes(path, &now, &error)) << error.toStdString();
    const QString kept = printing::cp1252::decode(now);
    EXPECT_TRUE(kept.contains("Printer=DotMatrix")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("FormLength=72")) << kept.toStdString();
    EXPECT_TRUE(kept.contains("<OrderDetails>")) << kept.toStdString();
    EXPECT_FALSE(printing::isEarlierBuiltInTextLayout(now, file)) << "brought up once";
    printing::TextScheme scheme;
    ASSERT_TRUE(scheme.loadPrintTemplate(printName));
    EXPECT_EQ(scheme.settings.printer, "DotMatrix");
    EXPECT_EQ(scheme.settings.formLength, "72");
}

namespace {
// The graphic layout of a return as a shop saved it from the built-in layout
// two releases ago: titled by its kind, "Vch No" and "Vch Date", no GSTIN of
// either side, no place of supply, no original invoice and no footer block,
// an "Amount" in large type above the words and the signature.
QString noteLayoutSavedTwoReleasesAgo(const QString& kind)
{
    QStringList pieces = printing::builtInLayout(kind, kind + ".txt").text.split(QChar(printing::kRecordSep));
    auto change = [&](const char* key, const std::function<void(printing::NodeRecord&)>& f) {
        for (QString& p : pieces) {
            if (printing::NodeRecord::fields(p).value(0) != QLatin1String(key)) continue;
            printing::NodeRecord r = printing::NodeRecord::parse(p);
            f(r);
            p = r.toText();
        }
    };
    change("InvoiceHeader", [&](printing::NodeRecord& r) { r.caption = kind; });
    change("CompanyGSTIN", [](printing::NodeRecord& r) { r.printed = false; r.top = 0.9; });
    change("PartyName", [](printing::NodeRecord& r) { r.caption = "Party : "; });
    change("PartyGSTIN", [](printing::NodeRecord& r) { r.printed = false; r.bold = false; });
    change("InvNo", [](printing::NodeRecord& r) { r.caption = "Vch No : "; });
    change("InvDate", [](printing::NodeRecord& r) { r.caption = "Vch Date : "; });
    change("InvTime", [](printing::NodeRecord& r) { r.printed = true; r.caption = "Vch Time : "; });
    change("PlaceOfSale", [](printing::NodeRecord& r) { r.printed = false; r.top = 1.85; });
    change("PageNo", [](printing::NodeRecord& r) { r.top = 2.05; });
    change("OrderDetails", [](printing::NodeRecord& r) {
        r.printed = false;
        r.bold = false;
        r.top = 1.85;
        r.left = 4.8;
        r.width = 3;
        r.alignment = printing::AlignRight;
        r.caption = "Order : ";
    });
    change("ItemDetails", [](printing::NodeRecord& r) { r.top = 2.3; r.itemTop = "2.3"; });
    change("TaxSplit", [](printing::NodeRecord& r) { r.printed = false; r.width = 4.3; });
    change("BillAmount", [](printing::NodeRecord& r) { r.printed = true; r.caption = "Amount : "; r.top = 9.8; });
    change("Inwords", [](printing::NodeRecord& r) { r.top = 10.15; });
    change("AuthorisedSignature", [](printing::NodeRecord& r) { r.top = 10.75; });
    // The shop's own change: the item name column a little narrower.
    change("ItemName", [](printing::NodeRecord& r) { r.width = 3.3; });
    return printing::fillCompanyPlaceholders(pieces.join(QChar(printing::kRecordSep)), gLogin().gCompanyName,
                                             gLogin().gCompanyAddress);
}
} // namespace

// The graphic return layouts a shop saved two releases ago print what a GST
// note must name (both GSTINs, the original invoice, taxable value, rate and
// tax adding up to the total) and are brought up in their files once; the
// shop's own item columns stay as it set them.
TEST_P(ReturnPrintTest, GraphicReturnLayoutsSavedTwoReleasesAgoPrintAsGstNotes)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    ASSERT_GT(saleBill("S-71", QDate(2025, 4, 5), {{1, 24, 0, 250.75, 12, 1}, {2, 40, 0, 96.10, 5, 0}}), 0);
    ASSERT_GT(purchaseBill("SUP/0071", QDate(2025, 4, 2), {{3, 100, 0, 61.25, 12, 0}}), 0);
    const struct Case {
        int mode;
        const char* batch;
        std::vector<Line> lines;
        const char* title;
        QString partyGstin, invoice;
    } cases[] = {
        {stock::SalesReturn, "B1", {{1, 7, 0, 250.75, 12, 1}, {2, 11, 0, 96.10, 5, 0}}, "Credit Note",
         kNoteCustomerGstin, "Original Invoice No : S-71 dated 05/Apr/2025"},
        {stock::PurchaseReturn, "P1", {{3, 9, 0, 61.25, 12, 0}}, "Debit Note", kNoteSupplierGstin,
         "Original Invoice No : SUP/0071 dated 02/Apr/2025"},
    };
    for (const Case& c : cases) {
        const stock::Voucher v = saveVoucher(c.mode, c.batch, c.lines);
        const QString kind = stock::kindOfMode(v.mode);
        const QString path = printing::schemeFilePath(gLogin().gCompanyDb, stock::printName("FLEXI-PRINT", kind));
        const QString old = noteLayoutSavedTwoReleasesAgo(kind);
        QString error;
        ASSERT_TRUE(printing::writeSchemeBytes(path, printing::cp1252::encode(old), &error)) << error.toStdString();
        const auto printed = printedOnEveryLayout(v);
        const QString page = printed.front().second;
        const std::string where = kind.toStdString() + "\n" + page.toStdString();
        const QString flat = page.simplified();
        EXPECT_TRUE(page.contains(c.title)) << where;
        EXPECT_FALSE(page.contains(QRegularExpression("^\\s*(Sales|Purchase) Return\\s*$", QRegularExpression::MultilineOption)))
            << where;
        EXPECT_TRUE(flat.contains(kNoteSellerGstin)) << where;
        EXPECT_TRUE(flat.contains(c.partyGstin)) << where;
        EXPECT_TRUE(flat.contains(c.invoice)) << where;
        const PrintedNoteTaxes t = readNoteTaxes(page);
        expectTaxesOfTaxable(t, where);
        ASSERT_FALSE(t.terms.isEmpty()) << where;
        EXPECT_EQ(t.terms.back().first, "Total Amount") << where;
        EXPECT_NEAR(t.terms.back().second, v.amount, 0.005) << where;
        EXPECT_FALSE(page.contains(QRegularExpression("^\\s*Amount\\s*:", QRegularExpression::MultilineOption)))
            << "one total " << where;
        EXPECT_TRUE(page.contains("Authorised Signatory")) << where;
        // Brought up in the file, once; the shop's column kept.
        QByteArray bytes;
        ASSERT_TRUE(printing::readSchemeBytes(path, &bytes, &error)) << error.toStdString();
        QString text = printing::cp1252::decode(bytes);
        for (const QString& piece : text.split(QChar(printing::kRecordSep)))
            if (printing::NodeRecord::fields(piece).value(0) == "ItemName") {
                EXPECT_DOUBLE_EQ(printing::NodeRecord::parse(piece).width, 3.3) << "the shop's column";
            }
        EXPECT_FALSE(printing::upgradeEarlierNoteLayout(kind, &text)) << "nothing left to bring up";
        EXPECT_FALSE(printing::upgradeSavedFooter(kind, &text)) << "nothing left to bring up";
    }
    // This release's delivery note layout with its footer block unticked by
    // the shop is the shop's own and stays so.
    QStringList own = printing::builtInLayout("Delivery Note", "Delivery Note.txt").text.split(QChar(printing::kRecordSep));
    for (QString& piece : own)
        if (printing::NodeRecord::fields(piece).value(0) == "TaxSplit") {
            printing::NodeRecord r = printing::NodeRecord::parse(piece);
            r.printed = false;
            piece = r.toText();
        }
    QString text = own.join(QChar(printing::kRecordSep));
    EXPECT_FALSE(printing::upgradeEarlierNoteLayout("Delivery Note", &text));
}

// A stored return changed on screen to take back 240 of the 24 sold: Print
// (F6) shows the save's refusal with the focus on the quantity and prints
// nothing, on the dot-matrix and the graphic layout alike; brought back
// within the bill it prints.
TEST_P(ReturnPrintTest, TheWindowPrintsNoReturnTheStoreRefuses)
{
    ASSERT_GT(saleBill("S-61", QDate(2025, 4, 4), {{1, 24, 0, 250.75, 12, 0}}), 0);
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{1, 20, 0, 250.75, 12, 0}});
    std::unique_ptr<stock::frmStockJournal> w(new stock::frmStockJournal);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    w->SetFormLayout(stock::SalesReturn);
    w->mEnumWinMode = stock::SalesReturn;
    w->setWindowTitle("Sales Return");
    ASSERT_TRUE(w->LoadWindow("Sales Return", true, v.vchId));
    ASSERT_TRUE(uitest::activate(w.get()));
    auto typeQty = [&](const QString& qty) {
        w->msg->setFocus();
        w->gridController()->goTo(1, stock::ColQtyIn);
        ASSERT_EQ(QApplication::focusWidget(), w->txtfloat);
        w->txtfloat->selectAll();
        QTest::keyClicks(w->txtfloat, qty);
        QApplication::processEvents();
    };
    for (int scheme : {1, 2}) {
        SCOPED_TRACE(scheme == 1 ? "DOS-PRINT" : "FLEXI-PRINT");
        printing::closeGraphicPrintWindow();
        printing::closeTextPrintWindow();
        ASSERT_TRUE(uitest::activate(w.get()));
        w->cboInvScheme->setCurrentIndex(scheme);
        typeQty("240");
        prompts->clear();
        sink.jobs.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QApplication::processEvents();
        ASSERT_FALSE(prompts->texts().isEmpty());
        EXPECT_TRUE(prompts->last().startsWith("The Qty+ of line 1 (Item R1) takes back more than was charged"))
            << prompts->last().toStdString();
        EXPECT_TRUE(sink.jobs.isEmpty());
        EXPECT_FALSE(printing::graphicPrintWindow() && printing::graphicPrintWindow()->isVisible());
        EXPECT_FALSE(printing::textPrintWindow() && printing::textPrintWindow()->isVisible());
        EXPECT_EQ(w->msg->currentColumn(), int(stock::ColQtyIn));

        typeQty("12");
        prompts->clear();
        w->cmdPrint_Click();
        QApplication::processEvents();
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        if (scheme == 1) {
            ASSERT_TRUE(printing::textPrintWindow());
            EXPECT_TRUE(printing::textPrintWindow()->isVisible());
        } else {
            ASSERT_TRUE(printing::graphicPrintWindow());
            EXPECT_TRUE(printing::graphicPrintWindow()->isVisible());
        }
        EXPECT_EQ(printing::gBillPrint().DocumentTitle, "Credit Note");
        EXPECT_EQ(printing::gBillPrint().Qty[1], "12.00");
    }
    printing::closeGraphicPrintWindow();
    printing::closeTextPrintWindow();
}

// A stored return that sales bill S-71 draws 3,000.00 of, changed on screen
// to take back one unit or made Cash: Print (F6) shows the save's refusal and
// prints nothing; the return as stored prints.
TEST_P(ReturnPrintTest, TheWindowPrintsNoChangeOfADrawnOnReturnTheSaveRefuses)
{
    const qint64 sale = saleBill("S-71", QDate(2025, 4, 4), {{1, 24, 0, 250.75, 12, 0}});
    ASSERT_GT(sale, 0);
    const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{1, 20, 0, 250.75, 12, 0}});
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (?, 1, 'Sales Return', ?, 3000)",
            {sale, v.vchId});
    std::unique_ptr<stock::frmStockJournal> w(new stock::frmStockJournal);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    w->SetFormLayout(stock::SalesReturn);
    w->mEnumWinMode = stock::SalesReturn;
    w->setWindowTitle("Sales Return");
    ASSERT_TRUE(w->LoadWindow("Sales Return", true, v.vchId));
    ASSERT_TRUE(uitest::activate(w.get()));
    w->cboInvScheme->setCurrentIndex(1);
    auto typeQty = [&](const QString& qty) {
        w->msg->setFocus();
        w->gridController()->goTo(1, stock::ColQtyIn);
        ASSERT_EQ(QApplication::focusWidget(), w->txtfloat);
        w->txtfloat->selectAll();
        QTest::keyClicks(w->txtfloat, qty);
        QApplication::processEvents();
    };
    const QString held = "This credit note is set against sales bill S-71 (3000.00): it cannot be made smaller than "
                         "that or given to another party. Nothing was saved.";
    const struct {
        const char* what;
        std::function<void()> change, undo;
    } cases[] = {
        {"one unit taken back", [&] { typeQty("1"); }, [&] { typeQty("20"); }},
        {"made Cash", [&] { w->cboMOP->setCurrentIndex(0); }, [&] { w->cboMOP->setCurrentIndex(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        printing::closeTextPrintWindow();
        ASSERT_TRUE(uitest::activate(w.get()));
        c.change();
        printing::gBillPrint().InvNo.clear();
        prompts->clear();
        w->msg->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        QApplication::processEvents();
        EXPECT_EQ(prompts->texts(), QStringList{held});
        EXPECT_FALSE(printing::textPrintWindow() && printing::textPrintWindow()->isVisible());
        EXPECT_TRUE(printing::gBillPrint().InvNo.isEmpty()) << "nothing filled for the paper";
        c.undo();
    }
    // Back as stored, it prints.
    prompts->clear();
    w->cmdPrint_Click();
    QApplication::processEvents();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    ASSERT_TRUE(printing::textPrintWindow());
    EXPECT_TRUE(printing::textPrintWindow()->isVisible());
    EXPECT_EQ(printing::gBillPrint().Qty[1], "20.00");
    printing::closeTextPrintWindow();
}

// A credit note names the registration of the invoice it goes against, never
// one the customer's ledger took since: a return of goods sold while RAM
// MEDICALS was unregistered prints "GSTIN : Unregistered" after he
// registered, and one of goods sold to his first GSTIN prints that GSTIN after
// his ledger took another; on every layout, the FLEXI-PRINT page read back
// word by word.
TEST_P(ReturnPrintTest, ANotePrintsTheGstinOfItsInvoiceNotTheLedgersLaterOne)
{
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    const QString laterGstin = "32AAACR5055K2ZF";
    const struct Case {
        const char* what;
        qint64 item;
        QString billGstin, ledgerAtBill, ledgerLater, printed;
    } cases[] = {
        {"sold while unregistered", 1, "", "", kNoteCustomerGstin, "Unregistered"},
        {"sold to his first GSTIN", 2, kNoteCustomerGstin, kNoteCustomerGstin, laterGstin, kNoteCustomerGstin},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 200", {c.ledgerAtBill});
        ASSERT_GT(saleBill(QStringLiteral("S-8%1").arg(++n), QDate(2025, 4, 3), {{c.item, 10, 0, 120, 12, 0}},
                           c.billGstin),
                  0);
        db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 200", {c.ledgerLater});
        // Keyed as the window keys it: the party's GSTIN as his ledger holds it now.
        const stock::Voucher v = saveVoucher(stock::SalesReturn, "B1", {{c.item, 2, 0, 120, 12, 0}});
        EXPECT_EQ(db::toText(db.scalar("SELECT PARTYGSTIN FROM tblStockJournal WHERE VchID = ?", {v.vchId})).trimmed(),
                  c.billGstin);
        for (const auto& [scheme, page] : printedOnEveryLayout(v)) {
            const std::string where = scheme.toStdString() + "\n" + page.toStdString();
            const QString flat = page.simplified();
            EXPECT_TRUE(flat.contains("GSTIN : " + c.printed)) << where;
            EXPECT_FALSE(flat.contains(c.ledgerLater)) << where;
        }
        ASSERT_FALSE(pages.empty());
        bool named = false;
        for (const testpdf::Word& w : pages.front().words) {
            EXPECT_NE(w.text, c.ledgerLater);
            if (w.text == c.printed && pages.front().lineOf(w).contains("GSTIN")) named = true;
        }
        EXPECT_TRUE(named) << pages.front().joined().toStdString();
    }
}
