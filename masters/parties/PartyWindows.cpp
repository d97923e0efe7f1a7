/*
 * Opens party windows by class name, through the main window when there is one and otherwise by
 * running the registered factory directly.
 */
#include "masters/parties/PartyWindows.h"

#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/ui/FormStyle.h"

#include <QApplication>
#include <QComboBox>
#include <QWidget>

namespace masters {

QWidget* openPartyWindow(const QString& className, const shell::WindowRequest& req, bool newInstance)
{
    const shell::Instance inst = newInstance ? shell::Instance::New : shell::Instance::Shared;
    if (frmMDIMain* m = shell::mainWindow())
        return m->openWindow(className, req, inst);
    const shell::WindowFactory* f = shell::windowFactory(className);
    if (!f) {
        shell::showNotAvailable();
        return nullptr;
    }
    QWidget* existing = nullptr;
    // The first visible window named after the class is handed to the factory; for a new instance
    // the factory gets null.
    if (!newInstance)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == className && w->isVisible()) {
                existing = w;
                break;
            }
    QWidget* w = (*f)(req, existing);
    if (!w)
        return nullptr;
    // The search above knows a window by this name, so one the factory left unnamed would not be
    // found on the next call.
    if (w->objectName().isEmpty())
        w->setObjectName(className);
    w->show();
    w->activateWindow();
    return w;
}

void lockSupplierGroup(QWidget* ledgerWindow)
{
    if (!ledgerWindow)
        return;
    if (auto* cbo = ledgerWindow->findChild<QComboBox*>("cboAccountGroup")) {
        mdlControlManager::SelectByItemData(cbo, 11);
        cbo->setEnabled(false);
    }
}

} // namespace masters
