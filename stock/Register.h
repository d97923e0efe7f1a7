#pragma once

namespace stock {
// Registers the stock journal window with the shell.
void registerWindows();
}
