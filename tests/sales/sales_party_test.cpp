// The party a sales bill names, at its save: the GSTIN, state and
// registration come from him as he stands (another station may have moved
// him since the bill read him), a walk-in bill carries no customer's GSTIN, a
// Special Economic Zone bill needs the buyer's GSTIN, and the bill's taxable
// value is what its lines charge.

#include "returns/Gstr1.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesTaxRules.h"
#include "sales/SalesSaveFixture.h"
#include "support/OtherStation.h"

#include <QThread>

#include <functional>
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
    // The other station saves the customer as he now is (and the item's
    // rates, when given).
    void changeElsewhere(qint64 party, int state, const QString& gstin, double itemRate = 0)
    {
        db::Database other = station();
        db::Transaction tr(other);
        other.exec("UPDATE tblLedger SET StateID = ?, Fax = ? WHERE LID = ?",
                   {state, gstin.isEmpty() ? QVariant() : QVariant(gstin), party});
        if (itemRate > 0)
            other.exec("UPDATE tblItemMaster SET CGSTTaxPer = ?, SGSTTaxPer = ?, IGSTTaxPer = ? WHERE ItemID = 1",
                       {itemRate / 2, itemRate / 2, itemRate});
        tr.commit();
    }
    // Every row of every GSTR-1 table of the month, one text.
    QString gstr1Of(const QDate& month)
    {
        returns::Gstr1Request req;
        req.from = QDate(month.year(), month.month(), 1);
        req.to = req.from.addMonths(1).addDays(-1);
        req.kinds = {"Sales"};
        req.companyState = 32;
        QStringList out;
        for (const returns::Section& sec : returns::Gstr1(db, req).sections())
            for (int r = 0; r < sec.rows.size(); ++r) out << sec.name + QStringLiteral(": ") + sec.rows.at(r).join('|');
        return out.join('\n');
    }
    // A stored bill as the window opens it: read, and its party read as he
    // stands then.
    LoadedBill open(qint64 invId, MemoryLineTable& t)
    {
        LoadedBill b = loadBill(db, "Sales", invId, t, calc);
        EXPECT_TRUE(b.found);
        b.h.editMode = true;
        readParty(b.h);
        return b;
    }
};

} // namespace

// The customer changed at the other station after a new bill read him: the
// save stores nothing and says what changed; the bill now carries him as he
// stands, its line taxed again; saved again, it is stored so.
TEST_P(SalesPartyTest, ABillWhoseCustomerChangedElsewhereIsTaxedAgainBeforeItIsStored)
{
    struct Side {
        int state;
        QString gstin;
    };
    struct Case {
        const char* name;
        Side was, now;
        const char* told;
        double cgst, igst, flood;   // per cent of the taxable value, as stored after the second save
        const char* section;
    };
    const Case cases[] = {
        {"moved to Karnataka", {32, ""}, {29, ""}, "his state is 29-", 0, 12, 0, "GSTR1 B2CS"},
        {"moved back home", {29, ""}, {32, ""}, "his state is 32-", 6, 0, 1, "GSTR1 B2CS"},
        {"registered", {32, ""}, {32, kKeralaGstin}, "he is now a registered buyer", 6, 0, 0, "GSTR1 B2B"},
        {"no longer registered", {32, kKeralaGstin}, {32, ""}, "he is no longer a registered buyer", 6, 0, 1,
         "GSTR1 B2CS"},
        {"moved and registered there", {32, ""}, {29, kKarnatakaGstin}, "his state is 29-", 0, 12, 0, "GSTR1 B2B"},
    };
    qint64 party = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++party;
        putCustomer(party, QStringLiteral("CUSTOMER %1").arg(party), c.was.state, c.was.gstin);
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(party, c.was.state, c.was.gstin, t);
        // The other station saves the customer as he now is.
        {
            db::Database other = station();
            db::Transaction tr(other);
            other.exec("UPDATE tblLedger SET StateID = ?, Fax = ? WHERE LID = ?",
                       {c.now.state, c.now.gstin.isEmpty() ? QVariant() : QVariant(c.now.gstin), party});
            tr.commit();
        }
        const int bills = count("SELECT COUNT(*) FROM tblSales");
        prompts->clear();
        SalesBillSave first(db, h, t, calc);
        ASSERT_TRUE(first.check()) << prompts->last().toStdString();
        EXPECT_FALSE(first.save());
        EXPECT_TRUE(first.partyRetaken());
        EXPECT_TRUE(prompts->last().startsWith(QStringLiteral("The customer CUSTOMER %1 stands in his master").arg(party)))
            << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains(QLatin1String(c.told))) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("Nothing was saved")) << prompts->last().toStdString();
        // Nothing stored.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales"), bills);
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

