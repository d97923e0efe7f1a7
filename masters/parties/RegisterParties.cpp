#include "masters/Masters.h"

#include "core/shell/WindowRegistry.h"
#include "masters/parties/frmLedgerSubWindow.h"

namespace masters {

void registerPartyWindows()
{
    using shell::WindowRequest;

    // Party picker: the supplier view (flag False) and the customer view (True).
    shell::registerWindow("frmLedgerSubWindow", [](const WindowRequest& req, QWidget*) -> QWidget* {
        frmLedgerSubWindow* p = frmLedgerSubWindow::instance();
        if (!p->isLoaded())
            p->cmdREfresh_Click();
        p->setCallerTag(req.key);
        p->SetDisplay(req.flag);
        p->ShowMe(-1);
        return p;
    });
    shell::registerCommand("PreloadPartyPicker", [] { frmLedgerSubWindow::instance()->cmdREfresh_Click(); });
    // The login preloads both pickers through one command.
    shell::registerCommand("PreloadPickers", [] {
        if (shell::hasCommand("PreloadItemPicker"))
            shell::runCommand("PreloadItemPicker");
        shell::runCommand("PreloadPartyPicker");
    });
}

} // namespace masters
