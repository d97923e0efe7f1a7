// The compensation cess of sales in the books as in GSTR-1: bills saved,
// saved again, returned, cancelled and deleted through their stores, and the
// tax-collected ledger holds exactly the tax and cess the return reports. A
// company whose older version booked the cess as sales is put right by the
// schema upkeep.
#include "core/posting/YearSeam.h"
#include "Gstr1FilingFixture.h"

#include "core/schema/Schema.h"
#include "core/schema/Upkeep.h"
#include "sales/SalesBillReverse.h"
#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalPrint.h"
#include "printing/BillPrintRecord.h"

#include <QRegularExpression>

using returns::Section;

namespace {

class CessBooksTest : public Gstr1FilingTest {
protected:
    static constexpr qint64 kTaxCollected = 35, kSales = 1;

    // What the ledger was credited with, in paise.
    qint64 credited(qint64 lid)
    {
        return paise("SELECT COALESCE(SUM(AmountC - AmountD), 0) FROM tblVoucher WHERE DrLID = ?", {lid});
    }
    bool balanced()
    {
        return std::abs(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher"))) < 1e-6;
    }
    // The tax and cess of the month as the offline tool works them out from the
    // return: taxable × rate and the cess of each invoice row, less those of
    // each credit note.
    qint64 returnTaxAndCess()
    {
        returns::frmGSTReturns* w = showMonth();
        if (!w) return -1;
        const QVector<Section> shown = w->shownSections();
        qint64 total = 0;
        for (const char* name : {"b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur"}) {
            const Section& s = section(shown, name);
            const int rate = s.columnOf("Rate"), taxable = s.columnOf("Taxable Value"), cess = s.columnOf("Cess Amount"),
                      type = s.columnOf("Note Type");
            for (int r = 0; r < s.rows.size(); ++r) {
                const qint64 tax =
                    std::llround(double(returns::textPaise(s.text(r, taxable))) *
                                 double(returns::textPaise(s.text(r, rate))) / 10000.0) +
                    (cess >= 0 ? returns::textPaise(s.text(r, cess)) : 0);
                total += type >= 0 && s.text(r, type).trimmed() == QLatin1String("C") ? -tax : tax;
            }
        }
        return total;
    }
    // A sales return through the stock voucher store: `qty` drinks at 40.00
    // (28 % and 12 % cess) taken back from the local firm against bill `billNo`.
    qint64 salesReturn(double qty, const QString& billNo)
    {
        stock::JournalLine l = stockLine(2, "B2", qty, 0, 0, 40);
        l.set(stock::ColCgstPer, "14");
        l.set(stock::ColSgstPer, "14");
        l.set(stock::ColCessPer, "12");
        stock::Voucher v = gstReturn(stock::SalesReturn, kLocalFirm, "32AAACR5055K1ZG", QDate(2025, 5, 20), l);
        v.retInvNo = billNo;
        v.retInvDate = QDate(2025, 5, 5);
        stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
        if (!store.save(v).saved) {
            ADD_FAILURE() << "return not saved: " << prompts->last().toStdString();
            return 0;
        }
        return v.vchId;
    }
    // Each bill's postings as "debit|credit|amount", in ledger order.
    QStringList postings()
    {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT TrType, RefNo, DrLID, CrLID, AmountD FROM tblVoucher WHERE AmountD > 0 "
                                        "ORDER BY TrType, RefNo, DrLID, CrLID"))
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(db::toText(r[0]))
                       .arg(db::toInt(r[1]))
                       .arg(db::toInt(r[2]))
                       .arg(db::toInt(r[3]))
                       .arg(db::toDouble(r[4]), 0, 'f', 2);
        return out;
    }
};

} // namespace

