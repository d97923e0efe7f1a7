#include "core/shell/Startup.h"
#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/SingleInstance.h"
#include "core/shell/VersionMemory.h"
#include "core/shell/frmSplash.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QLocale>

namespace mdlMain {

void SetDateFormat()
{
    // English month names in the date pickers, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::India));
}

int Main()
{
    shell::SingleInstance instance;
    frmMDIMain* main = nullptr;
    try {
        SetDateFormat();
        // The title of the message boxes. It is not the application's display
        // name, which the desktop would append to every window's caption.
        gLogin().gTitle = QStringLiteral("Varnok ") + shell::runningVersion().text();

        {
            frmSplash splash;
            if (!splash.initialise(&instance))
                return 0;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            splash.exec();
            QApplication::restoreOverrideCursor();
        }

        main = new frmMDIMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(&instance, &shell::SingleInstance::raiseRequested, main, [main] {
            if (main->isMinimized())
                main->showMaximized();
            main->raise();
            main->activateWindow();
        });
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
        if (!main)
            return 1;
    }
    return RunMainWindow(main);
}

int RunMainWindow(frmMDIMain* main)
{
    try {
        main->showMaximized();
        main->setBusy(true);
        main->showLogin();
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
    }
    // Cancel in the server or login window before the event loop ran: leave now.
    if (frmMDIMain::endRequested()) {
        const int code = frmMDIMain::endCode();
        if (main->testAttribute(Qt::WA_DeleteOnClose))
            delete main;
        return code;
    }
    return QApplication::exec();
}

} // namespace mdlMain
