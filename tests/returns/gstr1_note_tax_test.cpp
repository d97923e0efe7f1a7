// A month of bills and their returns as the stores save them — free goods
// returned alone, a line returned in two parts with odd paise, a bill line of
// free goods alone — filed at the value and tax each line stored: a bill and
// all its returns come to nothing in the return's tables, and the tax the hsn
// table files is the tax the tax-collected ledger holds, to the paisa.

#include "Gstr1FilingFixture.h"

#include "stock/StockJournalCalc.h"
#include "stock/StockJournalStore.h"

namespace {

class Gstr1NoteTaxTest : public Gstr1FilingTest {
protected:
    // A sales return of `party` against bill `billNo`: `qty` of item 1 and
    // `free` free, priced as the bill line, worked out as the window does.
    qint64 giveBack(qint64 party, const QString& billNo, const QDate& date, double qty, double free, double rate)
    {
        stock::Voucher v;
        v.mode = stock::SalesReturn;
        v.vchNo = QString::number(++returns);
        v.vchDate = date;
        v.ledgerId = party;
        v.party = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {party}));
        v.partyGstin = db::toText(db.scalar("SELECT Fax FROM tblLedger WHERE LID = ?", {party}));
        v.mop = "Credit";
        v.stateId = 32;
        v.taxMode = stock::TaxGST;
        v.retInvNo = billNo;
        stock::JournalLine l;
        l.itemId = 1;
        l.set(stock::ColItem, "PARACETAMOL");
        l.set(stock::ColBatch, "B1");
        l.set(stock::ColExpiry, "30/Jun/27");
        l.set(stock::ColQtyIn, stock::plainNumber(qty));
        l.set(stock::ColQtyOut, "0");
        l.set(stock::ColFree, stock::plainNumber(free));
        for (int c : {stock::ColPRate, stock::ColSRate}) l.set(c, stock::plainNumber(rate));
        l.set(stock::ColPtr, stock::plainNumber(rate));
        l.set(stock::ColMrp, "500");
        l.set(stock::ColCgstPer, "6");
        l.set(stock::ColSgstPer, "6");
        for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
        l.set(stock::ColMedicine, "YES");
        v.lines = {l};
        stock::StockJournalCalc calc(32);
        calc.computeLine(v.lines[0], stock::SalesReturn, stock::ColQtyIn);
        calc.CalculateAmount(v);
        const stock::SaveOutcome out = stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(v);
        EXPECT_TRUE(out.saved) << out.refusal.message.toStdString();
        return v.vchId;
    }
    // The taxes a stored document's lines hold, paise.
    qint64 taxOf(const QString& table, const QString& idColumn, qint64 id)
    {
        return paise("SELECT SUM(COALESCE(CGSTTaxAmt, 0) + COALESCE(SGSTTaxAmt, 0) + COALESCE(IGSTTaxAmt, 0)) FROM " +
                         table + " WHERE " + idColumn + " = ?",
                     {id});
    }
    // The figures of an hsn table summed over its rows: quantity (hundredths),
    // taxable value and tax, paise; `negative` counts rows of a quantity below 0.
    struct HsnTotals {
        qint64 qty = 0, taxable = 0, tax = 0;
        int negative = 0;
    };
    static HsnTotals totalsOf(const returns::Section& hsn)
    {
        HsnTotals t;
        for (int r = 0; r < hsn.rows.size(); ++r) {
            const double qty = hsn.text(r, hsn.columnOf("Total Quantity")).toDouble();
            t.qty += returns::toPaise(qty);
            if (qty < 0) ++t.negative;
            t.taxable += returns::toPaise(hsn.text(r, hsn.columnOf("Taxable Value")).toDouble());
            for (const char* c : {"Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"})
                t.tax += returns::toPaise(hsn.text(r, hsn.columnOf(c)).toDouble());
        }
        return t;
    }
    // The tax-collected ledger's balance for the month, paise.
    qint64 taxCollected()
    {
        return paise("SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE DrLID = 35 AND TrDate BETWEEN ? AND ?",
                     {from, to});
    }
    // A table's taxable values summed, paise.
    static qint64 toolTotal(const returns::Section& s)
    {
        qint64 t = 0;
        const int col = s.columnOf("Taxable Value");
        for (int r = 0; r < s.rows.size(); ++r) t += returns::toPaise(s.text(r, col).toDouble());
        return t;
    }
    int returns = 0;
};

} // namespace

