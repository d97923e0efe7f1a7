/*
 * Holds a design with its rows and sends the laid-out pages to a printer, a PDF or an export file.
 * The constructor lays the pages out once; print paints them, and writePdf is print on a PDF
 * printer. The Excel and OpenDocument exports bypass the painted pages and write the layout's text
 * lines instead.
 */
#include "printing/report/ReportDocument.h"

#include "core/ui/XlsxWriter.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>

namespace printing::report {

ReportDocument::ReportDocument(ReportDesign design, RowSet data)
    : m_design(std::move(design)), m_data(std::move(data))
{
    // Built from the members, because the parameters have been moved from by now.
    m_layout = std::make_unique<ReportLayout>(m_design, m_data);
}

bool ReportDocument::print(QPrinter& printer, QString* error, int from, int to) const
{
    // Full page puts the origin at the paper's corner instead of the printable area's. Paper and
    // orientation are set before the painter begins, so the first page has them too.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      m_design.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0)));
    if (printer.docName().isEmpty()) printer.setDocName(m_design.caption);
    // Zero or less means no limit on that side: from 2, to 9 on a five-page report prints pages 2
    // to 5.
    const int first = from > 0 ? from : 1;
    const int last = to > 0 ? qMin(to, pageCount()) : pageCount();
    QPainter p;
    if (!p.begin(&printer)) {
        if (error) *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    // There are 1440 twips to an inch, so at 600 dpi one twip is about 0.417 device units.
    const double scale = printer.resolution() / 1440.0;
    for (int i = first; i <= last; ++i) {
        // Beginning the painter already opened the first page; a new one is needed only before
        // later pages.
        if (i > first && !printer.newPage()) {
            printer.abort();
            p.end();
            if (error) *error = QStringLiteral("The printer refused a new page.");
            return false;
        }
        m_layout->paintPage(p, i - 1, scale);
    }
    if (!p.end()) {
        if (error) *error = QStringLiteral("The print job could not be finished.");
        return false;
    }
    return true;
}

bool ReportDocument::writePdf(const QString& path, QString* error) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return print(printer, error);
}

bool ReportDocument::exportTo(const QString& fileType, const QString& path, QString* error) const
{
    // Only the start of the type is compared, so "PDF [*.pdf]" matches "pdf". A type that is
    // neither PDF nor Excel is written as OpenDocument.
    const QString t = fileType.toLower();
    if (t.startsWith("pdf")) return writePdf(path, error);
    const QList<QStringList> lines = m_layout->lines();
    if (t.startsWith("excel")) {
        xlsx::Writer w(path);
        // Excel allows at most 31 characters in a sheet name.
        w.addSheet(m_design.caption.left(31));
        int row = 1;
        for (const QStringList& line : lines) {
            for (int c = 0; c < line.size(); ++c) w.writeValue(row, c + 1, line[c].trimmed());
            ++row;
        }
        const bool ok = w.close();
        if (!ok && error) *error = w.errorText();
        return ok;
    }
    // OpenDocument text: the lines as a table, one row per printed line.
    QTextDocument doc;
    QTextCursor cur(&doc);
    // Lines may differ in length, so the widest sets the column count and shorter ones leave blank
    // cells.
    int cols = 1;
    for (const auto& l : lines) cols = qMax(cols, int(l.size()));
    if (!lines.isEmpty()) {
        QTextTable* table = cur.insertTable(int(lines.size()), cols);
        for (int r = 0; r < lines.size(); ++r)
            for (int c = 0; c < lines[r].size(); ++c) table->cellAt(r, c).firstCursorPosition().insertText(lines[r][c]);
    }
    QTextDocumentWriter writer(path, "odf");
    if (!writer.write(&doc)) {
        if (error) *error = QStringLiteral("The file %1 could not be written.").arg(path);
        return false;
    }
    return true;
}

} // namespace printing::report
