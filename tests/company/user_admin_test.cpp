// Groups and their rights, users and passwords: the windows as the
// administrator uses them, and the saves behind them.
#include "CompanyFixture.h"

#include "company/AdminGuard.h"
#include "company/UserGroups.h"
#include "company/Users.h"
#include "core/posting/DocumentStamp.h"
#include "company/frmUserGroups.h"
#include "company/frmUsers.h"
#include "core/mdlControlManager.h"
#include "core/shell/Dispatcher.h"
#include "core/shell/PasswordHash.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QFileInfo>
#include <QSet>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QApplication>
#include <QTreeWidget>

using namespace company;

namespace {
// Stored rights strings separate the denied names with this one character. The tests write "|"
// instead and convert it, so an expected string stays readable.
const QString kDenyMark = QString(QChar(0x00DC));   // Ü
// Works on a copy because QString::replace changes the string in place. Each "|" becomes the mark,
// so "|DELETE||" turns into ÜDELETEÜÜ; a name that itself contains "|" could not be written this
// way.
QString deny(const QString& text) { QString s = text; return s.replace("|", kDenyMark); }
} // namespace

// Opens the real windows, drives them through their child widgets and then reads the tables
// directly, so a test compares what the window reported with what was stored. Widgets are found by
// object name: renaming one in a window makes the lookup return null here, and the test then fails
// at run time, not at compile time.
class UserAdminTest : public CompanyTest {
protected:
    // Follows the order the windows expect: construct, LoadWindow, then show. When LoadWindow
    // refuses, for instance for want of rights, the window is deleted here and the caller gets
    // null. The defaults open an empty window for a new record; an id with edit set opens a stored
    // one. Callers mostly keep the result in a QPointer because a window may delete itself when it
    // closes.
    template <typename W>
    W* open(qint64 id = 0, bool edit = false)
    {
        auto* w = new W;
        if (!w->LoadWindow(id, edit)) {
            delete w;
            return nullptr;
        }
        w->show();
        return w;
    }
    // The action boxes are told apart only by the number at the end of their object name, and the
    // groups:: action constants passed in must match those numbers.
    QCheckBox* action(QWidget* w, int i) { return w->findChild<QCheckBox*>(QStringLiteral("chkNED_%1").arg(i)); }
    QLineEdit* box(QWidget* w, const char* name) { return w->findChild<QLineEdit*>(name); }
    QComboBox* combo(QWidget* w, const char* name) { return w->findChild<QComboBox*>(name); }
    QString accessOf(const QString& group)
    {
        return db::toText(db.scalar("SELECT AccessLevel FROM tblUserGroupMaster WHERE GroupName = ?", {group}));
    }
    qint64 groupId(const QString& group)
    {
        return db::toInt(db.scalar("SELECT ID FROM tblUserGroupMaster WHERE GroupName = ?", {group}));
    }
    QString pwdOf(const QString& user)
    {
        return db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserName = ?", {user}));
    }
    // Compares the whole Action text, so the expected wording must match to the letter, including
    // the absent or trailing blanks some log lines have.
    int logLines(const QString& action)
    {
        return db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = ?", {action}).toInt();
    }
};

// One window serves all five cases, so each case depends on the save before it having reset the
// ticks. A name left unticked would turn up in the next group's stored string.
TEST_P(UserAdminTest, NewGroupStoresTheUntickedNamesAsShown)
{
    struct Case {
        const char* name;
        QList<int> untickedActions;
        QStringList untickedNodes;
        QString stored;
    };
    // The group node followed by its ten children, in the order in which they are stored. The last
    // case unticks only "Masters" and expects all eleven names, which shows that unticking a group
    // node unticks its children too.
    const QStringList masters = {"Masters", "Category", "Items", "Customer", "Supplier", "Manufacturer",
                                 "SalesMan", "Employee", "Account Group", "Ledger", "PriceList"};
    // The stored string lists the denied actions first, then the tree names, and ends with a
    // doubled mark; with nothing denied only the two marks remain. The actions have a fixed order:
    // "Readers" unticks New, Cancel and Edit, yet CANCEL, EDIT, NEW is stored.
    const Case cases[] = {
        {"Everything", {}, {}, "||"},
        {"Clerks", {groups::Delete}, {"Sales", "Day Book"}, "|DELETE|Sales|Day Book||"},
        // A child unticked under a ticked group node is stored as shown.
        {"No Deletes", {}, {"Delete Company"}, "|Delete Company||"},
        {"Readers", {groups::New, groups::Cancel, groups::Edit}, {}, "|CANCEL|EDIT|NEW||"},
        {"No Masters", {}, {"Masters"}, "|" + masters.join("|") + "||"},
    };
    QPointer<frmUserGroups> w = open<frmUserGroups>();
    ASSERT_TRUE(w);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->findChild<QLineEdit*>("txtGroupName")->setText(c.name);
        for (int a : c.untickedActions)
            action(w, a)->setChecked(false);
        for (const QString& n : c.untickedNodes)
            w->setTicked(n, false);
        // An ASSERT, because a refused save leaves this case's ticks in the window and would make
        // the later cases fail for the wrong reason.
        ASSERT_TRUE(w->cmdSave_Click());
        EXPECT_EQ(accessOf(c.name), deny(c.stored));
        // The window stays open, empty and all ticked, for the next group.
        ASSERT_FALSE(w.isNull());
        EXPECT_EQ(w->findChild<QLineEdit*>("txtGroupName")->text(), "");
        // Two marks and nothing between them mean that no box and no node is still unticked, which
        // the next case needs as its starting point.
        EXPECT_EQ(w->denyString(), kDenyMark + kDenyMark);
    }

    // The rights check reads the stored string.
    gLogin().gAccessLevel = accessOf("Clerks");
    // Action 3 is deletion. "x" is not among the denied names, so the refusal can only come from
    // the DELETE entry.
    EXPECT_FALSE(mdlControlManager::CheckPermission(3, "x"));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    // Here the refusal comes from the name itself. It is stored as "Day Book" and asked for as
    // "day book", so the comparison must ignore case.
    EXPECT_FALSE(mdlControlManager::CheckPermission(5, "day book"));
    EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
    // Neither this action nor this name is in the Clerks string, so the check lets it through.
    EXPECT_TRUE(mdlControlManager::CheckPermission(2, "Purchase"));
    gLogin().gAccessLevel = accessOf("No Deletes");
    // "Delete Company" is denied as a window name only. The word Delete inside it must not be
    // taken for the DELETE action, which is why deletion in "Sales" is still allowed on the next
    // line.
    EXPECT_FALSE(mdlControlManager::CheckPermission(5, "Delete Company"));
    EXPECT_TRUE(mdlControlManager::CheckPermission(3, "Sales"));
}

