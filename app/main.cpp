// Varnok: the program's only entry point.
#include "app/ProgramWindows.h"
#include "core/shell/Startup.h"
#include "core/ui/Icons.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("Varnok");
    QApplication::setOrganizationName("Selnok");
    QApplication::setWindowIcon(ui::appIcon());
    // Each subsystem that brings windows registers them here, before the start.
    app::registerProgramWindows();
    return mdlMain::Main();
}
