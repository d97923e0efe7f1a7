// The login: user check, start of work, the exit question and logging out.
#include "ShellFixture.h"

#include "company/Users.h"
#include "core/AppPaths.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "core/schema/LayoutStamp.h"
#include "core/schema/Schema.h"
#include "core/schema/Upkeep.h"
#include "core/db/DbTexts.h"
#include "core/shell/UpkeepProgressWindow.h"
#include "core/shell/mdlConnection.h"
#include "core/mdlSalesPrint.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/frmExplorer.h"
#include "core/shell/frmLogin.h"
#include "core/ui/AboutWindows.h"
#include "core/ui/Registry.h"
#include "core/ui/ServerText.h"
#include "core/shell/SavedPassword.h"
#include "support/WorkerProcess.h"
#include "vouchers/VoucherStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QCheckBox>
#include <QPointer>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <thread>
#include <functional>

using namespace shell;

class LoginTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped())
            return;
        storeCompanyRecord();
        // The login opens its own company connection.
        gLogin().gAdoConnection = db::Database();
    }

    frmLogin* login(const QString& user, const QString& pwd, const QDate& date = QDate(2024, 9, 10))
    {
        frmLogin* l = main().showLogin();
        l->txtUserName()->setEditText(user);
        l->txtPassword()->setText(pwd);
        l->dtpAppDate()->setDate(date);
        return l;
    }

    int logLines(const QString& action)
    {
        return db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = ?", {action}).toInt();
    }
};

TEST_P(LoginTest, ListsTheCompaniesOfTheStartupDatabase)
{
    frmLogin* l = main().showLogin();
    // Newest first; the server's company-list upkeep lists the demo company again.
    ASSERT_EQ(l->cboCompanyDisp()->count(), 2);
    EXPECT_EQ(l->cboCompanyDisp()->itemText(0), companyName());
    EXPECT_EQ(l->cboCompany()->itemText(1), "VarnokDemo");
    EXPECT_EQ(l->cboCompany()->itemText(0), dbName);
    EXPECT_EQ(gLogin().gCompanyDb, dbName);
    EXPECT_TRUE(gLogin().gBlnServer);
    EXPECT_EQ(main().statusPanel(6), "SERVER");
    EXPECT_EQ(gLogin().gSystemName, gLogin().gServerName);
}

// Tab from the password passes through the company list without opening it.
TEST_P(LoginTest, TabLeavesTheCompanyListShut)
{
    frmLogin* l = main().showLogin();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    l->txtPassword()->setFocus();
    int tabs = 0;
    while (QApplication::focusWidget() != l->cboCompanyDisp() && tabs < 5) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_EQ(QApplication::focusWidget(), l->cboCompanyDisp());
    QTest::qWait(20);
    EXPECT_FALSE(l->cboCompanyDisp()->view()->isVisible());
}

// One Enter in the company box logs in.
TEST_P(LoginTest, OneEnterFromTheCompanyLogsIn)
{
    QPointer<frmLogin> l = login("ADMIN", "quort");
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    l->cboCompanyDisp()->setFocus();
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), l->cboCompanyDisp());
    QTest::keyClick(l->cboCompanyDisp(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
    EXPECT_EQ(logLines("Successfull user login"), 1);
    EXPECT_TRUE(l.isNull() || !l->isVisible());
}

// A date typed into the date box and one Enter: logged in on that date (the
// Enter does not stop on the OK button first).
TEST_P(LoginTest, OneEnterAfterATypedDateLogsIn)
{
    QPointer<frmLogin> l = login("ADMIN", "quort", QDate(2024, 5, 1));
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    QDateEdit* date = l->dtpAppDate();
    date->setFocus();
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), date);
    // The day part, typed over: 1 May becomes 12 May.
    date->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(date, "12");
    QTest::keyClick(date, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
    EXPECT_EQ(gLogin().gAppDate, QDate(2024, 5, 12));
    EXPECT_EQ(logLines("Successfull user login"), 1);
    EXPECT_TRUE(l.isNull() || !l->isVisible());
}

// With no user remembered (a new install) the window opens in the user box,
// and an Enter there keeps it there; a name typed moves on to the password.
TEST_P(LoginTest, AnEmptyUserBoxKeepsTheCursor)
{
    QPointer<frmLogin> l = main().showLogin();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    QWidget* user = l->txtUserName();
    ASSERT_EQ(l->txtUserName()->currentText(), "");
    EXPECT_TRUE(QApplication::focusWidget() == user || user->isAncestorOf(QApplication::focusWidget()));
    for (const char* typed : {"", "  "}) {
        l->txtUserName()->setEditText(QString::fromLatin1(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_TRUE(QApplication::focusWidget() == user || user->isAncestorOf(QApplication::focusWidget()));
    }
    EXPECT_TRUE(prompts->shown().empty());
    QTest::keyClicks(QApplication::focusWidget(), "ADMIN");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), l->txtPassword());
    QTest::keyClicks(QApplication::focusWidget(), "quort");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
}