TEST_P(UserAdminTest, StoredGroupReopensEditsAndGuards)
{
    // Written straight into the table with mixed case and in an order the window would not
    // produce, to show that reading a stored string depends on neither.
    db.exec("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES ('Counter', ?)",
            {deny("|delete|NEW|sales|Trial Balance||")});
    const qint64 id = groupId("Counter");
    QPointer<frmUserGroups> w = open<frmUserGroups>(id, true);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->findChild<QLineEdit*>("txtGroupName")->text(), "Counter");
    EXPECT_TRUE(action(w, groups::Edit)->isChecked());
    EXPECT_TRUE(action(w, groups::Cancel)->isChecked());
    EXPECT_FALSE(action(w, groups::New)->isChecked());
    EXPECT_FALSE(action(w, groups::Delete)->isChecked());
    // Goes through the whole tree, so a denied name that wrongly unticked a neighbour would be
    // caught as well as one that was not recognised.
    for (const QString& n : groups::allNodes())
        EXPECT_EQ(w->isTicked(n), n != "Sales" && n != "Trial Balance") << n.toStdString();

    // Allow deletion again, deny the whole Tools family; the edited group closes.
    action(w, groups::Delete)->setChecked(true);
    // Only the group node is named; its seven children must follow it into the stored string.
    w->setTicked("Tools", false);
    w->findChild<QLineEdit*>("txtGroupName")->setText("Counter Staff");
    ASSERT_TRUE(w->cmdSave_Click());
    QCoreApplication::processEvents();
    // Both outcomes are accepted because a closed window may be hidden first and deleted later,
    // once the event loop gets to it.
    EXPECT_TRUE(w.isNull() || !w->isVisible());
    // The string is built anew from the ticks and not patched: "delete" is gone, "sales" comes
    // back in the tree's spelling, and the names stand in tree order after the remaining action
    // NEW.
    EXPECT_EQ(accessOf("Counter Staff"),
              deny("|NEW|Sales|Trial Balance|Tools|Restore Database|Clear All Data|Backup Database|Safe Recovery|"
                   "AdminConsole|Command Window|Batch Price Updater||"));
    // The id must survive the rename, because users refer to their group by GroupID and not by its
    // name.
    EXPECT_EQ(groupId("Counter Staff"), id);
    // ADMIN was not the group edited: the logged-in rights are unchanged.
    EXPECT_EQ(gLogin().gAccessLevel, "");

    // The seeded ADMIN group is never edited here; a second group of one name is refused.
    QPointer<frmUserGroups> a = open<frmUserGroups>(1, true);
    ASSERT_TRUE(a);
    a->setTicked("Sales", false);
    EXPECT_FALSE(a->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Default GroupNames can't be edited");
    EXPECT_EQ(accessOf("ADMIN"), "");
    // A refused save leaves the window open, so the test has to delete it itself.
    delete a;
    QPointer<frmUserGroups> n = open<frmUserGroups>();
    // Differs from the stored "Counter Staff" only in case, and that is enough to count as the
    // same name.
    n->findChild<QLineEdit*>("txtGroupName")->setText("counter staff");
    EXPECT_FALSE(n->cmdSave_Click());
    EXPECT_EQ(prompts->last(), groups::duplicateNameText());
    // A name of blanks only is treated as no name, with its own message and not the one for
    // duplicates.
    n->findChild<QLineEdit*>("txtGroupName")->setText("   ");
    EXPECT_FALSE(n->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Please Enter Group Name");
    delete n;
}

// The rights in use are a copy held in gLogin(), separate from the group's row. Saving the group
// the logged-in user belongs to must refresh that copy too, or the old rights would last until the
// next login.
TEST_P(UserAdminTest, EditingTheOwnGroupChangesTheRightsAtOnce)
{
    db.exec("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES ('Store', ?)", {deny("||")});
    const qint64 id = groupId("Store");
    db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (9, 'RAVI', ?, ?, 1)",
            {PasswordHash::make("r1"), id});
    // The user is stored as RAVI and logged in as "ravi": finding the user's own group must not
    // depend on case.
    gLogin().gUserName = "ravi";
    gLogin().gAccessLevel = deny("||");
    QPointer<frmUserGroups> w = open<frmUserGroups>(id, true);
    ASSERT_TRUE(w);
    w->setTicked("Purchase", false);
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(gLogin().gAccessLevel, deny("|Purchase||"));
    EXPECT_FALSE(mdlControlManager::CheckPermission(5, "Purchase"));

    // A group denied the groups window cannot open or save it.
    db.exec("UPDATE tblUserGroupMaster SET AccessLevel = ? WHERE ID = ?", {deny("|User Group||"), id});
    // The copy in gLogin() has to be set along with the row, since the direct UPDATE above
    // bypasses the window that would otherwise refresh it.
    gLogin().gAccessLevel = deny("|User Group||");
    // The rights are checked in LoadWindow, so open() gets a refusal and returns null before
    // anything is shown.
    EXPECT_EQ(open<frmUserGroups>(id, true), nullptr);
    EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
}

