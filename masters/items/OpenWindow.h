#pragma once
// Opens a registered window from another window of the catalogue: in the main
// window when there is one, else on its own (tests, tools).

#include "core/shell/WindowRegistry.h"

class QWidget;

namespace masters {

// The window ready to use, or nullptr (refused, or not registered: the
// not-available message was shown).
QWidget* openRegisteredWindow(const QString& className, const shell::WindowRequest& req);

} // namespace masters
