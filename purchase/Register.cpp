#include "purchase/Register.h"

#include "core/shell/WindowRegistry.h"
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
}

} // namespace purchase
