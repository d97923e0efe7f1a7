// The stock stores' deletes answer with their refusal and show nothing: the
// window (or a caller acting for a person) shows it. Nothing is deleted on a
// refusal.
#include "StockFixture.h"

#include "core/document/CreditUses.h"
#include "core/posting/DocumentLock.h"
#include "vouchers/VoucherStore.h"
#include "stock/OpeningStock.h"
#include "stock/PhysicalStock.h"

#include <functional>

using namespace stock;

// These tests save real vouchers through the stores, ask a store to delete or save them again, and
// compare the refusal it hands back, if there is one, with the exact text expected. The first test
// runs a table of arranged obstacles against one shared set of vouchers, undoing the obstacle
// after each case, and ends by deleting the same vouchers with nothing in the way. The other two
// use up part of a sales return's credit, once through rows inserted for a sales bill and once by
// saving a Payment, and show that the return can go after that use is removed. Steps build on the
// stored state left by earlier ones, so their order matters.
class StockDeleteRefusalTest : public StockDbTest {};
VARNOK_DB_TEST(StockDeleteRefusalTest);

TEST_P(StockDeleteRefusalTest, StoresAnswerWithTheRefusalAndShowNothing)
{
    // The login is global, so the rights are put back in a destructor: it also runs when a failed
    // ASSERT leaves the test early, and later tests do not inherit an administrator.
    struct Administrator {
        Administrator() { gLogin().gBlnAdmin = true; }
        ~Administrator()
        {
            gLogin().gBlnAdmin = false;
            gLogin().gAccessLevel.clear();
        }
    } administrator;
    addItem(1, "A1");
    addParty(200, "RAVI");
    addParty(300, "PHARMA DIST", "SUPPLIER");
    addBatch(1, 1, "B1", 50);
    // The tally further down reads its lines by rack R1 and changes the first of them, so the item
    // has to stand in that rack.
    db.exec("UPDATE tblItemMaster SET Rack = 'R1' WHERE ItemID = 1");
    // A stored voucher of each stock-journal kind, one line of 5.
    auto journal = [&](int mode) {
        // Delivery notes and purchase returns carry their 5 in the outward quantity, the other two
        // kinds in the inward one.
        const bool out = mode == DeliveryNote || mode == PurchaseReturn;
        Voucher v = voucher(mode, {line(1, "B1", out ? 0 : 5, out ? 5 : 0, 0, 10)}, mode == PurchaseReturn ? 300 : 200);
        v.vchNo = QString::number(mode);
        const SaveOutcome o = store().save(v);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a lambda that returns
        // a value.
        EXPECT_TRUE(o.saved) << o.refusal.message.toStdString();
        // The save writes the new id into the voucher it is given, so the id is read after it.
        return v.vchId;
    };
    // Loading just before the delete gives the voucher its present stamp, so a refusal here comes
    // from the arranged obstacle and not from an outdated copy.
    auto deleteJournal = [&](qint64 id) { return store().tryDelete(*store().load(id)); };
    const qint64 receipt = journal(ReceiptNote), note = journal(DeliveryNote), salesReturn = journal(SalesReturn),
                 purchaseReturn = journal(PurchaseReturn);
    OpeningVoucher opening;
    opening.vchNo = "1";
    opening.vchDate = QDate(2025, 4, 1);
    OpeningLine ol;
    ol.itemId = 1;
    const std::pair<int, const char*> cells[] = {{OColItem, "Item A1"}, {OColBatch, "O1"}, {OColExpiry, "30/Jun/27"},
                                                 {OColRack, "R1"},       {OColPack, "1"},   {OColSRInc, "NO"},
                                                 {OColPRate, "10"},      {OColPtr, "10"},   {OColSRate, "10"},
                                                 {OColMrp, "10"}};
    for (const auto& [column, text] : cells) ol.set(column, text);
    openingTyped(ol, OColQty, "4", "#0.00");
    opening.lines.push_back(ol);
    OpeningStockStore openingStore(db, false);
    ASSERT_TRUE(openingStore.save(opening).saved) << opening.vchNo.toStdString();
    PhysicalStockStore physicalStore(db);
    PhysicalVoucher tally;
    tally.vchNo = "77";
    tally.vchDate = QDate(2025, 4, 10);
    tally.rack = "R1";
    // Read after the journals and the opening stock are stored, so the tally starts from the stock
    // they leave.
    tally.lines = physicalStore.rackLines("R1");
    physicalTyped(tally.lines[0], PColActual, "60", "#0.00");
    ASSERT_TRUE(physicalStore.save(tally).saved);
    const QStringList before = snapshot();

    const QString changed = "This voucher was changed or deleted at another computer. Reopen it to see its present state.";
    // Both steps are functions so that they run when the loop reaches the case, not while the
    // table is built. They capture the test's locals by reference and must not outlive them.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<std::optional<document::Refusal>()> erase;
        QString message;
        ui::Icon icon;
    };
    const std::vector<Case> cases = {
        {"processed delivery note", [&] { db.exec("UPDATE tblStockJournal SET ProcessedToSales = 1 WHERE VchID = ?", {note}); },
         [&] { return deleteJournal(note); }, "This is a processed Entry. Cant Delete Now", ui::Icon::Critical},
        {"receipt note without the delete right", [] { gLogin().gAccessLevel = QStringLiteral("\u00DCDELETE\u00DC"); },
         [&] { return deleteJournal(receipt); }, "User Permission denied for Deletion.", ui::Icon::Critical},
        {"sales return with its window denied", [] { gLogin().gAccessLevel = QStringLiteral("\u00DCSales Return\u00DC"); },
         [&] { return deleteJournal(salesReturn); }, "User Permission denied for all Activities.", ui::Icon::Critical},
        {"purchase return changed at another computer", [] {},
         [&] {
             // A stamp that differs from the stored one is enough to stand for a change made
             // elsewhere; the stored voucher itself is not touched.
             Voucher v = *store().load(purchaseReturn);
             v.stamp = "as opened earlier";
             return store().tryDelete(v);
         },
         changed, ui::Icon::Warning},
        {"delivery note while the year is being closed at another workstation", [] {},
         [&] {
             // The lock is taken on a second connection, as another workstation would hold it. The
             // delete is evaluated before the locals are destroyed, so it runs while the lock is
             // held, and the lock is gone when the next case starts.
             db::Database other = server->open(dbName);
             posting::YearEndLock rollOver(other);
             return deleteJournal(note);
         },
         posting::yearEndBusyText(), ui::Icon::Warning},
        {"opening stock without the delete right", [] { gLogin().gAccessLevel = QStringLiteral("\u00DCDELETE\u00DC"); },
         [&] { return openingStore.tryDelete(*openingStore.load(opening.vchId)); }, "User Permission denied for Deletion.",
         ui::Icon::Critical},
        {"physical stock by a user who is no administrator", [] { gLogin().gBlnAdmin = false; },
         [&] { return physicalStore.tryDelete(*physicalStore.load(tally.vchId)); }, "Permission Denied",
         ui::Icon::Critical},
        {"physical stock without the delete right", [] { gLogin().gAccessLevel = QStringLiteral("\u00DCDELETE\u00DC"); },
         [&] { return physicalStore.tryDelete(*physicalStore.load(tally.vchId)); }, "User Permission denied for Deletion.",
         ui::Icon::Critical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        // Taken after the arranging, since the processed case changes a row itself; comparing with
        // the first snapshot would blame the store for that.
        const QStringList arranged = snapshot();
        prompts->clear();
        const auto refusal = c.erase();
        // Fatal, because the lines below dereference the refusal.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(int(refusal->icon), int(c.icon));
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
        EXPECT_EQ(snapshot(), arranged);
        // Every case has to start with full rights and an unprocessed note. The delivery note
        // comes up twice: left marked as processed, it would answer the year-end case with the
        // wrong message.
        gLogin().gAccessLevel.clear();
        gLogin().gBlnAdmin = true;
        db.exec("UPDATE tblStockJournal SET ProcessedToSales = 0");
    }
    EXPECT_EQ(snapshot(), before);

    // Allowed again: each store deletes, still showing nothing.
    prompts->clear();
    // These are the vouchers refused above, so their deletion now shows that the arranged
    // obstacles, and nothing in the vouchers, caused the refusals.
    for (qint64 id : {receipt, note, salesReturn, purchaseReturn}) EXPECT_FALSE(deleteJournal(id).has_value()) << id;
    EXPECT_FALSE(openingStore.tryDelete(*openingStore.load(opening.vchId)).has_value());
    EXPECT_FALSE(physicalStore.tryDelete(*physicalStore.load(tally.vchId)).has_value());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 50);
}

