#pragma once
// The graphic printer without its window: a loaded scheme, the zoom, the
// preview pages and the print job. The print window shows and edits it.

#include "printing/BillPrintRecord.h"
#include "printing/GraphicRenderer.h"
#include "printing/GraphicScheme.h"

#include <QList>
#include <QPicture>
#include <QString>

class QPrinter;

namespace printing {

class GraphicPrinter {
public:
    explicit GraphicPrinter(const BillPrintRecord& bill = gBillPrint()) : m_bill(&bill) {}

    GraphicScheme scheme;
    double zoom = 1.0;   // the preview's zoom (1 = 100 %)

    // Window settings and the scheme of a print file name.
    bool open(const QString& printFileName);

    // Renders the preview pages; false (shown as a warning) on an error.
    bool renderPreview();
    const QList<QPicture>& previewPages() const { return m_pages; }
    int pageCount() const { return m_pageCount; }

    // Prints on `printer` at 100 %, landscape when the scheme says so. An error
    // aborts the job and is shown; the printing flag is cleared either way.
    bool print(QPrinter& printer);
    // Prints to a PDF file at the scheme's paper size.
    bool printToPdf(const QString& path);
    // The default printer of the system.
    bool printToDefaultPrinter();
    // Prints on any target (tests); same error handling as print().
    bool printTo(PageTarget& target, double zoomFactor = 1.0);

    bool isPrinting() const { return m_printing; }
    const BillPrintRecord& bill() const { return *m_bill; }
    void setBill(const BillPrintRecord& bill) { m_bill = &bill; }

private:
    const BillPrintRecord* m_bill;
    QList<QPicture> m_pages;
    int m_pageCount = 0;
    bool m_printing = false;
};

} // namespace printing
