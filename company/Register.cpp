#include "company/Register.h"

#include "company/AdminCommands.h"
#include "core/shell/WindowRegistry.h"

namespace company {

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
}

} // namespace company
