#pragma once
// Deleting a company: its database is backed up into the backup folder, then
// dropped, and its row of the startup list goes last.

#include "core/db/Database.h"
#include <QString>
#include <vector>

namespace company::deletion {

struct Listed {
    qint64 id = 0;
    QString code, name;
};
// The companies the window offers: this edition's, above the demo company's id,
// newest first.
std::vector<Listed> listed(const db::Database& startup);

QString openCompanyText();    // "The open company cannot be deleted."
QString inUseText();          // someone else has the company open
QString wrongPasswordText();  // "Please verify admin password"

struct Result {
    bool ok = false;
    QString message;
    QString backupFile;
};
// Deletes company `code` of the startup list: never the open company
// (`openCode`), nor one another workstation has open; a complete backup into
// `backupFolder` first, the database dropped only after it, the startup row
// last, and the activity-log line on `companyDb`.
Result deleteCompany(const db::Database& startup, const db::Database& companyDb, const QString& code,
                     const QString& openCode, const QString& backupFolder);

} // namespace company::deletion
