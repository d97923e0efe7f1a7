// First-run provisioning: the three databases, the company list, dblog.txt,
// a second run that keeps what is there, and the company-list upkeep.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/provision/Provision.h"
#include "core/provision/frmInitialize.h"
#include "core/ui/Registry.h"
#include "support/DbTest.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

using namespace provision;

// Runs first-run provisioning against a real server, SQLite or PostgreSQL, and reads the outcome
// back from the databases it made. SetUp fills the global login and settles the database names,
// run() passes server, names and a step callback to FirstRun, and the tests then look into the
// results through count() or a connection of their own. The databases outlive a single run()
// within a test, so a test can change rows, remove the log file and run again to see what is kept
// and what is rebuilt. The last test needs no database and checks only the progress window.
class ProvisionTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip raised in the base SetUp only returns from the base function, so it has to be
        // asked for here before anything else is prepared.
        if (IsSkipped()) return;
        // AddApplicationField does nothing while this flag is false, and one test below turns it
        // off to show that. "local" in the next line is the name later expected in the registry
        // and in the data folder's path.
        gLogin().gBlnServer = true;
        gLogin().gServerName = "local";
        // SQLite has a private data folder: the real names. The PostgreSQL
        // server is shared, so the run there gets names of its own.
        if (isPg())
            names = {testsupport::uniqueDbName("vkst"), testsupport::uniqueDbName("vkmd"),
                     testsupport::uniqueDbName("vkdm")};
    }
    // server can still be null when SetUp skipped the test, hence the check. Only PostgreSQL needs
    // the drops.
    void TearDown() override {
        if (server && isPg()) {
            for (const QString& n : {names.startup, names.model, names.demo}) {
                // Each drop has its own catch, so one that fails, for instance because the test
                // never got as far as making that database, neither keeps the others from being
                // dropped nor the base TearDown from running.
                try { server->drop(n); } catch (...) {}
            }
        }
        DbTest::TearDown();
    }
    // The callback is always handed over but records only when the caller passes a vector. names
    // is read at the time of the call, so a test may change it beforehand.
    bool run(std::vector<std::pair<int, QString>>* steps = nullptr) {
        return FirstRun(*server, [&](int v, const QString& t) { if (steps) steps->push_back({v, t}); }, names);
    }
    // Opens and closes a connection on each call, so no session stays behind on a database that
    // TearDown will drop; PostgreSQL refuses a plain drop while someone is connected. It also
    // means the figure comes from stored data, not from a connection used for writing.
    qint64 count(const QString& dbname, const QString& sql, const db::Params& p = {}) {
        db::Database d = server->open(dbname);
        const qint64 n = db::toInt(d.scalar(sql, p));
        d.close();
        return n;
    }
    // On SQLite the default names stay as they are; on PostgreSQL SetUp replaces all three.
    DatabaseNames names;
};

