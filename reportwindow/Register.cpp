#include "reportwindow/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reportwindow/frmAccDisplay.h"
#include "reportwindow/frmAccountsReport.h"

namespace reportwindow {

void registerWindows()
{
    // Each request opens a window of its own, which keeps its display type,
    // ledger and widths; Refresh and drill-down stay in that window.
    shell::registerWindow("frmAccDisplay", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmAccDisplay*>(existing);
        if (!w) w = new frmAccDisplay;
        w->LoadWindow(req);
        return w;
    });
    // The accounts report selector (the dispatcher's "AccountsReports", after
    // its open-rights check on "Accounts Reports").
    shell::registerWindow("frmAccountsReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmAccountsReport*>(existing)) return w;
        return new frmAccountsReport;
    });
}

} // namespace reportwindow