// A credit sales return that a sales bill draws on (as a credit note set
// against the bill) is not deleted, made cash, given to another party or left
// crediting less than the bill took, while the bill holds it.
TEST_P(StockDeleteRefusalTest, ASalesReturnABillDrawsOnStaysWhileTheBillHoldsIt)
{
    addItem(1, "A1");
    addParty(200, "RAVI");
    addParty(201, "RAM");
    addBatch(1, 1, "B1", 50);
    Voucher r = voucher(SalesReturn, {line(1, "B1", 5, 0, 0, 10)});
    ASSERT_TRUE(store().save(r).saved);
    ASSERT_DOUBLE_EQ(r.amount, 56);   // 5 x 10 and its tax
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId) VALUES (7, 'SK/2', 'Sales', 200)");
    // This row is what holds the return: it names it by kind and id and takes 30 of its 56.
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (7, 1, 'Sales Return', ?, 30)",
            {r.vchId});
    // The delete and the save refusals share this beginning and differ in what follows it.
    const QString held = "This credit note is set against sales bill SK/2 (30.00)";
    EXPECT_EQ(store().tryDelete(*store().load(r.vchId))->message,
              held + ". Nothing was deleted: take it off the bill first.");
    const QString changedAway = ": it cannot be made smaller than that or given to another party. Nothing was saved.";
    struct Case { const char* name; std::function<void(Voucher&)> change; bool saved; };
    // The last case shows that the hold bars particular changes, not saving as such: unchanged,
    // the return still credits 56 against the 30 taken.
    const std::vector<Case> cases = {
        {"made cash", [](Voucher& v) { v.mop = "Cash"; }, false},
        {"another party", [](Voucher& v) { v.ledgerId = 201; }, false},
        {"saved again as it is", [](Voucher&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loaded anew for each case, so a refused change does not carry over into the next one.
        Voucher v = *store().load(r.vchId);
        c.change(v);
        const SaveOutcome o = store().save(v);
        EXPECT_EQ(o.saved, c.saved) << o.refusal.message.toStdString();
        if (!c.saved) {
            EXPECT_EQ(o.refusal.message, held + changedAway);
        }
    }
    // More taken than the return credits: not even saved as it is.
    db.exec("UPDATE tblSalesCreditNote SET Amount = 80");
    // The same untouched save passed while 30 was taken; now 56 credited is less than 80 taken,
    // and the message quotes the new figure.
    Voucher v = *store().load(r.vchId);
    const SaveOutcome o = store().save(v);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "This credit note is set against sales bill SK/2 (80.00)" + changedAway);
    // Taken off the bill, the return goes.
    db.exec("DELETE FROM tblSalesCreditNote");
    EXPECT_FALSE(store().tryDelete(*store().load(r.vchId)).has_value());
    EXPECT_EQ(count("tblStockJournal"), 0);
}