// A month of bills with cess: the tax-collected ledger equals GSTR-1's tax and
// cess to the paisa through save, save again, return, cancel and delete, and
// no cess is counted as sales.
TEST_P(CessBooksTest, TheTaxLedgerHoldsTheReturnsTaxAndCess)
{
    // 24 drinks: 960.00 + 268.80 GST + 115.20 cess; 10 strips: 1000.00 + 120.00.
    const qint64 b1 = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32,
                           {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}, {.qty = 10, .rate = 100}});
    // 10 drinks at 50.00: 500.00 + 140.00 + 60.00; two bills of 5 at 40.00: 200.00 + 56.00 + 24.00 each.
    const qint64 b2 = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 10, .rate = 50, .gst = 28, .cess = 12}});
    const qint64 b3 = bill("Sales", QDate(2025, 5, 7), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    const qint64 b4 = bill("Sales", QDate(2025, 5, 8), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    ASSERT_TRUE(b1 > 0 && b2 > 0 && b3 > 0 && b4 > 0);
    // The sales ledger holds the goods alone.
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000 + 2 * 20000);
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 + 2 * 8000);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());
    EXPECT_TRUE(balanced());

    // Saved again as it is: the same books.
    const QStringList before = postings();
    resave(b1, "Sales", [](sales::LineTable&) {});
    EXPECT_EQ(postings(), before);

    // Six drinks come back: 240.00 + 67.20 GST + 28.80 cess out of the tax ledger.
    const QString billNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {b1}));
    ASSERT_GT(salesReturn(6, billNo), 0);
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 + 2 * 8000 - 9600);
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000 + 2 * 20000);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());

    // One bill cancelled, one deleted: their tax and cess go with them.
    ASSERT_TRUE(sales::DeleteEntry(db, b3, true));
    ASSERT_TRUE(sales::DeleteEntry(db, b4, false));
    EXPECT_EQ(credited(kTaxCollected), 50400 + 20000 - 9600);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());
    EXPECT_EQ(credited(kSales), 96000 + 100000 + 50000);
    EXPECT_TRUE(balanced());
}

// Bills an older version stored with their cess credited to the sales ledger
// (a bill of drinks taxed with cess alone had no tax posting at all): the
// upkeep moves each bill's cess to the tax ledger once, as a fresh save posts
// it.
TEST_P(CessBooksTest, TheUpkeepMovesAnOlderBillsCessToTheTaxLedger)
{
    const qint64 b1 = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32,
                           {{.item = 2, .qty = 24, .rate = 40, .gst = 28, .cess = 12}, {.qty = 10, .rate = 100}});
    const qint64 b2 = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 10, .rate = 50, .gst = 0, .cess = 12}});
    ASSERT_TRUE(b1 > 0 && b2 > 0);
    const QStringList fresh = postings();
    const qint64 tax = credited(kTaxCollected), sales = credited(kSales);
    EXPECT_EQ(tax, 50400 + 6000);

    // As the older version posted them.
    auto moveCess = [&](qint64 id, double cess) {
        for (const char* side : {"AmountD", "AmountC"}) {
            db.exec(QString("UPDATE tblVoucher SET %1 = %1 + ? WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                            "(DrLID = 1 OR CrLID = 1)").arg(side),
                    {cess, id});
            db.exec(QString("UPDATE tblVoucher SET %1 = %1 - ? WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                            "(DrLID = 35 OR CrLID = 35)").arg(side),
                    {cess, id});
        }
    };
    moveCess(b1, 115.20);
    moveCess(b2, 60);
    db.exec("DELETE FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales' AND (DrLID = 35 OR CrLID = 35)", {b2});
    EXPECT_EQ(credited(kTaxCollected), 26880 + 12000);
    EXPECT_EQ(credited(kSales), sales + 11520 + 6000);

    // The year was carried into a newer company before the mend.
    posting::markRolledOver(db, "SHOP_2026", "shop2026");
    schema::UpkeepLongStage(db);
    EXPECT_EQ(credited(kTaxCollected), tax);
    EXPECT_EQ(credited(kSales), sales);
    EXPECT_EQ(postings(), fresh);
    EXPECT_TRUE(balanced());
    schema::UpkeepLongStage(db);   // nothing left to mend
    EXPECT_EQ(postings(), fresh);
    // The administrator is told once to carry the balances again.
    const QString told = "The compensation cess of 2 sales bills stored by an older version was moved from the sales "
                         "ledger to the tax ledger. This year was carried into the company SHOP_2026 before";
    EXPECT_TRUE(schema::upkeepNotice(db).contains(told)) << schema::upkeepNotice(db).toStdString();
    prompts->clear();
    schema::tellUpkeepNotice(db, QString(), true);
    EXPECT_TRUE(prompts->wasShown(told));
    prompts->clear();
    schema::tellUpkeepNotice(db, QString(), true);
    EXPECT_FALSE(prompts->wasShown(told));

    // The mended bill reopened and saved again: the same books.
    resave(b2, "Sales", [](sales::LineTable&) {});
    EXPECT_EQ(postings(), fresh);
    EXPECT_TRUE(balanced());
}

// A cess of a few thousandths (a company keeping amounts to three decimals)
// is mended once too: the upkeep run again leaves it where the first run put it.
TEST_P(CessBooksTest, TheUpkeepMendsATinyCessOnce)
{
    const qint64 b = bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 2, .qty = 5, .rate = 40, .gst = 28, .cess = 12}});
    ASSERT_GT(b, 0);
    // As the older version posted it, with a GST of 100.00 and a cess of
    // 0.005: 200.005 sales.
    db.exec("UPDATE tblSalesItem SET Icessamt = 0.005 WHERE InvID = ?", {b});
    db.exec("UPDATE tblSales SET TaxAmt = 100 WHERE InvId = ?", {b});
    for (const char* side : {"AmountD", "AmountC"}) {
        db.exec(QString("UPDATE tblVoucher SET %1 = 200.005 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = 1 OR CrLID = 1)").arg(side),
                {b});
        db.exec(QString("UPDATE tblVoucher SET %1 = 100 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = 35 OR CrLID = 35)").arg(side),
                {b});
        db.exec(QString("UPDATE tblVoucher SET %1 = 300.005 WHERE RefNo = ? AND TrType = 'Sales' AND %1 > 0 AND "
                        "(DrLID = ? OR CrLID = ?) AND DrLID <> 1 AND CrLID <> 1 AND DrLID <> 35 AND CrLID <> 35")
                    .arg(side),
                {b, kGeneral, kGeneral});
    }
    ASSERT_TRUE(balanced());
    auto amountOf = [&](qint64 lid) {
        return db::toDouble(db.scalar("SELECT SUM(AmountC) FROM tblVoucher WHERE RefNo = ? AND TrType = 'Sales' AND DrLID = ?",
                                      {b, lid}));
    };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        schema::UpkeepLongStage(db);
        EXPECT_NEAR(amountOf(kSales), 200, 1e-6);
        EXPECT_NEAR(amountOf(kTaxCollected), 100.005, 1e-6);
        EXPECT_TRUE(balanced());
    }
}

