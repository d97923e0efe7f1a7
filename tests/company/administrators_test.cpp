// Administration is the administrators': a clerk of the seeded SALES group,
// logged in through the login window, can neither open nor use a window that
// administers, by menu, dispatcher or record browser, whatever his group's
// stored rights say. Also: blocked users, groups that still have users, rights
// never given beyond one's own, and the password change as typed.
#include "core/shell/ShellFixture.h"

#include "company/AdminGuard.h"
#include "company/Register.h"
#include "company/UserGroups.h"
#include "company/Users.h"
#include "company/frmCommandWindow.h"
#include "company/frmCompanySettings.h"
#include "company/frmOptions.h"
#include "company/frmUserGroups.h"
#include "company/frmUsers.h"
#include "core/schema/Schema.h"
#include "core/schema/Seeds.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/ShellServices.h"
#include "core/shell/frmExplorer.h"
#include "core/shell/frmLogin.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/RecordGuards.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "ui/UiHelpers.h"

using namespace company;

namespace {
// Separator inside the access strings: a list opens with one and closes with two, as in U +
// "DELETE" + U + U, and U + U is a list that denies nothing.
const QString U = QString(QChar(0x00DC));   // Ü
// The refusal that comes from the group's stored rights. It differs from shell::adminOnlyText(),
// so a test can tell which of the two guards answered.
const QString kDenied = QStringLiteral("User Permission denied for all Activities.");

// The administration windows and what opens each.
struct AdminWindow {
    // Null where no menu item is tried for the row; everyWayIsRefused then skips that way in.
    const char* menu;       // main menu item
    const char* key;        // dispatcher key
    const char* className;  // the window ("" for a command)
};
// The end of the year has two dispatcher keys that differ in one letter's case, hence the row
// without a menu item. Rows with an empty class name open no window to look for, so for them the
// refusal text alone is checked.
const AdminWindow kAdminWindows[] = {
    {"mnuCreateCompany", "CreateCompany", "frmCompanySettings"},
    {"mnuDeleteCompany", "DeleteCompany", "frmDeleteCompany"},
    {"mnuCompanySettings", "CompanySettings", "frmCompanySettings"},
    {"mnuApplicationSettings", "ApplicationSettings", "frmOptions"},
    {"mnuEndofYear", "EndofYear", "frmEndofPeriod"},
    {nullptr, "EndOfYear", "frmEndofPeriod"},
    {"mnuUserGroups", "UserGroup", "frmUserGroups"},
    {"mnuNewUser", "User", "frmUsers"},
    {"mnuCommandWindow", nullptr, "frmCommandWindow"},
    {"mnuAdminConsole", "AdminConsole", ""},
    {"mnuSaferecovery", "SelnokApplicationSafeRecovery", ""},
    {"mnuClearAllData", "ClearallData", ""},
};
} // namespace

