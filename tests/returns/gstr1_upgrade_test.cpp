// GSTR-1 of a shop that upgrades and files: bills an older version stored in
// state 0 "Other", supplies without payment in the hsn tables, a full return,
// a return against a large invoice, and the workbook's figures as written.
#include "Gstr1FilingFixture.h"

#include "core/schema/Schema.h"
#include "purchase/PurchaseQueries.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"
#include "support/XlsxNumbers.h"


using returns::Section;

class Gstr1UpgradeTest : public Gstr1FilingTest {
protected:
    // Every cell of every section as "section|row|text".
    static QStringList allCells(const QVector<Section>& all)
    {
        QStringList out;
        for (const Section& s : all)
            for (const QStringList& r : s.rows) out << s.name + "|" + r.join('|');
        return out;
    }
};

// Bills an older version stored with state 0: before the upkeep the return
// already reports none of them abroad; the upkeep gives each the place its
// tax says (CGST and SGST: the company's state; IGST: the party's state) and
// the return is the one of bills saved with their states. State 0 is offered
// to no new document.
TEST_P(Gstr1UpgradeTest, BillsOfStateZeroTakeThePlaceTheirTaxSays)
{
    const QDate d(2025, 5, 5);
    const qint64 walkIn = bill("Sales", d, kGeneral, 32,
                               {{.qty = 3}, {.item = 2, .qty = 10, .rate = 28, .gst = 28, .cess = 12}});
    const qint64 away = bill("Sales", d, kKarnatakaBuyer, 29, {{.qty = 10, .igst = true}});
    const qint64 nil = bill("Sales", d, kGeneral, 32, {{.item = 3, .qty = 5, .rate = 40, .gst = 0}});
    bill("Sales", d, kForeignBuyer, 96, {{.qty = 5, .igst = true}}, "Export With pay");
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QStringList fresh = allCells(w->shownSections());

    db.exec("INSERT INTO tblStates (StateId, StateCode, State, StateType) VALUES (0, '00', 'Other', 'STATE')");
    db.exec("UPDATE tblSales SET StateID = 0 WHERE InvId IN (?, ?, ?)", {walkIn, away, nil});
    db.exec("UPDATE tblLedger SET StateID = 0 WHERE LID = ?", {kGeneral});
    for (const auto& s : purchase::states()) EXPECT_GT(s.id, 0) << s.text.toStdString();

    w->cmdShow_Click();
    const QVector<Section> before = w->shownSections();
    EXPECT_EQ(lines(section(before, "b2cs")),
              QStringList({"OE|32-Kerala||12.00|1300.00|0.00|", "OE|32-Kerala||28.00|280.00|33.60|"}));
    for (const Section& s : before) {
        const int place = s.columnOf("Place Of Supply");
        if (place < 0 || s.name == "exp") continue;
        for (int r = 0; r < s.rows.size(); ++r) {
            EXPECT_FALSE(s.text(r, place).startsWith("96-")) << s.name.toStdString();
            EXPECT_FALSE(s.text(r, place).startsWith("97-")) << s.name.toStdString();
        }
    }

    schema::UpkeepOptions o;
    o.stateCode = 32;
    schema::UpkeepLongStage(db, o);
    auto stateOf = [&](qint64 id) { return db::toInt(db.scalar("SELECT StateID FROM tblSales WHERE InvId = ?", {id})); };
    EXPECT_EQ(stateOf(walkIn), 32);
    EXPECT_EQ(stateOf(away), 29);
    EXPECT_EQ(stateOf(nil), 32);
    EXPECT_EQ(db::toInt(db.scalar("SELECT StateID FROM tblLedger WHERE LID = ?", {kGeneral})), 32);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates WHERE StateId = 0").toInt(), 0);
    w->cmdShow_Click();
    EXPECT_EQ(allCells(w->shownSections()), fresh);
    schema::UpkeepLongStage(db, o);   // nothing left to mend
    EXPECT_EQ(stateOf(away), 29);
}

// Supplies to special economic zones and exports without payment stand in the
// hsn tables at the goods' rate, as in b2b and exp, with no tax.
TEST_P(Gstr1UpgradeTest, ZeroRatedSuppliesInHsnAtTheGoodsRate)
{
    bill("Sales", QDate(2025, 5, 8), kZoneFirm, 32, {{.item = 4, .qty = 10, .rate = 50, .gst = 0}},
         "Special Economic Zone");
    bill("Sales", QDate(2025, 5, 9), kForeignBuyer, 96, {{.qty = 5, .gst = 0}}, "Export Withpout Pay");
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<Section> all = w->shownSections();
    EXPECT_EQ(section(all, "b2b,sez,de").text(0, 10), "5.00");
    EXPECT_EQ(section(all, "exp").text(0, 7), "12.00");
    EXPECT_EQ(lines(section(all, "hsn(b2b)")),
              QStringList({"30042019|30042019|NOS-NUMBERS|10.00|500.00|5.00|500.00|0.00|0.00|0.00|0.00"}));
    EXPECT_EQ(lines(section(all, "hsn(b2c)")),
              QStringList({"30049099|30049099|OTH-OTHERS|5.00|500.00|12.00|500.00|0.00|0.00|0.00|0.00"}));
}

