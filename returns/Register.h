#pragma once

namespace returns {
// Registers the GST return windows with the shell (frmGSTReturns, opened by
// the Reports menu's "&GST Returns" after the "GST Return" right, and the
// other return windows: frmGSTR2Returns and frmVATForm10).
void registerWindows();
} // namespace returns
