/*
 * Lists the companies that may be deleted and deletes one by its code. The deletion makes its
 * checks first, and each refusal returns a message before anything is changed. A fixed order
 * follows: back up, check the backup, drop the database, delete the list row. A database error at
 * one step keeps the later ones from running.
 */
#include "company/CompanyDeletion.h"

#include "core/backup/BackupProgram.h"
#include "core/db/DatabaseServer.h"
#include "core/mdlMain.h"

#include <QDateTime>
#include <QDir>

namespace company::deletion {

std::vector<Listed> listed(const db::Database& startup)
{
    std::vector<Listed> out;
    for (const db::Row& r : startup.rows("SELECT CompanyID, CompanyCode, CompanyName FROM tblCompany "
                                         "WHERE ApplicationID = 6 AND CompanyID > 6 AND CompanyCode <> '' "
                                         "ORDER BY CompanyID DESC"))
        out.push_back({db::toInt(r[0]), db::toText(r[1]), db::toText(r[2])});
    return out;
}

QString openCompanyText() { return QStringLiteral("The open company cannot be deleted."); }
QString inUseText()
{
    return QStringLiteral("This company is open on another computer. Please close it there first.");
}
QString wrongPasswordText() { return QStringLiteral("Please verify admin password"); }

Result deleteCompany(const db::Database& startup, const db::Database& companyDb, const QString& code,
                     const QString& openCode, const QString& backupFolder)
{
    Result r;
    // Letter case is ignored here, so with ABC open the code abc is refused too.
    if (code.compare(openCode, Qt::CaseInsensitive) == 0) {
        r.message = openCompanyText();
        return r;
    }
    if (!db::isValidCompanyCode(code)) {
        r.message = db::companyCodeError(code);
        return r;
    }
    if (startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyCode = ?", {code}).toInt() == 0) {
        r.message = QStringLiteral("The company %1 is not in the company list.").arg(code);
        return r;
    }
    const db::DatabaseServer server(startup.server());
    try {
        // A code whose database is already gone skips the backup and the drop and only loses its
        // list row, so a run that failed after the drop can be repeated.
        if (server.exists(code)) {
            if (!server.config().isSqlite() &&
                startup.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = ?", {code}).toInt() > 0) {
                r.message = inUseText();
                return r;
            }
            QDir().mkpath(backupFolder);
            r.backupFile = backup::automaticBackupFile(backupFolder, code, QDateTime::currentDateTime());
            // Neither call's result is read: only an exception from the backup or its check keeps
            // the drop from running.
            server.backupTo(code, r.backupFile);
            server.checkBackup(r.backupFile);
            server.drop(code);
        }
        db::Transaction tx(startup);
        startup.exec("DELETE FROM tblCompany WHERE CompanyCode = ?", {code});
        tx.commit();
        mdlMain::WriteUserLog("Deteled Company " + code);
    } catch (const db::DbError& e) {
        r.message = e.text();
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace company::deletion
