// Backup and restore of company databases on both engines, the checks of a
// backup file before a restore, and the company copy.

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupProgram.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "support/DbTest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <map>

namespace {

// Every table's rows as sorted texts: equal snapshots mean equal content.
std::map<QString, QStringList> snapshot(const db::Database& d) {
    std::map<QString, QStringList> out;
    for (const QString& t : d.dialect().tables(d)) {
        QStringList rows;
        for (const db::Row& r : d.rows("SELECT * FROM " + t)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) {
                const QVariant v = r[i];
                cells << (v.isNull() ? QStringLiteral("<NULL>") : v.toString());
            }
            rows << cells.join(QChar(0x1f));
        }
        rows.sort();
        out[t.toLower()] = rows;
    }
    return out;
}

} // namespace

class BackupRestoreTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // Some data in the tables a shop fills first.
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (?, ?, ?)", {1, "CIPLA", "CPL"});
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, mnfID) VALUES (?, ?, ?, ?, ?, ?)",
                {1, "DOLO650", "DOLO 650 TAB", 30.5, 27.23, 1});
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, mnfID) VALUES (?, ?, ?, ?, ?, ?)",
                {2, "CROCIN", "CROCIN 'ADVANCE'", 25.0, 22.32, 1});
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty) VALUES (?, ?, ?, ?, ?)",
                {1, 1, "B1", QDate(2026, 5, 31), 10.0});
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)", {1, 1, "Sales", QDate(2024, 1, 13), 1, 2, 100.25, 0.0});
        db.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)", {"NOKAMT", "2"});
        file = tmp->filePath("backups/" + dbName + ".bak");
    }
    void closeCompany() {
        db.close();
        gLogin().gAdoConnection.close();
    }
    QString file;
};

TEST_P(BackupRestoreTest, BackupDropRestoreGivesIdenticalTables) {
    const auto before = snapshot(db);
    server->backupTo(dbName, file);
    ASSERT_TRUE(QFileInfo(file).isFile());
    EXPECT_FALSE(QFileInfo::exists(file + ".part"));

    closeCompany();
    server->drop(dbName);
    ASSERT_FALSE(server->exists(dbName));

    server->restoreFrom(file, dbName, backup::companyTables());
    db = server->open(dbName);
    const auto after = snapshot(db);
    EXPECT_EQ(before.size(), after.size());
    for (const auto& [table, rows] : before) {
        ASSERT_TRUE(after.count(table)) << table.toStdString();
        EXPECT_EQ(rows, after.at(table)) << table.toStdString();
    }
    // The restored database works: new ids follow on.
    EXPECT_EQ(db.nextId("tblItemMaster", "ItemID"), 3);
    // No temporary database is left behind (a PostgreSQL server is shared by
    // tests running at once, so only the private SQLite folder can be checked).
    if (!isPg()) {
        for (const QString& n : server->list()) EXPECT_FALSE(n.startsWith("vkrst_") || n.startsWith("vkold_"));
    }
}

TEST_P(BackupRestoreTest, RestoreReplacesAnExistingDatabase) {
    server->backupTo(dbName, file);
    db.exec("DELETE FROM tblItemMaster");
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (?, ?)", {2, "LATER"});
    closeCompany();

    server->restoreFrom(file, dbName, backup::companyTables());
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 2);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblManufacturers")), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT ItemName FROM tblItemMaster WHERE ItemID = 2")), "CROCIN 'ADVANCE'");
}

