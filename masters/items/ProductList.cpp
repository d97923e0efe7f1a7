#include "masters/items/ProductList.h"

#include "core/ui/XlsxWriter.h"

namespace masters::productlist {

Result search(const db::Database& db, Field field, const QString& text)
{
    const char* col = field == Field::Composition ? "tblItemMaster.Description"
                      : field == Field::ProductName ? "tblItemMaster.ItemName"
                                                    : "tblItemMaster.Rack";
    QString pattern;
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

bool writeWorkbook(const QString& path, const QStringList& headings, const std::vector<QStringList>& rows,
                   QString* error)
{
    xlsx::Writer w(path);
    w.addSheet("product List");
    xlsx::Format title;
    title.bold = true;
    title.fontSize = 14;
    title.align = xlsx::Align::CenterAcross;
    const int cols = qMax(1, int(headings.size()));
    w.merge(1, 1, 1, cols, "product List", title);
    w.merge(2, 1, 2, cols, QString(), {});
    xlsx::Format head;
    head.bold = true;
    head.border = true;
    for (int c = 0; c < headings.size(); ++c)
        w.write(4, c + 1, headings[c], head);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c)
            w.writeValue(r + 5, c + 1, rows[size_t(r)][c]);
    if (!w.close()) {
        if (error)
            *error = w.errorText();
        return false;
    }
    return true;
}

} // namespace masters::productlist
