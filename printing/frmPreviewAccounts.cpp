/*
 * Shows an accounts voucher as it will print, with the scheme's settings in a panel beside it, and
 * starts the printing. The VoucherPrinter in m_p holds the data: toControls and printerToGrid copy
 * it into the widgets, gridToPrinter brings dragged column widths back, and cmdPrint_Click takes
 * over the boxes before printing. Edits are stored as they are made, except while m_loading marks
 * changes coming from the program itself. Dragged widths are stored when the window closes.
 * PrintVoucherText drives the whole, scheme first and voucher second, and keeps one window at a
 * time.
 */
#include "printing/frmPreviewAccounts.h"

#include "printing/Cp437.h"

#include "core/Numbers.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "printing/TextScheme.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace printing {
namespace {
using namespace voucherkeys;
// The edit box separates lines with LF, while the settings and the printer text use CR LF;
// FitColumnText recognises several lines by the CR. shown() is the way back.
QString boxText(const QPlainTextEdit* e)
{
    QString t = e->toPlainText();
    return t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}
QString shown(QString t) { return t.replace(QLatin1String("\r\n"), QLatin1String("\n")); }
// A QPointer turns null by itself when the window is deleted, which happens on closing, so
// PrintVoucherText never meets a dangling pointer here.
QPointer<frmPreviewAccounts> g_voucherWindow;
} // namespace

