// GSTR-2 of a month whose bills were saved as the purchase window and the
// stock journal save them: every bill in one table, the tables equal to the
// purchase register, cess as on a sales bill, the HSN summary per rate in UQC
// codes, VAT bills left out; then the window's Show and its workbook read back.

#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "purchase/PurchaseQueries.h"
#include "purchase/PurchaseStore.h"
#include "returns/Gstr2.h"
#include "returns/Register.h"
#include "returns/frmGSTR2Returns.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesColumns.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"
#include "support/DbTest.h"

#include <QSet>

using returns::Section;

namespace {

class Gstr2SavedBillsTest : public DbTest {
protected:
    enum : qint64 { kMed = 601, kSyrup = 602, kCola = 603, kGel = 604 };
    enum : qint64 { kKerala = 701, kKarnataka = 702, kLocal = 703, kMysore = 704, kImporter = 705 };
    const QDate from{2025, 4, 1}, to{2025, 4, 30};

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2025, 4, 30);
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
        item(kMed, "MED", "3004", "STRIP", 6, 6, 12, 0);
        item(kSyrup, "SYR", "3004", "VIAL", 2.5, 2.5, 5, 0);
        item(kCola, "COLA", "2202", "BOTTLE", 14, 14, 28, 12);
        item(kGel, "GEL", "3004", "STRIP", 9, 9, 18, 0);
        supplier(kKerala, "KERALA DRUGS", "32ABCDE1234F1Z5", 32);
        supplier(kKarnataka, "KARNATAKA PHARMA", "29ABCDE1234F1Z5", 29);
        supplier(kLocal, "ANIL AGENCIES", "", 32);
        supplier(kMysore, "MYSORE TRADERS", "", 29);
        supplier(kImporter, "GLOBAL IMPORTS", "", 29);
    }

    void item(qint64 id, const QString& code, const QString& hsn, const QString& unit, double cgst, double sgst,
              double igst, double cess)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, HSNCODE, Unit, MRP, PRate, SRate, PtR, "
                "RateInclusive, RateInclusivePurchase, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, GSTPER, CSTPER, "
                "Conversion, ActiveStatus) VALUES (?, ?, ?, ?, ?, 1, 1, 1, 1, 0, 0, ?, ?, ?, ?, 5, 2, 1, 1)",
                {id, code, "ITEM " + code, hsn, unit, cgst, sgst, igst, cess});
    }
    void supplier(qint64 lid, const QString& name, const QString& gstin, int state)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (?, ?, ?, 'SUPPLIER', 11, ?, ?)",
                {lid, name, name, gstin, state});
    }

    struct Buy { qint64 item; QString batch; double qty, rate; double free = 0; };
    bool taxForFree = false;   // the bills' "Tax For Free"

    // A purchase bill as the purchase window saves it: the supplier's GSTIN
    // and state, each item's tax percentages read for the place of supply,
    // the amounts, then the store's checks and save.
    purchase::PurchaseBill buy(const QString& invNo, const QDate& date, qint64 supplierId, const std::vector<Buy>& lines,
                               const QString& billType = "Regular Purchase",
                               purchase::TaxMode mode = purchase::TaxMode::GST)
    {
        const auto s = db.rows("SELECT LName, Fax, StateID FROM tblLedger WHERE LID = ?", {supplierId});
        purchase::PurchaseBill b;
        b.invNo = invNo;
        b.invDate = date;
        b.stockDate = date;
        b.mop = "Credit";
        b.ledgerId = supplierId;
        b.party = db::toText(s[0][0]);
        b.partyGstin = db::toText(s[0][1]);
        b.stateId = int(db::toInt(s[0][2]));
        b.billType = billType;
        b.taxMode = mode;
        b.taxForFree = taxForFree;
        for (const Buy& x : lines) {
            purchase::PurchaseLine l;
            l.itemId = x.item;
            l.nameText = "ITEM";
            l.batch = x.batch;
            l.expiry = "30/Jun/27";
            l.qty = x.qty;
            l.free = x.free;
            l.prate = x.rate;
            l.mrp = x.rate * 2;
            l.srate = x.rate * 1.5;
            l.ptr = x.rate * 1.2;
            // A VAT bill's rate as the user types it into the line.
            if (mode == purchase::TaxMode::VAT) l.cgstPer = 5;
            b.lines.push_back(l);
        }
        // The window reads the item's percentages in mode GST only.
        const purchase::PurchaseCalc calc(purchase::CalcSettings{2, 32});
        if (mode == purchase::TaxMode::GST) calc.ChangeTaxPercentages(b, -1, purchase::itemTaxLookup());
        purchase::PurchaseStore store(db, purchase::CalcSettings{2, 32});
        const purchase::SaveOutcome out = store.save(b);
        EXPECT_TRUE(out.saved) << invNo.toStdString() << ": " << prompts->last().toStdString();
        return b;
    }

    // A purchase return as the stock journal saves it: lines out of the
    // bought batches, the percentages of the items for the place of supply.
    void giveBack(const QDate& date, qint64 supplierId, const purchase::PurchaseBill& bill, const Buy& x,
                  const QString& vchNo = "1")
    {
        const auto s = db.rows("SELECT LName, Fax, StateID FROM tblLedger WHERE LID = ?", {supplierId});
        stock::Voucher v;
        v.mode = stock::PurchaseReturn;
        v.vchNo = vchNo;
        v.vchDate = date;
        v.ledgerId = supplierId;
        v.party = db::toText(s[0][0]);
        v.partyGstin = db::toText(s[0][1]);
        v.stateId = db::toInt(s[0][2]);
        v.mop = "Credit";
        v.taxMode = stock::TaxGST;
        v.billType = "Regular Purchase";
        v.retInvNo = bill.invNo;
        v.retInvDate = bill.invDate;
        stock::JournalLine l;
        l.itemId = x.item;
        l.set(stock::ColItem, "ITEM");
        l.set(stock::ColBatch, x.batch);
        l.set(stock::ColExpiry, "30/Jun/27");
        l.set(stock::ColQtyIn, "0");
        l.set(stock::ColQtyOut, QString::number(x.qty));
        l.set(stock::ColFree, QString::number(x.free));
        l.set(stock::ColPRate, QString::number(x.rate));
        l.set(stock::ColPtr, QString::number(x.rate));
        l.set(stock::ColSRate, QString::number(x.rate));
        l.set(stock::ColMrp, QString::number(x.rate * 2));
        l.set(stock::ColCessPer, "0");
        for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
        l.set(stock::ColMedicine, "YES");
        v.lines.push_back(l);
        const stock::StockJournalCalc calc(32);
        calc.ChangeTaxPercentages(v, -1, stock::itemTaxRates(db, {x.item}));
        stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
        EXPECT_TRUE(store.save(v).saved) << prompts->last().toStdString();
    }

    // April 2025 of a Kerala chemist, and a VAT bill of June 2017.
    void fillMonth()
    {
        const purchase::PurchaseBill p1 =
            buy("K/101", QDate(2025, 4, 3), kKerala, {{kMed, "M1", 100, 10}, {kGel, "G1", 10, 50}});
        buy("KA/7", QDate(2025, 4, 4), kKarnataka, {{kMed, "M2", 50, 20}, {kSyrup, "S1", 40, 25}});
        const purchase::PurchaseBill p3 = buy("A/9", QDate(2025, 4, 5), kLocal, {{kSyrup, "S2", 500, 40}});
        buy("MT/1", QDate(2025, 4, 6), kMysore, {{kMed, "M3", 10, 10}});
        buy("BE/55", QDate(2025, 4, 7), kImporter, {{kMed, "M4", 100, 50}}, "Import");
        buy("K/102", QDate(2025, 4, 8), kKerala, {{kCola, "C1", 100, 28}});
        buy("K/17", QDate(2017, 6, 20), kKerala, {{kMed, "M0", 10, 10}}, "Regular Purchase",
            purchase::TaxMode::VAT);
        giveBack(QDate(2025, 4, 20), kKerala, p1, {kMed, "M1", 10, 10});
        giveBack(QDate(2025, 4, 21), kLocal, p3, {kSyrup, "S2", 20, 40});
    }

    returns::Gstr2Request request(const QDate& f, const QDate& t) const
    {
        returns::Gstr2Request r;
        r.from = f;
        r.to = t;
        r.kinds = QStringList{"Purchase", "Purchase Return"};
        r.companyState = 32;
        return r;
    }
    static const Section& section(const QVector<Section>& all, const QString& name)
    {
        for (const Section& s : all)
            if (s.name == name) return s;
        static const Section none;
        ADD_FAILURE() << "no section " << name.toStdString();
        return none;
    }
    static qint64 total(const Section& s, const QString& heading)
    {
        const int c = s.columnOf(heading);
        EXPECT_GE(c, 0) << heading.toStdString();
        qint64 sum = 0;
        for (int r = 0; r < s.rows.size(); ++r) sum += returns::textPaise(s.text(r, c));
        return sum;
    }
    static QStringList column(const Section& s, const QString& heading)
    {
        QStringList out;
        const int c = s.columnOf(heading);
        for (int r = 0; r < s.rows.size(); ++r) out << s.text(r, c);
        return out;
    }
    qint64 sqlPaise(const QString& sql, const db::Params& p = {})
    {
        return returns::toPaise(db::toDouble(db.scalar(sql, p)));
    }
};