// A stored bill is the invoice it was issued as. Open while its customer's
// master changes at another station (his registration, his state, and the
// item's rate cut in between), it is saved at once with the GSTIN, state,
// place of supply and rates it was issued with, as it stands and with a line
// changed; GSTR-1 of its month shows it as before.
TEST_P(SalesPartyTest, AStoredBillKeepsWhatItWasIssuedWithWhenItsCustomerChangesElsewhere)
{
    struct Side {
        int state;
        QString gstin;
    };
    struct Case {
        const char* name;
        Side was, now;
        double rateCut;   // the item's GST rate after the cut (0: none)
        const char* section;
    };
    const Case cases[] = {
        {"registered in Karnataka, his Kerala registration saved", {29, kKarnatakaGstin}, {32, kKeralaGstin}, 0,
         "GSTR1 B2B"},
        {"unregistered at 12 %, registered since and the item cut to 5 %", {32, ""}, {32, kKeralaGstin}, 5,
         "GSTR1 B2CS"},
        {"moved to Karnataka", {32, ""}, {29, ""}, 0, "GSTR1 B2CS"},
        {"no longer registered", {32, kKeralaGstin}, {32, ""}, 0, "GSTR1 B2B"},
    };
    const QDate december(2025, 12, 10);
    qint64 party = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++party;
        db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 6, SGSTTaxPer = 6, IGSTTaxPer = 12 WHERE ItemID = 1");
        putCustomer(party, QStringLiteral("CUSTOMER %1").arg(party), c.was.state, c.was.gstin);
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(party, c.was.state, c.was.gstin, t);
        h.billDate = december;
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        const Stored issued = stored(h.invId);
        ASSERT_EQ(issued.section, QLatin1String(c.section));
        const QString filed = gstr1Of(december);
        if (!c.was.gstin.isEmpty()) {
            EXPECT_TRUE(filed.contains(c.was.gstin)) << filed.toStdString();
        }

        MemoryLineTable back(1);
        LoadedBill b = open(h.invId, back);
        changeElsewhere(party, c.now.state, c.now.gstin, c.rateCut);
        for (const char* qty : {"10", "12"}) {
            SCOPED_TRACE(qty);
            back.setCell(1, ColQty, qty);
            prompts->clear();
            SalesBillSave s(db, b.h, back, calc);
            ASSERT_TRUE(s.check() && s.save()) << prompts->last().toStdString();
            EXPECT_FALSE(s.partyRetaken());
            const Stored now = stored(h.invId);
            EXPECT_EQ(now.state, c.was.state);
            EXPECT_EQ(now.gstin, c.was.gstin);
            EXPECT_EQ(now.section, issued.section);
            const double scale = QString(qty).toDouble() / 10;
            EXPECT_NEAR(now.taxable, issued.taxable * scale, 0.001);
            EXPECT_NEAR(now.cgst, issued.cgst * scale, 0.005);
            EXPECT_NEAR(now.sgst, issued.sgst * scale, 0.005);
            EXPECT_NEAR(now.igst, issued.igst * scale, 0.005);
            EXPECT_NEAR(now.flood, issued.flood * scale, 0.005);
            if (scale == 1) {
                EXPECT_EQ(gstr1Of(december), filed);
            }
        }
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
    // A walk-in bill issued with the GSTIN of a buyer the books did not hold
    // keeps it once the shop makes him a customer.
    MemoryLineTable t(1);
    SalesBillHeader walkIn = billTo(100, 29, kKarnatakaGstin, t, 0);
    walkIn.billDate = december;
    ASSERT_TRUE(saveBill(walkIn, t)) << prompts->last().toStdString();
    putCustomer(399, "RAVI MEDICALS", 29, kKarnatakaGstin);
    MemoryLineTable back(1);
    LoadedBill b = open(walkIn.invId, back);
    back.setCell(1, ColQty, "11");
    prompts->clear();
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    EXPECT_EQ(stored(walkIn.invId).gstin, kKarnatakaGstin);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE LedgerId = 100"), 1);
}

