// A saved tax invoice printed on every built-in sales layout (the page
// printer's PDF read back, the dot-matrix bytes decoded): the footer names
// every figure from the lines' value to the Bill Amount and on to the amount
// payable, the figures with their signs add up to the printed totals, and the
// totals are what the books charge the party.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "printing/AmountInWords.h"
#include "printing/BillFillers.h"
#include "printing/BuiltInLayouts.h"
#include "printing/Cp1252.h"
#include "printing/GraphicScheme.h"
#include "printing/TemplateModel.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/RawPrinter.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/frmWindowsPrint.h"
#include "sales/SalesCreditNotes.h"
#include "sales/SalesPrintLines.h"
#include "sales/SalesSaveFixture.h"
#include "tests/printing/PdfWords.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>
#include <numeric>

using namespace sales;

namespace {

// What a dot-matrix page shows: the printer's commands taken out.
QString escpPlainText(const QByteArray& s)
{
    QByteArray out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0x1b && i + 1 < s.size()) {
            const char k = s[i + 1];
            i += (k == 'W' || k == 't' || k == 'C' || k == 'x' || k == 'k' || k == '-') ? 2 : 1;
        } else if (c == '\n' || c == '\f' || c >= 0x20) {
            out += char(c);
        }
    }
    return QString::fromLatin1(out);
}

// The footer as printed: each caption and its figure below the tax table's
// heading, in the order printed; the bracketed (included) figures apart.
struct PrintedFooter {
    QVector<std::pair<QString, double>> terms;
    QHash<QString, double> included;
    QStringList tableRows;   // the rows of the tax table (rate first)
    double at(const QString& caption) const
    {
        for (const auto& [c, v] : terms)
            if (c == caption) return v;
        return std::nan("");
    }
};

PrintedFooter readFooter(const QString& page)
{
    PrintedFooter f;
    static const QRegularExpression row("([A-Za-z/]+(?: [A-Za-z/]+)*)\\s+:\\s+(\\(?)(-?[0-9]+\\.[0-9]{2})\\)?(?![0-9])");
    static const QRegularExpression rateRow("^\\s*(\\d+(\\.\\d+)?)\\s+-?\\d+\\.\\d\\d");
    bool inFooter = false;
    for (const QString& line : page.split(u'\n')) {
        if (line.contains(QRegularExpression("^\\s*Tax%\\s+Taxable"))) inFooter = true;
        if (!inFooter) continue;
        if (line.contains(QLatin1String("In words"))) break;
        if (rateRow.match(line).hasMatch()) f.tableRows << line.simplified();
        for (auto it = row.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            if (m.captured(2).isEmpty()) f.terms.push_back({m.captured(1), m.captured(3).toDouble()});
            else f.included.insert(m.captured(1), m.captured(3).toDouble());
        }
    }
    return f;
}

} // namespace

class BillFooterTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medical Distributors";
        gLogin().gCompanyAddress = "14/220 Market Road\r\nKochi 682018";
        gSettings().gMyGstin = "32AAACS1234F1Z5";
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        calc.roundOffMode = 1;
        calc.roundOffBlock = 0.5;
        for (int i = 1; i <= 45; ++i) {
            addItem(i, QStringLiteral("W%1").arg(i));
            addBatch(i, i, "B1", QDate(2027, 6, 30), 500000);
        }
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

    // One line: quantity, free, rate, GST % (IGST when inter-state), cess %.
    static void line(LineTable& t, int item, double qty, double free, double rate, double gst, double cess,
                     bool interState, double discPer = 0)
    {
        const int r = t.rowCount() - 1;
        t.setItemId(r, item);
        for (auto [c, v] : std::vector<std::pair<int, QString>>{
                 {ColSlNo, QString::number(r)}, {ColItemCode, QStringLiteral("W%1").arg(item)},
                 {ColItemName, QStringLiteral("Item W%1").arg(item)}, {ColBatch, "B1"}, {ColExpiry, "30/Jun/27"},
                 {ColQty, QString::number(qty)}, {ColFree, free ? QString::number(free) : QString()},
                 {ColRate, QString::number(rate)}, {ColPtr, "45"}, {ColMrp, QString::number(rate * 2)},
                 {ColPRate, "40"}, {ColQoh, "500000"}, {ColRateIncl, "No"},
                 {ColCgstPer, interState ? "0" : QString::number(gst / 2)},
                 {ColSgstPer, interState ? "0" : QString::number(gst / 2)},
                 {ColIgstPer, interState ? QString::number(gst) : "0"}, {ColCessPer, QString::number(cess)},
                 {ColFcPer, "0"}, {ColDiscPer, discPer ? QString::number(discPer) : QString()}})
            t.setCell(r, c, v);
        t.addRow();
    }

    // The bill as the sales window hands it to the printer.
    // A bill of 8 lines with every footer term, saved: free goods, discounts,
    // cess and flood cess (a buyer without a GSTIN in Kerala), freight, cash
    // discount, round off and credit note CN/7 of 900.00 set against it.
    void saveBillWithEveryFooterTerm(SalesBillHeader& h, MemoryLineTable& t)
    {
        putCreditNote(200, 77, 900, "CN/7");
        h.party = "RAM MEDICALS";
        h.partyGstin = "";
        h.cashDisc = 125.5;
        h.otherExp = 375;
        h.creditNote = 900;
        for (int i = 1; i <= 8; ++i) {
            line(t, i, 40 + i, i % 2 ? 5 : 0, 97.35 + i, i % 3 ? 12 : 5, 1, false, i % 4 ? 0 : 5);
            t.setCell(t.rowCount() - 2, ColFcPer, "1");
        }
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    }
    static printing::SalesBillData printDataOf(const SalesBillHeader& h, const LineTable& t)
    {
        printing::SalesBillData d;
        d.vchType = h.vchType;
        d.internalId = h.invId;
        d.caption = "Sales";
        d.modeOfPayment = h.mopText();
        d.billDate = h.billDate;
        d.vchNo = h.vchNo;
        d.partyName = h.party;
        d.partyLedgerId = h.partyId;
        d.partyGstin = h.partyGstin;
        d.placeOfSale = h.stateId == 29 ? "Karnataka (29)" : "Kerala (32)";
        d.billAmount = h.balance;
        d.discount = h.discount;
        d.otherExpense = h.otherExp;
        d.taxableAmount = h.taxable;
        d.nonTaxable = h.nonTaxable;
        d.taxAmount = h.taxAmount;
        d.creditNote = h.creditNote;
        d.cessOnTax = h.cessOnTaxTotal;
        d.roundOff = h.roundOff;
        d.cgstTotal = h.cgstTot;
        d.sgstTotal = h.sgstTot;
        d.igstTotal = h.igstTot;
        d.cashDiscount = h.cashDisc;
        d.floodCessTot = h.floodCessTot;
        d.billType = h.billType;
        d.taxMode = sales::taxModeText(h.taxMode);
        d.lines = sales::billPrintLines(t);
        return d;
    }

    // The printed page of every built-in sales layout, by its name.
    std::vector<std::pair<QString, QString>> printedOnEveryLayout(const printing::SalesBillData& bill)
    {
        std::vector<std::pair<QString, QString>> out;
        for (const char* scheme : {"INVOICE-DEFAULT", "RETAIL-WINDOWS", "WHOLESALE-WINDOWS", "FLEXI-PRINT"}) {
            printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
            printing::BillPrintOptions o;
            o.autoPrint = true;
            o.printToFile = tmp->filePath(QString::fromLatin1(scheme) + ".pdf");
            printing::PrintBillGraphic(QString::fromLatin1(scheme) + "-Sales", o);
            // The footer's block stands clear of the amount in words below it.
            const std::vector<testpdf::Page> pages = testpdf::readPdf(o.printToFile);
            const testpdf::Word *payable = nullptr, *words = nullptr;
            if (!pages.empty())
                for (const testpdf::Word& w : pages.back().words) {
                    if (w.text == "Payable") payable = &w;
                    if (w.text == "Only") words = &w;
                }
            EXPECT_TRUE(payable && words && payable->y1 <= words->y0) << scheme;
            QProcess p;
            p.start("pdftotext", {"-layout", o.printToFile, "-"});
            p.waitForFinished(20000);
            out.emplace_back(scheme, QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC));
        }
        for (const char* scheme : {"RETAIL-FAST", "WHOLESALE-FAST"}) {
            printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
            sink.jobs.clear();
            printing::BillPrintOptions o;
            o.autoPrint = true;
            printing::PrintBillText(QString::fromLatin1(scheme) + "-Sales", o);
            out.emplace_back(scheme, sink.jobs.isEmpty() ? QString() : escpPlainText(sink.jobs.back().data));
        }
        return out;
    }

    // The party's postings (debit less credit): of this bill, or all of them.
    double partyPosting(qint64 party, qint64 invId = 0)
    {
        if (invId == 0)
            return db::toDouble(
                db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ?", {party}));
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ? "
                                      "AND TrType = 'Sales' AND RefNo = ?",
                                      {party, invId}));
    }

    // The footer's figures on every layout: the terms add to the Bill Amount,
    // the Bill Amount and what follows to the payable; both are the books'.
    void checkEveryLayout(const printing::SalesBillData& bill, double billPosting, double partyOwes,
                          const std::vector<QString>& named)
    {
        for (const auto& [scheme, page] : printedOnEveryLayout(bill)) {
            const std::string where = scheme.toStdString() + "\n" + page.toStdString();
            const PrintedFooter f = readFooter(page);
            ASSERT_GE(f.terms.size(), 3) << where;
            double sum = 0;
            int i = 0;
            for (; i < f.terms.size() && f.terms[i].first != "Bill Amount"; ++i) sum += f.terms[i].second;
            ASSERT_LT(i, f.terms.size()) << where;
            const double billAmount = f.terms[i].second;
            EXPECT_NEAR(sum, billAmount, 0.005) << where;
            for (++i; i < f.terms.size() && f.terms[i].first != "Amount Payable"; ++i) sum += f.terms[i].second;
            ASSERT_LT(i, f.terms.size()) << where;
            EXPECT_NEAR(sum, f.terms[i].second, 0.005) << where;
            EXPECT_DOUBLE_EQ(billAmount, billPosting) << where;
            EXPECT_NEAR(f.terms[i].second, partyOwes, 0.005) << where;
            for (const QString& c : named) EXPECT_FALSE(std::isnan(f.at(c))) << c.toStdString() << " " << where;
            // The tax table's value per rate adds to the taxable value.
            double perRate = 0;
            for (const QString& r : f.tableRows) perRate += r.split(' ').at(1).toDouble();
            EXPECT_NEAR(perRate, f.at("Taxable Value"), 0.005) << where;
            // The discounts are named once, as inside the values.
            const double discount = std::accumulate(bill.lines.begin(), bill.lines.end(), bill.discount,
                                                    [](double s, const printing::SalesBillLine& l) { return s + l.discAmt; });
            if (discount > 0) {
                EXPECT_NEAR(f.included.value("Discount Included"), discount, 0.005) << where;
            }
            EXPECT_TRUE(std::isnan(f.at("Discount"))) << where;
        }
    }

    printing::MemoryRawPrinter sink;
};