// The widgets must exist before the form style and the key filters are applied to them. The grid's
// font is set after the form style, so the 8-point face is the one that stays.
frmPreviewAccounts::frmPreviewAccounts(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreviewAccounts"));
    setWindowTitle(QStringLiteral("VoucherPreview"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    mdlControlManager::SetFormStyle(this);
    // The voucher lines in an 8-point face, a character to about 100 twips.
    QFont gridFont = msgDetails->font();
    gridFont.setPointSize(8);
    gridFont.setBold(false);
    msgDetails->setFont(gridFont);
    msgDetails->setStyleSheet(QStringLiteral("QTableWidget::item { padding: 0px 1px; }"));
    msgDetails->setTextElideMode(Qt::ElideNone);
    msgDetails->setWordWrap(false);
    msgDetails->verticalHeader()->setDefaultSectionSize(QFontMetrics(gridFont).height() + 6);
    mdlControlManager::SetKeyFilter(txtTotalWidth, mdlControlManager::KeyFilter::Numeric);
    mdlControlManager::SetKeyFilter(txtNoOfLines, mdlControlManager::KeyFilter::Numeric);
    // Checking Normal and Variable does not toggle Condensed or Fixed, whose signals do the
    // storing, so opening the window writes no setting here.
    optNormal->setChecked(true);
    optVariable->setChecked(true);
    // A variable page has no fixed number of lines, so both boxes stay disabled until Fixed is
    // chosen.
    txtNoOfLines->setEnabled(false);
    txtFooterLines->setEnabled(false);
}

void frmPreviewAccounts::buildUi()
{
    auto* root = new QHBoxLayout(this);
    auto* page = new QVBoxLayout;
    root->addLayout(page, 1);

    txtCompany = new QLineEdit(QStringLiteral("Company Name"));
    txtCompany->setObjectName(QStringLiteral("txtCompany"));
    txtCompany->setAlignment(Qt::AlignCenter);
    txtCompany->setFont(QFont(QStringLiteral("Times New Roman"), 12, QFont::Bold));
    page->addWidget(txtCompany);
    txtAddress = new QPlainTextEdit;
    txtAddress->setObjectName(QStringLiteral("txtAddress"));
    txtAddress->setFont(QFont(QStringLiteral("Verdana"), 8));
    txtAddress->setMaximumHeight(60);
    page->addWidget(txtAddress);
    auto* numberRow = new QHBoxLayout;
    txtInvoiceNo = new QLineEdit(QStringLiteral("Vch No :"));
    txtInvoiceNo->setObjectName(QStringLiteral("txtInvoiceNo"));
    txtInvoiceNo->setMaximumWidth(120);
    lblInvNo = new QLabel;
    lblInvNo->setObjectName(QStringLiteral("lblInvNo"));
    lblDate = new QLabel;
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    numberRow->addWidget(txtInvoiceNo);
    numberRow->addWidget(lblInvNo, 1);
    numberRow->addWidget(lblDate, 1);
    page->addLayout(numberRow);
    lblVchType = new QLabel;
    lblVchType->setObjectName(QStringLiteral("lblVchType"));
    lblVchType->setAlignment(Qt::AlignCenter);
    page->addWidget(lblVchType);
    msgDetails = new QTableWidget(2, 3);
    msgDetails->setObjectName(QStringLiteral("msgDetails"));
    // Row 0 of the grid carries the captions, so the table's own headers are not needed.
    msgDetails->horizontalHeader()->hide();
    msgDetails->verticalHeader()->hide();
    msgDetails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With tracking on, mouse moves arrive without a button held, and the width label follows as
    // the pointer passes over the grid.
    msgDetails->setMouseTracking(true);
    // The table's mouse events go to its viewport, so the filter sits there and not on the table.
    msgDetails->viewport()->installEventFilter(this);
    page->addWidget(msgDetails, 1);
    auto* totals = new QHBoxLayout;
    lblInwords = new QLabel;
    lblInwords->setObjectName(QStringLiteral("lblInwords"));
    lblInwords->setWordWrap(true);
    lblTotal = new QLabel;
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblWidth = new QLabel;
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    totals->addWidget(lblInwords, 2);
    totals->addWidget(lblTotal, 1);
    totals->addWidget(lblWidth);
    page->addLayout(totals);
    txtInvConditions = new QPlainTextEdit;
    txtInvConditions->setObjectName(QStringLiteral("txtInvConditions"));
    txtInvConditions->setMaximumHeight(60);
    txtInvConditions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    page->addWidget(txtInvConditions);
    auto* foot = new QHBoxLayout;
    lblNarration = new QLabel;
    lblNarration->setObjectName(QStringLiteral("lblNarration"));
    lblSigntureof = new QLineEdit;
    lblSigntureof->setObjectName(QStringLiteral("lblSigntureof"));
    lblSigntureof->setAlignment(Qt::AlignRight);
    foot->addWidget(lblNarration, 1);
    foot->addWidget(lblSigntureof, 1);
    page->addLayout(foot);
    lblFooter = new QLabel(QStringLiteral("E & OE "));
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->setAlignment(Qt::AlignCenter);
    page->addWidget(lblFooter);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, const char* icon) {
        auto* b = new QPushButton(ui::icon(QLatin1String(icon)), QLatin1String(text));
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    cmdReset = button("cmdReset", "Reset", "view-refresh");
    cmdSettings = button("cmdSettings", "Settings", "accessories-text-editor");
    buttons->addStretch(1);
    cmdPrint = button("cmdPrint", "PRINT", "document-print");
    cmdClose = button("cmdClose", "CLOSE", "window-close");
    page->addLayout(buttons);

    // The settings panel.
    Frame1 = new QGroupBox(QStringLiteral(" Fast Print Settings"));
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* form = new QFormLayout(Frame1);
    auto radio = [](const char* name, const char* text) {
        auto* r = new QRadioButton(QLatin1String(text));
        r->setObjectName(QLatin1String(name));
        return r;
    };
    auto line = [](const char* name) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        return e;
    };
    // Radio buttons under one parent exclude each other; this widget and the Height box keep the
    // two pairs independent.
    auto* pitchBox = new QWidget;
    auto* pitch = new QHBoxLayout(pitchBox);
    pitch->setContentsMargins(0, 0, 0, 0);
    optCondensed = radio("optCondensed", "Condensed");
    optNormal = radio("optNormal", "Normal");
    pitch->addWidget(optCondensed);
    pitch->addWidget(optNormal);
    form->addRow(pitchBox);
    txtTotalWidth = line("txtTotalWidth");
    form->addRow(QStringLiteral("Width (Chars) :"), txtTotalWidth);
    auto* height = new QGroupBox(QStringLiteral("Height"));
    auto* hl = new QFormLayout(height);
    auto* hRow = new QHBoxLayout;
    optVariable = radio("optVariable", "Variable");
    optFixed = radio("optFixed", "Fixed");
    hRow->addWidget(optVariable);
    hRow->addWidget(optFixed);
    hl->addRow(hRow);
    txtNoOfLines = line("txtNoOfLines");
    hl->addRow(QStringLiteral("Item Lines"), txtNoOfLines);
    txtFooterLines = line("txtFooterLines");
    hl->addRow(QStringLiteral("Footer Lines"), txtFooterLines);
    form->addRow(height);
    auto* rev = new QGroupBox(QStringLiteral("ReverseFeed"));
    txtRevFeed = line("txtRevFeed");
    (new QVBoxLayout(rev))->addWidget(txtRevFeed);
    auto* feed = new QGroupBox(QStringLiteral("Paper Feed"));
    txtPaperFeed = line("txtPaperFeed");
    (new QVBoxLayout(feed))->addWidget(txtPaperFeed);
    auto* feeds = new QHBoxLayout;
    feeds->addWidget(rev);
    feeds->addWidget(feed);
    form->addRow(feeds);
    cboFont = new QComboBox;
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->addItems(textFontNames());
    // Adding items to an empty combo box selects the first one; -1 puts it back to no choice, the
    // printer's own starting value.
    cboFont->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Font:"), cboFont);
    cboFontSize = new QComboBox;
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->addItems(textFontSizes());
    cboFontSize->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Font Size:"), cboFontSize);
    txtLeftMargin = line("txtLeftMargin");
    // Set before the signals are connected below, so this starting text is not stored; toControls
    // replaces it with the scheme's margin.
    txtLeftMargin->setText(QStringLiteral("10"));
    form->addRow(QStringLiteral("Left Margin :"), txtLeftMargin);
    txtFormatString = line("txtFormatString");
    form->addRow(QStringLiteral("Header Captions:"), txtFormatString);
    chkNarration = new QCheckBox(QStringLiteral("Show Narration"));
    chkNarration->setObjectName(QStringLiteral("chkNarration"));
    form->addRow(chkNarration);
    cmdOK = new QPushButton(ui::icon(QStringLiteral("emblem-default")), QStringLiteral("OK"));
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    form->addRow(cmdOK);
    Frame1->hide();
    root->addWidget(Frame1);

    // Every change is stored at once.
    auto storeText = [this](QLineEdit* e, const char* prefix, bool asNumber) {
        connect(e, &QLineEdit::textChanged, this, [this, e, prefix, asNumber](const QString& t) {
            if (m_loading) return;
            m_p.store(prefix, asNumber ? QString::number(Numbers::Val(t)) : t);
        });
    };
    storeText(txtTotalWidth, kTotalWidth, true);
    storeText(txtFooterLines, kFooterLines, false);
    storeText(txtRevFeed, kRevFeed, false);
    storeText(txtPaperFeed, kPaperFeed, false);
    storeText(txtLeftMargin, kLeftMargin, true);
    storeText(txtCompany, kCompanyName, false);
    storeText(txtInvoiceNo, kInvCaption, false);
    storeText(lblSigntureof, kSignature, false);
    // cmdPrint_Click does not copy the width box, so this handler is what keeps the printing width
    // and checkWidth in step with it. It may run while loading, since it then writes back the
    // value just shown.
    connect(txtTotalWidth, &QLineEdit::textChanged, this, [this](const QString& t) { m_p.totalWidth = t; });
    connect(txtNoOfLines, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (m_loading) return;
        // A count below 1 changes neither m_p nor the setting, so the last good count goes on
        // being used. An empty box gives no warning, because the user may be about to type a new
        // number.
        if (Numbers::Val(t) < 1) {
            if (!t.isEmpty()) ui::warn(QStringLiteral("Item Lines must be 1 or more."));
            return;   // a page of no lines is not kept
        }
        // As with the width, this is where the printer learns the new count; cmdPrint_Click does
        // not read the box.
        m_p.noOfLines = t;
        m_p.store(kNoOfLines, QString::number(Numbers::Val(t)));
    });
    connect(txtAddress, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading) m_p.store(kCompanyAddress, boxText(txtAddress));
    });
    connect(txtInvConditions, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loading) m_p.store(kInvCondition, boxText(txtInvConditions));
    });
    connect(optCondensed, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_loading) m_p.store(kCondensed, on ? "True" : "False");
    });
    // Choosing Variable also arrives here, with on false, as the pair is exclusive; one connection
    // therefore stores both choices.
    connect(optFixed, &QRadioButton::toggled, this, [this](bool on) {
        txtNoOfLines->setEnabled(on);
        txtFooterLines->setEnabled(on);
        if (!m_loading) m_p.store(kFixed, on ? "True" : "False");
    });
    // The list position is stored, not the font's name, so reordering the list would change what
    // stored schemes mean.
    connect(cboFont, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading) m_p.store(kFont, QString::number(i));
    });
    connect(cboFontSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_loading) m_p.store(kFontSize, QString::number(i));
    });
    connect(chkNarration, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_loading) m_p.store(kNarration, on ? "1" : "0");
    });
    // Header captions: a new format string keeps the widths the user dragged.
    connect(txtFormatString, &QLineEdit::textEdited, this, [this](const QString& t) {
        // The dragged widths are fetched first and put back afterwards, because applyFormatString
        // sets every width it touches from the length of the heading.
        gridToPrinter();
        QVector<int> widths;
        for (const auto& c : m_p.columns) widths << c.twips;
        m_p.applyFormatString(t);
        for (int i = 0; i < widths.size() && i < m_p.columns.size(); ++i) m_p.columns[i].twips = widths[i];
        m_p.formatString = t;
        m_p.store(kFormatString, t);
        // Redraws the grid with the new headings and alignments and the widths just restored.
        printerToGrid();
    });
    connect(cmdSettings, &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdSettings_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdReset, &QPushButton::clicked, this, [this] { cmdReset_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    cmdClose->setShortcut(QKeySequence(Qt::Key_Escape));
    resize(ui::pxFromTwips(8520), ui::pxFromTwips(6390));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Rebuilds all cells from m_p. A row with fewer cells than columns gets empty ones, and General
// columns are set left, as on the printed page.
void frmPreviewAccounts::printerToGrid()
{
    msgDetails->setColumnCount(int(m_p.columns.size()));
    msgDetails->setRowCount(int(m_p.rows.size()));
    for (int r = 0; r < m_p.rows.size(); ++r)
        for (int c = 0; c < m_p.columns.size(); ++c) {
            // Shown as the printer's character table prints it.
            auto* item = new QTableWidgetItem(
                cp437::printable(c < m_p.rows[r].size() ? m_p.rows[r][c] : QString()));
            const auto a = m_p.columns[c].align;
            item->setTextAlignment(Qt::AlignVCenter | (a == VoucherPrinter::Right ? Qt::AlignRight
                                                       : a == VoucherPrinter::Centre ? Qt::AlignHCenter
                                                                                     : Qt::AlignLeft));
            // The table takes ownership of the item and deletes the one it replaces, so repeated
            // calls do not pile up items.
            msgDetails->setItem(r, c, item);
        }
    for (int c = 0; c < m_p.columns.size(); ++c) ui::setColumnTwips(msgDetails, c, m_p.columns[c].twips);
}

// Brings the widths on screen back into m_p; call it before anything that reads the widths or
// redraws the grid. At 96 dots an inch a pixel is 15 twips, so 500 twips fall between 33 and 34
// pixels and would not survive the way there and back.
void frmPreviewAccounts::gridToPrinter()
{
    // Only widths the user dragged are taken, so that twips do not drift
    // through whole pixels.
    for (int c = 0; c < m_p.columns.size() && c < msgDetails->columnCount(); ++c)
        if (msgDetails->columnWidth(c) != ui::pxFromTwips(m_p.columns[c].twips))
            m_p.columns[c].twips = int(ui::columnTwips(msgDetails, c));
}

// Copies the whole of m_p into the widgets. The order of the boxes is free, as the handlers store
// nothing while m_loading is set.
void frmPreviewAccounts::toControls()
{
    // Without the flag, filling the boxes would write each value back to the settings, and an
    // empty or zero line count could raise the warning.
    m_loading = true;
    setWindowTitle(m_p.scheme.isEmpty() ? QStringLiteral("VoucherPreview") : m_p.scheme);
    txtCompany->setText(m_p.companyName);
    txtAddress->setPlainText(shown(m_p.companyAddress));
    txtInvoiceNo->setText(m_p.invCaption);
    lblInvNo->setText(m_p.vchNoText);
    lblDate->setText(m_p.dateText);
    lblVchType->setText(cp437::printable(m_p.heading));
    lblInwords->setText(m_p.inWords);
    lblTotal->setText(m_p.totalText);
    txtInvConditions->setPlainText(shown(m_p.conditions));
    lblNarration->setText(cp437::printable(m_p.narrationText));
    lblSigntureof->setText(m_p.signature);
    (m_p.condensed ? optCondensed : optNormal)->setChecked(true);
    (m_p.fixed ? optFixed : optVariable)->setChecked(true);
    // Set here as well as in the toggled handler, since that signal does not come when the choice
    // stays the same.
    txtNoOfLines->setEnabled(m_p.fixed);
    txtFooterLines->setEnabled(m_p.fixed);
    txtTotalWidth->setText(m_p.totalWidth);
    txtNoOfLines->setText(m_p.noOfLines);
    txtFooterLines->setText(m_p.footerLines);
    txtRevFeed->setText(m_p.revFeed);
    txtPaperFeed->setText(m_p.paperFeed);
    cboFont->setCurrentIndex(m_p.font);
    cboFontSize->setCurrentIndex(m_p.fontSize);
    txtLeftMargin->setText(m_p.leftMargin);
    txtFormatString->setText(m_p.formatString);
    printerToGrid();
    m_loading = false;
}

// Has to run before FillSalesDetails, which needs the scheme's columns and its name for the
// settings keys.
void frmPreviewAccounts::FillInvoiceScheme(const QString& schemeName)
{
    m_p.FillInvoiceScheme(schemeName);
    toControls();
    show();
}

void frmPreviewAccounts::FillSalesDetails(const VoucherPrintRecord& voucher)
{
    // toControls redraws the grid from m_p, so widths dragged since the last redraw would be lost
    // without this.
    gridToPrinter();
    m_p.FillSalesDetails(voucher);
    toControls();
    show();
}

// Takes the widths and the boxes over into m_p, prints, and shows the grid again. The voucher's
// own texts, such as date, total and words, are not read back from their labels. The answer is
// false when the job was not handed over.
bool frmPreviewAccounts::cmdPrint_Click()
{
    gridToPrinter();
    // The boxes as shown now.
    m_p.companyName = txtCompany->text();
    // Goes through boxText, so that the address reaches FitColumnText with CR LF and is centred
    // line by line.
    m_p.companyAddress = boxText(txtAddress);
    m_p.invCaption = txtInvoiceNo->text();
    m_p.conditions = boxText(txtInvConditions);
    m_p.signature = lblSigntureof->text();
    m_p.condensed = optCondensed->isChecked();
    m_p.fixed = optFixed->isChecked();
    m_p.footerLines = txtFooterLines->text();
    m_p.revFeed = txtRevFeed->text();
    m_p.paperFeed = txtPaperFeed->text();
    m_p.font = cboFont->currentIndex();
    m_p.fontSize = cboFontSize->currentIndex();
    m_p.leftMargin = txtLeftMargin->text();
    const bool ok = m_p.cmdPrint_Click();
    m_loading = true;
    // Building the page has put the sums into the total row, so the grid is drawn again to show
    // them.
    printerToGrid();   // the new total row
    m_loading = false;
    return ok;
}

// Serves both the Settings and the OK button. OK has nothing to save, because edits were stored as
// they were made.
void frmPreviewAccounts::cmdSettings_Click()
{
    Frame1->setVisible(!Frame1->isVisible());
}

void frmPreviewAccounts::cmdReset_Click()
{
    if (ui::msgBox(QStringLiteral("Are you sure to reset the current invoice scheme"), ui::YesNo,
                   ui::Icon::Question) != ui::Yes)
        return;
    // The order matters: the keys go first, then equal widths are stored, and loading the scheme
    // afterwards finds those widths and the defaults for the deleted keys.
    m_p.resetScheme();
    for (auto& c : m_p.columns) c.twips = 500;
    m_p.MemGridListColPos(true);
    // The grid must show the new widths before the window closes. closeEvent reads them back from
    // the grid, and the old dragged ones would otherwise be stored again.
    printerToGrid();
    const QString scheme = m_p.scheme;
    m_loading = true;
    m_p.FillInvoiceScheme(scheme);
    m_loading = false;
    // The boxes are not refreshed after a reset; the window closes, and the next one loads the
    // scheme afresh.
    close();
}

// Shows the columns' total in characters and turns the grid's background blue when it exceeds the
// width box. With the built-in headings the total is 30 against a width of 110, so the window
// colour stays.
void frmPreviewAccounts::showWidth()
{
    gridToPrinter();
    const int total = m_p.totalChars();
    lblWidth->setText(QString::number(total));
    QPalette pal = msgDetails->palette();
    pal.setColor(QPalette::Base, total > Numbers::Val(txtTotalWidth->text()) ? QColor(0, 0, 255)
                                                                           : palette().color(QPalette::Window));
    msgDetails->setPalette(pal);
}

bool frmPreviewAccounts::eventFilter(QObject* o, QEvent* e)
{
    if (o == msgDetails->viewport()) {
        if (e->type() == QEvent::MouseMove) showWidth();
        else if (e->type() == QEvent::MouseButtonPress) {
            // The dragged widths are fetched first, so that the check and its message use what is
            // on screen.
            gridToPrinter();
            m_p.checkWidth();
        }
    }
    // The event is passed on after the extra work, so the table still handles its clicks and
    // moves.
    return QWidget::eventFilter(o, e);
}

void frmPreviewAccounts::closeEvent(QCloseEvent* e)
{
    gridToPrinter();
    // Dragging a column stores nothing by itself; this is where the widths are kept. Without a
    // scheme name there is no key of their own to keep them under, so they are dropped.
    if (!m_p.scheme.isEmpty()) m_p.MemGridListColPos(true);
    QWidget::closeEvent(e);
}

// Opens the voucher in a fresh window and prints it when autoPrint is set. The window is returned
// with preview on and null otherwise. It deletes itself on closing, so a caller that keeps the
// pointer has to reckon with that.
frmPreviewAccounts* PrintVoucherText(const QString& schemeName, const VoucherPrintRecord& voucher,
                                     bool preview, bool autoPrint, bool* printed)
{
    // Set at the start, so a call without autoPrint reports false as well.
    if (printed) *printed = false;
    if (g_voucherWindow) {
        // Closing before deleting lets closeEvent store the widths, and it happens before the new
        // window loads its scheme, so the same scheme opens with the widths just dragged. The
        // explicit delete does not wait for the deferred one that closing asks for.
        g_voucherWindow->close();
        delete g_voucherWindow.data();
    }
    auto* w = new frmPreviewAccounts;
    g_voucherWindow = w;
    // The scheme comes first: the voucher's grid takes its headings from the columns loaded here.
    w->FillInvoiceScheme(schemeName);
    w->FillSalesDetails(voucher);
    w->show();
    if (preview) w->activateWindow();
    if (autoPrint) {
        const bool ok = w->cmdPrint_Click();
        if (printed) *printed = ok;
    }
    if (!preview) {
        // Without a preview the window has served its purpose; closing stores its widths and has
        // it deleted.
        w->close();
        return nullptr;
    }
    return w;
}

} // namespace printing
