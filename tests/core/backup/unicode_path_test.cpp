// Letters outside ASCII in any folder or file name: the first run, a backup
// and a restore work there as anywhere else.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupProgram.h"
#include "core/provision/Provision.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFileInfo>

class UnicodePathTest : public DbTest {};

TEST_P(UnicodePathTest, FirstRunBackupAndRestoreInAFolderWithAnyLetters) {
    const QString folders[] = {QString::fromUtf8("Café é"), QString::fromUtf8("दुकान"),
                               QString::fromUtf8("💊 store")};
    int n = 0;
    for (const QString& name : folders) {
        SCOPED_TRACE(name.toStdString());
        const QString home = tmp->filePath(name + "/" + QString::fromUtf8("Varnok é"));
        ASSERT_TRUE(QDir().mkpath(home));
        AppPaths::setDataFolder(home);
        gLogin().gBlnServer = true;
        gLogin().gServerName = "local";

        // The first run of a default install whose data folder lies there.
        const db::DatabaseServer local(isPg() ? server->config() : db::ServerConfig::sqlite());
        if (!isPg()) {
            ASSERT_TRUE(local.config().sqliteFolder().startsWith(home));
        }
        provision::DatabaseNames names;
        ++n;
        if (isPg())
            names = {testsupport::uniqueDbName("vkus"), testsupport::uniqueDbName("vkum"),
                     testsupport::uniqueDbName("vkud")};
        ASSERT_TRUE(provision::FirstRun(local, {}, names)) << prompts->last().toStdString();
        EXPECT_TRUE(provision::isProvisioned());
        EXPECT_TRUE(local.exists(names.demo));

        // A backup into, and a restore from, a file named with such letters.
        const QString file = QDir(home).filePath(QString::fromUtf8("बैकअप 💊 é %1.bak").arg(n));
        local.backupTo(names.demo, file);
        ASSERT_TRUE(QFileInfo(file).isFile());
        {
            db::Database d = local.open(names.demo);
            d.exec("DELETE FROM tblItemMaster");
        }
        local.restoreFrom(file, names.demo, backup::companyTables());
        {
            db::Database d = local.open(names.demo);
            EXPECT_EQ(db::toInt(d.scalar("SELECT COUNT(*) FROM tblItemMaster")), 5);
        }
        // The backup program's own work, the same way.
        backup::ProgramRequest r;
        r.server = local.config().description();
        r.database = names.demo;
        r.mode = backup::ProgramMode::Automatic;
        r.folder = QDir(home).filePath(QString::fromUtf8("बैकअप"));
        QDir().mkpath(r.folder);
        const backup::ProgramResult res = backup::runBackupProgram(r);
        EXPECT_TRUE(res.ok) << res.message.toStdString();
        EXPECT_TRUE(QFileInfo(res.file).isFile());
        if (isPg())
            for (const QString& db : {names.startup, names.model, names.demo}) local.drop(db);
    }
    EXPECT_TRUE(prompts->shown().empty()) << prompts->last().toStdString();
}

VARNOK_DB_TEST(UnicodePathTest);
