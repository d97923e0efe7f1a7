/*
 * Lets the user choose how a grid is printed, then drives the print engine through measuring, page
 * counting, scaling and rendering. PrintGRID stores the grid and options, PrintGridAPI fills the
 * controls and runs the dialog or skips it, and runPrint renders to the printer or to a target
 * given in its place. Controls write straight into the engine's options, and those that affect the
 * page count call paginate, which recounts and refreshes the labels. While m_settingUp is set,
 * most handlers do nothing, so code can fill controls without triggering recounts. Scaling is
 * temporary: prepareScale applies it and resetScale must follow.
 */
#include "printing/P001.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "printing/GraphicRenderer.h"
#include "printing/GridText.h"
#include "printing/PageList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace printing {

namespace {
// Holds the one replacement for exec() shared by all dialogs of this class. Being a local static,
// it is built on first use, so it does not depend on the initialisation order of other files. An
// empty runner means the dialog runs normally.
P001::ModalRunner& modalRunner()
{
    static P001::ModalRunner runner;
    return runner;
}

const QString kSettings = QStringLiteral("Settings");

// The application part of the settings key. It is read again on each call, so a name set at login
// takes effect for later reads and writes; before that the fixed fallback is used.
QString app() { return gLogin().gApp.isEmpty() ? QStringLiteral("Varnok") : gLogin().gApp; }

// The button is created without a parent and gets one when its layout is installed on a widget.
// That parent also decides grouping: Qt makes radio buttons with the same parent exclude each
// other.
QRadioButton* radio(const QString& text, QLayout* into)
{
    auto* r = new QRadioButton(text);
    into->addWidget(r);
    return r;
}
QCheckBox* check(const QString& text, QLayout* into)
{
    auto* c = new QCheckBox(text);
    into->addWidget(c);
    return c;
}
} // namespace

void P001::setModalRunner(ModalRunner runner) { modalRunner() = std::move(runner); }

