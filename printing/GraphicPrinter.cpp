/*
 * Turns a loaded scheme and the current bill into preview pages or a print job. renderPreview()
 * draws into pictures at the chosen zoom, while the print functions all end in printTo(), which
 * draws on a page target. Both build a new GraphicRenderer, so edits to the scheme show at the
 * next call. The bill is held by pointer and must outlive this object.
 */
#include "printing/GraphicPrinter.h"

#include "core/Numbers.h"
#include "core/ui/Prompt.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>

namespace printing {

bool GraphicPrinter::open(const QString& printFileName)
{
    scheme.readWindowSettings(printFileName);
    return scheme.loadPrintTemplate(printFileName, false);
}

bool GraphicPrinter::renderPreview()
{
    if (scheme.damaged()) {
        m_pages.clear();
        m_pageCount = 0;
        return false;
    }
    // The defaults are written into the scheme itself and stay there after the preview.
    if (Numbers::Val(scheme.noOfItems) == 0) scheme.noOfItems = QStringLiteral("35");
    if (Numbers::Val(scheme.itemLength) == 0) scheme.itemLength = QStringLiteral("20");
    PictureTarget target;
    GraphicRenderer r(scheme, *m_bill, RenderSettings::fromScheme(scheme, zoom));
    const bool ok = r.render(target);
    // Pages are taken over even after an error, so those drawn before it are kept.
    m_pages = target.pages;
    m_pageCount = r.pages();
    if (!ok) ui::warn(r.errorText());
    return ok;
}

bool GraphicPrinter::printTo(PageTarget& target, double zoomFactor)
{
    if (scheme.damaged()) {
        ui::error(scheme.damagedMessage());
        return false;
    }
    m_printing = true;
    if (Numbers::Val(scheme.noOfItems) == 0) scheme.noOfItems = QStringLiteral("35");
    GraphicRenderer r(scheme, *m_bill, RenderSettings::fromScheme(scheme, zoomFactor));
    const bool ok = r.render(target);
    // Whatever happened, the job is over: the next rendering is a preview again.
    m_printing = false;
    if (!ok) ui::warn(r.errorText());
    return ok;
}

bool GraphicPrinter::print(QPrinter& printer)
{
    // Full page puts the origin at the paper's corner instead of the printable area. This and the
    // orientation must be set before the painter starts in printTo().
    printer.setFullPage(true);
    printer.setPageOrientation(scheme.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    PrinterTarget target(&printer);
    return printTo(target, 1.0);
}

bool GraphicPrinter::printToPdf(const QString& path)
{
    // Tested here as well as in printTo(), so a damaged scheme stops before an output file is set
    // up.
    if (scheme.damaged()) {
        ui::error(scheme.damagedMessage());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    const double w = Numbers::Val(scheme.paperWidth), h = Numbers::Val(scheme.paperHeight);
    if (w > 0 && h > 0)
        printer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Inch, QString(),
                                      QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    return print(printer);
}

bool GraphicPrinter::printToDefaultPrinter()
{
    if (scheme.damaged()) {
        ui::error(scheme.damagedMessage());
        return false;
    }
    QPrinter printer(QPrinter::HighResolution);
    return print(printer);
}

} // namespace printing
