#pragma once
// What every selector's run shares: the state Show read, the connection and
// its dialect, the kind's key, the period as titles show it, the report
// window's display type, and builders for the outputs. A selector derives
// its own context when its kinds share more (the sales voucher kinds, say).

#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "reports/Filter.h"
#include "reports/selector/RunOutput.h"
#include "reports/selector/SelectorState.h"

#include <optional>

namespace reports::selector {

struct RunContext {
    // formName: the selector ("frmStockReport"); the display type is
    // formName + "_" + the key.
    RunContext(const SelectorState& s, const db::Database& d, const QString& formName);
    const SelectorState& st;
    db::Database db;
    db::Dialect d;
    QString key;
    QString form;
    QString from, to;            // the period as titles show it ("dd-MMM-yyyy")
    QString displayType;

    // "column BETWEEN ? AND ?": the period on a date column, bound.
    QString between(const QString& column) const;
    db::Params period() const { return {st.from, st.to}; }
    // The chosen entry of a shown list (index above 0), else nullopt.
    std::optional<ListChoice> chosen(const QString& list) const;
    // The text of a list that the kind shows ("" when hidden).
    QString shownText(const QString& list) const;
    // Text concatenation.
    QString cat(const QStringList& parts) const;
};

// A window query with the standard pieces set.
RunOutput windowQuery(const RunContext& c, const Query& q, const QString& title, const QString& displayType,
                      std::vector<GridStep> shape, bool toggled = true);
// A printed report on a recordset: design, parent query, heading in a
// section; the focus goes back to the selector when the preview closes.
RunOutput printed(const RunContext& c, const QString& design, const Query& q, const QString& heading,
                  int section = 1);

} // namespace reports::selector
