/*
 * Shows a finished report page by page in a window and lets the user print or export it. The
 * window owns its document, and each change of page or zoom ends in render(), which paints the
 * current page into an image and refreshes the page label. The toolbar's print and export ask for
 * a target and hand over to printTo and exportFile, which pass a failure to failed(). A map shared
 * by the whole program holds the last registered window of each design under its lower-cased name.
 * The constructor does not fill it, so openReportWindow finds a window only after
 * registerReportWindow was called.
 */
#include "printing/report/ReportWindow.h"

#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace printing::report {

namespace {
QMap<QString, QPointer<ReportWindow>>& windows()
{
    // A QPointer turns null when its window is destroyed, so a closing window need not remove its
    // entry.
    static QMap<QString, QPointer<ReportWindow>> map;
    return map;
}

// The selector window named by class or object name, if it is open.
QWidget* findWindow(const QString& name)
{
    // allWidgets holds child widgets as well as windows. The first match is taken, and both names
    // are compared with regard to case.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == name || QString(w->metaObject()->className()) == name) return w;
    return nullptr;
}
} // namespace

void registerReportWindow(const QString& design, ReportWindow* w)
{
    const QString key = design.toLower();
    // value() gives null for an unknown design and also for a window already destroyed; in both
    // cases the new window is simply stored.
    if (ReportWindow* old = windows().value(key)) {
        if (old != w) {
            // Makes closing delete the old window even if the attribute was cleared after it was
            // built. The deletion itself waits for the event loop.
            old->setAttribute(Qt::WA_DeleteOnClose);
            old->close();
        }
    }
    windows()[key] = w;
}

ReportWindow* openReportWindow(const QString& design) { return windows().value(design.toLower()); }

ReportWindow::ReportWindow(std::unique_ptr<ReportDocument> doc, QWidget* parent)
    : QWidget(parent, Qt::Window), m_doc(std::move(doc))
{
    // The design is read through m_doc, since the move has emptied doc. The document must not be
    // null, as it is used at once.
    setObjectName(m_doc->design().name);
    setWindowTitle(m_doc->design().caption);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* bar = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        // With TabFocus a mouse click does not take the focus, so the page keys keep going to the
        // widget that had it.
        b->setFocusPolicy(Qt::TabFocus);
        connect(b, &QPushButton::clicked, this, slot);
        bar->addWidget(b);
        return b;
    };
    // The page buttons show arrows, named in their tips.
    auto pageButton = [&](const QString& name, const QString& iconName, const QString& tip, auto slot) {
        QPushButton* b = button(name, QString(), slot);
        b->setIcon(ui::icon(iconName));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
    };
    pageButton("cmdFirst", "go-first", "First page", [this] { showPage(0); });
    pageButton("cmdPrevious", "go-previous", "Previous page", [this] { showPage(m_page - 1); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName("lblPage");
    // Room for four-digit page numbers keeps the buttons to the right from shifting while paging.
    m_pageLabel->setMinimumWidth(fontMetrics().horizontalAdvance("Page 9999 of 9999") + 8);
    m_pageLabel->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageLabel);
    pageButton("cmdNext", "go-next", "Next page", [this] { showPage(m_page + 1); });
    pageButton("cmdLast", "go-last", "Last page", [this] { showPage(m_doc->pageCount() - 1); });
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName("cboZoom");
    // The item data holds the factor for setZoom: the entry 75% carries 0.75.
    for (int z : {50, 75, 100, 125, 150, 200}) m_zoomBox->addItem(QString::number(z) + "%", z / 100.0);
    // Index 2 is 100%, the starting value of m_zoom. It is chosen before the signal is connected,
    // because setZoom would call render() while m_image is still null.
    m_zoomBox->setCurrentIndex(2);
    m_zoomBox->setFocusPolicy(Qt::TabFocus);
    connect(m_zoomBox, &QComboBox::currentIndexChanged, this,
            [this](int i) { setZoom(m_zoomBox->itemData(i).toDouble()); });
    bar->addWidget(m_zoomBox);
    // A braced list is evaluated from left to right, so the buttons join the bar as Print, Export,
    // Close.
    for (QPushButton* b : {button("cmdPrint", "&Print", [this] { print(); }),
                           button("cmdExport", "&Export", [this] { exportReport(); }),
                           button("cmdClose", "&Close", [this] { close(); })})
        ui::setCaptionIcon(b);
    bar->addStretch();

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_image = new QLabel;
    m_image->setObjectName("pageImage");
    m_scroll->setWidget(m_image);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);
    setFocusPolicy(Qt::StrongFocus);
    resize(1000, 700);
    // The first drawing must come last, as render() needs both m_image and m_pageLabel.
    render();
}

ReportWindow::~ReportWindow() = default;