// Builds the controls and then loads the remembered text-printing values into them. The dialog
// starts on a printer of its own, which setPrinter can replace.
P001::P001(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("P001"));
    setWindowTitle(QStringLiteral("Print Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer = m_ownPrinter.get();
    buildUi();
    // Load: the remembered fast-printing values.
    m_linesPerPage->setText(ui::Registry::get(app(), kSettings, QStringLiteral("LinesPerPage"), QStringLiteral("59")));
    m_fastBottom->setText(ui::Registry::get(app(), kSettings, QStringLiteral("BottomMargin"), QStringLiteral("5")));
    // Any stored value other than "0" selects DOS mode. The toggled handler of that button is not
    // held back by m_settingUp, so the first five tabs are disabled at once; this needs the tabs
    // from buildUi to exist already.
    if (ui::Registry::get(app(), kSettings, QStringLiteral("DefaultPrintIndex"), QStringLiteral("0")) != QLatin1String("0"))
        m_dos->setChecked(true);
    else
        m_windows->setChecked(true);
}

// The child widgets are still alive in this body, as the base class deletes them afterwards, so
// their texts can still be read. This catches dialogs that end by printing, which pass through
// neither reject nor closeEvent.
P001::~P001()
{
    storeFastSettings();
}

// Creates the six tabs, the progress frame, the buttons and the status bar, and then connects the
// handlers. Tab order matters: other code addresses the tabs by index, 0 to 4 for the graphic
// print settings and 5 for Fast.
void P001::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    m_tabs = new QTabWidget;
    outer->addWidget(m_tabs);

    // Selection.
    auto* sel = new QWidget;
    auto* selL = new QVBoxLayout(sel);
    auto* sizeBox = new QGroupBox(QStringLiteral("Print Size"));
    auto* sizeL = new QGridLayout(sizeBox);
    m_fullSize = new QRadioButton(QStringLiteral("Print &Full Size"));
    m_scale = new QRadioButton(QStringLiteral("&Scale To Fit"));
    m_pagesWide = new QSpinBox;
    m_pagesHigh = new QSpinBox;
    // Both boxes are pinned to 1 until a page count is known; ShowPageCounts then widens the range
    // to the number of sheets.
    for (QSpinBox* b : {m_pagesWide, m_pagesHigh}) b->setRange(1, 1);
    m_pagesWide->setObjectName(QStringLiteral("txtPagesWide"));
    m_pagesHigh->setObjectName(QStringLiteral("txtPagesHigh"));
    m_nUpOpt = new QRadioButton(QStringLiteral("&Print 3 up on 2 pages"));
    m_sheetsWide = new QLabel;
    m_sheetsHigh = new QLabel;
    sizeL->addWidget(m_fullSize, 0, 0);
    sizeL->addWidget(m_sheetsWide, 0, 1);
    sizeL->addWidget(m_sheetsHigh, 0, 2);
    sizeL->addWidget(m_scale, 1, 0);
    sizeL->addWidget(m_pagesWide, 1, 1);
    sizeL->addWidget(new QLabel(QStringLiteral("Wide")), 1, 2);
    sizeL->addWidget(m_pagesHigh, 1, 3);
    sizeL->addWidget(new QLabel(QStringLiteral("High")), 1, 4);
    sizeL->addWidget(m_nUpOpt, 2, 0, 1, 5);
    selL->addWidget(sizeBox);
    auto* paperBox = new QGroupBox(QStringLiteral("Paper"));
    auto* paperL = new QGridLayout(paperBox);
    m_paperW = new QLabel;
    m_paperH = new QLabel;
    m_paperPicture = new QLabel;
    m_paperPicture->setFrameShape(QFrame::Box);
    m_paperPicture->setAlignment(Qt::AlignCenter);
    m_paperPicture->setMinimumSize(80, 60);
    m_portrait = new QRadioButton(QStringLiteral("Portrait"));
    m_landscape = new QRadioButton(QStringLiteral("Landscape"));
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cboPaperSize"));
    paperL->addWidget(m_paperW, 0, 0);
    paperL->addWidget(m_paperH, 1, 0);
    paperL->addWidget(m_paperPicture, 0, 1, 3, 1);
    paperL->addWidget(m_portrait, 0, 2);
    paperL->addWidget(m_landscape, 1, 2);
    paperL->addWidget(m_paper, 3, 0, 1, 3);
    selL->addWidget(paperBox);
    auto* rangeBox = new QGroupBox(QStringLiteral("Print Range"));
    auto* rangeL = new QHBoxLayout(rangeBox);
    m_all = radio(QStringLiteral("&All"), rangeL);
    m_range = radio(QStringLiteral("Selected &Range"), rangeL);
    m_pagesOpt = radio(QStringLiteral("Pages"), rangeL);
    m_pageBox = new QLineEdit;
    m_pageBox->setObjectName(QStringLiteral("txtPages"));
    // The validator limits the characters that can be typed, not their order, so text such as
    // "3--,1" gets through. Turning the text into page numbers is left to ValidatePageList.
    m_pageBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\- ]*")), m_pageBox));
    rangeL->addWidget(m_pageBox);
    selL->addWidget(rangeBox);
    m_tabs->addTab(sel, QStringLiteral("Selection"));
    m_tabs->setTabToolTip(0, QStringLiteral("Select pages to print"));

    // Title.
    auto* title = new QWidget;
    auto* titleL = new QVBoxLayout(title);
    m_titleBox = new QPlainTextEdit;
    m_titleBox->setMaximumHeight(60);
    titleL->addWidget(m_titleBox);
    auto* placeL = new QHBoxLayout;
    const char* places[] = {"Omit", "First page only", "Print on all pages", "First row only", "Once each row"};
    for (int i = 0; i < 5; ++i) m_titleOpt[i] = radio(QString::fromLatin1(places[i]), placeL);
    titleL->addLayout(placeL);
    auto* justL = new QHBoxLayout;
    // The justification buttons get a widget of their own because radio buttons exclude each other
    // by parent. Placed directly on the Title page, they would join the five placement buttons,
    // and choosing "Left Justify" would clear the chosen placement.
    auto* justGroup = new QWidget;
    justGroup->setLayout(justL);
    m_justify[0] = radio(QStringLiteral("Left Justify"), justL);
    m_justify[1] = radio(QStringLiteral("Centre Justify"), justL);
    m_justify[2] = radio(QStringLiteral("Right Justify"), justL);
    auto* fontButton = new QPushButton(QStringLiteral("Font..."));
    justL->addWidget(fontButton);
    titleL->addWidget(justGroup);
    m_repeatHeadings = check(QStringLiteral("Print Column &Headings on all pages"), titleL);
    m_repeatCaptions = check(QStringLiteral("Print &Row Captions on all pages"), titleL);
    m_repeatCaptions->setToolTip(QStringLiteral("Select to repeat the left hand column on all additional pages"));
    m_tabs->addTab(title, QStringLiteral("Title"));
    m_tabs->setTabToolTip(1, QStringLiteral("Control the titles shown on the printed pages"));

    // Printer.
    auto* prn = new QWidget;
    auto* prnL = new QFormLayout(prn);
    m_printers = new QComboBox;
    auto* setup = new QPushButton(QStringLiteral("&Set-Up..."));
    setup->setToolTip(QStringLiteral("Use this button to access the Windows printer set-up"));
    m_copies = new QSpinBox;
    m_copies->setRange(1, 999);
    prnL->addRow(m_printers);
    prnL->addRow(setup);
    prnL->addRow(QStringLiteral("Number Of Copies"), m_copies);
    m_tabs->addTab(prn, QStringLiteral("Printer"));
    m_tabs->setTabToolTip(2, QStringLiteral("Select the printer and change printer settings"));

    // Effects.
    auto* eff = new QWidget;
    auto* effL = new QVBoxLayout(eff);
    m_gridLines = check(QStringLiteral("Print &Grid Lines"), effL);
    m_gridLineColours = check(QStringLiteral("Print &Grid Line Colours"), effL);
    m_textColours = check(QStringLiteral("Print &Text Colours"), effL);
    m_backColours = check(QStringLiteral("Print &Background Colours"), effL);
    m_shade = check(QStringLiteral("Shade Column Headings"), effL);
    m_cellGraphics = check(QStringLiteral("Print Cell Graphics"), effL);
    m_cellGraphics->hide();
    auto* mergeBox = new QGroupBox(QStringLiteral("Merged Cells"));
    auto* mergeL = new QVBoxLayout(mergeBox);
    m_mergeWithin = radio(QStringLiteral("Within each page only"), mergeL);
    m_mergeAcross = radio(QStringLiteral("Across horizontal page breaks"), mergeL);
    m_mergeFrame = mergeBox;
    effL->addWidget(mergeBox);
    m_tabs->addTab(eff, QStringLiteral("Effects"));
    m_tabs->setTabToolTip(3, QStringLiteral("Set colour and other presentation options"));

    // Page.
    auto* page = new QWidget;
    auto* pageL = new QVBoxLayout(page);
    auto* marginBox = new QGroupBox(QStringLiteral("Page Margins"));
    auto* marginL = new QGridLayout(marginBox);
    const char* sides[] = {"Top", "Bottom", "Left", "Right"};
    // The index order Top, Bottom, Left, Right is shared with the arrays in ShowMargins and
    // marginEdited, so all three must change together. Two sides go on each grid row: Right, index
    // 3, gives row 3 / 2 = 1, with its label in column 2 and its box in column 3.
    for (int i = 0; i < 4; ++i) {
        m_margin[i] = new QDoubleSpinBox;
        m_margin[i]->setRange(0, 9999);
        // Without keyboard tracking, valueChanged is held back until typing is finished, so
        // half-typed numbers do not count as margin changes.
        m_margin[i]->setKeyboardTracking(false);
        marginL->addWidget(new QLabel(QString::fromLatin1(sides[i])), i / 2, (i % 2) * 2);
        marginL->addWidget(m_margin[i], i / 2, (i % 2) * 2 + 1);
    }
    m_unitLabel = new QLabel;
    auto* defaults = new QPushButton(QStringLiteral("Default"));
    defaults->setToolTip(QStringLiteral("Click to set margins to the printer default values"));
    marginL->addWidget(m_unitLabel, 2, 0);
    marginL->addWidget(defaults, 2, 3);
    pageL->addWidget(marginBox);
    auto* numBox = new QGroupBox(QStringLiteral("Page Numbering"));
    auto* numL = new QVBoxLayout(numBox);
    m_numberOpt[0] = radio(QStringLiteral("Omit page numbers"), numL);
    m_numberOpt[1] = radio(QStringLiteral("Number pages after first"), numL);
    m_numberOpt[2] = radio(QStringLiteral("Number all pages"), numL);
    auto* locL = new QHBoxLayout;
    locL->addWidget(new QLabel(QStringLiteral("Location")));
    m_location = new QComboBox;
    // The position in this list is stored directly as options().numberLocation and is used again
    // to restore the selection, so the order of the items is part of that option's meaning.
    m_location->addItems({QStringLiteral("Top Right"), QStringLiteral("Top Centre"), QStringLiteral("Top Left"),
                          QStringLiteral("Bottom Left"), QStringLiteral("Bottom Centre"), QStringLiteral("Bottom Right")});
    locL->addWidget(m_location);
    numL->addLayout(locL);
    m_pageOfN = check(QStringLiteral("Format as Page n of n"), numL);
    m_aboveTop = check(QStringLiteral("Print above top margin"), numL);
    m_belowBottom = check(QStringLiteral("Print below bottom margin"), numL);
    pageL->addWidget(numBox);
    m_tabs->addTab(page, QStringLiteral("Page"));
    m_tabs->setTabToolTip(4, QStringLiteral("Set Page Margins and Page Numbering"));

    // Fast.
    auto* fast = new QWidget;
    auto* fastL = new QFormLayout(fast);
    auto* modeL = new QHBoxLayout;
    m_windows = radio(QStringLiteral("Windows"), modeL);
    m_dos = radio(QStringLiteral("DOS"), modeL);
    fastL->addRow(modeL);
    m_fastPrinter = new QComboBox;
    m_fastPrinter->setEditable(true);
    m_fastPages = new QLineEdit;
    m_fastPages->setMaxLength(10);
    m_fastPages->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\- ]*")), m_fastPages));
    m_linesPerPage = new QLineEdit;
    m_linesPerPage->setMaxLength(8);
    m_fastBottom = new QLineEdit;
    m_fastBottom->setMaxLength(8);
    fastL->addRow(QStringLiteral("&Default Printer:"), m_fastPrinter);
    fastL->addRow(QStringLiteral("Pages T&o Print:"), m_fastPages);
    fastL->addRow(QStringLiteral("&Lines Per Page:"), m_linesPerPage);
    fastL->addRow(QStringLiteral("&Bottom Margin:"), m_fastBottom);
    fastL->addRow(new QLabel(QStringLiteral("Enter Pages To Print as '1' or PageRanges  ' 1-10' ")));
    m_tabs->addTab(fast, QStringLiteral("Fast"));

    // Progress frame (shown while printing).
    m_progressFrame = new QWidget;
    auto* progL = new QVBoxLayout(m_progressFrame);
    m_progressLabel = new QLabel(QStringLiteral("Page nn of nn"));
    m_progress = new QProgressBar;
    progL->addWidget(m_progressLabel);
    progL->addWidget(m_progress);
    m_progressFrame->hide();
    outer->addWidget(m_progressFrame);

    auto* buttons = new QHBoxLayout;
    m_showProgress = new QCheckBox(QStringLiteral("Show Print Progress"));
    m_showProgress->setChecked(true);
    m_preview = new QPushButton(QStringLiteral("Pre&view"));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_print = new QPushButton(QStringLiteral("Print"));
    m_print->setDefault(true);
    buttons->addWidget(m_showProgress);
    buttons->addStretch();
    buttons->addWidget(m_preview);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_print);
    outer->addLayout(buttons);
    m_status = new QStatusBar;
    m_status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_panel[i] = new QLabel;
        m_status->addWidget(m_panel[i], i == 0 ? 2 : 1);
    }
    m_panel[0]->setToolTip(QStringLiteral("The currently selected printer"));
    m_panel[1]->setToolTip(QStringLiteral("The number of pages you have decided to print"));
    m_panel[2]->setToolTip(QStringLiteral("The number of copies of the document that will be printed"));
    outer->addWidget(m_status);

    // Handlers.
    connect(m_print, &QPushButton::clicked, this, [this] { m_dos->isChecked() ? clickPrintDos() : clickPrint(); });
    connect(m_cancel, &QPushButton::clicked, this, &P001::reject);
    connect(m_preview, &QPushButton::clicked, this, &P001::showPreview);
    // A radio change emits toggled for the button going off as well as for the one coming on, so
    // the handlers of this group act on the "on" signal alone. The setValue calls here also reach
    // the spin box handler below, which copies the full sheet counts into the requested pages.
    connect(m_fullSize, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp || !on) return;
        m_pagesWide->setValue(m_engine.sheetsWide());
        m_pagesHigh->setValue(m_engine.sheetsHigh());
        m_pagesWide->setEnabled(false);
        m_pagesHigh->setEnabled(false);
        m_engine.setNUp(false);
        ShowPageTotal();
    });
    connect(m_scale, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp || !on) return;
        m_pagesWide->setEnabled(true);
        m_pagesHigh->setEnabled(true);
        m_pagesWide->setValue(1);
        m_engine.setNUp(false);
        ShowPageTotal();
    });
    connect(m_nUpOpt, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp || !on) return;
        m_pagesWide->setEnabled(false);
        m_pagesHigh->setEnabled(false);
        m_engine.setNUp(true);
        ShowPageTotal();
    });
    for (QSpinBox* b : {m_pagesWide, m_pagesHigh})
        connect(b, &QSpinBox::valueChanged, this, [this] {
            if (m_settingUp) return;
            options().requestPagesWide = m_pagesWide->value();
            options().requestPagesHigh = m_pagesHigh->value();
            ShowPageTotal();
        });
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int n) {
        options().copies = n;
        m_panel[2]->setText(QStringLiteral("Copies: ") + QString::number(n));
    });
    connect(m_all, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp || !on) return;
        m_engine.measure();
        m_engine.setSelectionPrinting(false);
        paginate();
    });
    connect(m_range, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp || !on) return;
        m_engine.setSelectionPrinting(true);
        paginate();
    });
    // Unlike its neighbours, this handler also acts when switched off, to lock the page box. When
    // switched on it offers the whole print as a starting range: 3 sheets wide by 4 high gives
    // "1-12", while with several sections on a page the count is RequestSectionsHigh. The text is
    // parsed immediately so that the page list matches what is shown.
    connect(m_pagesOpt, &QRadioButton::toggled, this, [this](bool on) {
        if (m_settingUp) return;
        if (!on) {
            m_pageBox->setEnabled(false);
            return;
        }
        const int last = m_engine.nUp() ? m_engine.RequestSectionsHigh() : m_engine.sheetsWide() * m_engine.sheetsHigh();
        if (last > 1) {
            m_pageBox->setText(QStringLiteral("1-") + QString::number(last));
            m_pageBox->setEnabled(true);
            m_pageBox->setFocus();
        } else {
            m_pageBox->setText(QStringLiteral("1"));
        }
        QList<int> pages;
        ValidatePageList(m_pageBox->text(), &pages);
        m_engine.setPageList(pages);
        ShowPageTotal();
    });
    connect(m_pageBox, &QLineEdit::editingFinished, this, [this] {
        QList<int> pages;
        ValidatePageList(m_pageBox->text(), &pages);
        m_engine.setPageList(pages);
        ShowPageTotal();
    });
    for (int i = 0; i < 5; ++i)
        connect(m_titleOpt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (m_settingUp || !on) return;
            options().titleOption = i;
            paginate();
        });
    for (int i = 0; i < 3; ++i) {
        connect(m_justify[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!m_settingUp && on) options().titleJustify = i;
        });
        connect(m_numberOpt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (!m_settingUp && on) options().numbering = i;
        });
    }
    connect(m_location, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_settingUp) options().numberLocation = i;
    });
    connect(fontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, options().titleFont, this, QStringLiteral("Select Title Font"));
        if (!ok) return;
        options().titleFont = f;
        m_titleBox->setFont(f);
        paginate();
    });
    // A new title can change the page count, but recounting at each keystroke would be costly. The
    // change is marked as pending, and clickPrint recounts before it accepts the dialog.
    connect(m_titleBox, &QPlainTextEdit::textChanged, this, [this] {
        if (m_settingUp) return;
        options().reportTitle = m_titleBox->toPlainText();
        m_marginPending = true;
    });
    // Connects a check box to an action that is skipped while the controls are being filled. The
    // action is copied into the connection because the handler runs long after buildUi has
    // returned and its locals are gone.
    auto toggle = [this](QCheckBox* c, auto fn) {
        connect(c, &QCheckBox::toggled, this, [this, fn](bool on) {
            if (!m_settingUp) fn(on);
        });
    };
    // Heading shading applies only while background colours are off. The shade box keeps its tick
    // when it is disabled, so switching background colours off again brings the earlier shading
    // choice back into the options.
    toggle(m_backColours, [this](bool on) {
        options().backColours = on;
        m_shade->setEnabled(!on);
        options().shadeHeadings = !on && m_shade->isChecked();
    });
    toggle(m_shade, [this](bool on) { options().shadeHeadings = on && m_shade->isEnabled(); });
    toggle(m_textColours, [this](bool on) { options().textColours = on; });
    toggle(m_gridLines, [this](bool on) {
        options().gridLines = on;
        m_gridLineColours->setEnabled(on);
        options().gridLineColours = on && m_gridLineColours->isChecked();
    });
    toggle(m_gridLineColours, [this](bool on) { options().gridLineColours = on && m_gridLineColours->isEnabled(); });
    toggle(m_repeatHeadings, [this](bool on) {
        options().repeatHeadings = on;
        paginate();
    });
    toggle(m_repeatCaptions, [this](bool on) {
        options().repeatCaptions = on;
        paginate();
    });
    toggle(m_pageOfN, [this](bool on) { options().pageOfN = on; });
    // Page numbers go above the top margin or below the bottom one, not both. Clearing the other
    // box runs its own handler, which stores false; that handler does nothing further when
    // switched off, so the two do not call each other endlessly.
    toggle(m_aboveTop, [this](bool on) {
        options().aboveTop = on;
        if (on) m_belowBottom->setChecked(false);
    });
    toggle(m_belowBottom, [this](bool on) {
        options().belowBottom = on;
        if (on) m_aboveTop->setChecked(false);
    });
    toggle(m_showProgress, [this](bool on) { options().showProgress = on; });
    // One connection covers both merge buttons, because choosing "Within each page only" switches
    // this one off and so stores false.
    connect(m_mergeAcross, &QRadioButton::toggled, this, [this](bool on) {
        if (!m_settingUp) options().mergeAcross = on;
    });
    connect(m_dos, &QRadioButton::toggled, this, [this](bool on) {
        for (int i = 0; i < 5; ++i) m_tabs->widget(i)->setEnabled(!on);
    });
    // The activated signal comes from a user's choice and not from setCurrentText, so refilling
    // the list does not get here. The steps follow their dependencies: the paper sizes belong to
    // the new printer, the geometry comes from its page layout, and the page count needs that
    // geometry.
    connect(m_printers, &QComboBox::activated, this, [this](int i) {
        const QPrinterInfo info = QPrinterInfo::printerInfo(m_printers->itemText(i));
        if (info.isNull()) return;
        // Leaves PDF output, if it was set, so that the printer just chosen receives the print.
        m_printer->setOutputFormat(QPrinter::NativeFormat);
        m_printer->setPrinterName(info.printerName());
        m_panel[0]->setText(info.printerName());
        fillPaperSizes();
        applyPrinterGeometry();
        paginate();
        ShowPaperDetails();
    });
    connect(m_paper, &QComboBox::activated, this, [this](int i) {
        const QPageSize size = m_paper->itemData(i).value<QPageSize>();
        if (!size.isValid()) return;
        m_printer->setPageSize(size);
        applyPrinterGeometry();
        paginate();
        ShowPaperDetails();
    });
    for (QRadioButton* o : {m_portrait, m_landscape})
        connect(o, &QRadioButton::toggled, this, [this, o](bool on) {
            if (m_settingUp || !on) return;
            m_printer->setPageOrientation(o == m_landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            applyPrinterGeometry();
            paginate();
            ShowPaperDetails();
        });
    // The page set-up dialog writes its changes directly to m_printer, so after OK the engine's
    // geometry, the page count, the paper list and the labels all have to be brought up to date.
    // After Cancel nothing is touched.
    connect(setup, &QPushButton::clicked, this, [this] {
        QPageSetupDialog d(m_printer, this);
        if (d.exec() != QDialog::Accepted) return;
        applyPrinterGeometry();
        paginate();
        fillPaperSizes();
        ShowPaperDetails();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_engine.setDefaultMargins();
        ShowMargins();
        paginate();
    });
    // Changing a value only marks a recount as pending; leaving the box applies the margin through
    // marginEdited. The mark lets clickPrint notice a change that has not been counted yet.
    for (int i = 0; i < 4; ++i) {
        connect(m_margin[i], &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_settingUp) m_marginPending = true;
        });
        connect(m_margin[i], &QDoubleSpinBox::editingFinished, this, [this, i] { marginEdited(i); });
    }
}

