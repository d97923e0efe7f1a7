#pragma once
// Backups of company databases: the automatic backup at login, the logic of the
// main window's "Backup Database..." and "Restore Database" menu entries, and
// the company copy that new companies and the year-end roll-over use.
//
// Backups and restores themselves are made by the separate backup program
// (tools/varnokbackup, logic in BackupProgram.h), which this program starts with
// the server, the mode and the company database as arguments.

#include "core/db/Database.h"
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

namespace backup {

// Company-wide settings keys and their defaults.
inline const QString kIntervalKey = QStringLiteral("intBackupInterval");
inline const QString kBackupDateKey = QStringLiteral("BackupDate");
inline const QString kFolderKey = QStringLiteral("StrBackupString");
inline const QString kDefaultBackupDate = QStringLiteral("12/12/2000");
// The server name on which the automatic backup never runs.
inline const QString kNoAutoBackupServer = QStringLiteral("NOBACKUP");

// The program folder's "Backups" folder (under the data folder); not created here.
QString defaultBackupFolder();
// The backup program's path in the program folder.
QString backupProgramPath();
// Tables every company database holds; a restore refuses a file without them.
QStringList companyTables();

// True when the automatic backup is due: the days from the last backup date
// (BackupDate, any of the program's date forms) to the working date are at
// least the interval. A date that cannot be read counts as due; an interval of
// 0 or less never is.
bool isBackupDue(int intervalDays, const QString& backupDateText, const QDate& appDate);

// Starting another program. The default starts it detached; tests record calls.
// Returns false and sets *error when the program could not be started.
using Launcher = std::function<bool(const QString& program, const QStringList& args,
                                    const QProcessEnvironment& env, QString* error)>;
void setLauncher(Launcher launcher);   // an empty function restores the default

// Arguments for the backup program on the company connection: mode "1"
// (backup), "0" (restore) or "auto" (into `folder`). The server password, when
// the server setting holds one, goes into `env` (PGPASSWORD), never into the
// arguments.
QStringList backupProgramArguments(const QString& mode, const QString& folder,
                                   QProcessEnvironment* env);

// Menu "Backup Database...": rights check, refused on a client install, starts
// the backup program in backup mode.
void mnurunbackupZ_Click();
// Menu "Restore Database": rights check and a question, then starts the backup
// program in restore mode. Returns true when the program must now end (so that
// the company database is free for the restore); the main window then closes.
bool mnucompactZ_Click();

// The backup at exit (setting BLNAUTOBACKUP): starts the backup program to write
// a backup into the backup folder (StrBackupString, else the program folder's
// "Backups", made when missing). A missing program is skipped without a message.
void StartBackupAtExit();

} // namespace backup

namespace mdlConnection {
// The automatic backup at login (server install only): when the interval has
// passed since BackupDate, starts the backup program into the backup folder
// (StrBackupString, else the program folder's "Backups"); when neither folder
// exists shows "Backup folder not found". Errors are shown; the login goes on.
void RunScheduledBackup();
} // namespace mdlConnection

namespace mdlMain {
// Copies database sourceDb as the new database newDb on the server of the given
// connection (new company from the model, year-end roll-over). Both names are
// checked (letters, digits and _, at most 50) before anything is done; an
// existing newDb is never replaced. dataFolder is where the original kept the
// database files; here each server keeps its databases in its own place, so it
// is not used. A failure is shown (OK button). Returns true when the copy is
// complete.
bool BackupRestoreDatabase(const db::Database& connection, const QString& sourceDb,
                           const QString& newDb, const QString& dataFolder = {});
} // namespace mdlMain