namespace {
// A sales layout as a shop saved it before the footer block named every
// figure: the tax table narrow on the left, the taxable value, the taxes,
// discount and round off in a column on the right, the Bill Amount under
// them and the amount in words higher up.
QString layoutSavedBefore(const QString& seedName)
{
    QStringList pieces = printing::builtInLayout("Sales", seedName).text.split(QChar(printing::kRecordSep));
    auto change = [&](const char* key, const std::function<void(printing::NodeRecord&)>& f) {
        for (QString& p : pieces) {
            if (printing::NodeRecord::fields(p).value(0) != QLatin1String(key)) continue;
            printing::NodeRecord r = printing::NodeRecord::parse(p);
            f(r);
            p = r.toText();
        }
    };
    change("TaxSplit", [](printing::NodeRecord& r) { r.width = 4.3; });
    double y = 8.85;
    for (const auto& [key, caption] : {std::pair{"TaxableAmount", "Taxable Value : "}, {"CGSTTotal", "CGST : "},
                                       {"SGSTTotal", "SGST : "}, {"IGSTTotal", "IGST : "}, {"CessOnTax", "Cess : "},
                                       {"Discount", "Discount : "}, {"RoundOff", "Round Off : "}}) {
        change(key, [&, caption = caption](printing::NodeRecord& r) {
            r.printed = true;
            r.top = y;
            r.left = 4.8;
            r.width = 3;
            r.caption = QString::fromLatin1(caption);
        });
        y += 0.135;
    }
    change("BillAmount", [](printing::NodeRecord& r) { r.printed = true; });
    change("Inwords", [](printing::NodeRecord& r) { r.top = 10.15; });
    change("AuthorisedSignature", [](printing::NodeRecord& r) { r.top = 10.75; });
    change("Footer1", [](printing::NodeRecord& r) { r.top = 10.45; });
    return pieces.join(QChar(printing::kRecordSep));
}
} // namespace

// A layout the shop saved before the footer block, and a seed an earlier
// Restore wrote: the saved layout prints one Taxable Value and one Bill
// Amount, the same figures as the built-in layout, and keeps them (the file
// is brought up once); Restore gives this release's layout.
TEST_P(BillFooterTest, ALayoutSavedBeforeTheFooterPrintsOneSetOfFigures)
{
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "RAM MEDICALS";
    h.partyGstin = "32AAACR5055K1ZG";
    h.cashDisc = 3513.14;
    h.otherExp = 1750;
    MemoryLineTable t(1);
    for (int i = 1; i <= 14; ++i) line(t, i, 150 + i, i % 4 ? 0 : 10, 1187.65 + i, i % 2 ? 12 : 5, 0, true, i % 3 ? 0 : 4);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    const auto builtIn = printedOnEveryLayout(bill);
    const QStringList saved{"INVOICE-DEFAULT", "RETAIL-WINDOWS", "WHOLESALE-WINDOWS"};
    QString error;
    for (const QString& scheme : saved)
        ASSERT_TRUE(printing::writeSchemeBytes(printing::schemeFilePath(gLogin().gCompanyDb, scheme + "-Sales"),
                                               printing::cp1252::encode(layoutSavedBefore(scheme + ".txt")), &error))
            << error.toStdString();
    const auto shop = printedOnEveryLayout(bill);
    ASSERT_EQ(shop.size(), builtIn.size());
    for (size_t i = 0; i < shop.size(); ++i) {
        if (!saved.contains(shop[i].first)) continue;
        const QString& page = shop[i].second;
        const std::string where = shop[i].first.toStdString() + "\n" + page.toStdString();
        EXPECT_EQ(page.count("Taxable Value"), 1) << where;
        EXPECT_EQ(page.count("Bill Amount"), 1) << where;
        EXPECT_FALSE(page.contains(QRegularExpression("Discount\\s+:\\s+3513"))) << where;
        EXPECT_EQ(readFooter(page).terms, readFooter(builtIn[i].second).terms) << where;
        // Brought up once: the file itself now holds the footer block alone.
        QByteArray bytes;
        ASSERT_TRUE(printing::readSchemeBytes(printing::schemeFilePath(gLogin().gCompanyDb, shop[i].first + "-Sales"),
                                              &bytes, &error));
        QString text = printing::cp1252::decode(bytes);
        EXPECT_FALSE(printing::upgradeSavedFooter("Sales", &text)) << "nothing left to bring up";
    }

    // An old seed left by an earlier Restore: Restore gives this release's layout.
    const QString seed = QDir(printing::seedFolder()).filePath("INVOICE-DEFAULT.txt");
    ASSERT_TRUE(printing::writeSchemeBytes(seed, printing::cp1252::encode(layoutSavedBefore("INVOICE-DEFAULT.txt")),
                                           &error));
    printing::GraphicScheme g;
    ASSERT_TRUE(g.loadPrintTemplate("INVOICE-DEFAULT-Sales", true));
    EXPECT_EQ(g.schemeText(), printing::fillCompanyPlaceholders(
                                  printing::builtInLayout("Sales", "INVOICE-DEFAULT.txt").text, gLogin().gCompanyName,
                                  gLogin().gCompanyAddress));
}

