/*
 * Window for designing a text bill layout, previewing it and printing it. m_scheme holds the
 * design as bytes plus its settings, and the boxes show an editable copy of it. schemeToControls()
 * copies scheme to boxes and controlsToScheme() copies back, so saving, previewing, printing and
 * restoring each begin with the latter to pick up unsaved edits. A TextBillRenderer then turns the
 * scheme and gBillPrint() into preview text or a printer stream. m_loading marks text set by code,
 * so the editor's own handlers ignore it, and m_caret remembers where a palette token goes.
 */
#include "printing/frmPreviewAdvanced.h"

#include "core/AppPaths.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "printing/BillPrintRecord.h"
#include "printing/Cp1252.h"
#include "printing/RawPrinter.h"
#include "printing/TextBillRenderer.h"
#include "printing/TextPalette.h"
#include "printing/TemplateVariables.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace printing {
namespace {
// The one current window, or null. The QPointer clears itself when the window is destroyed,
// including when the user closes it, so nothing has to reset it by hand.
QPointer<frmPreviewAdvanced> g_window;

// Scheme bytes carry CR LF line ends, while the text boxes work with a bare LF. fromBox() is the
// reverse step.
QString toBox(const QByteArray& bytes)
{
    QString t = cp1252::decode(bytes);
    return t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}
QByteArray fromBox(QString text)
{
    // Expects text without CR, as toPlainText() returns it: "A\nB" becomes "A\r\nB". Text that
    // already held CR LF would come out with a doubled CR.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return cp1252::encode(text);
}
} // namespace

frmPreviewAdvanced* textPrintWindow() { return g_window.data(); }

// With WA_DeleteOnClose, close() only schedules the deletion for a later pass of the event loop.
// The explicit delete ends the window at once, which also drops the scheduled one. If the pointer
// is already null by then, delete does nothing.
void closeTextPrintWindow()
{
    if (g_window) {
        g_window->close();
        delete g_window.data();
    }
}

// Replaces the previous window, so a pointer kept from an earlier call is dead after this one. The
// new window is not shown here; that is left to the caller.
frmPreviewAdvanced* openTextPrintWindow()
{
    closeTextPrintWindow();
    g_window = new frmPreviewAdvanced;
    return g_window.data();
}