// A stored bill the user gives another customer takes his GSTIN and state;
// its lines keep the rate they were billed at (the item's later cut is not
// taken), only their tax moving between CGST + SGST and IGST. When that
// customer is changed at another station before the save, the save refuses
// as it does a new bill's, and the lines again keep their rate under the
// heads of his new place.
TEST_P(SalesPartyTest, AStoredBillGivenAnotherCustomerKeepsItsLinesRates)
{
    putCustomer(300, "JOSE", 32, "");
    putCustomer(301, "CHENNAI PHARMA", 33, "33AABCC1234D1ZI");
    MemoryLineTable t(1);
    SalesBillHeader h = billTo(300, 32, "", t);   // 1,000.00 at 6 % + 6 %, flood cess 1 %
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 2.5, SGSTTaxPer = 2.5, IGSTTaxPer = 5 WHERE ItemID = 1");
    auto itemRates = [](qint64 id) { return readItemTaxRates(id); };

    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back);
    // The user picks CHENNAI PHARMA: his GSTIN and state, the lines' heads moved.
    b.h.partyId = 301;
    b.h.party = "CHENNAI PHARMA";
    b.h.stateId = 33;
    b.h.partyGstin = "33AABCC1234D1ZI";
    readParty(b.h);
    MoveTaxHeads(back, b.h.taxMode, gst::supplyOf(33, 32, b.h.partyGstin, b.h.billType), itemRates);
    EXPECT_EQ(back.cell(1, ColIgstPer).toDouble(), 12);
    EXPECT_EQ(back.cell(1, ColCgstPer).toDouble() + back.cell(1, ColSgstPer).toDouble(), 0);
    EXPECT_EQ(back.cell(1, ColFcPer).toDouble(), 0);
    // Before the save, another station records his new Kerala registration.
    changeElsewhere(301, 32, kKeralaGstin);
    prompts->clear();
    SalesBillSave first(db, b.h, back, calc);
    ASSERT_TRUE(first.check()) << prompts->last().toStdString();
    EXPECT_FALSE(first.save());
    ASSERT_TRUE(first.partyRetaken());
    EXPECT_EQ(prompts->last(),
              QStringLiteral("The customer CHENNAI PHARMA stands in his master otherwise than this bill read him: he "
                             "has GSTIN %1, not GSTIN 33AABCC1234D1ZI; his state is 32-Kerala, not 33-Tamil Nadu. "
                             "Nothing was saved: the bill now carries his details, its lines keep the rates they were "
                             "billed at under the tax heads of his place; check the bill and save again.")
                  .arg(kKeralaGstin));
    EXPECT_EQ(stored(h.invId).gstin, "");
    EXPECT_EQ(b.h.stateId, 32);
    EXPECT_EQ(back.cell(1, ColCgstPer).toDouble(), 6);
    EXPECT_EQ(back.cell(1, ColSgstPer).toDouble(), 6);
    EXPECT_EQ(back.cell(1, ColIgstPer).toDouble(), 0);

    prompts->clear();
    SalesBillSave again(db, b.h, back, calc);
    ASSERT_TRUE(again.check() && again.save()) << prompts->last().toStdString();
    const Stored s = stored(h.invId);
    EXPECT_EQ(s.state, 32);
    EXPECT_EQ(s.gstin, kKeralaGstin);
    EXPECT_EQ(s.section, "GSTR1 B2B");
    EXPECT_NEAR(s.taxable, 1000, 0.001);
    EXPECT_NEAR(s.cgst, 60, 0.005);
    EXPECT_NEAR(s.sgst, 60, 0.005);
    EXPECT_NEAR(s.igst + s.flood, 0, 0.005);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE LedgerId = 301"), 1);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// A line of a stored bill whose place of supply changed keeps its billed
