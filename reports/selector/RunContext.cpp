/*
 * Derives from one snapshot of the selector's choices the pieces that report kinds build their
 * queries from, and packs a finished query as a RunOutput. A run makes the context first, asks it
 * for conditions and chosen entries, then returns windowQuery or printed, depending on where the
 * report is to appear.
 */
#include "reports/selector/RunContext.h"

#include "reportwindow/ReportState.h"

namespace reports::selector {

// st is a reference, so the SelectorState must outlive the context.
RunContext::RunContext(const SelectorState& s, const db::Database& database, const QString& formName)
    : st(s), db(database), d(database.engine()), key(s.key), form(formName)
{
    from = reportwindow::dateText(s.from);
    to = reportwindow::dateText(s.to);
    displayType = formName + "_" + key;
}

QString RunContext::between(const QString& column) const
{
    // The two placeholders take the values of period() in the order from, to.
    return column + " BETWEEN " + d.dateParam() + " AND " + d.dateParam();
}

std::optional<ListChoice> RunContext::chosen(const QString& list) const
{
    const ListChoice l = st.list(list);
    // Index -1 is no choice and 0 the "all" entry, so neither filters. An unknown name gives a
    // default ListChoice, which is not visible.
    if (!l.visible || l.index <= 0) return std::nullopt;
    return l;
}

QString RunContext::shownText(const QString& list) const
{
    const ListChoice l = st.list(list);
    return l.visible ? l.text : QString();
}

QString RunContext::cat(const QStringList& parts) const { return parts.join(QStringLiteral(" || ")); }

RunOutput windowQuery(const RunContext& c, const Query& q, const QString& title, const QString& displayType,
                      std::vector<GridStep> shape, bool toggled)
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

RunOutput printed(const RunContext& c, const QString& design, const Query& q, const QString& heading, int section)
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
    r.printed.returnFocusTo = c.form;
    return r;
}

} // namespace reports::selector
