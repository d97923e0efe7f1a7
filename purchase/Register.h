#pragma once

namespace purchase {
// Registers this subsystem's windows and commands with the shell.
void registerWindows();
} // namespace purchase
