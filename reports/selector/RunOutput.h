#pragma once
// What a selector's run gives back: nothing (a group node), a refusal (a
// missing choice), a query for a report window with the steps that shape its
// grid, a call of a report window procedure, or a printed report request.
// The selector window carries it out; tests carry it out on a bare state.

#include "core/ui/Prompt.h"
#include "printing/report/ReportRequest.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/ReportState.h"

#include <QVariant>
#include <functional>
#include <vector>

namespace reports::selector {

using reportwindow::ReportGrid;
using reportwindow::ReportQuery;
using reportwindow::ReportState;

using GridStep = std::function<void(ReportGrid&)>;

// A query run in a report window: the parent rows and, for two-level
// results, the child rows related by parentKey = childKey. The grid gets the
// parent's columns, then the child's, then one spare column.
struct WindowQuery {
    ReportQuery parent;
    ReportQuery child;
    QString parentKey, childKey;
    QString title;
    QString displayType;
    QDate from, to;
    std::vector<GridStep> shape;   // run in order after a successful fill
};

// A report procedure that fills the window's grid itself.
struct ProcedureCall {
    std::function<void(ReportState&)> call;
};

struct RunOutput {
    enum class Kind { Nothing, Refused, Window, Procedure, Printed };
    Kind kind = Kind::Nothing;
    // Refused: the message, its icon; the focus goes back to the box.
    QString message;
    ui::Icon icon = ui::Icon::Information;
    // Window and Procedure.
    WindowQuery query;
    ProcedureCall procedure;
    bool ownWindow = true;        // false: the one shared report window
    bool toggled = false;         // Show, hide, show again (brings it forward)
    std::vector<GridStep> after;  // procedure kinds: steps on the grid afterwards
    // Printed.
    printing::report::ReportRequest printed;

    static RunOutput nothing() { return {}; }
    static RunOutput refuse(const QString& text, ui::Icon icon = ui::Icon::Information)
    {
        RunOutput r;
        r.kind = Kind::Refused;
        r.message = text;
        r.icon = icon;
        return r;
    }
};

// Carries a window or procedure output out on a report window's state: fills
// the grid and shapes it. False when the fill failed (its error was shown;
// no shaping runs over a partial grid).
bool runInto(const RunOutput& out, ReportState& s);

// ---- grid steps shared by the selectors' kinds

// Headings ("|"-separated, each led by <, > or ^).
GridStep headings(const QString& format);
// Sums of the listed columns from row 1 (a rule, "Total:", a rule, an empty row).
GridStep sums(const QList<int>& cols);
// Dates of the listed columns from row 1 as "dd-MMM-yyyy" ("1,5").
GridStep dates(const QString& cols);
// Column widths as shares of the grid's width (true) or twips (false).
GridStep widths(const QList<double>& w, bool shares = true);
// Equal neighbouring cells of column 0 merge (the value shows once).
GridStep mergeColumn0();
// Per run of equal column-0 texts: the run's total of column a on its last
// row in column t; the party shows once per run.
GridStep partyTotals(int a, int t);
// A "Sub Total : " row before each new run of column-0 texts with the
// previous run's total of column a in column s; party and area show once.
// `eachToTop`: each new sub-total row becomes the first visible row, so the
// report opens at the last one; otherwise it opens at row 1.
GridStep partySubTotals(int a, int s, bool eachToTop = false);

} // namespace reports::selector