// Each test starts with both seeded users able to log in by a known password, and then changes
// users by logging in again. The helpers below compare what the windows answer with what the
// database holds.
class AdministratorsTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would work on a database that was not set up.
        if (IsSkipped())
            return;
        storeCompanyRecord();
        // Puts an empty handle into the global login state, so no connection from an earlier step
        // is carried into the first login.
        gLogin().gAdoConnection = db::Database();
        company::registerWindows();
        // The administrator chose his own password; the clerk was given one.
        db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make("Admin 1")});
        // The column holds a hash, while login() types the plain text, so the hashing and the
        // comparison are exercised as well.
        db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'SALES'", {PasswordHash::make("counter 1")});
    }

    // Logs in as a user would, through the fields and the OK handler of the login window, and
    // returns what that handler returns. It can be called again in the same test to change users;
    // the fixed date keeps the result independent of the day of the run.
    bool login(const QString& user, const QString& pwd)
    {
        frmLogin* l = main().showLogin();
        l->txtUserName()->setEditText(user);
        l->txtPassword()->setText(pwd);
        l->dtpAppDate()->setDate(QDate(2024, 9, 10));
        return l->cmdOK_Click();
    }
    // The condition is pasted into the SQL as it stands; values that need binding go into p in the
    // order of their question marks.
    int count(const QString& table, const QString& where = {}, const db::Params& p = {})
    {
        return db.scalar("SELECT COUNT(*) FROM " + table + (where.isEmpty() ? "" : " WHERE " + where), p).toInt();
    }
    // Reads the rights stored for the group, which can differ from gLogin().gAccessLevel, the copy
    // the logged-in session works with.
    QString accessOf(const QString& group)
    {
        return db::toText(db.scalar("SELECT AccessLevel FROM tblUserGroupMaster WHERE GroupName = ?", {group}));
    }
    // No window of the class anywhere: neither in the main area nor on its own.
    bool anyOpen(const QString& className)
    {
        // A command has no window, so it can never count as open.
        if (className.isEmpty())
            return false;
        // Windows in the main area count even when hidden; those on their own, checked below,
        // count only while visible, since a closed one may linger among the top-level widgets.
        if (main().findChildWindow(className))
            return true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == className && w->isVisible())
                return true;
        return false;
    }
    // Tries every way in; each must be refused with `refusal`, nothing opened.
    void everyWayIsRefused(const QString& refusal)
    {
        // Each attempt clears the prompts first, so that last() cannot return the message of the
        // attempt before. The user with ID 3 and the group with ID 3 must exist before the call,
        // because the end of the method checks that both survived.
        for (const AdminWindow& a : kAdminWindows) {
            if (a.menu) {
                SCOPED_TRACE(a.menu);
                prompts->clear();
                main().runMenuCommand(a.menu);
                EXPECT_FALSE(anyOpen(a.className));
                EXPECT_EQ(prompts->last(), refusal);
            }
            if (a.key) {
                SCOPED_TRACE(a.key);
                prompts->clear();
                // The third argument is the dispatcher key, so this takes the route of the
                // explorer's list and not that of the menu.
                main().explorer()->FillListBox(true, true, QString::fromLatin1(a.key));
                EXPECT_FALSE(anyOpen(a.className));
                EXPECT_EQ(prompts->last(), refusal);
            }
            if (*a.className) {
                // Any other caller of the window registry.
                SCOPED_TRACE(a.className);
                prompts->clear();
                shell::WindowRequest req;
                req.key = a.className;
                // The expected text is fixed here, whatever `refusal` says: the registry answers
                // with the administrators' rule even when the group's rights also deny the window.
                EXPECT_EQ(main().openWindow(a.className, req, shell::Instance::Shared), nullptr);
                EXPECT_EQ(prompts->last(), shell::adminOnlyText());
            }
        }
        // The record browser: New, Edit and Delete of users and groups.
        vouchers::BrowserCommands browser(db);
        for (const char* kind : {"User", "User Group"}) {
            SCOPED_TRACE(kind);
            prompts->clear();
            browser.newRecord(kind, 2);
            EXPECT_EQ(prompts->last(), shell::adminOnlyText());
            EXPECT_EQ(browser.editRecord(kind, 3), nullptr);
            // Refused has to come back without the delete question being answered; the row counts
            // below confirm that nothing went.
            EXPECT_EQ(browser.deleteRecord(kind, 3, "Counter"), vouchers::DeleteOutcome::Refused);
            EXPECT_EQ(prompts->last(), shell::adminOnlyText());
        }
        EXPECT_FALSE(anyOpen("frmUsers"));
        EXPECT_FALSE(anyOpen("frmUserGroups"));
        EXPECT_EQ(count("tblUserMaster", "UserID = 3"), 1);
        EXPECT_EQ(count("tblUserGroupMaster", "ID = 3"), 1);
    }
    // Windows that reached the clerk some other way still refuse their work.
    void noWindowWorksForHim()
    {
        // The windows are created with new, past the menu, dispatcher and registry, so only the
        // checks inside their own methods can stop the work. The count is taken first to show that
        // no user was added.
        const int users = count("tblUserMaster");
        {
            // A QPointer turns null if the window deletes itself, which keeps the delete at the
            // end of the block harmless. The other blocks rely on the same thing.
            QPointer<frmUsers> w = new frmUsers;
            w->findChild<QLineEdit*>("txtUserName")->setText("BOSS");
            auto* group = w->findChild<QComboBox*>("cboGroup");
            // The form is filled in completely, with a new name, a group and two equal passwords,
            // so that a missing entry does not explain the refusal. Picking ADMIN makes it the
            // case that matters most: a clerk creating an administrator.
            group->setCurrentIndex(group->findText("ADMIN"));
            w->findChild<QLineEdit*>("txtPassword")->setText("x1");
            w->findChild<QLineEdit*>("txtConfirmPassword")->setText("x1");
            EXPECT_FALSE(w->cmdSave_Click());
            EXPECT_FALSE(w->LoadWindow(3, true));
            delete w;
        }
        EXPECT_EQ(count("tblUserMaster"), users);
        // The clerk's own record must not have moved to another group either.
        EXPECT_EQ(count("tblUserMaster", "UserName = 'SALES' AND GroupID = 2"), 1);
        {
            QPointer<frmUserGroups> w = new frmUserGroups;
            w->findChild<QLineEdit*>("txtGroupName")->setText("Everything");
            EXPECT_FALSE(w->cmdSave_Click());
            EXPECT_FALSE(w->LoadWindow(2, true));
            delete w;
        }
        EXPECT_EQ(count("tblUserGroupMaster", "GroupName = 'Everything'"), 0);
        {
            QPointer<frmOptions> w = new frmOptions;
            // The click makes a real change, so Apply and OK have something to store and their
            // false is not just a matter of nothing to do.
            w->findChild<QCheckBox*>("chkEstimate")->click();
            EXPECT_FALSE(w->cmdApply_Click());
            EXPECT_FALSE(w->cmdOK_Click());
            EXPECT_EQ(count("tblAppSettings", "KeyName = 'Estimate' AND ValueName = '1'"), 0);
            delete w;
        }
        {
            QPointer<frmCompanySettings> w = new frmCompanySettings;
            w->LoadWindow(false);
            EXPECT_FALSE(w->cmdSubmit_Click());
            delete w;
        }
        {
            QPointer<frmCommandWindow> w = new frmCommandWindow;
            w->findChild<QPlainTextEdit*>("txtSql")->setPlainText("SELECT UserName, Pwd FROM tblUserMaster");
            // Even a plain SELECT is refused, since this one would show the stored password hashes
            // of all users.
            EXPECT_FALSE(w->cmdSQL_Click());
            delete w;
        }
    }
};

