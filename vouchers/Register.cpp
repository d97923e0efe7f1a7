#include "vouchers/Register.h"

#include "core/shell/WindowRegistry.h"
#include "vouchers/frmCreditNote.h"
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
}

} // namespace vouchers
