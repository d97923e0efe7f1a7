#include "stock/Register.h"

#include "core/shell/WindowRegistry.h"
#include "stock/frmOpeningStock.h"
#include "stock/frmRackStock.h"
#include "stock/frmStockJournal.h"
#include "stock/frmSubWindowExpiry.h"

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

    // Opening stock: fresh from the dispatcher, on a stored voucher from the
    // edit window and the reports.
    shell::registerWindow("frmOpeningStock", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmOpeningStock*>(existing);
        if (!w) w = new frmOpeningStock;
        w->setWindowTitle(req.caption.isEmpty() ? QStringLiteral("Opening Stock") : req.caption);
        const QString kind = req.vchType.isEmpty() ? QStringLiteral("Opening Stock") : req.vchType;
        if (!w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo, req.fifth.toBool())) {
            if (!existing) w->close();
            return nullptr;
        }
        return w;
    });

    // Physical stock.
    shell::registerWindow("frmRackStock", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmRackStock*>(existing);
        if (!w) w = new frmRackStock;
        w->setWindowTitle(req.caption.isEmpty() ? QStringLiteral("Physical Stock") : req.caption);
        const QString kind = req.vchType.isEmpty() ? QStringLiteral("Physical Stock") : req.vchType;
        if (!w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo)) {
            if (!existing) w->close();
            return nullptr;
        }
        return w;
    });

    // Expired stock: one shared window. The login's request opens it at once
    // and runs its search beside the program's work, so that the user can
    // start working meanwhile; the window closes again when nothing expires
    // in its period.
    shell::registerWindow("frmSubWindowExpiry", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmSubWindowExpiry*>(existing);
        const bool atLogin = req.key == QLatin1String("ExpiredStockAtLogin");
        if (!w) w = new frmSubWindowExpiry;
        if (req.flag && atLogin) {
            w->searchBeside(!existing);
        } else if (req.flag) {
            w->show();
            w->cmdSearch_Click();
        }
        return w;
    });
}

} // namespace stock