// The keys start where the login starts, whatever the remembered name: an
// empty or blank name in the user box, a name in the password under it. Typed
// on the box that has the focus, the keys log in without any refusal.
TEST_P(LoginTest, TheKeysStartInTheUserBoxUnlessANameIsRemembered)
{
    struct Case { const char* remembered; bool inUserBox; };
    const QString program = AppPaths::programName();
    for (const Case& c : {Case{"", true}, Case{"   ", true}, Case{"ADMIN", false}}) {
        SCOPED_TRACE(std::string("remembered '") + c.remembered + "'");
        prompts->clear();
        gLogin().gUserName.clear();
        ui::Registry::set(program, "Settings", "USR", QString::fromLatin1(c.remembered));
        QPointer<frmLogin> l = main().showLogin();
        ASSERT_TRUE(QTest::qWaitForWindowActive(l));
        QWidget* user = l->txtUserName();
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        if (c.inUserBox) {
            ASSERT_TRUE(keys == user || user->isAncestorOf(keys));
            QTest::keyClicks(keys, "ADMIN");
            QTest::keyClick(keys, Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), l->txtPassword());
        } else {
            ASSERT_EQ(keys, l->txtPassword());
        }
        EXPECT_EQ(l->txtUserName()->currentText(), "ADMIN");
        QTest::keyClicks(QApplication::focusWidget(), "quort");
        EXPECT_EQ(l->txtPassword()->text(), "quort");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_FALSE(prompts->wasShown(LoginLogic::emptyUserText()));
        EXPECT_FALSE(prompts->wasShown(LoginLogic::failureText()));
        EXPECT_EQ(gLogin().gUserName, "ADMIN");
    }
}

// On the support window's days it opens over the login once the program is
// up and takes the keys; its "Close and Continue" (its default button) gives
// them back to the login's user box, and the name typed then logs in.
TEST_P(LoginTest, TheSupportWindowOverTheLoginGivesTheKeysBackToTheUserBox)
{
    QPointer<frmLogin> l = main().showLogin();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    QPointer<frmSupport> support = new frmSupport(&main());
    support->setAttribute(Qt::WA_DeleteOnClose);
    support->setWindowModality(Qt::ApplicationModal);
    support->show();
    support->raise();
    support->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(support));
    auto* closeButton = support->findChild<QPushButton*>("cmdClose");
    ASSERT_NE(closeButton, nullptr);
    ASSERT_TRUE(closeButton->isDefault());
    closeButton->click();
    QApplication::processEvents();
    ASSERT_TRUE(support.isNull() || !support->isVisible());
    // The window manager hands the keys back to the window under it.
    l->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    QWidget* user = l->txtUserName();
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys == user || (keys && user->isAncestorOf(keys)));
    QTest::keyClicks(keys, "ADMIN");
    QTest::keyClick(keys, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), "quort");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(prompts->wasShown(LoginLogic::emptyUserText()));
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
}

TEST_P(LoginTest, WrongPasswordKeepsTheWindowOpenForAnotherTry)
{
    QPointer<frmLogin> l = login("ADMIN", "guess");
    EXPECT_FALSE(l->cmdOK_Click());
    EXPECT_EQ(prompts->last(), LoginLogic::failureText());
    EXPECT_EQ(main().windowTitle(), "My Shop");
    ASSERT_FALSE(l.isNull());
    EXPECT_TRUE(l->isVisible());
    EXPECT_EQ(logLines("Successfull user login"), 0);

    // Unknown user, and an empty user name.
    l->txtUserName()->setEditText("NOBODY");
    EXPECT_FALSE(l->cmdOK_Click());
    EXPECT_EQ(prompts->last(), LoginLogic::failureText());
    l->txtUserName()->setEditText("  ");
    EXPECT_FALSE(l->cmdOK_Click());
    EXPECT_EQ(prompts->last(), LoginLogic::emptyUserText());

    // Another try with the right password goes through.
    l->txtUserName()->setEditText("admin");
    l->txtPassword()->setText("quort");
    EXPECT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
}

TEST_P(LoginTest, GoodLoginStartsWork)
{
    frmLogin* l = login("ADMIN", "quort");
    l->chkpwd()->setChecked(true);
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(main().statusPanel(2), "ADMIN");
    EXPECT_EQ(main().statusPanel(3), dbName);
    // The server as "local" or "host:port", never the setting's own text.
    EXPECT_EQ(main().statusPanel(5), ui::serverDisplayName(gLogin().gServerName));
    EXPECT_FALSE(main().statusPanel(5).contains("user="));
    EXPECT_EQ(logLines("Successfull user login"), 1);
    EXPECT_EQ(main().windowTitle(), QString::fromUtf8("Varnok 3.6.0 [Test Traders]"));
    EXPECT_TRUE(gLogin().gBlnAdmin);
    EXPECT_EQ(gLogin().gApp, dbName);
    EXPECT_EQ(gLogin().gAppDate, QDate(2024, 9, 10));
    EXPECT_EQ(gLogin().gFyStartDate, QDate(2024, 4, 1));
    EXPECT_EQ(gLogin().gFyEndDate, QDate(2025, 3, 31));
    EXPECT_EQ(gLogin().gCompanyAddress, "MG Road, Kochi\r, Ph: 0484-1");
    EXPECT_EQ(ui::Registry::get(dbName, "Settings", "CN"), "Test Traders");
    EXPECT_TRUE(main().explorer()->isVisible());
    EXPECT_TRUE(main().isMenuVisible("mnuCompanySettings"));
    EXPECT_FALSE(main().isBusy());
    EXPECT_FALSE(prompts->wasShown("Please Correct Financial years"));
    // The user name is remembered, the password never in the settings.
    const QString program = AppPaths::programName();
    EXPECT_EQ(ui::Registry::get(program, "Settings", "USR"), "ADMIN");
    EXPECT_EQ(ui::Registry::get(program, "Settings", "PWD"), "");
    EXPECT_EQ(ui::Registry::get(program, "Settings", "DefCompany"), "0");
}