// The order of the calls matters. buildUi() creates the widgets the rest fill, and fillTree() must
// run before schemeToControls() can set the ticks. selectTab(1) comes last because it renders the
// preview, which first copies the boxes into m_scheme; with the boxes still unfilled, that would
// overwrite the scheme's defaults with blanks.
frmPreviewAdvanced::frmPreviewAdvanced(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreviewAdvanced"));
    setWindowTitle(QStringLiteral("Bill Preview"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Export and import both get their path from here. A cancelled dialog gives an empty string,
    // which the two callers treat differently.
    chooseFile = [this](bool save) {
        const QString filter = QStringLiteral("Print Settings Files(*.txt);;All files(*.*)");
        const QString start = QDir(AppPaths::resourcesFolder()).filePath("NewTemplate.txt");
        return save ? QFileDialog::getSaveFileName(this, {}, start, filter)
                    : QFileDialog::getOpenFileName(this, {}, start, filter);
    };
    buildUi();
    fillTree();
    mdlControlManager::SetFormStyle(this);
    AddPRinterNames();
    schemeToControls();   // the boxes' defaults
    selectTab(1);
}

// Widgets are filled before the signals are connected at the end, so adding the tabs or the font
// lists does not run the handlers on a half-built window.
void frmPreviewAdvanced::buildUi()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);

    // Toolbar: the tabs and the buttons of each tab.
    auto* bar = new QHBoxLayout;
    tabMain = new QTabBar;
    tabMain->setObjectName(QStringLiteral("tabMain"));
    tabMain->addTab(QStringLiteral("Design"));
    tabMain->addTab(QStringLiteral("Preview"));
    bar->addWidget(tabMain);
    // Appends to the toolbar as well as creating the button, so the order of the calls is the
    // order on screen.
    auto button = [&](const char* name, const QString& text, const char* icon, const QString& tip) {
        auto* b = new QPushButton(ui::icon(QLatin1String(icon)), text);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    cmdSave = button("cmdSave", QStringLiteral("&Save"), "document-save", QStringLiteral("Save the scheme"));
    chkDotted = new QCheckBox(QStringLiteral("Spaces"));
    chkDotted->setObjectName(QStringLiteral("chkDotted"));
    chkDotted->setToolTip(QStringLiteral("Show/Hide Spaces"));
    bar->addWidget(chkDotted);
    cmdRestore = button("cmdRestore", QStringLiteral("Restore"), "view-refresh", QStringLiteral("Restore the default scheme"));
    cmdExport = button("cmdExport", QStringLiteral("E"), "mail-send", QStringLiteral("Export the scheme to a file"));
    cmdImport = button("cmdImport", QStringLiteral("I"), "mail-read", QStringLiteral("Import a scheme from a file"));
    cmdPrint = button("cmdPrint", QStringLiteral("&Print"), "document-print", QStringLiteral("Print the bill"));
    bar->addStretch(1);
    root->addLayout(bar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    trvPrint = new QTreeWidget;
    trvPrint->setObjectName(QStringLiteral("trvPrint"));
    trvPrint->setHeaderHidden(true);
    trvPrint->setMinimumWidth(200);
    left->addWidget(trvPrint, 1);

    auto* details = new QGroupBox(QStringLiteral("Details"));
    details->setObjectName(QStringLiteral("fraDetails"));
    auto* form = new QFormLayout(details);
    // Adds a labelled row to the form at once; the order of the calls is the order of the rows.
    auto box = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit;
        e->setObjectName(QLatin1String(name));
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    txtWidth = box("txtWidth", "Width:");
    auto* pitch = new QHBoxLayout;
    optCondensed = new QRadioButton(QStringLiteral("Condensed"));
    optCondensed->setObjectName(QStringLiteral("optCondensed"));
    Option1 = new QRadioButton(QStringLiteral("Normal"));
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setChecked(true);
    pitch->addWidget(optCondensed);
    pitch->addWidget(Option1);
    form->addRow(pitch);
    txtLeft = box("txtLeft", "Left:");
    txtNoOfLines = box("txtNoOfLines", "Item Lines");
    txtPaperFeeder = box("txtPaperFeeder", "Forward:");
    txtReverseFeed = box("txtReverseFeed", "Reverse:");
    txtfooterLines = box("txtfooterLines", "FootrLines");
    txtFormLength = box("txtFormLength", "Form Length:");
    txtFormLength->setToolTip(QStringLiteral("Lines of one sheet: 66 for 11\", 72 for 12\"; 0 for none"));
    cboPrinters = new QComboBox;
    cboPrinters->setObjectName(QStringLiteral("cboPrinters"));
    // Editable so that a scheme can name a printer that is not in the list on this machine.
    cboPrinters->setEditable(true);
    form->addRow(QStringLiteral("Active Printer:"), cboPrinters);
    cboFont = new QComboBox;
    cboFont->setObjectName(QStringLiteral("cboFont"));
    cboFont->addItems(textFontNames());
    // Adding items to an empty combo box selects the first one. -1 undoes that, so no font appears
    // chosen until a scheme names one.
    cboFont->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Font:"), cboFont);
    cboFontSize = new QComboBox;
    cboFontSize->setObjectName(QStringLiteral("cboFontSize"));
    cboFontSize->addItems(textFontSizes());
    cboFontSize->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Font Size:"), cboFontSize);
    left->addWidget(details);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    QFont courier(QStringLiteral("Courier New"), 9);
    courier.setStyleHint(QFont::TypeWriter);
    lblRuler = new QLabel;
    lblRuler->setObjectName(QStringLiteral("lblRuler"));
    lblRuler->setFont(courier);
    lblRuler->setTextFormat(Qt::RichText);
    // A wide layout's ruler is cut at the window's edge (as its text scrolls)
    // rather than widening the window past the screen.
    lblRuler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    right->addWidget(lblRuler);
    txtDesign = new QPlainTextEdit;
    txtDesign->setObjectName(QStringLiteral("txtDesign"));
    txtDesign->setFont(courier);
    txtDesign->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(txtDesign, 1);
    // Shares the space with txtDesign; selectTab() shows one of the two and hides the other.
    txtPreview = new QPlainTextEdit;
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setFont(courier);
    txtPreview->setReadOnly(true);
    txtPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(txtPreview, 1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    connect(tabMain, &QTabBar::currentChanged, this, [this](int i) { selectTab(i); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { SaveTemplateFile(); });
    connect(cmdRestore, &QPushButton::clicked, this, [this] { cmdRestore_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdImport, &QPushButton::clicked, this, [this] { cmdImport_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(trvPrint, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { insertNode(item); });
    // Fires for setText() too, so loading a scheme redraws the ruler just as typing does.
    connect(txtWidth, &QLineEdit::textChanged, this, [this] { renewRuler(); });
    // Swaps the whole text between its two forms. setPlainText() sends the cursor to the start, so
    // it is put back from m_caret, cut to the text length. m_loading keeps that jump from being
    // taken for a move by the user.
    connect(chkDotted, &QCheckBox::toggled, this, [this](bool on) {
        m_loading = true;
        const QString t = txtDesign->toPlainText();
        txtDesign->setPlainText(on ? showSpaces(t) : hideSpaces(t));
        m_loading = false;
        QTextCursor c = txtDesign->textCursor();
        c.setPosition(qMin(m_caret, int(txtDesign->toPlainText().size())));
        txtDesign->setTextCursor(c);
    });
    connect(txtDesign, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_loading) return;
        const int p = txtDesign->textCursor().position();
        // Position 0 is not recorded, so a jump to the start of the text does not lose the last
        // place of work.
        if (p > 0) m_caret = p;
    });
    // While the spaces are marked, a typed or pasted plain space is turned into its mark by
    // rewriting the whole text. m_loading stops the rewrite from calling this handler again, and
    // the cursor is put back afterwards because setPlainText() resets it.
    connect(txtDesign, &QPlainTextEdit::textChanged, this, [this] {
        if (m_loading || !chkDotted->isChecked()) return;
        const QString t = txtDesign->toPlainText();
        if (!t.contains(QLatin1Char(' '))) return;
        const int p = txtDesign->textCursor().position();
        m_loading = true;
        txtDesign->setPlainText(showSpaces(t));
        QTextCursor c = txtDesign->textCursor();
        c.setPosition(qMin(p, int(txtDesign->toPlainText().size())));
        txtDesign->setTextCursor(c);
        m_loading = false;
    });
    resize(1000, 700);
}

// Expects nodes() to list a group before its members: the parent is looked up among the groups met
// so far, and a member that came first would get a null parent and not appear in the tree.
void frmPreviewAdvanced::fillTree()
{
    using namespace textpalette;
    QHash<QString, QTreeWidgetItem*> groups;
    for (const Node& n : nodes()) {
        QTreeWidgetItem* item;
        if (n.group.isEmpty()) {
            item = new QTreeWidgetItem(trvPrint, QStringList{n.text});
            groups.insert(n.key, item);
        } else {
            item = new QTreeWidgetItem(groups.value(n.group), QStringList{n.text});
        }
        // The key ties the item to the palette; insertNode() and schemeToControls() both pass it
        // to indexOf() to find the node again.
        item->setData(0, Qt::UserRole, n.key);
        item->setCheckState(0, Qt::Unchecked);
    }
    trvPrint->expandAll();
}

void frmPreviewAdvanced::AddPRinterNames()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing and refilling the list replaces the edit text with the first printer's name. The
    // text is saved here and put back below, so a refresh does not change the chosen printer, and
    // a blank choice stays blank.
    const QString current = cboPrinters->currentText();
    cboPrinters->clear();
    cboPrinters->addItems(rawPrinter().printerNames());
    cboPrinters->setEditText(current);
    QApplication::restoreOverrideCursor();
}

// The design with real spaces, whether or not the marks are on display. controlsToScheme() reads
// it through here so that the marks stay out of the scheme.
QString frmPreviewAdvanced::designText() const
{
    return hideSpaces(txtDesign->toPlainText());
}

void frmPreviewAdvanced::schemeToControls()
{
    // Setting the design text would otherwise run the caret and space-marking handlers, as if the
    // user had typed it.
    m_loading = true;
    const TextSchemeSettings& s = m_scheme.settings;
    const QString d = toBox(m_scheme.design);
    txtDesign->setPlainText(chkDotted->isChecked() ? showSpaces(d) : d);
    txtWidth->setText(s.charWidth);
    (s.condensed ? optCondensed : Option1)->setChecked(true);
    txtLeft->setText(s.left);
    txtNoOfLines->setText(s.itemLines);
    txtPaperFeeder->setText(s.forwardFeed);
    txtReverseFeed->setText(s.reverseFeed);
    cboPrinters->setEditText(s.printer);
    // A name missing from the list gives -1, which leaves the box blank.
    cboFont->setCurrentIndex(cboFont->findText(s.fontName));
    cboFontSize->setCurrentIndex(cboFontSize->findText(s.fontSize));
    txtfooterLines->setText(s.footerLines);
    txtFormLength->setText(s.formLength);
    // Ticks of the palette from the loaded records.
    QTreeWidgetItemIterator it(trvPrint);
    for (; *it; ++it) {
        const int node = textpalette::indexOf((*it)->data(0, Qt::UserRole).toString());
        (*it)->setCheckState(0, node >= 0 && m_scheme.checked.value(node) ? Qt::Checked : Qt::Unchecked);
    }
    m_loading = false;
    renewRuler();
}

// The settings are taken as typed text, with no parsing or range check here. Whatever uses
// m_scheme after an edit must call this first, or it works on the values of the last load.
void frmPreviewAdvanced::controlsToScheme()
{
    TextSchemeSettings& s = m_scheme.settings;
    m_scheme.design = fromBox(designText());
    s.charWidth = txtWidth->text();
    s.condensed = optCondensed->isChecked();
    s.left = txtLeft->text();
    s.itemLines = txtNoOfLines->text();
    s.forwardFeed = txtPaperFeeder->text();
    s.reverseFeed = txtReverseFeed->text();
    s.printer = cboPrinters->currentText();
    s.fontName = cboFont->currentText();
    s.fontSize = cboFontSize->currentText();
    s.footerLines = txtfooterLines->text();
    s.formLength = txtFormLength->text();
}

// Loads a scheme into m_scheme and then into the boxes. The scheme name and the window title
// change even when the load fails. Returns true if the file loaded, or if the built-in layout took
// its place and was saved.
bool frmPreviewAdvanced::loadPrintTemplate(const QString& printFileName, int parentVchTypeID,
                                           bool blnRestore, const QString& restoreFileName)
{
    controlsToScheme();   // boxes the file does not name keep their values
    const bool ok = m_scheme.loadPrintTemplate(printFileName, parentVchTypeID, blnRestore,
                                               restoreFileName);
    MStrPRINTSCHEME = m_scheme.fileName();
    setWindowTitle(MStrPRINTSCHEME);
    // The chain stops at the first false: the question is asked only for a damaged scheme with the
    // offer switched on, and the file is written only after a yes and a successful restore.
    if (!ok && m_scheme.damaged() && m_offerRestore
        && ui::askYesNo(QStringLiteral("Do you want to restore the built-in layout of %1?")
                            .arg(printFileName))
        && m_scheme.restoreDefault() && m_scheme.SaveTemplateFile()) {
        schemeToControls();
        return true;
    }
    if (!ok) return false;
    schemeToControls();
    // schemeToControls() does not touch the preview text, so a visible preview is rendered again.
    // On the Design tab this can wait, as selectTab() renders on the way to Preview.
    if (tabMain->currentIndex() == 1) FillPreviewText();
    return true;
}

bool frmPreviewAdvanced::SaveTemplateFile(const QString& path)
{
    controlsToScheme();
    return m_scheme.SaveTemplateFile(path);
}

// Renders from the boxes as they stand, so unsaved changes show up. m_scheme takes them over, but
// no file is written.
void frmPreviewAdvanced::FillPreviewText()
{
    controlsToScheme();
    const TextBillRenderer r(m_scheme.design, m_scheme.settings, gBillPrint());
    txtPreview->setPlainText(r.previewText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

// Prints what is in the boxes, saved or not, on the printer named in the box. Returns false for a
// damaged scheme or when confirmTaxInvoiceWithoutGstin() does not agree; otherwise it returns the
// result of the raw print.
bool frmPreviewAdvanced::cmdPrint_Click()
{
    if (m_scheme.damaged()) return false;
    controlsToScheme();
    if (!confirmTaxInvoiceWithoutGstin(cp1252::decode(m_scheme.design))) return false;
    const TextBillRenderer r(m_scheme.design, m_scheme.settings, gBillPrint());
    return mdlSalesPrint::PrintRawText(r.printStream(), cboPrinters->currentText());
}

void frmPreviewAdvanced::cmdRestore_Click()
{
    if (ui::msgBox(QStringLiteral("This will clear all current schemes and default scheme will be loaded"),
                   ui::YesNo, ui::Icon::Question) != ui::Yes)
        return;
    controlsToScheme();
    // The restored layout goes into the boxes, but SaveTemplateFile() is not called here, unlike
    // in the restore path of loadPrintTemplate(). If restoreDefault() fails, the boxes keep their
    // contents.
    if (m_scheme.restoreDefault()) schemeToControls();
}

void frmPreviewAdvanced::cmdExport_Click()
{
    const QString path = chooseFile(true);
    if (path.isEmpty()) {
        ui::warn(QStringLiteral("Cancel was selected. Action Aborted"));
        return;
    }
    SaveTemplateFile(path);
}

void frmPreviewAdvanced::cmdImport_Click()
{
    QString path = chooseFile(false);
    if (path.isEmpty()) path = QStringLiteral("NewTemplate.txt");
    loadPrintTemplate(MStrPRINTSCHEME, 0, false, path);
}

// Puts a palette node's text into the design at the remembered caret. An item whose key is not in
// the palette is ignored.
void frmPreviewAdvanced::insertNode(QTreeWidgetItem* item)
{
    if (!item) return;
    const int node = textpalette::indexOf(item->data(0, Qt::UserRole).toString());
    if (node < 0) return;
    const QString token = textpalette::nodes()[node].text;
    QString text = txtDesign->toPlainText();
    // The token goes into the text with real spaces, and the marks are added back afterwards. The
    // same caret offset serves both forms, so showSpaces() and hideSpaces() must replace one
    // character with one character.
    if (chkDotted->isChecked()) text = hideSpaces(text);
    int caret = m_caret;
    // The caret is passed by pointer, and the value it holds afterwards becomes the new m_caret,
    // from which the next insertion starts.
    QString out = insertToken(text, &caret, token);
    m_loading = true;
    txtDesign->setPlainText(chkDotted->isChecked() ? showSpaces(out) : out);
    m_loading = false;
    m_caret = caret;
    if (caret > 0) {
        QTextCursor c = txtDesign->textCursor();
        c.setPosition(qMin(caret, int(txtDesign->toPlainText().size())));
        txtDesign->setTextCursor(c);
    }
    txtDesign->setFocus();
}

// Both a click on a tab and a call from code end up here. When the bar is not yet on the index,
// setting it emits currentChanged, which calls this method again with matching indexes; that inner
// call does the work before the outer one returns.
void frmPreviewAdvanced::selectTab(int index)
{
    if (tabMain->currentIndex() != index) {
        tabMain->setCurrentIndex(index);   // comes back here through the signal
        return;
    }
    const bool design = index == 0;
    txtDesign->setVisible(design);
    txtPreview->setVisible(!design);
    for (QWidget* w : {static_cast<QWidget*>(cmdSave), static_cast<QWidget*>(chkDotted),
                       static_cast<QWidget*>(cmdRestore), static_cast<QWidget*>(cmdExport),
                       static_cast<QWidget*>(cmdImport)})
        w->setVisible(design);
    cmdPrint->setVisible(!design);
    // Rendered on each switch to Preview, so edits made on the Design tab are included.
    if (!design) FillPreviewText();
}

void frmPreviewAdvanced::renewRuler()
{
    // A mark every fifth column, the tens digit every tenth; the print width
    // on green.
    const int width = qBound(0, int(txtWidth->text().toDouble()), 400);
    // The ruler runs to 140 columns, or 20 past the print width if that is more: a width of 80
    // gives 140, a width of 136 gives 156. Column 5 shows "+", column 80 shows "8", and column 100
    // shows "0" because only the last digit of the tens count is kept. Text that is not a number
    // counts as width 0, so nothing is green.
    QString marks;
    for (int c = 1; c <= qMax(width + 20, 140); ++c)
        marks += c % 10 == 0 ? QString::number((c / 10) % 10) : c % 5 == 0 ? QStringLiteral("+") : QStringLiteral(".");
    // left() and mid() split the marks at the print width, so the green part is exactly that many
    // characters. The marks are digits, "+" and "." only, so they need no escaping in the rich
    // text.
    lblRuler->setText(QStringLiteral("<span style=\"background:#7fdf7f\">%1</span>%2")
                          .arg(marks.left(width), marks.mid(width)));
}

// Escape closes the window, which also destroys it because of WA_DeleteOnClose. Other keys go on
// to the base class.
void frmPreviewAdvanced::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void frmPreviewAdvanced::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    renewRuler();
}

} // namespace printing
