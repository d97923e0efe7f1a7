/*
 * Turns the backup program's command line into a checked request and carries that request out
 * against the database server. Parsing touches no database and hands over a request only when
 * every check has passed; running it then makes a backup, a restore, or a dated backup whose day
 * is recorded in the company's settings. Database errors end up as text in the result, so the
 * caller looks at its ok flag instead of catching them.
 */
#include "core/backup/BackupProgram.h"

#include "core/Dates.h"
#include "core/backup/Backup.h"
#include "core/db/DatabaseServer.h"

#include <QDir>
#include <QFileInfo>

namespace backup {

// Fills a local request and copies it to *out only at the end, so a refused command line leaves
// the caller's request untouched. Options may come in any order, and a repeated one overrides the
// earlier value.
bool parseProgramArguments(const QStringList& args, ProgramRequest* out, QString* error) {
    ProgramRequest r;
    bool haveMode = false, haveServer = false;
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return false;
    };
    for (int i = 0; i < args.size(); ++i) {
        const QString opt = args[i];
        if (!opt.startsWith("--")) return fail(QStringLiteral("Unknown argument: %1").arg(opt));
        if (i + 1 >= args.size()) return fail(QStringLiteral("%1 needs a value.").arg(opt));
        const QString value = args[++i];
        if (opt == "--server") {
            r.server = value;
            haveServer = true;
        } else if (opt == "--database") {
            r.database = value;
        } else if (opt == "--mode") {
            const QString m = value.trimmed().toLower();
            if (m == "1" || m == "backup") r.mode = ProgramMode::Backup;
            else if (m == "0" || m == "restore") r.mode = ProgramMode::Restore;
            else if (m == "auto") r.mode = ProgramMode::Automatic;
            else return fail(QStringLiteral("Unknown mode: %1").arg(value));
            haveMode = true;
        } else if (opt == "--file") {
            r.file = value;
        } else if (opt == "--folder") {
            r.folder = value;
        } else if (opt == "--data-folder") {
            r.dataFolder = value;
        } else {
            return fail(QStringLiteral("Unknown argument: %1").arg(opt));
        }
    }
    // Tracked by a flag, not by an empty text, because an empty server setting is valid and means
    // the local engine.
    if (!haveServer) return fail("The server is missing (--server).");
    if (!haveMode) return fail("The mode is missing (--mode 1, 0 or auto).");
    if (!db::isValidCompanyCode(r.database)) return fail(db::companyCodeError(r.database));
    // A file name is a file of the file system, also when it starts with ":".
    for (QString* path : {&r.file, &r.folder})
        if (path->startsWith(':')) *path = QDir::current().filePath("./" + *path);
    if (r.mode == ProgramMode::Automatic && r.folder.trimmed().isEmpty())
        return fail("The backup folder is missing (--folder).");
    *out = r;
    return true;
}

// Database ABC on 5 March 2024 at 14:07:09 gives ABC_20240305_140709.bak, so one database's files
// sort by name in order of time.
QString automaticBackupFile(const QString& folder, const QString& database, const QDateTime& when) {
    return QDir(folder).filePath(database + "_" + when.toString("yyyyMMdd_HHmmss") + ".bak");
}

ProgramResult runBackupProgram(const ProgramRequest& req) {
    ProgramResult res;
    try {
        const db::DatabaseServer server(db::ServerConfig::fromDescription(req.server));
        // What an interrupted restore left behind goes first.
        try {
            // A database error during this clean-up must not stop the backup or restore that was
            // asked for.
            server.removeLeftovers();
        } catch (const db::DbError&) {
        }
        switch (req.mode) {
        case ProgramMode::Backup:
            res.file = req.file;
            server.backupTo(req.database, req.file);
            res.message = QStringLiteral("Backup of %1 completed:\n%2")
                              .arg(req.database, QDir::toNativeSeparators(QFileInfo(req.file).absoluteFilePath()));
            break;
        case ProgramMode::Restore:
            res.file = req.file;
            server.restoreFrom(req.file, req.database, companyTables());
            res.message = QStringLiteral("Restore of %1 completed from:\n%2")
                              .arg(req.database, QDir::toNativeSeparators(QFileInfo(req.file).absoluteFilePath()));
            break;
        case ProgramMode::Automatic: {
            if (!QFileInfo(req.folder).isDir())
                throw db::DbError(QStringLiteral("Backup folder not found: %1")
                                      .arg(QDir::toNativeSeparators(req.folder)));
            // Read once, so that the file name and the recorded day agree even when the backup
            // runs past midnight.
            const QDateTime now = QDateTime::currentDateTime();
            res.file = automaticBackupFile(req.folder, req.database, now);
            // Must come before the date is written: if the backup throws, BackupDate keeps its old
            // value and the next one stays due.
            server.backupTo(req.database, res.file);
            // The login looks at this date to decide when the next one is due.
            db::Database company = server.open(req.database);
            db::Transaction t(company);
            const QString day = Dates::shortDate(now.date());
            // No row changed means the company has no such setting yet, so it is inserted.
            if (company.execAffected("UPDATE tblAppSettings SET ValueName = ? WHERE KeyName = ?",
                                     {day, kBackupDateKey}) == 0)
                company.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES (?, ?)",
                             {kBackupDateKey, day});
            // Needed before close(), which rolls back a transaction still open.
            t.commit();
            company.close();
            res.message = QStringLiteral("Backup of %1 completed:\n%2")
                              .arg(req.database, QDir::toNativeSeparators(res.file));
            break;
        }
        }
        // Reached only when nothing threw. If recording the date fails, ok stays false although
        // the backup file has already been written.
        res.ok = true;
    } catch (const db::DbError& e) {
        res.message = e.text();
        // Recognised by the wording of the error, so rewording that message would leave this flag
        // false.
        res.inUse = e.text().contains(" is in use.");
    } catch (const std::exception& e) {
        res.message = QString::fromLocal8Bit(e.what());
    }
    return res;
}

} // namespace backup
