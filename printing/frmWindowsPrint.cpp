/*
 * Builds the window in which a graphic bill layout is designed, previewed and printed. Edits in
 * the boxes, the tree or the box drawn on the page go through m_designer or straight into
 * m_printer.scheme. cmdApply_Click then has m_printer render the pages again, and showPage hands
 * one of them to the page view. Values travel back from scheme and designer through
 * readSchemeBoxes and showBoxes, which raise m_loadingBoxes so that filling a widget is not taken
 * for a user's edit. One window exists at a time through openGraphicPrintWindow; a layout is then
 * loaded with loadPrintTemplate.
 */
#include "printing/frmWindowsPrint.h"


#include "core/AppPaths.h"
#include "core/Numbers.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "printing/PageView.h"
#include "printing/TemplateVariables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace printing {
namespace {
// The window deletes itself when closed, and the QPointer then turns null by itself, so
// graphicPrintWindow never hands out a dead window.
QPointer<frmWindowsPrint> g_window;

// The box has no parent yet; the layout it is added to gives it one, and with that an owner.
QLineEdit* numberBox(const char* name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Numeric);
    return e;
}

// Pressing the button copies its help text into helpLabel, so the label must exist before the
// first button is made. The label is also the context of the connection, which therefore ends with
// it.
QToolButton* toolButton(const char* name, const QString& text, QStyle::StandardPixmap icon,
                        const QString& help, QLabel* helpLabel)
{
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(QApplication::style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(help);
    b->setStatusTip(help);
    QObject::connect(b, &QToolButton::pressed, helpLabel, [helpLabel, help] { helpLabel->setText(help); });
    return b;
}
} // namespace

frmWindowsPrint* graphicPrintWindow() { return g_window.data(); }

// close() only schedules the deletion that WA_DeleteOnClose asks for. Deleting at once makes
// g_window null on return, so openGraphicPrintWindow can build a new window with no old one still
// waiting in the event loop.
void closeGraphicPrintWindow()
{
    if (g_window) {
        g_window->close();
        delete g_window.data();
    }
}

namespace {

// Shown by cmdPrint_Click only; the preview window works without a printer by switching to PDF
// output.
const char* const kNoPrinter =
    "No printer is installed on this computer. Use Print in the preview window to save the bill as a PDF file.";

// Either a listed printer or a default printer name is enough to count as installed.
bool printerInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty() || !QPrinterInfo::defaultPrinterName().isEmpty();
}

// The pages as they will print, in the standard preview window: its Print
// button prints (with a printer), Save as PDF writes the same pages to a file.
void showPrintPreview(GraphicPrinter& pages, QWidget* parent)
{
    // The printer object lives on the stack for as long as the dialog runs, as does the reference
    // to pages in the handlers below; exec() at the end blocks until the dialog is closed.
    QPrinter printer(QPrinter::HighResolution);
    // PDF output gives the preview a device to lay the pages out on when the computer has no
    // printer.
    if (!printerInstalled()) printer.setOutputFormat(QPrinter::PdfFormat);
    const double w = Numbers::Val(pages.scheme.paperWidth), h = Numbers::Val(pages.scheme.paperHeight);
    // The sizes are kept as text in inches: "8.5" and "12" give a page of 8.5 by 12 inches. If
    // either is zero or negative, the printer keeps its own page size. ExactMatch stops Qt from
    // swapping in a standard size that is merely close.
    if (w > 0 && h > 0)
        printer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Inch, QString(), QPageSize::ExactMatch));
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("dlgPrintPreview"));
    dlg.setWindowTitle(QStringLiteral("Print Preview"));
    // The dialog emits this whenever it needs the pages, again after a change of its page setup
    // for instance, so the pages are drawn anew each time.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [&pages](QPrinter* p) { pages.print(*p); });
    // The toolbar belongs to Qt's own dialog and is looked up by type; if none is found, the
    // dialog simply opens without the extra button.
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(QStringLiteral("Save as PDF"));
        pdf->setObjectName(QStringLiteral("actSavePdf"));
        QObject::connect(pdf, &QAction::triggered, &dlg, [&dlg, &pages] {
            const QString path = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Save as PDF"), QString(),
                                                              QStringLiteral("PDF files (*.pdf)"));
            // A cancelled dialog gives an empty path and writes nothing. The ending is added when
            // absent, whatever its case: "bill" becomes "bill.pdf", while "BILL.PDF" stays as it
            // is.
            if (!path.isEmpty()) pages.printToPdf(path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                                                      ? path : path + QStringLiteral(".pdf"));
        });
    }
    dlg.exec();
}

} // namespace

// An earlier window is destroyed first, along with any edits it had not saved. The new one is
// returned without being shown.
frmWindowsPrint* openGraphicPrintWindow()
{
    closeGraphicPrintWindow();
    g_window = new frmWindowsPrint;
    return g_window.data();
}

