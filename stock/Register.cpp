#include "stock/Register.h"

#include "core/shell/WindowRegistry.h"
#include "stock/frmStockJournal.h"

namespace stock {

void registerWindows()
{
    // The dispatcher's ReceiptNote, DeliveryNote, SalesReturn and PurchaseReturn
    // keys (a fresh window each time), the edit and search windows and the
    // drill-downs open the stock journal on a kind, new or on a stored voucher.
    shell::registerWindow("frmStockJournal", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmStockJournal*>(existing);
        if (!w) w = new frmStockJournal;
        int mode = req.winMode;
        if (mode < ReceiptNote || mode > PurchaseReturn) mode = modeOfKind(req.vchType);
        if (mode == 0) mode = ReceiptNote;
        w->SetFormLayout(mode);
        w->mEnumWinMode = mode;
        w->setWindowTitle(req.caption.isEmpty() ? kindOfMode(mode) : req.caption);
        if (!w->LoadWindow(kindOfMode(mode), req.editMode, req.refId, req.adnlRefNo, req.fifth.toBool())) {
            if (!existing) w->close();
            return nullptr;
        }
        return w;
    });
}

} // namespace stock
