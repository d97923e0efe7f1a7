/*
 * Takes a bill through the graphic print window: an open window is closed, a new one loads the
 * scheme, and printing follows as the options and the user's answer say. openOn does the loading
 * for the sales and purchase prints; the preview button has its own path without a print step.
 * Both prints disable the caller while they work and enable it again on each way out.
 */
#include "printing/GraphicPrintFlow.h"

#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Prompt.h"
#include "printing/frmWindowsPrint.h"

namespace printing {
namespace {
const char* const kAskPrint = "Do you want to Print";

frmWindowsPrint* openOn(const QString& printFileName, const BillPrintOptions& o)
{
    frmWindowsPrint* w = openGraphicPrintWindow();
    w->setPrintToFile(o.printToFile);
    w->setOfferRestore(false);
    w->loadPrintTemplate(printFileName, false);
    if (w->schemeDamaged()) {
        // Said by the load; nothing goes to the printer.
        closeGraphicPrintWindow();
        return nullptr;
    }
    w->show();
    w->picSplit_Click();
    w->CheckScheme();
    if (o.callerPrintActive) w->activateWindow();
    return w;
}
} // namespace

bool usesTextPrinter(const QString& schemeText, int itemData)
{
    return schemeText == QLatin1String("PrintDesigner") || itemData == 1;
}

frmWindowsPrint* PrintBillGraphic(const QString& printFileName, const BillPrintOptions& o,
                                  QWidget* caller)
{
    if (caller) caller->setEnabled(false);
    closeGraphicPrintWindow();
    frmWindowsPrint* w = openOn(printFileName, o);
    if (!w) {
        if (caller) caller->setEnabled(true);
        return nullptr;
    }
    // The question is asked only when autoPrint and confirm are both set; without autoPrint
    // nothing is asked or printed here.
    if (o.autoPrint && (!o.confirm || ui::askYesNo(QString::fromLatin1(kAskPrint))))
        w->cmdPrint_Click();
    if (caller) caller->setEnabled(true);
    // Without preview the window is closed, so null goes back instead of a pointer to a closed
    // window.
    if (!o.preview) {
        closeGraphicPrintWindow();
        if (caller) {
            caller->show();
            caller->setFocus();
        }
        return nullptr;
    }
    // Kept open: in front with the keys once the question is answered.
    shell::showInFront(w, false);
    return w;
}

frmWindowsPrint* PreviewBillGraphic(const QString& printFileName)
{
    closeGraphicPrintWindow();
    frmWindowsPrint* w = openGraphicPrintWindow();
    w->loadPrintTemplate(printFileName, false);
    w->show();
    w->cmdApply_Click();
    w->activateWindow();
    return w;
}

frmWindowsPrint* PrintPurchaseGraphic(const QString& kind, const BillPrintOptions& o,
                                      QWidget* caller)
{
    if (caller) caller->setEnabled(false);
    closeGraphicPrintWindow();
    frmWindowsPrint* w = openOn(QStringLiteral("WINDOWSPRINTPURCHASE-") + kind, o);
    if (!w) {
        if (caller) caller->setEnabled(true);
        return nullptr;
    }
    // Only printToFile and callerPrintActive count among the options here: the question comes each
    // time, and the window stays open whatever the answer.
    if (ui::askYesNo(QString::fromLatin1(kAskPrint))) w->cmdPrint_Click();
    if (caller) caller->setEnabled(true);
    return w;
}

} // namespace printing