// The sums of the register's lines of the bills (or return notes) a condition
// picks: taxable value, IGST, CGST, SGST, cess.
const char* const kBillSums =
    "SELECT SUM(pi.itaxableamt), SUM(pi.IGSTTaxAmt), SUM(pi.CGSTTaxAmt), SUM(pi.SGSTTaxAmt), SUM(pi.icessAmt) "
    "FROM tblPurchase p JOIN tblPurchaseItem pi ON pi.InvID = p.InvId WHERE p.TaxType = 'GST' "
    "AND p.InvDate BETWEEN ? AND ? AND ";
const char* const kNoteSums =
    "SELECT SUM(d.ItaxableAmt), SUM(d.IGSTTaxAmt), SUM(d.CGSTTaxAmt), SUM(d.SGSTTaxAmt), SUM(d.IcessAmt) "
    "FROM tblStockJournal s JOIN tblStockJournalDetail d ON d.VchID = s.VchID WHERE s.VchType = 'Purchase Return' "
    "AND s.VchDate BETWEEN ? AND ? AND ";

} // namespace

TEST_P(Gstr2SavedBillsTest, EveryBillInOneTableAgreeingWithTheRegister)
{
    fillMonth();
    // What the saves stored: the sales-side section of an unregistered
    // supplier's bill, and cess on the taxable value.
    EXPECT_EQ(db::toText(db.scalar("SELECT GSTType FROM tblPurchase WHERE InvNo = 'A/9'")), "GSTR1 B2CS");
    EXPECT_EQ(db::toText(db.scalar("SELECT TaxType FROM tblPurchase WHERE InvNo = 'K/17'")), "VAT");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT pi.icessAmt FROM tblPurchaseItem pi JOIN tblPurchase p "
                                            "ON p.InvId = pi.InvID WHERE p.InvNo = 'K/102'")),
                     336.0);

    const QVector<Section> all = returns::Gstr2(db, request(from, to)).sections();
    const Section &b2b = section(all, "b2b"), &b2bur = section(all, "b2bur"), &impg = section(all, "impg"),
                  &cdnr = section(all, "cdnr"), &cdnur = section(all, "cdnur"), &hsn = section(all, "hsnsum");

    // Every bill of the month in exactly one table: registered suppliers in
    // b2b (a bill per rate), unregistered ones in b2bur, the import in impg.
    EXPECT_EQ(column(b2b, "Invoice Number"), QStringList({"K/101", "K/101", "KA/7", "KA/7", "K/102"}));
    EXPECT_EQ(column(b2bur, "Invoice Number"), QStringList({"A/9", "MT/1"}));
    EXPECT_EQ(column(b2bur, "Supply Type"), QStringList({"Intra State", "Inter State"}));
    EXPECT_EQ(column(b2bur, "Invoice Value"), QStringList({"21000.00", "112.00"}));
    EXPECT_EQ(impg.rows.size(), 1);
    EXPECT_EQ(impg.text(0, impg.columnOf("Document type*")), "Imports");
    EXPECT_EQ(column(cdnr, "Note/Refund Voucher Number"), QStringList({"1"}));
    EXPECT_EQ(column(cdnur, "Note/Refund Voucher Number"), QStringList({"2"}));
    const QStringList gstBills = [&] {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT InvNo FROM tblPurchase WHERE TaxType = 'GST' AND Billtype <> 'Import' "
                                        "ORDER BY InvNo"))
            out << db::toText(r[0]);
        return out;
    }();
    QStringList shown = column(b2b, "Invoice Number") + column(b2bur, "Invoice Number");
    shown.removeDuplicates();
    shown.sort();
    EXPECT_EQ(shown, gstBills);

    // Each table's totals are the register's plain sums.
    struct Case {
        const Section* s;
        QString where;
        const char* sums;
        QStringList headings;   // taxable, IGST, CGST, SGST, cess ("" when the table has none)
    };
    const QStringList paid{"Taxable Value", "Integrated Tax Paid", "Central Tax Paid", "State/UT Tax Paid", "Cess Paid"};
    const Case cases[] = {
        {&b2b, "COALESCE(p.PARTYGSTIN, '') <> '' AND p.Billtype <> 'Import'", kBillSums, paid},
        {&b2bur, "COALESCE(p.PARTYGSTIN, '') = '' AND p.Billtype <> 'Import'", kBillSums, paid},
        {&impg, "p.Billtype = 'Import'", kBillSums,
         {"Taxable Value*", "Integrated Tax Paid*", "", "", "Cess Paid"}},
        {&cdnr, "COALESCE(s.PARTYGSTIN, '') <> ''", kNoteSums, paid},
        {&cdnur, "COALESCE(s.PARTYGSTIN, '') = ''", kNoteSums, {"Taxable Value", "", "", "", "Cess Amount"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s->name.toStdString());
        const auto row = db.rows(QString::fromLatin1(c.sums) + c.where, {from, to});
        for (int k = 0; k < 5; ++k) {
            if (c.headings[k].isEmpty()) continue;
            EXPECT_EQ(total(*c.s, c.headings[k]), returns::toPaise(db::toDouble(row[0][k]))) << k;
        }
    }
    EXPECT_EQ(total(b2b, "Taxable Value"), 1000'00 + 500'00 + 2000'00 + 2800'00);
    EXPECT_EQ(total(b2bur, "Taxable Value"), 20000'00 + 100'00);

    // Cess of the colas: on the taxable value, as the sales bill computes it.
    const int cola = int(column(b2b, "Invoice Number").indexOf("K/102"));
    EXPECT_EQ(b2b.text(cola, b2b.columnOf("Cess Paid")), "336.00");
    EXPECT_EQ(b2b.text(cola, b2b.columnOf("Availed ITC Cess")), "336.00");
    sales::MemoryLineTable t(1);
    t.setItemId(1, kCola);
    for (const auto& [c, v] : std::vector<std::pair<int, QString>>{
             {sales::ColQty, "100"}, {sales::ColRate, "28"}, {sales::ColCgstPer, "14"}, {sales::ColSgstPer, "14"},
             {sales::ColIgstPer, "0"}, {sales::ColCessPer, "12"}, {sales::ColFcPer, "0"}, {sales::ColRateIncl, "No"}})
        t.setCell(1, c, v);
    sales::BillBoxes boxes;
    boxes.partyGstin = "32AAACR5055K1ZG";
    boxes.stateCode = 32;
    sales::CalcSettings cs;
    cs.companyStateCode = 32;
    sales::CalcAmounts(t, boxes, cs);
    EXPECT_EQ(t.cell(1, sales::ColTaxable), "2800.00");
    EXPECT_EQ(t.cell(1, sales::ColCessAmt), "336.00");

    // The HSN summary: one row per code, UQC code and rate, returns taken off.
    QStringList rows;
    for (const QStringList& r : hsn.rows) rows << r.join('|');
    // vials count in numbers ("NOS-NUMBERS"), as in GSTR-1
    EXPECT_EQ(rows, QStringList({"2202|2202|BTL-BOTTLES|100.00|3920.00|28.00|2800.00|0.00|392.00|392.00|336.00",
                                 "3004|3004|NOS-NUMBERS|520.00|21210.00|5.00|20200.00|50.00|480.00|480.00|0.00",
                                 "3004|3004|OTH-OTHERS|250.00|7840.00|12.00|7000.00|732.00|54.00|54.00|0.00",
                                 "3004|3004|OTH-OTHERS|10.00|590.00|18.00|500.00|0.00|45.00|45.00|0.00"}));
    const auto bought = db.rows(QString::fromLatin1(kBillSums) + "1 = 1", {from, to});
    const auto returned = db.rows(QString::fromLatin1(kNoteSums) + "1 = 1", {from, to});
    const QStringList hsnCols{"Taxable Value", "Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount",
                              "cess amount"};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(total(hsn, hsnCols[k]),
                  returns::toPaise(db::toDouble(bought[0][k])) - returns::toPaise(db::toDouble(returned[0][k])))
            << hsnCols[k].toStdString();

    // The VAT bill of June 2017 is in no table, whatever the period.
    const QVector<Section> june = returns::Gstr2(db, request(QDate(2017, 6, 1), QDate(2017, 6, 30))).sections();
    for (const char* name : {"b2b", "b2bur", "impg", "cdnr", "cdnur", "hsnsum"})
        EXPECT_TRUE(section(june, name).rows.isEmpty()) << name;
    const QVector<Section> years = returns::Gstr2(db, request(QDate(2017, 4, 1), to)).sections();
    EXPECT_EQ(total(section(years, "b2b"), "Taxable Value"), total(b2b, "Taxable Value"));
    EXPECT_EQ(total(section(years, "b2b"), "Central Tax Paid"), total(b2b, "Central Tax Paid"));
}

