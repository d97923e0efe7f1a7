#pragma once
// The stored user reports (tblReports): listing, loading, storing and deleting.
// Every value is bound; a store or delete is one transaction under the
// report's lock.

#include "core/db/Database.h"
#include "reports/designer/ReportDefinition.h"

#include <optional>
#include <stdexcept>
#include <vector>

namespace reports::designer {

// A refused store or delete, with the message for the user.
class StoreRefused : public std::runtime_error {
public:
    explicit StoreRefused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }
private:
    QString m_text;
};

struct ReportEntry {
    qint64 id = 0;
    QString name, type;
};

// Every stored report, sorted by name.
std::vector<ReportEntry> listReports(const db::Database& db);
// The report types in use, sorted.
QStringList listReportTypes(const db::Database& db);
// The stored definition, or nothing when there is no such report.
std::optional<Definition> loadReport(const db::Database& db, qint64 id);

// The first refusal of a definition about to be stored ("Enter Report Name",
// "Enter Report Heading", "Select fields to proceed"), or "" when it may be stored.
QString checkDefinition(const Definition& def);
// Stores a definition: as a new report (the highest id plus one) when
// replaceId is 0, else in place of that report, keeping its id. Refuses with
// StoreRefused (nothing changed) when a check fails, when another report has
// the name, or when the report to replace is gone. Returns the stored id.
qint64 saveReport(const db::Database& db, const Definition& def, qint64 replaceId);
// Deletes a report; returns the rows deleted (0 for an id that names none).
int deleteReport(const db::Database& db, qint64 id);

} // namespace reports::designer