TEST_P(LoginTest, ClearPasswordOfAnOlderDatabaseIsHashedAtTheNextGoodLogin)
{
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = ?", {QStringLiteral("counter"), QStringLiteral("SALES")});
    ASSERT_FALSE(login("SALES", "Counter")->cmdOK_Click());   // letter case counts
    EXPECT_EQ(db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserName = 'SALES'")), "counter");
    ASSERT_TRUE(login("sales", "counter")->cmdOK_Click());
    const QString stored = db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserName = 'SALES'"));
    EXPECT_TRUE(PasswordHash::isHashed(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, "counter"));
    EXPECT_FALSE(gLogin().gBlnAdmin);
    EXPECT_EQ(gLogin().gUserName, "SALES");
    EXPECT_FALSE(main().isMenuVisible("mnuPhysicalStock"));
}

TEST_P(LoginTest, ServiceLoginIsASetting)
{
    // Off on a fresh install: no built-in password logs in.
    EXPECT_FALSE(login("qel", "miraltobesku")->cmdOK_Click());
    EXPECT_FALSE(login("QEL", "")->cmdOK_Click());
    EXPECT_FALSE(gLogin().gBlnAdmin);
    // On once the setting holds a password; the empty setting switches it off again.
    ui::Registry::set(AppPaths::programName(), "Settings", "SERVICELOGIN", "Night-Shift 7");
    ASSERT_TRUE(login("qel", "night-shift 7")->cmdOK_Click());
    EXPECT_TRUE(gLogin().gBlnAdmin);
    ui::Registry::set(AppPaths::programName(), "Settings", "SERVICELOGIN", "");
    EXPECT_FALSE(login("QEL", "Night-Shift 7")->cmdOK_Click());
}

TEST_P(LoginTest, AnEmptyPasswordNeverLogsIn)
{
    // The seeded SALES has no password: neither an empty nor any other one logs in.
    for (const char* pwd : {"", "x", " "}) {
        SCOPED_TRACE(pwd);
        EXPECT_FALSE(login("SALES", QString::fromLatin1(pwd))->cmdOK_Click());
        EXPECT_EQ(prompts->last(), LoginLogic::failureText());
    }
    // A stored empty password, as an older database may hold, does not either.
    db.exec("UPDATE tblUserMaster SET Pwd = '' WHERE UserName = 'SALES'");
    EXPECT_FALSE(login("SALES", "")->cmdOK_Click());
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'SALES'", {PasswordHash::make("")});
    EXPECT_FALSE(login("SALES", "")->cmdOK_Click());
    EXPECT_EQ(logLines("Successfull user login"), 0);

    // Once the administrator gives SALES a password, it logs in with it.
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'SALES'", {PasswordHash::make("counter 1")});
    ASSERT_TRUE(login("SALES", "counter 1")->cmdOK_Click());
    EXPECT_EQ(gLogin().gUserName, "SALES");
    EXPECT_FALSE(prompts->wasShown(LoginLogic::defaultPasswordText()));
}

// One rule for the user store, Change Password and the login: a password is
// kept and compared exactly as typed, blanks at its ends included.
TEST_P(LoginTest, APasswordWithBlanksAtItsEndsLogsIn)
{
    const qint64 group = db::toInt(db.scalar("SELECT GroupID FROM tblUserMaster WHERE UserName = 'SALES'"));
    gLogin().gAdoConnection = db;   // the store writes its activity-log line there
    const auto saved = company::users::save(db, company::users::User{0, "MEERA", group, 1, {}}, " till 4 ", " till 4 ");
    gLogin().gAdoConnection = db::Database();
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    EXPECT_FALSE(login("MEERA", "till 4")->cmdOK_Click());
    EXPECT_EQ(prompts->last(), LoginLogic::failureText());
    ASSERT_TRUE(login("MEERA", " till 4 ")->cmdOK_Click());
    EXPECT_EQ(gLogin().gUserName, "MEERA");

    // Changed to one with blanks at its ends, the new one is what logs in.
    const auto changed = company::users::changePassword(db, "MEERA", " till 4 ", "  new 5", "  new 5");
    ASSERT_TRUE(changed.ok) << changed.message.toStdString();
    main().runMenuCommand("mnulogout");
    EXPECT_FALSE(login("MEERA", "new 5")->cmdOK_Click());
    ASSERT_TRUE(login("MEERA", "  new 5")->cmdOK_Click());
    EXPECT_EQ(gLogin().gUserName, "MEERA");
}

TEST_P(LoginTest, DefaultAdminPasswordAsksForANewOne)
{
    shelltest::registerFake("frmUserPasswordChange");
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    EXPECT_TRUE(prompts->wasShown(LoginLogic::defaultPasswordText()));
    ASSERT_EQ(shelltest::opened().size(), 1u);
    EXPECT_EQ(shelltest::opened()[0].className, "frmUserPasswordChange");
    EXPECT_EQ(main().statusPanel(2), "ADMIN");   // the login went on

    // Another password: no notice, no window.
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make("Own 2")});
    prompts->clear();
    shelltest::opened().clear();
    ASSERT_TRUE(login("ADMIN", "Own 2")->cmdOK_Click());
    EXPECT_FALSE(prompts->wasShown(LoginLogic::defaultPasswordText()));
    EXPECT_TRUE(shelltest::opened().empty());
}