// The grid's font is passed on when a grid is set; before that a null pointer is passed, as
// happens when a caller sets the title size before PrintGRID on a new dialog.
void P001::setTitleFontSize(double multiple)
{
    const QFont f = m_engine.grid() ? m_engine.grid()->font() : QFont();
    options().setTitleFontSize(multiple, m_engine.grid() ? &f : nullptr);
}

void P001::setSubHeadings(const QString& text)
{
    options().subHeadings = text;
    options().hasSubHeadings = true;
    if (m_engine.grid()) options().subHeadFont = m_engine.grid()->font();
}

// The caller keeps ownership of the printer and must keep it alive while the dialog uses it. Null
// returns to the dialog's own printer.
void P001::setPrinter(QPrinter* printer)
{
    m_printer = printer ? printer : m_ownPrinter.get();
}

// Any unit setting other than inches or millimetres falls back to the unit of the user's locale,
// so callers get a definite answer even before SetPrintLayout has filled the option in.
bool P001::usUnits() const
{
    int unit = m_engine.options.marginUnits;
    if (unit != UnitInches && unit != UnitMillimetres) unit = GridPrintOptions::localeMarginUnit();
    return unit == UnitInches;
}

// The arrow step of the margin boxes, in twips. ShowMargins divides it by the twips in one unit:
// 144 / 1440 gives 0.1 inch and 56.7 / 56.7 gives 1 mm.
double P001::marginStep() const { return usUnits() ? 144 : 56.7; }

