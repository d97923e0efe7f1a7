// A return keeps every particular of the bill line it takes goods back from:
// the tax mode, the kind of supply (export with or without payment, SEZ), the
// party's registration, each rate and head, cess and flood cess. Checked from
// both ends: a bill saved again that would break one is refused naming the
// return; a return that would is refused, or takes the bill's. A return gives
// back what its bill line charged for those units, to the paisa. A return
// whose bill another station deleted after it was filled is refused.

#include "printing/ReturnNotes.h"
#include "purchase/PurchaseStore.h"
#include "returns/Gstr1.h"
#include "returns/Section.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesSaveFixture.h"
#include "stock/ReturnBills.h"
#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <cmath>
#include <functional>

using namespace sales;

namespace {

const QString kGstin = "32AAACR5055K1ZG";

// Every row of the tables a bill or a return writes, as text.
QStringList allRows(const db::Database& db)
{
    QStringList out;
    for (const char* table : {"tblSales", "tblSalesItem", "tblPurchase", "tblPurchaseItem", "tblStockJournal",
                              "tblStockJournalDetail", "tblStockHistory", "tblStock", "tblVoucher"}) {
        for (const db::Row& r : db.rows(QString("SELECT * FROM %1 ORDER BY 1, 2").arg(table))) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << QString(table) + ": " + cells.join("|");
        }
    }
    return out;
}

class ReturnParticularsTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 1000);
        addBatch(2, 1, "B2", QDate(2027, 6, 30), 1000);
        // A registered buyer.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Fax, StateID) VALUES (201, 'CITY PHARMA', "
                "'CITY PHARMA', ?, 32)",
                {kGstin});
    }
    stock::StockJournalStore returns(const db::Database& on, int companyState = 32)
    {
        return stock::StockJournalStore(on, stock::StoreSettings{companyState, "#0.00", false});
    }
    // A return of `qty` (and `free`) of batch B1 filled as the window fills
    // it from the party's bill `billNo`: priced and taxed as billed, the line
    // naming its bill, the header the bill's number, type and place.
    stock::Voucher filledReturn(const db::Database& on, qint64 party, const QString& billNo, double qty,
                                double free = 0, bool nameTheBill = true, int companyState = 32)
    {
        stock::Voucher v = gstReturn(stock::SalesReturn, party, {}, QDate(2025, 4, 12),
                                     stockLine(1, "B1", qty, 0, free, 100));
        v.party = party == 201 ? "CITY PHARMA" : "RAM MEDICALS";
        const std::optional<stock::BilledLine> billed = stock::billedLine(on, party, 1, "B1", billNo);
        EXPECT_TRUE(billed.has_value());
        if (!billed) return v;
        stock::StockJournalCalc c(companyState);
        stock::priceAsBilled(v.lines[0], *billed, c);
        v.lines[0].retInvId = billed->invId;
        if (nameTheBill) v.retInvNo = billed->invNo;
        v.billType = billed->billType;
        if (billed->stateId > 0) v.stateId = billed->stateId;
        c.CalculateAmount(v);
        return v;
    }
    qint64 billOf(SalesBillHeader& h, const LineSpec& line)
    {
        MemoryLineTable t(1);
        addLine(t, line);
        return saveBill(h, t) ? h.invId : 0;
    }
};

} // namespace