TEST_P(LoginTest, WorkingDateAfterTheYearEndAsksToCorrectIt)
{
    shelltest::registerFake("frmCompanySettings");
    ASSERT_TRUE(login("ADMIN", "quort", QDate(2025, 4, 2))->cmdOK_Click());
    EXPECT_TRUE(prompts->wasShown("Please Correct Financial years"));
    ASSERT_EQ(shelltest::opened().size(), 1u);
    EXPECT_EQ(shelltest::opened()[0].className, "frmCompanySettings");
    EXPECT_FALSE(shelltest::opened()[0].req.flag);          // the current company
    EXPECT_EQ(shelltest::opened()[0].req.fifth, QVariant(true));  // Save enabled
    EXPECT_EQ(main().statusPanel(2), "ADMIN");               // the login went on
}

TEST_P(LoginTest, WorkingDateAfterTheYearEndWithoutTheCompanyWindow)
{
    ASSERT_TRUE(login("ADMIN", "quort", QDate(2025, 4, 2))->cmdOK_Click());
    const QStringList t = prompts->texts();
    const int i = t.indexOf("Please Correct Financial years");
    ASSERT_GE(i, 0);
    ASSERT_LT(i + 1, t.size());
    EXPECT_EQ(t[i + 1], "This window is not available in this version.");
}

// A login date outside the company's year: work goes on on the year's
// nearest day, and the user is told; the periods of the reports run from the
// year's start to the working date, never backwards.
TEST_P(LoginTest, WorkingDateOutsideTheYearMovesInsideIt)
{
    shelltest::registerFake("frmCompanySettings");
    struct Case {
        QDate typed, working;
    };
    for (const Case& c : {Case{QDate(2023, 12, 17), QDate(2024, 4, 1)}, Case{QDate(2025, 4, 2), QDate(2025, 3, 31)}}) {
        SCOPED_TRACE(c.typed.toString(Qt::ISODate).toStdString());
        prompts->clear();
        ASSERT_TRUE(login("ADMIN", "quort", c.typed)->cmdOK_Click());
        EXPECT_EQ(gLogin().gAppDate, c.working);
        EXPECT_TRUE(prompts->wasShown(
            LoginLogic::workingDateMovedText(c.typed, c.working, QDate(2024, 4, 1), QDate(2025, 3, 31))));
        EXPECT_LE(gLogin().gFyStartDate, gLogin().gAppDate);
        EXPECT_EQ(main().statusPanel(2), "ADMIN");
    }
    EXPECT_EQ(LoginLogic::dateInsideYear(QDate(2024, 9, 10), QDate(2024, 4, 1), QDate(2025, 3, 31)),
              QDate(2024, 9, 10));
}

