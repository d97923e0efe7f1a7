#pragma once
// "Order Reports": the preview of a printed order, page by page, from which it
// is printed or written to a PDF file.

#include "purchase/OrderReport.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QScrollArea;

namespace printing { class PageView; }

namespace purchase {

class rptOrders : public QWidget {
    Q_OBJECT
public:
    explicit rptOrders(QWidget* parent = nullptr);

    // Shows the report of the data (the heading is the data's heading).
    void setReport(const OrderReportData& data);
    const OrderReportData& report() const { return m_data; }
    int pageCount() const { return int(m_pages.size()); }
    int currentPage() const { return m_page; }
    void showPage(int page);

    // The print dialog, then the printer.
    void cmdPrint_Click();
    // Asks for a file name and writes the report there as PDF.
    void cmdExport_Click();
    // Writes the report to a PDF file; false (shown) on a failure.
    bool exportPdf(const QString& path);

    QLabel* lblHeading = nullptr;
    QPushButton *cmdPrint = nullptr, *cmdExport = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr,
                *cmdClose = nullptr;
    QLabel* lblPage = nullptr;
    printing::PageView* page() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    OrderReportData m_data;
    QList<QPicture> m_pages;
    int m_page = 1;
    QScrollArea* m_scroll = nullptr;
    printing::PageView* m_view = nullptr;
};

// The one order report window, made on first use and reused.
rptOrders* orderReportWindow();

} // namespace purchase
