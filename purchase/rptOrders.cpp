/*
 * Previews an order report as a list of recorded page pictures, one shown at a time, and sends the
 * same report to a printer or a PDF file. setReport keeps a copy of the data and records the
 * pages; the buttons and the page keys then all move through showPage, which keeps the page number
 * in range. Printing and exporting do not reuse the pictures: each builds a new renderer from the
 * stored data, so setReport has to come before them.
 */
#include "purchase/rptOrders.h"

#include "core/ui/Prompt.h"
#include "printing/GraphicRenderer.h"
#include "printing/PageView.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace purchase {

namespace {
// A QPointer becomes null when its window is destroyed. The window deletes itself on close, so the
// next call after a close finds null and makes a new one instead of using a dead pointer.
QPointer<rptOrders> g_report;
}

rptOrders* orderReportWindow()
{
    if (!g_report) g_report = new rptOrders;
    return g_report.data();
}

rptOrders::rptOrders(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("rptOrders");
    setWindowTitle("Order Reports");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    auto* bar = new QHBoxLayout;
    lblHeading = new QLabel;
    lblHeading->setObjectName("lblHeading");
    QFont f = lblHeading->font();
    f.setBold(true);
    lblHeading->setFont(f);
    cmdPrint = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), "&Print...");
    cmdPrint->setObjectName("cmdPrint");
    // The style's icon set above stays as the fallback where the icon theme has no
    // "document-print".
    cmdPrint->setIcon(QIcon::fromTheme("document-print", cmdPrint->icon()));
    cmdExport = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Export P&DF...");
    cmdExport->setObjectName("cmdExport");
    cmdPrev = new QPushButton(style()->standardIcon(QStyle::SP_ArrowLeft), "Pre&vious");
    cmdPrev->setObjectName("cmdPrev");
    cmdNext = new QPushButton(style()->standardIcon(QStyle::SP_ArrowRight), "&Next");
    cmdNext->setObjectName("cmdNext");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");
    lblPage = new QLabel;
    lblPage->setObjectName("lblPage");
    bar->addWidget(lblHeading);
    bar->addStretch(1);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdPrev, lblPage, cmdNext, cmdPrint, cmdExport, cmdClose})
        bar->addWidget(w);
    root->addLayout(bar);
    m_scroll = new QScrollArea;
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new printing::PageView;
    m_view->setPageInches(OrderReportRenderer::pageInches());
    // The scroll area is not set to resize its widget, so the view must be given its size here and
    // again whenever the page changes.
    m_view->resize(static_cast<QWidget*>(m_view)->sizeHint());
    m_scroll->setWidget(m_view);
    root->addWidget(m_scroll, 1);
    connect(cmdPrint, &QPushButton::clicked, this, &rptOrders::cmdPrint_Click);
    connect(cmdExport, &QPushButton::clicked, this, &rptOrders::cmdExport_Click);
    connect(cmdPrev, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    resize(static_cast<QWidget*>(m_view)->sizeHint().width() + 60, 760);
}

void rptOrders::setReport(const OrderReportData& data)
{
    m_data = data;
    lblHeading->setText(data.heading);
    // The pages must be in place before showPage, which hands the view the address of a picture
    // inside this list.
    m_pages = OrderReportRenderer(m_data).pictures();
    showPage(1);
}

void rptOrders::showPage(int page)
{
    if (m_pages.isEmpty()) return;
    // With 3 pages, a request for page 0 gives 1 and a request for page 4 gives 3. The clamp needs
    // at least one page, hence the return above for an empty list.
    m_page = std::clamp(page, 1, int(m_pages.size()));
    m_view->setPage(&m_pages[m_page - 1]);
    m_view->resize(static_cast<QWidget*>(m_view)->sizeHint());
    m_view->update();
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(m_page).arg(m_pages.size()));
    cmdPrev->setEnabled(m_page > 1);
    cmdNext->setEnabled(m_page < m_pages.size());
}

void rptOrders::cmdPrint_Click()
{
    QPrinter printer(QPrinter::HighResolution);
    // Puts the origin at the corner of the paper instead of the corner of the printable area.
    printer.setFullPage(true);
    QPrintDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted) return;
    printing::PrinterTarget target(&printer);
    QString error;
    if (!OrderReportRenderer(m_data).render(target, &error))
        ui::msgBox(error, ui::Ok, ui::Icon::Warning);
}

void rptOrders::cmdExport_Click()
{
    const QString path = QFileDialog::getSaveFileName(this, "Export PDF", m_data.heading + "_" + m_data.invNo + ".pdf",
                                                      "PDF files (*.pdf)");
    // A cancelled dialog returns an empty path, and nothing is written.
    if (!path.isEmpty()) exportPdf(path);
}

bool rptOrders::exportPdf(const QString& path)
{
    QString error;
    if (OrderReportRenderer(m_data).printToPdf(path, &error)) return true;
    // The renderer's own text is preferred; the general sentence covers a failure that left no
    // text.
    ui::msgBox(error.isEmpty() ? QStringLiteral("The PDF file could not be written.") : error, ui::Ok,
               ui::Icon::Warning);
    return false;
}

void rptOrders::keyPressEvent(QKeyEvent* e)
{
    // The page keys need no range check, as showPage clamps; other keys go on to the base class.
    if (e->key() == Qt::Key_Escape) close();
    else if (e->key() == Qt::Key_PageDown) showPage(m_page + 1);
    else if (e->key() == Qt::Key_PageUp) showPage(m_page - 1);
    else QWidget::keyPressEvent(e);
}

} // namespace purchase
