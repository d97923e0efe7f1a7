/*
 * Writes many rows with few statements: values are bound as parameters, while table and column
 * names are pasted into the SQL text, so those must be names fixed by the program. Both writers
 * ask the dialect how many rows one statement may carry, then walk their input in batches of that
 * size and run one statement for each. Neither opens a transaction, so a throw in a later batch
 * leaves undoing the earlier ones to the caller.
 */
#include "core/document/Rows.h"

#include "core/db/Dialect.h"

#include <QStringList>
#include <algorithm>

namespace document {

namespace {

QString repeated(const QString& part, qsizetype n)
{
    QStringList parts;
    for (qsizetype i = 0; i < n; ++i) parts << part;
    return parts.join(QStringLiteral(", "));
}

// Rows of `width` values each that one statement carries.
size_t rowsPer(const db::Dialect& d, qsizetype width)
{
    // The tighter of the two limits wins, and the result is at least 1 so that the callers' loops
    // move on. With 1000 parameters and a width of 4, at most 250 rows fit.
    return size_t(std::max<qsizetype>(1, std::min<qsizetype>(d.rowsPerStatement(), d.parametersPerStatement() / width)));
}

} // namespace

// An invalid date becomes a null that still carries the date type, not an untyped one.
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

void insertRows(const db::Database& db, const QString& table, const QString& columns,
                const std::vector<db::Params>& rows)
{
    if (rows.empty()) return;
    // The first row sets the width for all. An empty first row counts as 1, which avoids a
    // division by zero in rowsPer and then fails the size check below.
    const qsizetype width = std::max<qsizetype>(1, rows.front().size());
    const size_t per = rowsPer(db.dialect(), width);
    const QString row = QStringLiteral("(") + repeated(QStringLiteral("?"), width) + QStringLiteral(")");
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns +
                         QStringLiteral(") VALUES ");
    for (size_t at = 0; at < rows.size(); at += per) {
        // The last batch may be shorter: 600 rows at 250 each go as 250, 250 and 100.
        const size_t n = std::min(rows.size() - at, per);
        db::Params p;
        for (size_t k = 0; k < n; ++k) {
            if (rows[at + k].size() != width)
                throw db::DbError(QStringLiteral("A row for %1 has %2 values, not %3.")
                                      .arg(table)
                                      .arg(rows[at + k].size())
                                      .arg(width));
            p << rows[at + k];
        }
        db.exec(head + repeated(row, qsizetype(n)), p);
    }
}

// Each item's values must follow the order of `columns`. An item should appear once, as a joined
// update does not define which of two matching rows wins.
void updateItems(const db::Database& db, const QStringList& columns, const std::vector<ItemValues>& items)
{
    if (items.empty() || columns.isEmpty()) return;
    const db::Dialect& d = db.dialect();
    // One parameter more than the columns, for the item id.
    const qsizetype width = columns.size() + 1;
    const size_t per = rowsPer(d, width);
    QString statement;
    if (per == 1) {
        QStringList set;
        for (const QString& c : columns) set << c + QStringLiteral(" = ?");
        statement = QStringLiteral("UPDATE tblItemMaster SET ") + set.join(QStringLiteral(", ")) +
                    QStringLiteral(" WHERE ItemID = ?");
    }
    // A server takes the rows as a list of typed values joined to the table.
    const auto typed = [&](const QString& token) {
        QString t = d.type(token);
        // A collation may follow a type in a column definition but is not part of the type a CAST
        // takes.
        const qsizetype c = t.indexOf(QLatin1String(" COLLATE "), 0, Qt::CaseInsensitive);
        if (c >= 0) t = t.left(c);
        return QStringLiteral("CAST(? AS ") + t + QStringLiteral(")");
    };
    const QString row = QStringLiteral("(") + typed(QStringLiteral("ID")) + QStringLiteral(", ") +
                        repeated(typed(QStringLiteral("FLOAT")), columns.size()) + QStringLiteral(")");
    QStringList names{QStringLiteral("item")}, set;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << QStringLiteral("v%1").arg(i);
        set << columns[i] + QStringLiteral(" = v.v%1").arg(i);
    }
    for (size_t at = 0; at < items.size(); at += per) {
        const size_t n = std::min(items.size() - at, per);
        db::Params p;
        for (size_t k = 0; k < n; ++k) {
            const ItemValues& item = items[at + k];
            if (item.values.size() != size_t(columns.size()))
                throw db::DbError(QStringLiteral("Item %1 has %2 values, not %3.")
                                      .arg(item.itemId)
                                      .arg(item.values.size())
                                      .arg(columns.size()));
            // The order of binding follows the statement's text: the plain UPDATE has the id last,
            // in its WHERE, the list has it first.
            if (per == 1) {
                for (double v : item.values) p << v;
                p << item.itemId;
            } else {
                p << item.itemId;
                for (double v : item.values) p << v;
            }
        }
        if (per == 1)
            db.exec(statement, p);
        else
            db.exec(QStringLiteral("WITH v(") + names.join(QStringLiteral(", ")) + QStringLiteral(") AS (VALUES ") +
                        repeated(row, qsizetype(n)) + QStringLiteral(") UPDATE tblItemMaster SET ") +
                        set.join(QStringLiteral(", ")) + QStringLiteral(" FROM v WHERE tblItemMaster.ItemID = v.item"),
                    p);
    }
}

} // namespace document