// m_designer is built from m_printer.scheme, so m_printer must be initialised first; that follows
// from the order of the members in the class, not from the order written here. buildUi must
// precede fillTree, which needs the tree widget.
frmWindowsPrint::frmWindowsPrint(QWidget* parent)
    : QWidget(parent, Qt::Window), m_printer(gBillPrint()), m_designer(m_printer.scheme)
{
    setObjectName(QStringLiteral("frmWindowsPrint"));
    setWindowTitle(QStringLiteral("Flexi Print"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    fillTree();
    mdlControlManager::SetFormStyle(this);
}

// Creates the widgets from left to right and connects their handlers last. The handlers reach
// across tabs and panes, so all widgets must exist by then, and the starting values set on the way
// do not run them.
void frmWindowsPrint::buildUi()
{
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    m_split = new QSplitter(Qt::Horizontal);
    m_split->setObjectName(QStringLiteral("picSplit"));
    m_split->setHandleWidth(6);
    root->addWidget(m_split);

    // ---- left column: tree and tabs
    m_leftPane = new QWidget;
    auto* left = new QVBoxLayout(m_leftPane);
    left->setContentsMargins(0, 0, 0, 0);
    trvPrint = new QTreeWidget;
    trvPrint->setObjectName(QStringLiteral("trvPrint"));
    trvPrint->setHeaderHidden(true);
    left->addWidget(trvPrint, 1);

    SSTab1 = new QTabWidget;
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    left->addWidget(SSTab1);

    // Page tab
    auto* pageTab = new QWidget;
    auto* pageLay = new QVBoxLayout(pageTab);
    fraProperties = new QFrame;
    auto* form = new QFormLayout(fraProperties);
    txtCaption = new QPlainTextEdit;
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    txtCaption->setMaximumHeight(60);
    txtLogoPath = new QLineEdit;
    txtLogoPath->setObjectName(QStringLiteral("txtLogoPath"));
    cmdLogo = new QPushButton(QStringLiteral("::"));
    cmdLogo->setObjectName(QStringLiteral("cmdLogo"));
    // The row holds both the caption box and the logo path with its button; showBoxes makes one or
    // the other visible, depending on logoMode.
    auto* capRow = new QHBoxLayout;
    capRow->addWidget(txtCaption);
    capRow->addWidget(txtLogoPath);
    capRow->addWidget(cmdLogo);
    form->addRow(QStringLiteral("Caption:"), capRow);
    txtFont = new QLineEdit;
    txtFont->setObjectName(QStringLiteral("txtFont"));
    // Read-only because the font name is meant to come from the font dialog, which can also set
    // size and weight.
    txtFont->setReadOnly(true);
    cmdFont = new QPushButton(QStringLiteral(">"));
    cmdFont->setObjectName(QStringLiteral("cmdFont"));
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(txtFont);
    fontRow->addWidget(cmdFont);
    form->addRow(QStringLiteral("Font:"), fontRow);
    txtSize = numberBox("txtSize");
    chkBold = new QPushButton(QStringLiteral("B"));
    chkBold->setObjectName(QStringLiteral("chkBold"));
    chkBold->setCheckable(true);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(txtSize);
    sizeRow->addWidget(chkBold);
    form->addRow(QStringLiteral("Size:"), sizeRow);
    cboAlignment = new QComboBox;
    cboAlignment->setObjectName(QStringLiteral("cboAlignment"));
    // The alignment constant travels as item data. storeBoxes reads that data and showBoxes
    // selects by it, so the order of the entries carries no meaning.
    cboAlignment->addItem(QStringLiteral("Left"), AlignLeft);
    cboAlignment->addItem(QStringLiteral("Right"), AlignRight);
    cboAlignment->addItem(QStringLiteral("Centre"), AlignCentre);
    form->addRow(QStringLiteral("Alignment:"), cboAlignment);
    txtTop = numberBox("txtTop");
    txtLeft = numberBox("txtLeft");
    txtWidth = numberBox("txtWidth");
    txtHeight = numberBox("txtHeight");
    form->addRow(QStringLiteral("Top:"), txtTop);
    form->addRow(QStringLiteral("Left:"), txtLeft);
    form->addRow(QStringLiteral("Width:"), txtWidth);
    lblHeight = new QLabel(QStringLiteral("Height:"));
    form->addRow(lblHeight, txtHeight);
    txtNoOfLines = numberBox("txtNoOfLines");
    txtItemHeight = numberBox("txtItemHeight");
    txtItemTop = numberBox("txtItemTop");
    form->addRow(QStringLiteral("Number of Items :"), txtNoOfLines);
    form->addRow(QStringLiteral("Items Height :"), txtItemHeight);
    form->addRow(QStringLiteral("Items Top :"), txtItemTop);
    pageLay->addWidget(fraProperties);
    pageLay->addStretch();
    SSTab1->addTab(pageTab, QStringLiteral("Page"));

    // Printer tab
    auto* printerTab = new QGroupBox(QStringLiteral("Printer Settings"));
    auto* pf = new QFormLayout(printerTab);
    txtPaperWidth = numberBox("txtPaperWidth");
    txtPaperHeight = numberBox("txtPaperHeight");
    txtLeftMargin = numberBox("txtLeftMargin");
    txtLineThickNess = numberBox("txtLineThickNess");
    txtItemLength = numberBox("txtItemLength");
    pf->addRow(QStringLiteral("Width:"), txtPaperWidth);
    pf->addRow(QStringLiteral("Height:"), txtPaperHeight);
    pf->addRow(QStringLiteral("Left Margin:"), txtLeftMargin);
    pf->addRow(QStringLiteral("Line thickness:"), txtLineThickNess);
    pf->addRow(QStringLiteral("Items Length :"), txtItemLength);
    auto* cmdCreate = new QPushButton(QStringLiteral("Create"));
    cmdCreate->setObjectName(QStringLiteral("cmdCreate"));
    pf->addRow(cmdCreate);
    SSTab1->addTab(printerTab, QStringLiteral("Printer"));

    // Settings tab
    auto* setTab = new QWidget;
    auto* sf = new QFormLayout(setTab);
    chkLandscape = new QCheckBox(QStringLiteral("Landscape Printing"));
    chkLandscape->setObjectName(QStringLiteral("chkLandscape"));
    chkVariable = new QCheckBox(QStringLiteral("Variable Items Line"));
    chkVariable->setObjectName(QStringLiteral("chkVariableItems"));
    txtChars = numberBox("INTBottomLineChars");
    sf->addRow(chkLandscape);
    sf->addRow(chkVariable);
    sf->addRow(QStringLiteral("Chars"), txtChars);
    SSTab1->addTab(setTab, QStringLiteral("Settings"));

    // Save tab
    auto* saveTab = new QWidget;
    auto* sv = new QVBoxLayout(saveTab);
    auto* exim = new QGroupBox(QStringLiteral("Export/Import Settings "));
    auto* ex = new QHBoxLayout(exim);
    auto* cmdExport = new QPushButton(QStringLiteral("Export to file"));
    cmdExport->setObjectName(QStringLiteral("cmdExportImport_0"));
    auto* cmdImport = new QPushButton(QStringLiteral("Import from file"));
    cmdImport->setObjectName(QStringLiteral("cmdExportImport_1"));
    ex->addWidget(cmdExport);
    ex->addWidget(cmdImport);
    sv->addWidget(exim);
    sv->addStretch();
    SSTab1->addTab(saveTab, QStringLiteral("Save"));
    m_split->addWidget(m_leftPane);

    // ---- right side: toolbar, pages, resize grid
    auto* right = new QWidget;
    right->setObjectName(QStringLiteral("fraPreview"));
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    // Created ahead of the buttons, since each toolButton call below connects to it.
    lblHelp = new QLabel;
    lblHelp->setMinimumWidth(120);
    cmdApply = toolButton("cmdApply", QStringLiteral("Apply"), QStyle::SP_BrowserReload, "Refresh", lblHelp);
    cmdSave = toolButton("cmdSave", QStringLiteral("Save"), QStyle::SP_DialogSaveButton, "Save", lblHelp);
    cmdPrint = toolButton("cmdPrint", QStringLiteral("Print"), QStyle::SP_FileDialogDetailedView, "Print", lblHelp);
    chkResize = toolButton("chkResize", QStringLiteral("Resize"), QStyle::SP_TitleBarMaxButton, "Resize Item", lblHelp);
    chkResize->setCheckable(true);
    chkResize->setToolTip(QStringLiteral("Resize ItemDetails"));
    bar->addWidget(cmdApply);
    bar->addWidget(cmdSave);
    bar->addWidget(cmdPrint);
    bar->addWidget(chkResize);
    bar->addWidget(lblHelp);
    // The pages and the zoom on a row of their own: the window keeps to a
    // 1024-pixel screen.
    auto* pages = new QHBoxLayout;
    pages->addWidget(new QLabel(QStringLiteral("Pages:")));
    auto* first = toolButton("cmdFirst", QString(), QStyle::SP_MediaSkipBackward, "First", lblHelp);
    auto* prev = toolButton("cmdPrevious", QString(), QStyle::SP_MediaSeekBackward, "Previous", lblHelp);
    txtPage = new QLineEdit(QStringLiteral("1"));
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setMaxLength(10);
    txtPage->setFixedWidth(40);
    auto* next = toolButton("cmdNext", QString(), QStyle::SP_MediaSeekForward, "Next", lblHelp);
    auto* last = toolButton("cmdLast", QString(), QStyle::SP_MediaSkipForward, "Last", lblHelp);
    for (QToolButton* b : {first, prev, next, last}) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    pages->addWidget(first);
    pages->addWidget(prev);
    pages->addWidget(txtPage);
    pages->addWidget(next);
    pages->addWidget(last);
    cboZoom = new QComboBox;
    cboZoom->setObjectName(QStringLiteral("cboZoom"));
    // The percentage is kept as item data. Index 2 is 100%, and cmdApply_Click and selectNode rely
    // on that position, so an entry inserted before it would shift what they select.
    for (int z : {200, 150, 100, 95, 85, 75, 65, 50, 25, 10}) cboZoom->addItem(QString("%1%").arg(z), z);
    cboZoom->setCurrentIndex(2);
    pages->addWidget(cboZoom);
    pages->addStretch();
    cmdRestore = toolButton("cmdRestore", QStringLiteral("Restore"), QStyle::SP_DialogResetButton, "Restore", lblHelp);
    cmdClose = toolButton("cmdClose", QStringLiteral("Close"), QStyle::SP_DialogCloseButton, "Close", lblHelp);
    bar->addWidget(cmdRestore);
    bar->addWidget(cmdClose);
    bar->addStretch();
    rl->addLayout(bar);
    rl->addLayout(pages);

    fraResize = new QFrame;
    fraResize->setObjectName(QStringLiteral("fraResize"));
    auto* frl = new QVBoxLayout(fraResize);
    frl->setContentsMargins(0, 0, 0, 0);
    frl->addWidget(new QLabel(QStringLiteral("Resize ItemDetails")));
    msgResize = new QTableWidget(1, 0);
    msgResize->setObjectName(QStringLiteral("msgResize"));
    msgResize->verticalHeader()->hide();
    msgResize->horizontalHeader()->hide();
    msgResize->setMaximumHeight(48);
    frl->addWidget(msgResize);
    fraResize->hide();
    rl->addWidget(fraResize);

    DocumentContainer = new QScrollArea;
    DocumentContainer->setObjectName(QStringLiteral("DocumentContainer"));
    DocumentContainer->setBackgroundRole(QPalette::Dark);
    QPalette pal = DocumentContainer->palette();
    pal.setColor(QPalette::Dark, QColor(128, 128, 128));
    DocumentContainer->setPalette(pal);
    m_page = new PageView;
    // The scroll area takes ownership of the page view.
    DocumentContainer->setWidget(m_page);
    rl->addWidget(DocumentContainer, 1);
    m_split->addWidget(right);
    // Extra width goes to the pages when the window grows; the design column keeps its size.
    m_split->setStretchFactor(1, 1);
    m_split->setSizes({260, 900});

    // ---- behaviour
    connect(cmdApply, &QToolButton::clicked, this, &frmWindowsPrint::cmdApply_Click);
    // The Print button shows the pages as they will print, with Print and Save
    // as PDF; F6 and the bill's automatic printing print at once.
    connect(cmdPrint, &QToolButton::clicked, this, [this] {
        // When a target file is set, the button writes to it directly and opens no dialog.
        if (!m_printToFile.isEmpty()) cmdPrint_Click();
        else showPrintPreview(m_printer, this);
    });
    connect(cmdSave, &QToolButton::clicked, this, [this] {
        // The button goes grey only after a successful save, and the next cmdApply_Click enables
        // it again.
        if (m_printer.scheme.saveTemplateFile()) cmdSave->setEnabled(false);
    });
    connect(cmdRestore, &QToolButton::clicked, this, [this] {
        // A false result leaves boxes, pages and button untouched. After a restore the boxes must
        // be read before applying, because cmdApply_Click copies the number of items and the items
        // length from the boxes back into the scheme.
        if (m_printer.scheme.cmdRestore()) {
            readSchemeBoxes();
            cmdApply_Click();
            cmdRestore->setEnabled(false);
        }
    });
    connect(cmdClose, &QToolButton::clicked, this, &QWidget::close);
    // refreshResizeGrid does nothing while the button is unticked, so the grid has to be refreshed
    // each time it is opened.
    connect(chkResize, &QToolButton::toggled, this, [this](bool on) {
        fraResize->setVisible(on);
        if (on) refreshResizeGrid();
    });
    // showPage keeps the number within the pages there are, so these handlers need no check for an
    // empty document.
    connect(first, &QToolButton::clicked, this, [this] { showPage(1); });
    connect(last, &QToolButton::clicked, this, [this] { showPage(m_printer.pageCount()); });
    connect(prev, &QToolButton::clicked, this, [this] { if (m_currentPage > 1) showPage(m_currentPage - 1); });
    connect(next, &QToolButton::clicked, this, [this] {
        if (m_currentPage < m_printer.pageCount()) showPage(m_currentPage + 1);
    });
    // activated comes only from a choice by the user; setZoomIndex does not trigger it.
    connect(cboZoom, QOverload<int>::of(&QComboBox::activated), this, [this] { cmdApply_Click(); });
    // The resize grid goes with the Page tab, index 0. Unticking the button also hides the grid,
    // through the toggled handler above.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int i) { if (i != 0) chkResize->setChecked(false); });

    connect(trvPrint, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        selectNode(it->data(0, Qt::UserRole).toInt());
    });
    // Qt sends itemChanged for ticks set by code as well. Without the flag check, showBoxes, which
    // sets the tick itself, would run this handler again.
    connect(trvPrint, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* it) {
        if (m_loadingBoxes) return;
        const int n = it->data(0, Qt::UserRole).toInt();
        m_designer.nodeCheck(n, it->checkState(0) == Qt::Checked);
        showBoxes();
        refreshResizeGrid();
    });
    // After the box is moved or resized on the page, the designer takes over the new rectangle,
    // and the number boxes and the grid are then refreshed from it.
    connect(m_page, &PageView::boxChanged, this, [this](const QRectF& r) {
        m_designer.saveInTreTagFromObjResize(r, txtCaption->toPlainText());
        showBoxes();
        refreshResizeGrid();
    });

    // Filling the boxes from code must not write half-filled values back to the designer.
    auto store = [this] { if (!m_loadingBoxes) storeBoxes(); };
    connect(txtCaption, &QPlainTextEdit::textChanged, this, [this, store] {
        const QString t = txtCaption->toPlainText();
        if (t.contains(QChar(kFieldSep)) || t.contains(QChar(kRecordSep))) {
            // The separators of the scheme file cannot be part of a caption.
            QString clean = t;
            clean.remove(QChar(kFieldSep)).remove(QChar(kRecordSep));
            // Setting the cleaned text emits textChanged again, and that nested run does the
            // storing, so this one returns.
            txtCaption->setPlainText(clean);
            return;
        }
        // textChanged also fires when code sets the text; the focus check limits storing to what
        // the user types.
        if (txtCaption->hasFocus()) store();
    });
    // textEdited, unlike textChanged, is silent when code calls setText, so showing another node
    // does not store anything.
    for (QLineEdit* e : {txtSize, txtTop, txtLeft, txtWidth, txtHeight, txtNoOfLines, txtItemHeight, txtItemTop})
        connect(e, &QLineEdit::textEdited, this, store);
    connect(chkBold, &QPushButton::clicked, this, store);
    connect(cboAlignment, QOverload<int>::of(&QComboBox::activated), this, store);
    connect(cmdFont, &QPushButton::clicked, this, [this, store] {
        bool ok = false;
        QFont f(txtFont->text(), int(Numbers::Val(txtSize->text())));
        f.setBold(chkBold->isChecked());
        const QFont chosen = QFontDialog::getFont(&ok, f, this);
        if (!ok) return;
        txtFont->setText(chosen.family());
        // Sizes are held between 8 and 30 points: a chosen 72 becomes 30 and a 6 becomes 8.
        txtSize->setText(QString::number(qBound(8, chosen.pointSize(), 30)));
        chkBold->setChecked(chosen.bold());
        // The setters above do not fire the signals tied to store, so it is called once here, when
        // family, size and weight are all in place.
        store();
    });
    connect(cmdLogo, &QPushButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QString(), AppPaths::subFolder(QStringLiteral("Graphics")),
            QStringLiteral("Bitmap Files (*.bmp);;Graphics Interchange Format (*.gif);;"
                           "JPEG Files Format (*.jpg *.jpeg);;PNG Files (*.png)"));
        if (file.isEmpty()) return;
        txtLogoPath->setText(file);
        // setText alone would not tell the designer about the new path.
        m_designer.setLogoPath(file);
    });
    connect(txtPaperWidth, &QLineEdit::textEdited, this, [this](const QString& t) { m_designer.setPaperWidth(t); });
    connect(txtPaperHeight, &QLineEdit::textEdited, this, [this](const QString& t) { m_designer.setPaperHeight(t); });
    connect(txtLeftMargin, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The designer returns the value it accepted. The box is rewritten only when that differs
        // from the typed text, which leaves the cursor alone during normal typing; setText does
        // not fire textEdited, so this cannot loop.
        const QString v = m_designer.setLeftMargin(t);
        if (v != t) txtLeftMargin->setText(v);
    });
    connect(txtLineThickNess, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString v = m_designer.setLineThickness(t);
        if (v != t) txtLineThickNess->setText(v);
    });
    // This one listens to textChanged, which also fires when readSchemeBoxes fills the box, hence
    // the flag check.
    connect(txtChars, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_loadingBoxes) m_designer.setBottomChars(t);
    });
    connect(txtNoOfLines, &QLineEdit::textEdited, this, [this](const QString& t) { m_printer.scheme.noOfItems = t; });
    connect(txtItemLength, &QLineEdit::textEdited, this, [this](const QString& t) { m_printer.scheme.itemLength = t; });
    // Sets the page size in inches from both ticks: landscape alone gives 12.5 by 8.5, variable
    // items alone 8.5 by 25.5, neither 8.5 by 12.5. With both ticked the current size is kept.
    connect(chkLandscape, &QCheckBox::toggled, this, [this](bool on) {
        m_printer.scheme.landscape = on;
        m_page->setPageInches(on && !chkVariable->isChecked() ? QSizeF(12.5, 8.5)
                              : (!on && chkVariable->isChecked() ? QSizeF(8.5, 25.5)
                                 : (!on ? QSizeF(8.5, 12.5) : m_page->pageInches())));
    });
    // Follows the same table as the landscape handler: ticking this while landscape is on leaves
    // the page size alone, and unticking returns to the plain landscape or portrait size.
    connect(chkVariable, &QCheckBox::toggled, this, [this](bool on) {
        m_printer.scheme.variableItemsLine = on;
        const bool l = chkLandscape->isChecked();
        if (on && !l) m_page->setPageInches(QSizeF(8.5, 25.5));
        else if (!on) m_page->setPageInches(l ? QSizeF(12.5, 8.5) : QSizeF(8.5, 12.5));
    });
    connect(cmdCreate, &QPushButton::clicked, this, [this] {
        const double h = Numbers::Val(txtPaperHeight->text());
        // A height that reads as 0 or lies above 12.5 is replaced by 12, so 14 becomes 12 while
        // 12.5 itself stays.
        if (h > 12.5 || h == 0) txtPaperHeight->setText(QStringLiteral("12"));
    });
    connect(cmdExport, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            this, QString(), QDir(AppPaths::resourcesFolder()).filePath(m_printer.scheme.printFileName() + ".rtf"),
            QStringLiteral("Print Settings Files(*.rtf);;All files(*.*)"));
        if (!path.isEmpty()) m_printer.scheme.saveTemplateFile(path);
    });
    connect(cmdImport, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QString(), AppPaths::resourcesFolder(),
            QStringLiteral("Print Settings Files(*.rtf);;All files(*.*)"));
        if (path.isEmpty()) return;
        // The current print file name is passed along with the chosen path, so the imported layout
        // is loaded under the name of the print already open.
        m_printer.scheme.loadPrintTemplate(m_printer.scheme.printFileName(), false, path);
        readSchemeBoxes();
        cmdApply_Click();
    });
    // Dragging a column edge sends this signal repeatedly, so the item columns follow the drag.
    connect(msgResize->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this] { fillResizeGridFromWidgets(); });
    // The header was hidden when the grid was made, but its section edges are what the user drags,
    // so it is shown again.
    msgResize->horizontalHeader()->show();
}

