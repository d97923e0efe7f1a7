// The sales bill's database side: numbering, tax percentages from the item,
// price lists, batches, previous rates, the day's bill list and balances.

#include "support/DbDatesTest.h"
#include "core/mdlMain.h"
#include "sales/SalesColumns.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesPricing.h"
#include "sales/SalesQueries.h"
#include "sales/SalesTaxRules.h"
#include "sales/SalesFixture.h"

using namespace sales;

namespace {
// Runs the sales bill's lookups and rules against a database and compares what they return with
// figures worked out by hand. Each test fills the tables itself through the fixture's add helpers
// or plain SQL, then calls the functions under test. The three suites add nothing to SalesDbTest;
// they group the cases on numbering, on tax percentages and on lookups. A test's expected ids,
// sequences and stock depend on the rows it has put in, so adding a row to a test can shift
// several of its expectations.
class SalesNumberingTest : public SalesDbTest {};
class SalesTaxRulesTest : public SalesDbTest {};
class SalesLookupTest : public SalesDbTest {};
} // namespace

// Sales takes ids 1 to 5 and Estimate ids 6 to 8. The next sequence is counted within the kind, 6
// and 4, while both kinds are offered the same next id, 9, because proposing a number reserves
// nothing.
TEST_P(SalesNumberingTest, NextNumberPerKindAndOneIdSequence)
{
    for (int i = 1; i <= 5; ++i) addSale(i, "Sales", i);
    for (int i = 1; i <= 3; ++i) addSale(5 + i, "Estimate", i);
    const NumberProposal s = proposeNumber("Sales");
    const NumberProposal e = proposeNumber("Estimate");
    EXPECT_TRUE(s.number.endsWith("6"));
    EXPECT_EQ(s.sequence, 6);
    EXPECT_EQ(e.number, "4");
    EXPECT_EQ(s.invId, 9);
    EXPECT_EQ(e.invId, 9);
    EXPECT_FALSE(s.askStartingNumber);
    // The kind is compared without regard to letter case.
    EXPECT_EQ(proposeNumber("sales").sequence, 6);
}

