#include "printing/Register.h"

#include "core/shell/WindowRegistry.h"
#include "printing/report/DocumentPrints.h"
#include "printing/frmPreviewAccounts.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/frmWindowsPrint.h"

namespace printing {

void registerWindows()
{
    report::registerWindows();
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
    // The text bill printer on a print name: caption = scheme ("RETAIL-FAST"),
    // kind = document kind.
    shell::registerWindow(QStringLiteral("frmPreviewAdvanced"),
                          [](const shell::WindowRequest& req, QWidget*) -> QWidget* {
                              const QString scheme = req.caption.isEmpty()
                                                         ? QStringLiteral("RETAIL-FAST")
                                                         : req.caption;
                              const QString kind = req.vchType.isEmpty() ? QStringLiteral("Sales")
                                                                         : req.vchType;
                              frmPreviewAdvanced* w = openTextPrintWindow();
                              w->MStrPRINTSCHEME = scheme + "-" + kind;
                              w->loadPrintTemplate(w->MStrPRINTSCHEME);
                              return w;
                          });
    // The voucher text printer with its settings: the scheme is the voucher
    // window's scheme text followed by the kind ("DOS PRINTReceipt").
    shell::registerWindow(QStringLiteral("frmPreviewAccounts"),
                          [](const shell::WindowRequest& req, QWidget*) -> QWidget* {
                              const QString scheme = req.caption.isEmpty()
                                                         ? QStringLiteral("DOS PRINT")
                                                         : req.caption;
                              const QString kind = req.vchType.isEmpty() ? QStringLiteral("Receipt")
                                                                         : req.vchType;
                              auto* w = new frmPreviewAccounts;
                              w->FillInvoiceScheme(scheme + kind);
                              return w;
                          });
}

} // namespace printing