// What a GST document must say, on every layout: whether tax is payable on
// reverse charge; an export or SEZ supply with or without payment of IGST as
// the bill holds it, a zero-rated supply being a tax invoice even without
// tax; a bill of nil-rated goods only titled a bill of supply; tax on MRP as
// its central and state halves, adding up as before.
TEST_P(BillFooterTest, GstDeclarationsTitleAndTaxOnMrpHalvesOnEveryLayout)
{
    const QString reverse = "Whether tax is payable on reverse charge : No";
    const struct Case {
        const char* name;
        const char* billType;
        TaxMode mode;
        bool interState;
        double gst;
        QString declaration;   // "" none beyond the reverse charge
        QString title;
    } cases[] = {
        {"export with IGST", "Export With pay", TaxMode::GST, true, 12, "Supply meant for export on payment of IGST",
         "Tax Invoice"},
        {"export under bond", "Export Withpout Pay", TaxMode::GST, true, 0,
         "Supply meant for export under bond or letter of undertaking without payment of IGST", "Tax Invoice"},
        {"export of older data", "EXPORT", TaxMode::GST, true, 0,
         "Supply meant for export under bond or letter of undertaking without payment of IGST", "Tax Invoice"},
        {"SEZ with IGST", "Special Economic Zone", TaxMode::GST, true, 12,
         "Supply meant for SEZ unit or SEZ developer for authorised operations on payment of IGST", "Tax Invoice"},
        {"SEZ under bond", "Special Economic Zone", TaxMode::GST, true, 0,
         "Supply meant for SEZ unit or SEZ developer for authorised operations under bond or letter of undertaking "
         "without payment of IGST",
         "Tax Invoice"},
        {"nil-rated only", "Regular Sales", TaxMode::GST, false, 0, "", "Bill of Supply"},
        {"tax on MRP", "Regular Sales", TaxMode::TaxOnMRP, false, 12, "", "Tax Invoice"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = QString::number(++n);
        h.invId = 0;
        h.partyGstin = c.interState ? "29AAACR5055K1Z3" : "32AAACR5055K1ZG";
        h.stateId = c.interState ? 29 : 32;
        h.billType = c.billType;
        h.taxMode = c.mode;
        MemoryLineTable t(1);
        for (int i = 1; i <= 5; ++i) {
            line(t, i, 10 + i, 0, 101.37 + i, c.gst, 0, c.interState);
            if (c.mode == TaxMode::TaxOnMRP) {
                // Tax on MRP holds the whole GST in one column.
                const int r = t.rowCount() - 2;
                t.setCell(r, ColCgstPer, QString::number(c.gst));
                t.setCell(r, ColSgstPer, "0");
            }
        }
        ASSERT_TRUE(saveBill(h, t)) << c.name << " " << prompts->last().toStdString();
        const printing::SalesBillData bill = printDataOf(h, t);
        const double posting = partyPosting(200, h.invId);
        for (const auto& [scheme, page] : printedOnEveryLayout(bill)) {
            const std::string where = std::string(c.name) + " " + scheme.toStdString() + "\n" + page.toStdString();
            const QString flat = page.simplified();
            EXPECT_TRUE(flat.contains(reverse)) << where;
            if (!c.declaration.isEmpty()) {
                EXPECT_TRUE(flat.contains(c.declaration)) << where;
            }
            EXPECT_EQ(flat.contains("Supply meant for"), !c.declaration.isEmpty()) << where;
            EXPECT_TRUE(page.contains(c.title)) << where;
            if (c.title == "Bill of Supply") {
                EXPECT_FALSE(page.contains("Tax Invoice")) << where;
            } else {
                EXPECT_FALSE(page.contains("Bill of Supply")) << where;
            }
            const PrintedFooter f = readFooter(page);
            double sum = 0;
            int i = 0;
            for (; i < f.terms.size() && f.terms[i].first != "Bill Amount"; ++i) sum += f.terms[i].second;
            ASSERT_LT(i, f.terms.size()) << where;
            EXPECT_NEAR(sum, f.terms[i].second, 0.005) << where;
            EXPECT_NEAR(f.terms[i].second, posting, 0.005) << where;
            if (c.mode == TaxMode::TaxOnMRP) {
                EXPECT_FALSE(std::isnan(f.at("SGST"))) << where;
                EXPECT_NEAR(f.at("CGST"), f.at("SGST"), 0.011) << where;
                EXPECT_NEAR(f.at("CGST") + f.at("SGST"), h.taxAmount, 0.005) << where;
            }
        }
    }
}

// 45 lines to another state: 12 % with free goods and cess, 5 %, nil-rated,
// and an invoice discount of 2.5 %.
TEST_P(BillFooterTest, InterStateBillWithFreeGoodsNilRateAndDiscountAddsUp)
{
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "RAM MEDICALS";
    h.partyGstin = "29AAACR5055K1Z3";
    h.stateId = 29;
    h.discPer = 2.5;
    MemoryLineTable t(1);
    for (int i = 1; i <= 45; ++i) {
        switch (i % 3) {
        case 0: line(t, i, 1000, 100, 892.85 + i / 100.0, 12, 1, true, 5); break;
        case 1: line(t, i, 875, 0, 1142.86 + i / 100.0, 5, 0, true); break;
        default: line(t, i, 2500, 0, 980.4 + i / 100.0, 0, 0, true); break;
        }
    }
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    double free = 0, nil = 0;
    for (const auto& l : bill.lines) {
        free += l.freeQty;
        if (l.igstPer == 0) nil += l.taxableAmt;
    }
    ASSERT_GT(free, 0);
    ASSERT_GT(nil, 1000000);
    const double posting = partyPosting(200, h.invId);
    ASSERT_GT(posting, 10000000);
    checkEveryLayout(bill, posting, partyPosting(200),
                     {"Taxable Value", "Less Free Goods", "IGST", "Cess", "Round Off"});
    // The nil-rated value has a row of its own in the tax table.
    printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
    EXPECT_TRUE(printing::gBillPrint().TaxSplit.contains(QRegularExpression(
        "\\n0 +" + QRegularExpression::escape(QString::number(nil, 'f', 2)) + " ")))
        << printing::gBillPrint().TaxSplit.toStdString();
}

// 12 local lines with a cash discount, freight and a credit note set against
// the bill: the payable is what the party's ledger then holds.
TEST_P(BillFooterTest, LocalBillWithCashDiscountFreightAndCreditNoteAddsUp)
{
    // The credit note already in the party's ledger.
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, RefNo, Optional) "
            "VALUES (900, 1, 'Credit Note', ?, 200, 5, 0, 25000, 77, 0), (900, 1, 'Credit Note', ?, 5, 200, 25000, 0, 77, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 1)});
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "RAM MEDICALS";
    h.partyGstin = "32AAACR5055K1ZG";
    h.cashDisc = 12500;
    h.otherExp = 3750;
    h.creditNote = 25000;
    MemoryLineTable t(1);
    for (int i = 1; i <= 12; ++i) line(t, i, 250 + i, 0, 987.65 + i, i % 2 ? 12 : 5, 0, false);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    const double posting = partyPosting(200, h.invId);
    EXPECT_NEAR(partyPosting(200), posting - 25000, 0.005);
    checkEveryLayout(bill, posting, partyPosting(200),
                     {"CGST", "SGST", "Other Expense/Freight", "Less Cash Discount", "Less Credit Note"});
    printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
    const PrintedFooter f = readFooter(printing::gBillPrint().TaxSplit);
    EXPECT_DOUBLE_EQ(f.at("Other Expense/Freight"), 3750);
    EXPECT_DOUBLE_EQ(f.at("Less Cash Discount"), -12500);
    EXPECT_DOUBLE_EQ(f.at("Less Credit Note"), -25000);
}