// No bill is added between the rows, so each proposal is still a first one with id 1. The user is
// asked for a starting number just where the prefix is empty.
TEST_P(SalesNumberingTest, FirstBillOfAKind)
{
    struct Case { QString kind, key, prefix, number; bool ask; };
    const std::vector<Case> cases = {
        {"Sales", "SALESPREFIX", "", "1", true},
        {"Sales", "SALESPREFIX", "INV/", "INV/1", false},
        {"SalesCash", "SALESCASHPREFIX", "C-", "C-1", false},
        {"SalesCredit", "SALESCREDITPREFIX", "CR", "CR1", false},
        {"Petty Sales", "PETTYSALESPREFIX", "P", "P1", false},
        {"Estimate", "", "", "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.toStdString() + c.prefix.toStdString());
        // The settings outlast a row of the table: the second Sales row overwrites the empty
        // prefix the first one stored. Estimate has no key, so nothing is written for it.
        if (!c.key.isEmpty()) mdlMain::AppSetting(c.key, true, c.prefix);
        const NumberProposal p = proposeNumber(c.kind);
        EXPECT_TRUE(p.numbered);
        EXPECT_EQ(p.prefix, c.prefix);
        EXPECT_EQ(p.number, c.number);
        EXPECT_EQ(p.invId, 1);
        EXPECT_EQ(p.askStartingNumber, c.ask);
    }
    EXPECT_FALSE(proposeNumber("Receipt").numbered);
}

// With a single cancelled bill, id 4 and number 7, the next are 5 and 8. Both follow the highest
// value used, not the number of bills, which would give 2.
TEST_P(SalesNumberingTest, CancelledBillsCount)
{
    addSale(4, "Sales", 7, QDate(2025, 4, 1), 100, 1);
    const NumberProposal p = proposeNumber("Sales");
    EXPECT_EQ(p.sequence, 8);
    EXPECT_EQ(p.invId, 5);
}

TEST_P(SalesTaxRulesTest, PercentagesByModeAndPlace)
{
    addItem(1, "A");
    struct Case {
        TaxMode mode; bool inter, registered;
        QString cgst, sgst, igst, cess, fc, ast;
        // Rows that leave the kind out are regular supplies; the SEZ and export rows name theirs
        // at the end.
        gst::SupplyKind kind = gst::SupplyKind::Regular;
    };
    // The item's GST is 12 %: split 6 and 6 within the state, or 12 as IGST between states. The
    // seventh figure, flood cess, is 1 only in the first row, where the buyer is unregistered and
    // in the same state.
    const std::vector<Case> cases = {
        {TaxMode::GST, false, false, "6", "6", "0", "1", "1", "x"},
        {TaxMode::GST, false, true, "6", "6", "0", "1", "0", "x"},
        // No flood cess between states: it is charged within Kerala alone.
        {TaxMode::GST, true, false, "0", "0", "12", "1", "0", "x"},
        {TaxMode::GST, true, true, "0", "0", "12", "1", "0", "x"},
        // A supply to an SEZ or abroad bears IGST wherever it goes, or no tax
        // at all under bond.
        {TaxMode::GST, false, true, "0", "0", "12", "1", "0", "x", gst::SupplyKind::Sez},
        {TaxMode::GST, true, false, "0", "0", "12", "1", "0", "x", gst::SupplyKind::ExportWithPay},
        {TaxMode::GST, true, false, "0", "0", "0", "0", "0", "x", gst::SupplyKind::ExportWithoutPay},
        {TaxMode::VAT, false, false, "5", "0", "0", "9", "0", "1"},
        {TaxMode::TaxOnMRP, false, false, "5", "0", "0", "0", "0", "0"},
        {TaxMode::CST, true, false, "2", "0", "0", "9", "0", "1"},
        {TaxMode::None, false, false, "0", "0", "0", "0", "0", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(taxModeText(c.mode).toStdString() + (c.inter ? " inter" : " intra")
                     + (c.registered ? " reg" : "") + " kind " + std::to_string(int(c.kind)));
        const TaxPlace place{c.inter, c.registered, c.kind};
        // A line left holding another item's figures.
        MemoryLineTable t(2);
        t.setItemId(1, 1);
        for (int col : {ColCgstPer, ColSgstPer, ColIgstPer, ColCgstAmt, ColSgstAmt, ColIgstAmt,
                        ColFcPer, ColFcAmt})
            t.setCell(1, col, "9");
        // These two starting values tell a column left alone from one set to zero. The VAT and CST
        // rows expect the cess still to read 9, and the GST and None rows expect ColAst still to
        // read x.
        t.setCell(1, ColCessPer, "9");
        t.setCell(1, ColAst, "x");
        // Choosing the item and reloading all lines give the same figures.
        for (int path = 0; path < 2; ++path) {
            if (path == 0) applyTaxPercentages(t, 1, c.mode, readItemTaxRates(1), place);
            else ChangeTaxPercentages(t, c.mode, place);
            EXPECT_EQ(t.cell(1, ColCgstPer), c.cgst);
            EXPECT_EQ(t.cell(1, ColSgstPer), c.sgst);
            EXPECT_EQ(t.cell(1, ColIgstPer), c.igst);
            EXPECT_EQ(t.cell(1, ColCessPer), c.cess);
            EXPECT_EQ(t.cell(1, ColFcPer), c.fc);
            EXPECT_EQ(t.cell(1, ColAst), c.ast);
            EXPECT_EQ(t.cell(1, ColCgstAmt), "0");
        }
        // The entry row gets zeros.
        EXPECT_EQ(t.cell(2, ColCgstPer), "0");
    }
}

// The two calls that must change nothing come first, while ColPtr is still empty; after the third
// call they could no longer be told apart from one that filled it.
TEST_P(SalesLookupTest, PriceListFromDatabase)
{
    addItem(1, "A");
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, ItemID, SrPercent, ActiveStatus, "
            "CalculationType) VALUES (3, 'Retail', 1, 10, 1, 'BasedonSRate')");
    MemoryLineTable t(2);
    t.setItemId(1, 1);
    t.setCell(1, ColRate, "50.00");
    // Unlike the rate, so that the basis shows in the result: 10 % on 50.00 gives 55.00, on 40.00
    // it would give 44.00.
    t.setCell(1, ColPRate, "40.00");
    applyPriceList(t, 1, 3, false, false, "#0.00");     // BLNPRICELIST off: nothing
    EXPECT_EQ(t.cell(1, ColPtr), "");
    applyPriceList(t, 1, 4, true, false, "#0.00");      // a list without the item
    EXPECT_EQ(t.cell(1, ColPtr), "");
    applyPriceList(t, 1, 3, true, false, "#0.00");
    EXPECT_EQ(t.cell(1, ColPtr), "55.00");
    EXPECT_EQ(t.cell(1, ColRate), "50.00");
}

TEST_P(SalesLookupTest, BatchesSoonestExpiryFirst)
{
    addItem(1, "A");
    addBatch(1, 1, "LATE", QDate(2027, 1, 31), 5);
    addBatch(2, 1, "SOON", QDate(2025, 12, 31), 3);
    addBatch(3, 1, "EMPTY", QDate(2026, 1, 31), 0);
    // Expires on the very day asked for below, and is left out of both lists: a batch must outlast
    // the bill date to be offered.
    addBatch(4, 1, "EXPIRED", QDate(2025, 4, 10), 9);
    auto names = [](const QVector<BatchEntry>& l) {
        QStringList s;
        for (const auto& b : l) s << b.batch;
        return s.join(',');
    };
    EXPECT_EQ(names(batchList(1, QDate(2025, 4, 10), false)), "SOON,LATE");
    // The flag lets in batches without stock, which take their place by expiry; it does not bring
    // back the expired one.
    EXPECT_EQ(names(batchList(1, QDate(2025, 4, 10), true)), "SOON,EMPTY,LATE");
    EXPECT_TRUE(batchList(0, QDate(2025, 4, 10), true).isEmpty());
    const auto b = batchRow(2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->qoh, 3);
    EXPECT_EQ(b->expiry, QDate(2025, 12, 31));
    EXPECT_EQ(b->srate, 50);
    EXPECT_EQ(b->ptr, 45);
    EXPECT_FALSE(batchRow(99));
    const auto it = itemRow(1);
    ASSERT_TRUE(it);
    EXPECT_EQ(it->itemCode, "A");
    EXPECT_EQ(it->manufacturer, "GEN");
    EXPECT_TRUE(it->rateInclusive);
    // The item's stock is the sum over all its batches, 5 + 3 + 0 + 9, so the expired batch counts
    // here though the list leaves it out.
    EXPECT_EQ(itemQoh(1), 17);
}

TEST_P(SalesLookupTest, PreviousRatesBillListAndIncompleteBills)
{
    addItem(1, "A");
    addSale(1, "Sales", 1, QDate(2025, 4, 1), 200);
    addSaleLine(1, 1, 48, 2);
    // The last argument, 0, is what makes this the incomplete bill found for ledger 200 below; the
    // 1 before it marks the bill cancelled.
    addSale(2, "Estimate", 1, QDate(2025, 4, 5), 200, 1, 0);
    addSaleLine(2, 1, 47, 1);
    addSale(3, "Sales", 2, QDate(2025, 4, 10), 300);
    addSaleLine(3, 1, 46, 1);
    addSale(4, "Sales", 3, QDate(2025, 4, 11), 300);

    // Rates are looked up by item and ledger across kinds of bill, so the estimate's 47 counts,
    // while the 46 charged to ledger 300 does not.
    const auto rates = previousRates(1, 200);
    ASSERT_EQ(rates.size(), 2);
    EXPECT_EQ(rates[0].rate, 47);   // newest first, cancelled ones too
    EXPECT_EQ(rates[1].rate, 48);
    EXPECT_TRUE(previousRates(1, 999).isEmpty());

    // The date is where the list starts: the bills of 10 and 11 April are in, the one of 1 April
    // is not.
    const auto list = billList(QDate(2025, 4, 10), "Sales");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].invId, 3);
    EXPECT_EQ(list[1].invId, 4);

    EXPECT_EQ(firstIncompleteBill(200), 2);
    // Zero means that no bill is incomplete. Bill 4 has no lines, and that alone does not make it
    // so.
    EXPECT_EQ(firstIncompleteBill(300), 0);
}