// Copies the printer's device and page layout into the engine. The engine does not follow the
// printer by itself, so this must run after a change of printer, paper or orientation and before
// the next page count.
void P001::applyPrinterGeometry()
{
    m_engine.setMeasureDevice(m_printer);
    m_engine.setGeometry(PageGeometry::fromLayout(m_printer->pageLayout()));
}

// Lists the printers and selects the one asked for in the options, which may be given as a list
// position or as a name. A request that matches nothing leaves the printer as it was.
void P001::fillPrinterList()
{
    m_printers->clear();
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    const QVariant& want = options().printer;
    if (want.isValid()) {
        bool isIndex = false;
        const int index = want.toInt(&isIndex);
        QString name;
        // The type check keeps names and positions apart: the integer 2 is the third printer in
        // the list, while the string "2" is compared as a name even though it converts to a
        // number. An integer outside the list is also tried as a name.
        if (want.typeId() == QMetaType::Int && isIndex && index >= 0 && index < m_printers->count())
            name = m_printers->itemText(index);
        else
            for (int i = 0; i < m_printers->count(); ++i)
                if (m_printers->itemText(i).compare(want.toString().trimmed(), Qt::CaseInsensitive) == 0)
                    name = m_printers->itemText(i);
        // A printer set to PDF output is left alone, so a file the caller asked for is not
        // redirected to a device.
        if (!name.isEmpty() && m_printer->outputFormat() == QPrinter::NativeFormat) m_printer->setPrinterName(name);
    }
    const QString current = m_printer->outputFormat() == QPrinter::PdfFormat
        ? QStringLiteral("PDF: ") + m_printer->outputFileName()
        : m_printer->printerName();
    m_printers->setCurrentText(m_printer->printerName());
    m_panel[0]->setText(current);
    if (m_fastPrinter->count() <= 1) {
        m_fastPrinter->clear();
        m_fastPrinter->addItems(QPrinterInfo::availablePrinterNames());
    }
    m_fastPrinter->setCurrentText(m_printer->printerName());
}

// Offers the sizes the printer reports, or a fixed list of common ones when output is not native
// or the printer reports none. Each entry carries its QPageSize as item data, which the selection
// handler reads back instead of interpreting the name.
void P001::fillPaperSizes()
{
    m_paper->clear();
    QList<QPageSize> sizes;
    if (m_printer->outputFormat() == QPrinter::NativeFormat)
        sizes = QPrinterInfo(*m_printer).supportedPageSizes();
    if (sizes.isEmpty())
        for (auto id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::Letter, QPageSize::Legal,
                        QPageSize::Tabloid, QPageSize::Executive, QPageSize::B5})
            sizes << QPageSize(id);
    for (const QPageSize& s : sizes) m_paper->addItem(s.name(), QVariant::fromValue(s));
    m_paper->setCurrentText(m_printer->pageLayout().pageSize().name());
}

