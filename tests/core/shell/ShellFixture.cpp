/*
 * Builds the surroundings in which the shell tests run and takes them down again. Fake windows
 * note each request in one shared list, and the end of the program is only counted, so a test
 * drives the main window and then reads these two records. ShellEnv clears both before it creates
 * the window, and the two fixtures call it after their base class is ready. The database fixture
 * adds a startup database and the files of a server install, and removes the database again before
 * its base class cleans up.
 */
#include "ShellFixture.h"

#include "core/AppPaths.h"
#include "core/db/Dialect.h"
#include "core/mdlSalesPrint.h"
#include "core/schema/Schema.h"
#include "core/shell/SavedPassword.h"
#include "core/shell/mdlConnection.h"

#include <QApplication>
#include <QFile>

namespace shelltest {

// The list is shared by all fakes and outlives each test, so a reference into it must not be kept
// across a later request, which may move its elements.
std::vector<Opened>& opened()
{
    static std::vector<Opened> o;
    return o;
}

int& endCalls()
{
    static int n = 0;
    return n;
}

void registerFake(const QString& className, bool accept)
{
    shell::registerWindow(className, [className, accept](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        // Noted before the decision to refuse, so a refused request is recorded too.
        opened().push_back({className, req, existing != nullptr});
        if (!accept)
            return nullptr;
        if (existing)
            return existing;
        auto* w = new QWidget;
        w->setObjectName(className);
        w->setWindowTitle(className);
        return w;
    });
}

void ShellEnv::setUp()
{
    opened().clear();
    endCalls() = 0;
    shell::clearRegistry();
    shell::SavedPassword::setEnabled(false);
    // Replaces the real end of the program, which would stop the whole test run.
    frmMDIMain::setEndProgramHandler([](int) { ++endCalls(); });
    // A fixed date keeps the results independent of the day of the run.
    main = std::make_unique<frmMDIMain>(nullptr, QDate(2024, 1, 21));
    main->resize(1000, 700);
    main->show();
}

void ShellEnv::tearDown()
{
    // The window goes first, while the fakes and the end handler it may still call are in place.
    main.reset();
    QApplication::processEvents();
    mdlConnection::DropPreparedCompanyDb();
    shell::clearRegistry();
    frmMDIMain::setEndProgramHandler({});
    // Override cursors are stacked, so one left by a test is removed along with any below it.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

} // namespace shelltest

void ShellUiTest::SetUp()
{
    UiTest::SetUp();
    if (IsSkipped()) return;
    env.setUp();
}

void ShellUiTest::TearDown()
{
    env.tearDown();
    UiTest::TearDown();
}

void ShellDbTest::SetUp()
{
    DbTest::SetUp();
    if (IsSkipped())
        return;
    env.setUp();
    // The startup database listing the test company.
    startupName = testsupport::uniqueDbName("vks");
    mdlConnection::databaseNames().startup = startupName;
    server->drop(startupName);
    server->create(startupName);
    {
        // The connection lives only in this block, so none from here stays open on the startup
        // database.
        db::Database s = server->open(startupName);
        schema::buildStartupSchema(s);
        // The company code is the name of the test database, which links the list entry to it.
        s.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, ACTIVE) "
               "VALUES (?, ?, ?, ?, ?, ?)",
               {7, dbName, companyName(), QStringLiteral("Varnok36"), 6, QStringLiteral("1")});
        s.close();
    }
    // A provisioned server install on the test's server.
    const QString setting = server->config().description();
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("Network.ini"), false, "SERVER");
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("ServerName.ini"), false, setting);
    mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("dblog.txt"), false, "provisioned");
    gLogin().gServerName = setting;
    gLogin().gSystemName = setting;
}

void ShellDbTest::storeCompanyRecord()
{
    if (!db.dialect().tableExists(db, "tblCompanyMaster"))
        db.exec(db.dialect().ddl(
            "CREATE TABLE tblCompanyMaster (CompanyID {INT}, CompanyName {TEXT}, Address {TEXT}, City {TEXT}, "
            "StateOrProvince {TEXT}, PostalCode {TEXT}, Country {TEXT}, PhoneNumber {TEXT}, FaxNumber {TEXT}, "
            "Email_ID {TEXT}, Type {TEXT}, CST {TEXT}, KGST {TEXT}, CompanyCode {TEXT}, StateID {INT}, "
            "FyStartDate {DATE}, FyEndDate {DATE})"));
    db.exec("DELETE FROM tblCompanyMaster");
    db.exec("INSERT INTO tblCompanyMaster (CompanyID, CompanyName, Address, City, PhoneNumber, FyStartDate, "
            "FyEndDate) VALUES (?, ?, ?, ?, ?, ?, ?)",
            {1, companyName(), QStringLiteral("MG Road"), QStringLiteral("Kochi"), QStringLiteral("0484-1"),
             QDate(2024, 4, 1), QDate(2025, 3, 31)});
}

void ShellDbTest::TearDown()
{
    if (!IsSkipped()) {
        env.tearDown();
        // A server may refuse to drop a database that still has an open connection.
        gLogin().gStartupConnection.close();
        // A failed drop must not keep the names below and the base class from being cleaned up.
        try {
            server->drop(startupName);
        } catch (...) {
        }
        mdlConnection::databaseNames() = provision::DatabaseNames{};
    }
    DbTest::TearDown();
}