void frmWindowsPrint::fillTree()
{
    m_loadingBoxes = true;
    trvPrint->clear();
    QTreeWidgetItem* parent = nullptr;
    // Relies on the numbering of the nodes: a root comes before its children, and a child is hung
    // under the last root met. Node 1 must therefore be a root, or parent would still be null.
    for (int n = 1; n <= kNodeCount; ++n) {
        auto* it = new QTreeWidgetItem(QStringList(nodeShownText(n)));
        it->setData(0, Qt::UserRole, n);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(0, m_printer.scheme.ticked(n) ? Qt::Checked : Qt::Unchecked);
        if (isRoot(n)) {
            trvPrint->addTopLevelItem(it);
            parent = it;
        } else {
            parent->addChild(it);
        }
    }
    trvPrint->expandAll();
    m_loadingBoxes = false;
}

// Walks the whole tree and returns nullptr when no item carries the number; callers check for
// that.
QTreeWidgetItem* frmWindowsPrint::itemOf(int node) const
{
    QTreeWidgetItemIterator it(trvPrint);
    while (*it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == node) return *it;
        ++it;
    }
    return nullptr;
}

// Copies the scheme into the boxes and rebuilds the tree; needed after each load, restore or
// import, since the widgets do not follow the scheme by themselves.
void frmWindowsPrint::readSchemeBoxes()
{
    m_loadingBoxes = true;
    const GraphicScheme& s = m_printer.scheme;
    txtPaperWidth->setText(s.paperWidth);
    txtPaperHeight->setText(s.paperHeight);
    txtLeftMargin->setText(s.leftMargin);
    txtLineThickNess->setText(s.lineThickness);
    txtItemLength->setText(s.itemLength);
    txtNoOfLines->setText(s.noOfItems);
    txtChars->setText(s.bottomChars);
    txtLogoPath->setText(s.logoPath);
    // The toggled handler of this box does not look at m_loadingBoxes, so a changed tick also
    // adjusts the page size here.
    chkLandscape->setChecked(s.landscape);
    // The flag is a plain bool, not a counter: fillTree and showBoxes clear it when they finish,
    // so they are called only after the boxes above are filled.
    m_loadingBoxes = false;
    fillTree();
    // Starts the editing at a known node. If the zoom is not 100%, selectNode asks its question
    // here and may render the pages.
    selectNode(nodeNumber(QStringLiteral("SlNo")));
    refreshResizeGrid();
}

