/*
 * Turns the choices of a report selector into SQL conditions with bound values and appends them to
 * a statement. The named constructors pair a fragment with its values, or give an empty filter
 * where the choice means no restriction. Query::add then puts in the table aliases and appends
 * text and values in one step, so the order of the values follows the placeholders.
 */
#include "reports/Filter.h"

#include "core/GstBills.h"

namespace reports {

namespace {
bool meansAll(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() || t.compare(QLatin1String("<ALL>"), Qt::CaseInsensitive) == 0;
}
} // namespace

Filter Filter::salesKinds(int boxIndex, const QString& kind)
{
    const QString k = kind.trimmed();
    // A blank kind counts as the first entry whatever the index.
    if (boxIndex == 0 || k.isEmpty()) return {QStringLiteral("{b}.VchType <> ?"), {QStringLiteral("Estimate")}};
    if (k.compare(QLatin1String("Estimate"), Qt::CaseInsensitive) == 0
        || k.compare(QLatin1String("Quotation"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("{b}.VchType = ?"), {k}};
    return {QStringLiteral("{b}.VchType = ? AND {b}.VchType <> ?"), {k, QStringLiteral("Estimate")}};
}

Filter Filter::taxMode(const QString& text)
{
    if (meansAll(text)) return {};
    return {QStringLiteral("{b}.TaxType = ?"), {text.trimmed()}};
}

Filter Filter::gstBills()
{
    db::Params p;
    const QString sql = gst::gstBillSql(QStringLiteral("{b}.TaxType"), QStringLiteral("{b}.InvDate"),
                                        QStringLiteral("?"), p);
    return {sql, p};
}

Filter Filter::gstType(const QString& text)
{
    if (meansAll(text)) return {};
    return {QStringLiteral("{b}.GSTType = ?"), {text.trimmed()}};
}

Filter Filter::category(qint64 id)
{
    if (id == 0) return {};
    return {QStringLiteral("{i}.CategoryID = ?"), {id}};
}

Filter Filter::party(qint64 id)
{
    if (id == 0) return {};
    return {QStringLiteral("{b}.LedgerId = ?"), {id}};
}

Filter Filter::purchaseDateColumn(bool byStockDate)
{
    Filter f(byStockDate ? QStringLiteral("{b}.StockDate") : QStringLiteral("{b}.InvDate"), {});
    // Marks the fragment as a column name, so that andSql never puts it out as a condition.
    f.m_isColumn = true;
    return f;
}

QString Filter::sql(const QString& bill, const QString& item) const
{
    QString s = m_sql;
    s.replace(QLatin1String("{b}"), bill);
    s.replace(QLatin1String("{i}"), item);
    return s;
}

QString Filter::andSql(const QString& bill, const QString& item) const
{
    if (isEmpty() || m_isColumn) return {};
    // The brackets hold a fragment containing OR together when further conditions are joined with
    // AND.
    return " AND (" + sql(bill, item) + ")";
}

QString Filter::column(const QString& bill) const
{
    if (!m_isColumn || isEmpty()) return bill + QStringLiteral(".InvDate");
    return sql(bill);
}

Query& Query::add(const QString& text, const db::Params& values)
{
    sql += text;
    params += values;
    return *this;
}

Query& Query::add(const Filter& f, const QString& bill, const QString& item)
{
    const QString s = f.andSql(bill, item);
    // Leaves before the values are touched: values without their placeholders would shift the
    // binding of the rest.
    if (s.isEmpty()) return *this;
    sql += s;
    params += f.params();
    return *this;
}

} // namespace reports
