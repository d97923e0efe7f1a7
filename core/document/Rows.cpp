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

} // namespace

QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

void insertRows(const db::Database& db, const QString& table, const QString& columns,
                const std::vector<db::Params>& rows)
{
    if (rows.empty()) return;
    const qsizetype width = std::max<qsizetype>(1, rows.front().size());
    const size_t per = size_t(std::max<qsizetype>(1, std::min<qsizetype>(db.dialect().rowsPerStatement(), 900 / width)));
    const QString row = QStringLiteral("(") + repeated(QStringLiteral("?"), width) + QStringLiteral(")");
    const QString head = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columns +
                         QStringLiteral(") VALUES ");
    for (size_t at = 0; at < rows.size(); at += per) {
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

} // namespace document