// Brings all controls into line with the options before a print. A grid must already be set, since
// it is dereferenced here. The printer and orientation are settled first because geometry and
// margins derive from them, and readBitSets runs before the controls that show its results.
void P001::SetPrintLayout()
{
    m_settingUp = true;
    GridPrintOptions& o = options();
    const GridSource& g = *m_engine.grid();
    fillPrinterList();
    // Zero keeps the printer's own orientation, 2 means landscape and any other positive value
    // means portrait.
    if (o.orientation > 0)
        m_printer->setPageOrientation(o.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    fillPaperSizes();
    m_fullSize->setChecked(true);
    // Scale to Fit is the state the dialog starts from; ShowPageCounts moves to full size when the
    // print needs no more than one sheet.
    m_scale->setChecked(true);
    m_nUpOpt->hide();
    if (o.copies < 1) o.copies = 1;
    if (o.marginUnits == 0) o.marginUnits = GridPrintOptions::localeMarginUnit();
    applyPrinterGeometry();
    m_engine.setupMargins();
    o.readBitSets(g.fixedRows() > 0, g.fixedCols() > 0);
    // Title.
    const bool titleOn = o.titlePages & TitleEnabled;
    for (QRadioButton* r : m_titleOpt) r->setEnabled(titleOn);
    m_titleBox->setEnabled(titleOn);
    m_titleOpt[o.titleOption]->setChecked(true);
    m_justify[o.titleJustify]->setChecked(true);
    m_repeatHeadings->setVisible(g.fixedRows() > 0);
    m_repeatHeadings->setChecked(o.repeatHeadings);
    m_repeatCaptions->setVisible(g.fixedCols() > 0);
    m_repeatCaptions->setChecked(o.repeatCaptions);
    m_titleBox->setPlainText(o.reportTitle);
    m_titleBox->setFont(o.titleFont);
    // Effects.
    m_gridLines->setChecked(o.gridLines);
    m_gridLineColours->setChecked(o.setEffects & EffectGridLineColours);
    m_gridLineColours->setEnabled(o.gridLines);
    m_textColours->setChecked(o.textColours);
    m_backColours->setChecked(o.backColours);
    m_shade->setChecked(o.setEffects & EffectShadeHeadings);
    m_shade->setEnabled(!o.backColours);
    // Must come after the individual setEnabled calls above, because it overrides them: without
    // the EffectsEnabled bit all five boxes are locked, whatever their own conditions say.
    for (QCheckBox* c : {m_gridLines, m_gridLineColours, m_textColours, m_backColours, m_shade})
        if (!(o.setEffects & EffectsEnabled)) c->setEnabled(false);
    // Numbering.
    m_numberOpt[o.numbering]->setChecked(true);
    m_pageOfN->setChecked(o.pageOfN);
    m_aboveTop->setChecked(o.aboveTop);
    m_belowBottom->setChecked(o.belowBottom);
    m_location->setCurrentIndex(o.numberLocation);
    for (QRadioButton* r : m_numberOpt) r->setEnabled(o.pageNumbering & NumberingEnabled);
    // Range and merged cells.
    m_all->setChecked(true);
    m_engine.setSelectionPrinting(false);
    // Printing a selection is offered only for grids without merged cells; a grid with them gets
    // the merge choices instead.
    if (g.mergeCells() != MergeNever) {
        m_mergeFrame->show();
        m_mergeAcross->setChecked(o.mergeAcross);
        m_mergeWithin->setChecked(!o.mergeAcross);
        m_mergeFrame->setEnabled(o.mergeRule & MergeEnabled);
        m_range->hide();
    } else {
        m_mergeFrame->hide();
        const int rule = o.selectionPrintRule;
        // The selection runs between two corners in either direction, hence the absolute
        // difference: rows 5 to 2 count as 4. Bit 1 of the rule offers the choice for more than
        // one cell, bit 2 for several columns and bit 4 for several rows; 16 withdraws the offer
        // and 8 preselects it. One row with three columns is offered under rule 2 but not under
        // rule 4.
        const int rows = qAbs(g.rowSel() - g.row()) + 1, cols = qAbs(g.colSel() - g.col()) + 1;
        const bool offer = !(rule & 16)
            && (((rule & 1) && rows * cols > 1) || ((rule & 2) && cols > 1) || ((rule & 4) && rows > 1));
        m_range->setVisible(offer);
        if (offer && (rule & 8)) {
            m_range->setChecked(true);
            m_engine.setSelectionPrinting(true);
        }
    }
    m_pageBox->clear();
    m_pageBox->setEnabled(false);
    m_engine.setPageList({});
    m_showProgress->setChecked(o.showProgress);
    m_copies->setValue(o.copies);
    m_panel[2]->setText(QStringLiteral("Copies: ") + QString::number(o.copies));
    m_settingUp = false;
    ShowPaperDetails();
    m_tabs->setCurrentIndex(m_dos->isChecked() ? 5 : 0);
}

// Recounts the pages and refreshes the labels that depend on them. It does nothing while controls
// are being filled, so handlers may call it freely. Since the count uses the current margins and
// title, it also settles any pending change.
void P001::paginate()
{
    if (m_settingUp) return;
    ++m_paginations;
    m_engine.CountPages();
    m_marginPending = false;
    ShowPageCounts();
}

QString P001::sheetsWideText() const { return m_sheetsWide->text(); }
QString P001::sheetsHighText() const { return m_sheetsHigh->text(); }
// Panel 0 shows the printer, 1 the pages to print and 2 the copies; other values are outside the
// array.
QString P001::statusText(int panel) const { return m_panel[panel]->text(); }

// Adapts the size controls to the latest sheet count. The previous m_settingUp value is kept and
// restored rather than cleared, so the method can be called from code that is itself filling
// controls.
void P001::ShowPageCounts()
{
    const bool was = m_settingUp;
    m_settingUp = true;
    const int w = m_engine.sheetsWide(), h = m_engine.sheetsHigh();
    m_sheetsWide->setText(QString::number(w) + QStringLiteral(" Sheets Wide"));
    m_sheetsHigh->setText(QString::number(h) + QStringLiteral(" Sheets High"));
    m_print->setEnabled(w * h >= 1);
    // The upper limit is the full-size sheet count, so scaling can shrink a print onto fewer
    // sheets but not spread it over more. The lower limit stays at 1 even when there are no
    // sheets.
    m_pagesWide->setRange(1, qMax(1, w));
    m_pagesHigh->setRange(1, qMax(1, h));
    if (w * h <= 1) {
        m_fullSize->setChecked(true);
        m_scale->setEnabled(false);
        m_showProgress->hide();
        options().showProgress = false;
        m_pagesWide->setEnabled(false);
        m_pagesHigh->setEnabled(false);
    } else {
        m_scale->setEnabled(true);
        m_showProgress->setVisible(true);
        m_pagesWide->setEnabled(m_scale->isChecked());
        m_pagesHigh->setEnabled(m_scale->isChecked());
    }
    GridPrintOptions& o = options();
    // Requests that no longer fit the new count are replaced. With 3 sheets wide and 4 high, a
    // request for 5 wide becomes 1 wide by 4 high, while full size gives 3 by 4.
    if (o.requestPagesWide > w || m_fullSize->isChecked() || o.requestPagesHigh > h || o.requestPagesWide < 1) {
        o.requestPagesWide = 1;
        o.requestPagesHigh = h;
        if (m_fullSize->isChecked()) o.requestPagesWide = w;
    }
    m_pagesWide->setValue(qMax(1, o.requestPagesWide));
    m_pagesHigh->setValue(qMax(1, o.requestPagesHigh));
    m_pagesOpt->setEnabled(w * h > 1);
    const int n = m_engine.RequestSectionsWide(), m = m_engine.RequestSectionsHigh();
    // Placing several sections on a page needs more than one section across and more than one
    // sheet down. With 3 sections across and 2 pages down, the button reads "Print 3 up on 2
    // pages". If the choice disappears while selected, the dialog returns to full size.
    if (n > 1 && h > 1) {
        m_nUpOpt->setText(QStringLiteral("&Print ") + QString::number(n) + QStringLiteral(" up on ")
                          + QString::number(m) + QStringLiteral(" page") + (m > 1 ? QStringLiteral("s") : QString()));
        m_nUpOpt->show();
        if (o.multiColumnPrint & 1) {
            m_nUpOpt->setChecked(true);
            m_engine.setNUp(true);
        }
    } else {
        if (m_nUpOpt->isChecked()) m_fullSize->setChecked(true);
        m_nUpOpt->hide();
        m_engine.setNUp(false);
    }
    m_settingUp = was;
    ShowPageTotal();
}

// Shows how many pages will come out. A page list counts only while the Pages button is selected;
// otherwise the number comes from a trial scaling in pagesToPrint, or from the section count when
// several sections share a page.
void P001::ShowPageTotal()
{
    const int total = m_engine.sheetsWide() * m_engine.sheetsHigh();
    QString text;
    if (!m_engine.pageList().isEmpty() && m_pagesOpt->isChecked())
        text = QStringLiteral("Pages: ") + QString::number(m_engine.pageList().size()) + QStringLiteral(" of ")
            + QString::number(total);
    else if (!m_engine.nUp())
        text = QStringLiteral("Pages: ") + QString::number(pagesToPrint());
    else
        text = QStringLiteral("Pages: ")
            + QString::number(m_engine.nUp() ? m_engine.RequestSectionsHigh() : total);
    m_panel[1]->setText(text);
}

// Shows the engine's margins, held in twips, in the user's unit: 720 twips is 0.50 inch and 567
// twips is 10 mm. m_settingUp is set so that these values are not mistaken for user edits.
void P001::ShowMargins()
{
    const bool was = m_settingUp;
    m_settingUp = true;
    const double unit = usUnits() ? 1440 : 56.7;
    const double t[4] = {m_engine.marginTop(), m_engine.marginBottom(), m_engine.marginLeft(), m_engine.marginRight()};
    for (int i = 0; i < 4; ++i) {
        m_marginTwips[i] = t[i];
        // The decimals are set before the value because a QDoubleSpinBox rounds its value to them.
        m_margin[i]->setDecimals(usUnits() ? 2 : 0);
        m_margin[i]->setSingleStep(marginStep() / unit);
        m_margin[i]->setValue(t[i] / unit);
    }
    m_unitLabel->setText(usUnits() ? QStringLiteral("In") : QStringLiteral("mm"));
    const PageGeometry& g = m_engine.geometry();
    // Page numbers outside the margins need room for a line of text between the printer's own
    // margin and the page margin. With a page margin of 720 twips and a printer margin of 240, 480
    // are free, so a letter height of 180 would allow it; an exact fit does not.
    const double p = m_engine.textHeight(QStringLiteral("P"), m_engine.grid() ? m_engine.grid()->font() : QFont());
    m_belowBottom->setEnabled(m_engine.marginBottom() - g.marginBottom > p);
    m_aboveTop->setEnabled(m_engine.marginTop() - g.marginTop > p);
    m_settingUp = was;
}

// Applies one edited margin, raising it to the printer's minimum if needed, and passes the other
// three on unchanged because the engine takes all four together. ShowMargins then writes the
// accepted value back, so a raised margin is visible at once.
void P001::marginEdited(int side)
{
    if (m_settingUp) return;
    const double unit = usUnits() ? 1440 : 56.7;
    const PageGeometry& g = m_engine.geometry();
    const double printerMargin[4] = {g.marginTop, g.marginBottom, g.marginLeft, g.marginRight};
    double twips = m_margin[side]->value() * unit;
    twips = qMax(twips, printerMargin[side]);
    double t[4] = {m_engine.marginTop(), m_engine.marginBottom(), m_engine.marginLeft(), m_engine.marginRight()};
    const double old = t[side];
    t[side] = twips;
    m_engine.setUserMargins(t[0], t[1], t[2], t[3]);
    ShowMargins();
    // Changes of 25 twips or less are applied without a recount. Going from 0.50 to 0.51 inch
    // moves 14.4 twips and keeps the count; going to 0.60 moves 144 and recounts.
    if (qAbs(twips - old) > 25) paginate();
    else m_marginPending = false;
}

// Refreshes the paper labels and the orientation button from the printer, then the margins, whose
// limits depend on the same layout.
void P001::ShowPaperDetails()
{
    const QPageLayout layout = m_printer->pageLayout();
    const QPageSize size = layout.pageSize();
    const bool us = usUnits();
    const QSizeF s = size.size(us ? QPageSize::Inch : QPageSize::Millimeter);
    const bool landscape = layout.orientation() == QPageLayout::Landscape;
    // The page size is given in its upright form, so the sides are swapped for landscape: A4 on
    // its side shows 297.0 mm wide and 210.0 mm high.
    const double w = landscape ? s.height() : s.width(), h = landscape ? s.width() : s.height();
    const QString unit = us ? QStringLiteral(" in") : QStringLiteral(" mm");
    // Large numbers drop the word to keep the label short. 297 gives "297.0 mm Wide", while 1189
    // gives "1,189.0 mm".
    auto label = [&](double v, const QString& word) {
        const bool small = us ? v < 100 : v < 1000;
        const QString num = QLocale(QLocale::English).toString(v, 'f', us ? 2 : 1);
        return small ? num + unit + word : num + unit;
    };
    m_paperW->setText(label(w, QStringLiteral(" Wide")));
    m_paperH->setText(label(h, QStringLiteral(" High")));
    m_paperPicture->setText(size.name() + (landscape ? QStringLiteral(" Landscape") : QStringLiteral(" Portrait")));
    const bool was = m_settingUp;
    m_settingUp = true;
    (landscape ? m_landscape : m_portrait)->setChecked(true);
    m_settingUp = was;
    ShowMargins();
}

// Scales the engine on trial, reads the count and scales back. It must therefore not be called
// between prepareScale and the render that relies on it, or the scale would be lost. When the
// requested scaling would be unreadable, the full-size count is returned.
int P001::pagesToPrint()
{
    // The pages as the print will scale them; the grid is left at full size.
    const int full = m_engine.sheetsWide() * m_engine.sheetsHigh();
    if (m_engine.grid() && (twoSidedAcross() || m_fitAcross || (m_scale->isChecked() && m_scale->isEnabled()))) {
        const bool ok = prepareScale();
        const int n = ok ? m_engine.pageCount() : full;
        m_engine.resetScale();
        return n;
    }
    return full;
}

// True when both sides of a two-sided grid do not fit side by side on one sheet at the current
// scale. prepareScale resets the scale before asking, as a grid already shrunk could give a
// different answer.
bool P001::twoSidedAcross() const
{
    return m_engine.grid() && m_engine.grid()->twoSided() && m_engine.sheetsWide() > 1;
}

// Puts the engine at the scale the print will use. The cases are tried in order: a wide two-sided
// grid, the automatic fit across, then the sheets the user requested. False means the requested
// sheets would make the text unreadable. After success the caller renders or counts, and then
// calls resetScale.
bool P001::prepareScale()
{
    GridPrintOptions& o = options();
    m_engine.resetScale();
    if (twoSidedAcross()) {
        // Both sides on one sheet, in type shrunk alike across and down.
        const bool proportional = o.proportionalCompression;
        // Proportional compression is forced for this calculation alone, and the user's setting is
        // put back afterwards so that later prints are not affected.
        o.proportionalCompression = true;
        m_engine.CalcScaleToFit(1, qMax(1, m_engine.sheetsHigh()), true);
        o.proportionalCompression = proportional;
        return true;
    }
    if (m_fitAcross) {
        m_engine.FitAcross();
        return true;
    }
    // Scaling happens only if a request is below the full count in one direction. For 3 by 4
    // sheets, a request of 1 by 4 is scaled, while 3 by 4 prints at full size and still returns
    // true.
    if (m_scale->isChecked() && m_scale->isEnabled()
        && (o.requestPagesWide < m_engine.sheetsWide() || o.requestPagesHigh < m_engine.sheetsHigh())) {
        const int w = o.requestPagesWide, h = o.requestPagesHigh;
        if (!m_engine.ScaledFontReadable(w, h)) return false;
        m_engine.CalcScaleToFit(w, h, true);
    }
    return true;
}

// Tries the current orientation first, and landscape only when an upright page is too narrow. If
// landscape does not fit either, the old orientation is restored and the fit is calculated again,
// so the result matches the printer's final state. A landscape page that fits stays set on the
// printer.
AcrossFit P001::fitAcrossSheet()
{
    AcrossFit fit = m_engine.FitAcross();
    const QPageLayout::Orientation was = m_printer->pageLayout().orientation();
    if (fit.oneSheet || was == QPageLayout::Landscape) return fit;
    // Too wide for a sheet upright: on its side, when it fits there.
    m_printer->setPageOrientation(QPageLayout::Landscape);
    applyPrinterGeometry();
    fit = m_engine.FitAcross();
    if (!fit.oneSheet) {
        m_printer->setPageOrientation(was);
        applyPrinterGeometry();
        fit = m_engine.FitAcross();
    }
    ShowPaperDetails();
    return fit;
}

// Switches the dialog to the automatic fit after the user has agreed to it. m_settingUp keeps the
// Scale handler from resetting the requested pages while the buttons change, and m_fitAcross makes
// prepareScale repeat the same fit when printing.
void P001::fitAcrossOnQuestion()
{
    GridPrintOptions& o = options();
    const bool was = m_settingUp;
    m_settingUp = true;
    m_fitAcross = true;
    m_scale->setEnabled(true);
    m_scale->setChecked(true);
    o.proportionalCompression = true;
    const AcrossFit fit = fitAcrossSheet();
    // The sheets across must be read before resetScale, while the engine still holds the fitted
    // layout; afterwards sheetsWide gives the full-size figure again.
    const int across = qMax(1, m_engine.sheetsWide());
    m_engine.resetScale();
    o.requestPagesWide = across;
    o.requestPagesHigh = qMax(1, m_engine.sheetsHigh());
    m_settingUp = was;
    ShowPageCounts();
    if (!fit.oneSheet) ui::msgBox(acrossSheetsMessage(across), ui::Ok, ui::Icon::Information);
}

// Checks everything that could stop a graphic print while the dialog is still open, and accepts
// only at the end. The two returns leave the dialog open so that the user can change the settings.
// It also records graphic mode as the starting mode for the next dialog.
void P001::clickPrint()
{
    ui::Registry::set(app(), kSettings, QStringLiteral("DefaultPrintIndex"), QStringLiteral("0"));
    if (m_engine.sheetsWide() > 1 && !twoSidedAcross()) {
        // Scaled to fit one sheet across: text columns narrowed (their texts
        // and captions wrap), then the type shrunk down to a readable size.
        // A grid that cannot be read so is said to go across sheets, with
        // its headings and first column on every sheet.
        if (ui::msgBox(QStringLiteral("Number of Columns are more. I Nok Automatically changed print mode to "
                                      "'Scale to fit'. This may affect your print Quality. Do you want to Proceed anyway"),
                       ui::YesNo, ui::Icon::Question) != ui::Yes)
            return;
        GridPrintOptions& o = options();
        // Sheets the user asked for in the dialog are kept.
        const bool chosen = m_scale->isChecked() && m_scale->isEnabled()
            && (o.requestPagesWide > 1 || o.requestPagesHigh < m_engine.sheetsHigh());
        // With 3 by 4 sheets at full size, a request of 2 wide, or of fewer than 4 high, counts as
        // the user's own choice and is kept. The preset 1 wide by 4 high does not, so the
        // automatic fit takes over.
        if (!chosen) fitAcrossOnQuestion();
    }
    // Edits that have not been counted yet are counted now, and the user is told only when the
    // total differs.
    if (m_marginPending) {
        const int before = m_engine.sheetsWide() * m_engine.sheetsHigh();
        paginate();
        if (m_engine.sheetsWide() * m_engine.sheetsHigh() != before)
            ui::msgBox(QStringLiteral("Your last action resulted in a change to the\ntotal number of pages to be printed.\n"
                                      "Please check your settings before printing"),
                       ui::Ok, ui::Icon::Information, QStringLiteral("Page Count Change"));
        m_marginPending = false;
    }
    const GridPrintOptions& o = options();
    // This repeats the test made in prepareScale so that the user gets an explanation. Without it
    // the dialog would close and runPrint would return false without a message.
    if (m_scale->isChecked() && m_scale->isEnabled() && !twoSidedAcross() && !m_fitAcross
        && (o.requestPagesWide < m_engine.sheetsWide() || o.requestPagesHigh < m_engine.sheetsHigh())
        && !m_engine.ScaledFontReadable(o.requestPagesWide, o.requestPagesHigh)) {
        ui::msgBox(QStringLiteral("You have elected to scale the print. Unfortunately the\nnumber of pages you have chosen is too few to allow\n"
                                  "the text to be visible.\nPlease adjust the number of pages before proceeding."),
                   ui::Ok, ui::Icon::Information, QStringLiteral("Text Font Too Small To Read"));
        return;
    }
    accept();
}

// Prints the grid as plain text with the settings from the Fast tab. It does not accept the
// dialog, which stays open afterwards. Text mode is remembered only once the input has passed the
// checks and the text has been handed over for printing.
void P001::clickPrintDos()
{
    bool ok = false;
    const int lines = m_linesPerPage->text().trimmed().toInt(&ok);
    if (!ok || lines < 1) {
        ui::msgBox(QStringLiteral("Lines Per Page must be 1 or more."), ui::Ok, ui::Icon::Information);
        m_linesPerPage->setFocus();
        return;
    }
    const QString text = m_fastPages->text().trimmed();
    const QList<int> pages = ParsePageList(text);
    // An empty page box is allowed and passes on an empty list. Text that yields no page numbers
    // is refused, so that a typing mistake is not treated like an empty box.
    if (!text.isEmpty() && pages.isEmpty()) {
        ui::msgBox(QStringLiteral("Selected page range invalid, please try again."), ui::Ok, ui::Icon::None,
                   QStringLiteral("Selected Pages"));
        return;
    }
    mdlReports::PrintGridAsText(*m_engine.grid(), options().subHeadings, lines, 1, pages, m_fastPrinter->currentText());
    ui::Registry::set(app(), kSettings, QStringLiteral("DefaultPrintIndex"), QStringLiteral("1"));
}

// Runs once per dialog object. Closing the window can pass through closeEvent, reject and the
// destructor in turn, and the flag keeps the later ones from writing again.
void P001::storeFastSettings()
{
    if (m_fastStored) return;
    m_fastStored = true;
    ui::Registry::setMany(app(), kSettings,
                          {{QStringLiteral("PrinterName"), m_fastPrinter->currentText()},
                           {QStringLiteral("BottomMargin"), m_fastBottom->text()},
                           {QStringLiteral("LinesPerPage"), m_linesPerPage->text()}});
}

void P001::closeEvent(QCloseEvent* e)
{
    storeFastSettings();
    QDialog::closeEvent(e);
}

// The Cancel button and the Escape key both arrive here, so the text-printing values are kept even
// when nothing is printed.
void P001::reject()
{
    storeFastSettings();
    QDialog::reject();
}

// Shows the print at the scale it will have on paper. The preview may ask for painting more than
// once, for example after a change of page layout, so the scale stays in force until exec returns
// and is reset only then.
void P001::showPreview()
{
    if (!prepareScale()) {
        m_engine.resetScale();
        return;
    }
    QPrintPreviewDialog preview(m_printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        PrinterTarget target(printer);
        QString error;
        if (!m_engine.render(target, &error)) ui::warn(error);
    });
    // Opens over the whole screen (its tool bar whole on a small one) at the
    // page's width.
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    if (auto* bar = preview.findChild<QToolBar*>()) bar->setIconSize(QSize(16, 16));
    if (auto* view = preview.findChild<QPrintPreviewWidget*>()) view->fitToWidth();
    preview.exec();
    m_engine.resetScale();
    ShowPageCounts();
}

