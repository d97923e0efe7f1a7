/*
 * Decides whether a master record may be deleted, asks the user and removes it. run() takes a
 * stamp of the record, applies the guards and puts the question; removeRow() then repeats the
 * guards inside a transaction, because the answer may come long after the first check. The guards
 * only read, and give their refusal as a text, empty when nothing stands in the way. An item that
 * is in use is not simply refused: both steps hand it to offerDeactivation(), which keeps the row
 * and switches it off.
 */
#include "vouchers/RecordGuards.h"

#include "core/Globals.h"
#include "core/db/IdMarks.h"
#include "core/document/MasterStamp.h"
#include "core/document/RecordLock.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "masters/items/Categories.h"
#include "masters/parties/LedgerStore.h"

namespace vouchers {

namespace {

// The guards' queries select the constant 1, so a valid value back means that at least one row
// matched.
bool any(const db::Database& db, const QString& sql, const db::Params& p)
{
    return db.scalar(sql, p).isValid();
}

QString transactionsText()
{
    return QStringLiteral("You have already Entered transactions for this ledger. delete Transactions/Opening Value "
                          "for this voucher and try again ");
}

// How the question is put: which button is preselected, and whether the box carries the program's
// title or none.
struct Question {
    QString text;
    bool defaultYes = false;
    bool titled = false;
};

// Only customers and items are named in the question. Categories, ledgers, suppliers and
// manufacturers have Yes preselected, the other kinds No. A kind without a line of its own is put
// into the text as it stands: "SalesMan" asks "Are you sure to delete this SalesMan".
Question questionOf(const QString& kind, const QString& entryText)
{
    if (kind == "User") return {"Are you sure to delete this User", false, false};
    if (kind == "PriceList") return {"Are you sure to delete this Price List", false, false};
    if (kind == "User Group") return {"Are you sure to delete this User Group", false, false};
    if (kind == "Category") return {"Are you sure to delete this Category", true, true};
    if (kind == "Customer") return {"Are you sure to delete this Customer " + entryText, false, true};
    if (kind == "Items") return {"Are you sure to delete the item " + entryText, false, true};
    if (kind == "Ledger" || kind == "Supplier") return {"Are you sure to delete this Ledger", true, true};
    if (kind == "Manufacturer") return {"Are you sure to delete this Manufacturer", true, true};
    return {"Are you sure to delete this " + kind, false, true};   // employees, account groups
}

// The record a delete of that kind removes (as its stamp reads it) and the
// column its id stands in.
struct Deleted {
    document::MasterRecord record;
    QString idColumn;
};

Deleted deletedRecord(const QString& kind)
{
    // A price list is many rows under one PLID, not one row, so its stamp reads them all. The
    // fixed order matters: the same rows read in another order could look like a change.
    if (kind == "PriceList")
        return {{QStringLiteral("price list"), QStringLiteral("tblPriceList"),
                 QStringLiteral("SELECT * FROM tblPriceList WHERE PLID = ? ORDER BY ItemID, SlNo"), true},
                QStringLiteral("PLID")};
    struct Kind {
        const char *kind, *noun, *table, *id;
    };
    // Customer, supplier and ledger are all rows of tblLedger, and both employee kinds are rows of
    // tblEmployeeMaster; only the noun differs between the ledger kinds.
    static const Kind kinds[] = {{"User", "user", "tblUserMaster", "UserID"},
                                 {"User Group", "user group", "tblUserGroupMaster", "ID"},
                                 {"Category", "category", "tblCategories", "CategoryID"},
                                 {"Customer", "customer", "tblLedger", "LID"},
                                 {"Supplier", "supplier", "tblLedger", "LID"},
                                 {"Ledger", "ledger", "tblLedger", "LID"},
                                 {"Items", "item", "tblItemMaster", "ItemID"},
                                 {"Manufacturer", "manufacturer", "tblManufacturers", "MnfID"},
                                 {"SalesMan", "employee", "tblEmployeeMaster", "Empid"},
                                 {"Employee", "employee", "tblEmployeeMaster", "Empid"}};
    // The start value serves both spellings of the account group. Any other kind missing from the
    // table above would also end up here and be deleted from tblAccountGroup, so a kind added to
    // handles() needs its row there too.
    Kind k{"", "account group", "tblAccountGroup", "AccountGroupID"};
    for (const Kind& e : kinds)
        if (kind == QLatin1String(e.kind)) k = e;
    const QString table = QString::fromLatin1(k.table), id = QString::fromLatin1(k.id);
    return {document::masterRow(QString::fromLatin1(k.noun), table, id), id};
}

} // namespace

QString defaultLedgerText() { return QStringLiteral("You can't Delete the default ledger"); }

QString groupWithUsersText(qint64 users)
{
    return users == 1 ? QStringLiteral("This user group still has 1 user. Give that user another group before "
                                       "deleting the group.")
                      : QStringLiteral("This user group still has %1 users. Give them another group before "
                                       "deleting the group.")
                            .arg(users);
}

// One row in any of these tables is enough, whatever its quantity: a batch row with no stock left
// still counts as use. The search stops at the first table that has one.
bool itemInUse(const db::Database& db, qint64 itemId)
{
    static const char* const tables[] = {"tblStockHistory", "tblStock",     "tblSalesItem",
                                         "tblPurchaseItem", "tblOrderItem", "tblStockJournalDetail"};
    for (const char* t : tables)
        if (any(db, QStringLiteral("SELECT 1 FROM %1 WHERE ItemID = ? LIMIT 1").arg(QLatin1String(t)), {itemId}))
            return true;
    return false;
}

// Looks through the documents that name a salesman, stopping at the first hit; used for the kinds
// "SalesMan" and "Employee" alike.
bool salesmanInUse(const db::Database& db, qint64 empId)
{
    for (const char* t : {"tblSales", "tblOrder", "tblStockJournal", "tblNotes", "tblVoucher"})
        if (any(db, QStringLiteral("SELECT 1 FROM %1 WHERE SalesManID = ? LIMIT 1").arg(QLatin1String(t)), {empId}))
            return true;
    return false;
}

MasterDelete::MasterDelete(const db::Database& db) : m_db(db) {}

// The gate of run(). The comparison is exact, letter case included, and it matters because
// refusal() lets an unknown kind through and deletedRecord() takes it for an account group.
bool MasterDelete::handles(const QString& kind)
{
    static const QStringList kinds = {"User",     "PriceList",    "User Group", "Category", "Customer",
                                      "Items",    "Ledger",       "Supplier",   "Manufacturer",
                                      "SalesMan", "Employee",     "AccountGroup", "Account Group"};
    return kinds.contains(kind);
}

// Gives the reason why the record must stay, or an empty text when it may go. The icon may be
// null, and it means something only together with a text, since it is set before the checks are
// made. It is called twice for one delete, so it must not change anything or show a message. Price
// lists used in sales and items in use are not caught here; the callers look for those.
QString MasterDelete::refusal(const QString& kind, qint64 id, const QString& entryText, int* icon) const
{
    int dummy = 0;
    int& ic = icon ? *icon : dummy;
    ic = int(ui::Icon::Critical);
    if (kind == "User")
        // ADMIN and SALES come back at the next long upkeep: they are never deleted.
        return id < 3 ? QStringLiteral("You can't Delete the default Users") : QString();
    if (kind == "User Group") {
        if (id < 3) return QStringLiteral("You can't Delete the default User group");
        // Its users could no longer log in.
        ic = int(ui::Icon::Warning);
        const qint64 users = db::toInt(m_db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE GroupID = ?", {id}));
        return users > 0 ? groupWithUsersText(users) : QString();
    }
    if (kind == "PriceList") {
        ic = int(ui::Icon::Information);
        // The default list is known by its name, not its id; blanks around it and letter case are
        // ignored, so " mrp=auto " is refused as well.
        return entryText.trimmed().toUpper() == "MRP=AUTO" ? QStringLiteral("Default pricelist can't be deleted")
                                                            : QString();
    }
    if (kind == "Category") {
        // The name is read from the table by id, not taken from the entry text, which is only what
        // the caller passed. Id 0 is refused without a query.
        if (id == 0 || masters::categories::isDefaultName(db::toText(
                           m_db.scalar("SELECT Category FROM tblCategories WHERE CategoryID = ?", {id}))))
            return QStringLiteral("You can't Delete the default Category");
        ic = int(ui::Icon::Warning);
        if (any(m_db, "SELECT 1 FROM tblItemMaster WHERE CategoryID = ? LIMIT 1", {id}))
            return QStringLiteral("You have already assigned this Category for Items. You can't delete it now");
        return {};
    }
    if (kind == "Customer" || kind == "Ledger" || kind == "Supplier") {
        // Ledgers below the first user ledger are refused by id alone, before any table is
        // searched.
        if (id < kFirstUserLedger) return defaultLedgerText();
        ic = int(ui::Icon::Warning);
        const bool customer = kind == "Customer";
        // Documents are searched before postings, so a ledger found in both gets the text about
        // documents. Only that text differs for a customer.
        if (masters::ledgerInDocuments(m_db, id))
            return customer ? "You can't Delete the this Customer <" + entryText +
                                  "> as One or more vouchers are associated with this "
                            : QStringLiteral("You have already assigned this ledger. You can't delete it now");
        if (masters::ledgerInPostings(m_db, id)) return transactionsText();
        return {};
    }
    // Use in documents is left out on purpose of the answer: run() and removeRow() test
    // itemInUse() themselves, because it leads to an offer and not to a refusal.
    if (kind == "Items")
        return id == 0 ? QStringLiteral("You can't Delete the default Entry") : QString();
    if (kind == "Manufacturer") {
        if (id == 0) return QStringLiteral("You can't Delete the default Manufacturer");
        ic = int(ui::Icon::Warning);
        if (any(m_db, "SELECT 1 FROM tblItemMaster WHERE MnfID = ? LIMIT 1", {id}))
            return QStringLiteral("You have already assigned this Manufacturer for Items. You can't delete it now");
        return {};
    }
    if (kind == "SalesMan" || kind == "Employee") {
        if (id == 0) return "You can't Delete the default " + kind;
        ic = int(ui::Icon::Warning);
        if (salesmanInUse(m_db, id))
            return QStringLiteral("You have transactions assiciated with this SalesMan. You can't delete it now");
        return {};
    }
    if (kind == "AccountGroup" || kind == "Account Group") {
        // Ids up to 19 are refused; 20 is the first group that can be deleted, provided no ledger
        // belongs to it.
        if (id < 20) return "You can't Delete the default " + kind;
        ic = int(ui::Icon::Warning);
        if (any(m_db, "SELECT 1 FROM tblLedger WHERE AccountGroupID = ? LIMIT 1", {id}))
            return QStringLiteral("You have a ledger assiciated with this account group. You can't delete it now");
        return {};
    }
    return {};
}

// Refused covers everything that leaves the record as it was: a kind not handled, a guard, a No or
// a database error. No transaction is open while the question waits for its answer, so the stamp
// and the second round of guards in removeRow() have to catch what changed meanwhile.
DeleteOutcome MasterDelete::run(const QString& kind, qint64 id, const QString& entryText)
{
    if (!handles(kind)) return DeleteOutcome::Refused;
    // The record as it stands when the user is asked: a change made at
    // another computer before he answers refuses the delete.
    QString asked;
    try {
        // The stamp is taken before the guards read anything, so a change made between the two is
        // noticed later as well.
        asked = document::masterStamp(m_db, deletedRecord(kind).record, id);
        int icon = 0;
        const QString no = refusal(kind, id, entryText, &icon);
        if (!no.isEmpty()) {
            ui::msgBox(no, ui::Ok, ui::Icon(icon));
            return DeleteOutcome::Refused;
        }
        // Comes after refusal(), so the default item is refused outright and never offered for
        // deactivation.
        if (kind == "Items" && itemInUse(m_db, id)) return offerDeactivation(id, entryText);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return DeleteOutcome::Refused;
    }
    const Question q = questionOf(kind, entryText);
    ui::PromptRequest req;
    req.text = q.text;
    req.buttons = ui::YesNo;
    req.icon = ui::Icon::Question;
    req.title = q.titled ? gLogin().gTitle : QString();
    req.defaultButton = q.defaultYes ? ui::Yes : ui::No;
    if (ui::prompter().ask(req) != ui::Yes) return DeleteOutcome::Refused;
    return removeRow(kind, id, entryText, asked);
}

// Asks whether to switch the item off instead, with No preselected. It opens a transaction of its
// own, so a caller that has one open must end it first.
DeleteOutcome MasterDelete::offerDeactivation(qint64 id, const QString& entryText)
{
    const QString text = "You can't Delete the this Item <" + entryText +
                         "> as One or more vouchers are associated with this item\r\n You can Deactivate this item. "
                         "Deactivated items will not prompt for Vouchers. Are you sure to deactivate this item";
    ui::PromptRequest req{text, ui::YesNo, ui::Icon::Question, {}, ui::No};
    if (ui::prompter().ask(req) != ui::Yes) return DeleteOutcome::Refused;
    try {
        db::Transaction t(m_db);
        const int n = m_db.execAffected("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = ?", {id});
        // Thrown before the commit, so the catch below shows the message and the caller gets
        // Refused, not Deactivated.
        if (n != 1) throw db::DbError(QStringLiteral("The item is no longer stored."));
        t.commit();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return DeleteOutcome::Refused;
    }
    return DeleteOutcome::Deactivated;
}

// The order is fixed: lock, compare the stamp, repeat the guards, delete, mark the id, commit,
// log. Each early return rolls back before it shows its message, so that no lock is held while the
// box waits for the user.
DeleteOutcome MasterDelete::removeRow(const QString& kind, qint64 id, const QString& entryText, const QString& asked)
{
    try {
        db::Transaction t(m_db);
        // A ledger or an item is taken first, for the delete: a bill, purchase
        // or order being saved with it holds it until it is stored, and none
        // can take it now until this delete is done. Then the guards again:
        // another workstation may have used the record since the question.
        const bool ledger = kind == "Customer" || kind == "Ledger" || kind == "Supplier";
        // The other kinds have no such lock here; for them a row that has vanished is noticed at
        // the latest by the count after the delete.
        if ((ledger || kind == "Items") &&
            !document::lockForDelete(m_db, ledger ? document::Master::Ledger : document::Master::Item, id)) {
            t.rollback();
            ui::msgBox("This entry is no longer stored: another workstation deleted it.", ui::Ok,
                       ui::Icon::Information);
            return DeleteOutcome::Deleted;   // gone all the same
        }
        // A price updater open at another workstation saves under this lock
        // and finds the list gone afterwards.
        if (kind == "PriceList") m_db.lockForNewId(QStringLiteral("tblPriceList"));
        const Deleted deleted = deletedRecord(kind);
        // Compares the record with the stamp from before the question. With an empty stamp there
        // is nothing to compare, and the check is left out.
        if (!asked.isEmpty()) document::checkMaster(m_db, deleted.record, id, asked);
        int icon = 0;
        const QString no = refusal(kind, id, entryText, &icon);
        if (!no.isEmpty()) {
            t.rollback();
            ui::msgBox(no, ui::Ok, ui::Icon(icon));
            return DeleteOutcome::Refused;
        }
        if (kind == "Items" && itemInUse(m_db, id)) {
            // The rollback has to come first: offerDeactivation() waits for an answer and then
            // begins its own transaction.
            t.rollback();
            return offerDeactivation(id, entryText);
        }
        QString log;
        if (kind == "User") {
            log = "Deleted User " + entryText;
        } else if (kind == "User Group") {
            log = "Deleted User group " + entryText;
        } else if (kind == "PriceList") {
            // Sales made with the list are looked for only at this point, so this refusal comes
            // after the user has answered Yes.
            if (any(m_db, "SELECT 1 FROM tblSales WHERE PLID = ? LIMIT 1", {id})) {
                t.rollback();
                ui::msgBox("Pricelist is associated with Sales", ui::Ok, ui::Icon::Critical);
                return DeleteOutcome::Refused;
            }
        } else if (kind == "Items") {
            // The item's rows in the numbered price lists go with it, in the same transaction, so
            // a delete that fails keeps them.
            m_db.exec("DELETE FROM tblPriceList WHERE ItemID = ? AND PLID > 0", {id});
        }
        // Table and column names cannot be bound, so they are put into the text; they come from
        // deletedRecord(), and the id itself is bound.
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(deleted.record.table, deleted.idColumn);
        const int n = m_db.execAffected(sql, {id});
        if (n == 0) {
            t.rollback();
            ui::msgBox("This entry is no longer stored: another workstation deleted it.", ui::Ok,
                       ui::Icon::Information);
            return DeleteOutcome::Deleted;   // gone all the same
        }
        // A price list may lose any number of rows, say 40 for 40 items. For the other kinds the
        // id must match a single row; with two the throw skips the commit.
        if (n != 1 && kind != "PriceList")
            throw db::DbError(QStringLiteral("The entry was not deleted (%1 rows matched).").arg(n));
        // A new item or ledger never takes the id of this one.
        db::keepDeletedId(m_db, deleted.record.table, id);
        // The delete and the mark of its id are committed together, so neither is stored without
        // the other.
        t.commit();
        // Written only after the commit, so a delete that failed leaves no entry. Only users and
        // user groups have a log text.
        if (!log.isEmpty()) mdlMain::WriteUserLog(log);
        return DeleteOutcome::Deleted;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return DeleteOutcome::Refused;
    }
}

} // namespace vouchers
