// The party a sales bill names, at its save: the GSTIN, state and
// registration come from him as he stands (another station may have moved
// him since the bill read him), a walk-in bill carries no customer's GSTIN, a
// Special Economic Zone bill needs the buyer's GSTIN, and the bill's taxable
// value is what its lines charge.

#include "sales/SalesBillLoad.h"
#include "sales/SalesSaveFixture.h"
#include "support/OtherStation.h"

#include <QThread>

#include <random>

using namespace sales;

namespace {

constexpr double kPartyStock = 100000;
const QString kKeralaGstin = QStringLiteral("32AAACR5055K1ZG");
const QString kKarnatakaGstin = QStringLiteral("29AAACR5055K1Z3");

class SalesPartyTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), kPartyStock);
    }
    // A customer of his own, as his master holds him.
    void putCustomer(qint64 lid, const QString& name, int state, const QString& gstin)
    {
        db.exec("DELETE FROM tblLedger WHERE LID = ?", {lid});
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (?, ?, ?, 'CUSTOMER', 10, ?, ?)",
                {lid, name, name, gstin.isEmpty() ? QVariant() : QVariant(gstin), state});
    }
    // A bill to `party` as the window makes it when it read him in `state`
    // with `gstin`: one line of item A (10 at 100), taxed for that place.
    SalesBillHeader billTo(qint64 party, int state, const QString& gstin, MemoryLineTable& t, int mop = 1)
    {
        SalesBillHeader h = header("Sales", mop, party);
        h.party = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {party}));
        h.stateId = state;
        h.partyGstin = gstin;
        readParty(h);
        const bool inter = state != 32;
        const bool flood = !inter && gstin.isEmpty();
        addLine(t, {.qty = 10, .cgst = inter ? 0.0 : 6.0, .sgst = inter ? 0.0 : 6.0, .fc = flood ? 1.0 : 0.0,
                    .qoh = kPartyStock});
        if (inter) t.setCell(1, ColIgstPer, "12");
        return h;
    }
    // What the window reads of the bill's party when it picks him or opens
    // his stored bill.
    void readParty(SalesBillHeader& h)
    {
        const std::optional<PartyStanding> p = partyStanding(db, h.partyId);
        h.partyRead = p.has_value();
        h.partyGstinRead = p ? p->gstin : QString();
        h.partyStateRead = p ? p->stateId : 0;
    }
    // The stored bill's place and taxes, each tax checked as the return's
    // checker does: its line's taxable value times its rate.
    struct Stored {
        int state = 0;
        QString gstin, section;
        double taxable = 0, cgst = 0, sgst = 0, igst = 0, flood = 0;
    };
    Stored stored(qint64 invId)
    {
        Stored s;
        const db::Row h = db.rows("SELECT StateID, PARTYGSTIN, GSTType, taxable FROM tblSales WHERE InvId = ?",
                                  {invId})
                              .front();
        s.state = int(db::toInt(h[0]));
        s.gstin = db::toText(h[1]);
        s.section = db::toText(h[2]);
        s.taxable = db::toDouble(h[3]);
        for (const db::Row& r : db.rows("SELECT iTaxableAmt, CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, "
                                        "IGSTTaxPer, IGSTTaxAmt, IfloodCessPer, IFloodCessAmt FROM tblSalesItem "
                                        "WHERE InvID = ?",
                                        {invId})) {
            const double taxable = db::toDouble(r[0]);
            for (int k = 1; k <= 7; k += 2)
                EXPECT_NEAR(db::toDouble(r[k + 1]), taxable * db::toDouble(r[k]) / 100, 0.005);
            s.cgst += db::toDouble(r[2]);
            s.sgst += db::toDouble(r[4]);
            s.igst += db::toDouble(r[6]);
            s.flood += db::toDouble(r[8]);
        }
        return s;
    }
    db::Database station() { return db::Database::open(server->config(), dbName); }
};

} // namespace

