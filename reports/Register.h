#pragma once

namespace reports {
// Registers the windows of the reports library with the shell. The tax
// statements are operations of the report window that the selectors call;
// they need no window of their own.
void registerWindows();
} // namespace reports