TEST_P(AdministratorsTest, SalesClerkNeitherOpensNorUsesAnyAdministrationWindow)
{
    // A group with one user, for the record browser to refuse.
    db.exec("INSERT INTO tblUserGroupMaster (ID, GroupName, AccessLevel) VALUES (3, 'Counter', ?)", {U + U});
    // This user gives the record browser something to edit and delete; nobody logs in as him here,
    // so the empty password does not matter.
    db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (3, 'C1', '', 3, 1)");

    // The seeded SALES group denies the administration from the first run.
    ASSERT_TRUE(login("SALES", "counter 1"));
    EXPECT_FALSE(gLogin().gBlnAdmin);
    // The refusals of the first round depend on the group still holding its seeded rights.
    EXPECT_EQ(accessOf("SALES"), schema::salesGroupAccess());
    everyWayIsRefused(kDenied);
    noWindowWorksForHim();

    // Whatever the group's stored rights say: a SALES group denied nothing.
    db.exec("UPDATE tblUserGroupMaster SET AccessLevel = ? WHERE GroupName = 'SALES'", {U + U});
    // The rights are read at login, so the changed row takes effect only after logging in again;
    // the next check confirms that the session now holds the empty list.
    ASSERT_TRUE(login("SALES", "counter 1"));
    EXPECT_EQ(gLogin().gAccessLevel, U + U);
    // With U + U stored, the group's rights no longer refuse anything, so the text changes from
    // kDenied to the administrators' rule. That proves the second guard stands without the first.
    everyWayIsRefused(shell::adminOnlyText());
    noWindowWorksForHim();

    // The administrator opens them all.
    ASSERT_TRUE(login("ADMIN", "Admin 1"));
    // The same registry call that returned null for the clerk now has to return a window, which
    // shows that the guard looks at the user and does not simply block these classes.
    for (const char* cls : {"frmUsers", "frmUserGroups", "frmOptions", "frmCommandWindow"}) {
        SCOPED_TRACE(cls);
        shell::WindowRequest req;
        req.key = cls;
        EXPECT_NE(main().openWindow(cls, req, shell::Instance::Shared), nullptr);
    }
}

