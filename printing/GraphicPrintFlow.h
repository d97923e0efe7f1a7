#pragma once
// How the document windows print through a graphic scheme: the bill is already
// in gBillPrint; these open the print window on the scheme, preview and print
// as the window's check boxes say.

#include <QString>

class QWidget;

namespace printing {

class frmWindowsPrint;
class frmPreviewAdvanced;

// The scheme list's rule: "PrintDesigner" or item data 1 prints as text.
bool usesTextPrinter(const QString& schemeText, int itemData);

struct BillPrintOptions {
    bool autoPrint = false;      // "Auto Print"
    bool confirm = false;        // "Print Conformation"
    bool preview = false;        // "Preview"
    bool callerPrintActive = false;  // the caller's Print button was the active control
    QString printToFile;         // a PDF file instead of the printer
};

// Sales print through a graphic scheme. Returns the print window when it stays
// open as the bill's preview, else nullptr.
frmWindowsPrint* PrintBillGraphic(const QString& printFileName, const BillPrintOptions& options,
                                  QWidget* caller = nullptr);
// The Print Preview button: renders with the design pane open; nothing is printed.
frmWindowsPrint* PreviewBillGraphic(const QString& printFileName);
// Sales print through a text scheme (dot-matrix printer): opens the text print
// window on the scheme, asks and prints as the options say. Returns the window
// when it stays open as the bill's preview, else nullptr. False in *printed
// when nothing reached the printer.
frmPreviewAdvanced* PrintBillText(const QString& printFileName, const BillPrintOptions& options,
                                  bool* printed = nullptr);
// The Print Preview button of a text scheme: the window on the filled layout.
frmPreviewAdvanced* PreviewBillText(const QString& printFileName);
// Purchase print: the scheme "WINDOWSPRINTPURCHASE" of the kind, then "Do you want to Print".
frmWindowsPrint* PrintPurchaseGraphic(const QString& kind, const BillPrintOptions& options,
                                      QWidget* caller = nullptr);

} // namespace printing