TEST_P(ProvisionTest, FirstRunMakesTheThreeDatabasesAndTheLog) {
    // Guards the precondition: with a state left over from elsewhere, the later check that
    // provisioning is complete would prove nothing.
    ASSERT_FALSE(isProvisioned());
    std::vector<std::pair<int, QString>> steps;
    ASSERT_TRUE(run(&steps)) << prompts->last().toStdString();

    for (const QString& n : {names.startup, names.model, names.demo}) EXPECT_TRUE(server->exists(n)) << n.toStdString();

    db::Database startup = server->open(names.startup);
    const auto rows = startup.rows("SELECT CompanyID, CompanyCode, ApplicationID, ACTIVE, CompanyName, "
                                   "Application FROM tblCompany");
    // An ASSERT, because the lines below index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toInt(rows[0][0]), 6);
    EXPECT_EQ(db::toText(rows[0][1]), "VarnokDemo");
    EXPECT_EQ(db::toInt(rows[0][2]), 6);
    EXPECT_EQ(db::toText(rows[0][3]), "1");
    EXPECT_EQ(db::toText(rows[0][4]), "VarnokDemo");
    EXPECT_EQ(db::toText(rows[0][5]), "Varnok36");
    startup.close();

    // The demo company shows something; the model holds only the seeds.
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblItemMaster"), 5);
    // A salesman, so that orders can be saved in the demo company.
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblEmployeeMaster"), 1);
    // The demo items keep the item table's rules: sale rate = MRP, the discount
    // and percentage fields 0 (never NULL), pack at least 1.
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblItemMaster WHERE SRate = MRP AND Discount = 0 "
                                "AND SratePer = 0 AND MRPPer = 0 AND SRatePercentage = 0 AND Conversion >= 1 "
                                "AND PSTPER IS NOT NULL AND EOQ IS NOT NULL AND AddTaxTovalue = 0 "
                                "AND AddTaxTovalueSales = 0 AND FirstPoint = 0 AND IntLocal = 0 "
                                "AND LedgerID = 101 AND MRPTaxInclusive IS NOT NULL "
                                "AND RateInclusivePurchase IS NOT NULL"), 5);
    // Compared with the model rather than with a fixed number, since the seeds may hold customer
    // ledgers of their own: the demo must have exactly one more, and that count takes only those
    // in account group 10.
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblLedger WHERE GroupName = ? AND AccountGroupID = 10",
                    {"customer"}),
              count(names.model, "SELECT COUNT(*) FROM tblLedger WHERE GroupName = ?", {"customer"}) + 1);
    // The pattern asks for a manufacturer list that ends in ",-1", so at least one character
    // position before the comma is open and the -1 must be last.
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblLedger WHERE GroupName = ? AND AccountGroupID = 11 "
                                "AND MnfIds LIKE ?", {"SUPPLIER", "%,-1"}), 1);
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblCompanyMaster"), 1);
    EXPECT_EQ(count(names.model, "SELECT COUNT(*) FROM tblItemMaster"), 0);
    EXPECT_GT(count(names.model, "SELECT COUNT(*) FROM tblLedger"), 0);

    ASSERT_TRUE(isProvisioned());
    QFile log(firstRunLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString line = QString::fromLocal8Bit(log.readAll());
    EXPECT_TRUE(line.startsWith("Varnok DATABASE LOADED SUCCESSFULLY on")) << line.toStdString();
    EXPECT_TRUE(line.contains(" at ") && line.contains(" on system : ")) << line.toStdString();
    EXPECT_FALSE(line.contains('\n'));

    for (const QString& f : workingFolders()) EXPECT_TRUE(QFileInfo(f).isDir()) << f.toStdString();
    EXPECT_TRUE(QFileInfo(serverDataFolder("local")).isDir());
    EXPECT_EQ(ui::Registry::get("aNOK2011", "Settings", "SQLServerName"), "local");

    // The steps in order, ending at 100.
    ASSERT_FALSE(steps.empty());
    // Equal neighbours are allowed, as two steps may share one figure; only going backwards fails.
    // With 10, 10, 40 the test passes, with 10, 40, 30 it fails at i = 2.
    for (size_t i = 1; i < steps.size(); ++i) EXPECT_GE(steps[i].first, steps[i - 1].first);
    EXPECT_EQ(steps.front().second, "Varnak is setting up components for its first run.....");
    EXPECT_EQ(steps.back().first, 100);
    // A successful run asks and reports nothing through message boxes.
    EXPECT_TRUE(prompts->shown().empty());
}

