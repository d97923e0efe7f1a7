#pragma once
// Draws a graphic scheme filled from a bill print record onto pages: preview
// pictures, a printer or a PDF file. Lengths are inches from the page's top-left
// corner; each target converts them with its own resolution and the zoom.

#include "printing/BillPrintRecord.h"
#include "printing/GraphicScheme.h"

#include <QFont>
#include <QList>
#include <QPainter>
#include <QPicture>
#include <QString>

class QPaintDevice;
class QPrinter;

namespace printing {

// Where pages go. beginPage returns the painter of page p (1-based) or nullptr
// with an error; endPage closes it. abort discards an unfinished job.
class PageTarget {
public:
    virtual ~PageTarget() = default;
    virtual QPainter* beginPage(int page, QString* error) = 0;
    virtual void endPage() = 0;
    virtual bool finish(QString* error) { return true; }
    virtual void abort() {}
};

// One QPicture per page (the preview pages).
class PictureTarget : public PageTarget {
public:
    QPainter* beginPage(int page, QString* error) override;
    void endPage() override;
    QList<QPicture> pages;
private:
    std::unique_ptr<QPainter> m_painter;
};

// A printer (paper or PDF): one job, a new sheet for every page after the first.
class PrinterTarget : public PageTarget {
public:
    explicit PrinterTarget(QPrinter* printer) : m_printer(printer) {}
    ~PrinterTarget() override;
    QPainter* beginPage(int page, QString* error) override;
    void endPage() override {}
    bool finish(QString* error) override;
    void abort() override;
private:
    QPrinter* m_printer;
    std::unique_ptr<QPainter> m_painter;
};

// The lines a text prints on: broken at CR LF, CR or LF; a text whose only
// breaks end it prints as one line (as it is).
QStringList printedLines(const QString& text);

// Number of pages of n lines at L lines per page (0 for a bill without lines).
int pageCount(int lines, int linesPerPage);

struct RenderSettings {
    double zoom = 1.0;
    double leftMargin = 0;     // inches added to every left edge
    double lineThickness = 1;  // below 1: no lines and boxes
    double paperWidth = 8.25, paperHeight = 11;
    int linesPerPage = 35;
    QString logoPath;

    // From the scheme's boxes (0 lines per page becomes 35).
    static RenderSettings fromScheme(const GraphicScheme& s, double zoom);
};

class GraphicRenderer {
public:
    GraphicRenderer(const GraphicScheme& scheme, const BillPrintRecord& bill,
                    const RenderSettings& settings);
    // Draws every page; false with errorText when a page could not be drawn.
    bool render(PageTarget& target);
    int pages() const { return m_pages; }
    QString errorText() const { return m_error; }

private:
    // Drawing primitives, lengths in inches.
    // "Page n of N" (unless the layout prints it) and "Continued" on a sheet of several.
    void sheetMarks(int page);
    void setFont(const QString& face, double size, bool bold);
    void drawText(const QString& text, double left, double top, double width, int alignment,
                  const QString& fontName, double fontSize, bool bold);
    // An item cell: drawn as drawText does when it fits, else on two lines or
    // in smaller type, never beyond the cell.
    void drawCell(const QString& text, double left, double top, double width, double pitch,
                  const NodeRecord& r);
    bool fits(const QString& text, double width, const NodeRecord& r);
    void drawFitted(const QString& text, double left, double top, double width, double pitch,
                    const NodeRecord& r);
    void drawLine(double left, double top, double height, double rightEnd);
    void drawBox(double left, double top, double right, double height);
    void drawPicture(double left, double top, double width, double height, const QString& file);

    void headerPass(int page);
    // A header list wider than its box, in lines within the box.
    void drawList(const QString& text, int node, const NodeRecord& r);
    void itemColumn(const NodeRecord& r, int page);
    // A footer object where it is drawn; pointSize > 0: a block drawn in
    // this size to fit its room.
    struct Placed {
        int node;
        NodeRecord r;
        QString text;
        double pointSize = 0;
    };
    // The footer's objects placed (raised by `lift` inches); fits is false
    // when a block would need type smaller than is readable.
    QVector<Placed> planFooter(double lift, bool* fits);
    void footerPass(double lift);
    // How far the footer rises on a sheet of its own.
    double footerLift();
    // The font drawText gives a text of the record.
    QFont blockFont(const NodeRecord& r) const;
    // A block of several lines in the given type size.
    void drawLines(const QString& text, double left, double top, const NodeRecord& r, double pointSize);

    double dx(double inches) const { return inches * m_dpiX * m_s.zoom; }
    double dy(double inches) const { return inches * m_dpiY * m_s.zoom; }
    double twipsX(double t) const { return t * m_dpiX / 1440.0; }

    const GraphicScheme& m_scheme;
    const BillPrintRecord& m_bill;
    RenderSettings m_s;
    QPainter* m_p = nullptr;
    QFont m_font;
    double m_dpiX = 96, m_dpiY = 96;
    int m_pages = 0;
    QString m_error;
};

} // namespace printing
