#include "printing/Register.h"

#include "core/shell/WindowRegistry.h"
#include "printing/frmWindowsPrint.h"

namespace printing {

void registerWindows()
{
    // The graphic print window, opened on a print file name: the request's
    // caption names the scheme ("RETAIL-WINDOWS"), its kind the document kind.
    shell::registerWindow(QStringLiteral("frmWindowsPrint"),
                          [](const shell::WindowRequest& req, QWidget*) -> QWidget* {
                              const QString scheme = req.caption.isEmpty()
                                                         ? QStringLiteral("INVOICE-DEFAULT")
                                                         : req.caption;
                              const QString kind = req.vchType.isEmpty() ? QStringLiteral("Sales")
                                                                         : req.vchType;
                              frmWindowsPrint* w = openGraphicPrintWindow();
                              w->loadPrintTemplate(scheme + "-" + kind, false);
                              w->cmdApply_Click();
                              return w;
                          });
}

} // namespace printing
