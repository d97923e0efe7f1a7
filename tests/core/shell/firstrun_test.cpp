// A fresh install on the embedded SQLite default: the login provisions the
// databases, lists the demo company, and ADMIN logs in.
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/mdlSalesPrint.h"
#include "core/shell/LoginLogic.h"
#include "core/shell/frmLogin.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>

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