// Each bill below had goods taken back by a return made as the window makes
// it; the change shown is then made to the bill and it is saved again. Every
// one is refused in words naming the return, and nothing changes; the bill
// saved again unchanged is stored.
TEST_P(ReturnParticularsTest, ABillSavedAgainKeepsEveryTaxParticularItsReturnTook)
{
    const QString ret = "Sales Return No 1 of 12-Apr-2025 that takes back goods sold on it";
    struct Case {
        const char* what;
        qint64 party;
        QString billType, gstin;
        LineSpec line;
        std::function<void(SalesBillHeader&, LineTable&)> change;
        QString message;
    };
    const std::vector<Case> cases = {
        {"an export with payment made one without", 200, "Export With pay", {}, {.qty = 100, .cgst = 6, .sgst = 6},
         [](SalesBillHeader& h, LineTable&) { h.billType = "Export Withpout Pay"; },
         "Bill No 1 cannot be made Export Withpout Pay: " + ret +
             " was made against it as Export With pay. Nothing was saved: keep the bill type Export With pay, or "
             "change that return first."},
        {"a B2B bill saved at tax mode <None>", 201, "Regular Sales", kGstin, {.qty = 10, .cgst = 6, .sgst = 6},
         [](SalesBillHeader& h, LineTable&) { h.taxMode = TaxMode::None; },
         "Bill No 1 cannot take the tax mode <None>: " + ret +
             " gave back their tax at GST. Nothing was saved: keep the tax mode GST, or change that return first."},
        {"a lower GST rate", 201, "Regular Sales", kGstin, {.qty = 10, .cgst = 6, .sgst = 6},
         [](SalesBillHeader&, LineTable& t) {
             t.setCell(1, ColCgstPer, "2.5");
             t.setCell(1, ColSgstPer, "2.5");
         },
         "Bill No 1 cannot charge CGST 2.50 %, SGST 2.50 % on batch B1 (Item A): " + ret +
             " gave back CGST 6.00 %, SGST 6.00 % on it. Nothing was saved: keep CGST 6.00 %, SGST 6.00 % on that "
             "batch, or change that return first."},
        {"a B2B bill turned to an SEZ", 201, "Regular Sales", kGstin, {.qty = 10, .cgst = 6, .sgst = 6},
         [](SalesBillHeader& h, LineTable&) { h.billType = "Special Economic Zone"; },
         "Bill No 1 cannot be made Special Economic Zone: " + ret + " was made against it as Regular Sales."},
        {"a walk-in who registers later", 200, "Regular Sales", {}, {.qty = 10, .cgst = 6, .sgst = 6, .fc = 1},
         [](SalesBillHeader& h, LineTable&) { h.partyGstin = kGstin; },
         "Bill No 1 cannot be saved with GSTIN " + kGstin + " for the party: " + ret +
             " was made with no GSTIN. Nothing was saved: keep no GSTIN on the bill, or change that return first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SalesBillHeader h = header("Sales", 1, c.party);
        h.party = c.party == 201 ? "CITY PHARMA" : "RAM MEDICALS";
        h.billType = c.billType;
        h.partyGstin = c.gstin;
        const qint64 bill = billOf(h, c.line);
        ASSERT_GT(bill, 0) << prompts->last().toStdString();
        stock::Voucher back = filledReturn(db, c.party, h.vchNo, c.line.qty >= 100 ? 10 : 4);
        const stock::SaveOutcome out = returns(db).save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        const QString message = QString(c.message)
                                    .replace("Bill No 1 ", "Bill No " + h.vchNo + " ")
                                    .replace("Sales Return No 1 ", "Sales Return No " + back.vchNo.trimmed() + " ");

        MemoryLineTable t(1);
        LoadedBill b = loadBill(db, "Sales", bill, t, calc);
        ASSERT_TRUE(b.found);
        const QStringList before = allRows(db);
        c.change(b.h, t);
        prompts->clear();
        EXPECT_FALSE(saveBill(b.h, t));
        EXPECT_TRUE(prompts->last().startsWith(message)) << prompts->last().toStdString();
        EXPECT_EQ(allRows(db), before);

        // Unchanged, the bill is saved again.
        MemoryLineTable same(1);
        LoadedBill again = loadBill(db, "Sales", bill, same, calc);
        prompts->clear();
        EXPECT_TRUE(saveBill(again.h, same)) << prompts->last().toStdString();
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
}

// At the return's end: a return in another tax mode than its bill's is
// refused; a return typed with the GSTIN the party has now takes the
// registration its bill was made with (the note follows its invoice).
TEST_P(ReturnParticularsTest, AReturnTakesItsBillsParticularsOrIsRefused)
{
    SalesBillHeader h = header("Sales", 1, 200);
    ASSERT_GT(billOf(h, {.qty = 10, .cgst = 6, .sgst = 6, .fc = 1}), 0);

    stock::Voucher none = filledReturn(db, 200, "1", 4);
    none.taxMode = stock::TaxNone;
    const stock::SaveOutcome refused = returns(db).save(none);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal.message, "This Sales Return is in tax mode <None>, but Bill No 1 it takes goods back "
                                       "from was made in GST. A return gives back the tax its bill charged: please "
                                       "choose the tax mode GST.");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal"), 0);

    // The party registered after the bill: the return is filed as the bill was.
    stock::Voucher back = filledReturn(db, 200, "1", 4);
    back.partyGstin = kGstin;
    const stock::SaveOutcome out = returns(db).save(back);
    ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
    EXPECT_EQ(db::toText(db.scalar("SELECT PARTYGSTIN FROM tblStockJournal")), "");
    EXPECT_EQ(back.partyGstin, "");
    // Its flood cess is the bill's: 4 of the 10 give back 4/10 of it.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT IFloodCessAmt FROM tblStockJournalDetail")),
                     Numbers::RoundHalfUp(db::toDouble(db.scalar("SELECT IFloodCessAmt FROM tblSalesItem")) * 4 / 10, 2));
}