TEST_P(AdministratorsTest, SeededSalesGroupAndUpkeepOfAnOlderDatabase)
{
    const QString access = accessOf("SALES");
    EXPECT_EQ(access, schema::salesGroupAccess());
    for (const QString& node : schema::administrationNodes())
        EXPECT_TRUE(groups::deniesNode(access, node)) << node.toStdString();
    // Every node is one the groups window shows.
    for (const QString& node : schema::administrationNodes())
        EXPECT_TRUE(groups::allNodes().contains(node)) << node.toStdString();
    // Ordinary work and the clerk's own password change must stay open: the seed denies the
    // administration, not everything.
    EXPECT_FALSE(groups::deniesNode(access, "Sales"));
    EXPECT_FALSE(groups::deniesNode(access, "Change Password"));
    // An empty access string denies nothing, so the administrators' group needs no list.
    EXPECT_TRUE(accessOf("ADMIN").isEmpty());

    // An older database: SALES denied only deletions. The upkeep adds the
    // administration and keeps the rest; a second run changes nothing.
    db.exec("UPDATE tblUserGroupMaster SET AccessLevel = ? WHERE GroupName = 'SALES'", {U + "DELETE" + U + U});
    // The marker of a finished upkeep has to go first, or the call below could take this database
    // as up to date and leave the old rights.
    schema::clearUpdateInfo(dbName);
    const schema::UpkeepResult r = schema::databaseupdation(db, dbName);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const QString upkept = accessOf("SALES");
    EXPECT_TRUE(groups::deniesAction(upkept, groups::Delete));
    // The upkeep may add administration nodes only; an action that was allowed before, such as
    // New, stays allowed.
    EXPECT_FALSE(groups::deniesAction(upkept, groups::New));
    for (const QString& node : schema::administrationNodes())
        EXPECT_TRUE(groups::deniesNode(upkept, node)) << node.toStdString();
    // Adding nodes must keep the form of the list, with one separator in front and two at the end.
    EXPECT_TRUE(upkept.startsWith(U) && upkept.endsWith(U + U));
    // Cleared once more so that the second run does the full work; otherwise the equality below
    // would say nothing about repeated runs.
    schema::clearUpdateInfo(dbName);
    schema::databaseupdation(db, dbName);
    EXPECT_EQ(accessOf("SALES"), upkept);
}

TEST_P(AdministratorsTest, BlockedUserCannotLogIn)
{
    db.exec("UPDATE tblUserMaster SET Status = 0 WHERE UserName = 'SALES'");
    EXPECT_FALSE(login("SALES", "counter 1"));
    // The password is right here, so the user is told that he is blocked. With a wrong one,
    // further down, he gets the general failure text.
    EXPECT_EQ(prompts->last(), shell::LoginLogic::blockedText());
    // A refused login must not leave his name in the global login state.
    EXPECT_NE(gLogin().gUserName, "SALES");
    // A wrong password learns nothing of the status.
    EXPECT_FALSE(login("SALES", "guess"));
    EXPECT_EQ(prompts->last(), shell::LoginLogic::failureText());

    // The administrator deactivates and activates through the users window.
    ASSERT_TRUE(login("ADMIN", "Admin 1"));
    {
        QPointer<frmUsers> w = new frmUsers;
        ASSERT_TRUE(w->LoadWindow(2, true));
        // Status 0 appears as the first entry of the list, so index 1 below is the active state.
        EXPECT_EQ(w->findChild<QComboBox*>("cboStatus")->currentText(), "Deactive");
        w->findChild<QComboBox*>("cboStatus")->setCurrentIndex(1);   // Active
        EXPECT_TRUE(w->cmdSave_Click());   // an edited user closes the window
        delete w;
    }
    // The same password as before works again: saving the user with the password fields left alone
    // keeps the stored hash.
    ASSERT_TRUE(login("SALES", "counter 1"));
    EXPECT_EQ(gLogin().gUserName, "SALES");
}