TEST_P(BackupRestoreTest, BadBackupFilesAreRefusedWithoutTouchingTheDatabase) {
    server->backupTo(dbName, file);
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    auto write = [&](const QString& name, const QByteArray& content) {
        const QString p = tmp->filePath(name);
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        f.close();
        return p;
    };
    // A backup of a database that is not a company database.
    const QString other = testsupport::uniqueDbName("vkother");
    server->create(other);
    {
        db::Database o = server->open(other);
        o.exec("CREATE TABLE tblNotes (Id INTEGER)");
        o.close();
    }
    const QString otherFile = tmp->filePath("other.bak");
    server->backupTo(other, otherFile);
    server->drop(other);

    struct Case { const char* what; QString path; const char* message; };
    const std::vector<Case> cases = {
        {"missing", tmp->filePath("nothing.bak"), "was not found"},
        {"empty", write("empty.bak", {}), "is not a Varnok backup"},
        {"text", write("text.bak", "hello, this is no backup\n"), "is not a Varnok backup"},
        {"truncated", write("cut.bak", bytes.left(bytes.size() / 2 + 7)), ""},
        {"other database", otherFile, "is not a backup of a company database"},
    };
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (?, ?)", {3, "AFTER BACKUP"});
    const auto before = snapshot(db);
    closeCompany();
    for (const Case& c : cases) {
        try {
            server->restoreFrom(c.path, dbName, backup::companyTables());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains(c.message)) << c.what << ": " << e.text().toStdString();
        }
    }
    db = server->open(dbName);
    EXPECT_EQ(snapshot(db), before);
    if (!isPg()) {
        for (const QString& n : server->list()) EXPECT_FALSE(n.startsWith("vkrst_")) << n.toStdString();
    }

    // A backup is never written over a database file.
    if (!isPg()) {
        EXPECT_THROW(server->backupTo(dbName, server->sqliteFile("SHOP")), db::DbError);
    }
}

TEST_P(BackupRestoreTest, CopyGivesAnIdenticalDatabaseAndRefusesBadNames) {
    const QString copy = testsupport::uniqueDbName("vkcopy");
    const auto before = snapshot(db);
    // The current company stays open, as at the year end; the source name comes in capitals.
    ASSERT_TRUE(mdlMain::BackupRestoreDatabase(db, dbName.toUpper(), copy, ""));
    {
        db::Database c = server->open(copy);
        EXPECT_EQ(snapshot(c), before);
        c.close();
    }
    // An existing database is never replaced.
    EXPECT_FALSE(mdlMain::BackupRestoreDatabase(db, dbName, copy, ""));
    EXPECT_TRUE(prompts->last().contains("already exists"));
    server->drop(copy);

    for (const QString& bad : {QStringLiteral("SHOP'X"), QStringLiteral("SHOP;DROP"), QString(51, 'A'),
                               QString()}) {
        prompts->clear();
        EXPECT_FALSE(mdlMain::BackupRestoreDatabase(db, dbName, bad, ""));
        EXPECT_TRUE(prompts->last().contains("is not valid")) << prompts->last().toStdString();
    }
    EXPECT_FALSE(mdlMain::BackupRestoreDatabase(db, "NOSUCHDB", copy, ""));
    EXPECT_TRUE(prompts->last().contains("does not exist"));
    EXPECT_FALSE(server->exists(copy));
}