// A purchase bill a return of 5 drew on: saved at 5 % instead of 12 %, or
// with the supplier's GSTIN emptied (no input tax), it is refused naming the
// return; nothing changes.
TEST_P(ReturnParticularsTest, APurchaseBillKeepsTheTaxItsReturnGaveBack)
{
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
            "VALUES (5001, 'Supplier A', 'SUPA', 'SUPPLIER', 11, ?, 32)",
            {kGstin});
    purchase::PurchaseStore store(db, purchase::CalcSettings{2, 32});
    purchase::PurchaseBill b;
    b.invNo = "KA/77";
    b.invDate = QDate(2025, 4, 8);
    b.stockDate = QDate(2025, 4, 9);
    b.mop = "Credit";
    b.party = "Supplier A";
    b.ledgerId = 5001;
    b.stateId = 32;
    b.partyGstin = kGstin;
    purchase::PurchaseLine l;
    l.itemId = 1;
    l.nameText = "Item A";
    l.batch = "P1";
    l.expiry = "30/Jun/27";
    l.mfgDate = "01/Jan/25";
    l.qty = 20;
    l.prate = 30;
    l.mrp = 60;
    l.ptr = 36;
    l.srate = 45;
    l.cgstPer = 6;
    l.sgstPer = 6;
    b.lines = {l};
    ASSERT_TRUE(store.save(b).saved) << prompts->last().toStdString();
    stock::Voucher back = gstReturn(stock::PurchaseReturn, 5001, kGstin, QDate(2025, 4, 12), stockLine(1, "P1", 0, 5, 0, 30));
    back.retInvNo = "KA/77";
    const stock::SaveOutcome sent = returns(db).save(back);
    ASSERT_TRUE(sent.saved) << sent.refusal.message.toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT TaxAmt FROM tblStockJournal")), 18);

    const QString ret = "Purchase Return No 1 of 12-Apr-2025 that takes back goods bought on it";
    struct Case {
        const char* what;
        std::function<void(purchase::PurchaseBill&)> change;
        QString message;
    } cases[] = {
        {"5 % instead of 12 %",
         [](purchase::PurchaseBill& p) {
             p.lines[0].cgstPer = 2.5;
             p.lines[0].sgstPer = 2.5;
         },
         "Bill No KA/77 cannot charge CGST 2.50 %, SGST 2.50 % on batch P1 (Item A): " + ret +
             " gave back CGST 6.00 %, SGST 6.00 % on it."},
        {"the supplier's GSTIN emptied", [](purchase::PurchaseBill& p) { p.partyGstin.clear(); },
         "Bill No KA/77 cannot be saved with no GSTIN for the party: " + ret + " was made with GSTIN " + kGstin + "."},
    };
    const QStringList before = allRows(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<purchase::PurchaseBill> opened = store.load(b.invId);
        ASSERT_TRUE(opened);
        c.change(*opened);
        const purchase::SaveOutcome out = store.trySave(*opened);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(allRows(db), before);
    }
}