void frmWindowsPrint::loadPrintTemplate(const QString& printFileName, bool blnRestore,
                                        const QString& externalFileName)
{
    m_printer.scheme.readWindowSettings(printFileName);
    const bool ok = m_printer.scheme.loadPrintTemplate(printFileName, blnRestore, externalFileName);
    // The order of the tests matters: the question appears only for a failed load of a damaged
    // scheme with the offer switched on, and the built-in layout is written to disk only after a
    // yes and a successful restore.
    if (!ok && m_printer.scheme.damaged() && m_offerRestore
        && ui::askYesNo(QStringLiteral("Do you want to restore the built-in layout of %1?")
                            .arg(printFileName))
        && m_printer.scheme.restoreDefault())
        m_printer.scheme.saveTemplateFile();
    setWindowTitle(printFileName);
    readSchemeBoxes();
    // For an empty scheme, picSplit_Click switches the design pane and renders the pages, and the
    // window is shown at once. Otherwise showing it is left to the caller.
    if (m_printer.scheme.emptyScheme()) {
        picSplit_Click();
        show();
    }
}

// Acts only on an empty scheme, so calling it with a loaded layout changes nothing. Once the
// scheme has been filled in, the boxes and pages are brought up to date with it.
void frmWindowsPrint::CheckScheme()
{
    if (!m_printer.scheme.emptyScheme()) return;
    m_printer.scheme.checkScheme();
    readSchemeBoxes();
    cmdApply_Click();
}

