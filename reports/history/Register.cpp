#include "reports/history/Register.h"

#include "core/shell/WindowRegistry.h"
#include "reports/history/frmStockHistory.h"

namespace reports::history {

void registerWindows()
{
    // Every opening starts a fresh window (the shell closes an open one first);
    // the request's flag chooses the cheque register.
    shell::registerWindow("frmStockHistory", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmStockHistory*>(existing);
        if (!w) w = new frmStockHistory;
        w->mblnChequeRegister = req.flag || req.statement == QLatin1String("ChequeRegister");
        w->SetWindow();
        return w;
    });
}

} // namespace reports::history