// Takes the grid by reference but keeps a pointer to it, so the grid must outlive the dialog's use
// of it. The defaults are applied first, so a page numbering the caller has set explicitly, any
// value but zero, has the last word.
bool P001::PrintGRID(const GridSource& grid, int numCopies, const QString& printTitle, int defSettings)
{
    m_engine.setGrid(&grid);
    m_complete = false;
    options().ApplyDefaultSettings(defSettings, printTitle, numCopies, grid.font());
    if (m_pageNumbering) options().pageNumbering = m_pageNumbering;
    m_shade->setChecked(false);
    m_shade->setEnabled(false);
    return PrintGridAPI();
}

// Runs one print from set-up to output and returns whether it succeeded. Controls are filled
// first, then the grid is measured, then the pages are counted, since each step uses the results
// of the one before.
bool P001::PrintGridAPI()
{
    m_complete = false;
    m_fitAcross = false;
    if (!m_engine.grid()) return false;
    // A render target takes the place of the printer for output, so a missing printer is an error
    // only when no target is set.
    if (!m_target && !m_printer->isValid()) {
        ui::msgBox(QStringLiteral("This program encountered a problem when checking\non the default printer for your system.\n"
                                  "The Error Code was: 484\nPrinter information not available\n\n"
                                  "This problem must be corrected before printing can continue."),
                   ui::Ok, ui::Icon::Critical, QStringLiteral("Printer Problems"));
        return false;
    }
    SetPrintLayout();
    m_engine.measure();
    bool go = true;
    if (options().allowDialogue) {
        m_engine.setInteractive(true);
        paginate();
        // An installed runner stands in for the modal loop and decides whether the print goes
        // ahead; this allows the dialog to be driven without a user.
        go = modalRunner() ? modalRunner()(*this) : exec() == QDialog::Accepted;
        m_engine.setInteractive(false);
    } else {
        const bool counted = m_engine.CountPages();
        if (!counted) go = false;
        else if (options().setPages) {
            // prepareScale reads the state of these controls even when the dialog is not shown, so
            // a page request from the caller has to be entered here. The Scale button must be
            // enabled as well as checked for the request to count.
            m_scale->setChecked(true);
            m_scale->setEnabled(true);
            m_pagesWide->setRange(1, qMax(1, options().requestPagesWide));
            m_pagesHigh->setRange(1, qMax(1, options().requestPagesHigh));
            go = m_engine.ScaledFontReadable(options().requestPagesWide, options().requestPagesHigh);
        } else {
            m_fullSize->setChecked(true);
        }
    }
    if (go) go = runPrint();
    options().clearPrintLimits();
    m_complete = true;
    return go;
}

