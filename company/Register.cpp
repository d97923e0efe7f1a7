#include "company/Register.h"

#include "company/AdminCommands.h"
#include "company/YearEnd.h"
#include "company/frmCompanySettings.h"
#include "company/frmCommandWindow.h"
#include "company/frmDeleteCompany.h"
#include "company/frmEndofPeriod.h"
#include "company/frmOptions.h"
#include "company/frmUserActivityMonitor.h"
#include "company/frmUserGroups.h"
#include "company/frmUsers.h"
#include "core/shell/ShellServices.h"
#include "core/shell/WindowRegistry.h"

namespace company {

namespace {

template <typename W>
W* reuse(QWidget* existing)
{
    if (auto* w = qobject_cast<W*>(existing))
        return w;
    return new W;
}

// A window whose LoadWindow(refID, blnEditMode) checks the rights and may refuse.
template <typename W>
shell::WindowFactory loadingFactory()
{
    return [](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        W* w = reuse<W>(existing);
        if (!w->LoadWindow(req.refId, req.editMode)) {
            if (w != existing)
                delete w;
            return nullptr;
        }
        return w;
    };
}

// An administration window: whatever opens it (menu, explorer, dispatcher,
// record browser), only a member of the ADMIN group gets it.
shell::WindowFactory administratorsOnly(shell::WindowFactory factory)
{
    return [factory = std::move(factory)](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
        if (!shell::checkRights(0, {}, true))
            return nullptr;
        return factory(req, existing);
    };
}

} // namespace

void registerWindows()
{
    // The menu items run their handlers by name; the explorer and the
    // dispatcher reach the same handlers through the menu items, and the
    // commands are also known under their dispatcher keys.
    for (const char* name : {"mnuAdminConsole", "AdminConsole"})
        shell::registerCommand(name, mnuAdminConsole_Click);
    for (const char* name : {"mnuSaferecovery", "SelnokApplicationSafeRecovery"})
        shell::registerCommand(name, mnuSaferecovery_Click);
    for (const char* name : {"mnuClearAllData", "ClearallData"})
        shell::registerCommand(name, mnuapplicationShelter_Click);
    // A step of the start of work.
    shell::registerCommand("RemoveStoppedRollOvers", yearend::removeStoppedRollOversAtStart);

    shell::registerWindow("frmUserGroups", administratorsOnly(loadingFactory<frmUserGroups>()));
    shell::registerWindow("frmUsers", administratorsOnly(loadingFactory<frmUsers>()));
    shell::registerWindow(
        "frmUserPasswordChange",
        [](const shell::WindowRequest& req, QWidget*) -> QWidget* {
            auto* w = new frmUserPasswordChange;
            if (!req.caption.isEmpty())
                w->setNotice(req.caption);
            return w;
        },
        true);
    shell::registerWindow("frmCompanySettings",
                          administratorsOnly([](const shell::WindowRequest& req, QWidget* existing) -> QWidget* {
                              auto* w = reuse<frmCompanySettings>(existing);
                              w->LoadWindow(req.flag);
                              return w;
                          }));
    shell::registerWindow("frmDeleteCompany",
                          administratorsOnly([](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
                              return reuse<frmDeleteCompany>(existing);
                          }));
    shell::registerWindow("frmCommandWindow",
                          administratorsOnly([](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
                              return reuse<frmCommandWindow>(existing);
                          }));
    // Dialogs of the main window: their own Alt letters (OK, Cancel) are
    // theirs, never the menu bar's.
    shell::registerWindow("frmEndofPeriod",
                          administratorsOnly([](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
                              return reuse<frmEndofPeriod>(existing);
                          }),
                          true);
    shell::registerWindow("frmOptions", administratorsOnly([](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
                              return reuse<frmOptions>(existing);
                          }),
                          true);
    shell::registerWindow("frmUserActivityMonitor", [](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        return reuse<frmUserActivityMonitor>(existing);
    });
}

} // namespace company
