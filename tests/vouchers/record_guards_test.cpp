// The record browser's delete guards as a table: defaults refused, records in
// use refused with their kind's message, the rest asked and deleted; items in
// use offered for deactivation; and the masters' own guard seeing the same uses.

#include "VoucherFixture.h"

#include "core/ui/Prompt.h"
#include "masters/parties/LedgerStore.h"
#include "vouchers/BrowserCommands.h"

#include <functional>

using namespace vouchers;

class RecordGuardsTest : public VoucherDbTest {
protected:
    static constexpr qint64 kItem = 501;

    void SetUp() override
    {
        VoucherDbTest::SetUp();
        // A skip in the base SetUp doesn't end this one, so it returns before using the database.
        if (IsSkipped()) return;
        gLogin().gBlnAdmin = true;
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, 'P500', "
                "'PARACETAMOL 500', 1)",
                {kItem});
        // The group is inserted without an id, so its number is the database's choice and has to
        // be looked up by name with groupId.
        db.exec("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES ('COUNTER', '')");
        // User 3 is the first id beyond the default users 1 and 2, so it can be deleted.
        db.exec("INSERT INTO tblUserMaster (UserName, UserID, Pwd, GroupID, Status) VALUES ('RAVI', 3, '', 1, 1)");
        // Account group 25 is not a default one, unlike 19, so the cases can show it refused for a
        // ledger and deleted without one.
        db.exec("INSERT INTO tblAccountGroup (AccountGroupID, AccountGroup, Nature) VALUES (25, 'BRANCHES', 'Assets')");
    }
    bool stored(const QString& sql, qint64 id) const { return db.scalar(sql, {id}).isValid(); }
    qint64 groupId(const QString& name) const
    {
        return db::toInt(db.scalar("SELECT ID FROM tblUserGroupMaster WHERE GroupName = ?", {name}));
    }
};

// One row of the table: put the record in use, try to delete it, then compare the text shown, the
// outcome and whether the record is still stored. The single ? in use and in table is bound to the
// same id.
struct GuardCase {
    // Also names the case in a failure's trace, and the loop picks out "price list of a bill" by
    // it, so renaming that case would silently drop its extra check.
    const char* name;
    const char* kind;
    qint64 id;                 // -1: the group "COUNTER"
    const char* use;           // a statement that puts the record in use ("" none); ? is the id
    // May be just a part of the message: several customer cases give only "as One or more vouchers
    // are associated with this".
    const char* shown;         // the text shown (refusal or question)
    int answer;                // the answer to a question (0: a plain message)
    DeleteOutcome outcome;
    // For items the statement also tests ActiveStatus, so finding the row proves its state too. A
    // deactivated item must be found with ActiveStatus = 0, a refused one with 1.
    const char* table;         // the row that must (not) remain, "SELECT 1 FROM ... WHERE ... = ?"
};