VARNOK_DB_TEST(CessBooksTest);

namespace {

// Sales to an SEZ, abroad, to another state and within Kerala, and their
// returns: each bears the taxes of its supply alone, and the books hold what
// the return reports (taxable × rate) and the flood cess.
class SupplyTaxTest : public CessBooksTest {
protected:
    static constexpr qint64 kKochiClinic = 305;
    void SetUp() override
    {
        CessBooksTest::SetUp();
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (?, 'KOCHI CLINIC', 'KOCHI CLINIC', 'CUSTOMER', 10, '', 32)",
                {kKochiClinic});
        db.exec("UPDATE tblItemMaster SET FloodCessPer = 1 WHERE ItemID = 1");
    }
    QString invNo(qint64 id) { return db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {id})); }
    // A return of `qty` strips against bill `billId`, each line priced as the
    // return window prices it from the bill; its bill boxes are left as a new
    // return has them ("Regular Sales", the company's state).
    stock::SaveOutcome giveBack(qint64 party, qint64 billId, double qty, qint64* vchId = nullptr,
                                const std::function<void(stock::JournalLine&)>& change = {})
    {
        stock::JournalLine l = stockLine(1, "B1", qty, 0, 0, 100);
        const stock::StockJournalCalc calc(32);
        const auto billed = stock::billedLine(db, party, 1, "B1", invNo(billId));
        if (!billed) {
            ADD_FAILURE() << "no billed line";
            return {};
        }
        stock::priceAsBilled(l, *billed, calc);
        if (change) {
            change(l);
            calc.computeLine(l, stock::SalesReturn, stock::ColQtyIn);
        }
        const QString gstin = db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {party}));
        stock::Voucher v = gstReturn(stock::SalesReturn, party, gstin, QDate(2025, 5, 20), l);
        v.retInvNo = invNo(billId);
        stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
        const stock::SaveOutcome out = store.save(v);
        if (vchId) *vchId = v.vchId;
        return out;
    }
    QStringList rowsOf(const QString& sql, const db::Params& p = {})
    {
        QStringList out;
        for (const db::Row& r : db.rows(sql, p)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i)
                cells << (r[i].typeId() == QMetaType::QString ? r[i].toString()
                                                              : QString::number(db::toDouble(r[i]), 'f', 2));
            out << cells.join('|');
        }
        return out;
    }
    // Σ taxable × rate of a table's rows whose `typeHeading` reads none of
    // `untaxed` (the tool's own check), paise.
    static qint64 toolTax(const Section& s, const QString& typeHeading = {}, const QStringList& untaxed = {})
    {
        qint64 total = 0;
        const int rate = s.columnOf("Rate"), taxable = s.columnOf("Taxable Value"), type = s.columnOf(typeHeading);
        for (int r = 0; r < s.rows.size(); ++r) {
            if (type >= 0 && untaxed.contains(s.text(r, type).trimmed())) continue;
            total += std::llround(double(returns::textPaise(s.text(r, taxable))) *
                                  double(returns::textPaise(s.text(r, rate))) / 10000.0);
        }
        return total;
    }
};

} // namespace