// Two stations: one fills a return from the bill, the other then deletes the
// bill (no return stands yet), or cancels it, or moves its goods to another
// batch. The return's save is refused in plain words, nothing stored: no
// goods come back on no bill. Sales and purchase returns.
TEST_P(ReturnParticularsTest, AReturnWhoseBillWentMeanwhileIsRefused)
{
    db::Database office = db::Database::open(server->config(), dbName);
    struct Case {
        const char* what;
        bool nameTheBill;
        std::function<void(qint64)> meanwhile;
        QString message;
    };
    const std::vector<Case> cases = {
        {"deleted", false, [&](qint64 id) { ASSERT_TRUE(DeleteEntry(office, id, false)); },
         "The bill the goods of line 1 (Item 1) were sold on was deleted at another computer after this return was "
         "filled. Nothing was saved: choose the batch of line 1 (Item 1) again to take it back from a bill that "
         "stands."},
        {"deleted, its number in Bill No", true, [&](qint64 id) { ASSERT_TRUE(DeleteEntry(office, id, false)); },
         "The bill the goods of line 1 (Item 1) were sold on was deleted at another computer"},
        {"cancelled", false, [&](qint64 id) { ASSERT_TRUE(DeleteEntry(office, id, true)); },
         "Bill No 1, which the goods of line 1 (Item 1) were sold on, was cancelled at another computer after this "
         "return was filled. Nothing was saved"},
        {"moved to another batch", false,
         [&](qint64 id) {
             MemoryLineTable t(1);
             LoadedBill b = loadBill(office, "Sales", id, t, calc);
             t.setCell(1, ColBatch, "B2");
             SalesBillSave s(office, b.h, t, calc);
             ASSERT_TRUE(s.check() && s.save());
         },
         "Bill No 1 no longer holds batch B1 of line 1 (Item 1): it was changed at another computer after this return "
         "was filled. Nothing was saved: choose the batch of line 1 (Item 1) again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SalesBillHeader h = header("Sales", 1, 200);
        const qint64 bill = billOf(h, {.qty = 10, .cgst = 6, .sgst = 6});
        ASSERT_GT(bill, 0);
        stock::Voucher back = filledReturn(db, 200, h.vchNo, 6, 0, c.nameTheBill);
        const QString message = QString(c.message).replace("Bill No 1,", "Bill No " + h.vchNo + ",")
                                    .replace("Bill No 1 ", "Bill No " + h.vchNo + " ");
        c.meanwhile(bill);
        const QStringList before = allRows(db);
        const stock::SaveOutcome out = returns(db).save(back);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(message)) << out.refusal.message.toStdString();
        EXPECT_EQ(out.refusal.line, 0);
        EXPECT_EQ(allRows(db), before);
    }

    // A purchase return filled from a supplier's bill that the office deletes.
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
            "VALUES (5001, 'Supplier A', 'SUPA', 'SUPPLIER', 11, ?, 32)",
            {kGstin});
    purchase::PurchaseBill p;
    p.invNo = "KA/78";
    p.invDate = QDate(2025, 4, 8);
    p.stockDate = QDate(2025, 4, 9);
    p.mop = "Credit";
    p.party = "Supplier A";
    p.ledgerId = 5001;
    p.stateId = 32;
    p.partyGstin = kGstin;
    purchase::PurchaseLine l;
    l.itemId = 1;
    l.nameText = "Item A";
    l.batch = "P1";
    l.expiry = "30/Jun/27";
    l.mfgDate = "01/Jan/25";
    l.qty = 6;
    l.prate = 30;
    l.mrp = 60;
    l.ptr = 36;
    l.srate = 45;
    l.cgstPer = 6;
    l.sgstPer = 6;
    p.lines = {l};
    ASSERT_TRUE(purchase::PurchaseStore(db, purchase::CalcSettings{2, 32}).save(p).saved);
    stock::Voucher sent = gstReturn(stock::PurchaseReturn, 5001, kGstin, QDate(2025, 4, 12), stockLine(1, "P1", 0, 6, 0, 30));
    sent.lines[0].retInvId = p.invId;
    ASSERT_TRUE(purchase::PurchaseStore(office, purchase::CalcSettings{2, 32}).deleteEntry(p.invId, p.invNo));
    const QStringList before = allRows(db);
    const stock::SaveOutcome out = returns(db).save(sent);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.message, "The bill the goods of line 1 (Item 1) were bought on was deleted at another "
                                   "computer after this return was filled. Nothing was saved: choose the batch of "
                                   "line 1 (Item 1) again to take it back from a bill that stands.");
    EXPECT_EQ(allRows(db), before);
    office.close();
}

