#include "reports/sales/SalesRun.h"

#include "reports/sales/SalesSelector.h"
#include "reportwindow/ReportState.h"

namespace reports::sales {

Ctx::Ctx(const SelectorState& s, const db::Database& database)
    : st(s), db(database), d(database.engine()), key(s.key)
{
    from = reportwindow::dateText(s.from);
    to = reportwindow::dateText(s.to);
    const selector::ListChoice v = s.list("cboVoucherType");
    // "Salesman" lends the voucher-type box to the areas: every kind but
    // estimates counts there.
    if (key == QLatin1String("Salesman") || !v.visible) vt = Filter::salesKinds(0, {});
    else vt = Filter::salesKinds(v.index < 0 ? 0 : v.index, v.text);
    const selector::ListChoice m = s.list("cboSalesMan");
    // Some kinds lend the salesman box to the areas or the payment modes.
    static const QStringList notSalesmen = {"Sales DayBook Condensed", "Sales DayBook Detail Tax", "Outstanding"};
    if (m.visible && m.index > 0 && !notSalesmen.contains(key)) salesman = m.id;
    displayType = "frmSalesReport_" + key;
}

void Ctx::addSalesman(Query& q) const
{
    if (salesman > 0) q.add(QStringLiteral(" AND tblSales.SalesManID = ?"), {salesman});
}

QString Ctx::between(const QString& column) const
{
    return column + " BETWEEN " + d.dateParam() + " AND " + d.dateParam();
}

std::optional<selector::ListChoice> Ctx::chosen(const QString& list) const
{
    const selector::ListChoice l = st.list(list);
    if (!l.visible || l.index <= 0) return std::nullopt;
    return l;
}

QString Ctx::shownText(const QString& list) const
{
    const selector::ListChoice l = st.list(list);
    return l.visible ? l.text : QString();
}

QString Ctx::cat(const QStringList& parts) const { return parts.join(QStringLiteral(" || ")); }

RunOutput windowQuery(const Ctx& c, const Query& q, const QString& title, const QString& displayType,
                      std::vector<selector::GridStep> shape, bool toggled)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Window;
    r.query.parent = {q.sql, q.params};
    r.query.title = title;
    r.query.displayType = displayType;
    r.query.from = c.st.from;
    r.query.to = c.st.to;
    r.query.shape = std::move(shape);
    r.toggled = toggled;
    return r;
}

RunOutput printed(const Ctx&, const QString& design, const Query& q, const QString& heading, int section)
{
    RunOutput r;
    r.kind = RunOutput::Kind::Printed;
    r.printed.design = design;
    r.printed.sql = q.sql;
    r.printed.values = q.params;
    printing::report::ControlSetting h;
    h.section = section;
    h.control = QStringLiteral("lblHeading");
    h.caption = heading;
    r.printed.controls << h;
    r.printed.returnFocusTo = QStringLiteral("frmSalesReport");
    return r;
}

RunOutput runSalesKind(const SelectorState& st, const db::Database& db)
{
    if (st.key.isEmpty()) return RunOutput::nothing();
    const Ctx c(st, db);
    for (auto part : {runDayBooks, runTaxKinds, runLineLists, runCustomerKinds, runGroupTotals})
        if (std::optional<RunOutput> r = part(c)) return *r;
    return RunOutput::nothing();
}

} // namespace reports::sales