TEST_P(Gstr2SavedBillsTest, ShowAndWorkbookReadBack)
{
    fillMonth();
    shell::clearRegistry();
    returns::registerWindows();
    auto main = std::make_unique<frmMDIMain>(nullptr, QDate(2025, 4, 30));
    main->resize(1200, 800);
    main->show();
    ui::setOpenHandler([](const QUrl&) { return true; });
    main->runMenuCommand("mnuGSTR2Returns");
    QApplication::processEvents();
    auto* w = main->findChild<returns::frmGSTR2Returns*>("frmGSTR2Returns");
    ASSERT_NE(w, nullptr);
    w->setPeriod(from, to);
    w->setTickedKinds({"Purchase", "Purchase Return"});
    w->cmdShow_Click();
    EXPECT_EQ(prompts->texts(), QStringList());
    EXPECT_EQ(w->grid("msgb2bur")->model()->rowCount(), 2);
    EXPECT_EQ(w->grid("msghsnsum")->model()->rowCount(), 4);
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty()) << prompts->last().toStdString();

    xlsx::Reader book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    for (const char* name : {"b2b", "b2bur", "impg", "cdnr", "cdnur", "hsnsum"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(book.selectSheet(name));
        const Section& s = section(w->shownSections(), name);
        for (int c = 0; c < s.columnCount(); ++c) EXPECT_EQ(book.text(4, c + 1), s.columns[c].heading);
        // Every cell as shown: texts as texts, figures as numbers.
        for (int r = 0; r < s.rows.size(); ++r)
            for (int c = 0; c < s.columnCount(); ++c) {
                const QVariant v = book.value(5 + r, c + 1);
                if (s.columns[c].kind == returns::CellKind::Text) EXPECT_EQ(v.toString(), s.text(r, c)) << r << c;
                else EXPECT_EQ(returns::toPaise(v.toDouble()), returns::textPaise(s.text(r, c))) << r << c;
            }
        EXPECT_TRUE(book.isEmpty(5 + int(s.rows.size()), 1));
    }
    ASSERT_TRUE(book.selectSheet("b2bur"));
    EXPECT_EQ(book.text(5, 1), "ANIL AGENCIES");
    EXPECT_DOUBLE_EQ(book.value(5, 8).toDouble(), 20000.0);
    ASSERT_TRUE(book.selectSheet("hsnsum"));
    EXPECT_EQ(book.text(6, 3), "NOS-NUMBERS");
    EXPECT_DOUBLE_EQ(book.value(6, 6).toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(book.value(7, 6).toDouble(), 12.0);
    EXPECT_EQ(book.text(8, 3), "OTH-OTHERS");
    EXPECT_DOUBLE_EQ(book.value(8, 6).toDouble(), 18.0);

    ui::setOpenHandler({});
    main.reset();
    QApplication::processEvents();
    shell::clearRegistry();
}

// What the tool works out from every row is the tax on it: taxable × rate =
// IGST + CGST + SGST, with tax on free goods too (the tax base is the value of
// the billed and the free goods, as in GSTR-1). The invoice value is what the
// supplier charged, cess included; an unregistered supplier's bill claims no
// credit; an import names its bill of entry.
TEST_P(Gstr2SavedBillsTest, EveryRowCarriesItsTaxAndTheInvoiceItsValue)
{
    fillMonth();
    taxForFree = true;
    buy("EK/2202", QDate(2025, 4, 10), kKerala, {{kMed, "M5", 60, 80, 6}});
    taxForFree = false;
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT CGSTTaxAmt + SGSTTaxAmt FROM tblPurchaseItem pi JOIN tblPurchase p "
                                            "ON p.InvId = pi.InvID WHERE p.InvNo = 'EK/2202'")),
                     633.60);
    const QVector<Section> all = returns::Gstr2(db, request(from, to)).sections();
    const Section &b2b = section(all, "b2b"), &b2bur = section(all, "b2bur"), &impg = section(all, "impg"),
                  &cdnr = section(all, "cdnr"), &hsn = section(all, "hsnsum");

    struct Table { const Section* s; QString rate, taxable; QStringList taxes; };
    const Table tables[] = {
        {&b2b, "Rate", "Taxable Value", {"Integrated Tax Paid", "Central Tax Paid", "State/UT Tax Paid"}},
        {&b2bur, "Rate", "Taxable Value", {"Integrated Tax Paid", "Central Tax Paid", "State/UT Tax Paid"}},
        {&impg, "Rate*", "Taxable Value*", {"Integrated Tax Paid*"}},
        {&cdnr, "Rate", "Taxable Value", {"Integrated Tax Paid", "Central Tax Paid", "State/UT Tax Paid"}},
        {&hsn, "Rate", "Taxable Value", {"Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount"}},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.s->name.toStdString());
        ASSERT_FALSE(t.s->rows.isEmpty());
        for (int r = 0; r < t.s->rows.size(); ++r) {
            qint64 tax = 0;
            for (const QString& h : t.taxes) tax += returns::textPaise(t.s->text(r, t.s->columnOf(h)));
            const qint64 worked = std::llround(double(returns::textPaise(t.s->text(r, t.s->columnOf(t.taxable)))) *
                                               double(returns::textPaise(t.s->text(r, t.s->columnOf(t.rate)))) / 10000.0);
            EXPECT_LE(std::llabs(worked - tax), 1) << "row " << r << ": " << worked << " against " << tax;
        }
    }
    const int free = int(column(b2b, "Invoice Number").indexOf("EK/2202"));
    ASSERT_GE(free, 0);
    EXPECT_EQ(b2b.text(free, b2b.columnOf("Taxable Value")), "5280.00");
    EXPECT_EQ(b2b.text(free, b2b.columnOf("Invoice Value")), "5433.60");

    // The colas' invoice: goods 2800.00 + GST 784.00 + cess 336.00.
    const int cola = int(column(b2b, "Invoice Number").indexOf("K/102"));
    EXPECT_EQ(b2b.text(cola, b2b.columnOf("Invoice Value")), "3920.00");
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvNo = 'K/102'")), 3920.0);

    // Unregistered suppliers charge no GST: no credit is taken on their bills.
    for (int r = 0; r < b2bur.rows.size(); ++r) {
        EXPECT_EQ(b2bur.text(r, b2bur.columnOf("Eligibility For ITC")), "Ineligible");
        for (const char* h : {"Availed ITC Integrated Tax", "Availed ITC Central Tax", "Availed ITC State/UT Tax",
                              "Availed ITC Cess"})
            EXPECT_EQ(b2bur.text(r, b2bur.columnOf(h)), "0.00") << h;
    }

    // The import's bill of entry: its number and date.
    ASSERT_EQ(impg.rows.size(), 1);
    EXPECT_EQ(impg.text(0, impg.columnOf("Bill Of Entry Number*")), "BE/55");
    EXPECT_EQ(impg.text(0, impg.columnOf("Bill Of Entry Date*")), "07-Apr-2025");
}

