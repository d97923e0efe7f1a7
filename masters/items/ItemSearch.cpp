#include "masters/items/ItemSearch.h"

#include "core/db/Dialect.h"

#include <functional>

namespace masters::itemsearch {
namespace {

// Select list and joins shared by the load and the search; the positions match Col.
const char* const kSelect =
    "SELECT i.ItemID, i.ItemCode, i.ItemName, c.Category, i.Unit, i.PRate, i.SRate, i.MRP, "
    "i.CSTPER, i.GSTPER, i.Rack, m.MnfCode, i.RateInclusive, i.Conversion, i.Description, "
    "i.SRatePercentage, i.Conversion, i.Discount, i.PSTPER, i.BlnMedicine "
    // CROSS JOIN keeps the item table outermost on SQLite (its index gives the
    // order and the limit); PostgreSQL plans it as the inner join it is.
    "FROM tblItemMaster i CROSS JOIN tblCategories c CROSS JOIN tblManufacturers m "
    "WHERE c.CategoryID = i.CategoryID AND m.MnfID = i.mnfID AND i.ActiveStatus = 1";

QString numberText(const QVariant& v, const QString& whenNull)
{
    if (v.isNull())
        return whenNull;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString().trimmed();
    return QString::number(d, 'g', 15);
}

PickerRow pickerRow(const std::function<QVariant(int)>& value)
{
    PickerRow r;
    r.itemId = value(0).toLongLong();
    {
        for (int c = ItemCode; c < ColCount; ++c) {
            const QVariant v = value(c);
            QString& t = r.col[c];
            switch (c) {
            case ItemCode: case ItemName: case Category: case Unit: case Rack: case MnfCode:
                t = v.isNull() ? QString() : v.toString();
                break;
            case Composition:
                t = v.isNull() ? QStringLiteral("0") : v.toString();
                break;
            case PRate: case SRate: case MRP: case CstPer: case GstPer:
                t = numberText(v, {});
                break;
            case RateInclusive:
                t = (!v.isNull() && v.toDouble() != 0) ? QStringLiteral("Yes") : QStringLiteral("No");
                break;
            default:
                t = numberText(v, QStringLiteral("0"));
            }
        }
    }
    return r;
}

std::vector<PickerRow> readRows(QSqlQuery& q)
{
    std::vector<PickerRow> out;
    while (q.next())
        out.push_back(pickerRow([&](int c) { return q.value(c); }));
    return out;
}

std::vector<PickerRow> readRows(const std::vector<db::Row>& rows)
{
    std::vector<PickerRow> out;
    out.reserve(rows.size());
    for (const db::Row& row : rows)
        out.push_back(pickerRow([&](int c) { return row[c]; }));
    return out;
}

QString columnOf(SearchColumn c)
{
    switch (c) {
    case SearchColumn::Name: return QStringLiteral("i.ItemName");
    case SearchColumn::Composition: return QStringLiteral("i.Description");
    default: return QStringLiteral("i.ItemCode");
    }
}

// LIKE pattern text with its wildcards taken literally (escape character "\").
QString likeLiteral(const QString& s)
{
    QString o;
    o.reserve(s.size() + 4);
    for (QChar ch : s) {
        if (ch == '\\' || ch == '%' || ch == '_')
            o += '\\';
        o += ch;
    }
    return o;
}

} // namespace

QString searchKey(const db::Database& db, const QString& columnExpr)
{
    const QString order = db.dialect().type(QStringLiteral("BYTEORDER"));
    QString k = QStringLiteral("lower(replace(CAST(%1 AS TEXT), ' ', ''))").arg(columnExpr);
    return order.isEmpty() ? k : k + ' ' + order;
}

QString keyBeginsWith(const db::Database& db, const QString& key, const QString& text,
                      db::Params* params)
{
    // A range on the key: from the text up to the text followed by the highest
    // character. Byte order makes it exactly "begins with".
    static const QString kTop = QString::fromUcs4(U"\U0010FFFF");
    params->append(text);
    params->append(text);
    params->append(kTop);
    Q_UNUSED(db);
    return QStringLiteral("(%1 >= lower(CAST(? AS TEXT)) AND %1 < lower(CAST(? AS TEXT)) || ?)").arg(key);
}

std::vector<PickerRow> loadItems(const db::Database& db, int limit)
{
    QString sql = QString::fromLatin1(kSelect) + " ORDER BY i.ItemCode, i.ItemID";
    db::Params p;
    if (limit > 0) {
        sql += " LIMIT ?";
        p << limit;
    }
    QSqlQuery q = db.exec(sql, p);
    return readRows(q);
}

std::vector<PickerRow> loadItem(const db::Database& db, qint64 itemId)
{
    QSqlQuery q = db.exec(QString::fromLatin1(kSelect) + " AND i.ItemID = ?", {itemId});
    return readRows(q);
}

QString searchSql(const db::Database& db, SearchColumn column, Match match, const QString& text,
                  int limit, db::Params* params)
{
    const QString col = columnOf(column);
    const QString key = searchKey(db, col);
    const QString t = text.trimmed();
    QString stripped = t;
    stripped.remove(' ');
    QString cond;
    if (match == Match::Contains) {
        // The column holds the text, or the column without blanks holds the text
        // without blanks; the second includes the first.
        cond = key + " LIKE '%' || lower(CAST(? AS TEXT)) || '%' ESCAPE '\\'";
        params->append(likeLiteral(stripped));
    } else if (!t.contains(' ')) {
        // The column begins with the text, or the column without blanks does: when
        // the text has no blanks, the first implies the second.
        cond = keyBeginsWith(db, key, t, params);
    } else {
        // A text with blanks can only match the column as written; the key narrows
        // the rows through its index first.
        cond = keyBeginsWith(db, key, stripped, params) + " AND substr(lower(CAST(" + col +
               " AS TEXT)), 1, ?) = lower(CAST(? AS TEXT))";
        params->append(int(t.size()));
        params->append(t);
    }
    QString sql = QString::fromLatin1(kSelect) + " AND " + cond + " ORDER BY " + key + ", i.ItemID LIMIT ?";
    params->append(limit);
    return sql;
}

std::vector<PickerRow> searchItems(const db::Database& db, SearchColumn column, Match match,
                                   const QString& text, int limit)
{
    db::Params p;
    const QString sql = searchSql(db, column, match, text, limit, &p);
    // rows() keeps the statement prepared on the connection: a search as the
    // user types runs one statement again with new values.
    return readRows(db.rows(sql, p));
}

double stockBalance(const db::Database& db, qint64 itemId)
{
    return db::toDouble(db.scalar(
        "SELECT SUM(QtyIN) - SUM(QtyOut) AS Balance FROM tblStockHistory "
        "WHERE blnNonSaleable = 0 AND ItemID = ?",
        {itemId}));
}

std::vector<BatchQty> batchStock(const db::Database& db, qint64 itemId)
{
    std::vector<BatchQty> out;
    for (const db::Row& r : db.rows("SELECT Batch, Expiry, SUM(QOH) AS Qty FROM VwStockQty "
                                    "WHERE ItemID = ? GROUP BY Batch, Expiry "
                                    "ORDER BY CASE WHEN Expiry IS NULL THEN 1 ELSE 0 END, Expiry, Batch",
                                    {itemId}))
        out.push_back({db::toText(r[0]), db::toDate(r[1]), r[2]});
    return out;
}

} // namespace masters::itemsearch