TEST_P(AdministratorsTest, GroupWithUsersIsNotDeleted)
{
    db.exec("INSERT INTO tblUserGroupMaster (ID, GroupName, AccessLevel) VALUES (3, 'Counter', ?)", {U + U});
    // C1 gets a real password because he logs in later; C2 only adds to the count.
    db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (3, 'C1', ?, 3, 1)",
            {PasswordHash::make("c one")});
    db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (4, 'C2', '', 3, 1)");
    ASSERT_TRUE(login("ADMIN", "Admin 1"));
    vouchers::BrowserCommands browser(db);
    struct Case {
        int users;
        QString message;
    };
    // The first pass finds users 3 and 4 and names two of them. Its last statement removes user 4,
    // so the second pass finds one. The same statement at the end of the second pass matches no
    // row.
    for (const Case& c : {Case{2, vouchers::groupWithUsersText(2)}, Case{1, vouchers::groupWithUsersText(1)}}) {
        SCOPED_TRACE(c.users);
        EXPECT_EQ(browser.deleteRecord("User Group", 3, "Counter"), vouchers::DeleteOutcome::Refused);
        EXPECT_EQ(prompts->last(), c.message);
        EXPECT_EQ(count("tblUserGroupMaster", "ID = 3"), 1);
        db.exec("DELETE FROM tblUserMaster WHERE UserID = 4");
    }
    EXPECT_TRUE(vouchers::groupWithUsersText(2).contains("2 users"));
    // Its user still logs in.
    ASSERT_TRUE(login("C1", "c one"));
    // The deletion below needs the administrator again, as C1 is now logged in.
    ASSERT_TRUE(login("ADMIN", "Admin 1"));
    // Without users it goes after the question.
    db.exec("UPDATE tblUserMaster SET GroupID = 2 WHERE UserID = 3");
    // The answer is queued before the call because the question comes up inside deleteRecord. The
    // refused attempts above queued none, as they end before asking.
    prompts->expect("Are you sure to delete this User Group", ui::Yes);
    EXPECT_EQ(browser.deleteRecord("User Group", 3, "Counter"), vouchers::DeleteOutcome::Deleted);
    EXPECT_EQ(count("tblUserGroupMaster", "ID = 3"), 0);
}

TEST_P(AdministratorsTest, NobodyGivesMoreRightsThanHisOwn)
{
    // An administrator whose own group is denied the day book and deletions.
    ASSERT_TRUE(login("ADMIN", "Admin 1"));
    // Changed in the session only, after the login; another login would load the stored rights of
    // ADMIN and undo it.
    gLogin().gAccessLevel = U + "DELETE" + U + "Day Book" + U + U;
    {
        QPointer<frmUserGroups> w = new frmUserGroups;
        // ID 0 with false opens the window for a new group.
        ASSERT_TRUE(w->LoadWindow(0, false));
        w->findChild<QLineEdit*>("txtGroupName")->setText("Juniors");
        // The new group starts with everything allowed, including the two things its creator may
        // not do, so it cannot be saved yet.
        EXPECT_FALSE(w->cmdSave_Click());
        // The message lists every right that goes too far, and the node appears in capitals
        // although the session holds it as "Day Book".
        EXPECT_EQ(prompts->last(), groups::beyondOwnText({"DELETE", "DAY BOOK"}));
        EXPECT_EQ(count("tblUserGroupMaster", "GroupName = 'Juniors'"), 0);
        // Taking away the node and the delete action brings the new group down to the creator's
        // own rights, and equal rights may be given.
        w->setTicked("Day Book", false);
        w->findChild<QCheckBox*>("chkNED_2")->setChecked(false);
        EXPECT_TRUE(w->cmdSave_Click());
        delete w;
    }
    EXPECT_EQ(count("tblUserGroupMaster", "GroupName = 'Juniors'"), 1);
    // Nor puts a user into a group that may do more (ADMIN: everything).
    const qint64 adminGroup = db::toInt(db.scalar("SELECT ID FROM tblUserGroupMaster WHERE GroupName = 'ADMIN'"));
    // The last argument is the access string of the person saving. ADMIN has an empty one and so
    // allows both denied things; the save fails although name and passwords are in order.
    const auto r = users::save(db, users::User{0, "BOSS", adminGroup, 1, {}}, "b1", "b1", gLogin().gAccessLevel);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, groups::beyondOwnText({"DELETE", "DAY BOOK"}));
    const qint64 juniors = db::toInt(db.scalar("SELECT ID FROM tblUserGroupMaster WHERE GroupName = 'Juniors'"));
    // The positive case: Juniors lacks the same two rights, so a user may be put there by the same
    // person.
    EXPECT_TRUE(users::save(db, users::User{0, "J1", juniors, 1, {}}, "j1", "j1", gLogin().gAccessLevel).ok);
    EXPECT_EQ(count("tblUserMaster", "UserName = 'BOSS'"), 0);
}

