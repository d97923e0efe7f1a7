#include "sales/Register.h"

#include "core/shell/WindowRegistry.h"
#include "sales/frmOlvoSales.h"

namespace sales {

void registerWindows()
{
    // Every dispatcher key of a sales kind (Sales, SalesCash, SalesCredit,
    // PettySales, Estimate) opens a new instance with its kind.
    shell::registerWindow("frmOlvoSales", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmOlvoSales*>(existing);
        if (!w) w = new frmOlvoSales;
        const QString kind = req.vchType.isEmpty() ? req.key : req.vchType;
        if (!w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo, req.fifth.toBool())) {
            if (!existing) w->close();
            return nullptr;
        }
        return w;
    });
}

} // namespace sales