// rate under the new heads; a line billed without rate (an export without
// payment) takes its item's; an export without payment bears none.
TEST(SalesTaxHeads, ALineKeepsItsBilledRateUnderTheHeadsOfItsNewPlace)
{
    struct Rates {
        double cgst, sgst, igst, flood;
    };
    struct Case {
        const char* name;
        Rates billed;
        int state;
        QString gstin, billType;
        Rates now;
    };
    const QString g = QStringLiteral("33AABCC1234D1ZI");
    const Case cases[] = {
        {"within the state to another state", {6, 6, 0, 1}, 33, "", "Regular Sales", {0, 0, 12, 0}},
        {"another state to within the state", {0, 0, 28, 0}, 32, "", "Regular Sales", {14, 14, 0, 0.5}},
        {"a cut rate kept", {2.5, 2.5, 0, 0}, 33, g, "Regular Sales", {0, 0, 5, 0}},
        {"within the state, now registered", {6, 6, 0, 1}, 32, "32AAACR5055K1ZG", "Regular Sales", {6, 6, 0, 0}},
        {"an export without payment", {6, 6, 0, 1}, 32, "", "Export Without pay", {0, 0, 0, 0}},
        {"from an export without payment: the item's", {0, 0, 0, 0}, 32, "", "Regular Sales", {9, 9, 0, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryLineTable t(1);
        t.setItemId(1, 7);
        t.setCell(1, ColCgstPer, QString::number(c.billed.cgst));
        t.setCell(1, ColSgstPer, QString::number(c.billed.sgst));
        t.setCell(1, ColIgstPer, QString::number(c.billed.igst));
        t.setCell(1, ColFcPer, QString::number(c.billed.flood));
        t.setCell(1, ColCgstAmt, "9.99");
        t.addRow();
        ItemTaxRates item;
        item.cgst = item.sgst = 9;
        item.igst = 18;
        item.floodCess = 0.5;
        MoveTaxHeads(t, TaxMode::GST, gst::supplyOf(c.state, 32, c.gstin, c.billType),
                     [&](qint64 id) { return id == 7 ? std::optional<ItemTaxRates>(item) : std::nullopt; });
        EXPECT_EQ(t.cell(1, ColCgstPer).toDouble(), c.now.cgst);
        EXPECT_EQ(t.cell(1, ColSgstPer).toDouble(), c.now.sgst);
        EXPECT_EQ(t.cell(1, ColIgstPer).toDouble(), c.now.igst);
        EXPECT_EQ(t.cell(1, ColFcPer).toDouble(), c.now.flood);
        EXPECT_EQ(t.cell(1, ColCgstAmt).toDouble(), 0);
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

// A bill issued to a customer in Kerala, unregistered, for 1,10,000.00 at
// 6 % + 6 % and flood cess. Then the masters move on at another station: the
// item's GST goes to 18 %, its cess, flood cess, HSN code and name change;
// the customer is registered in Karnataka; the company's own state is set to
// Karnataka (the bill stays a supply within the state, as its CGST and SGST
// say, not one of 1,10,000.00 to another state, GSTR1 B2CL). The bill opened
// again shows what it was issued with, and saved again as it stands it
// writes nothing new: its
// row, lines, postings and stock are as they were, and GSTR-1 of its month
// lists it as before (its HSN summary names the item's code as the item
// master holds it: a bill line keeps no HSN code of its own).
TEST_P(SalesPartyTest, ABillSavedAgainAfterItsMastersMovedOnIsWrittenAsIssued)
{
    struct Case {
        const char* name;
        std::function<void(const db::Database&)> masters;
        int companyState;
    };
    const auto item = [](const db::Database& o) {
        o.exec("UPDATE tblItemMaster SET CGSTTaxPer = 9, SGSTTaxPer = 9, IGSTTaxPer = 18, CessPer = 3, "
               "FloodCessPer = 0, HSNCODE = '30049099', ItemName = 'ITEM A RENAMED' WHERE ItemID = 1");
    };
    const auto customer = [](const db::Database& o) {
        o.exec("UPDATE tblLedger SET StateID = 29, Fax = ? WHERE LID = 301", {kKarnatakaGstin});
    };
    const Case cases[] = {
        {"the item", item, 32},
        {"the customer", customer, 32},
        {"the company's state", [](const db::Database&) {}, 29},
        {"all of them",
         [&](const db::Database& o) {
             item(o);
             customer(o);
         },
         29},
    };
    const auto gstr1 = [&](const QDate& month) {
        return gstr1Of(month).replace(QStringLiteral("30049099|30049099|"), QStringLiteral("3004|3004|"));
    };
    const QDate december(2025, 12, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calc.companyStateCode = 32;
        db.exec("UPDATE tblItemMaster SET CGSTTaxPer = 6, SGSTTaxPer = 6, IGSTTaxPer = 12, CessPer = 1, "
                "FloodCessPer = 1, HSNCODE = '3004', ItemName = 'Item A' WHERE ItemID = 1");
        putCustomer(301, "JOSE", 32, "");
        MemoryLineTable t(1);
        SalesBillHeader h = billTo(301, 32, "", t);
        t.setCell(1, ColQty, "1100");
        h.billDate = december;
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        const auto written = [&] {
            QStringList out;
            const db::Params id{h.invId};
            for (const QString& sql :
                 {QStringLiteral("SELECT * FROM tblSales WHERE InvId = ?"),
                  QStringLiteral("SELECT * FROM tblSalesItem WHERE InvID = ? ORDER BY slno"),
                  QStringLiteral("SELECT TrType, TrDate, DrLID, CrLID, AmountD, AmountC, VchNo, Particulars FROM "
                                 "tblVoucher WHERE RefNo = ? ORDER BY DrLID, CrLID, AmountD, AmountC"),
                  QStringLiteral("SELECT VchDate, VchType, ItemID, Batch, QtyIN, QtyOut, FreeQtyOut FROM "
                                 "tblStockHistory WHERE RefId = ? AND VchType = 'Sales'")})
                for (const db::Row& r : db.rows(sql, id)) {
                    QStringList cells;
                    for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
                    out << cells.join(QLatin1Char('|'));
                }
            return out;
        };
        const QStringList issued = written();
        const Stored was = stored(h.invId);
        ASSERT_EQ(was.section, "GSTR1 B2CS");
        ASSERT_NEAR(was.cgst, 6600, 0.005);
        const QString filed = gstr1(december);
        ASSERT_TRUE(filed.contains(QStringLiteral("hsn(b2c): 3004|3004|"))) << filed.toStdString();

        {
            db::Database other = station();
            db::Transaction tr(other);
            c.masters(other);
            tr.commit();
        }
        calc.companyStateCode = c.companyState;
        MemoryLineTable back(1);
        LoadedBill b = open(h.invId, back);
        EXPECT_EQ(b.h.stateId, 32);
        EXPECT_EQ(b.h.partyGstin, "");
        EXPECT_EQ(back.cell(1, ColCgstPer).toDouble(), 6);
        EXPECT_EQ(back.cell(1, ColSgstPer).toDouble(), 6);
        EXPECT_EQ(back.cell(1, ColIgstPer).toDouble(), 0);
        EXPECT_EQ(back.cell(1, ColCessPer).toDouble(), 0);
        EXPECT_EQ(back.cell(1, ColFcPer).toDouble(), 1);
        BillBoxes shown = boxesOf(b.h);
        CalcAmounts(back, shown, calc);
        EXPECT_EQ(shown.interState, "INTRA STATE");
        EXPECT_EQ(shown.taxType, "GSTR1 B2CS");
        prompts->clear();
        SalesBillSave s(db, b.h, back, calc);
        ASSERT_TRUE(s.check() && s.save()) << prompts->last().toStdString();
        EXPECT_FALSE(s.partyRetaken());
        EXPECT_EQ(written().join(QLatin1Char('\n')).toStdString(), issued.join(QLatin1Char('\n')).toStdString());
        EXPECT_EQ(gstr1(december).toStdString(), filed.toStdString());
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
    }
    // A stored bill whose place the user moves goes by its new place, even
    // with its lines left under CGST and SGST.
    calc.companyStateCode = 32;
    MemoryLineTable back(1);
    LoadedBill b = open(db::toInt(db.scalar("SELECT MAX(InvId) FROM tblSales")), back);
    b.h.stateId = 29;
    BillBoxes moved = boxesOf(b.h);
    CalcAmounts(back, moved, calc);
    EXPECT_EQ(moved.interState, "INTER STATE");
    EXPECT_EQ(moved.taxType, "GSTR1 B2CL");
}

VARNOK_DB_TEST(SalesPartyTest);