// The group window can only deny names that stand in its tree. A name checked somewhere but absent
// from the tree could not be withheld from a group there, so a new window or menu caption needs a
// node as well.
TEST_P(UserAdminTest, TheTreeOffersEveryNameTheProgramChecks)
{
    QStringList checked;
    // Rows with mode 0 or without a caption are left out; the other captions are collected as
    // names that must have a node.
    for (const shell::DispatchRow& r : shell::dispatchTable())
        if (r.mode != 0 && !r.caption.isEmpty())
            checked << r.caption;
    // The names the menu items, the windows and the document saves check.
    checked << QStringList{"GST Return", "GSTR2 Return", "User Groups", "User Group", "User", "Change Password",
                           "Activity Monitor", "Cheque Register", "Safe Recovery", "AdminConsole", "Clear all Data",
                           "Command Window", "Backup Database", "Restore Database", "Edit Window", "Nok Search",
                           "OpeningStock", "PriceList", "Report Designer", "SalesCash", "SalesCredit", "Sales",
                           "PettySales", "Estimate", "Sales Order", "Purchase Order", "Items", "Category"};
    // Both sides are put in upper case before comparing, so "Clear all Data" in the list above
    // finds the node "Clear All Data".
    QStringList nodes;
    for (const QString& n : groups::allNodes())
        nodes << n.toUpper();
    for (const QString& name : checked)
        EXPECT_TRUE(nodes.contains(name.toUpper())) << name.toStdString();
    // Each node once.
    EXPECT_EQ(QSet<QString>(nodes.begin(), nodes.end()).size(), nodes.size());
}

TEST_P(UserAdminTest, UserSavedReopenedAndEdited)
{
    QPointer<frmUsers> w = open<frmUsers>();
    ASSERT_TRUE(w);
    // The blanks around the name must be gone once stored: the query below looks for exactly
    // 'Meera'.
    box(w, "txtUserName")->setText("  Meera ");
    combo(w, "cboGroup")->setCurrentIndex(combo(w, "cboGroup")->findText("SALES"));
    box(w, "txtPassword")->setText("Till 4");
    box(w, "txtConfirmPassword")->setText("Till 4");
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(box(w, "txtUserName")->text(), "");   // ready for the next user
    const auto row = db.rows("SELECT UserID, GroupID, Status FROM tblUserMaster WHERE UserName = 'Meera'");
    ASSERT_EQ(row.size(), 1u);
    const qint64 id = db::toInt(row[0][0]);
    // The two seeded users hold ids 1 and 2, so the first one added gets 3.
    EXPECT_EQ(id, 3);
    EXPECT_EQ(db::toInt(row[0][1]), groupId("SALES"));
    EXPECT_EQ(db::toInt(row[0][2]), 1);
    const QString hash = pwdOf("Meera");
    EXPECT_TRUE(hash.startsWith("pbkdf2$"));
    // The name is matched without regard to case, while the password is given just as typed, with
    // its blank inside.
    EXPECT_TRUE(isOwnPassword(db, "MEERA", "Till 4"));
    // The action text has no blank between "information" and the name; the expected text must keep
    // it that way to match.
    EXPECT_EQ(logLines("User informationMeera Created"), 1);
    delete w;

    // Reopened: the boxes stay empty; saved so, the password is kept.
    w = open<frmUsers>(id, true);
    EXPECT_EQ(box(w, "txtUserName")->text(), "Meera");
    EXPECT_EQ(box(w, "txtPassword")->text(), "");
    EXPECT_EQ(box(w, "txtConfirmPassword")->text(), "");
    EXPECT_EQ(combo(w, "cboGroup")->currentText(), "SALES");
    // The first entry of the status list stands for 0; "Active" is stored as 1.
    combo(w, "cboStatus")->setCurrentIndex(0);
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(pwdOf("Meera"), hash);
    EXPECT_EQ(db.scalar("SELECT Status FROM tblUserMaster WHERE UserID = ?", {id}).toInt(), 0);
    EXPECT_EQ(logLines("User informationMeera Updated"), 1);

    // The administrator resets the password: the hash changes, the reset is logged.
    w = open<frmUsers>(id, true);
    box(w, "txtPassword")->setText("New 5");
    box(w, "txtConfirmPassword")->setText("New 5");
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_TRUE(isOwnPassword(db, "Meera", "New 5"));
    // Checked besides the new password, to show that the old one stops working at once.
    EXPECT_FALSE(isOwnPassword(db, "Meera", "Till 4"));
    EXPECT_EQ(logLines("Password of Meera reset"), 1);
    // Three saves went through the window by now. One row means that the two edits updated the
    // user and did not add another.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = 'Meera'").toInt(), 1);
}

