/*
 * Gives the shell the functions that open the party and account windows by name, plus a command
 * that fills the party picker early. Most openers follow one path: windowFor() reuses or creates
 * the window, LoadWindow() fills it from the request, and refuse() turns a false result into a
 * null window. The picker instead works on its own shared instance, and the asset register has
 * nothing to load. The window functions run later, when the shell asks for a window, so
 * registerPartyWindows() must have run before that.
 */
#include "masters/Masters.h"

#include "core/shell/WindowRegistry.h"
#include "masters/parties/frmAccountWindows.h"
#include "masters/parties/frmAssetRegister.h"
#include "masters/parties/frmCustomer.h"
#include "masters/parties/frmLedger.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "masters/parties/frmPriceList.h"
#include "masters/parties/frmPriceListColumnar.h"

#include <QComboBox>

namespace masters {
namespace {

// The open instance when the shell shares one, else a new window.
template <typename W>
W* windowFor(QWidget* existing, bool* made)
{
    // qobject_cast gives null both for a null pointer and for a window of another class, so either
    // case falls through to a new window.
    if (auto* w = qobject_cast<W*>(existing)) {
        *made = false;
        return w;
    }
    *made = true;
    return new W;
}

// A window whose LoadWindow refused: a new one is thrown away.
QWidget* refuse(QWidget* w, bool made)
{
    // A reused window stays open when its load is refused, because made is false for it.
    // deleteLater() puts the deletion off until control is back in the event loop.
    if (made)
        w->deleteLater();
    return nullptr;
}

} // namespace

void registerPartyWindows()
{
    using shell::WindowRequest;

    // Party picker: the supplier view (flag False) and the customer view (True).
    shell::registerWindow("frmLedgerSubWindow", [](const WindowRequest& req, QWidget*) -> QWidget* {
        frmLedgerSubWindow* p = frmLedgerSubWindow::instance();
        // The shared instance keeps its rows between openings, so the refresh is skipped once they
        // are loaded. The caller tag and the view are set before ShowMe().
        if (!p->isLoaded())
            p->cmdREfresh_Click();
        p->setCallerTag(req.key);
        p->SetDisplay(req.flag);
        p->ShowMe(-1);
        return p;
    });
    shell::registerCommand("PreloadPartyPicker", [] { frmLedgerSubWindow::instance()->cmdREfresh_Click(); });

    shell::registerWindow("frmCustomer", [](const WindowRequest& req, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmCustomer>(existing, &made);
        // Without edit mode the reference is replaced by 0, so a leftover refId never reaches a
        // new customer.
        if (!w->LoadWindow(req.editMode ? req.refId : 0, req.editMode, false))
            return refuse(w, made);
        return w;
    });
    // Ledger (flag True: general layout) and Supplier (flag False, group locked).
    shell::registerWindow("frmLedger", [](const WindowRequest& req, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmLedger>(existing, &made);
        if (!w->LoadWindow(req.refId, req.editMode, req.flag))
            return refuse(w, made);
        // The box is looked up by object name; if no combo box has that name, nothing is locked.
        if (req.key == QLatin1String("Supplier"))
            if (auto* cbo = w->findChild<QComboBox*>("cboAccountGroup"))
                cbo->setEnabled(false);
        return w;
    });
    shell::registerWindow("frmEmployee", [](const WindowRequest& req, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmEmployee>(existing, &made);
        if (!w->LoadWindow(req.refId, req.editMode))
            return refuse(w, made);
        return w;
    });
    shell::registerWindow("frmAccountGroup", [](const WindowRequest& req, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmAccountGroup>(existing, &made);
        // The argument order is the reverse of frmEmployee::LoadWindow. bool and qint64 convert
        // silently, so swapped arguments would still compile: (7, true) would arrive as edit mode
        // with id 1.
        if (!w->LoadWindow(req.editMode, req.refId))
            return refuse(w, made);
        return w;
    });
    shell::registerWindow("frmAssetRegister", [](const WindowRequest&, QWidget* existing) -> QWidget* {
        bool made = false;
        return windowFor<frmAssetRegister>(existing, &made);
    });
    shell::registerWindow("frmPriceList", [](const WindowRequest& req, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmPriceList>(existing, &made);
        // The second load, as a new list, is tried only if the failed edit load has left
        // mblnEditMode false; otherwise the refusal stands.
        if (!w->LoadWindow(req.editMode, req.refId)) {
            // A list that no longer exists: the window goes on with a new list.
            if (req.editMode && !w->mblnEditMode && w->LoadWindow(false, 0))
                return w;
            return refuse(w, made);
        }
        return w;
    });
    shell::registerWindow("frmPriceListColumnar", [](const WindowRequest&, QWidget* existing) -> QWidget* {
        bool made = false;
        auto* w = windowFor<frmPriceListColumnar>(existing, &made);
        if (!w->LoadWindow(false, 0))
            return refuse(w, made);
        return w;
    });
}

} // namespace masters
