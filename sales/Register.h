#pragma once

namespace sales {
// Registers this subsystem's windows and commands with the shell.
void registerWindows();
} // namespace sales
