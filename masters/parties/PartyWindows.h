#pragma once
// Opening the party windows from the picker and from each other: through the
// main window when there is one, else as top-level windows (tests).

#include "core/shell/WindowRegistry.h"
#include <QString>

class QWidget;

namespace masters {

// Opens a registered window for the request (a new instance when newInstance,
// else the open one); nullptr when it is not available or refused.
QWidget* openPartyWindow(const QString& className, const shell::WindowRequest& req,
                         bool newInstance = false);

// The ledger window opened from a supplier list: account group "Supplier"
// (item data 11) chosen and the group list locked.
void lockSupplierGroup(QWidget* ledgerWindow);

// The edit window filled with the price lists (F2 of the price windows).
void openPriceListEditWindow();

} // namespace masters
