// New companies from the model and the open company's record and year.
#include "CompanyFixture.h"

#include "company/CompanyDeletion.h"
#include "company/Companies.h"
#include "company/frmDeleteCompany.h"
#include "company/frmCompanySettings.h"
#include "core/schema/Schema.h"
#include "core/provision/Provision.h"
#include "core/shell/mdlConnection.h"
#include "core/backup/Backup.h"
#include "core/ui/Registry.h"

#include <QDir>

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

using namespace company;

// Sets up a model database to copy, a startup database with the company list, and the global names
// through which the windows find them. The tests make companies from the model, change the open
// company's year, and delete a company after a backup. Databases made along the way are listed in
// made, and TearDown drops them with the other two.
class CompanyWindowTest : public CompanyTest {
protected:
    void SetUp() override
    {
        CompanyTest::SetUp();
        if (IsSkipped())
            return;
        modelName = testsupport::uniqueDbName("vkm");
        // Closed at once, so that no connection of the test is left on the model when NewCompany
        // copies it.
        testsupport::freshCompanyDb(*server, modelName).close();
        startupName = testsupport::uniqueDbName("vks");
        server->drop(startupName);
        server->create(startupName);
        startup = server->open(startupName);
        schema::buildStartupSchema(startup);
        // SHOP is just a row in the list: no database is made for it. Its number 11 decides the
        // next one, 12.
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, "
                     "ACTIVE) VALUES (11, 'SHOP', 'Shop', 'Varnok36', 6, '1')");
        mdlConnection::databaseNames().startup = startupName;
        mdlConnection::databaseNames().model = modelName;
        gLogin().gServerName = server->config().description();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            startup.close();
            // A name in made may have no database by now, because its test deleted it or expected
            // it to fail. With a try for each name the rest are still dropped.
            for (const QString& n : made + QStringList{modelName, startupName})
                try {
                    server->drop(n);
                } catch (...) {
                }
            mdlConnection::databaseNames() = provision::DatabaseNames{};
        }
        CompanyTest::TearDown();
    }
    QString modelName, startupName;
    // A test adds its code here before it creates the company, so the database is dropped even
    // when an assertion ends the test early.
    QStringList made;
    db::Database startup;
};

