#pragma once

namespace company {
// Registers the administration windows and commands with the shell: company
// creation, editing and deletion, the end of period (roll-over, split and
// carry-forward), application settings, user groups, users,
// the password change, the activity monitor, and the administrator console,
// safe recovery and clearing all data.
void registerWindows();
} // namespace company