// A return gives back what its bill line charged for those units, to the
// paisa: a unit at a time or all at once, the returns of every unit give back
// exactly the line's value and each tax; free goods alone give back the tax
// the bill charged on them when it taxed free goods.
TEST_P(ReturnParticularsTest, AReturnGivesBackWhatItsBillLineChargedToThePaisa)
{
    // 7 at 25.51 less 3 %: the unit's value is no whole number of paise.
    SalesBillHeader h = header("Sales", 1, 200);
    const qint64 bill = billOf(h, {.qty = 7, .free = 2, .rate = 25.51, .cgst = 6, .sgst = 6, .fc = 1, .prate = 10, .discPer = 3});
    ASSERT_GT(bill, 0);
    const db::Row billed =
        db.rows("SELECT iTaxableAmt, CGSTTaxAmt, SGSTTaxAmt, IFloodCessAmt FROM tblSalesItem WHERE InvID = ?", {bill})
            .at(0);
    const double taxable = db::toDouble(billed[0]), cgst = db::toDouble(billed[1]), sgst = db::toDouble(billed[2]),
                 flood = db::toDouble(billed[3]);
    // The bill taxed its free goods: 9 units bear the tax.
    auto share = [](double whole, double upTo, double before, double of) {
        return Numbers::RoundHalfUp(Numbers::RoundHalfUp(whole * upTo / of, 2) -
                                        Numbers::RoundHalfUp(whole * before / of, 2), 2);
    };
    struct Step {
        const char* what;
        double qty, free;
        double taxedBefore, taxedUpTo, chargedBefore, chargedUpTo;
    } steps[] = {
        {"one unit", 1, 0, 0, 1, 0, 1},
        {"the two free goods alone", 0, 2, 1, 3, 1, 1},
        {"the other six", 6, 0, 3, 9, 1, 7},
    };
    double backTaxable = 0, backCgst = 0, backSgst = 0, backFlood = 0;
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        stock::Voucher back = filledReturn(db, 200, "1", s.qty, s.free);
        back.vchNo = QString::number(++n);
        const stock::SaveOutcome out = returns(db).save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        const db::Row r = db.rows("SELECT d.ItaxableAmt, d.CGSTTaxAmt, d.SGSTTaxAmt, d.IFloodCessAmt, d.CGSTTaxPer, "
                                  "d.Amount FROM tblStockJournalDetail d WHERE d.VchID = ?",
                                  {back.vchId})
                              .at(0);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0]), share(taxable, s.chargedUpTo, s.chargedBefore, 7));
        EXPECT_DOUBLE_EQ(db::toDouble(r[1]), share(cgst, s.taxedUpTo, s.taxedBefore, 9));
        EXPECT_DOUBLE_EQ(db::toDouble(r[2]), share(sgst, s.taxedUpTo, s.taxedBefore, 9));
        EXPECT_DOUBLE_EQ(db::toDouble(r[3]), share(flood, s.taxedUpTo, s.taxedBefore, 9));
        // The rate stays the bill's, free goods alone too.
        EXPECT_DOUBLE_EQ(db::toDouble(r[4]), 6);
        // The window shows what was stored.
        EXPECT_EQ(back.lines[0].at(stock::ColCgstAmt), Numbers::Format(db::toDouble(r[1]), "#0.00"));
        // GSTR-1's HSN table after the free goods came back: each row at its
        // rate (none at 0 %), its tax the taxable value × the rate.
        if (n == 2) {
            returns::Gstr1Request req;
            req.from = QDate(2025, 4, 1);
            req.to = QDate(2025, 4, 30);
            req.kinds = {"Sales", "Sales Return"};
            req.companyState = 32;
            int rows = 0;
            for (const returns::Section& sec : returns::Gstr1(db, req).sections()) {
                if (!sec.name.startsWith("hsn")) continue;
                for (int row = 0; row < sec.rows.size(); ++row, ++rows) {
                    auto fig = [&](const QString& heading) {
                        return double(returns::textPaise(sec.text(row, sec.columnOf(heading)))) / 100.0;
                    };
                    const QString shown = sec.rows[row].join('|');
                    EXPECT_EQ(fig("Rate"), 12) << shown.toStdString();
                    EXPECT_NEAR(fig("Taxable Value") * fig("Rate") / 100,
                                fig("Central Tax Amount") + fig("State/UT Tax Amount") + fig("Integrated Tax Amount"),
                                0.05)
                        << shown.toStdString();
                }
            }
            EXPECT_EQ(rows, 1);
        }
        backTaxable += db::toDouble(r[0]);
        backCgst += db::toDouble(r[1]);
        backSgst += db::toDouble(r[2]);
        backFlood += db::toDouble(r[3]);
    }
    // Everything came back: exactly what the bill charged.
    EXPECT_NEAR(backTaxable, taxable, 1e-9);
    EXPECT_NEAR(backCgst, cgst, 1e-9);
    EXPECT_NEAR(backSgst, sgst, 1e-9);
    EXPECT_NEAR(backFlood, flood, 1e-9);
    EXPECT_NEAR(ledgerOf(200), 0, 1e-6);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// Two returns of a line, one unit each, shares of 12.35 of CGST and SGST:
