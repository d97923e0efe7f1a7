/*
 * Keeps user reports as rows of tblReports and guards the changes to them. saveReport first runs
 * the checks that need no database, then opens a transaction, takes a lock, checks that the report
 * still exists and its name is free, and only then writes. deleteReport takes the same lock for
 * the same id, so the two do not cross on one report. A refusal leaves by StoreRefused before the
 * commit.
 */
#include "reports/designer/ReportStore.h"

#include "core/posting/DocumentLock.h"
#include "reports/designer/ViewFields.h"

namespace reports::designer {

namespace {
const QString kFamily = QStringLiteral("UserReport");

// values() must give its entries in this order, because the INSERT pairs them by position: the id
// plus these twelve columns make its thirteen placeholders. The UPDATE spells the same order out
// by hand, so a new column has to be added in all three places.
const QString kColumns = QStringLiteral(
    "ReportName, ReportHeading, ReportType, SelectFields, SortFields, WhereFields, QueryString, "
    "FieldPosition, GroupField, AliasField, SortOrder, IncludeCancelled");

db::Params values(const Definition& d)
{
    // The flag is stored turned round: leaving cancelled bills out is 0, including them is 1.
    return {d.name, d.heading, d.type, d.selectFields, d.sortFields, d.whereFields, d.queryString,
            d.fieldPosition, d.groupField, d.aliasField, d.sortOrder, d.leaveOutCancelled ? 0 : 1};
}
} // namespace

std::vector<ReportEntry> listReports(const db::Database& db)
{
    std::vector<ReportEntry> out;
    for (const db::Row& r : db.rows("SELECT ReportID, ReportName, ReportType FROM tblReports ORDER BY ReportName, ReportID"))
        out.push_back({db::toInt(r[0]), db::toText(r[1]), db::toText(r[2])});
    return out;
}

QStringList listReportTypes(const db::Database& db)
{
    QStringList out;
    for (const db::Row& r : db.rows("SELECT DISTINCT ReportType FROM tblReports ORDER BY 1"))
        out << db::toText(r[0]);
    return out;
}

std::optional<Definition> loadReport(const db::Database& db, qint64 id)
{
    const auto rows = db.rows("SELECT ReportID, " + kColumns + " FROM tblReports WHERE ReportID = ?", {id});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    Definition d;
    d.id = db::toInt(r[0]);
    d.name = db::toText(r["ReportName"]);
    d.heading = db::toText(r["ReportHeading"]);
    d.type = db::toText(r["ReportType"]);
    d.selectFields = db::toText(r["SelectFields"]);
    d.sortFields = db::toText(r["SortFields"]);
    d.whereFields = db::toText(r["WhereFields"]);
    d.queryString = db::toText(r["QueryString"]);
    d.fieldPosition = db::toText(r["FieldPosition"]);
    d.groupField = db::toText(r["GroupField"]);
    d.aliasField = db::toText(r["AliasField"]);
    d.sortOrder = db::toText(r["SortOrder"]);
    // Just a stored 1 brings the cancelled bills in; any other number leaves them out.
    d.leaveOutCancelled = db::toInt(r["IncludeCancelled"]) != 1;
    return d;
}

QString checkDefinition(const Definition& def)
{
    if (def.name.trimmed().isEmpty()) return "Enter Report Name";
    if (def.heading.trimmed().isEmpty()) return "Enter Report Heading";
    if (def.queryString.trimmed().isEmpty() || def.selectFields.isEmpty()) return "Select fields to proceed";
    return {};
}

qint64 saveReport(const db::Database& db, const Definition& def, qint64 replaceId)
{
    const QString refusal = checkDefinition(def);
    if (!refusal.isEmpty()) throw StoreRefused(refusal);
    if (reportType(def.type).isEmpty()) throw StoreRefused("Select the report type");

    db::Transaction tx(db);
    qint64 id = replaceId;
    if (replaceId > 0) {
        // The lock comes before the existence check, so a delete that waits for the same lock
        // cannot remove the row between check and UPDATE.
        posting::lockDocument(db, kFamily, replaceId);
        if (!db.scalar("SELECT ReportID FROM tblReports WHERE ReportID = ?", {replaceId}).isValid())
            throw StoreRefused("This report is no longer stored; it may have been deleted on another computer.");
    } else {
        // Must precede nextId below, so that two new reports stored at once do not work out the
        // same id.
        db.lockForNewId("tblReports");
    }
    // Leaving out replaceId lets a report be saved again under its own name. For a new report it
    // is 0, which rules out no numbered report.
    if (db.scalar("SELECT ReportID FROM tblReports WHERE ReportName = ? AND ReportID <> ?", {def.name, replaceId})
            .isValid())
        throw StoreRefused(QString("A report named %1 already exists.").arg(def.name));

    if (replaceId > 0) {
        const int n = db.execAffected(
            "UPDATE tblReports SET ReportName = ?, ReportHeading = ?, ReportType = ?, SelectFields = ?, "
            "SortFields = ?, WhereFields = ?, QueryString = ?, FieldPosition = ?, GroupField = ?, AliasField = ?, "
            "SortOrder = ?, IncludeCancelled = ? WHERE ReportID = ?",
            values(def) << replaceId);
        if (n != 1) throw StoreRefused("This report is no longer stored; it may have been deleted on another computer.");
    } else {
        id = db.nextId("tblReports", "ReportID");
        db.exec("INSERT INTO tblReports (ReportID, " + kColumns + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                db::Params{id} + values(def));
    }
    tx.commit();
    return id;
}

int deleteReport(const db::Database& db, qint64 id)
{
    if (id <= 0) return 0;
    db::Transaction tx(db);
    posting::lockDocument(db, kFamily, id);
    const int n = db.execAffected("DELETE FROM tblReports WHERE ReportID = ?", {id});
    tx.commit();
    return n;
}

} // namespace reports::designer
