#include "purchase/Register.h"

#include "core/shell/WindowRegistry.h"
#include "purchase/frmExcelTempl.h"
#include "purchase/frmPurchase.h"

namespace purchase {

void registerWindows()
{
    // The dispatcher's "Purchase" key and the edit, search and stock-history
    // windows open the purchase window, new or on a stored bill.
    shell::registerWindow("frmPurchase", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmPurchase*>(existing);
        if (!w) w = new frmPurchase;
        const QString kind = req.vchType.isEmpty() ? QStringLiteral("Purchase") : req.vchType;
        if (!w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo, req.fifth.toLongLong())) {
            if (!existing) w->close();
            return nullptr;
        }
        return w;
    });
    // The supplier-invoice import (dispatcher key "PurchaseImport"): one window,
    // brought forward when open.
    shell::registerWindow("frmExcelTempl", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmExcelTempl*>(existing)) return w;
        auto* w = new frmExcelTempl;
        w->LoadWindow();
        return w;
    });
}

} // namespace purchase