// isVisibleTo answers for the pane itself even while the window is not on screen. A pane dragged
// down to zero width with the splitter handle counts as closed too.
bool frmWindowsPrint::designPaneOpen() const
{
    return m_leftPane->isVisibleTo(const_cast<frmWindowsPrint*>(this)) && m_split->sizes().value(0) > 0;
}

void frmWindowsPrint::picSplit_Click()
{
    if (designPaneOpen()) {
        // Unticking closes the resize grid along with the pane whose node it works on.
        chkResize->setChecked(false);
        m_leftPane->hide();
    } else {
        m_leftPane->show();
        // The pages get the rest of the width but ask for at least 600: a window 1000 wide gives
        // 260 and 740, one 700 wide asks for 260 and 600, and the splitter fits these to the room
        // it has.
        m_split->setSizes({260, qMax(600, width() - 260)});
    }
    cmdApply_Click();
}

// Changes the selection without rendering; the caller follows it with cmdApply_Click to make the
// zoom take effect.
void frmWindowsPrint::setZoomIndex(int index)
{
    cboZoom->setCurrentIndex(index);
}

// The common path by which changes reach the visible pages: it settles zoom and item values,
// renders, and goes back to page 1.
void frmWindowsPrint::cmdApply_Click()
{
    if (cboZoom->currentIndex() < 0) setZoomIndex(2);
    const int z = cboZoom->currentData().toInt();
    // 75 gives a factor of 0.75; missing or zero item data falls back to 1.0.
    m_printer.zoom = z == 0 ? 1.0 : z / 100.0;
    cmdApply->setEnabled(false);
    cmdSave->setEnabled(true);
    // Zero or unreadable entries are replaced by 35 items and a length of 20 before rendering.
    // setText does not fire textEdited, so both values are copied into the scheme by hand below.
    if (Numbers::Val(txtNoOfLines->text()) == 0) txtNoOfLines->setText(QStringLiteral("35"));
    if (Numbers::Val(txtItemLength->text()) == 0) txtItemLength->setText(QStringLiteral("20"));
    m_printer.scheme.noOfItems = txtNoOfLines->text();
    m_printer.scheme.itemLength = txtItemLength->text();
    // The box outlines a field on the old pages, so it is taken away before they are replaced.
    m_page->hideBox();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printer.renderPreview();
    QApplication::restoreOverrideCursor();
    showPage(1);
    cmdApply->setEnabled(true);
}