// The customer changed at the other station after the bill read him: the
// save stores nothing and says what changed; the bill now carries him as he
// stands, its line taxed again; saved again, it is stored so. A stored bill
// saved again after the change is treated alike.
TEST_P(SalesPartyTest, ABillWhoseCustomerChangedElsewhereIsTaxedAgainBeforeItIsStored)
{
    struct Side {
        int state;
        QString gstin;
    };
    struct Case {
        const char* name;
        Side was, now;
        bool storedBill;
        const char* told;
        double cgst, igst, flood;   // per cent of the taxable value, as stored after the second save
        const char* section;
    };
    const Case cases[] = {
        {"moved to Karnataka", {32, ""}, {29, ""}, false, "his state is 29-", 0, 12, 0, "GSTR1 B2CS"},
        {"moved back home", {29, ""}, {32, ""}, false, "his state is 32-", 6, 0, 1, "GSTR1 B2CS"},
        {"registered", {32, ""}, {32, kKeralaGstin}, false, "he is now a registered buyer", 6, 0, 0, "GSTR1 B2B"},
        {"no longer registered", {32, kKeralaGstin}, {32, ""}, false, "he is no longer a registered buyer", 6, 0, 1,
         "GSTR1 B2CS"},
        {"moved and registered there", {32, ""}, {29, kKarnatakaGstin}, false, "his state is 29-", 0, 12, 0,
         "GSTR1 B2B"},
        {"a stored bill opened, its customer moved meanwhile", {32, ""}, {29, ""}, true, "his state is 29-", 0, 12, 0,
         "GSTR1 B2CS"},
    };
    qint64 party = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++party;
        putCustomer(party, QStringLiteral("CUSTOMER %1").arg(party), c.was.state, c.was.gstin);
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(party, c.was.state, c.was.gstin, t);
        if (c.storedBill) {
            ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
            t = MemoryLineTable(1);
            const LoadedBill opened = loadBill(db, "Sales", h.invId, t, calc);
            ASSERT_TRUE(opened.found);
            h = opened.h;
            h.editMode = true;
            readParty(h);
            EXPECT_EQ(stored(h.invId).state, c.was.state);
        }
        // The other station saves the customer as he now is.
        {
            db::Database other = station();
            db::Transaction tr(other);
            other.exec("UPDATE tblLedger SET StateID = ?, Fax = ? WHERE LID = ?",
                       {c.now.state, c.now.gstin.isEmpty() ? QVariant() : QVariant(c.now.gstin), party});
            tr.commit();
        }
        const int bills = count("SELECT COUNT(*) FROM tblSales");
        const QString before = c.storedBill ? db::toText(db.scalar("SELECT StateID || '/' || COALESCE(PARTYGSTIN, '') "
                                                                   "FROM tblSales WHERE InvId = ?",
                                                                   {h.invId}))
                                            : QString();
        prompts->clear();
        SalesBillSave first(db, h, t, calc);
        ASSERT_TRUE(first.check()) << prompts->last().toStdString();
        EXPECT_FALSE(first.save());
        EXPECT_TRUE(first.partyRetaken());
        EXPECT_TRUE(prompts->last().startsWith(QStringLiteral("The customer CUSTOMER %1 stands in his master").arg(party)))
            << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains(QLatin1String(c.told))) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("Nothing was saved")) << prompts->last().toStdString();
        // Nothing stored, the stored bill as it was.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills);
        if (c.storedBill) {
            EXPECT_EQ(db::toText(db.scalar("SELECT StateID || '/' || COALESCE(PARTYGSTIN, '') FROM tblSales WHERE "
                                           "InvId = ?",
                                           {h.invId})),
                      before);
        }
        // The bill carries him as he stands, its line taxed for him.
        EXPECT_EQ(h.stateId, c.now.state);
        EXPECT_EQ(h.partyGstin, c.now.gstin);
        EXPECT_EQ(t.cell(1, ColIgstPer).toDouble(), c.igst);
        EXPECT_EQ(t.cell(1, ColCgstPer).toDouble(), c.cgst);

        prompts->clear();
        SalesBillSave again(db, h, t, calc);
        ASSERT_TRUE(again.check() && again.save()) << prompts->last().toStdString();
        EXPECT_FALSE(again.partyRetaken());
        const Stored s = stored(h.invId);
        EXPECT_EQ(s.state, c.now.state);
        EXPECT_EQ(s.gstin, c.now.gstin);
        EXPECT_EQ(s.section, QLatin1String(c.section));
        EXPECT_NEAR(s.taxable, 1000, 0.001);
        EXPECT_NEAR(s.cgst, 1000 * c.cgst / 100, 0.005);
        EXPECT_NEAR(s.sgst, 1000 * c.cgst / 100, 0.005);
        EXPECT_NEAR(s.igst, 1000 * c.igst / 100, 0.005);
        EXPECT_NEAR(s.flood, 1000 * c.flood / 100, 0.005);
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
}