// A walk-in bill returned whole leaves no b2cs row of 0.00; what another bill
// of the same rate sold stays.
TEST_P(Gstr1UpgradeTest, AFullReturnLeavesNoEmptyRow)
{
    bill("Sales", QDate(2025, 5, 5), kGeneral, 32, {{.qty = 10}});
    bill("Sales", QDate(2025, 5, 6), kGeneral, 32, {{.item = 4, .qty = 2, .rate = 50, .gst = 5}});
    note(1, QDate(2025, 5, 20), kGeneral, 32, "GSTR1 B2CS", {{.qty = 10}});
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(lines(section(w->shownSections(), "b2cs")), QStringList({"OE|32-Kerala||5.00|100.00|0.00|"}));
}

// A return against an invoice above the limit of a large supply is a note of
// that invoice's kind, whatever its own amount: stored as B2CL by the save,
// reported in cdnur as B2CL.
TEST_P(Gstr1UpgradeTest, AReturnAgainstALargeInvoiceKeepsItsKind)
{
    const qint64 large = bill("Sales", QDate(2025, 5, 5), kKarnatakaBuyer, 29, {{.qty = 1000, .igst = true}});
    EXPECT_EQ(db::toText(db.scalar("SELECT GSTType FROM tblSales WHERE InvId = ?", {large})), "GSTR1 B2CL");
    stock::Voucher v;
    v.mode = stock::SalesReturn;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 5, 20);
    v.ledgerId = kKarnatakaBuyer;
    v.party = "MYSORE HOSPITAL";
    v.stateId = 29;
    v.mop = "Credit";
    v.taxMode = stock::TaxGST;
    v.retInvNo = "1";
    v.retInvDate = QDate(2025, 5, 5);
    v.retInvValue = "112000";
    stock::JournalLine l;
    l.itemId = 1;
    l.set(stock::ColItem, "ITEM 1");
    l.set(stock::ColBatch, "B1");
    l.set(stock::ColExpiry, "30/Jun/27");
    l.set(stock::ColQtyIn, "1");
    l.set(stock::ColQtyOut, "0");
    l.set(stock::ColFree, "0");
    for (int c : {stock::ColPRate, stock::ColPtr, stock::ColSRate}) l.set(c, "100");
    l.set(stock::ColMrp, "500");
    l.set(stock::ColCessPer, "0");
    for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
    l.set(stock::ColMedicine, "YES");
    v.lines.push_back(l);
    const stock::StockJournalCalc calc(32);
    calc.ChangeTaxPercentages(v, -1, stock::itemTaxRates(db, {1}));
    stock::StockJournalStore store(db, stock::StoreSettings{32, "#0.00", false});
    ASSERT_TRUE(store.save(v).saved) << prompts->last().toStdString();
    EXPECT_EQ(db::toText(db.scalar("SELECT GSTType FROM tblStockJournal WHERE VchID = ?", {v.vchId})), "GSTR1 B2CL");

    // Against a small invoice the same note is small.
    stock::Voucher small = v;
    small.retInvValue = "112";
    calc.setGstSection(small);
    EXPECT_EQ(small.taxType, "GSTR1 B2CS");

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const Section& cdnur = section(w->shownSections(), "cdnur");
    ASSERT_EQ(cdnur.rows.size(), 1);
    EXPECT_EQ(cdnur.text(0, 0), "B2CL");
    EXPECT_TRUE(section(w->shownSections(), "b2cs").rows.isEmpty());
}

// The workbook holds each amount as it is meant (9375.80, not the binary
// 9375.799999999999): every figure of every sheet has at most three decimals.
TEST_P(Gstr1UpgradeTest, TheWorkbookWritesPaiseExactly)
{
    bill("Sales", QDate(2025, 5, 5), kGeneral, 32, {{.qty = 1, .rate = 9375.80}});
    bill("Sales", QDate(2025, 5, 6), kLocalFirm, 32, {{.qty = 3, .rate = 1041.70}});
    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(section(w->shownSections(), "b2cs").text(0, 4), "9375.80");
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty()) << prompts->last().toStdString();
    const QStringList numbers = testsupport::storedNumbers(path);
    EXPECT_TRUE(numbers.contains("9375.8"));
    EXPECT_TRUE(numbers.contains("3125.1"));
    for (const QString& n : numbers) {
        const qsizetype point = n.indexOf('.');
        EXPECT_TRUE(point < 0 || n.size() - point - 1 <= 3) << n.toStdString();
    }
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(sheetRows(book, "b2cs", 6), QStringList({"OE|32-Kerala||12.00|9375.80|0.00"}));
}

VARNOK_DB_TEST(Gstr1UpgradeTest);
