#include "reports/stocksel/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reports/stocksel/frmStockReport.h"

namespace reports::stocksel {

void registerWindows()
{
    // A second opening brings the open selector forward with its kind and
    // filters as they were.
    shell::registerWindow("frmStockReport", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmStockReport*>(existing)) return w;
        return new frmStockReport;
    });
}

} // namespace reports::stocksel