TEST_P(Gstr1NoteTaxTest, NotesAreFiledAtTheValueAndTaxTheyStored)
{
    // Bill 1: 3 strips at 15.92 and 1 free, tax on the free goods: taxed on
    // 63.68. The free strip comes back alone, then the 3 paid ones.
    const QDate day(2025, 5, 6);
    const qint64 first = bill("Sales", day, kLocalFirm, 32, {{.qty = 3, .free = 1, .rate = 15.92}});
    ASSERT_GT(first, 0);
    const QString firstNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {first}));
    const qint64 freeBack = giveBack(kLocalFirm, firstNo, day.addDays(2), 0, 1, 15.92);
    const qint64 paidBack = giveBack(kLocalFirm, firstNo, day.addDays(3), 3, 0, 15.92);
    ASSERT_GT(freeBack, 0);
    ASSERT_GT(paidBack, 0);
    // The two returns gave back exactly the bill's tax.
    EXPECT_EQ(taxOf("tblStockJournalDetail", "VchID", freeBack) + taxOf("tblStockJournalDetail", "VchID", paidBack),
              taxOf("tblSalesItem", "InvID", first));
    EXPECT_GT(taxOf("tblStockJournalDetail", "VchID", freeBack), 0);

    // Bill 2: 2 strips taxed at 12 % with odd paise, one returned.
    const qint64 second = bill("Sales", day.addDays(1), kLocalFirm, 32, {{.qty = 2, .rate = 102.91}});
    ASSERT_GT(second, 0);
    const QString secondNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {second}));
    ASSERT_GT(giveBack(kLocalFirm, secondNo, day.addDays(4), 1, 0, 102.91), 0);

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    const QVector<returns::Section> all = w->shownSections();

    // The free strip's note is filed at the value its tax was charged on.
    const returns::Section& cdnr = section(all, "cdnr");
    const int noteCol = cdnr.columnOf("Note Number"), taxableCol = cdnr.columnOf("Taxable Value");
    ASSERT_GE(noteCol, 0);
    ASSERT_GE(taxableCol, 0);
    const QString freeNo = db::toText(db.scalar("SELECT VchNo FROM tblStockJournal WHERE VchID = ?", {freeBack}));
    const QString paidNo = db::toText(db.scalar("SELECT VchNo FROM tblStockJournal WHERE VchID = ?", {paidBack}));
    QMap<QString, QString> taxableOf;
    for (int r = 0; r < cdnr.rows.size(); ++r) taxableOf[cdnr.text(r, noteCol)] = cdnr.text(r, taxableCol);
    EXPECT_EQ(taxableOf.value(freeNo), "15.92");
    EXPECT_EQ(taxableOf.value(paidNo), "47.76");

    // Bill 1 and its returns come to nothing: the hsn row holds bill 2 less
    // its return, and its tax is the tax-collected ledger's to the paisa.
    const returns::Section& hsn = section(all, "hsn(b2b)");
    ASSERT_EQ(hsn.rows.size(), 1);
    const qint64 stillSold = paise("SELECT SUM(iTaxableAmt) FROM tblSalesItem WHERE InvID = ?", {second}) -
                             paise("SELECT SUM(d.ItaxableAmt) FROM tblStockJournalDetail d WHERE d.RetInvID = ?",
                                   {second});
    EXPECT_EQ(hsn.rows[0][hsn.columnOf("Total Quantity")], "1.00");
    EXPECT_EQ(returns::toPaise(hsn.text(0, hsn.columnOf("Taxable Value")).toDouble()), stillSold);
    qint64 filedTax = 0;
    for (const char* c : {"Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"})
        filedTax += returns::toPaise(hsn.text(0, hsn.columnOf(c)).toDouble());
    const qint64 ledger = taxCollected();
    EXPECT_EQ(filedTax, ledger);
    EXPECT_GT(ledger, 0);
}