// A credit sales return of 56.00 paid back 30.00 in cash: 26.00 of it is
// left, the payment raised to 100.00 takes those 26.00 (the rest a plain
// payment); while the payment holds it the return is not deleted, made cash,
// given to another party nor cut below what it took; saved again as it is, it
// keeps the payment's use. The payment deleted, the return goes.
TEST_P(StockDeleteRefusalTest, ASalesReturnPaidBackStaysWhileThePaymentHoldsIt)
{
    gLogin().gUserName = "ADMIN";
    addItem(1, "A1");
    addParty(200, "RAVI");
    addParty(201, "RAM");
    addBatch(1, 1, "B1", 50);
    Voucher r = voucher(SalesReturn, {line(1, "B1", 5, 0, 0, 10)});
    ASSERT_TRUE(store().save(r).saved);
    ASSERT_DOUBLE_EQ(r.amount, 56);
    vouchers::VoucherStore accounts(db, 32);
    vouchers::AccountsVoucher pay;
    pay.kind = "Payment";
    pay.vchNo = "1";
    pay.startingNumber = 1;
    pay.vchDate = QDate(2025, 4, 12);
    pay.drCr = "Cr";
    pay.salesManId = 0;
    pay.headerLedger = 3;
    // The name is read from the ledger table so that it matches the id set above it.
    pay.headerText = db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = 3"));
    // The payment names no credit note. Being made to the return's own party is enough for its
    // save to use 30 of the 56.
    pay.lines.push_back({200, "RAVI", 30});
    const vouchers::SaveResult paid = accounts.save(pay);
    ASSERT_TRUE(paid.saved) << paid.refusal.message.toStdString();
    // Looks at the first note only, which will do because the party has a single return. An empty
    // list counts as nothing left.
    auto left = [&] {
        const auto notes = document::creditNotesLeft(db, 200, QString(), 0);
        return notes.empty() ? 0.0 : notes.front().left;
    };
    EXPECT_DOUBLE_EQ(left(), 26);

    const QString held = QString("This credit note is set against Payment %1 (30.00)").arg(pay.vchNo);
    EXPECT_EQ(store().tryDelete(*store().load(r.vchId))->message,
              held + ". Nothing was deleted: change or delete what uses it first.");
    const QString changedAway = ": it cannot be made smaller than that or given to another party. Nothing was saved.";
    struct Case { const char* name; std::function<void(Voucher&)> change; bool saved; };
    const std::vector<Case> cases = {
        {"made cash", [](Voucher& v) { v.mop = "Cash"; }, false},
        {"another party", [](Voucher& v) { v.ledgerId = 201; }, false},
        {"cut to 2 of 5", [&](Voucher& v) {
             // Two strips credit 2 x 10 plus 12 % tax, 22.40, which is below the 30 held. The
             // loaded voucher still carries the figures for 5, so the line is computed again first
             // and the total after it.
             v.lines[0] = line(1, "B1", 2, 0, 0, 10);
             stock::StockJournalCalc c(32);
             c.computeLine(v.lines[0], SalesReturn, stock::ColQtyIn);
             c.CalculateAmount(v);
         }, false},
        {"saved again as it is", [](Voucher&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v = *store().load(r.vchId);
        c.change(v);
        const SaveOutcome o = store().save(v);
        EXPECT_EQ(o.saved, c.saved) << o.refusal.message.toStdString();
        if (!c.saved) {
            EXPECT_EQ(o.refusal.message, held + changedAway);
        }
        // Checked after refused and accepted saves alike: saving the return again must neither
        // drop the payment's use nor count it twice.
        EXPECT_DOUBLE_EQ(left(), 26);
    }
    vouchers::AccountsVoucher raised = *accounts.load(pay.vchId);
    // The payment's own 30 counts as available to it again, so it can take the full 56; the other
    // 44 of the 100 is tied to no note.
    raised.lines[0].amount = 100;
    ASSERT_TRUE(accounts.save(raised).saved);
    EXPECT_DOUBLE_EQ(left(), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Amount) FROM tblSalesCreditNote WHERE NoteId = ?", {r.vchId})),
                     56);
    // Loaded again because the raise changed the stored payment. Deleting it gives back the whole
    // 56, not just the 26 added by the raise.
    EXPECT_FALSE(accounts.deleteVoucher(*accounts.load(pay.vchId)).has_value());
    EXPECT_DOUBLE_EQ(left(), 56);
    EXPECT_FALSE(store().tryDelete(*store().load(r.vchId)).has_value());
    EXPECT_EQ(count("tblStockJournal"), 0);
}