TEST_P(BackupRestoreTest, AutomaticModeWritesIntoTheFolderAndRecordsTheDay) {
    const QString folder = tmp->filePath("auto");
    QDir().mkpath(folder);
    backup::ProgramRequest r;
    r.server = server->config().description();
    r.database = dbName;
    r.mode = backup::ProgramMode::Automatic;
    r.folder = folder;
    const backup::ProgramResult res = backup::runBackupProgram(r);
    ASSERT_TRUE(res.ok) << res.message.toStdString();
    EXPECT_TRUE(QFileInfo(res.file).isFile());
    EXPECT_EQ(QFileInfo(res.file).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(db::toText(db.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?", {"backupdate"})),
              Dates::shortDate(QDate::currentDate()));

    r.folder = tmp->filePath("missing");
    EXPECT_FALSE(backup::runBackupProgram(r).ok);
}

TEST_P(BackupRestoreTest, BackupProgramRunsBackupAndRestore) {
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath("varnokbackup");
    if (!QFileInfo(program).isExecutable()) GTEST_SKIP() << "varnokbackup is not built";
    const QStringList common{"--quiet", "--server", server->config().description(), "--database", dbName,
                             "--data-folder", tmp->path(), "--file", file};
    auto run = [&](const QString& mode, QString* out) {
        QProcess p;
        p.start(program, QStringList(common) << "--mode" << mode);
        p.waitForFinished(120000);
        *out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    ASSERT_EQ(run("1", &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Backup of " + dbName + " completed"));
    db.exec("DELETE FROM tblItemMaster");
    closeCompany();
    ASSERT_EQ(run("0", &out), 0) << out.toStdString();
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 2);

    QProcess p;
    p.start(program, {"--quiet", "--server", "local", "--database", "BAD;NAME", "--mode", "1"});
    p.waitForFinished(60000);
    EXPECT_EQ(p.exitCode(), 2);
}

// A damaged backup (one flipped bit anywhere, or a cut) is refused by its
// checksum before anything is replaced.
TEST_P(BackupRestoreTest, EveryBackupCarriesAChecksumTheRestoreVerifies) {
    server->backupTo(dbName, file);
    QFile whole(file);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    ASSERT_GT(bytes.size(), 4096);
    EXPECT_TRUE(bytes.contains("VARNOK-BACKUP-SHA256"));
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (?, ?)", {7, "AFTER BACKUP"});
    const auto before = snapshot(db);
    closeCompany();

    struct Case { const char* what; qint64 at; };   // where one bit flips
    const Case cases[] = {{"header", 40}, {"middle", bytes.size() / 2}, {"last page", bytes.size() - 200},
                          {"checksum", bytes.size() - 50}};
    for (const Case& c : cases) {
        QByteArray damaged = bytes;
        damaged[int(c.at)] = char(damaged[int(c.at)] ^ 0x08);
        const QString p = tmp->filePath(QStringLiteral("damaged_%1.bak").arg(c.at));
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
        f.close();
        try {
            server->restoreFrom(p, dbName, backup::companyTables());
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.text().contains("damaged")) << c.what << ": " << e.text().toStdString();
        }
        EXPECT_THROW(server->checkBackup(p), db::DbError) << c.what;
    }
    db = server->open(dbName);
    EXPECT_EQ(snapshot(db), before);
    db.close();
    // The undamaged file restores.
    server->checkBackup(file, backup::companyTables());
    server->restoreFrom(file, dbName, backup::companyTables());
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblManufacturers WHERE MnfID = 7")), 0);
}

// Company codes: the whole text is checked, and the server's own databases are
// never a company.
TEST_P(BackupRestoreTest, ReservedAndBadlyEndedNamesAreRefused) {
    server->backupTo(dbName, file);
    const QString bad[] = {"template0", "template1", "TEMPLATE1", "postgres", "SHOP\n", "SHOP\r\n",
                           "\nSHOP", "vkrst_20240101000000_abcd", "vkold_x"};
    for (const QString& name : bad) {
        EXPECT_FALSE(db::isValidCompanyCode(name)) << name.toStdString();
        prompts->clear();
        EXPECT_FALSE(mdlMain::BackupRestoreDatabase(db, dbName, name, ""));
        EXPECT_FALSE(prompts->last().isEmpty());
        backup::ProgramRequest r;
        QString error;
        EXPECT_FALSE(backup::parseProgramArguments({"--server", "local", "--mode", "0", "--database", name,
                                                    "--file", file}, &r, &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    for (const QString& name : {QStringLiteral("template1"), QStringLiteral("postgres"), QStringLiteral("SHOP\n")})
        EXPECT_THROW(server->restoreFrom(file, name, backup::companyTables()), db::DbError) << name.toStdString();
    EXPECT_FALSE(db::isValidDatabaseName("SHOP\n"));
    EXPECT_TRUE(db::isValidCompanyCode("SHOP_2024"));
}

// A backup file name that starts with ":" is an ordinary file of the current
// folder (not one of the program's built-in resources).
TEST_P(BackupRestoreTest, FileNamesStartingWithAColonAreOrdinaryFiles) {
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tmp->path()));
    const QString name = ":shop.bak";
    server->backupTo(dbName, name);
    EXPECT_TRUE(QFileInfo(tmp->filePath("./" + name)).isFile());
    db.exec("DELETE FROM tblItemMaster");
    closeCompany();
    server->restoreFrom(name, dbName, backup::companyTables());
    backup::ProgramRequest r;
    QString error;
    ASSERT_TRUE(backup::parseProgramArguments({"--server", "local", "--mode", "1", "--database", "SHOP",
                                               "--file", name}, &r, &error)) << error.toStdString();
    EXPECT_FALSE(r.file.startsWith(':'));
    QDir::setCurrent(old);
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 2);
}

// What an interrupted restore leaves behind never shows in the list and goes
// at the next start once it is old enough.
TEST_P(BackupRestoreTest, LeftoversOfInterruptedRestoresAreRemoved) {
    // By a session of its own (the backup program), and through a connection
    // the caller holds to another database of the server (the login's startup
    // connection), which then opens none.
    struct Case {
        const char* name;
        bool through;
    };
    for (const Case& c : {Case{"own session", false}, Case{"through the caller's connection", true}}) {
        SCOPED_TRACE(c.name);
        const QString stale = "vkrst_20000101000000_" + testsupport::uniqueDbName("x").right(8).replace('_', 'x');
        const QString fresh = "vkrst_" + QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmss") + "_" +
                              testsupport::uniqueDbName("y").right(8).replace('_', 'y');
        // Another test process logging in may remove the stale copy the moment
        // it exists: on PostgreSQL it is made without connecting to it.
        if (isPg())
            db.exec("CREATE DATABASE \"" + stale + "\" TEMPLATE template0");
        else
            server->create(stale);
        server->create(fresh);
        QString part;
        if (!isPg()) {
            part = server->sqliteFile(stale) + "x.part";
            QFile f(part);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("half a copy");
            f.close();
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
            f.close();
        }
        const QStringList listed = server->list();
        EXPECT_FALSE(listed.contains(stale));
        EXPECT_FALSE(listed.contains(fresh));
        EXPECT_TRUE(listed.contains(dbName));

        // Another test process logging in to the same server at this moment may
        // remove the stale copy first, so the count of this call is not checked.
        const qint64 opened = db::connectionsOpened();
        if (c.through)
            server->removeLeftovers(db);
        else
            server->removeLeftovers();
        if (c.through) {
            EXPECT_EQ(db::connectionsOpened(), opened);
        }
        EXPECT_FALSE(server->exists(stale));
        EXPECT_TRUE(server->exists(fresh));   // a restore may still be working on it
        if (!isPg()) {
            EXPECT_FALSE(QFileInfo::exists(part));
        }
        EXPECT_TRUE(server->exists(dbName));
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 2);   // the connection still serves
        server->drop(fresh);
    }
}

// A PostgreSQL restore renames both databases in one transaction: a failure
// of the second rename leaves the old company database under its name.
TEST_P(BackupRestoreTest, TheSwapOfARestoreIsOneStep) {
    server->backupTo(dbName, file);
    closeCompany();
    // The source is missing: nothing may happen to the target.
    EXPECT_THROW(server->replace(dbName, "vkrst_20000101000000_nothere1"), db::DbError);
    EXPECT_TRUE(server->exists(dbName));
    // A target held open by another connection: refused, both kept.
    const QString other = testsupport::uniqueDbName("vkswap");
    server->create(other);
    {
        db::Database holder = server->open(dbName);
        EXPECT_THROW(server->replace(dbName, other), db::DbError);
        EXPECT_TRUE(server->exists(dbName));
        EXPECT_TRUE(server->exists(other));
    }
    server->drop(other);
    server->restoreFrom(file, dbName, backup::companyTables());
    db = server->open(dbName);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 2);
}

VARNOK_DB_TEST(BackupRestoreTest);
