// Varnok: the program's only entry point.
#include "company/Register.h"
#include "core/shell/Startup.h"
#include "core/ui/Icons.h"
#include "masters/Masters.h"
#include "printing/Register.h"
#include "purchase/Register.h"
#include "reportwindow/Register.h"
#include "reports/Register.h"
#include "returns/Register.h"
#include "sales/Register.h"
#include "stock/Register.h"
#include "vouchers/Register.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Varnok");
    QApplication::setOrganizationName("Selnok");
    QApplication::setWindowIcon(ui::appIcon());
    // Each subsystem that brings windows registers them here, before the start.
    masters::registerWindows();
    printing::registerWindows();
    sales::registerWindows();
    purchase::registerWindows();
    stock::registerWindows();
    vouchers::registerWindows();
    reportwindow::registerWindows();
    reports::registerWindows();
    returns::registerWindows();
    company::registerWindows();
    return mdlMain::Main();
}