// A stored bill opened after its customer moved is his bill of that day: it
// is saved again with the place of supply and GSTIN it was made with (as a
// repair saves every bill again), not those of his later master.
TEST_P(SalesPartyTest, AStoredBillOpenedAfterItsCustomerMovedKeepsItsPlace)
{
    putCustomer(300, "JOSE", 32, "");
    MemoryLineTable t(1);
    SalesBillHeader h = billTo(300, 32, "", t);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    db.exec("UPDATE tblLedger SET StateID = 29, Fax = ? WHERE LID = 300", {kKarnatakaGstin});
    for (bool read : {true, false}) {
        SCOPED_TRACE(read ? "opened in the window" : "saved again by a repair");
        MemoryLineTable back(1);
        LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
        b.h.editMode = true;
        if (read) readParty(b.h);
        back.setCell(1, ColQty, read ? "11" : "12");
        prompts->clear();
        ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
        const Stored s = stored(h.invId);
        EXPECT_EQ(s.state, 32);
        EXPECT_EQ(s.gstin, "");
        EXPECT_NEAR(s.cgst, s.taxable * 0.06, 0.005);
        EXPECT_NEAR(s.igst, 0, 1e-9);
    }
}

// A customer changed elsewhere while his bill is being saved, thirty times:
// a bill is stored with his old state only when the move was not yet saved
// when the bill's save began; a refused bill, saved again, takes his new one.
TEST_P(SalesPartyTest, TwoStationsNeverStoreTheStateTheCustomerLeft)
{
    putCustomer(300, "JOSE", 32, "");
    testsupport::OtherStation other(server->config(), dbName);
    std::mt19937 rng(98);
    int oldStateAfterTheMove = 0, refused = 0, trials = 30;
    for (int i = 0; i < trials; ++i) {
        SCOPED_TRACE(i);
        const int from = i % 2 ? 29 : 32, to = i % 2 ? 32 : 29;
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(300, from, "", t);
        SalesBillSave s(db, h, t, calc);
        ASSERT_TRUE(s.check()) << prompts->last().toStdString();
        // The other station saves his move while this one saves the bill.
        other.start(rng() % 8, [to](const db::Database& o) {
            db::Transaction tr(o);
            o.exec("UPDATE tblLedger SET StateID = ? WHERE LID = 300", {to});
            tr.commit();
        });
        QThread::msleep(rng() % 8);
        const bool movedBefore = other.finished();
        const bool saved = s.save();
        other.wait();
        ASSERT_FALSE(other.failed());
        if (saved) {
            if (movedBefore && stored(h.invId).state == from) ++oldStateAfterTheMove;
        } else {
            ++refused;
            ASSERT_TRUE(s.partyRetaken()) << prompts->last().toStdString();
            EXPECT_EQ(h.stateId, to);
            SalesBillSave again(db, h, t, calc);
            ASSERT_TRUE(again.check() && again.save()) << prompts->last().toStdString();
            EXPECT_EQ(stored(h.invId).state, to);
        }
    }
    EXPECT_EQ(oldStateAfterTheMove, 0);
    // Every bill is taxed for the state it is stored with.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE (s.StateID = 32) <> (s.CGSTTotal > 0)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales s WHERE (s.StateID = 29) <> (s.IGSTTotal > 0)"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), trials);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
    RecordProperty("refused", refused);
}

// A walk-in bill carries no customer's GSTIN: the GSTIN of a customer of the
// books is refused on it (his bills name him); a GSTIN typed for a buyer the
// books do not hold is stored, and so is a customer's own.
TEST_P(SalesPartyTest, AWalkInBillCarriesNoCustomersGstin)
{
    putCustomer(300, "CHENNAI PHARMA", 33, "33AABCC1234D1ZI");
    struct Case {
        const char* name;
        qint64 party;
        int state;
        QString gstin;
        const char* refusal;   // "" when stored
        const char* section;
    };
    const Case cases[] = {
        {"the last buyer's GSTIN on a walk-in bill", 100, 32, "33AABCC1234D1ZI",
         "The GSTIN 33AABCC1234D1ZI is the customer CHENNAI PHARMA's. Nothing was saved: choose CHENNAI PHARMA as "
         "the bill's customer, or clear the GSTIN for a walk-in customer.",
         ""},
        {"a walk-in bill", 100, 32, "", "", "GSTR1 B2CS"},
        {"a buyer the books do not hold", 100, 32, kKeralaGstin, "", "GSTR1 B2B"},
        {"the customer's own bill", 300, 33, "33AABCC1234D1ZI", "", "GSTR1 B2B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(c.party, c.state, c.gstin, t, c.party == 100 ? 0 : 1);
        const int bills = count("SELECT COUNT(*) FROM tblSales");
        const bool saved = saveBill(h, t);
        if (*c.refusal) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(prompts->last(), QLatin1String(c.refusal));
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills);
            // The store refuses it too, when no check ran before.
            SalesBillSave s(db, h, t, calc);
            const std::optional<document::Refusal> r = s.store();
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->message, QLatin1String(c.refusal));
            continue;
        }
        ASSERT_TRUE(saved) << prompts->last().toStdString();
        const Stored s = stored(h.invId);
        EXPECT_EQ(s.gstin, c.gstin);
        EXPECT_EQ(s.section, QLatin1String(c.section));
    }
}