// Lines keyed at CGST + SGST with 1 % flood cess: the SEZ bill in Kerala
// bears IGST, the export with payment IGST, the export under bond nothing,
// the sale to Karnataka IGST without flood cess, the local sale to an
// unregistered buyer its GST and the flood cess. The tax-collected ledger is
// what GSTR-1's tables give (taxable × rate) and the flood cess.
TEST_P(SupplyTaxTest, EachSupplyBearsItsOwnTaxes)
{
    const qint64 sez = bill("Sales", QDate(2025, 5, 5), kZoneFirm, 32, {{.qty = 10, .fc = 1}}, "Special Economic Zone");
    const qint64 withPay = bill("Sales", QDate(2025, 5, 6), kForeignBuyer, 96, {{.qty = 5, .fc = 1}}, "Export With pay");
    const qint64 underBond =
        bill("Sales", QDate(2025, 5, 7), kForeignBuyer, 96, {{.qty = 5, .fc = 1}}, "Export Withpout Pay");
    const qint64 inter = bill("Sales", QDate(2025, 5, 8), kKarnatakaBuyer, 29, {{.qty = 4, .igst = true, .fc = 1}});
    const qint64 local = bill("Sales", QDate(2025, 5, 9), kKochiClinic, 32, {{.qty = 2, .fc = 1}});
    ASSERT_TRUE(sez > 0 && withPay > 0 && underBond > 0 && inter > 0 && local > 0);
    // CGST, SGST, IGST, IGST %, flood cess, bill amount, flood cess total.
    EXPECT_EQ(rowsOf("SELECT si.CGSTTaxAmt, si.SGSTTaxAmt, si.IGSTTaxAmt, si.IGSTTaxPer, si.IFloodCessAmt, s.BillAmt, "
                     "s.FloodCessTot FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId ORDER BY s.InvId"),
              QStringList({"0.00|0.00|120.00|12.00|0.00|1120.00|0.00", "0.00|0.00|60.00|12.00|0.00|560.00|0.00",
                           "0.00|0.00|0.00|0.00|0.00|500.00|0.00", "0.00|0.00|48.00|12.00|0.00|448.00|0.00",
                           "12.00|12.00|0.00|0.00|2.00|226.00|2.00"}));
    EXPECT_EQ(credited(kTaxCollected), 12000 + 6000 + 4800 + 2400 + 200);
    EXPECT_TRUE(balanced());

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(lines(section(all, "b2b,sez,de")),
              QStringList({"32AAACZ9999K1ZA|ZONE EXPORTS|1|05-May-2025|1120.00|32-Kerala|N||SEZ supplies with "
                           "payment||12.00|1000.00|0.00"}));
    EXPECT_EQ(lines(section(all, "exp")),
              QStringList({"WPAY|2|06-May-2025|560.00|INCOK4|SB06|06-May-2025|12.00|500.00|0.00",
                           "WOPAY|3|07-May-2025|500.00|INCOK4|SB07|07-May-2025|12.00|500.00|0.00"}));
    const qint64 fromReturn = toolTax(section(all, "b2b,sez,de")) + toolTax(section(all, "b2cs")) +
                              toolTax(section(all, "exp"), "Export Type", {"WOPAY"});
    EXPECT_EQ(fromReturn, 12000 + 6000 + 4800 + 2400);
    EXPECT_EQ(credited(kTaxCollected), fromReturn + 200);
}

