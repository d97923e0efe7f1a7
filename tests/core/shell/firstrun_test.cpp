// A fresh install on the embedded SQLite default: the login provisions the
// databases, lists the demo company, and ADMIN logs in.
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/mdlSalesPrint.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/frmLogin.h"
#include "core/ui/AboutWindows.h"

#include <QComboBox>
#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using shell::LoginLogic;

class FirstRunTest : public ShellUiTest {};

TEST_F(FirstRunTest, FreshInstallProvisionsAndAdminLogsIn)
{
    frmLogin* l = main().showLogin();
    EXPECT_EQ(LoginLogic::readServerName(), "local");
    EXPECT_TRUE(LoginLogic::readIsServer());
    EXPECT_TRUE(QFileInfo::exists(AppPaths::resourceFile("dblog.txt")));
    ASSERT_GE(l->cboCompanyDisp()->count(), 1);
    EXPECT_EQ(l->cboCompany()->currentText(), "VarnokDemo");

    l->txtUserName()->setEditText("ADMIN");
    l->txtPassword()->setText("quort");
    ASSERT_TRUE(l->cmdOK_Click());
    EXPECT_EQ(main().statusPanel(3), "VarnokDemo");
    EXPECT_TRUE(main().windowTitle().startsWith(QString::fromUtf8("Varnok 3.6.0 [")));
    EXPECT_TRUE(gLogin().gBlnAdmin);
    gLogin().gAdoConnection.close();
    gLogin().gStartupConnection.close();
}

// A fresh install by keys alone, as its user does it: the keys start in the
// empty user box, the name, Enter, the password and Enter log in to the demo
// company with no refusal. On the support window's days that window is up
// before the first run's login shows and ends by itself while the user types:
// the keys stay where the user was typing.
TEST_F(FirstRunTest, AFreshInstallLogsInByKeysAlone)
{
    QPointer<frmSupport> support = new frmSupport(&main());
    support->setAttribute(Qt::WA_DeleteOnClose);
    support->setWindowModality(Qt::ApplicationModal);
    support->show();
    QPointer<frmLogin> l = main().showLogin();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    ASSERT_GE(l->cboCompanyDisp()->count(), 1);
    EXPECT_EQ(l->txtUserName()->currentText(), "");
    QWidget* user = l->txtUserName();
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(keys == user || (keys && user->isAncestorOf(keys)));
    QTest::keyClicks(keys, "AD");
    if (support) support->accept();   // its own timer ends it
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitForWindowActive(l));
    keys = QApplication::focusWidget();
    ASSERT_TRUE(keys == user || (keys && user->isAncestorOf(keys)));
    QTest::keyClicks(keys, "MIN");
    EXPECT_EQ(l->txtUserName()->currentText(), "ADMIN");
    QTest::keyClick(keys, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), l->txtPassword());
    QTest::keyClicks(QApplication::focusWidget(), "quort");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(prompts->wasShown(LoginLogic::emptyUserText()));
    EXPECT_FALSE(prompts->wasShown(LoginLogic::failureText()));
    EXPECT_EQ(gLogin().gUserName, "ADMIN");
    EXPECT_EQ(main().statusPanel(3), "VarnokDemo");
    gLogin().gAdoConnection.close();
    gLogin().gStartupConnection.close();
}

// Network.ini as a person writes it: blanks and a line end around the word
// change nothing; any other word makes a client.
TEST_F(FirstRunTest, NetworkIniIsReadTrimmed)
{
    struct Case { const char* text; bool server; };
    for (const Case& c : {Case{"SERVER\r\n", true}, Case{" server \n", true}, Case{"SERVER", true},
                          Case{"CLIENT\n", false}, Case{"SERVER2", false}}) {
        SCOPED_TRACE(c.text);
        mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("Network.ini"), false, c.text);
        EXPECT_EQ(LoginLogic::readIsServer(), c.server);
    }
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("Network.ini"), false, "SERVER");
}