// Each case breaks a single rule and opens a fresh window, so the message shown belongs to that
// rule alone. The counts at the end make sure that no refusal left a row or a log line behind.
TEST_P(UserAdminTest, UserSaveRefusals)
{
    struct Case {
        const char* name;
        qint64 id;
        const char* user;
        const char* group;
        const char* pwd;
        const char* confirm;
        QString message;
    };
    // Id 0 is a new user and id 2 the seeded SALES. The rename case leaves both passwords empty,
    // which an edit allows, so the only thing left to refuse is "Admin" clashing with ADMIN in
    // another case.
    const Case cases[] = {
        {"blank name", 0, "   ", "SALES", "a", "a", users::requiredText()},
        {"no group", 0, "RAJ", nullptr, "a", "a", users::requiredText()},
        {"trailing blank", 0, "RAJ", "SALES", "abc", "abc ", users::mismatchText()},
        {"no password", 0, "RAJ", "SALES", "", "", users::newPasswordText()},
        {"new with a taken name", 0, "sales", "SALES", "a", "a", users::duplicateText()},
        {"rename onto a taken name", 2, "Admin", "SALES", "", "", users::duplicateText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmUsers> w = open<frmUsers>(c.id, c.id != 0);
        ASSERT_TRUE(w);
        box(w, "txtUserName")->setText(c.user);
        // Index -1 clears the selection, which is how a case without a group is set up.
        combo(w, "cboGroup")->setCurrentIndex(c.group ? combo(w, "cboGroup")->findText(c.group) : -1);
        box(w, "txtPassword")->setText(c.pwd);
        box(w, "txtConfirmPassword")->setText(c.confirm);
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_EQ(prompts->last(), c.message);
        delete w;
    }
    // A name must be printable text of a sane length: no direction override
    // (that shows "\u202ENIMDA" as "ADMIN"), no NUL or line end, not 10,000 characters.
    const QString badNames[] = {QString(QChar(0x202E)) + "NIMDA", "RA" + QString(QChar(0)) + "J",
                                QString("RAJ\nKUMAR"), QString(10000, 'A'), QString(users::kMaxNameLength + 1, 'B'),
                                "RAJ" + QString(QChar(0x200B))};
    for (const QString& name : badNames) {
        SCOPED_TRACE(name.left(20).toStdString());
        // Calls the save directly, so the rule is shown to hold without the window in front of it.
        // Group, status and passwords are valid here, leaving the name as the only cause for
        // refusal.
        const auto r = users::save(db, users::User{0, name, groupId("SALES"), 1, {}}, "a", "a");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, users::nameRuleText());
        // The result also says which entry is at fault, so that a window can put the cursor there.
        EXPECT_EQ(r.focus, users::SaveResult::Focus::Name);
    }
    {
        // The users window shows the refusal.
        QPointer<frmUsers> w = open<frmUsers>();
        box(w, "txtUserName")->setText(badNames[0]);
        combo(w, "cboGroup")->setCurrentIndex(combo(w, "cboGroup")->findText("SALES"));
        box(w, "txtPassword")->setText("a");
        box(w, "txtConfirmPassword")->setText("a");
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_EQ(prompts->last(), users::nameRuleText());
        delete w;
    }
    // Names of any script, up to the limit, are taken.
    for (const QString& name : {QString::fromUtf8("मीरा कुमारी"), QString::fromUtf8("O'Neil-Ré"),
                                QString(users::kMaxNameLength, 'C')})
        EXPECT_TRUE(users::isSaneName(name)) << name.toStdString();

    // Nothing was saved and the users are as they were.
    EXPECT_EQ(count("tblUserMaster"), 2);
    EXPECT_EQ(db::toText(db.scalar("SELECT UserName FROM tblUserMaster WHERE UserID = 2")), "SALES");
    EXPECT_EQ(count("tbluserLogs"), 0);
}

