/*
 * Starts the separate backup program for manual, exit-time and scheduled backups and for restores,
 * and copies one database to another on the server. The launching paths meet in
 * startBackupProgram, which checks that the program file exists, takes its arguments from
 * backupProgramArguments and passes both to a replaceable launcher. The program runs detached, so
 * a successful start says nothing about how the backup or restore ends. BackupRestoreDatabase
 * launches nothing and works through DatabaseServer instead. Helpers report failure by throwing,
 * and the entry points catch it; all but StartBackupAtExit then show the text.
 */
#include "core/backup/Backup.h"

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/DatabaseServer.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace backup {

namespace {

bool defaultLauncher(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                     QString* error) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessEnvironment(env);
    // Detached, the child outlives this process, which a backup at exit and a restore with the
    // application closed both depend on.
    if (!p.startDetached()) {
        if (error) *error = p.errorString();
        return false;
    }
    return true;
}

// Returned by reference, so that setLauncher replaces the same object every later start uses. The
// static is built on first use.
Launcher& launcher() {
    static Launcher l = defaultLauncher;
    return l;
}

// Starts the backup program; throws its error text when it cannot be started.
void startBackupProgram(const QString& mode, const QString& folder = {}) {
    const QString program = backupProgramPath();
    // Reached with the file missing when a restore or a scheduled backup asks; the manual and exit
    // paths test for it first and return silently.
    if (!QFileInfo(program).isFile())
        throw std::runtime_error(QStringLiteral("File not found: %1")
                                     .arg(QDir::toNativeSeparators(program)).toStdString());
    QProcessEnvironment env;
    const QStringList args = backupProgramArguments(mode, folder, &env);
    QString error;
    if (!launcher()(program, args, env, &error))
        throw std::runtime_error(QStringLiteral("%1 could not be started: %2")
                                     .arg(QDir::toNativeSeparators(program), error).toStdString());
}

// The folder the maker's backup manager left behind.
void removeSqlBk() {
    QDir dir(QDir(AppPaths::dataFolder()).filePath("sqlBk"));
    if (dir.exists()) dir.removeRecursively();
}

QString errorText(const std::exception& e) {
    if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->text();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

QString defaultBackupFolder() { return QDir(AppPaths::dataFolder()).filePath("Backups"); }

QString backupProgramPath() {
#ifdef Q_OS_WIN
    return QDir(AppPaths::programFolder()).filePath("varnokbackup.exe");
#else
    return QDir(AppPaths::programFolder()).filePath("varnokbackup");
#endif
}

QStringList companyTables() {
    return {"tblAppSettings", "tblLedger",       "tblItemMaster",
            "tblStock",       "tblStockHistory", "tblVoucher"};
}

// Counts whole days between the dates: with an interval of 7, a backup on the 1st is not due on
// the 7th (6 days) but is on the 8th. Zero or less switches backups off. A date that cannot be
// read counts as due, while an application date before the last backup gives a negative count and
// is not due.
bool isBackupDue(int intervalDays, const QString& backupDateText, const QDate& appDate) {
    if (intervalDays <= 0) return false;
    const QDate last = Dates::parse(backupDateText);
    if (!last.isValid() || !appDate.isValid()) return true;
    return last.daysTo(appDate) >= intervalDays;
}

// An empty launcher puts the default one back, so the stored function can always be called.
void setLauncher(Launcher l) { launcher() = l ? std::move(l) : Launcher(defaultLauncher); }

QStringList backupProgramArguments(const QString& mode, const QString& folder, QProcessEnvironment* env) {
    // An open company connection decides the server; without one, the settings come from the
    // server name of the login.
    const db::ServerConfig cfg = companyDb().isOpen()
                                     ? companyDb().server()
                                     : db::ServerConfig::fromDescription(gLogin().gServerName);
    if (env) {
        *env = QProcessEnvironment::systemEnvironment();
        // PostgreSQL's client library reads the password from this variable, so it needs no
        // argument of its own. With no password set, whatever the system environment holds stays
        // in place.
        if (!cfg.password.isEmpty()) env->insert("PGPASSWORD", cfg.password);
    }
    QStringList args{"--server", cfg.description(), "--mode", mode, "--database", gLogin().gCompanyDb,
                     "--data-folder", AppPaths::dataFolder()};
    if (!folder.isEmpty()) args << "--folder" << folder;
    return args;
}

void mnurunbackupZ_Click() {
    try {
        if (!mdlControlManager::CheckPermission(5, "Backup Database")) return;
        if (!gLogin().gBlnServer) {
            ui::msgBox("Unable to backup from Client System", ui::Ok, ui::Icon::Critical);
            return;
        }
        if (!QFileInfo(backupProgramPath()).isFile()) return;
        startBackupProgram("1");
        removeSqlBk();
    } catch (const std::exception& e) {
        ui::msgBox(errorText(e), ui::Ok, ui::Icon::Warning);
    }
}

// True means only that the restore program was started; a refused right, an answer other than Yes
// and a failed start all give false.
bool mnucompactZ_Click() {
    try {
        // Whatever menu offered it: a restore replaces the whole company
        // database, for the ADMIN group only.
        if (!shell::checkRights(5, "Restore Database", true)) return false;
        if (ui::msgBox("Restore operation requires to close the application in Server and all client "
                       "systems. Click Yes after closing client systems",
                       ui::YesNo, ui::Icon::Question) != ui::Yes)
            return false;
        startBackupProgram("0");
        removeSqlBk();
        return true;
    } catch (const std::exception& e) {
        ui::msgBox(errorText(e), ui::Ok, ui::Icon::Information);
        return false;
    }
}

void StartBackupAtExit() {
    try {
        if (!QFileInfo(backupProgramPath()).isFile()) return;
        QString folder = mdlMain::AppSetting(kFolderKey, false, defaultBackupFolder());
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir()) {
            folder = defaultBackupFolder();
            QDir().mkpath(folder);
        }
        startBackupProgram("auto", folder);
    } catch (const std::exception&) {
    }
}

} // namespace backup

