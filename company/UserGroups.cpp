/*
 * Turns the rights denied to a group into one string, answers questions about such strings, and
 * stores groups in tblUserGroupMaster. rightsTree fixes the node names and their order; allNodes
 * flattens it, and denyString writes the denied names between marks. deniesAction, deniesNode and
 * beyondOwn all read through holds, so writer and readers must agree on the mark. save uses
 * beyondOwn to refuse rights the saver lacks before it opens the transaction that checks, writes
 * and stamps the group.
 */
#include "company/UserGroups.h"

#include "masters/MasterText.h"

#include <QHash>

namespace company::groups {
namespace {
// Separates the names in a deny string. Stored strings contain it, so holds could no longer split
// them if it changed, and no node name may include it.
const QChar kMark(0x00DC);   // Ü
} // namespace

// Built once, on the first call, and then shared. Renaming a node cuts it off from deny strings
// already stored under the old name, since names are compared whole.
const std::vector<TreeGroup>& rightsTree()
{
    // Beside the standard nodes, every other name a window or menu item asks the
    // rights check for has a node, so that a group can be denied it too.
    static const std::vector<TreeGroup> tree = {
        {"Settings", {"Create Company", "Delete Company", "Company Settings", "Application Settings", "Exit"}},
        {"Masters",
         {"Category", "Items", "Customer", "Supplier", "Manufacturer", "SalesMan", "Employee", "Account Group",
          "Ledger", "PriceList"}},
        {"Transactions",
         {"Sales", "PettySales", "Estimate", "Sales Order", "Sales Return", "Purchase", "Local Purchase",
          "Purchase Order", "Purchase Return", "Receipt", "Payment", "Debit Note", "Journal", "Contra",
          "Credit Note", "Physical Stock", "Opening Stock", "Receipt Note", "Delivery Note", "SalesCash",
          "SalesCredit", "OpeningStock", "Edit Window"}},
        {"Analysis",
         {"Cheque Register", "Stock History", "Item View", "Supplier View", "Asset Register", "Expired Stock",
          "Nok Search"}},
        {"Accounts",
         {"Trial Balance", "Profit and Loss Account", "Balance Sheet", "Day Book", "End of Year",
          "Bank Reconciliation", "Ratio Analysis", "Fund Flow", "Cash Flow", "Negative Ledger",
          "Receipts & Payments A/C"}},
        {"Reports",
         {"Stock Reports", "Sales Reports", "Purchase Reports", "Order Reports", "Accounts Reports",
          "StockMovement Reports", "VAT Return", "Report Designer", "GST Return", "GSTR2 Return"}},
        {"User Admin", {"User Group", "User", "Change Password", "Activity Monitor", "User Groups"}},
        {"Tools",
         {"Restore Database", "Clear All Data", "Backup Database", "Safe Recovery", "AdminConsole",
          "Command Window", "Batch Price Updater"}},
    };
    return tree;
}

QStringList allNodes()
{
    QStringList out;
    for (const TreeGroup& g : rightsTree()) {
        out << g.name;
        out << g.children;
    }
    return out;
}

QString actionWord(int action)
{
    // Indexed by Action, so both must keep one order; other numbers give an empty word.
    static const char* words[] = {"NEW", "EDIT", "DELETE", "CANCEL"};
    return action >= 0 && action < 4 ? QString::fromLatin1(words[action]) : QString();
}

// Denying Edit and Sales gives ÜEDITÜSalesÜÜ. Names that are not in the tree are dropped.
QString denyString(const QList<int>& deniedActions, const QStringList& deniedNodes)
{
    QString s(kMark);
    for (int a : {int(Cancel), int(Delete), int(Edit), int(New)})
        if (deniedActions.contains(a))
            s += actionWord(a) + kMark;
    // In tree order, whatever order the caller gave.
    for (const QString& node : allNodes())
        if (deniedNodes.contains(node))
            s += node + kMark;
    return s + kMark;
}

namespace {
// Compares whole names, so a denied Sales Order does not deny Sales. Ü is its own upper case, so
// the marks survive toUpper.
bool holds(const QString& deny, const QString& word)
{
    const QStringList parts = deny.toUpper().split(kMark);
    return parts.contains(word.trimmed().toUpper());
}
} // namespace

// A number outside 0 to 3 gives an empty word, which matches the empty pieces around the marks and
// so reads as denied.
bool deniesAction(const QString& deny, int action) { return holds(deny, actionWord(action)); }

bool deniesNode(const QString& deny, const QString& node) { return holds(deny, node); }

QStringList beyondOwn(const QString& own, const QString& deny)
{
    // With own ÜDELETEÜSalesÜÜ and deny ÜDELETEÜÜ the result is SALES. An own string without names
    // gives an empty list.
    QStringList out;
    for (const QString& part : own.toUpper().split(kMark)) {
        const QString name = part.trimmed();
        if (!name.isEmpty() && !holds(deny, name) && !out.contains(name))
            out << name;
    }
    return out;
}

QString beyondOwnText(const QStringList& names)
{
    return QStringLiteral("You cannot give a group rights your own group does not have: ") + names.join(", ") +
           QStringLiteral(".");
}

document::MasterRecord record()
{
    // load reads these columns by position and takes the stamp from the same rows, so a change
    // here has to be followed there.
    return {QStringLiteral("user group"), QStringLiteral("tblUserGroupMaster"),
            QStringLiteral("SELECT ID, GroupName, AccessLevel FROM tblUserGroupMaster WHERE ID = ?"), true};
}

std::optional<Group> load(const db::Database& db, qint64 id)
{
    const auto rows = db.rows(record().select, {id});
    if (rows.empty())
        return std::nullopt;
    return Group{db::toInt(rows[0][0]), db::toText(rows[0][1]), db::toText(rows[0][2]), document::masterStamp(rows)};
}

std::optional<Group> groupOfUser(const db::Database& db, const QString& userName)
{
    // If several users match the name, the one with the lowest UserID decides.
    const auto rows = db.rows("SELECT g.ID, g.GroupName, g.AccessLevel FROM tblUserGroupMaster g "
                              "JOIN tblUserMaster u ON u.GroupID = g.ID WHERE u.UserName = ? "
                              "ORDER BY u.UserID LIMIT 1",
                              {userName.trimmed()});
    if (rows.empty())
        return std::nullopt;
    return Group{db::toInt(rows[0][0]), db::toText(rows[0][1]), db::toText(rows[0][2]), {}};
}

QString defaultGroupText() { return QStringLiteral("Default GroupNames can't be edited"); }
QString emptyNameText() { return QStringLiteral("Please Enter Group Name"); }
QString duplicateNameText()
{
    return QStringLiteral("A group with the same name already exists. Please choose a different one to continue");
}

SaveResult save(const db::Database& db, const Group& g, const QString& own)
{
    SaveResult r;
    const QString name = masters::cleanName(g.name);
    // 0 stands for a new group, so it passes; any other id below 2 is refused.
    if (g.id != 0 && g.id < 2) {
        r.message = defaultGroupText();
        return r;
    }
    if (name.isEmpty()) {
        r.message = emptyNameText();
        return r;
    }
    r.message = masters::nameRefusal(QStringLiteral("group name"), name, kMaxNameLength);
    if (!r.message.isEmpty())
        return r;
    if (const QStringList more = beyondOwn(own, g.accessLevel); !more.isEmpty()) {
        r.message = beyondOwnText(more);
        return r;
    }
    db::Transaction tx(db);
    if (g.id != 0) document::checkMaster(db, record(), g.id, g.stamp);
    // The name is checked and stored under the groups' lock: two stations
    // saving one name store it once.
    db.lockForNewId(QStringLiteral("tblUserGroupMaster"));
    // Leaving out its own ID lets a group be saved again under its present name.
    if (db.scalar("SELECT COUNT(*) FROM tblUserGroupMaster WHERE GroupName = ? AND ID <> ?", {name, g.id}).toInt() >
        0) {
        r.message = duplicateNameText();
        return r;
    }
    if (g.id == 0) {
        db.exec("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES (?, ?)", {name, g.accessLevel});
        // The name was just found unused under the lock, so the highest ID with it is the row
        // inserted above.
        r.id = db::toInt(db.scalar("SELECT MAX(ID) FROM tblUserGroupMaster WHERE GroupName = ?", {name}));
    } else {
        const int n = db.execAffected("UPDATE tblUserGroupMaster SET AccessLevel = ?, GroupName = ? WHERE ID = ?",
                                      {g.accessLevel, name, g.id});
        // An update that hits no row must not pass for a save; the throw leaves before the commit.
        if (n != 1)
            throw db::DbError("The group was deleted by another user; nothing was saved.");
        r.id = g.id;
    }
    // Read after the write and inside the transaction, so the stamp describes the group as this
    // save leaves it.
    r.stamp = document::masterStamp(db, record(), r.id);
    tx.commit();
    r.ok = true;
    return r;
}

} // namespace company::groups