QString ReportWindow::pageText() const
{
    return QStringLiteral("Page %1 of %2").arg(m_page + 1).arg(m_doc->pageCount());
}

void ReportWindow::showPage(int index)
{
    const int n = m_doc->pageCount();
    if (n == 0) return;
    // An index out of range goes to the nearest page: with 3 pages, index 3 becomes 2 and -1
    // becomes 0, so the buttons need no check of their own. An empty document has returned above,
    // since its upper limit would be -1.
    m_page = qBound(0, index, n - 1);
    render();
}

void ReportWindow::setZoom(double zoom)
{
    // The zoom box offers 50% to 200%; other callers may go from 0.25 to 4.0, and values beyond
    // are held at these limits.
    m_zoom = qBound(0.25, zoom, 4.0);
    render();
}

void ReportWindow::render()
{
    const double dpi = screen() ? screen()->logicalDotsPerInch() : 96;
    // The layout measures in twips, 1440 to the inch, so scale is pixels per twip. At 96 dpi and
    // 100% it is 96 / 1440, which makes a paper 12240 twips wide about 816 pixels.
    const double scale = dpi / 1440.0 * m_zoom;
    const QSizeF paper = m_doc->layout().paperTwips();
    // At least one pixel each way, because an image of size zero cannot be painted on.
    QImage img(qMax(1, int(paper.width() * scale)), qMax(1, int(paper.height() * scale)), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned into a pixmap.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_doc->layout().paintPage(p, m_page, scale);
    }
    m_image->setPixmap(QPixmap::fromImage(img));
    // The scroll area does not resize its widget, so the label must take the image's size for the
    // scroll bars to fit the new zoom.
    m_image->resize(img.size());
    m_pageLabel->setText(pageText());
}

void ReportWindow::failed(const QString& error)
{
    ui::msgBox(error, ui::Ok, ui::Icon::Critical);
    // The window is deleted later by the event loop, so printTo and exportFile can still return to
    // their callers after this.
    if (m_doc->design().unloadOnError) close();
}

bool ReportWindow::printTo(QPrinter& printer, int from, int to)
{
    QString error;
    if (m_doc->print(printer, &error, from, to)) return true;
    failed(error);
    return false;
}

bool ReportWindow::exportFile(const QString& fileType, const QString& path)
{
    QString error;
    if (m_doc->exportTo(fileType, path, &error)) return true;
    failed(error);
    return false;
}

void ReportWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    QPrintDialog dialog(&printer, this);
    // The upper limit stays at 1 or more, so the range is valid for a document without pages too.
    dialog.setMinMax(1, qMax(1, m_doc->pageCount()));
    if (dialog.exec() != QDialog::Accepted) return;
    // Both stay 0 unless a page range or the current page is chosen. Page numbers count from 1
    // here, hence m_page + 1.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = m_page + 1;
    }
    printTo(printer, from, to);
}

void ReportWindow::exportReport()
{
    QString selected;
    const QStringList types = m_doc->design().exportFormats;
    QString path = QFileDialog::getSaveFileName(this, "Export", m_doc->design().caption, types.join(";;"), &selected);
    if (path.isEmpty()) return;
    // When the dialog names no filter, the first listed type applies.
    if (selected.isEmpty()) selected = types.value(0);
    // For "PDF [*.pdf]" the part after the star is ".pdf]", and the part before the bracket is
    // ".pdf".
    const QString ext = selected.section("*", 1).section("]", 0, 0).trimmed();   // ".xlsx"
    // The ending is compared without regard to case: "May.PDF" stays as it is and "May" becomes
    // "May.pdf".
    if (!ext.isEmpty() && !path.endsWith(ext, Qt::CaseInsensitive)) path += ext;
    exportFile(selected, path);
}

void ReportWindow::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: close(); return;
    case Qt::Key_PageDown: showPage(m_page + 1); return;
    case Qt::Key_PageUp: showPage(m_page - 1); return;
    // Home and End turn pages only with Ctrl; otherwise they go on to QWidget like the other keys.
    case Qt::Key_Home: if (e->modifiers() & Qt::ControlModifier) { showPage(0); return; } break;
    case Qt::Key_End: if (e->modifiers() & Qt::ControlModifier) { showPage(m_doc->pageCount() - 1); return; } break;
    default: break;
    }
    QWidget::keyPressEvent(e);
}

void ReportWindow::closeEvent(QCloseEvent* e)
{
    const QString target = m_doc->design().closeFocus;
    // closeFocus names the window whose trvMain gets the focus back. If the name, the window or
    // the tree is missing, the step is skipped and the window closes all the same.
    if (!target.isEmpty())
        if (QWidget* w = findWindow(target))
            if (auto* tree = w->findChild<QWidget*>("trvMain")) tree->setFocus();
    e->accept();
}

} // namespace printing::report