// A cash bill that sets part of the party's credit note against it: the
// printed payable is the cash the books take for the bill, the rest of the
// note stays the party's; the same note is then refused on the next bill.
TEST_P(BillFooterTest, CashBillWithACreditNotePrintsTheCashTheBooksTake)
{
    putCreditNote(200, 77, 1500, "CN/7");
    SalesBillHeader h = header("Sales", 0, 200);
    h.party = "RAM MEDICALS";
    h.creditNote = 1000;
    MemoryLineTable t(1);
    for (int i = 1; i <= 3; ++i) line(t, i, 10 + i, 0, 97.35 + i, 12, 0, false);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    const auto cash = [&](const char* which) {
        return db::toDouble(db.scalar(QString("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE "
                                              "DrLID = 3 AND TrType = 'Sales' AND RefNo = ? AND %1").arg(which),
                                      {h.invId}));
    };
    // What the bill charges (sale and tax), and what the cash takes in the end.
    checkEveryLayout(bill, cash("CrLID <> 200"), cash("1 = 1"), {"CGST", "SGST", "Less Credit Note"});
    EXPECT_NEAR(cash("1 = 1"), h.balance - 1000, 0.005);
    EXPECT_NEAR(partyPosting(200), -500, 0.005);
    // 600 more is above the 500 that stands.
    SalesBillHeader next = header("Sales", 0, 200);
    next.party = "RAM MEDICALS";
    next.creditNote = 600;
    MemoryLineTable n(1);
    line(n, 1, 20, 0, 97.35, 12, 0, false);
    prompts->clear();
    EXPECT_FALSE(saveBill(next, n));
    EXPECT_EQ(prompts->last(), sales::creditAboveStandingText(600, "RAM MEDICALS", 500));
}

// 3,000.00 of a 7,325.50 note set against a credit bill: every layout prints
// the Bill Amount less the 3,000.00, and that is what the party's ledger
// holds with the 4,325.50 still standing for his later bills; the next bill
// draws the rest and prints what the ledger then holds.
TEST_P(BillFooterTest, ACreditNoteUsedInPartPrintsWhatTheBillDrawsOnEveryLayout)
{
    putCreditNote(200, 77, 7325.50, "CN/7");
    auto save = [&](const QString& no, double creditNote, int qty) {
        SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = no;
        h.party = "RAM MEDICALS";
        h.partyGstin = "32AAACR5055K1ZG";
        h.creditNote = creditNote;
        MemoryLineTable t(1);
        for (int i = 1; i <= 4; ++i) line(t, i, qty + i, 0, 987.65 + i, i % 2 ? 12 : 5, 0, false);
        EXPECT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        return printDataOf(h, t);
    };
    const printing::SalesBillData first = save("SK/1", 3000, 20);
    const double standing = sales::partyCredit(db, 200, "Sales", 0).standing();
    EXPECT_DOUBLE_EQ(standing, 4325.50);
    EXPECT_NEAR(partyPosting(200), first.billAmount - 3000 - 4325.50, 0.005);
    checkEveryLayout(first, partyPosting(200, first.internalId), partyPosting(200) + standing,
                     {"CGST", "SGST", "Less Credit Note"});

    const printing::SalesBillData second = save("SK/2", 4325.50, 5);
    EXPECT_DOUBLE_EQ(sales::partyCredit(db, 200, "Sales", 0).standing(), 0);
    // All of the note drawn: the ledger is what the two bills leave to pay.
    EXPECT_NEAR(partyPosting(200), (first.billAmount - 3000) + (second.billAmount - 4325.50), 0.005);
    checkEveryLayout(second, partyPosting(200, second.internalId), partyPosting(200) - (first.billAmount - 3000),
                     {"CGST", "SGST", "Less Credit Note"});
}

