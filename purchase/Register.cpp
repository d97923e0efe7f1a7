#include "purchase/Register.h"

#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "purchase/frmExcelTempl.h"
#include "masters/items/OpenWindow.h"
#include "purchase/frmOrder.h"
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
    // The dispatcher's "SalesOrder" and "PurchaseOrder" keys (a new window each
    // time), the edit window and the search window open the order window.
    shell::registerWindow("frmOrder", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmOrder*>(existing);
        if (!w) w = new frmOrder;
        const QString kind = req.vchType.isEmpty() ? QStringLiteral("SalesOrder") : req.vchType;
        w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo);
        return w;
    });
    // A new purchase order filled at once from the reorder levels (the supplier
    // is asked for first when none is chosen).
    shell::registerCommand("ReorderProposal", [] {
        if (!mdlControlManager::CheckPermission(5, "Purchase Order")) return;
        shell::WindowRequest req;
        req.key = "PurchaseOrder";
        req.vchType = "PurchaseOrder";
        if (auto* w = qobject_cast<frmOrder*>(masters::openRegisteredWindow("frmOrder", req)))
            w->cmdFillItems_Click();
    });
}

} // namespace purchase
