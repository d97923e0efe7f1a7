#include "support/SharedPickers.h"

#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"

#include <QMdiSubWindow>

namespace testsupport {

namespace {
// The picker, or the main area's frame it is shown in.
void drop(QWidget* picker)
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(picker->parentWidget())) delete frame;
    else delete picker;
}
} // namespace

void resetSharedPickers()
{
    if (masters::frmLedgerSubWindow::exists()) drop(masters::frmLedgerSubWindow::instance());
    if (masters::frmSubWindow::exists()) drop(masters::frmSubWindow::instance());
    gLedgerSelection().clear();
    masters::gItemSelection().clear();
}

} // namespace testsupport
