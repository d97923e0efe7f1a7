#include "core/db/IdMarks.h"

#include <QStringList>

namespace db {

namespace {

// The records others link to by id and that a user may delete: bills, stock
// vouchers (returns among them), items and ledgers.
const QStringList& keptTables()
{
    static const QStringList tables{QStringLiteral("tblSales"), QStringLiteral("tblStockJournal"),
                                    QStringLiteral("tblItemMaster"), QStringLiteral("tblLedger")};
    return tables;
}

} // namespace

bool keepsIds(const QString& table) { return keptTables().contains(table, Qt::CaseInsensitive); }

void keepDeletedId(const Database& db, const QString& table, qint64 id)
{
    if (!keepsIds(table) || id < 1) return;
    for (const QString& t : keptTables())
        if (t.compare(table, Qt::CaseInsensitive) == 0) {
            // The same text on both engines: a mark is only ever raised.
            db.exec(QStringLiteral("INSERT INTO tblIdMark (TableName, LastId) VALUES (?, ?) ON CONFLICT (TableName) "
                                   "DO UPDATE SET LastId = excluded.LastId "
                                   "WHERE tblIdMark.LastId IS NULL OR tblIdMark.LastId < excluded.LastId"),
                    {t, id});
            return;
        }
}

} // namespace db
