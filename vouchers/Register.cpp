#include "vouchers/Register.h"

#include "core/shell/WindowRegistry.h"
#include "vouchers/frmCreditNote.h"
#include "vouchers/frmEditWindow.h"
#include "vouchers/frmSearch.h"
#include "vouchers/frmReceipt.h"

namespace vouchers {

namespace {

template <typename W>
shell::WindowFactory factory()
{
    return [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<W*>(existing);
        const bool fresh = !w;
        if (fresh) w = new W;
        const QString kind = req.vchType.isEmpty() ? req.key : req.vchType;
        if (!w->LoadWindow(kind, req.editMode, req.refId, req.adnlRefNo, req.fifth.toBool())) {
            if (fresh) w->close();
            return nullptr;
        }
        w->MVchType = w->windowTitle();
        return w;
    };
}

} // namespace

void registerWindows()
{
    // The dispatcher's Receipt, Payment, Journal and Contra keys, the record
    // browser, the search and the drill-downs; the rights are checked by
    // LoadWindow itself unless the request's fifth value suppresses them.
    shell::registerWindow("frmReceipt", factory<frmReceipt>());
    shell::registerWindow("frmCreditNote", factory<frmCreditNote>());

    // The record browser: the explorer's Edit command and F2 (the kind chosen
    // there), its quick icon (flag: the kind box chosen and focused), and the
    // price-list windows' refresh ("DisplayEditData").
    shell::registerWindow("frmEditWindow", [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmEditWindow*>(existing);
        if (!w) w = new frmEditWindow;
        if (req.flag) w->focusKindBox();
        else if (req.key == QLatin1String("DisplayEditData")) w->DisplayEditData(req.vchType);
        else if (!req.vchType.isEmpty()) w->LoadVoucherData(req.vchType);
        return w;
    });
    // The document search (dispatcher key "NokSearch"; its rights were checked there).
    shell::registerWindow("frmSearch", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        auto* w = qobject_cast<frmSearch*>(existing);
        return w ? w : new frmSearch;
    });
}

} // namespace vouchers