namespace mdlConnection {

void RunScheduledBackup() {
    const LoginState& login = gLogin();
    if (!login.gBlnServer) return;
    // The setting is trimmed and put in capitals before the comparison, so the constant has to be
    // in capitals to match.
    if (login.gServerName.trimmed().toUpper() == backup::kNoAutoBackupServer) return;
    try {
        // Val and CLng turn free text into days: "7 days" gives 7, "abc" gives 0, and "0.5" rounds
        // half to even to 0, which leaves the schedule off.
        const int interval =
            int(Numbers::CLng(Numbers::Val(mdlMain::AppSetting(backup::kIntervalKey, false, "0"))));
        if (interval <= 0) return;
        const QString last = mdlMain::AppSetting(backup::kBackupDateKey, false, backup::kDefaultBackupDate);
        if (!backup::isBackupDue(interval, last, login.gAppDate)) return;

        QString folder = mdlMain::AppSetting(backup::kFolderKey, false, backup::defaultBackupFolder());
        if (folder.trimmed().isEmpty()) folder = backup::defaultBackupFolder();
        if (!QFileInfo(folder).isDir()) folder = backup::defaultBackupFolder();
        // Tested again because the default folder may be missing too; unlike the exit path, this
        // one does not create it.
        if (QFileInfo(folder).isDir()) {
            backup::startBackupProgram("auto", folder);
            return;
        }
        ui::msgBox("Backup folder not found", ui::Ok, ui::Icon::Information);
    } catch (const std::exception& e) {
        ui::msgBox(backup::errorText(e), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace mdlConnection

namespace mdlMain {

bool BackupRestoreDatabase(const db::Database& connection, const QString& sourceDb, const QString& newDb,
                           const QString& dataFolder) {
    Q_UNUSED(dataFolder);
    auto fail = [](const QString& text) {
        ui::msgBox(text, ui::Ok);
        return false;
    };
    for (const QString& name : {sourceDb, newDb}) {
        if (!db::isValidCompanyCode(name)) return fail(db::companyCodeError(name));
    }
    try {
        const db::DatabaseServer server(connection.server());
        // Names are compared without regard to letter case (callers pass the
        // source in capitals).
        const QStringList existing = server.list();
        // Gives back the server's own spelling, or an empty text when there is no match. The
        // activity query below compares names exactly, so it needs that spelling rather than the
        // caller's.
        auto find = [&](const QString& name) {
            for (const QString& n : existing)
                if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
            return QString();
        };
        const QString source = find(sourceDb);
        if (source.isEmpty()) return fail(QStringLiteral("Database %1 does not exist.").arg(sourceDb));
        if (!find(newDb).isEmpty()) return fail(QStringLiteral("Database %1 already exists.").arg(find(newDb)));

        // PostgreSQL copies a database it can have to itself at once; one that
        // others have open (the current company at the year end) goes through
        // a backup file.
        bool direct = true;
        // This connection's own session counts too, so copying the database it is open on takes
        // the backup file route. SQLite, or a closed connection, copies directly without asking.
        if (!server.config().isSqlite() && connection.isOpen()) {
            direct = connection.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?", {source})
                         .toInt() == 0;
        }
        if (direct) {
            server.copy(source, newDb);
            return true;
        }
        const QString file = QDir(AppPaths::subFolder("NokTemp")).filePath(source + ".BAK");
        try {
            server.backupTo(source, file);
            server.restoreFrom(file, newDb);
        } catch (...) {
            // The temporary file is removed on failure as well as success; the rethrow then lets
            // the outer handler show the error.
            QFile::remove(file);
            throw;
        }
        QFile::remove(file);
        return true;
    } catch (const std::exception& e) {
        return fail(backup::errorText(e));
    }
}

} // namespace mdlMain
