#pragma once
// The preview window of a printed report: page by page, zoom, Print (to any
// printer or to a PDF file), Export; Esc closes it. One window per design.

#include "printing/report/ReportDocument.h"

#include <QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;

namespace printing::report {

class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(std::unique_ptr<ReportDocument> doc, QWidget* parent = nullptr);
    ~ReportWindow() override;

    const ReportDocument& document() const { return *m_doc; }
    int currentPage() const { return m_page; }   // 0-based
    void showPage(int index);
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    QString pageText() const;                    // "Page 1 of 3"

    // Prints without a dialog; a failure shows its text and aborts the job
    // (and closes the window where the design says so).
    bool printTo(QPrinter& printer, int from = 0, int to = 0);
    bool exportFile(const QString& fileType, const QString& path);

    // The toolbar buttons.
    void print();
    void exportReport();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void render();
    void failed(const QString& error);

    std::unique_ptr<ReportDocument> m_doc;
    int m_page = 0;
    double m_zoom = 1.0;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_image = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
};

// Registers the window for its design (closing any earlier one of the same design).
void registerReportWindow(const QString& design, ReportWindow* w);

} // namespace printing::report
