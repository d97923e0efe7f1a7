// Backup and restore of company databases on both engines, the checks of a
// backup file before a restore, and the company copy.

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupProgram.h"
#include "core/db/Dialect.h"
#include "support/DbTest.h"

#include <QCoreApplication>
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
    if (!isPg())
        for (const QString& n : server->list()) EXPECT_FALSE(n.startsWith("vkrst_") || n.startsWith("vkold_"));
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
    if (!isPg())
        for (const QString& n : server->list()) EXPECT_FALSE(n.startsWith("vkrst_")) << n.toStdString();

    // A backup is never written over a database file.
    if (!isPg()) EXPECT_THROW(server->backupTo(dbName, server->sqliteFile("SHOP")), db::DbError);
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

VARNOK_DB_TEST(BackupRestoreTest);