TEST_P(LoginTest, ExitQuestionYesNoCancel)
{
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    prompts->clear();   // the default-password notice of the login

    // No: stays, the explorer is shown again.
    prompts->expect("Do you Want to Exit Varnok", ui::No);
    main().close();
    EXPECT_TRUE(main().explorer()->isVisible());
    EXPECT_EQ(shelltest::endCalls(), 0);
    EXPECT_EQ(logLines("User Logged out"), 0);

    // Cancel: a fresh login window, no log-out line.
    prompts->expect("Do you Want to Exit Varnok", ui::Cancel);
    main().close();
    ASSERT_NE(main().loginWindow(), nullptr);
    EXPECT_TRUE(main().loginWindow()->isVisible());
    EXPECT_EQ(logLines("User Logged out"), 0);
    EXPECT_EQ(shelltest::endCalls(), 0);

    // Esc in that login window closes it: the user stays logged in, the
    // explorer in front; Esc in the first login of a start does nothing.
    QPointer<frmLogin> again = main().loginWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(again));
    QTest::keyClick(again->txtPassword(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(again.isNull() || !again->isVisible());
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
    EXPECT_TRUE(main().explorer()->isVisible());
    EXPECT_EQ(shelltest::endCalls(), 0);

    // Yes: the log-out line, the connection closed, the program ends.
    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    main().close();
    prompts->verifyAllShown();
    EXPECT_EQ(shelltest::endCalls(), 1);
    EXPECT_FALSE(gLogin().gAdoConnection.isOpen());
    EXPECT_EQ(logLines("User Logged out"), 1);

    const auto& q = prompts->shown().front();
    EXPECT_EQ(q.buttons, int(ui::YesNoCancel));
    EXPECT_EQ(q.text, "Do you Want to Exit Varnok\r\n \r\nClick [Yes] to exit \r\n \r\n[Cancel] to change login "
                      "\r\n \r\n[No] to stay with the application");
}

// The server ended the station's session (a restart, a dropped network)
// while it stood idle: Exit asks its question and ends with status 0, with no
// word about the lost connection.
TEST_P(LoginTest, ExitAfterALostConnectionIsQuiet)
{
    if (!isPg()) GTEST_SKIP() << "a connection the server ends is PostgreSQL's";
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    prompts->clear();
    const qint64 pid = db::toInt(gLogin().gAdoConnection.scalar("SELECT pg_backend_pid()"));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(db.scalar("SELECT pg_terminate_backend(?)", {pid}).toBool());
    for (int i = 0; i < 200 && db::toInt(db.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?", {pid})); ++i)
        QTest::qWait(10);
    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    main().close();
    prompts->verifyAllShown();
    for (const auto& p : prompts->shown()) EXPECT_TRUE(p.text.startsWith("Do you Want to Exit")) << p.text.toStdString();
    EXPECT_EQ(shelltest::endCalls(), 1);
    EXPECT_EQ(frmMDIMain::endCode(), 0);
    EXPECT_FALSE(gLogin().gAdoConnection.isOpen());
}

// The server stops answering the station (here: another station holds the
// log's table for seconds, and the station's log-out line waits on it): Exit
// ends the program within a second all the same, with status 0.
TEST_P(LoginTest, ExitWithAServerThatDoesNotAnswerEndsAtOnce)
{
    if (!isPg()) GTEST_SKIP() << "a server that stops answering is PostgreSQL's";
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    prompts->clear();
    std::atomic<bool> held{false};
    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    std::thread other([&held, cfg, name] {
        db::Database station = db::Database::open(cfg, name);
        {
            db::Transaction t(station);
            station.exec("LOCK TABLE tbluserLogs IN ACCESS EXCLUSIVE MODE");
            held = true;
            QThread::sleep(3);
        }
        station.close();
    });
    while (!held) QThread::msleep(5);
    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    QElapsedTimer ending;
    ending.start();
    main().close();
    const qint64 took = ending.elapsed();
    other.join();
    EXPECT_LT(took, 1000);
    prompts->verifyAllShown();
    EXPECT_EQ(shelltest::endCalls(), 1);
    EXPECT_EQ(frmMDIMain::endCode(), 0);
    EXPECT_FALSE(gLogin().gAdoConnection.isOpen());
}

TEST_P(LoginTest, LogoutShowsTheLoginWithoutALogLine)
{
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    main().runMenuCommand("mnulogout");
    ASSERT_NE(main().loginWindow(), nullptr);
    EXPECT_TRUE(main().loginWindow()->isVisible());
    EXPECT_EQ(logLines("User Logged out"), 0);
    // Esc there does not close it (only Cancel ends the program).
    QPointer<frmLogin> l = main().loginWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    QTest::keyClick(l->txtPassword(), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_FALSE(l.isNull());
    EXPECT_TRUE(l->isVisible());
    // Cancel in the login window ends the program.
    main().loginWindow()->cmdCancel_Click();
    EXPECT_EQ(shelltest::endCalls(), 1);
}

TEST_P(LoginTest, OpeningTheCompanyAgainRollsBackAnOpenTransaction)
{
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    db::Database& c = gLogin().gAdoConnection;
    auto* tx = new db::Transaction(c);
    c.exec("INSERT INTO tbluserLogs (LoginName, Action) VALUES (?, ?)", {QStringLiteral("X"), QStringLiteral("half done")});
    // A new login closes the connection: the transaction is rolled back, not committed.
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    delete tx;
    EXPECT_EQ(logLines("half done"), 0);
}

// The login window opens the startup connection (the server's leftovers are
// cleaned up through it) and, once it shows, the chosen company's connection
// while the user types; OK takes that one and opens none. The upkeep that ran
// on it leaves nothing for the run after the settings are loaded, unless its
// long stage is due again.
TEST_P(LoginTest, TheCompanyConnectionOpensWhileTheWindowWaitsAndTheUpkeepRunsOnce)
{
    const qint64 before = db::connectionsOpened();
    frmLogin* l = login("ADMIN", "quort");
    EXPECT_EQ(db::connectionsOpened() - before, 1);
    QApplication::processEvents();
    EXPECT_EQ(db::connectionsOpened() - before, 2);
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(db::connectionsOpened() - before, 2);
    EXPECT_EQ(gLogin().gAdoConnection.name(), dbName);
    EXPECT_EQ(logLines("Successfull user login"), 1);

    const db::Database& c = gLogin().gAdoConnection;
    struct Case {
        const char* name;
        std::function<void()> run;
        bool sends;
    };
    const std::vector<Case> cases = {
        {"after the login: nothing left to do", [] { mdlConnection::runSchemaUpkeepAfterLogin(); }, false},
        {"on request: the short stage reads the catalog", [] { mdlConnection::runSchemaUpkeep(); }, true},
        {"the long stage due again: it runs",
         [this] {
             schema::clearUpdateInfo(dbName);
             mdlConnection::runSchemaUpkeepAfterLogin();
         },
         true},
        {"and then nothing again", [] { mdlConnection::runSchemaUpkeepAfterLogin(); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db::resetStatementCounts(c);
        k.run();
        EXPECT_EQ(db::statementCounts(c).total() > 0, k.sends);
    }
    EXPECT_TRUE(schema::updateInfoDone(dbName));

    // A second login through a new window: again one connection, opened while it waits.
    const qint64 second = db::connectionsOpened();
    l = login("ADMIN", "quort");
    QApplication::processEvents();
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(db::connectionsOpened() - second, 2);
    EXPECT_EQ(logLines("Successfull user login"), 2);
}
// A company a newer program brought up to date is refused at the login, with
// the release it needs; the upkeep of this program leaves it as it is (a view
// the newer one dropped stays dropped, its layout version stays).
TEST_P(LoginTest, ACompanyOfANewerLayoutIsRefusedWithTheReleaseItNeeds)
{
    schema::detail::writeAppSetting(db, schema::kLayoutVersionKey, QString::number(schema::kLayoutVersion + 1));
    schema::detail::writeAppSetting(db, schema::kLayoutReleaseKey, "9.2.0");
    QSqlQuery(db.qdb()).exec("DROP VIEW VwStockQty");
    const QString refusal = "The company " + dbName + " was brought up to date by Varnok 9.2.0, which is newer "
                            "than this program (Varnok " + schema::programRelease() +
                            "). Install Varnok 9.2.0 or later on this computer to open it.";
    prompts->expect(refusal);
    frmLogin* l = login("ADMIN", "quort");
    QApplication::processEvents();   // the connection opened while the window waits
    EXPECT_FALSE(l->cmdOK_Click());
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->shown().back().text, refusal);
    EXPECT_EQ(logLines("Successfull user login"), 0);
    EXPECT_FALSE(gLogin().gAdoConnection.isOpen());
    EXPECT_FALSE(db.dialect().viewExists(db, "VwStockQty"));
    EXPECT_EQ(schema::readLayoutStamp(db).version, schema::kLayoutVersion + 1);
    EXPECT_EQ(schema::readLayoutStamp(db).release, "9.2.0");

    // The layout this program wrote is recorded at its login; an older one is raised.
    schema::detail::writeAppSetting(db, schema::kLayoutVersionKey, "0");
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    EXPECT_EQ(schema::readLayoutStamp(db).version, schema::kLayoutVersion);
    EXPECT_EQ(schema::readLayoutStamp(db).release, schema::programRelease());
    EXPECT_TRUE(db.dialect().viewExists(db, "VwStockQty"));
}

// After an update of the program (or an older program's upkeep) the refill of
// the totals waits for a login: the login window's first moments and a wrong
// password leave it; the login runs it in a window that says what it does.
TEST_P(LoginTest, TheLongUpkeepRunsAfterTheLoginAndSaysWhatItDoes)
{
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    const schema::detail::TotalsTriggers stockTriggers{"tblStockHistory", "trg_stocktotal", "trg_stocktotal",
                                                       pg ? 4 : 3};
    schema::detail::dropTotalsTriggers(db, stockTriggers);
    schema::clearUpdateInfo(dbName);
    const auto refilled = [&] { return !schema::detail::totalsTriggerNames(db, stockTriggers).isEmpty(); };

    frmLogin* l = login("ADMIN", "wrong");
    QApplication::processEvents();   // the window's first timer
    EXPECT_FALSE(refilled());
    prompts->expect(LoginLogic::failureText());
    EXPECT_FALSE(l->cmdOK_Click());
    EXPECT_FALSE(refilled());
    EXPECT_FALSE(schema::updateInfoDone(dbName));

    l->txtPassword()->setText("quort");
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_TRUE(refilled());
    EXPECT_TRUE(schema::updateInfoDone(dbName));
    const QStringList steps = UpkeepProgressWindow::lastSteps();
    EXPECT_TRUE(steps.contains(QStringLiteral("Filling the stock totals\u2026"))) << steps.join(" | ").toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("Checking the company's tables\u2026"))) << steps.join(" | ").toStdString();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == "frmUpkeepProgress" && w->isVisible()) << "the window goes with the run";
}

// A view or a column dropped by hand (or an older copy put back under the
// name) while the program runs: a statement that needs it tells the user in
// plain words, never in the driver's, and the next login in the same running
// program puts the layout right.
TEST_P(LoginTest, ALayoutChangedOutsideIsToldPlainlyAndMendedAtTheNextLogin)
{
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    const db::Database c = gLogin().gAdoConnection;
    // Outside the program: through the driver, unseen by the program's layer.
    QSqlQuery outside(db.qdb());
    ASSERT_TRUE(outside.exec("DROP VIEW VwStockQty"));
    ASSERT_TRUE(outside.exec("DROP INDEX IX_tblStockJournalDetail_RetInv"));
    ASSERT_TRUE(outside.exec("ALTER TABLE tblStockJournalDetail DROP COLUMN RetInvID"));
    const struct {
        const char* what;
        const char* sql;
    } reads[] = {
        {"a stock read", "SELECT * FROM VwStockQty WHERE ItemID = ?"},
        {"a return read", "SELECT d.RetInvID FROM tblStockJournalDetail d WHERE d.ItemID = ?"},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.what);
        try {
            c.rows(QString::fromLatin1(r.sql), {1});
            ADD_FAILURE() << "the read went through";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), db::layoutChangedText());
            EXPECT_FALSE(e.text().contains("exist") || e.text().contains("no such") || e.text().contains("QPSQL"));
        }
        // Inside a transaction as well; the transaction fails plainly.
        try {
            db::Transaction t(c);
            c.rows(QString::fromLatin1(r.sql), {1});
            t.commit();
            ADD_FAILURE() << "the read went through";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.text(), db::layoutChangedText());
        }
    }
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    EXPECT_TRUE(db.dialect().viewExists(db, "VwStockQty"));
    EXPECT_TRUE(db.dialect().columnExists(db, "tblStockJournalDetail", "RetInvID"));
    for (const auto& r : reads) EXPECT_NO_THROW(gLogin().gAdoConnection.rows(QString::fromLatin1(r.sql), {1}));
}