TEST_P(CompanyWindowTest, NewCompanyCodes)
{
    const QString code = "0" + testsupport::uniqueDbName("C").toUpper().remove('_');
    made << code;
    struct Case {
        QString code;
        bool ok;
        QString message;
    };
    // The order matters: the third case is refused only because the first one made that company.
    // SHOP has no database, so its refusal must come from the list.
    const Case cases[] = {
        {code, true, {}},
        {"12AB", false, db::companyCodeError("12AB")},
        {code, false, companies::codeExistsText()},
        {"SHOP", false, companies::codeExistsText()},
        {"A;B", false, db::companyCodeError("A;B")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        const auto r = companies::NewCompany(startup, modelName, c.code, "My Shop", QDate(2025, 4, 1),
                                             QDate(2026, 3, 31));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // Listed once, next to SHOP (whose row stays), with its year in its own record.
    EXPECT_EQ(startup.scalar("SELECT COUNT(*) FROM tblCompany").toInt(), 2);
    const auto row = startup.rows("SELECT CompanyID, CompanyName FROM tblCompany WHERE CompanyCode = ?", {code});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(db::toInt(row[0][0]), 12);
    EXPECT_EQ(db::toText(row[0][1]), "My Shop");
    EXPECT_EQ(startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = 'SHOP'").toInt(), 1);
    // The company's code is also the name of its database.
    db::Database nd = server->open(code);
    const auto rec = companies::load(nd);
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->fyStart, QDate(2025, 4, 1));
    EXPECT_EQ(rec->fyEnd, QDate(2026, 3, 31));
    // The name in the company's own record is built from the code, two spaces and the start date.
    // "My Shop" is kept in the startup list only.
    EXPECT_EQ(rec->name, code + "  01-Apr-2025");
    nd.close();
    EXPECT_FALSE(server->exists("12AB"));
}

TEST_P(CompanyWindowTest, FailedRegistrationDropsTheCopy)
{
    const QString code = testsupport::uniqueDbName("D").toUpper();
    made << code;
    // A name another company is listed under: refused before anything is copied.
    auto r = companies::NewCompany(startup, modelName, code, "Shop", QDate(2025, 4, 1), QDate(2026, 3, 31));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(server->exists(code));
    // The startup row cannot be written: the copy goes again.
    startup.exec("DROP TABLE tblCompany");
    // The new table still has the columns for number, code and name, but not Application,
    // ApplicationID and ACTIVE, so an insert that fills them fails after the database has been
    // copied.
    startup.exec("CREATE TABLE tblCompany (CompanyID INTEGER, CompanyCode TEXT, CompanyName TEXT)");
    r = companies::NewCompany(startup, modelName, code, "Other", QDate(2025, 4, 1), QDate(2026, 3, 31));
    EXPECT_FALSE(r.ok);
    // Only the start is compared, as details of the error may follow the fixed text.
    EXPECT_TRUE(r.message.startsWith(companies::failedText()));
    EXPECT_FALSE(server->exists(code));
    EXPECT_EQ(startup.scalar("SELECT COUNT(*) FROM tblCompany").toInt(), 0);
}

// Opening entries belong to the day before the year begins. With a start of 1 April 2024 they must
// all move to 31 March 2024, while other entries keep their dates.
TEST_P(CompanyWindowTest, EditMovesEveryOpeningEntryInOneGo)
{
    addItem(1);
    postVoucher("Opening", 3, 0, 500, 1);
    postVoucher("Sales", 100, 1, 50, 2);
    // The stock history knows opening stock under three spellings, and each gets a row so that
    // none can be left out of the move.
    for (const char* kind : {"Opening", "OpeningStock", "Opening Stock"})
        postStock(kind, 1, 1, 1, QString("B-%1").arg(kind), 5, 0);
    postStock("Sales", 2, 2, 1, "B-Opening", 1, 0);
    // The earliest sales voucher is one day before the earliest sales stock row, so the expected 5
    // April shows that vouchers are looked at as well as stock.
    db.exec("UPDATE tblVoucher SET TrDate = ? WHERE TrType = 'Sales'", {QDate(2024, 4, 5)});
    db.exec("UPDATE tblStockHistory SET VchDate = ? WHERE VchType = 'Sales'", {QDate(2024, 4, 6)});
    EXPECT_EQ(companies::GetLeastStartDate(db), QDate(2024, 4, 5));

    gLogin().gApp = dbName;
    gLogin().gCompanyDb = dbName;
    // QPointer turns null when its window is destroyed, so it never points at a window that is
    // gone.
    QPointer<frmCompanySettings> w = new frmCompanySettings;
    w->LoadWindow(false);
    w->show();
    auto* state = w->findChild<QComboBox*>("cboState");
    w->findChild<QLineEdit*>("txtNam")->setText("Test Traders");
    w->findChild<QLineEdit*>("txtKgst")->setText("32ABCDE1234F1Z5");
    w->findChild<QDateEdit*>("dtpFystart")->setDate(QDate(2024, 4, 1));
    w->findChild<QDateEdit*>("dtpFyEnd")->setDate(QDate(2025, 3, 31));
    // No state: refused first, nothing written.
    state->setCurrentIndex(-1);
    EXPECT_FALSE(w->cmdSubmit_Click());
    EXPECT_EQ(prompts->last(), companies::requiredText());
    EXPECT_EQ(count("tblVoucher", "TrType = 'Opening' AND TrDate = ?", {QDate(2024, 3, 31)}), 0);

    // Chosen by the state's code, 32, and not by its place in the list.
    state->setCurrentIndex(state->findData(32));
    ASSERT_TRUE(w->cmdSubmit_Click()) << prompts->last().toStdString();
    EXPECT_EQ(count("tblVoucher", "TrType = 'Opening' AND TrDate <> ?", {QDate(2024, 3, 31)}), 0);
    // The count of zero above would also hold if the opening entries had been deleted, so this
    // makes sure that they still exist.
    EXPECT_GT(count("tblVoucher", "TrType = 'Opening'"), 0);
    // One row for each of the three spellings.
    EXPECT_EQ(count("tblStockHistory", "VchType IN ('Opening', 'OpeningStock', 'Opening Stock') AND VchDate = ?",
                    {QDate(2024, 3, 31)}),
              3);
    EXPECT_EQ(count("tblStockHistory", "VchType = 'Sales' AND VchDate = ?", {QDate(2024, 4, 6)}), 1);
    const auto rec = companies::load(db);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->stateId, 32);
    EXPECT_EQ(rec->gstin, "32ABCDE1234F1Z5");
    // The GSTIN is stored twice, in the company's record and in the settings under the company's
    // database name, and both must follow the edit.
    EXPECT_EQ(ui::Registry::get(dbName, "Settings", "MYGSTIN"), "32ABCDE1234F1Z5");
    EXPECT_EQ(count("tbluserLogs", "Action = 'Company Settings changed'"), 1);

    // A start after the earliest document is refused.
    companies::Record late = *rec;
    // The year is moved as a whole, to 10 April 2024 up to 9 April 2025, so only its start is
    // wrong: it comes after the voucher of 5 April. The message names that date.
    late.fyStart = QDate(2024, 4, 10);
    late.fyEnd = QDate(2025, 4, 9);
    EXPECT_EQ(companies::saveEdit(db, late), companies::tooLateText(QDate(2024, 4, 5)));
    EXPECT_EQ(companies::load(db)->fyStart, QDate(2024, 4, 1));
}

TEST_P(CompanyWindowTest, DeletionBacksUpFirstAndSparesTheOpenCompany)
{
    const QString code = testsupport::uniqueDbName("E").toUpper();
    made << code;
    ASSERT_TRUE(companies::NewCompany(startup, modelName, code, "Old Year", QDate(2023, 4, 1), QDate(2024, 3, 31)).ok);
    {
        // Puts a row in the company that the model does not get, to recognise the restored data
        // by. The connection is closed again, since the company is dropped later.
        db::Database old = server->open(code);
        old.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (50, 'Kept in the backup')");
        old.close();
    }
    gLogin().gCompanyDb = dbName;
    // The open company has to be listed as well, which makes three rows: SHOP, the old year and
    // this one.
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, ApplicationID, ACTIVE) "
                 "VALUES (20, ?, 'Open One', 'Varnok36', 6, '1')",
                 {dbName});

    // In the window: the wrong password, then a No, change nothing.
    QPointer<frmDeleteCompany> w = new frmDeleteCompany;
    auto* list = w->findChild<QTreeWidget*>("lvwCompanyList");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Column 1 of the list holds the code. value(0) gives null if nothing is found, which the next
    // check reports.
    QTreeWidgetItem* item = list->findItems(code, Qt::MatchExactly, 1).value(0);
    ASSERT_NE(item, nullptr);
    list->setCurrentItem(item);
    prompts->expectInput("Please type your password", "guess");
    EXPECT_FALSE(w->cmdDelete_Click());
    EXPECT_EQ(prompts->last(), "Please verify admin password");
    // The password is right this time, so the question follows, and its No must also leave the
    // database in place.
    prompts->expectInput("Please type your password", kPassword);
    prompts->expect("Are you sure to proceed", ui::No);
    EXPECT_FALSE(w->cmdDelete_Click());
    EXPECT_TRUE(server->exists(code));

    // The open company is refused.
    const QString folder = tmp->filePath("Backups");
    // Calls the deletion directly and not through the window, so the refusal is shown to come from
    // the function itself.
    auto r = deletion::deleteCompany(startup, db, dbName, dbName, folder);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, deletion::openCompanyText());
    EXPECT_TRUE(server->exists(dbName));

    // Another one: backed up, dropped, unlisted; the backup restores it.
    prompts->expectInput("Please type your password", kPassword);
    prompts->expect("Are you sure to proceed", ui::Yes);
    ASSERT_TRUE(w->cmdDelete_Click()) << prompts->last().toStdString();
    prompts->verifyAllShown();
    EXPECT_FALSE(server->exists(code));
    EXPECT_EQ(startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {code}).toInt(), 0);
    EXPECT_EQ(list->topLevelItemCount(), 2);
    // The text must match the log entry letter for letter, spelling included.
    EXPECT_EQ(count("tbluserLogs", "Action = ?", {"Deteled Company " + code}), 1);
    QStringList files = QDir(backup::defaultBackupFolder()).entryList({code + "_*.bak"});
    // Exactly one file: the two attempts that were stopped in the window made no backup.
    ASSERT_EQ(files.size(), 1);
    // Restored under the old code, which is still in made, so TearDown drops this database too.
    server->restoreFrom(QDir(backup::defaultBackupFolder()).filePath(files[0]), code);
    db::Database back = server->open(code);
    EXPECT_EQ(db::toText(back.scalar("SELECT Category FROM tblCategories WHERE CategoryID = 50")), "Kept in the backup");
    back.close();
    delete w;
}

VARNOK_DB_TEST(CompanyWindowTest);