// A credit note above the bill handed to the printer (10,000.00 on a bill of
// 2,550.00) is set against the bill only up to it: no layout prints a
// negative Amount Payable.
TEST_P(BillFooterTest, ACreditNoteAboveTheBillNeverPrintsANegativePayable)
{
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "RAM MEDICALS";
    h.creditNote = 10000;
    MemoryLineTable t(1);
    line(t, 1, 1, 0, 2550, 0, 0, false);
    recalcBill(h, t, calc);
    ASSERT_DOUBLE_EQ(h.balance, 2550);
    printing::SalesBillData bill = printDataOf(h, t);
    bill.payableAmount = "-7450";
    for (const auto& [scheme, page] : printedOnEveryLayout(bill)) {
        const std::string where = scheme.toStdString() + "\n" + page.toStdString();
        const PrintedFooter f = readFooter(page);
        EXPECT_DOUBLE_EQ(f.at("Bill Amount"), 2550) << where;
        EXPECT_DOUBLE_EQ(f.at("Less Credit Note"), -2550) << where;
        EXPECT_DOUBLE_EQ(f.at("Amount Payable"), 0) << where;
        EXPECT_FALSE(page.contains("7450")) << where;
    }
    EXPECT_EQ(printing::gBillPrint().PayableAmount, "0.00");
    EXPECT_EQ(printing::gBillPrint().CreditNote, "2550.00");
}

// Tax on MRP to an unregistered buyer, at rates that include every tax (GST,
// cess and flood cess), some lines with a discount: the printed footer still
// makes the Bill Amount and the party's posting.
TEST_P(BillFooterTest, InclusiveRatesWithCessAndFloodCessAddUp)
{
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "WALK IN";
    h.partyGstin = "";
    h.taxMode = TaxMode::TaxOnMRP;
    MemoryLineTable t(1);
    for (int i = 1; i <= 9; ++i) {
        line(t, i, 3 + i, 0, 97.35 + i * 1.07, i % 3 ? 12 : 18, i % 2 ? 12 : 0, false, i % 4 ? 0 : 5);
        const int r = t.rowCount() - 2;
        t.setCell(r, ColRateIncl, "Yes");
        t.setCell(r, ColFcPer, "1");
    }
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    ASSERT_GT(bill.floodCessTot, 0);
    checkEveryLayout(bill, partyPosting(200, h.invId), partyPosting(200), {"CGST", "SGST", "Cess", "Flood Cess"});
}

// A bill whose footer has 13 rows (free goods, cess and flood cess, freight,
// cash discount, round off, a credit note and a discount): on every graphic
// layout the footer's declarations stand clear of the amount in words below
// them, no word printed over another, and the words read the Bill Amount.
TEST_P(BillFooterTest, ThirteenFooterRowsKeepTheDeclarationsClearOfTheAmountInWords)
{
    SalesBillHeader h = header("Sales", 1, 200);
    MemoryLineTable t(1);
    ASSERT_NO_FATAL_FAILURE(saveBillWithEveryFooterTerm(h, t));
    const printing::SalesBillData bill = printDataOf(h, t);
    printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
    const PrintedFooter footer = readFooter(printing::gBillPrint().TaxSplit);
    ASSERT_EQ(footer.terms.size() + footer.included.size(), 13) << printing::gBillPrint().TaxSplit.toStdString();
    const QString words = printing::BillAmountInWords(h.balance).simplified();
    for (const char* scheme : {"INVOICE-DEFAULT", "RETAIL-WINDOWS", "WHOLESALE-WINDOWS", "FLEXI-PRINT"}) {
        printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
        printing::BillPrintOptions o;
        o.autoPrint = true;
        o.printToFile = tmp->filePath(QString::fromLatin1(scheme) + "-13.pdf");
        printing::PrintBillGraphic(QString::fromLatin1(scheme) + "-Sales", o);
        const std::vector<testpdf::Page> pages = testpdf::readPdf(o.printToFile);
        ASSERT_FALSE(pages.empty()) << scheme;
        const testpdf::Page& page = pages.back();
        const testpdf::Word *charge = nullptr, *only = nullptr;
        for (const testpdf::Word& w : page.words) {
            if (w.text == "charge") charge = &w;
            if (w.text == "Only") only = &w;
        }
        ASSERT_TRUE(charge && only) << scheme << " " << page.joined().toStdString();
        // The words' line holds the amount in words and nothing else.
        QStringList line;
        double top = 1e9;
        for (const testpdf::Word& w : page.words)
            if (qAbs(w.midY() - only->midY()) <= (only->y1 - only->y0) / 2) {
                line << w.text;
                top = qMin(top, w.y0);
            }
        EXPECT_EQ(line.join(' ').simplified(), words) << scheme;
        EXPECT_LE(charge->y1, top) << scheme << ": the reverse-charge line runs into the words";
        // No word is printed over another.
        for (size_t i = 0; i < page.words.size(); ++i)
            for (size_t j = i + 1; j < page.words.size(); ++j) {
                const testpdf::Word &a = page.words[i], &b = page.words[j];
                const double dx = qMin(a.x1, b.x1) - qMax(a.x0, b.x0), dy = qMin(a.y1, b.y1) - qMax(a.y0, b.y0);
                EXPECT_FALSE(dx > 0.5 && dy > 0.5) << scheme << ": \"" << a.text.toStdString() << "\" over \""
                                                   << b.text.toStdString() << "\"";
            }
    }
}