// An older copy of the company put back at a counter whose upkeep had
// already brought the company up (its marker set): the copy lacks the lasting
// identities of ledgers, items, batches and accounts vouchers. A voucher saved
// while the program still runs on it is refused in plain words; the next
// login puts the layout right, and every kind of accounts voucher is saved.
TEST_P(LoginTest, AnOlderCopyPutBackSavesAccountsVouchersAfterOneLogin)
{
    constexpr qint64 kCash = 3, kBank = 4, kCustomer = 102, kRent = 150;
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, StateID) VALUES "
            "(102, 'ANAND MEDICALS', 'ANAND MEDICALS', 'CUSTOMER', 10, 32), "
            "(150, 'RENT', 'RENT', 'InDirect Expense', 9, 32)");
    db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (7, 'S1', 'SALESMAN')");
    const auto putBackAnOlderCopy = [&] {
        QSqlQuery outside(db.qdb());
        for (const QString& t : schema::detail::rowGuidTables()) {
            const QString lower = t.toLower();
            if (!isPg()) {
                ASSERT_TRUE(outside.exec("DROP TRIGGER vk_rowguid_" + lower)) << t.toStdString();
            }
            ASSERT_TRUE(outside.exec("DROP INDEX ix_" + lower + "_rowguid")) << t.toStdString();
            ASSERT_TRUE(outside.exec("ALTER TABLE " + t + " DROP COLUMN RowGuid"))
                << outside.lastError().text().toStdString();
        }
        db::forgetLayout(server->config(), dbName);   // as a restore in this program does
    };
    const auto voucher = [&](const QString& kind, qint64 header, qint64 line) {
        vouchers::VoucherStore store(gLogin().gAdoConnection, 32);
        vouchers::AccountsVoucher v;
        v.kind = kind;
        v.vchId = store.nextVchId();
        v.vchNo = QString::number(store.nextAutoNum(kind));
        v.startingNumber = 1;
        v.vchDate = QDate(2024, 9, 10);
        v.chequeDate = v.vchDate;
        v.stateId = 32;
        v.salesManId = 7;
        const auto alias = [&](qint64 lid) {
            return db::toText(db.scalar("SELECT LAliasName FROM tblLedger WHERE LID = ?", {lid}));
        };
        if (kind == "CreditNote") {
            v.noteParty = header;
            v.partyText = alias(header);
        } else {
            v.headerLedger = header;
            v.headerText = alias(header);
            v.drCr = kind == "Payment" ? "Cr" : "Dr";
        }
        v.lines.push_back({line, alias(line), 125});
        return kind == "CreditNote" ? store.saveNote(v) : store.save(v);
    };

    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    ASSERT_TRUE(schema::updateInfoDone(dbName));
    putBackAnOlderCopy();
    const vouchers::SaveResult refused = voucher("CreditNote", kCustomer, kRent);
    EXPECT_FALSE(refused.saved);
    EXPECT_EQ(refused.refusal.message, db::layoutChangedText());
    EXPECT_FALSE(schema::updateInfoDone(dbName));   // the next login's upkeep runs in full

    // Put back while the program was closed: the next login finds it so.
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    ASSERT_TRUE(schema::updateInfoDone(dbName));
    putBackAnOlderCopy();
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    EXPECT_TRUE(schema::updateInfoDone(dbName));
    const struct {
        const char* kind;
        qint64 header, line;
    } kinds[] = {{"CreditNote", kCustomer, kRent}, {"Receipt", kCash, kCustomer}, {"Payment", kCash, kRent},
                 {"Contra", kBank, kCash}};
    for (const auto& k : kinds) {
        const vouchers::SaveResult r = voucher(QString::fromLatin1(k.kind), k.header, k.line);
        EXPECT_TRUE(r.saved) << k.kind << ": " << r.refusal.message.toStdString();
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblNotes WHERE RowGuid IS NULL OR RowGuid = ''").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT VchType) FROM tblNotes").toInt(), 4);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE RowGuid IS NULL").toInt(), 0);
}

