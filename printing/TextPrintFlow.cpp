// How the document windows print through a text scheme: the bill is already in
// gBillPrint; the text print window loads the scheme and prints as the
// window's check boxes say.

#include "core/shell/MainWindow.h"
#include "core/ui/Prompt.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/frmPreviewAdvanced.h"

namespace printing {
namespace {
frmPreviewAdvanced* openOn(const QString& printFileName)
{
    frmPreviewAdvanced* w = openTextPrintWindow();
    w->MStrPRINTSCHEME = printFileName;
    w->setOfferRestore(false);
    shell::showInFront(w, false);
    if (!w->loadPrintTemplate(printFileName, 0, false, QString())) {
        // The load said why; nothing goes to the printer.
        closeTextPrintWindow();
        return nullptr;
    }
    shell::showInFront(w, false);
    return w;
}
} // namespace

frmPreviewAdvanced* PrintBillText(const QString& printFileName, const BillPrintOptions& o,
                                  bool* printed)
{
    if (printed) *printed = false;
    frmPreviewAdvanced* w = openOn(printFileName);
    if (!w) return nullptr;
    if (o.confirm && !ui::askYesNo(QStringLiteral("Do you want to Print"))) {
        closeTextPrintWindow();
        return nullptr;
    }
    if (o.autoPrint) {
        const bool ok = w->cmdPrint_Click();
        if (printed) *printed = ok;
    }
    if (o.preview) {
        // Back in front with the keys once the questions are answered.
        shell::showInFront(w, false);
        return w;
    }
    closeTextPrintWindow();
    return nullptr;
}

frmPreviewAdvanced* PreviewBillText(const QString& printFileName)
{
    return openOn(printFileName);
}

} // namespace printing