// A supply to a Special Economic Zone is a supply to a registered buyer: such
// a bill without his GSTIN is refused at the check and at the store; with it
// (or another bill type) it is stored, with IGST.
TEST_P(SalesPartyTest, ASpecialEconomicZoneBillNeedsTheBuyersGstin)
{
    putCustomer(300, "SEZ UNIT", 32, kKeralaGstin);
    putCustomer(301, "JOSE", 32, "");
    const QString refusal = QStringLiteral(
        "A \"Special Economic Zone\" bill is a supply to a registered buyer and needs his GSTIN. Nothing was saved: "
        "choose the registered customer (or type his GSTIN), or choose another bill type.");
    struct Case {
        const char* name;
        qint64 party;
        QString gstin, billType;
        bool stored;
    };
    const Case cases[] = {
        {"walk-in", 100, "", "Special Economic Zone", false},
        {"a customer without a GSTIN", 301, "", "Special Economic Zone", false},
        {"a registered customer", 300, kKeralaGstin, "Special Economic Zone", true},
        {"a walk-in export", 100, "", "Export With pay", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(c.party, 32, c.gstin, t, c.party == 100 ? 0 : 1);
        h.billType = c.billType;
        const int bills = count("SELECT COUNT(*) FROM tblSales");
        SalesBillSave s(db, h, t, calc);
        const document::Outcome checked = s.tryCheck();
        if (!c.stored) {
            EXPECT_FALSE(checked.saved);
            EXPECT_EQ(checked.refusal.message, refusal);
            EXPECT_EQ(s.focus(), SalesBillSave::Focus::Party);
            const std::optional<document::Refusal> r = s.store();
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(r->message, refusal);
            EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills);
            continue;
        }
        ASSERT_TRUE(checked.saved) << checked.refusal.message.toStdString();
        ASSERT_FALSE(s.store().has_value());
        const Stored st = stored(h.invId);
        EXPECT_NEAR(st.igst, 120, 0.005);
        EXPECT_NEAR(st.cgst + st.sgst + st.flood, 0, 0.005);
    }
}

// The bill's taxable value is what its lines charge: free goods taxed with
// the billed ones add to the tax, not to the value sold.
TEST_P(SalesPartyTest, TheBillsTaxableValueLeavesOutItsFreeGoods)
{
    calc.taxOnFree = true;
    MemoryLineTable t(1);
    SalesBillHeader h = header("Sales", 0, 100);
    addLine(t, {.qty = 10, .free = 2, .rate = 50, .cgst = 6, .sgst = 6, .qoh = kPartyStock});   // 500, free 100
    addLine(t, {.qty = 4, .free = 1, .rate = 92.5, .cgst = 6, .sgst = 6, .qoh = kPartyStock});   // 370, free 92.50
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT taxable FROM tblSales WHERE InvId = ?", {h.invId})), 870, 0.001);
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT SUM(iTaxableAmt) FROM tblSalesItem WHERE InvID = ?", {h.invId})), 870,
                0.001);
    // The tax is charged on the free goods too: 6 % of 1,062.50 each side.
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT CGSTTotal FROM tblSales WHERE InvId = ?", {h.invId})), 63.75, 0.005);
    // Opened and saved again, it stays so.
    MemoryLineTable back(1);
    LoadedBill b = loadBill(db, "Sales", h.invId, back, calc);
    b.h.editMode = true;
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    EXPECT_NEAR(db::toDouble(db.scalar("SELECT taxable FROM tblSales WHERE InvId = ?", {h.invId})), 870, 0.001);
}

VARNOK_DB_TEST(SalesPartyTest);
