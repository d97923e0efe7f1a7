#pragma once
// The backup program (tools/varnokbackup): backs a company database up to a
// file or restores it from one, on either engine.
//
//   varnokbackup --server <server setting> --database <company code>
//                --mode 1|backup | 0|restore | auto
//                [--file <backup file>] [--folder <backup folder>]
//                [--data-folder <the program's data folder>]
//
// Mode 1 writes a backup to --file; mode 0 restores --file over the database
// (the file is checked first and the database is replaced only once the new
// copy is complete); mode auto writes <database>_<yyyyMMdd_HHmmss>.bak into
// --folder and records the day in the company setting BackupDate. Without
// --file the program asks for the file.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace backup {

enum class ProgramMode { Backup, Restore, Automatic };

struct ProgramRequest {
    QString server;       // the server setting ("local", "host=… port=… user=…")
    QString database;
    ProgramMode mode = ProgramMode::Backup;
    QString file;         // backup file (modes 1 and 0)
    QString folder;       // backup folder (automatic mode)
    QString dataFolder;   // the program's data folder; empty: this program's own
};

// Reads the program's arguments (without the program name). False and a text
// on a missing or bad argument.
bool parseProgramArguments(const QStringList& args, ProgramRequest* out, QString* error);

// The file an automatic backup writes.
QString automaticBackupFile(const QString& folder, const QString& database, const QDateTime& when);

struct ProgramResult {
    bool ok = false;
    QString message;      // what to tell the user
    QString file;         // the backup file written or read
    bool inUse = false;   // the restore found the database open elsewhere
};

// Does the work of one request (no dialogs). The data folder of the request,
// when given, must already be in effect (AppPaths::setDataFolder).
ProgramResult runBackupProgram(const ProgramRequest& request);

} // namespace backup