// Counts the full-size pages without showing the dialog or printing. The result is left in the
// requested pages of the options, with zero in both when no valid printer is available.
void P001::CountGridPages()
{
    if (!m_engine.grid()) return;
    const bool was = m_settingUp;
    GridPrintOptions& o = options();
    if (!m_printer->isValid()) {
        o.requestPagesWide = o.requestPagesHigh = 0;
    } else {
        m_settingUp = true;
        applyPrinterGeometry();
        o.readBitSets(m_engine.grid()->fixedRows() > 0, m_engine.grid()->fixedCols() > 0);
        m_engine.setupMargins();
        m_engine.measure();
        m_engine.CountPages();
        o.requestPagesHigh = m_engine.sheetsHigh();
        o.requestPagesWide = m_engine.sheetsWide();
        m_settingUp = was;
    }
    // The request fields now hold a count, not a wish. Clearing this flag stops a later print
    // without a dialog from treating them as sheets to scale to.
    o.setPages = false;
}

void P001::CancelPrint()
{
    m_printer->abort();
}

// Filters a key press: the code comes back when the key is allowed and 0 when it is to be dropped.
// Digits and backspace (8) pass, as do characters in extra: with "-," a hyphen returns 45, while
// the letter a returns 0.
int NumericOnly(int keyAscii, const QString& extra)
{
    if ((keyAscii >= '0' && keyAscii <= '9') || keyAscii == 8) return keyAscii;
    if (keyAscii > 0 && extra.contains(QChar(keyAscii))) return keyAscii;
    return 0;
}