VARNOK_DB_TEST(LoginTest);

TEST_P(LoginTest, WithoutSavePasswordTheUserIsForgotten)
{
    const QString program = AppPaths::programName();
    ui::Registry::set(program, "Settings", "USR", "ADMIN");
    ui::Registry::set(program, "Settings", "PWD", "quort");   // left by an older version
    frmLogin* l = main().showLogin();
    EXPECT_EQ(l->txtUserName()->currentText(), "ADMIN");
    EXPECT_TRUE(l->chkpwd()->isChecked());
    EXPECT_EQ(l->txtPassword()->text(), "");   // no keyring here: nothing was saved
    l->chkpwd()->setChecked(false);
    l->txtPassword()->setText("quort");
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(ui::Registry::get(program, "Settings", "USR"), "");
    EXPECT_FALSE(ui::Registry::contains(program, "Settings", "PWD"));
}

TEST_P(LoginTest, BillSettingsOfAnEarlierDatabaseAreTakenOverOnce)
{
    // An earlier database of the same company in the company list.
    const QString earlier = dbName.left(3) + "OLD";
    {
        db::Database s = server->open(startupName);
        s.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, ACTIVE) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {8, earlier, QStringLiteral("Old Year"), QStringLiteral("Varnok36"), 6, QStringLiteral("0")});
        s.close();
    }
    db.exec("INSERT INTO tblSettings (KeyName, ValueName, SystemName) VALUES (?, ?, ?)",
            {"RETAIL-" + earlier + "-Sales", QStringLiteral("1"), QStringLiteral("local")});
    ASSERT_TRUE(login("ADMIN", "quort")->cmdOK_Click());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {"RETAIL-" + dbName + "-Sales"}).toInt(), 1);
    EXPECT_EQ(ui::Registry::get(dbName, "Settings", "BILLSETTINGS"), "VNOK7MAY2009");
}