// Returns of an SEZ supply and of an export under bond, their bill boxes left
// as a new return has them: each note takes its invoice's bill type and place
// of supply, is listed in cdnr / cdnur at its invoice's rate, and the hsn
// tables have no row at 0 % for goods taxed at 12 %. An older note stored as
// a local sale is reported by its invoice too.
TEST_P(SupplyTaxTest, NotesAreReportedAsTheirInvoices)
{
    const qint64 sez = bill("Sales", QDate(2025, 5, 5), kZoneFirm, 32, {{.qty = 10}}, "Special Economic Zone");
    const qint64 underBond = bill("Sales", QDate(2025, 5, 7), kForeignBuyer, 96, {{.qty = 5}}, "Export Withpout Pay");
    ASSERT_TRUE(sez > 0 && underBond > 0);
    qint64 zoneNote = 0, exportNote = 0;
    ASSERT_TRUE(giveBack(kZoneFirm, sez, 3, &zoneNote).saved) << prompts->last().toStdString();
    ASSERT_TRUE(giveBack(kForeignBuyer, underBond, 2, &exportNote).saved) << prompts->last().toStdString();
    EXPECT_EQ(rowsOf("SELECT BillType, StateID, Amount, TaxAmt FROM tblStockJournal ORDER BY VchID"),
              QStringList({"Special Economic Zone|32.00|336.00|36.00", "Export Withpout Pay|96.00|200.00|0.00"}));
    // The note an older version stored: a local sale against the export, its
    // line linked to the export as the schema upkeep links an older note's.
    note(10, QDate(2025, 5, 21), kForeignBuyer, 32, "GSTR1 B2CS", {{.qty = 1, .gst = 0}});
    db.exec("UPDATE tblStockJournal SET RetInvNo = ? WHERE VchID = 10", {invNo(underBond)});
    db.exec("UPDATE tblStockJournalDetail SET RetInvID = ? WHERE VchID = 10", {underBond});

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    const Section& cdnr = section(all, "cdnr");
    ASSERT_EQ(cdnr.rows.size(), 1) << lines(cdnr).join('\n').toStdString();
    EXPECT_EQ(cdnr.text(0, cdnr.columnOf("Place Of Supply")), "32-Kerala");
    EXPECT_EQ(cdnr.text(0, cdnr.columnOf("Note Supply Type")), "SEZ supplies with payment");
    EXPECT_EQ(cdnr.text(0, cdnr.columnOf("Rate")), "12.00");
    EXPECT_EQ(cdnr.text(0, cdnr.columnOf("Taxable Value")), "300.00");
    const Section& cdnur = section(all, "cdnur");
    ASSERT_EQ(cdnur.rows.size(), 2) << lines(cdnur).join('\n').toStdString();
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(cdnur.text(r, cdnur.columnOf("UR Type")), "EXPWOP");
        EXPECT_EQ(cdnur.text(r, cdnur.columnOf("Place Of Supply")), "96-Foreign Country");
        EXPECT_EQ(cdnur.text(r, cdnur.columnOf("Rate")), "12.00");
    }
    EXPECT_EQ(cdnur.text(0, cdnur.columnOf("Taxable Value")), "200.00");
    EXPECT_EQ(cdnur.text(1, cdnur.columnOf("Taxable Value")), "100.00");
    EXPECT_TRUE(section(all, "b2cs").rows.isEmpty()) << lines(section(all, "b2cs")).join('\n').toStdString();
    // Each hsn table: the strips at 12 % less what came back, no row at 0 %.
    EXPECT_EQ(lines(section(all, "hsn(b2b)")),
              QStringList({"30049099|30049099|OTH-OTHERS|7.00|784.00|12.00|700.00|84.00|0.00|0.00|0.00"}));
    EXPECT_EQ(lines(section(all, "hsn(b2c)")),
              QStringList({"30049099|30049099|OTH-OTHERS|2.00|200.00|12.00|200.00|0.00|0.00|0.00|0.00"}));
    // The books hold the SEZ supply's IGST less its note's.
    EXPECT_EQ(credited(kTaxCollected), 12000 - 3600);
    EXPECT_EQ(credited(kTaxCollected), toolTax(section(all, "b2b,sez,de")) - toolTax(cdnr));
    EXPECT_TRUE(balanced());
}