// Changes made after the first run must survive the second: an added company, an edited rate, a
// deleted demo item and a row in another company's database. The demo starts with 5 items, one is
// deleted, so 4 afterwards shows that the demo is not seeded again.
TEST_P(ProvisionTest, SecondRunKeepsStartupListAndCompanyData) {
    ASSERT_TRUE(run());
    {
        db::Database startup = server->open(names.startup);
        // The fixture's own database is listed as company 7, so the second run meets a registered
        // company besides the demo.
        startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, ApplicationID, ACTIVE) "
                     "VALUES (?, ?, ?, ?, ?)", {7, dbName, "MY SHOP", 6, "1"});
        startup.close();
        db::Database demo = server->open(names.demo);
        demo.exec("UPDATE tblItemMaster SET SRate = ? WHERE ItemCode = ?", {99.5, "PARA500"});
        demo.exec("DELETE FROM tblItemMaster WHERE ItemCode = ?", {"ORS21"});
        demo.close();
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (?, ?)", {900, "KEEP ME"});
    }
    // QFile::remove returns false for a file that is not there, so this also confirms that the
    // first run wrote the log.
    ASSERT_TRUE(QFile::remove(firstRunLogFile()));

    ASSERT_TRUE(run()) << prompts->last().toStdString();
    // Two rows: the demo as company 6 and the shop as company 7, neither doubled nor lost.
    EXPECT_EQ(count(names.startup, "SELECT COUNT(*) FROM tblCompany"), 2);
    EXPECT_EQ(count(names.startup, "SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {dbName}), 1);
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblItemMaster"), 4);
    EXPECT_EQ(count(names.demo, "SELECT COUNT(*) FROM tblItemMaster WHERE SRate = ?", {99.5}), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblManufacturers WHERE MnfID = 900")), 1);
    EXPECT_TRUE(server->exists(names.model));
    EXPECT_TRUE(isProvisioned());
}

// The opposite rule to the startup list and the demo: rows put into the model are lost, because it
// is made anew on each run. The loop at the end compares only with names derived from this run's
// three databases.
TEST_P(ProvisionTest, ModelIsRebuiltFromTheLayout) {
    ASSERT_TRUE(run());
    {
        db::Database model = server->open(names.model);
        model.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (?, ?)", {901, "STRAY"});
        model.close();
    }
    QFile::remove(firstRunLogFile());
    ASSERT_TRUE(run());
    EXPECT_EQ(count(names.model, "SELECT COUNT(*) FROM tblManufacturers WHERE MnfID = 901"), 0);
    // No temporary database is left behind.
    // No temporary database of this run is left behind (others may be running
    // on a shared PostgreSQL server at the same time).
    for (const QString& n : server->list())
        for (const QString& ours : {names.startup, names.model, names.demo})
            EXPECT_NE(n, "vkprov_" + ours.left(40));
}

// The bad name is the demo's, yet the startup database must not exist either, so all names have to
// be checked before the first database is made. TearDown tries to drop this name too and relies on
// its catch there.
TEST_P(ProvisionTest, BadNameStopsBeforeAnythingIsMade) {
    names.demo = "Demo';DROP";
    EXPECT_FALSE(run());
    EXPECT_TRUE(prompts->wasShown("is not valid: a company code may hold only letters"));
    EXPECT_FALSE(isProvisioned());
    EXPECT_FALSE(server->exists(names.startup));
}

// Three rows cover the states of ACTIVE: NULL and "x" both become "1", while "0" is a deliberate
// value and stays. The missing company 6 is listed again as the demo.
TEST_P(ProvisionTest, AddApplicationFieldListsTheDemoAgainAndActivatesRows) {
    ASSERT_TRUE(run());
    db::Database startup = server->open(names.startup);
    startup.exec("DELETE FROM tblCompany WHERE CompanyID = 6");
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, ApplicationID, ACTIVE) "
                 "VALUES (?, ?, ?, ?, ?)", {7, "SHOPA", "SHOP A", 6, QVariant()});
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, ApplicationID, ACTIVE) "
                 "VALUES (?, ?, ?, ?, ?)", {8, "SHOPB", "SHOP B", 6, "x"});
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, ApplicationID, ACTIVE) "
                 "VALUES (?, ?, ?, ?, ?)", {9, "SHOPC", "SHOP C", 6, "0"});

    // A client install changes nothing.
    gLogin().gBlnServer = false;
    AddApplicationField(startup);
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyID = 6")), 0);

    gLogin().gBlnServer = true;
    AddApplicationField(startup);
    EXPECT_EQ(db::toText(startup.scalar("SELECT CompanyCode FROM tblCompany WHERE CompanyID = 6")), "VarnokDemo");
    EXPECT_EQ(db::toText(startup.scalar("SELECT ACTIVE FROM tblCompany WHERE CompanyID = 7")), "1");
    EXPECT_EQ(db::toText(startup.scalar("SELECT ACTIVE FROM tblCompany WHERE CompanyID = 8")), "1");
    EXPECT_EQ(db::toText(startup.scalar("SELECT ACTIVE FROM tblCompany WHERE CompanyID = 9")), "0");

    // Running it again changes nothing more.
    AddApplicationField(startup);
    // Companies 6, 7, 8 and 9; a fifth row would mean the demo was added twice.
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany")), 4);
    startup.close();
}

// Company 6 is recognised by its id alone: a row with another code and name counts as present, so
// it is neither overwritten nor joined by a second one.
TEST_P(ProvisionTest, SetStartupDBKeepsAnExistingCompanySix) {
    ASSERT_TRUE(run());
    db::Database startup = server->open(names.startup);
    startup.exec("UPDATE tblCompany SET CompanyCode = ?, CompanyName = ? WHERE CompanyID = 6", {"SHOP6", "SHOP SIX"});
    SetStartupDB(startup);
    EXPECT_EQ(db::toText(startup.scalar("SELECT CompanyCode FROM tblCompany WHERE CompanyID = 6")), "SHOP6");
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany")), 1);
    startup.close();
}

VARNOK_DB_TEST(ProvisionTest);

class ProgressWindowTest : public UiTest {};

// The label and the bar are found by their object names, so renaming either in the window breaks
// this test.
TEST_F(ProgressWindowTest, ShowsCaptionAndBar) {
    frmInitialize w;
    w.show();
    w.setStep(55, "Varnak is Initializing Startup Database.....");
    auto* caption = w.findChild<QLabel*>("lblCAption");
    auto* bar = w.findChild<QProgressBar*>("prg");
    ASSERT_TRUE(caption && bar);
    EXPECT_EQ(caption->text(), "Varnak is Initializing Startup Database.....");
    EXPECT_EQ(bar->value(), 55);
    EXPECT_TRUE(caption->font().bold());
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // QProgressBar ignores a value outside its range, so the maximum has to be raised before 200
    // is set.
    w.setMaximum(400);
    w.setValue(200);
    EXPECT_EQ(bar->value(), 200);
    w.close();
}