// Renders the pages at the prepared scale while the dialog doubles as a progress window.
// Afterwards the normal controls are put back and the scale is reset, so the same dialog can be
// used for another print.
bool P001::runPrint()
{
    if (!prepareScale()) return false;
    m_printer->setCopyCount(options().copies);
    // Read after prepareScale, because scaling changes the number of pages.
    const int total = m_engine.pageCount();
    if (options().showProgress) {
        m_tabs->hide();
        m_status->hide();
        m_print->hide();
        m_cancel->hide();
        m_preview->hide();
        m_showProgress->hide();
        m_progressFrame->show();
        m_progress->setRange(0, total);
        m_progress->setValue(0);
        setWindowTitle(QStringLiteral("Print Progress"));
        // The dialog has been closed by its modal loop, or was not opened at all, so it is shown
        // again without blocking. Output to a target stays invisible.
        if (!m_target) show();
        // Rendering keeps the event loop busy, so pending events are handled here to get the
        // progress frame drawn first; the progress callback does the same for each page it
        // reports.
        QApplication::processEvents();
    }
    auto progress = [this](int n, int total) {
        m_progress->setValue(n);
        m_progressLabel->setText(QStringLiteral("Printing Page ") + QString::number(n) + QStringLiteral(" of ")
                                 + QString::number(total));
        if (options().showProgress && !m_target) QApplication::processEvents();
    };
    QString error;
    bool ok;
    if (m_target) {
        ok = m_engine.render(*m_target, &error, progress);
    } else {
        PrinterTarget target(m_printer);
        ok = m_engine.render(target, &error, progress);
    }
    m_progressFrame->hide();
    m_tabs->show();
    m_status->show();
    m_print->show();
    m_cancel->show();
    m_preview->show();
    setWindowTitle(QStringLiteral("Print Options"));
    hide();
    if (!ok)
        ui::msgBox(QStringLiteral("Unexpected Error Occured.\nPlease note details.\n") + error
                       + QStringLiteral("\nin Sub:PrintGrid"),
                   ui::Ok, ui::Icon::Warning, QStringLiteral("Unexpected Error"));
    m_engine.resetScale();
    return ok;
}

// Prints a grid in the common report layout. Without a dialog from the caller, a temporary one is
// created and destroyed on return; a dialog passed in stays with the caller and keeps the settings
// made here. All settings come before PrintGRID because that call carries out the whole print.
bool printReportGrid(QWidget* parent, const GridSource& grid, const QString& caption, const QString& companyName,
                     P001* dialog)
{
    std::unique_ptr<P001> own;
    if (!dialog) {
        own = std::make_unique<P001>(parent);
        dialog = own.get();
    }
    P001& d = *dialog;
    d.setTitlePages(5120);
    d.setTitleFontSize(14);
    d.setReportTitle(companyName);
    d.setTopMargin(0.5);
    d.setBottomMargin(0.5);
    d.setLeftMargin(0.1);
    d.setRightMargin(0.1);
    d.options().titleJustify = JustifyCentre;
    // Every page numbered "Page n of N", the first too.
    d.setPageNumbering(NumberingEnabled | NumberAll | NumberPageOfN | 16);
    d.options().gridLines = true;
    d.options().textColours = false;
    QString sub = caption;
    sub.remove(u'\n');
    d.setSubHeadings(sub.trimmed());
    // Column headings (and the first column of a grid split across) repeat
    // on every sheet.
    return d.PrintGRID(grid, 1, companyName, 1631 | 256);
}

} // namespace printing