TEST_P(SalesLookupTest, LedgerBalance)
{
    db.exec("INSERT INTO tblVoucher (MainID, TrType, TrDate, DrLID, CrLID, Particulars, AmountD, "
            "AmountC, Optional) VALUES (1, 'Sales', ?, 200, 1, '7', 500, 0, 0), "
            "(2, 'Receipt', ?, 200, 3, '8', 0, 120, 0), (3, 'Sales', ?, 200, 1, '9', 70, 0, 1), "
            "(4, 'Sales', ?, 200, 1, '10', 40, 0, 0)",
            {QDate(2025, 4, 1), QDate(2025, 4, 2), QDate(2025, 4, 2), QDate(2025, 5, 1)});
    // Debits less credits up to the date: 500 - 120 = 380. The optional voucher of 70 and the one
    // dated 1 May stay out.
    EXPECT_EQ(GetLedgerBalance(200, QDate(2025, 4, 30)).value(), 380);
    // Naming a bill leaves its voucher out of the balance. The 7 matches the Particulars of the
    // first voucher, not its MainID, so the 500 drops out and -120 remains.
    EXPECT_EQ(GetLedgerBalance(200, QDate(2025, 4, 30), 7, "Sales").value(), -120);
    EXPECT_EQ(GetLedgerBalance(999, QDate(2025, 4, 30)).value(), 0);
    const auto l = ledgerTaxRow(100);
    EXPECT_TRUE(l.has_value());
}

// GoogleTest runs TEST_P cases only for a suite that is instantiated, so a new fixture class needs
// its own line here.
VARNOK_DB_TEST_DATES(SalesNumberingTest);
VARNOK_DB_TEST(SalesTaxRulesTest);
VARNOK_DB_TEST(SalesLookupTest);