// Takes any number and clamps it: with 3 pages, 5 shows page 3 and 0 shows page 1. With no pages
// the number stays 1 and the view gets a null page.
void frmWindowsPrint::showPage(int page)
{
    const int count = m_printer.pageCount();
    m_currentPage = qMax(1, qMin(page, qMax(1, count)));
    txtPage->setText(QString::number(m_currentPage));
    const auto& pages = m_printer.previewPages();
    // The view is handed a pointer into the printer's page list, so rendering must be followed by
    // showPage, as in cmdApply_Click.
    m_page->setPage(m_currentPage - 1 < pages.size() ? &pages[m_currentPage - 1] : nullptr);
    DocumentContainer->ensureVisible(0, 0);
}

// Prints without a preview. A file set in m_printToFile takes precedence and needs no printer;
// otherwise the default printer is used, and a missing printer ends in a message.
void frmWindowsPrint::cmdPrint_Click()
{
    if (!m_printToFile.isEmpty()) {
        m_printer.printToPdf(m_printToFile);
        return;
    }
    if (!printerInstalled()) {
        ui::msgBox(QString::fromLatin1(kNoPrinter), ui::Ok, ui::Icon::Information);
        return;
    }
    const int header = nodeNumber(QStringLiteral("InvoiceHeader"));
    const GraphicScheme& sc = m_printer.scheme;
    // The question is put only when the invoice header is ticked in the layout, and its caption is
    // what gets checked. A refusal ends the method before anything is sent to the printer.
    if (sc.ticked(header) && !confirmTaxInvoiceWithoutGstin(sc.recordOf(header).caption)) return;
    m_printer.printToDefaultPrinter();
}