// One purchase return of goods from two of the supplier's bills (each line
// stored against its bill, no bill number on the return): cdnr files each
// bill's lines against that bill, its number and date, with the input tax
// each gave back.
TEST_P(Gstr2SavedBillsTest, AReturnFromTwoBillsIsFiledAgainstEachBill)
{
    const purchase::PurchaseBill p1 = buy("K/101", QDate(2025, 4, 3), kKerala, {{kMed, "M1", 100, 10}});
    const purchase::PurchaseBill p2 = buy("K/102", QDate(2025, 4, 8), kKerala, {{kGel, "G1", 10, 50}});
    const auto s = db.rows("SELECT InvId FROM tblPurchase ORDER BY InvId");
    ASSERT_EQ(s.size(), 2u);
    stock::Voucher v;
    v.mode = stock::PurchaseReturn;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 20);
    v.ledgerId = kKerala;
    v.party = "KERALA DRUGS";
    v.partyGstin = "32ABCDE1234F1Z5";
    v.stateId = 32;
    v.mop = "Credit";
    v.taxMode = stock::TaxGST;
    v.billType = "Regular Purchase";
    const Buy back[] = {{kMed, "M1", 10, 10}, {kGel, "G1", 2, 50}};
    for (int i = 0; i < 2; ++i) {
        stock::JournalLine l;
        l.itemId = back[i].item;
        l.retInvId = db::toInt(s[size_t(i)][0]);
        l.set(stock::ColItem, "ITEM");
        l.set(stock::ColBatch, back[i].batch);
        l.set(stock::ColExpiry, "30/Jun/27");
        l.set(stock::ColQtyIn, "0");
        l.set(stock::ColQtyOut, QString::number(back[i].qty));
        l.set(stock::ColFree, "0");
        for (int c : {stock::ColPRate, stock::ColPtr, stock::ColSRate}) l.set(c, QString::number(back[i].rate));
        l.set(stock::ColMrp, QString::number(back[i].rate * 2));
        l.set(stock::ColCessPer, "0");
        for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
        l.set(stock::ColMedicine, "YES");
        v.lines.push_back(l);
    }
    const stock::StockJournalCalc calc(32);
    calc.ChangeTaxPercentages(v, -1, stock::itemTaxRates(db, {kMed, kGel}));
    stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
    ASSERT_TRUE(store.save(v).saved) << prompts->last().toStdString();
    ASSERT_EQ(db::toText(db.scalar("SELECT COALESCE(RetInvNo, '') FROM tblStockJournal")), "");

    const Section cdnr = returns::Gstr2(db, request(from, to)).cdnr();
    ASSERT_EQ(cdnr.rows.size(), 2) << cdnr.rows.size();
    const int no = cdnr.columnOf("Invoice/Advance Payment Voucher Number"),
              date = cdnr.columnOf("Invoice/Advance Payment Voucher date"), rate = cdnr.columnOf("Rate"),
              taxable = cdnr.columnOf("Taxable Value");
    EXPECT_EQ(cdnr.text(0, no), "K/101");
    EXPECT_EQ(cdnr.text(0, date), "03-Apr-2025");
    EXPECT_EQ(cdnr.text(0, rate), "12.00");
    EXPECT_EQ(cdnr.text(0, taxable), "100.00");
    EXPECT_EQ(cdnr.text(1, no), "K/102");
    EXPECT_EQ(cdnr.text(1, date), "08-Apr-2025");
    EXPECT_EQ(cdnr.text(1, rate), "18.00");
    EXPECT_EQ(cdnr.text(1, taxable), "100.00");
    for (int r = 0; r < 2; ++r) EXPECT_EQ(cdnr.text(r, 0), "32ABCDE1234F1Z5");
    // The tool's input tax of each row (taxable × rate) is what the books took back.
    const qint64 books = sqlPaise("SELECT TaxAmt FROM tblStockJournal");
    qint64 tool = 0;
    for (int r = 0; r < 2; ++r)
        tool += std::llround(double(returns::textPaise(cdnr.text(r, taxable))) *
                             double(returns::textPaise(cdnr.text(r, rate))) / 10000.0);
    EXPECT_EQ(tool, books);
    EXPECT_EQ(books, 1200 + 1800);
}

