// A fresh install on the embedded SQLite default: the login provisions the
// databases, lists the demo company, and ADMIN logs in.
#include "ShellFixture.h"

#include "core/AppPaths.h"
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
