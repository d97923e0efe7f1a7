// Varnok: the program's only entry point.
#include "core/shell/Startup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varnok");
    QApplication::setOrganizationName("Selnok");
    // Each subsystem that brings windows registers them here, before the start:
    // e.g. masters::registerWindows();
    return mdlMain::Main();
}