// Free goods bought with tax on them come back alone, then the paid ones: each
// return is filed at the value its tax was charged on, so that the bill and
// its returns come to nothing, and the input tax the hsn summary gives back
// is what the books took back.
TEST_P(Gstr2SavedBillsTest, FreeGoodsReturnedAloneAreFiledAtTheValueTaxed)
{
    taxForFree = true;
    const purchase::PurchaseBill b = buy("K/301", QDate(2025, 4, 3), kKerala, {{kMed, "M1", 3, 15.92, 1}});
    const qint64 billTax = sqlPaise("SELECT SUM(CGSTTaxAmt + SGSTTaxAmt) FROM tblPurchaseItem");
    ASSERT_EQ(billTax, 764);   // 6 % of 63.68 twice
    giveBack(QDate(2025, 4, 20), kKerala, b, {kMed, "M1", 0, 15.92, 1}, "1");
    giveBack(QDate(2025, 4, 21), kKerala, b, {kMed, "M1", 3, 15.92}, "2");
    ASSERT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal")), 2);
    EXPECT_EQ(sqlPaise("SELECT SUM(CGSTTaxAmt + SGSTTaxAmt) FROM tblStockJournalDetail"), billTax);

    const Section cdnr = returns::Gstr2(db, request(from, to)).cdnr();
    ASSERT_EQ(cdnr.rows.size(), 2);
    EXPECT_EQ(column(cdnr, "Taxable Value"), QStringList({"15.92", "47.76"}));
    const Section hsn = returns::Gstr2(db, request(from, to)).hsnsum();
    EXPECT_EQ(total(hsn, "Taxable Value"), 0);
    EXPECT_EQ(total(hsn, "Central Tax Amount") + total(hsn, "State/UT Tax Amount"), 0);
}

VARNOK_DB_TEST(Gstr2SavedBillsTest);
