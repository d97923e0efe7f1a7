#pragma once

namespace reportwindow {
// Registers the report window with the shell: the dispatcher's statement rows
// and the party picker's ledger statement (F6), a new window each.
void registerWindows();
} // namespace reportwindow