// A bill line of free goods alone sends goods out: the hsn summary counts it
// with the value its tax was charged on and the tax it stored, as the bills'
// tables do, and its return takes it off again. A month of such a line, its
// return and ordinary lines: the hsn tax is the tax-collected ledger's and the
// quantity the units that went out less those that came back, no row below
// nothing. The line as the bill window saves it bears no tax; a line stored
// with tax on its free goods (as an earlier version of a bill may hold) files
// that tax too.
TEST_P(Gstr1NoteTaxTest, AFreeGoodsOnlyLineIsInTheHsnSummary)
{
    const QDate day(2025, 5, 8);
    const qint64 withFree = bill("Sales", day, kLocalFirm, 32,
                                 {{.qty = 2, .rate = 15.92}, {.qty = 0, .free = 1, .rate = 15.92}});
    const qint64 ordinary = bill("Sales", day.addDays(1), kLocalFirm, 32, {{.qty = 3, .free = 1, .rate = 102.91}});
    ASSERT_GT(withFree, 0);
    ASSERT_GT(ordinary, 0);
    const QString withFreeNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {withFree}));
    const QString ordinaryNo = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {ordinary}));
    // The free strip comes back alone, and one paid strip of the other bill.
    const qint64 freeBack = giveBack(kLocalFirm, withFreeNo, day.addDays(2), 0, 1, 15.92);
    ASSERT_GT(freeBack, 0);
    ASSERT_GT(giveBack(kLocalFirm, ordinaryNo, day.addDays(3), 1, 0, 102.91), 0);
    EXPECT_EQ(paise("SELECT SUM(COALESCE(CGSTTaxAmt, 0) + COALESCE(SGSTTaxAmt, 0)) FROM tblSalesItem WHERE InvID = ? "
                    "AND Qty = 0",
                    {withFree}),
              0);
    EXPECT_EQ(taxOf("tblStockJournalDetail", "VchID", freeBack), 0);

    // Units out less units back, hundredths; taxes of the bills' lines less the notes'.
    const QString linesOut =
        "FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId WHERE s.InvDate BETWEEN ? AND ?";
    const QString linesBack = "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID WHERE "
                              "s.VchType = 'Sales Return' AND s.VchDate BETWEEN ? AND ?";
    const auto units = [&] {
        return paise("SELECT SUM(si.Qty + COALESCE(si.Free, 0)) " + linesOut, {from, to}) -
               paise("SELECT SUM(si.QtyIN + COALESCE(si.Free, 0)) " + linesBack, {from, to});
    };
    const QString taxes = "SUM(COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0)) ";
    const auto storedTax = [&] {
        return paise("SELECT " + taxes + linesOut, {from, to}) - paise("SELECT " + taxes + linesBack, {from, to});
    };
    EXPECT_EQ(units(), 500);

    returns::frmGSTReturns* w = showMonth();
    ASSERT_NE(w, nullptr);
    {
        const QVector<returns::Section> all = w->shownSections();
        const HsnTotals hsn = totalsOf(section(all, "hsn(b2b)"));
        EXPECT_EQ(hsn.qty, units()) << lines(section(all, "hsn(b2b)")).join('\n').toStdString();
        EXPECT_EQ(hsn.negative, 0) << lines(section(all, "hsn(b2b)")).join('\n').toStdString();
        EXPECT_EQ(hsn.tax, taxCollected());
        EXPECT_EQ(hsn.tax, storedTax());
        EXPECT_GT(hsn.tax, 0);
        // The bills' tables less the notes' hold the hsn table's taxable value.
        EXPECT_EQ(hsn.taxable, toolTotal(section(all, "b2b,sez,de")) - toolTotal(section(all, "cdnr")));
    }

    // The free strip stored with tax on its value (1.92, 12 % of 16.00), its return
    // giving it back: both in the hsn table, at the value that tax was charged on.
    db.exec("UPDATE tblSalesItem SET CGSTTaxAmt = 0.96, SGSTTaxAmt = 0.96 WHERE InvID = ? AND Qty = 0", {withFree});
    db.exec("UPDATE tblStockJournalDetail SET CGSTTaxAmt = 0.96, SGSTTaxAmt = 0.96 WHERE VchID = ?", {freeBack});
    // Its bill alone in the month: the strip's value and tax are filed.
    db.exec("UPDATE tblStockJournal SET VchDate = ? WHERE VchID = ?", {to.addDays(1), freeBack});
    w->cmdShow_Click();
    {
        const QVector<returns::Section> all = w->shownSections();
        const HsnTotals hsn = totalsOf(section(all, "hsn(b2b)"));
        EXPECT_EQ(hsn.qty, units());
        EXPECT_EQ(hsn.tax, storedTax());
        EXPECT_EQ(hsn.taxable, toolTotal(section(all, "b2b,sez,de")) - toolTotal(section(all, "cdnr")));
        EXPECT_TRUE(lines(section(all, "b2b,sez,de")).filter("|12.00|47.84|").size() == 1)
            << lines(section(all, "b2b,sez,de")).join('\n').toStdString();
    }
    // With its return: they come to nothing.
    db.exec("UPDATE tblStockJournal SET VchDate = ? WHERE VchID = ?", {day.addDays(2), freeBack});
    w->cmdShow_Click();
    {
        const QVector<returns::Section> all = w->shownSections();
        const HsnTotals hsn = totalsOf(section(all, "hsn(b2b)"));
        EXPECT_EQ(hsn.qty, units());
        EXPECT_EQ(hsn.negative, 0);
        EXPECT_EQ(hsn.tax, storedTax());
        EXPECT_EQ(hsn.taxable, toolTotal(section(all, "b2b,sez,de")) - toolTotal(section(all, "cdnr")));
    }
}

VARNOK_DB_TEST(Gstr1NoteTaxTest);