// Covers three special cases of saving: user 1 keeps group and status whatever is asked for, a
// user deleted while being edited is not created again, and ids start at 1 in an empty table.
TEST_P(UserAdminTest, SeededAdminKeepsGroupAndStatus)
{
    db.exec("INSERT INTO tblUserGroupMaster (GroupName, AccessLevel) VALUES ('Store', ?)", {deny("||")});
    // Asks for another group and for status 0. The stamp is taken from the row as it is now, so
    // the save is not turned down as changed elsewhere and the rule for user 1 is what gets
    // tested.
    users::User u{1, "ADMIN", groupId("Store"), 0, users::load(db, 1)->stamp};
    const auto r = users::save(db, u, "", "");
    // The save succeeds and silently keeps group 1 and status 1; a caller gets no error for the
    // values it did not get.
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const auto row = db.rows("SELECT GroupID, Status FROM tblUserMaster WHERE UserID = 1");
    EXPECT_EQ(db::toInt(row[0][0]), 1);
    EXPECT_EQ(db::toInt(row[0][1]), 1);
    EXPECT_TRUE(isOwnPassword(db, "ADMIN", kPassword));
    // The window does not offer the change.
    QPointer<frmUsers> w = open<frmUsers>(1, true);
    EXPECT_FALSE(combo(w, "cboGroup")->isEnabled());
    EXPECT_FALSE(combo(w, "cboStatus")->isEnabled());
    delete w;

    // A user deleted meanwhile is not written back.
    db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (7, 'OLD', '', 2, 1)");
    // The window must be loaded before the row is deleted, so that it holds a user who no longer
    // exists when it saves.
    w = open<frmUsers>(7, true);
    db.exec("DELETE FROM tblUserMaster WHERE UserID = 7");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), posting::changedElsewhereText("user"));
    EXPECT_EQ(count("tblUserMaster", "UserID = 7"), 0);
    delete w;

    // The first user of an empty table gets id 1.
    db.exec("DELETE FROM tblUserMaster");
    // With no rows there is no earlier id to follow, and the save must still come up with 1.
    const auto first = users::save(db, users::User{0, "FIRST", 1, 1, {}}, "p", "p");
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(first.id, 1);
}