void frmWindowsPrint::selectNode(int node)
{
    // Numbers outside 1 to kNodeCount are ignored, so a failed lookup of that kind does no harm.
    if (node < 1 || node > kNodeCount) return;
    // Setting the current item does not send itemClicked, so the click handler is not entered
    // again.
    if (QTreeWidgetItem* it = itemOf(node)) trvPrint->setCurrentItem(it);
    // Editing takes place at 100% only. Answering no leaves before showNode, so the boxes go on
    // showing the former node; answering yes renders the pages at the new zoom first, because
    // cmdApply_Click hides the box that showBoxes then draws.
    if (cboZoom->currentData().toInt() != 100) {
        if (!ui::askYesNo(QStringLiteral("The Modifications can be done only at 100%. Do you want to change Zoom Mode to 100%")))
            return;
        setZoomIndex(2);
        cmdApply_Click();
    }
    m_designer.showNode(node);
    showBoxes();
    refreshResizeGrid();
}

// The counterpart of storeBoxes: the designer's state is copied into the widgets under the loading
// flag. storeBoxes does not call it, so the cursor is not thrown about while the user types.
void frmWindowsPrint::showBoxes()
{
    m_loadingBoxes = true;
    const PropertyBoxes& b = m_designer.boxes;
    fraProperties->setVisible(b.frameVisible);
    txtCaption->setPlainText(b.caption);
    txtFont->setText(b.font);
    txtSize->setText(b.size);
    chkBold->setChecked(b.bold);
    mdlControlManager::SelectByItemData(cboAlignment, b.alignment);
    txtTop->setText(b.top);
    txtLeft->setText(b.left);
    txtWidth->setText(b.width);
    txtHeight->setText(b.height);
    txtHeight->setEnabled(b.heightEnabled);
    txtHeight->setVisible(b.heightVisible);
    lblHeight->setVisible(b.heightVisible);
    txtItemHeight->setText(b.itemHeight);
    txtItemTop->setText(b.itemTop);
    txtCaption->setVisible(!b.logoMode);
    txtLogoPath->setVisible(b.logoMode);
    cmdLogo->setVisible(b.logoMode);
    // The tick is taken from the scheme, not from the click, so the tree shows what the designer
    // made of it.
    if (QTreeWidgetItem* it = itemOf(m_designer.selected))
        it->setCheckState(0, m_printer.scheme.ticked(m_designer.selected) ? Qt::Checked : Qt::Unchecked);
    m_page->setBox(m_designer.objBox, m_designer.objText, m_designer.objVisible);
    m_loadingBoxes = false;
}

