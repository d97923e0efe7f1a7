/*
 * Builds the product list's query and returns its cells beside their headings. The column to match
 * comes from fixed names, while the searched text is passed only as a bound parameter. Text that
 * is blank after trimming drops the condition and its parameter together, as their numbers must
 * agree.
 */
#include "masters/items/ProductList.h"


namespace masters::productlist {

Result search(const db::Database& db, Field field, const QString& text)
{
    const char* col = field == Field::Composition ? "tblItemMaster.Description"
                      : field == Field::ProductName ? "tblItemMaster.ItemName"
                                                    : "tblItemMaster.Rack";
    QString pattern;
    // Escapes the LIKE wildcards and the escape character itself: 5%_a becomes 5\%\_a and is bound
    // as %5\%\_a%.
    for (QChar ch : text) {
        if (ch == '\\' || ch == '%' || ch == '_')
            pattern += '\\';
        pattern += ch;
    }
    const QString sql =
        QStringLiteral("SELECT '' AS SL, tblManufacturers.MnfName, tblItemMaster.ItemName, tblItemMaster.Unit, "
                       "upper(tblItemMaster.Description) AS Composition, tblItemMaster.PRate, "
                       "tblItemMaster.SRate, tblItemMaster.MRP, tblItemMaster.ActiveStatus "
                       "FROM tblItemMaster INNER JOIN tblManufacturers ON tblItemMaster.MnfID = tblManufacturers.MnfID "
                       "WHERE ") +
        (text.trimmed().isEmpty() ? QStringLiteral("1 = 1") : QString(col) + " LIKE ? ESCAPE '\\'") +
        " ORDER BY tblManufacturers.MnfName, tblItemMaster.ItemName";
    db::Params p;
    if (!text.trimmed().isEmpty())
        p << "%" + pattern + "%";
    Result r;
    r.headings = {"SL", "MnfName", "ItemName", "Unit", "Composition", "PRate", "SRate", "MRP", "ActiveStatus"};
    QSqlQuery q = db.exec(sql, p);
    while (q.next()) {
        QVariantList row;
        // Cells are read by position, so the headings must match the SELECT columns in number and
        // order.
        for (int i = 0; i < r.headings.size(); ++i)
            row << q.value(i);
        r.rows.push_back(row);
    }
    return r;
}

QStringList compositions(const db::Database& db)
{
    QStringList l;
    for (const db::Row& r : db.rows("SELECT DISTINCT Description FROM tblItemMaster WHERE Description IS NOT NULL "
                                    "ORDER BY Description"))
        l << db::toText(r[0]);
    return l;
}

} // namespace masters::productlist
