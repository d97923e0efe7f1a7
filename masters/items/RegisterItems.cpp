#include "masters/Masters.h"

#include "core/shell/WindowRegistry.h"
#include "masters/items/frmSubWindow.h"

namespace masters {

void registerItemWindows()
{
    // The item picker: one instance for the whole program.
    shell::registerWindow("frmSubWindow", [](const shell::WindowRequest&, QWidget*) -> QWidget* {
        frmSubWindow* p = frmSubWindow::instance();
        p->ShowMe(0);
        return p;
    });
    // Filled at login, after the company is opened.
    shell::registerCommand("PreloadItemPicker", [] { frmSubWindow::instance()->ReloadData(); });
    // The login runs "PreloadPickers": the item picker, then any other picker that
    // registered its own preload.
    shell::registerCommand("PreloadPickers", [] {
        shell::runCommand("PreloadItemPicker");
        if (shell::hasCommand("PreloadPartyPicker"))
            shell::runCommand("PreloadPartyPicker");
    });
}

} // namespace masters