// opened and saved again (either, both, in either order), each gives back
// what it gave back before, and the two together exactly what the line
// charged: a return's share follows the returns' order, never which of them
// was saved last.
TEST_P(ReturnParticularsTest, AReturnSavedAgainKeepsItsShareAndTheirsAddUpToTheLine)
{
    SalesBillHeader h = header("Sales", 1, 200);
    const qint64 bill = billOf(h, {.qty = 2, .rate = 102.92, .cgst = 6, .sgst = 6});
    ASSERT_GT(bill, 0);
    auto paiseOf = [&](const QString& sql, const db::Params& p) {
        return qint64(std::llround(db::toDouble(db.scalar(sql, p)) * 100));
    };
    ASSERT_EQ(paiseOf("SELECT CGSTTaxAmt FROM tblSalesItem WHERE InvID = ?", {bill}), 1235);
    qint64 ids[2] = {0, 0};
    for (qint64& id : ids) {
        stock::Voucher back = filledReturn(db, 200, "1", 1);
        ASSERT_TRUE(returns(db).save(back).saved) << prompts->last().toStdString();
        id = back.vchId;
    }
    auto given = [&](qint64 id) {
        return db::toText(db.scalar("SELECT ItaxableAmt || '|' || CGSTTaxAmt || '|' || SGSTTaxAmt || '|' || Amount "
                                    "FROM tblStockJournalDetail WHERE VchID = ?",
                                    {id}))
               + "|" + db::toText(db.scalar("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {id}));
    };
    const QString first = given(ids[0]), second = given(ids[1]);
    auto together = [&](const char* column) {
        return paiseOf(QString("SELECT SUM(%1) FROM tblStockJournalDetail").arg(column), {});
    };
    const struct {
        const char* what;
        std::vector<int> saved;
    } cases[] = {{"the first", {0}}, {"the second", {1}}, {"both, first to last", {0, 1}}, {"both, last first", {1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int which : c.saved) {
            std::optional<stock::Voucher> v = returns(db).load(ids[which]);
            ASSERT_TRUE(v.has_value());
            const stock::SaveOutcome out = returns(db).save(*v);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        }
        EXPECT_EQ(given(ids[0]), first);
        EXPECT_EQ(given(ids[1]), second);
        EXPECT_EQ(together("ItaxableAmt"), 20584);
        EXPECT_EQ(together("CGSTTaxAmt"), 1235);
        EXPECT_EQ(together("SGSTTaxAmt"), 1235);
    }
    EXPECT_EQ(paiseOf("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {bill}), 20584);
    EXPECT_NEAR(ledgerOf(200), 0, 1e-6);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// Bills with a cash discount, rounded up, down or to the rupee, each
// returned whole in two returns: together the returns credit the buyer its
// Bill Amount to the paisa, the last giving back what is left; their lines'
// value and tax are what the bill's line charged. The first saved again
// credits what it credited.
TEST_P(ReturnParticularsTest, ABillReturnedWholeCreditsItsBillAmount)
{
    const struct {
        const char* what;
        double cashDisc;
        int roundOffMode;
        double roundOffBlock;
        LineSpec line;
    } cases[] = {
        {"47.00 cash discount", 47, 0, 0.5, {.qty = 10, .rate = 217.37, .cgst = 9, .sgst = 9, .discPer = 3}},
        {"rounded down", 0, 3, 1, {.qty = 7, .rate = 25.51, .cgst = 6, .sgst = 6, .prate = 10, .discPer = 3}},
        {"rounded to the rupee", 0, 1, 1, {.qty = 9, .rate = 97.43, .cgst = 2.5, .sgst = 2.5}},
        {"rounded up after a cash discount", 12.5, 2, 1, {.qty = 5, .free = 1, .rate = 33.33, .cgst = 6, .sgst = 6, .prate = 10}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        calc.roundOffMode = c.roundOffMode;
        calc.roundOffBlock = c.roundOffBlock;
        SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = QString::number(++n);
        h.cashDisc = c.cashDisc;
        const qint64 bill = billOf(h, c.line);
        ASSERT_GT(bill, 0) << prompts->last().toStdString();
        auto paise = [&](const QString& sql, const db::Params& p) {
            return qint64(std::llround(db::toDouble(db.scalar(sql, p)) * 100));
        };
        const qint64 billAmount = paise("SELECT BillAmt FROM tblSales WHERE InvId = ?", {bill});
        const double owedBefore = ledgerOf(200);
        std::vector<qint64> ids;
        for (double qty : {3.0, c.line.qty - 3}) {
            stock::Voucher back = filledReturn(db, 200, h.vchNo, qty, qty == 3 ? 0 : c.line.free);
            const stock::SaveOutcome out = returns(db).save(back);
            ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
            ids.push_back(back.vchId);
            // The window shows the amount stored.
            EXPECT_EQ(qint64(std::llround(back.amount * 100)),
                      paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {back.vchId}));
        }
        const QString sum = "SELECT SUM(%1) FROM %2 WHERE %3";
        const QString ofReturns = QString("VchID IN (%1, %2)").arg(ids[0]).arg(ids[1]);
        EXPECT_EQ(paise(sum.arg("Amount", "tblStockJournal", ofReturns), {}), billAmount);
        EXPECT_EQ(paise(sum.arg("ItaxableAmt", "tblStockJournalDetail", ofReturns), {}),
                  paise("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {bill}));
        EXPECT_EQ(paise(sum.arg("CGSTTaxAmt + SGSTTaxAmt", "tblStockJournalDetail", ofReturns), {}),
                  paise("SELECT CGSTTaxAmt + SGSTTaxAmt FROM tblSalesItem WHERE InvID = ?", {bill}));
        EXPECT_NEAR(ledgerOf(200), owedBefore - double(billAmount) / 100, 1e-6);
        // The printed note's terms add up to what it credits.
        for (qint64 id : ids) {
            const printing::BillFooter paper = printing::storedStockVoucher(db, id).footer;
            qint64 terms = 0, total = -1;
            for (const printing::BillFooterRow& row : paper.rows) {
                if (row.kind == printing::BillFooterRow::Term) terms += std::llround(row.amount * 100);
                if (row.kind == printing::BillFooterRow::Total) total = std::llround(row.amount * 100);
            }
            EXPECT_EQ(terms, total);
            EXPECT_EQ(total, paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {id}));
        }
        // Opened and saved again, the first return credits what it did.
        const qint64 firstAmount = paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {ids[0]});
        std::optional<stock::Voucher> again = returns(db).load(ids[0]);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(qint64(std::llround(again->amount * 100)), firstAmount);
        ASSERT_TRUE(returns(db).save(*again).saved) << prompts->last().toStdString();
        EXPECT_EQ(paise("SELECT Amount FROM tblStockJournal WHERE VchID = ?", {ids[0]}), firstAmount);
        // Dated after the other, it comes back last: it gives back what the
        // other left, and the two still credit the Bill Amount.
        again->vchDate = QDate(2025, 4, 13);
        ASSERT_TRUE(returns(db).save(*again).saved) << prompts->last().toStdString();
        EXPECT_EQ(paise(sum.arg("Amount", "tblStockJournal", ofReturns), {}), billAmount);
        EXPECT_EQ(paise(sum.arg("ItaxableAmt", "tblStockJournalDetail", ofReturns), {}),
                  paise("SELECT iTaxableAmt FROM tblSalesItem WHERE InvID = ?", {bill}));
        EXPECT_NEAR(ledgerOf(200), 0, 1e-6);
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
}

// Sold at 6 % + 6 % with flood cess; the item then raised to 18 % with cess
// 3 %, the customer registered meanwhile. A return of 3 typed at the item's
// rates of today, or filled from the bill as the window fills it (also after
// the company's own state was set to Karnataka), is saved at the bill's
// rates, heads, registration and price, giving back 3/10 of each tax the
// bill's line charged.
TEST_P(ReturnParticularsTest, AReturnAfterTheMastersMovedOnGivesBackTheBillsRates)
{
    SalesBillHeader h = header("Sales", 1, 200);
    ASSERT_GT(billOf(h, {.qty = 10, .cgst = 6, .sgst = 6, .fc = 1}), 0);
    const db::Row line =
        db.rows("SELECT iTaxableAmt, CGSTTaxAmt, SGSTTaxAmt, IFloodCessAmt FROM tblSalesItem WHERE InvID = ?", {h.invId})
            .at(0);
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 9, SGSTTaxPer = 9, IGSTTaxPer = 18, CessPer = 3, FloodCessPer = 0 "
            "WHERE ItemID = 1");
    db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 200", {kGstin});
    const struct {
        const char* what;
        bool filled;
        int companyState;
    } cases[] = {{"typed at the item's rates of today", false, 32},
                 {"filled from the bill", true, 32},
                 {"filled from the bill, the company's state set to Karnataka", true, 29}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        stock::Voucher back;
        if (k.filled) {
            back = filledReturn(db, 200, "1", 3, 0, true, k.companyState);
        } else {
            stock::JournalLine l = stockLine(1, "B1", 3, 0, 0, 100);
            l.set(stock::ColCgstPer, "9");
            l.set(stock::ColSgstPer, "9");
            l.set(stock::ColCessPer, "3");
            back = gstReturn(stock::SalesReturn, 200, kGstin, QDate(2025, 4, 12), l);
            back.party = "RAM MEDICALS";
            back.retInvNo = "1";
            stock::StockJournalCalc(k.companyState).CalculateAmount(back);
        }
        const stock::SaveOutcome out = returns(db, k.companyState).save(back);
        ASSERT_TRUE(out.saved) << out.refusal.message.toStdString();
        const db::Row r = db.rows("SELECT d.CGSTTaxPer, d.SGSTTaxPer, COALESCE(d.IGSTTaxPer, 0), COALESCE(d.IcessPer, 0), "
                                  "d.ItaxableAmt, d.CGSTTaxAmt, d.SGSTTaxAmt, d.IFloodCessAmt, "
                                  "COALESCE(h.PARTYGSTIN, ''), h.StateID "
                                  "FROM tblStockJournalDetail d JOIN tblStockJournal h ON h.VchID = d.VchID "
                                  "WHERE d.VchID = ?",
                                  {back.vchId})
                              .at(0);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(r[1]), 6);
        EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 0);
        EXPECT_DOUBLE_EQ(db::toDouble(r[3]), 0);
        EXPECT_NEAR(db::toDouble(r[4]), db::toDouble(line[0]) * 3 / 10, 0.005);
        EXPECT_NEAR(db::toDouble(r[5]), db::toDouble(line[1]) * 3 / 10, 0.005);
        EXPECT_NEAR(db::toDouble(r[6]), db::toDouble(line[2]) * 3 / 10, 0.005);
        EXPECT_NEAR(db::toDouble(r[7]), db::toDouble(line[3]) * 3 / 10, 0.005);
        EXPECT_EQ(db::toText(r[8]), "");
        EXPECT_EQ(db::toInt(r[9]), 32);
        EXPECT_EQ(back.lines[0].at(stock::ColCgstPer).toDouble(), 6);
    }
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(ReturnParticularsTest);

namespace {

class BillGoneRaceTest : public ReturnParticularsTest {};

} // namespace

// Bill after bill of 10: at the same moment one station saves a return of 6
// it filled from the bill, and the office deletes the bill. Each time exactly
// one of the two is done: no return stands on a bill that is gone, and no
// goods come back on no bill.
TEST_P(BillGoneRaceTest, AReturnAndTheDeleteOfItsBillAreNeverBothDone)
{
    db.exec("UPDATE tblStock SET Qty = 100000");
    db.exec("UPDATE tblStockHistory SET QtyIN = 100000");
    const int bills = isPg() ? 30 : 12;
    for (int n = 1; n <= bills; ++n) {
        SalesBillHeader h = header("Sales", 1, 200);
        h.vchNo = QString::number(n);
        ASSERT_EQ(billOf(h, {.qty = 10, .cgst = 6, .sgst = 6, .qoh = 100000}), n);
    }
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    const QMap<QString, QString> env = testsupport::raceEnv(isPg() ? 150 : 400);
    testsupport::finishWorkers({testsupport::startWorker("FilledReturnStation.Run", dbName, folder, 1, bills, env),
                                testsupport::startWorker("BillDeleteStation.Run", dbName, folder, 2, bills, env)},
                               600000);
    int returned = 0, deleted = 0;
    for (int n = 1; n <= bills; ++n) {
        SCOPED_TRACE(n);
        const bool billStands = count("SELECT COUNT(*) FROM tblSales WHERE InvId = ?", {n}) == 1;
        const int back = count("SELECT COUNT(*) FROM tblStockJournalDetail WHERE RetInvID = ?", {n});
        EXPECT_TRUE((billStands && back == 1) || (!billStands && back == 0)) << billStands << " " << back;
        returned += back;
        deleted += !billStands;
    }
    EXPECT_EQ(returned + deleted, bills);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournalDetail WHERE RetInvID IS NULL"), 0);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

VARNOK_DB_TEST(BillGoneRaceTest);

namespace {

// The stations of the race: one fills a return of 6 from bill n (as the
// window fills it: priced and taxed as billed, the line naming the bill) and
// saves it; the other deletes bill n; both within the bill's time slot.
class BillGoneStation : public ::testing::Test {
public:
    explicit BillGoneStation(bool returns) : m_returns(returns) {}
    void TestBody() override
    {
        ScopedPrompter prompts;
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gLogin().gAppDate = QDate(2025, 4, 12);
        stock::StockJournalCalc c(32);
        for (int n = 1; n <= testsupport::workerDocuments(); ++n) {
            prompts->clear();
            if (m_returns) {
                stock::Voucher v = gstReturn(stock::SalesReturn, 200, {}, QDate(2025, 4, 12),
                                             stockLine(1, "B1", 6, 0, 0, 100));
                v.party = "RAM MEDICALS";
                const std::optional<stock::BilledLine> billed =
                    stock::billedLine(db, 200, 1, "B1", QString::number(n));
                if (billed) {
                    stock::priceAsBilled(v.lines[0], *billed, c);
                    v.lines[0].retInvId = billed->invId;
                    c.CalculateAmount(v);
                }
                testsupport::waitForSlot(n);
                // On a loaded machine the delete may come before the return is
                // filled: there was then no bill n to fill it from.
                if (!billed) continue;
                const stock::SaveOutcome out =
                    stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(v);
                if (!out.saved) {
                    EXPECT_TRUE(out.refusal.message.startsWith("The bill the goods of line 1 (Item 1) were sold on "
                                                               "was deleted at another computer"))
                        << out.refusal.message.toStdString();
                }
            } else {
                testsupport::waitForSlot(n);
                if (!DeleteEntry(db, n, false)) {
                    EXPECT_TRUE(prompts->last().startsWith("Bill No " + QString::number(n) + " cannot be deleted: "))
                        << prompts->last().toStdString();
                }
            }
        }
        gLogin().gAdoConnection = db::Database();
    }

private:
    bool m_returns;
};

class FilledReturnStation : public BillGoneStation {
public:
    FilledReturnStation() : BillGoneStation(true) {}
};
class BillDeleteStation : public BillGoneStation {
public:
    BillDeleteStation() : BillGoneStation(false) {}
};

[[maybe_unused]] const bool kFilledReturnRegistered =
    testsupport::registerWorker<FilledReturnStation>("FilledReturnStation", "Run");
[[maybe_unused]] const bool kBillDeleteRegistered =
    testsupport::registerWorker<BillDeleteStation>("BillDeleteStation", "Run");

} // namespace
