/*
 * Hands the request to the main window if there is one. Otherwise it calls the registered factory
 * itself, then shows and focuses the window and lets it delete itself on close.
 */
#include "masters/items/OpenWindow.h"

#include "core/shell/MainWindow.h"

namespace masters {

QWidget* openRegisteredWindow(const QString& className, const shell::WindowRequest& req)
{
    if (frmMDIMain* main = shell::mainWindow())
        return main->openWindow(className, req);
    const shell::WindowFactory* f = shell::windowFactory(className);
    if (!f) {
        shell::showNotAvailable();
        return nullptr;
    }
    QWidget* w = (*f)(req, nullptr);
    if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        w->setFocus();
    }
    return w;
}

} // namespace masters