TEST_P(RecordGuardsTest, GuardsByKind)
{
    // Neighbouring ids mark where the defaults end: users 1 and 2 are refused and 3 is asked
    // about, ledger 101 is refused and 102 is asked about. Refused covers three ways out: a
    // default record, a record in use, and the user's No, as with ledger 102, which stays although
    // nothing forbids deleting it.
    const GuardCase cases[] = {
        {"admin user", "User", 1, "", "You can't Delete the default Users", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblUserMaster WHERE UserID = ?"},
        {"sales user", "User", 2, "", "You can't Delete the default Users", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblUserMaster WHERE UserID = ?"},
        {"third user", "User", 3, "", "Are you sure to delete this User", ui::Yes, DeleteOutcome::Deleted,
         "SELECT 1 FROM tblUserMaster WHERE UserID = ?"},
        {"admin group", "User Group", 1, "", "You can't Delete the default User group", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblUserGroupMaster WHERE ID = ?"},
        {"sales group", "User Group", 2, "", "You can't Delete the default User group", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblUserGroupMaster WHERE ID = ?"},
        {"third group", "User Group", -1, "", "Are you sure to delete this User Group", ui::Yes,
         DeleteOutcome::Deleted, "SELECT 1 FROM tblUserGroupMaster WHERE ID = ?"},
        {"ledger 101", "Ledger", 101, "", "You can't Delete the default ledger", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"ledger 102 asks", "Ledger", 102, "", "Are you sure to delete this Ledger", ui::No, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"unused ledger", "Ledger", 151, "", "Are you sure to delete this Ledger", ui::Yes, DeleteOutcome::Deleted,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"cash party 100", "Customer", 100, "", "You can't Delete the default ledger", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"customer with a delivery note", "Customer", 102,
         "INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (9, '1', 'Delivery Note', "
         "'2025-04-10', ?)",
         "You can't Delete the this Customer <ANAND MEDICALS> as One or more vouchers are associated with this ", 0,
         DeleteOutcome::Refused, "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"customer with an order", "Customer", 102,
         "INSERT INTO tblOrder (InvId, InvNo, VchType, LedgerId) VALUES (9, '1', 'SalesOrder', ?)",
         "as One or more vouchers are associated with this", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"customer with a credit note", "Customer", 102,
         "INSERT INTO tblNotes (VchId, VchNo, VchType, DrLid, CrLid, amount) VALUES (9, '1', 'CreditNote', 150, ?, 5)",
         "as One or more vouchers are associated with this", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"customer with a posting", "Customer", 102,
         "INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC) "
         "VALUES (9, 1, 'Opening', '2025-04-01', ?, 0, 10, 0)",
         "You have already Entered transactions for this ledger.", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"tax ledger of a note", "Ledger", kCgst,
         "INSERT INTO tblNotes (VchId, VchNo, VchType, DrLid, CrLid, amount, CGSTLID) "
         "VALUES (9, '1', 'Receipt', 3, 102, 5, ?)",
         "You have already assigned this ledger. You can't delete it now", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"supplier of a purchase bill", "Supplier", kSupplier,
         "INSERT INTO tblPurchase (InvId, InvNo, VchType, LedgerId) VALUES (9, 'AB/1', 'Purchase', ?)",
         "You have already assigned this ledger. You can't delete it now", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblLedger WHERE LID = ?"},
        {"account group 19", "Account Group", 19, "", "You can't Delete the default Account Group", 0,
         DeleteOutcome::Refused, "SELECT 1 FROM tblAccountGroup WHERE AccountGroupID = ?"},
        {"account group with a ledger", "Account Group", 25,
         "UPDATE tblLedger SET AccountGroupID = ? WHERE LID = 151",
         "You have a ledger assiciated with this account group. You can't delete it now", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblAccountGroup WHERE AccountGroupID = ?"},
        {"account group 25", "Account Group", 25, "", "Are you sure to delete this Account Group", ui::Yes,
         DeleteOutcome::Deleted, "SELECT 1 FROM tblAccountGroup WHERE AccountGroupID = ?"},
        {"salesman of a receipt", "Employee", kSalesman,
         "INSERT INTO tblNotes (VchId, VchNo, VchType, DrLid, CrLid, amount, SalesManID) "
         "VALUES (9, '1', 'Receipt', 3, 102, 5, ?)",
         "You have transactions assiciated with this SalesMan. You can't delete it now", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblEmployeeMaster WHERE Empid = ?"},
        {"default category", "Category", 1, "", "You can't Delete the default Category", 0, DeleteOutcome::Refused,
         "SELECT 1 FROM tblCategories WHERE CategoryID = ?"},
        {"item in an order only", "Items", kItem,
         "INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty) VALUES (1, 9, ?, 2)",
         "You can't Delete the this Item <P500> as One or more vouchers are associated with this item", ui::No,
         DeleteOutcome::Refused, "SELECT 1 FROM tblItemMaster WHERE ItemID = ? AND ActiveStatus = 1"},
        {"item with stock history", "Items", kItem,
         "INSERT INTO tblStockHistory (StockHisId, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) "
         "VALUES (1, 'Purchase', 1, ?, 'B1', 10, 0)",
         "Are you sure to deactivate this item", ui::Yes, DeleteOutcome::Deactivated,
         "SELECT 1 FROM tblItemMaster WHERE ItemID = ? AND ActiveStatus = 0"},
        {"unused item", "Items", kItem, "", "Are you sure to delete the item P500", ui::Yes, DeleteOutcome::Deleted,
         "SELECT 1 FROM tblItemMaster WHERE ItemID = ?"},
        {"price list of a bill", "PriceList", 4,
         "INSERT INTO tblSales (InvId, InvNo, VchType, PLID) VALUES (9, '1', 'Sales', ?)",
         "Are you sure to delete this Price List", ui::Yes, DeleteOutcome::Refused,
         "SELECT 1 FROM tblPriceList WHERE PLID = ?"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse ids, such as voucher 9 and customer 102, so without the rollback one
        // case's rows would clash with the next or keep its record in use.
        db::Transaction t(db);   // each case on the fixture's rows, undone afterwards
        // Inserted inside the transaction, so price list 4 is new in each round and never a
        // duplicate.
        db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID) VALUES (4, 'WHOLESALE', 0, 0)");
        // Only the third group has -1; it stands for an id that isn't known until the row has been
        // inserted.
        const qint64 id = c.id == -1 ? groupId("COUNTER") : c.id;
        // An empty statement means the record is not in use. Otherwise the id goes into its ?: for
        // account group 25 the update moves ledger 151 into that group.
        if (*c.use) db.exec(QString::fromLatin1(c.use), {id});
        prompts->clear();
        // Only a question needs a queued answer. With answer 0 the text is a plain message, which
        // the check after the call looks for.
        if (c.answer) prompts->expect(QString::fromLatin1(c.shown), c.answer);
        // The caption matters where the message quotes it: the alias of customer 102 appears as
        // <ANAND MEDICALS> and the item's as <P500>. For the other kinds a placeholder will do.
        const QString entry = QString::fromLatin1(c.kind) == "Customer"  ? alias(id)
                              : QString::fromLatin1(c.kind) == "Items"   ? QStringLiteral("P500")
                              : QString::fromLatin1(c.kind) == "PriceList" ? QStringLiteral("WHOLESALE")
                                                                           : QStringLiteral("entry");
        const DeleteOutcome out = BrowserCommands(db).deleteRecord(QString::fromLatin1(c.kind), id, entry);
        // Compared as integers, so that a failure prints the two values as plain numbers.
        EXPECT_EQ(int(out), int(c.outcome));
        // On a mismatch the texts that did appear are printed, which usually shows at once which
        // guard answered instead.
        EXPECT_TRUE(prompts->wasShown(QString::fromLatin1(c.shown))) << prompts->texts().join(" | ").toStdString();
        prompts->verifyAllShown();
        const bool remains = db.scalar(QString::fromLatin1(c.table), {id}).isValid();
        // Only Deleted may remove the row. For the item with stock history the outcome is
        // Deactivated, so remains must be true, and its statement finds the row only with
        // ActiveStatus = 0.
        EXPECT_EQ(remains, c.outcome != DeleteOutcome::Deleted);
        // This case shows two texts: the question is answered Yes and only then comes the refusal
        // for the bill, so the outcome is Refused despite the Yes. The table has room for one
        // text, hence the separate check.
        if (QString::fromLatin1(c.name) == "price list of a bill") {
            EXPECT_TRUE(prompts->wasShown("Pricelist is associated with Sales"));
        }
        // The checks above are EXPECTs, which don't leave the function, so the rollback is reached
        // after a failed one too.
        t.rollback();
    }
}

TEST_P(RecordGuardsTest, UserRemovedIsLogged)
{
    prompts->expect("Are you sure to delete this User", ui::Yes);
    EXPECT_EQ(BrowserCommands(db).deleteRecord("User", 3, "RAVI"), DeleteOutcome::Deleted);
    // The log row is found by its exact text, which ends in the user's name.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tbluserLogs WHERE Action = 'Deleted User RAVI'"), 1);
}

TEST_P(RecordGuardsTest, DeleteRightIsCheckedFirst)
{
    // DELETE is a denied right of its own, enclosed in the same character as a node name. It
    // blocks deletion whatever the kind.
    gLogin().gAccessLevel = QStringLiteral("\u00DCDELETE\u00DC");
    // User 3 could otherwise be deleted after a question. No answer is queued, because the refusal
    // must come before anything is asked.
    EXPECT_EQ(BrowserCommands(db).deleteRecord("User", 3, "RAVI"), DeleteOutcome::Refused);
    EXPECT_TRUE(prompts->wasShown("User Permission denied for Deletion."));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblUserMaster WHERE UserID = 3"), 1);
}

// The customer and ledger windows' own guard sees the notes' ledgers too.
TEST_P(RecordGuardsTest, MastersGuardSeesNotesLedgers)
{
    // Checked before any note exists, so the later true can only be due to the note inserted in
    // between.
    EXPECT_FALSE(masters::ledgerInUse(db, kIgst));
    // The ledger is entered as IGSTLID and not as DrLid or CrLid, so a guard that looked only at
    // the debit and credit sides would miss it.
    db.exec("INSERT INTO tblNotes (VchId, VchNo, VchType, DrLid, CrLid, amount, IGSTLID) "
            "VALUES (9, '1', 'Payment', 150, 4, 5, ?)",
            {kIgst});
    EXPECT_TRUE(masters::ledgerInUse(db, kIgst));
    // The sense is reversed here: false means that the ledger must not be deleted, whereas
    // ledgerInUse answers true for the same state.
    EXPECT_FALSE(masters::CheckCustomersBfrDelete(db, kIgst));
    // The same for partyID, which names a customer apart from the ledgers debited and credited.
    db.exec("INSERT INTO tblNotes (VchId, VchNo, VchType, DrLid, CrLid, amount, partyID) "
            "VALUES (10, '2', 'Payment', 150, 4, 5, ?)",
            {kFarCustomer});
    EXPECT_TRUE(masters::ledgerInUse(db, kFarCustomer));
}

VARNOK_DB_TEST(RecordGuardsTest);
