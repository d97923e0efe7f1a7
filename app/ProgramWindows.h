#pragma once
// The windows and commands every subsystem brings, registered with the shell
// before the program starts: by the program's main, and by the tests and
// benchmarks that start the program as it starts.
#include "company/Register.h"
#include "masters/Masters.h"
#include "printing/Register.h"
#include "purchase/Register.h"
#include "reportwindow/Register.h"
#include "reports/Register.h"
#include "returns/Register.h"
#include "sales/Register.h"
#include "stock/Register.h"
#include "vouchers/Register.h"

namespace app {

inline void registerProgramWindows()
{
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
}

} // namespace app