TEST_P(AdministratorsTest, ChangePasswordKeepsTheWindowUntilTheConfirmationMatches)
{
    ASSERT_TRUE(login("SALES", "counter 1"));
    // Qt gives the focus to a widget only in an active window, so without this the focus checks
    // below would fail for reasons unrelated to the dialog.
    ASSERT_TRUE(uitest::activate(&main()));
    // The clerk works in a window of the main area.
    auto* work = new QWidget;
    work->setObjectName("frmWork");
    auto* box = new QLineEdit(work);
    box->setObjectName("txtWork");
    QMdiSubWindow* sw = main().addChildWindow(work);
    sw->show();
    box->setFocus();
    QApplication::processEvents();
    // Fixes the starting point; if the box never had the focus, its return could not be tested.
    ASSERT_EQ(QApplication::focusWidget(), box);

    main().runMenuCommand("mnuChangePassword");
    QPointer<frmUserPasswordChange> dlg;
    // The menu command hands back no pointer, so the dialog is looked up among the visible
    // top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmUserPasswordChange*>(w); d && d->isVisible())
            dlg = d;
    ASSERT_TRUE(dlg);
    dlg->findChild<QLineEdit*>("txtOldPassword")->setText("counter 1");
    dlg->findChild<QLineEdit*>("txtPassword")->setText("counter 2");
    dlg->findChild<QLineEdit*>("txtConfirmPassword")->setText("counter 3");
    // Clicks the real button, so that the closing and the focus handling behind it run as they do
    // for a user.
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(prompts->last(), "The new password and its confirmation differ.");
    ASSERT_FALSE(dlg.isNull());
    EXPECT_TRUE(dlg->isVisible());
    // After the mismatch the old password must still be the valid one; nothing may be stored
    // before both entries agree.
    EXPECT_TRUE(isOwnPassword(db, "SALES", "counter 1"));
    EXPECT_FALSE(isOwnPassword(db, "SALES", "counter 2"));

    // Typed again: changed, and the keys go back to the clerk's window.
    dlg->findChild<QLineEdit*>("txtConfirmPassword")->setText("counter 2");
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    EXPECT_EQ(prompts->last(), users::changedText());
    QApplication::processEvents();
    // The dialog may be deleted or merely hidden, and either counts as closed.
    EXPECT_TRUE(dlg.isNull() || !dlg->isVisible());
    EXPECT_TRUE(isOwnPassword(db, "SALES", "counter 2"));
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(main().mdiArea()->activeSubWindow(), sw);

    // Cancel gives the focus back as well.
    main().runMenuCommand("mnuChangePassword");
    // Forgets the first dialog, so that the check below passes only if the second command really
    // opened one.
    dlg = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmUserPasswordChange*>(w); d && d->isVisible())
            dlg = d;
    ASSERT_TRUE(dlg);
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// The password change asked for at login (the default password of ADMIN):
// once changed, a control of the main window has the keys, so that Down and
// Enter work at once.
TEST_P(AdministratorsTest, ForcedPasswordChangeLeavesTheKeysOnAControl)
{
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make(schema::defaultAdminPassword())});
    // The main window has to be visible, as a hidden one cannot hold the keyboard focus.
    main().show();
    // Queued before the login because the notice about the default password appears during it.
    prompts->expect("default password of ADMIN");
    ASSERT_TRUE(login("ADMIN", schema::defaultAdminPassword()));
    QApplication::processEvents();
    QPointer<frmUserPasswordChange> dlg;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<frmUserPasswordChange*>(w); d && d->isVisible())
            dlg = d;
    ASSERT_TRUE(dlg);
    dlg->findChild<QLineEdit*>("txtOldPassword")->setText(schema::defaultAdminPassword());
    dlg->findChild<QLineEdit*>("txtPassword")->setText("Admin 9");
    dlg->findChild<QLineEdit*>("txtConfirmPassword")->setText("Admin 9");
    QTest::mouseClick(dlg->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // Several rounds, since handling one event can post another, and the focus may settle only
    // after the dialog has gone.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_TRUE(dlg.isNull() || !dlg->isVisible());
    EXPECT_TRUE(isOwnPassword(db, "ADMIN", "Admin 9"));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(main().isAncestorOf(focus)) << focus->objectName().toStdString();
    // Focus on the bare main window is not enough: Down and Enter need a control that handles
    // them.
    EXPECT_NE(focus, static_cast<QWidget*>(&main()));
}

VARNOK_DB_TEST(AdministratorsTest);
