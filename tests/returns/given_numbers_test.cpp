// A number given out in the year is never given again, and no id names two
// records in turn: a deleted bill's or credit note's number is kept and filed
// as cancelled, the next one takes the next number and a new id; a new item
// never takes a deleted item's id. An older company is given the marks by the
// schema upkeep.
#include "Gstr1FilingFixture.h"

#include "core/schema/Schema.h"
#include "masters/items/ItemMaster.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesNumbering.h"
#include "stock/StockFixture.h"
#include "stock/StockJournalFills.h"
#include "stock/frmStockJournal.h"
#include "ui/UiHelpers.h"
#include "vouchers/RecordGuards.h"

#include <QLineEdit>
#include <QPushButton>

using returns::Section;

namespace {

class GivenNumbersTest : public Gstr1FilingTest {
protected:
    // The docs rows of GSTR-1 for a period, every kind ticked.
    QStringList docs(const QDate& first, const QDate& last)
    {
        returns::Gstr1Request r;
        r.from = first;
        r.to = last;
        r.kinds = returns::Gstr1::offeredKinds(db);
        r.companyState = 32;
        return lines(returns::Gstr1(db, r).docs());
    }
    // A return of one strip from bill `billId` of the local firm on `date`,
    // through the return store. Its id, 0 when refused.
    qint64 giveBack(qint64 billId, const QDate& date)
    {
        stock::JournalLine l = stockLine(1, "B1", 1, 0, 0, 100);
        const stock::StockJournalCalc calc(32);
        const auto billed = stock::billedLine(db, kLocalFirm, 1, "B1", {}, billId);
        if (!billed) {
            ADD_FAILURE() << "no billed line";
            return 0;
        }
        stock::priceAsBilled(l, *billed, calc);
        l.retInvId = billId;
        stock::Voucher v = gstReturn(stock::SalesReturn, kLocalFirm, "32AAACR5055K1ZG", date, l);
        const stock::SaveOutcome out = store().save(v);
        if (!out.saved) {
            ADD_FAILURE() << "return not saved: " << out.refusal.message.toStdString();
            return 0;
        }
        return v.vchId;
    }
    stock::StockJournalStore store() { return stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}); }
    QString text(const QString& sql, const db::Params& p = {}) { return db::toText(db.scalar(sql, p)); }
};

} // namespace

// Bills 1, 2 and 3 of 28, 29 and 30 May; the last deleted on the 30th. The
// next bill, on the 31st, is number 4 under a new id (the window proposes
// it too), and May's summary counts 3 once, as cancelled.
TEST_P(GivenNumbersTest, ADeletedBillsNumberAndIdAreNotGivenAgain)
{
    for (int day : {28, 29, 30}) ASSERT_GT(bill("Sales", QDate(2025, 5, day), kGeneral, 32, {{.qty = 1}}), 0);
    ASSERT_EQ(text("SELECT InvNo FROM tblSales WHERE InvId = 3"), "3");
    const std::optional<document::Refusal> refused = sales::deleteBill(db, 3, false, QString(), nullptr);
    ASSERT_FALSE(refused) << refused->message.toStdString();
    EXPECT_EQ(sales::proposeNumber("Sales").number, "4");
    EXPECT_EQ(sales::proposeNumber("Sales").invId, 4);

    const qint64 next = bill("Sales", QDate(2025, 5, 31), kGeneral, 32, {{.qty = 2}});
    EXPECT_EQ(next, 4);
    EXPECT_EQ(text("SELECT InvNo FROM tblSales WHERE InvId = ?", {next}), "4");
    EXPECT_EQ(docs(from, to), QStringList{"Invoices for outward supply|1|4|4|1"});
    // June's first bill goes on from there; no number of May's comes back.
    gLogin().gAppDate = QDate(2025, 6, 30);
    EXPECT_EQ(bill("Sales", QDate(2025, 6, 2), kGeneral, 32, {{.qty = 1}}), 5);
    EXPECT_EQ(docs(QDate(2025, 6, 1), QDate(2025, 6, 30)), QStringList{"Invoices for outward supply|5|5|1|"});

    // A number of the year's deleted bills typed on a new bill is refused by
    // the save, naming the deleted bill.
    sales::SalesBillHeader h;
    h.vchType = "SalesCash";
    h.mop = 0;
    h.partyId = kGeneral;
    h.party = "GENERAL";
    h.vchNo = "3";
    h.billDate = QDate(2025, 6, 3);
    h.stateId = 32;
    h.taxMode = sales::TaxMode::GST;
    h.billType = "Regular Sales";
    h.salesManId = 1;
    sales::MemoryLineTable t(1);
    addLine(t, {.qty = 1});
    sales::SalesBillSave s(db, h, t, calc);
    EXPECT_FALSE(s.check() && s.save());
    EXPECT_TRUE(prompts->last().startsWith("The invoice number 3 was given to the Sales bill of 30-May-2025, which "
                                           "was deleted"))
        << prompts->last().toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSales WHERE VchType = 'SalesCash'")), 0);
}

