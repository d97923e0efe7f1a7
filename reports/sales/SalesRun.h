#pragma once
// What the sales kinds share: the run's context (the state, the dialect, the
// conditions built once before the dispatch) and small builders for the
// outputs. Each group of kinds lives in its own file and answers the keys it
// knows; a key it does not know gives std::nullopt.

#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "reports/Filter.h"
#include "reports/selector/RunOutput.h"
#include "reports/selector/SelectorState.h"

#include <optional>

namespace reports::sales {

using selector::RunOutput;
using selector::SelectorState;

struct Ctx {
    Ctx(const SelectorState& s, const db::Database& d);
    const SelectorState& st;
    db::Database db;
    db::Dialect d;
    QString key;
    QString from, to;            // the period as titles show it ("dd-MMM-yyyy")
    Filter vt;                   // the voucher-kind condition on {b}
    qint64 salesman = 0;         // the chosen salesman (0: every one)
    // " AND tblSales.SalesManID = ?" for a chosen salesman.
    void addSalesman(Query& q) const;
    QString displayType;         // "frmSalesReport_" + key

    // "? AND ?" style: the period on a date column, bound.
    QString between(const QString& column) const;
    db::Params period() const { return {st.from, st.to}; }
    // The chosen entry of a shown list (index above 0), else nullopt.
    std::optional<selector::ListChoice> chosen(const QString& list) const;
    // The text of a list that the kind shows ("" when hidden).
    QString shownText(const QString& list) const;
    // Text concatenation and casts through the dialect.
    QString cat(const QStringList& parts) const;
};

// A window query with the standard pieces set.
RunOutput windowQuery(const Ctx& c, const Query& q, const QString& title, const QString& displayType,
                      std::vector<selector::GridStep> shape, bool toggled = true);
// A printed report on a recordset: design, parent query, heading in a section.
RunOutput printed(const Ctx& c, const QString& design, const Query& q, const QString& heading, int section = 1);

std::optional<RunOutput> runDayBooks(const Ctx& c);
std::optional<RunOutput> runTaxKinds(const Ctx& c);
std::optional<RunOutput> runLineLists(const Ctx& c);
std::optional<RunOutput> runCustomerKinds(const Ctx& c);
std::optional<RunOutput> runGroupTotals(const Ctx& c);

} // namespace reports::sales
