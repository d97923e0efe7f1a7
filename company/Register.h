#pragma once

namespace company {
// Registers the administration commands with the shell: the administrator
// console, safe recovery and clearing all data.
void registerWindows();
} // namespace company