// Credit notes 1 and 2 of 20 and 21 May; the second deleted from the return
// window. The summary shows it cancelled, the window offers 3 for the next
// return, and the next return is number 3 under a new id.
TEST_P(GivenNumbersTest, ADeletedCreditNoteIsFiledCancelledAndItsNumberAndIdAreNotGivenAgain)
{
    const qint64 b = bill("Sales", QDate(2025, 5, 5), kLocalFirm, 32, {{.qty = 10}});
    ASSERT_GT(b, 0);
    ASSERT_EQ(giveBack(b, QDate(2025, 5, 20)), 1);
    ASSERT_EQ(giveBack(b, QDate(2025, 5, 21)), 2);
    ASSERT_EQ(docs(from, to).value(1), "Credit Note|1|2|2|");

    {
        auto* w = new stock::frmStockJournal;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetFormLayout(stock::SalesReturn);
        w->mEnumWinMode = stock::SalesReturn;
        w->setWindowTitle(stock::kindOfMode(stock::SalesReturn));
        ASSERT_TRUE(w->LoadWindow(stock::kindOfMode(stock::SalesReturn), true, 2));
        uitest::activate(w);
        prompts->expect("Are you sure to delete this entry", ui::Yes);
        w->cmdDelete->click();
        prompts->verifyAllShown();
        EXPECT_FALSE(w->isVisible());
        delete w;
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal")), 1);
    EXPECT_EQ(docs(from, to).value(1), "Credit Note|1|2|2|1");
    {
        auto* w = new stock::frmStockJournal;
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->SetFormLayout(stock::SalesReturn);
        w->mEnumWinMode = stock::SalesReturn;
        ASSERT_TRUE(w->LoadWindow(stock::kindOfMode(stock::SalesReturn), false, 0));
        EXPECT_EQ(w->txtVchNo->text(), "3");
        delete w;
    }
    const qint64 next = giveBack(b, QDate(2025, 5, 22));
    EXPECT_EQ(next, 3);
    EXPECT_EQ(text("SELECT VchNo FROM tblStockJournal WHERE VchID = ?", {next}), "3");
    EXPECT_EQ(docs(from, to).value(1), "Credit Note|1|3|3|1");
    // Deleted from the store, the newest too: the id after it is new again.
    ASSERT_FALSE(store().tryDelete(*store().load(next)));
    EXPECT_EQ(giveBack(b, QDate(2025, 5, 23)), 4);
    EXPECT_EQ(docs(from, to).value(1), "Credit Note|1|4|4|2");
}

// The newest item deleted as a user deletes it: the next item made takes a
// new id, so that nothing still written for the deleted one (a price row of a
// price updater that stood open meanwhile) passes to it. Customers the same.
TEST_P(GivenNumbersTest, ANewItemOrLedgerNeverTakesTheIdOfADeletedOne)
{
    const auto make = [&](const QString& code) {
        masters::ItemRecord rec;
        rec.itemCode = code;
        rec.itemName = code + " ITEM";
        rec.unit = "NOS";
        masters::itemmaster::save(db, rec, false);
        return rec.itemId;
    };
    const qint64 newest = make("OLD1");
    ASSERT_GT(newest, 4);
    vouchers::MasterDelete del(db);
    prompts->expect("Are you sure to delete the item OLD1", ui::Yes);
    ASSERT_EQ(del.run("Items", newest, "OLD1"), vouchers::DeleteOutcome::Deleted);
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID, SrPercent) VALUES (1, 'TRADE', 1, ?, 25)",
            {newest});
    const qint64 made = make("NEW1");
    EXPECT_EQ(made, newest + 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPriceList WHERE ItemID = ?", {made})), 0);

    ASSERT_EQ(db::toInt(db.scalar("SELECT MAX(LID) FROM tblLedger")), kForeignBuyer);
    prompts->expect("Are you sure to delete this Customer GULF TRADING", ui::Yes);
    ASSERT_EQ(del.run("Customer", kForeignBuyer, "GULF TRADING"), vouchers::DeleteOutcome::Deleted);
    db::Transaction t(db);
    EXPECT_EQ(db.nextId("tblLedger", "LID"), kForeignBuyer + 1);
    t.rollback();
}

// A company made before the marks: the upkeep adds them, from the highest id
// each table gave out that it knows of (a deleted bill's kept record among
// them), and a deleted bill's number stays given out.
TEST_P(GivenNumbersTest, TheUpkeepGivesAnOlderCompanyItsMarks)
{
    ASSERT_GT(bill("Sales", QDate(2025, 5, 5), kGeneral, 32, {{.qty = 1}}), 0);
    db.exec("INSERT INTO tblSalesDeleted (InvId, InvNo, AutoNum, InvDate, VchType, TaxType) "
            "VALUES (9, '9', 9, ?, 'Sales', 'GST')",
            {QDate(2025, 5, 9)});
    db.exec("DROP TABLE tblIdMark");
    db.exec("DROP TABLE tblStockJournalDeleted");
    schema::UpkeepShortStage(db);
    EXPECT_EQ(db::toInt(db.scalar("SELECT LastId FROM tblIdMark WHERE TableName = 'tblSales'")), 9);
    EXPECT_EQ(db::toInt(db.scalar("SELECT LastId FROM tblIdMark WHERE TableName = 'tblItemMaster'")),
              db::toInt(db.scalar("SELECT MAX(ItemID) FROM tblItemMaster")));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournalDeleted")), 0);
    const sales::NextNumbers next = sales::nextNumbers(db, "Sales");
    EXPECT_EQ(next.sequence, 10);
    EXPECT_EQ(next.invId, 10);
    EXPECT_EQ(bill("Sales", QDate(2025, 5, 10), kGeneral, 32, {{.qty = 1}}), 10);
    EXPECT_EQ(text("SELECT InvNo FROM tblSales WHERE InvId = 10"), "10");
}

VARNOK_DB_TEST(GivenNumbersTest);