// A footer block of every term and five tax rates on the graphic layouts:
// printed in the type of a short bill's block (never shrunk out of reading),
// clear of the words below it and within the page; where the last sheet of
// items has no room for it, on a sheet of its own, every sheet numbered.
TEST_P(BillFooterTest, ALongFooterBlockKeepsItsTypeOnEveryGraphicLayout)
{
    auto printed = [&](const printing::SalesBillData& bill, const char* scheme, const QString& name) {
        printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
        printing::BillPrintOptions o;
        o.autoPrint = true;
        o.printToFile = tmp->filePath(QString::fromLatin1(scheme) + name + ".pdf");
        printing::PrintBillGraphic(QString::fromLatin1(scheme) + "-Sales", o);
        return testpdf::readPdf(o.printToFile);
    };
    auto payable = [](const std::vector<testpdf::Page>& pages) -> const testpdf::Word* {
        for (const testpdf::Page& p : pages)
            for (const testpdf::Word& w : p.words)
                if (w.text == "Payable") return &w;
        return nullptr;
    };
    SalesBillHeader shortBill = header("Sales", 1, 200);
    shortBill.party = "RAM MEDICALS";
    shortBill.partyGstin = "32AAACR5055K1ZG";
    MemoryLineTable st(1);
    line(st, 1, 10, 0, 97.35, 12, 0, false);
    ASSERT_TRUE(saveBill(shortBill, st)) << prompts->last().toStdString();
    const printing::SalesBillData small = printDataOf(shortBill, st);

    putCreditNote(200, 77, 900, "CN/7");
    SalesBillHeader h = header("Sales", 1, 200);
    h.party = "RAM MEDICALS";
    h.partyGstin = "";
    h.cashDisc = 125.5;
    h.otherExp = 375;
    h.creditNote = 900;
    MemoryLineTable t(1);
    const double rates[] = {0, 5, 12, 18, 28};
    for (int i = 1; i <= 10; ++i) {
        line(t, i, 40 + i, i % 2 ? 5 : 0, 97.35 + i, rates[i % 5], i % 5 ? 1 : 0, false, i % 4 ? 0 : 5);
        t.setCell(t.rowCount() - 2, ColFcPer, i % 5 ? "1" : "0");
    }
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    const printing::SalesBillData bill = printDataOf(h, t);
    printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
    const int blockLines = int(printing::gBillPrint().TaxSplit.count('\n')) + 1;
    ASSERT_GE(blockLines, 15) << printing::gBillPrint().TaxSplit.toStdString();
    const QString words = printing::BillAmountInWords(h.balance).simplified();
    for (const char* scheme : {"INVOICE-DEFAULT", "RETAIL-WINDOWS", "WHOLESALE-WINDOWS", "FLEXI-PRINT"}) {
        const std::vector<testpdf::Page> reference = printed(small, scheme, "-short");
        const std::vector<testpdf::Page> pages = printed(bill, scheme, "-long");
        const testpdf::Word* a = payable(reference);
        const testpdf::Word* b = payable(pages);
        ASSERT_TRUE(a && b) << scheme;
        EXPECT_GE(b->y1 - b->y0, (a->y1 - a->y0) * 0.99) << scheme << ": the block's type is shrunk";
        ASSERT_FALSE(pages.empty());
        for (size_t i = 0; i < pages.size(); ++i) {
            const testpdf::Page& page = pages[i];
            if (pages.size() > 1) {
                EXPECT_TRUE(page.joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
                    << scheme << " sheet " << i + 1 << "\n" << page.joined().toStdString();
            }
            for (const testpdf::Word& w : page.words) {
                EXPECT_LE(w.y1, page.height - 0.2 * 72 + 0.5) << scheme << " " << w.text.toStdString();
                EXPECT_LE(w.x1, page.width - 0.4 * 72 + 0.5) << scheme << " " << w.text.toStdString();
            }
            // No word is printed over another.
            for (size_t x = 0; x < page.words.size(); ++x)
                for (size_t y = x + 1; y < page.words.size(); ++y) {
                    const testpdf::Word &p = page.words[x], &q = page.words[y];
                    const double dx = qMin(p.x1, q.x1) - qMax(p.x0, q.x0), dy = qMin(p.y1, q.y1) - qMax(p.y0, q.y0);
                    EXPECT_FALSE(dx > 0.5 && dy > 0.5) << scheme << ": \"" << p.text.toStdString() << "\" over \""
                                                       << q.text.toStdString() << "\"";
                }
        }
        const testpdf::Page& last = pages.back();
        EXPECT_TRUE(last.joined().contains(words)) << scheme << "\n" << last.joined().toStdString();
        const testpdf::Word* only = nullptr;
        for (const testpdf::Word& w : last.words)
            if (w.text == "Only") only = &w;
        ASSERT_TRUE(only) << scheme;
        EXPECT_LE(b->y1, only->y0) << scheme << ": the block runs into the words";
    }

    // The shop's layout with the block low on the page: no room below the
    // item table in readable type, so the footer takes a sheet of its own,
    // headed and numbered, in its full type.
    QStringList pieces = printing::builtInLayout("Sales", "INVOICE-DEFAULT.txt").text.split(QChar(printing::kRecordSep));
    for (QString& piece : pieces)
        if (printing::NodeRecord::fields(piece).value(0) == "TaxSplit") {
            printing::NodeRecord r = printing::NodeRecord::parse(piece);
            r.top = 9.6;
            piece = r.toText();
        }
    QString error;
    ASSERT_TRUE(printing::writeSchemeBytes(
        printing::schemeFilePath(gLogin().gCompanyDb, "INVOICE-DEFAULT-Sales"),
        printing::cp1252::encode(printing::fillCompanyPlaceholders(pieces.join(QChar(printing::kRecordSep)),
                                                                   gLogin().gCompanyName, gLogin().gCompanyAddress)),
        &error))
        << error.toStdString();
    const std::vector<testpdf::Page> reference = printed(small, "INVOICE-DEFAULT", "-short");
    const std::vector<testpdf::Page> pages = printed(bill, "INVOICE-DEFAULT", "-low");
    ASSERT_EQ(pages.size(), 2u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString text = pages[i].joined();
        EXPECT_TRUE(text.contains("Sree Medical Distributors")) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 2").arg(i + 1))) << text.toStdString();
    }
    EXPECT_FALSE(pages[0].has("Payable")) << "the footer on a sheet of its own";
    const testpdf::Word* a = payable(reference);
    const std::vector<testpdf::Page> footerSheet{pages[1]};
    const testpdf::Word* b = payable(footerSheet);
    ASSERT_TRUE(a && b);
    EXPECT_GE(b->y1 - b->y0, (a->y1 - a->y0) * 0.99);
    EXPECT_TRUE(pages[1].joined().contains(words));
    EXPECT_TRUE(pages[1].has("Signatory"));
    for (const testpdf::Word& w : pages[1].words) EXPECT_LE(w.y1, pages[1].height - 0.2 * 72 + 0.5) << w.text.toStdString();
}

// A half-page dot-matrix form (33 lines, 6 item lines a sheet) and a bill of
// 8 lines with every footer term: the footer is counted against the form and
// goes on a sheet of its own; every sheet has the bill's head and says which
// it is of how many, none runs past the form, and every term is printed.
TEST_P(BillFooterTest, AHalfPageDotMatrixBillHeadsAndNumbersEverySheet)
{
    SalesBillHeader h = header("Sales", 1, 200);
    MemoryLineTable t(1);
    ASSERT_NO_FATAL_FAILURE(saveBillWithEveryFooterTerm(h, t));
    const printing::SalesBillData bill = printDataOf(h, t);
    const QString file = gLogin().gCompanyDb + "_RETAIL-FAST-Sales.txt";
    QString layout = printing::cp1252::decode(printing::FillTemplateStrValue(0, file));
    layout.replace("ItemLines=25", "ItemLines=6").replace("FormLength=66", "FormLength=33");
    QString error;
    ASSERT_TRUE(printing::writeSchemeBytes(QDir(printing::schemeFolder()).filePath(file),
                                           printing::cp1252::encode(layout), &error))
        << error.toStdString();
    printing::FillSalesPrintRecord(db, bill, false, printing::gBillPrint());
    const PrintedFooter footer = readFooter(printing::gBillPrint().TaxSplit);
    ASSERT_EQ(footer.terms.size() + footer.included.size(), 13) << printing::gBillPrint().TaxSplit.toStdString();
    sink.jobs.clear();
    printing::BillPrintOptions o;
    o.autoPrint = true;
    printing::PrintBillText("RETAIL-FAST-Sales", o);
    ASSERT_FALSE(sink.jobs.isEmpty());
    const QByteArray job = sink.jobs.back().data;
    EXPECT_TRUE(job.contains(QByteArray("\x1b" "C") + char(33)));
    QStringList sheets = escpPlainText(job).split(u'\f');
    while (!sheets.isEmpty() && sheets.last().trimmed().isEmpty()) sheets.removeLast();
    const std::string all = sheets.join("\n----\n").toStdString();
    ASSERT_EQ(sheets.size(), 3) << all;
    for (int i = 0; i < sheets.size(); ++i) {
        const QString& sheet = sheets[i];
        QStringList lines = sheet.split(u'\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        EXPECT_LE(lines.size(), 33) << "sheet " << i + 1 << "\n" << all;
        EXPECT_TRUE(sheet.contains("Sree Medical Distributors")) << "sheet " << i + 1 << "\n" << all;
        EXPECT_TRUE(sheet.contains("Tax Invoice")) << "sheet " << i + 1;
        EXPECT_TRUE(sheet.contains(QStringLiteral("Page %1 of 3").arg(i + 1))) << "sheet " << i + 1 << "\n" << all;
        if (i + 1 < sheets.size()) {
            EXPECT_TRUE(sheet.contains(QStringLiteral("Continued to page .... %1").arg(i + 2))) << all;
        }
    }
    // The footer's terms, on whichever sheets they fell, as the bill has them.
    const PrintedFooter printed = readFooter(sheets.join("\n"));
    EXPECT_EQ(printed.terms, footer.terms) << all;
    EXPECT_TRUE(sheets.last().simplified().contains(printing::BillAmountInWords(h.balance).simplified())) << all;
    EXPECT_TRUE(sheets.last().contains("Authorised Signatory"));
}

VARNOK_DB_TEST(BillFooterTest);
