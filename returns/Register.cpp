/*
 * Gives the shell one factory per return window, keyed by the window's name. A factory hands back
 * the existing window if it is of its own class; otherwise it creates one and runs LoadWindow()
 * before returning it.
 */
#include "returns/Register.h"

#include "core/shell/WindowRegistry.h"
#include "returns/frmGSTR2Returns.h"
#include "returns/frmGSTReturns.h"
#include "returns/frmVATForm10.h"

namespace returns {

void registerWindows()
{
    // One window: choosing the menu item again brings it forward.
    shell::registerWindow("frmGSTReturns", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        // A null pointer or another class casts to null and leads to a new window. A reused window
        // is not loaded again.
        if (auto* w = qobject_cast<frmGSTReturns*>(existing)) return w;
        auto* w = new frmGSTReturns;
        w->LoadWindow();
        return w;
    });
    shell::registerWindow("frmGSTR2Returns", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmGSTR2Returns*>(existing)) return w;
        auto* w = new frmGSTR2Returns;
        w->LoadWindow();
        return w;
    });
    shell::registerWindow("frmVATForm10", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (auto* w = qobject_cast<frmVATForm10*>(existing)) return w;
        auto* w = new frmVATForm10;
        w->LoadWindow();
        return w;
    });
}

} // namespace returns
