#include "reports/designer/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reports/designer/frmReportDesigner.h"

namespace reports::designer {

void registerWindows()
{
    // One designer at a time: a second request brings the open one forward.
    shell::registerWindow("frmReportDesigner", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmReportDesigner*>(existing)) return w;
        return new frmReportDesigner;
    });
}

} // namespace reports::designer
