#pragma once

namespace printing {
// Registers this subsystem's windows and commands with the shell.
void registerWindows();
} // namespace printing