TEST_P(LoginTest, UnreachableServerIsNotAWrongPassword)
{
    frmLogin* l = login("ADMIN", "quort");
    // The server goes away: a PostgreSQL server nobody listens on.
    gLogin().gServerName = "host=/nonexistent/varnok-socket port=1 user=nobody";
    gLogin().gAdoConnection = db::Database();
    prompts->expect("Cannot reach the database server /nonexistent/varnok-socket:1", ui::No);
    EXPECT_FALSE(l->cmdOK_Click());
    prompts->verifyAllShown();
    EXPECT_FALSE(prompts->wasShown(LoginLogic::failureText()));
    EXPECT_TRUE(l->isVisible());
    EXPECT_FALSE(main().isBusy());

    // The window's load says the same instead of the driver's text.
    prompts->clear();
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("ServerName.ini"), false, gLogin().gServerName);
    prompts->expect("Cannot reach the database server", ui::No);
    l->loadWindow();
    prompts->verifyAllShown();
    EXPECT_EQ(prompts->shown().size(), 1u);
}

// ---------------------------------------------------------------- the way out
//
// The program logged in, then ended each way a user ends it, in a process of
// its own: the process must end by itself with status 0, its company and
// startup connections closed while the application still runs (a connection
// closed after the application and its database driver are gone crashes).

namespace {
const char* const kExitWay = "VARNOK_EXIT_WAY";
const char* const kExitData = "VARNOK_EXIT_DATA";
const char* const kExitStartup = "VARNOK_EXIT_STARTUP";

// The worker: logs in as the program does and leaves by the way it is given,
// through the event loop and the real end of the program.
class ExitWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        const QString data = qEnvironmentVariable(kExitData);
        AppPaths::setDataFolder(data);
        ui::Registry::setRoot(QDir(data).filePath("registry"));
        SavedPassword::setEnabled(false);
        mdlConnection::databaseNames().startup = qEnvironmentVariable(kExitStartup);
        const QString setting = mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("ServerName.ini"), true).trimmed();
        gLogin().gServerName = gLogin().gSystemName = setting;
        gLogin().gTitle = "Varnok";
        ScopedPrompter prompts;
        auto* m = new frmMDIMain(nullptr, QDate(2024, 9, 10));
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->show();
        frmLogin* l = m->showLogin();
        l->txtUserName()->setEditText("ADMIN");
        l->txtPassword()->setText("Own 2");
        l->dtpAppDate()->setDate(QDate(2024, 9, 10));
        ASSERT_TRUE(l->cmdOK_Click());
        ASSERT_TRUE(gLogin().gAdoConnection.isOpen());
        ASSERT_TRUE(gLogin().gStartupConnection.isOpen());

        const QString way = qEnvironmentVariable(kExitWay);
        QTimer::singleShot(0, m, [m, way, &prompts] {
            if (way == "Exit") {
                prompts->expect("Do you Want to Exit Varnok", ui::Yes);
                m->runMenuCommand("mnuExit");
            } else if (way == "CloseMainWindow") {
                prompts->expect("Do you Want to Exit Varnok", ui::Yes);
                m->close();
            } else if (way == "LogoutThenCancel") {
                m->runMenuCommand("mnulogout");
                m->loginWindow()->cmdCancel_Click();
            } else {
                // The carry-forward of an earlier year's balances ends the
                // program this way, with the company still open.
                frmMDIMain::endProgram();
            }
        });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        safety.start(30000);
        EXPECT_EQ(QApplication::exec(), 0);
        prompts->verifyAllShown();
    }
};
[[maybe_unused]] const bool kExitWorker = testsupport::registerWorker<ExitWorker>("ExitWorker", "Run");
} // namespace

class ProgramExitTest : public LoginTest {};

TEST_P(ProgramExitTest, EveryWayOutEndsWithStatusZero)
{
    db.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = 'ADMIN'", {PasswordHash::make("Own 2")});
    for (const char* way : {"Exit", "CloseMainWindow", "LogoutThenCancel", "EndAfterPrevYrBalance"}) {
        SCOPED_TRACE(way);
        QProcess* p = testsupport::startWorker(
            "ExitWorker.Run", dbName, isPg() ? QString() : server->config().sqliteFolder(), 1, 0,
            {{kExitWay, QString::fromLatin1(way)}, {kExitData, AppPaths::dataFolder()}, {kExitStartup, startupName}});
        ASSERT_TRUE(p->waitForFinished(60000));
        const QString output = QString::fromUtf8(p->readAll());
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(p->exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        delete p;
    }
    // Each run logged in; the two that answered the exit question logged out.
    EXPECT_EQ(logLines("Successfull user login"), 4);
    EXPECT_EQ(logLines("User Logged out"), 2);
}
VARNOK_DB_TEST(ProgramExitTest);