// Copies all boxes into the designer together, whichever one was edited, then has it save them to
// the selected node. The pages themselves change only at the next cmdApply_Click.
void frmWindowsPrint::storeBoxes()
{
    PropertyBoxes& b = m_designer.boxes;
    b.caption = txtCaption->toPlainText();
    b.font = txtFont->text();
    b.size = txtSize->text();
    b.bold = chkBold->isChecked();
    b.alignment = cboAlignment->currentData().toInt();
    b.top = txtTop->text();
    b.left = txtLeft->text();
    b.width = txtWidth->text();
    b.height = txtHeight->text();
    b.noOfLines = txtNoOfLines->text();
    b.itemHeight = txtItemHeight->text();
    b.itemTop = txtItemTop->text();
    m_designer.saveInTreTag();
    // The box still shows the values from before this edit, so it is hidden.
    m_page->hideBox();
    if (!isRoot(m_designer.selected)) refreshResizeGrid();
}

void frmWindowsPrint::refreshResizeGrid()
{
    if (!chkResize->isChecked()) return;
    const QVector<ResizeColumn> cols = m_designer.refreshResizeGrid();
    m_loadingBoxes = true;
    // Setting the columns up would otherwise send sectionResized and feed half-built widths back
    // into the scheme through fillResizeGridFromWidgets.
    msgResize->blockSignals(true);
    msgResize->horizontalHeader()->blockSignals(true);
    msgResize->setColumnCount(int(cols.size()));
    for (int i = 0; i < cols.size(); ++i) {
        auto* it = new QTableWidgetItem(cols[i].shown);
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        it->setData(Qt::UserRole, cols[i].node);
        it->setData(Qt::UserRole + 1, cols[i].record);
        // The table takes ownership of the item and deletes the one it replaces.
        msgResize->setItem(0, i, it);
        // 15 twips make one pixel at 96 dots per inch: 1500 twips give a column 100 pixels wide.
        // The fraction is cut off, so 1510 gives 100 as well.
        msgResize->setColumnWidth(i, int(cols[i].widthTwips / 15.0));
    }
    msgResize->horizontalHeader()->blockSignals(false);
    msgResize->blockSignals(false);
    m_loadingBoxes = false;
}

// Takes the columns afresh from the designer for their nodes and records, and replaces only the
// widths with those on screen. It stays out while the grid is closed or being filled.
void frmWindowsPrint::fillResizeGridFromWidgets()
{
    if (!chkResize->isChecked() || m_loadingBoxes) return;
    QVector<ResizeColumn> cols = m_designer.refreshResizeGrid();
    // The inverse of the conversion in refreshResizeGrid, so 100 pixels become 1500 twips. The
    // loop stops at the shorter of the two lists in case the grid and the designer differ in
    // columns.
    for (int i = 0; i < cols.size() && i < msgResize->columnCount(); ++i)
        cols[i].widthTwips = msgResize->columnWidth(i) * 15.0;
    if (!m_designer.fillResizeGrid(cols))
        ui::info(QStringLiteral("An item column's record could not be laid out."));
}

// Sees only the keys that the focused child widget did not use up. F6 prints directly, without the
// preview dialog behind the Print button.
void frmWindowsPrint::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F6) {
        cmdPrint_Click();
        return;
    }
    if (e->key() == Qt::Key_Escape && isEnabled()) {
        // Closing also deletes the window, but only once control is back in the event loop, so
        // this handler can still return normally.
        if (ui::askDropUnsaved(QStringLiteral("Are you sure to close Print Preview"))) close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace printing