// The flood cess a bill charged comes back with its goods, to the paisa: six
// strips of ten credit 600.00 + 72.00 GST + 6.00 flood cess, the last four
// the rest, their line filled without the flood cess taking the bill's; the
// party and the tax-collected ledger end at nothing.
TEST_P(SupplyTaxTest, TheFloodCessComesBackWithTheGoods)
{
    const qint64 b = bill("Sales", QDate(2025, 5, 5), kKochiClinic, 32, {{.qty = 10, .fc = 1}});
    ASSERT_GT(b, 0);
    auto partyOwes = [&] {
        return paise("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ?", {kKochiClinic});
    };
    EXPECT_EQ(partyOwes(), 113000);
    EXPECT_EQ(credited(kTaxCollected), 13000);

    qint64 first = 0;
    ASSERT_TRUE(giveBack(kKochiClinic, b, 6, &first).saved) << prompts->last().toStdString();
    EXPECT_EQ(rowsOf("SELECT IfloodCessPer, IFloodCessAmt, Amount FROM tblStockJournalDetail WHERE VchID = ?", {first}),
              QStringList{"1.00|6.00|678.00"});
    EXPECT_EQ(partyOwes(), 113000 - 67800);
    EXPECT_EQ(credited(kTaxCollected), 13000 - 7800);
    // What GSTR-1 reports (the GST) and the flood cess still standing.
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess() + 400);
    const stock::Voucher back = *stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).load(first);
    EXPECT_EQ(back.lines[0].at(stock::ColFcPer), "1.00");
    EXPECT_EQ(back.lines[0].at(stock::ColFcAmt), "6.00");
    // The printed note shows it with the GST.
    printing::BillPrintRecord paper;
    stock::FillPrintRecord(db, back, {"Sales Return", "Kerala", ""}, paper);
    EXPECT_EQ(paper.FloodCessAmt[1], "6.00");
    EXPECT_EQ(paper.FloodCessTot, "6.00");
    EXPECT_EQ(paper.TaxAmount, "78.00");
    EXPECT_EQ(paper.BillAmount, "678.00");
    // Its footer names the flood cess apart, so its terms add to the total:
    // 600.00 + 36.00 + 36.00 + 6.00 = 678.00.
    for (const char* term : {"Gross Value\\s+:\\s+600\\.00", "CGST\\s+:\\s+36\\.00", "SGST\\s+:\\s+36\\.00",
                             "Flood Cess\\s+:\\s+6\\.00", "Total Amount\\s+:\\s+678\\.00"})
        EXPECT_TRUE(QRegularExpression(term).match(paper.TaxSplit).hasMatch()) << term << "\n"
                                                                               << paper.TaxSplit.toStdString();

    // The last four, their line filled without the flood cess: it takes the
    // bill's and gives back the rest.
    qint64 last = 0;
    ASSERT_TRUE(giveBack(kKochiClinic, b, 4, &last, [](stock::JournalLine& l) { l.set(stock::ColFcPer, "0"); }).saved)
        << prompts->last().toStdString();
    EXPECT_EQ(rowsOf("SELECT IfloodCessPer, IFloodCessAmt, Amount FROM tblStockJournalDetail WHERE VchID = ?", {last}),
              QStringList{"1.00|4.00|452.00"});
    EXPECT_EQ(partyOwes(), 0);
    EXPECT_EQ(credited(kTaxCollected), 0);
    EXPECT_EQ(credited(kTaxCollected), returnTaxAndCess());
    EXPECT_TRUE(balanced());
}

VARNOK_DB_TEST(SupplyTaxTest);