// The cases share one stored password, so the order matters: the only successful change comes
// last, because after it "old one" would be wrong for any further case.
TEST_P(UserAdminTest, OwnPasswordChange)
{
    // Gives SALES a known password, stored as a hash just as the windows store it.
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'SALES'", {PasswordHash::make("old one")});
    struct Case {
        const char* name;
        const char* user;
        const char* oldPwd;
        const char* newPwd;
        const char* confirm;
        QString message;
        bool changed;
    };
    // In "empty new" the new password is two blanks and the confirmation is empty. The expected
    // message is the one for an empty password and not for a mismatch, so blanks alone count as
    // empty and that check comes before the comparison.
    const Case cases[] = {
        {"wrong old", "SALES", "old", "n1", "n1", users::wrongOldText(), false},
        {"empty old", "SALES", "", "n1", "n1", users::wrongOldText(), false},
        {"confirmation differs", "SALES", "old one", "n1", "n2", users::confirmText(), false},
        {"empty new", "SALES", "old one", "  ", "", users::emptyNewText(), false},
        {"no such user", "NOBODY", "old one", "n1", "n1", users::noSuchUserText(), false},
        // Compared exactly as typed: a trailing blank is part of the password.
        {"confirmation with a trailing blank", "SALES", "old one", "n1", "n1 ", users::confirmText(), false},
        {"changed", "sales", "old one", "n1", "n1", users::changedText(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the window is made, because the window fills its user name box from
        // the login when it is constructed.
        gLogin().gUserName = c.user;
        auto* w = new frmUserPasswordChange;
        w->findChild<QLineEdit*>("txtOldPassword")->setText(c.oldPwd);
        w->findChild<QLineEdit*>("txtPassword")->setText(c.newPwd);
        w->findChild<QLineEdit*>("txtConfirmPassword")->setText(c.confirm);
        EXPECT_EQ(w->cmdApply_Click(), c.changed);
        EXPECT_EQ(prompts->last(), c.message);
        // "n1" must not work after any of the refused cases, and must work after the last one.
        EXPECT_EQ(isOwnPassword(db, "SALES", "n1"), c.changed);
        // A success empties the box and a refusal keeps what was typed. For "empty new" the two
        // blanks are therefore still there, and the box does not count as empty.
        EXPECT_EQ(w->findChild<QLineEdit*>("txtPassword")->text().isEmpty(), c.changed || QString(c.newPwd).isEmpty());
        delete w;
    }
    // The service login has no way round the old password: its box names ADMIN.
    gLogin().gUserName = "QEL";
    auto* w = new frmUserPasswordChange;
    EXPECT_EQ(w->findChild<QLineEdit*>("txtUserName")->text(), "ADMIN");
    w->findChild<QLineEdit*>("txtPassword")->setText("x");
    w->findChild<QLineEdit*>("txtConfirmPassword")->setText("x");
    // The old password box was left empty on purpose: the service login must be refused like
    // anyone else who does not know it.
    EXPECT_FALSE(w->cmdApply_Click());
    EXPECT_EQ(prompts->last(), users::wrongOldText());
    EXPECT_TRUE(isOwnPassword(db, "ADMIN", kPassword));
    delete w;
}

// Typed entries of the users window are not dropped by Esc: No keeps them
// and F5 stores the user; a saved or unchanged window closes at once; a
// stored user changed and closed with Yes keeps what was stored.
TEST_P(UserAdminTest, UsersWindowAsksBeforeDroppingTypedEntries)
{
    const QString question = "The user has changes that are not saved. Do you want to close it without saving?";
    QPointer<frmUsers> w = open<frmUsers>();
    // Focus and key handling depend on the window being the active one, which a test has to
    // arrange itself.
    QApplication::setActiveWindow(w);
    auto* name = box(w, "txtUserName");
    name->setFocus();
    QTest::keyClicks(name, "RAVI");
    combo(w, "cboGroup")->setCurrentIndex(combo(w, "cboGroup")->findText("SALES"));
    QTest::keyClicks(box(w, "txtPassword"), "ravi 1");
    QTest::keyClicks(box(w, "txtConfirmPassword"), "ravi 1");
    // The answer must be queued before the key is pressed, because the question is asked and
    // answered while that key press is being handled.
    prompts->expect(question, ui::No);
    QTest::keyClick(box(w, "txtConfirmPassword"), Qt::Key_Escape);
    prompts->verifyAllShown();
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(prompts->shown().back().defaultButton, ui::No);   // Enter after Esc keeps the entries
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(name->text(), "RAVI");
    QTest::keyClick(box(w, "txtConfirmPassword"), Qt::Key_F5);
    EXPECT_TRUE(isOwnPassword(db, "RAVI", "ravi 1"));
    EXPECT_EQ(name->text(), "");
    // The window is empty again: Esc closes it without a question.
    QTest::keyClick(name, Qt::Key_Escape);
    prompts->verifyAllShown();
    // A deleteLater() only takes effect when deferred deletions are delivered. Sending them here
    // carries it out at once, so the null check does not depend on timing.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());

    const qint64 id = db::toInt(db.scalar("SELECT UserID FROM tblUserMaster WHERE UserName = 'RAVI'"));
    w = open<frmUsers>(id, true);
    // Nothing was changed since loading and no answer is queued, so this close must go through
    // without asking.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    w = open<frmUsers>(id, true);
    combo(w, "cboStatus")->setCurrentIndex(0);
    prompts->expect(question, ui::Yes);
    w->close();
    prompts->verifyAllShown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    // The status was set to 0 in the window but still reads 1 here: Yes dropped the change and did
    // not save it.
    EXPECT_EQ(db.scalar("SELECT Status FROM tblUserMaster WHERE UserID = ?", {id}).toInt(), 1);
}

// A new user stored by F5 is confirmed in the window's status line by name;
// the boxes are empty for the next user, and the word goes once the next name
// is typed. A refused save says nothing there.
TEST_P(UserAdminTest, NewUserStoredIsConfirmedInTheStatusLine)
{
    QPointer<frmUsers> w = open<frmUsers>();
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    auto* status = w->findChild<QLabel*>("lblStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "");
    auto* name = box(w, "txtUserName");
    struct Case { const char* name; const char* password; const char* confirm; bool stored; const char* said; };
    // ANU is first refused and then stored in the same window, which shows that a refusal neither
    // leaves a message in the status line nor blocks the next try.
    const Case cases[] = {
        {"RAVI", "ravi 1", "ravi 1", true, "User RAVI saved"},
        {"ANU", "anu 1", "anu 2", false, ""},   // passwords differ: refused
        {"ANU", "anu 1", "anu 1", true, "User ANU saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        name->setFocus();
        // After the refused case the box still holds "ANU". Typing without selecting it first
        // would give "ANUANU".
        name->selectAll();
        QTest::keyClicks(name, c.name);
        // In the last two cases this is the step that matters: whatever the status line said
        // before, typing a name must have cleared it.
        EXPECT_EQ(status->text(), "");
        combo(w, "cboGroup")->setCurrentIndex(combo(w, "cboGroup")->findText("SALES"));
        box(w, "txtPassword")->setText(c.password);
        box(w, "txtConfirmPassword")->setText(c.confirm);
        // Queued for the refused case only, so a prompt after a successful save is not something
        // this test allows for.
        if (!c.stored) prompts->expect("The passwords do not match");
        QTest::keyClick(box(w, "txtConfirmPassword"), Qt::Key_F5);
        prompts->verifyAllShown();
        EXPECT_EQ(status->text(), c.said);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = ?", {c.name}).toInt(), c.stored ? 1 : 0);
        EXPECT_EQ(name->text(), c.stored ? "" : c.name);
    }
    EXPECT_TRUE(status->isVisible());
    QApplication::processEvents();
    // Runs after the events are processed, so the layout has settled. A label narrower than its
    // text would cut off the user's name.
    EXPECT_GE(status->contentsRect().width(), status->fontMetrics().horizontalAdvance(status->text()));
    // Opened again for a new user: nothing said.
    ASSERT_TRUE(w->LoadWindow(0, false));
    EXPECT_EQ(status->text(), "");
    delete w;
}

// The users window by keys alone: Enter goes from box to box and drops the
// group's and the status's lists as it enters them; F5 pressed while the
// status list is open saves (or shows the refusal) as from any other box.
TEST_P(UserAdminTest, NewUserByKeysIsSavedByF5FromTheOpenStatusList)
{
    QPointer<frmUsers> w = open<frmUsers>();
    ASSERT_TRUE(w);
    QApplication::setActiveWindow(w);
    auto* name = box(w, "txtUserName");
    auto* group = combo(w, "cboGroup");
    auto* status = combo(w, "cboStatus");
    // The key is sent without naming a widget, so it goes where a user's key press would,
    // including an open list. ASSERT_TRUE needs a function returning void and leaves only this
    // lambda, so after a failed key press the test itself goes on.
    const auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(uitest::pressAsUser(key, mods));
    };
    // The list may open a little after the key press, so this looks up to 50 times, 10 ms apart,
    // about half a second in all, before giving up.
    const auto listOpens = [](QComboBox* c) {
        for (int t = 0; t < 50 && !c->view()->isVisible(); ++t) QTest::qWait(10);
        return c->view()->isVisible();
    };
    struct Case {
        const char* name;
        const char* confirm;
        const char* refusal;   // empty: stored
    };
    // Both rounds use the same name and window. The first has a wrong confirmation and stores
    // nothing, so ANU is still free for the second.
    const Case cases[] = {{"ANU", "anu 2", "The passwords do not match"}, {"ANU", "anu 1", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.confirm);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, c.name);
        press(Qt::Key_Return);
        ASSERT_TRUE(listOpens(group));
        // In the group list: the first entry beginning with S, taken by Enter.
        QTest::keyClicks(group->view(), "S");
        press(Qt::Key_Return);
        EXPECT_FALSE(group->view()->isVisible());
        EXPECT_EQ(group->currentText(), "SALES");
        ASSERT_TRUE(box(w, "txtPassword")->hasFocus());
        // The second round types here without clearing the box first, so it relies on the box
        // being empty or its text being selected when Enter moves into it.
        QTest::keyClicks(box(w, "txtPassword"), "anu 1");
        press(Qt::Key_Return);
        QTest::keyClicks(box(w, "txtConfirmPassword"), c.confirm);
        press(Qt::Key_Return);
        ASSERT_TRUE(listOpens(status));
        EXPECT_EQ(status->currentText(), "Active");

        if (*c.refusal) prompts->expect(c.refusal);
        // The status list is still open at this point. F5 has to close it and reach the window,
        // and not be swallowed by the list.
        press(Qt::Key_F5);
        prompts->verifyAllShown();
        EXPECT_FALSE(status->view()->isVisible());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = ?", {c.name}).toInt(),
                  *c.refusal ? 0 : 1);
        if (*c.refusal) {
            EXPECT_EQ(name->text(), c.name);
            // The window returns the focus to the entry to be corrected; the next line empties it
            // so that the second round starts clean.
            EXPECT_TRUE(box(w, "txtConfirmPassword")->hasFocus());
            box(w, "txtConfirmPassword")->clear();
        } else {
            EXPECT_EQ(w->findChild<QLabel*>("lblStatus")->text(), "User ANU saved");
            EXPECT_EQ(name->text(), "");
            EXPECT_TRUE(name->hasFocus());
        }
    }
    EXPECT_TRUE(isOwnPassword(db, "ANU", "anu 1"));
    EXPECT_EQ(db.scalar("SELECT Status FROM tblUserMaster WHERE UserName = 'ANU'").toInt(), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT GroupID FROM tblUserMaster WHERE UserName = 'ANU'")), groupId("SALES"));
    delete w;
}

// By keys alone: Enter goes from box to box and, in the last box, presses OK,
// which stores the new password and closes the window; Esc after typing
// closes it storing nothing.
TEST_P(UserAdminTest, PasswordChangeByKeys)
{
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'SALES'", {PasswordHash::make("old one")});
    gLogin().gUserName = "SALES";
    struct Case {
        const char* name;
        Qt::Key last;            // the key pressed in the last box
        bool changed;
    };
    // Esc comes first because it must leave "old one" in place, which the second case needs as its
    // old password.
    const Case cases[] = {{"Esc cancels", Qt::Key_Escape, false}, {"Enter presses OK", Qt::Key_Return, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<frmUserPasswordChange> w = new frmUserPasswordChange;
        w->show();
        QApplication::setActiveWindow(w);
        auto* oldBox = box(w, "txtOldPassword");
        auto* newBox = box(w, "txtPassword");
        auto* confirm = box(w, "txtConfirmPassword");
        oldBox->setFocus();
        QTest::keyClicks(oldBox, "old one");
        QTest::keyClick(oldBox, Qt::Key_Return);
        EXPECT_TRUE(newBox->hasFocus());
        QTest::keyClicks(newBox, "n1");
        QTest::keyClick(newBox, Qt::Key_Return);
        ASSERT_TRUE(confirm->hasFocus());
        QTest::keyClicks(confirm, "n1");
        if (c.changed) prompts->expect(users::changedText());
        QTest::keyClick(confirm, c.last);
        prompts->verifyAllShown();
        EXPECT_TRUE(w.isNull() || !w->isVisible());
        EXPECT_EQ(isOwnPassword(db, "SALES", "n1"), c.changed);
        // Together with the line above this proves that exactly one of the two passwords works
        // after each case.
        EXPECT_EQ(isOwnPassword(db, "SALES", "old one"), !c.changed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

VARNOK_DB_TEST(UserAdminTest);

// ---------------------------------------------------------------- activity monitor

#include "company/ActivityLog.h"
#include "company/frmUserActivityMonitor.h"

// Derives from UserAdminTest for its helpers such as logLines. The tests of the base class are not
// run again, since googletest ties each TEST_P to the suite it names.
class ActivityMonitorTest : public UserAdminTest {
protected:
    // Writes a log row directly, with a day and time of the test's choosing. Day and time are
    // separate columns, and the time is stored on the fixed date 1900-01-01, so comparing two
    // times leaves the day out of it.
    void log(const QString& user, const QDate& d, const QTime& t, const QString& action)
    {
        db.exec("INSERT INTO tbluserLogs (LoginName, DateOf, Timeof, Action) VALUES (?, ?, ?, ?)",
                {user, d, QDateTime(QDate(1900, 1, 1), t), action});
    }
};

TEST_P(ActivityMonitorTest, ListsByUserLatestDayFirstAndClears)
{
    // The three spellings must come out as one user, and the later entry of the day is inserted
    // first, so a list in insertion order would be wrong. "outside" falls one day after the end of
    // the range set below.
    log("meera", QDate(2025, 1, 1), QTime(11, 0), "second");
    log("MEERA", QDate(2025, 1, 1), QTime(10, 0), "first");
    log("Meera", QDate(2025, 1, 2), QTime(9, 0), "next day");
    log("Meera", QDate(2025, 2, 1), QTime(9, 0), "outside");
    log("RAVI", QDate(2025, 1, 1), QTime(8, 0), "ravi's");

    QPointer<frmUserActivityMonitor> w = new frmUserActivityMonitor;
    w->show();
    auto* users = w->findChild<QTreeWidget*>("trvUsers");
    ASSERT_EQ(users->topLevelItemCount(), 2);
    EXPECT_EQ(users->topLevelItem(0)->text(0), "MEERA");
    EXPECT_EQ(users->topLevelItem(1)->text(0), "RAVI");

    // The first day of the range has entries of its own, and they are expected in the list: the
    // From day counts as inside.
    w->findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2025, 1, 1));
    w->findChild<QDateEdit*>("dtpTo")->setDate(QDate(2025, 1, 31));
    w->showUser("MEERA");
    auto* list = w->findChild<QTreeWidget*>("lsvActivity");
    QStringList shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        shown << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1) + " " +
                     list->topLevelItem(i)->text(2);
    // Days run from the latest back, but within a day the times run forward: 2 January comes
    // first, then 1 January with 10:00 before 11:00.
    EXPECT_EQ(shown, (QStringList{"02/Jan/25 09:00 next day", "01/Jan/25 10:00 first", "01/Jan/25 11:00 second"}));

    // The shown list goes into a workbook.
    const QString path = w->cmdExcel_Click();
    EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();

    // From after to: nothing.
    w->findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2025, 2, 1));
    w->findChild<QDateEdit*>("dtpTo")->setDate(QDate(2025, 1, 1));
    w->showUser("MEERA");
    EXPECT_EQ(list->topLevelItemCount(), 0);

    // Someone outside ADMIN: the attempt is logged, nothing deleted, no question.
    users->topLevelItem(0)->setCheckState(0, Qt::Checked);
    gLogin().gBlnAdmin = false;
    gLogin().gUserName = "RAVI";
    w->cmdClear_Click();
    // The five rows inserted above plus the one for the attempt itself.
    EXPECT_EQ(count("tbluserLogs"), 6);
    EXPECT_EQ(logLines("Tried to clear user logs"), 1);

    // The administrator: No keeps everything; Yes clears the ticked user's whole log.
    gLogin().gBlnAdmin = true;
    gLogin().gUserName = "ADMIN";
    // The blank at the end belongs to the text of the question. The tick set before the refused
    // attempt is still in place, so the same user is selected here.
    prompts->expect("Do you want clear all the logs of the selected users ", ui::No);
    w->cmdClear_Click();
    // Still six: answering No deletes nothing and writes no log line either.
    EXPECT_EQ(count("tbluserLogs"), 6);
    prompts->expect("Do you want clear all the logs of the selected users ", ui::Yes);
    w->cmdClear_Click();
    prompts->verifyAllShown();
    // Covers all four entries of the user, also the one of 1 February that lay outside the dates
    // shown. The date range limits the list and not the clearing.
    EXPECT_EQ(count("tbluserLogs", "upper(LoginName) = 'MEERA'"), 0);
    // The user's own entry and the logged attempt to clear; neither belongs to the ticked user, so
    // both stay.
    EXPECT_EQ(count("tbluserLogs", "LoginName = 'RAVI'"), 2);
    // The clearing is itself logged under the administrator's name, so the log does not lose the
    // trace of it. The blank at the end is part of the stored text.
    EXPECT_EQ(count("tbluserLogs", "LoginName = 'ADMIN' AND Action = 'Deleted User Logs '"), 1);
    delete w;
}

VARNOK_DB_TEST(ActivityMonitorTest);

TEST(CompanyRegistration, TheShellFindsTheAdministrationWindows)
{
    // Starts from an empty registry, so a window found below can only come from registerWindows().
    // The registry is shared state, hence the second clearing at the end, which leaves nothing
    // behind for other tests.
    shell::clearRegistry();
    company::registerWindows();
    for (const char* w : {"frmCompanySettings", "frmDeleteCompany", "frmOptions", "frmUserGroups", "frmUsers",
                          "frmUserPasswordChange", "frmUserActivityMonitor"})
        EXPECT_TRUE(shell::hasWindow(w)) << w;
    EXPECT_TRUE(shell::isModalWindow("frmUserPasswordChange"));
    shell::clearRegistry();
}
