/*
 * Shows and edits one VAT Form 10 held in m_form, and recalculates, saves and prints it. The
 * tables only display: typing happens in three line edits laid over the current cell, which write
 * each keystroke into m_form, while the dealer boxes and enclosure ticks reach it only when
 * readBoxes runs. Refresh reads the boxes, loads the scheme, fills the turnovers, calculates the
 * tax and copies m_form back to the widgets. The constructor only builds the widgets; LoadWindow
 * must follow to set the period, column widths and company details.
 */
#include "returns/frmVATForm10.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/ui/Desktop.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "returns/Form10Workbook.h"
#include "returns/VatSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryFile>
#include <QTime>
#include <QVBoxLayout>

namespace returns {

namespace {

constexpr double kTwips = 15.0;   // twips per pixel at 96 dpi
// Rounds down to whole pixels: 5000 twips give 333, 690 give 46.
int px(int twips) { return int(twips / kTwips); }

// Boxes where Enter moves the focus on. eventFilter compares object names, so a new single-line
// box needs its name here as well as in buildAddressTab.
const QStringList kSingleLine = {"txtDealerName", "txtReturnPeriod", "txtYear", "txtTIN", "txtDate", "txtCSTNo"};

QLabel* caption(const QString& text, bool bold = true)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

frmVATForm10::frmVATForm10(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmVATForm10"));
    setWindowTitle(QStringLiteral("VAT Form 10"));
    buildForm();
}

// Editing in the table itself is off because an item's text is only a copy; input must reach
// m_form through an overlaid editor. The object name must equal the name of the vat::Grid shown in
// it, since showGrid finds the table by that name.
QTableWidget* frmVATForm10::makeGrid(const QString& name)
{
    auto* g = new QTableWidget(this);
    g->setObjectName(name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(true);
    return g;
}

QWidget* frmVATForm10::gridTab(const QStringList& captions, QTableWidget* grid, QWidget* below)
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    for (const QString& c : captions) v->addWidget(caption(c));
    if (grid) v->addWidget(grid, 1);
    if (below) v->addWidget(below, grid ? 0 : 1);
    return page;
}

// Enters each dealer box in m_boxes under its control name, which is also its key in m_form.boxes.
// showBoxes and readBoxes walk m_boxes, so a box left out of it would be neither shown nor read.
QWidget* frmVATForm10::buildAddressTab()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* head = new QGridLayout;
    auto* office = new QVBoxLayout;
    auto* lblVatAddress = caption("VAT OFFICE ADDRESS");
    lblVatAddress->setObjectName("lblVatAddress");
    office->addWidget(lblVatAddress);
    auto* help = new QVBoxLayout;
    auto* lblHelpLine = caption("HELP LINE");
    lblHelpLine->setObjectName("lblHelpLine");
    help->addWidget(lblHelpLine);
    auto multi = [this](const QString& name) {
        auto* e = new QPlainTextEdit;
        e->setObjectName(name);
        e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        e->setMaximumHeight(70);
        e->setTabChangesFocus(true);
        m_boxes.insert(name, e);
        return e;
    };
    auto single = [this](const QString& name) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        // Capitals are forced while typing. setText does not emit textEdited, so the handler does
        // not call itself, but it moves the cursor to the end, hence the saved position. Text
        // placed by showBoxes keeps its case for the same reason.
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t == t.toUpper()) return;
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        });
        m_boxes.insert(name, e);
        return e;
    };
    office->addWidget(multi("txtVatofficeAdd"));
    help->addWidget(multi("txtHelpline"));
    auto* middle = new QVBoxLayout;
    for (const char* t : {"THE KERALA VALUE ADDED TAX RULES, 2005", "FORM No. 10", "Return", "(for VAT Dealer]",
                             "(See Rule 22 (1))"}) {
        auto* l = caption(t);
        l->setAlignment(Qt::AlignCenter);
        middle->addWidget(l);
    }
    head->addLayout(office, 0, 0);
    head->addLayout(middle, 0, 1);
    head->addLayout(help, 0, 2);
    outer->addLayout(head);
    outer->addWidget(caption("2. DEALER DETAILS"));
    outer->addWidget(caption("contact persons/Ph. Nos.", false));

    auto* details = new QGridLayout;
    // c counts pairs of label and box, not layout columns: c = 1 puts the label in column 2 and
    // the box in column 3.
    auto row = [&](int r, int c, const QString& label, QWidget* box) {
        auto* l = new QLabel(label);
        l->setWordWrap(true);
        l->setBuddy(box);
        details->addWidget(l, r, c * 2);
        details->addWidget(box, r, c * 2 + 1);
    };
    row(0, 0, "&Name of the dealer", single("txtDealerName"));
    row(0, 1, "&Date", single("txtDate"));
    row(1, 0, "&Address of the dealer (Principal place of Business)", multi("txtDealerAdd"));
    row(1, 1, "&TIN", single("txtTIN"));
    row(2, 0, "D&etails of Branch", multi("txtBranchDetail"));
    row(2, 1, "&CST RC No.", single("txtCSTNo"));
    row(3, 0, "Ph.... &Fax....Email.....Website.", multi("txtPhone"));
    row(3, 1, "&Year", single("txtYear"));
    row(4, 0, "&Return furnished for Principal Place of business OR Branch/ es at.(Strike out whatever Is not "
              "applicable)",
        multi("txtPrincipalPlace"));
    row(4, 1, "Return &Period\n(specify whether monthly/OR quarterly/annually)", single("txtReturnPeriod"));
    details->setColumnStretch(1, 3);
    details->setColumnStretch(3, 2);
    outer->addLayout(details);
    outer->addStretch();
    return page;
}

// Creates the widgets and connections but loads no turnover or company data. Order matters in
// places: the grids must exist before the tabs that hold them and before their editors, and
// tabChanged acts on the position of a tab, so inserting one shifts its cases.
void frmVATForm10::buildForm()
{
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("SchemeName"));
    cboVATScheme = new QComboBox;
    cboVATScheme->setObjectName("cboVATScheme");
    cboVATScheme->setEditable(true);
    cboVATScheme->setInsertPolicy(QComboBox::NoInsert);
    cboVATScheme->setMinimumWidth(160);
    top->addWidget(cboVATScheme);
    dtpFrom = new QDateEdit;
    dtpFrom->setObjectName("dtpFrom");
    dtpTo = new QDateEdit;
    dtpTo->setObjectName("dtpTo");
    for (const auto& [d, text] : {std::pair<QDateEdit*, const char*>{dtpFrom, "&From:"}, {dtpTo, "&To:"}}) {
        d->setDisplayFormat("dd-MMM-yyyy");
        d->setCalendarPopup(true);
        auto* l = new QLabel(text);
        l->setBuddy(d);
        top->addWidget(l);
        top->addWidget(d);
    }
    auto button = [&](QPushButton*& b, const QString& name, const QString& text) {
        b = new QPushButton(text);
        b->setObjectName(name);
        top->addWidget(b);
    };
    button(cmdRefresh, "cmdRefresh", "Refresh[F8]");
    button(cmdSave, "cmdSave", "Save [F5]");
    button(cmdPrint, "cmdPrint", " &Print[F6]");
    button(cmdClose, "cmdClose", "&Close");
    top->addStretch();
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        if (cmdClose->isEnabled()) close();
    });

    msgSalesDisposal = makeGrid("msgSalesDisposal");
    msgReverseTax = makeGrid("msgReverseTax");
    msgPurchases = makeGrid("msgPurchases");
    msgSpecialRebate = makeGrid("msgSpecialRebate");
    msgTaxPayDetails = makeGrid("msgTaxPayDetails");

    sstVATForm10 = new QTabWidget;
    sstVATForm10->setObjectName("sstVATForm10");
    // Every tab in view: the tenth is cut behind scroll arrows otherwise.
    sstVATForm10->setUsesScrollButtons(false);
    sstVATForm10->addTab(buildAddressTab(), "1. Address");

    auto* salesTotal = new QWidget;
    auto* st = new QHBoxLayout(salesTotal);
    st->setContentsMargins(0, 0, 0, 0);
    st->addStretch();
    st->addWidget(caption("Total Sales Tax Colected :"));
    txtTotalSalesTax = new QLabel;
    txtTotalSalesTax->setObjectName("txtTotalSalesTax");
    txtTotalSalesTax->setMinimumWidth(120);
    txtTotalSalesTax->setFrameShape(QFrame::Panel);
    txtTotalSalesTax->setFrameShadow(QFrame::Sunken);
    txtTotalSalesTax->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    st->addWidget(txtTotalSalesTax);
    sstVATForm10->addTab(gridTab({"II. TURNOVER DETAILS (VATABLE GOODS)",
                                  "A. SALES /DIS POSALS (With output tax liability)"},
                                 msgSalesDisposal, salesTotal),
                         "2.Sales");
    sstVATForm10->addTab(gridTab({"B - REVERSE TAX / PURCHASE TAX (With output tax liability)"}, msgReverseTax),
                         "3.Rev Tax");
    sstVATForm10->addTab(gridTab({"C. PURCHASES (With or without input tax credit)",
                                  "* Value shown here should be exclusive of VAT paid"},
                                 msgPurchases),
                         "4.Purchase");
    sstVATForm10->addTab(gridTab({"D. SPECIAL REBATE U/S. 12"}, msgSpecialRebate), "5.Special Rebate");

    auto* net = new QWidget;
    auto* nf = new QFormLayout(net);
    nf->setContentsMargins(0, 0, 0, 0);
    auto netBox = [&](QLineEdit*& e, const QString& name, const QString& label) {
        e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(true);
        auto* l = new QLabel(label);
        l->setBuddy(e);
        nf->addRow(l, e);
    };
    netBox(txtNetTaxPayable, "txtNetTaxPayable", "&NET TAX PAYABLE (VAT) = (F-E) (Rs.)");
    netBox(txtNetTaxCreditable, "txtNetTaxCreditable", "N&ET TAX CREDITABLE = (E-F) Rs.");
    netBox(txtInWords, "txtInWords", "(In words) &Rupees");
    sstVATForm10->addTab(gridTab({QString::fromUtf8("III. TAX PAYMENT DETAILS [ VAT Payable = (A+B) \u2013(C+D) ]")},
                                 msgTaxPayDetails, net),
                         "6.Tax Payment");

    lstEnclosers = new QListWidget;
    lstEnclosers->setObjectName("lstEnclosers");
    lstEnclosers->setWordWrap(true);
    // Item order is the link to the data: item i belongs to m_form.enclosures[i].
    for (const QString& item : vat::enclosureItems()) {
        auto* it = new QListWidgetItem(item, lstEnclosers);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    sstVATForm10->addTab(gridTab({"ENCLOSERS ATTACHED"}, nullptr, lstEnclosers), "7.Enclosures");

    auto textTab = [&](const QStringList& lines, const QString& title) {
        auto* page = new QWidget;
        auto* v = new QVBoxLayout(page);
        for (int i = 0; i < lines.size(); ++i) v->addWidget(caption(lines.at(i), i == 0));
        v->addStretch();
        sstVATForm10->addTab(page, title);
    };
    textTab({"SELF ASSESSMENT DECLARATION",
             "1. I/ We declare that I/We have compared the above particulars with the records and books of my/Our "
             "business and the same are truly, correctly and completely stated.",
             "2. I/ We certify that the net tax due has been paid at the designated bank (Chalan enclosed).",
             "Signature Name: Status:",
             "(Whether Proprietor, Manager , Partner, Director, secretary etc. with seal)    Whichever applicable",
             "Seal:"},
            "8.Declaration");
    textTab({"ACKNOWLEDGEMENT",
             "The undersigned acknowledges having received the original of this return on the date mentioned below.",
             "Date of receipt of return", "Seal", "Signature of the receiving officer"},
            "9.Seal");
    textTab({"FOR OFFICE USE",
             "1. Date of filling of return: [Counterfoil to be issued to the dealer within 15 days)",
             "2. Date of scrutiny:", "3. Whether return accepted/ found defective:",
             "4. If the return is defective, defects in.", "5. Date of issue of notice:", "6. Date of compliance :",
             "7. State whether revised return filed and if so details:",
             "8. Details of payments (of additional demand):", "9. Signature of the official making data entry",
             "10. Signature of the assessing authority"},
            "10.Office");
    // Connected only after the last addTab: adding the first tab to an empty QTabWidget already
    // emits currentChanged, which would move the focus while the form is still being built.
    connect(sstVATForm10, &QTabWidget::currentChanged, this, [this](int i) { tabChanged(i); });

    // Each editor is a child of the grid's viewport, so the cell rectangle from visualRect serves
    // as its geometry without conversion. textEdited fires only for typing, so text set by
    // PlaceGridEditor is not written back as an edit.
    auto editor = [&](QLineEdit*& e, const QString& name, QTableWidget* g) {
        e = new QLineEdit(g->viewport());
        e->setObjectName(name);
        e->setFrame(false);
        e->hide();
        connect(e, &QLineEdit::textEdited, this, [this, e](const QString& t) { editorEdited(e, t); });
        e->installEventFilter(this);
        connect(g, &QTableWidget::currentCellChanged, this, [this, g, e](int row, int col) {
            // showGrid restores the current cell itself while it rewrites the table; m_showing
            // keeps that from placing the editor again and selecting its text in the middle of
            // typing.
            if (row < 0 || col < 0 || m_showing) return;
            if (g == msgTaxPayDetails && col != 1) {
                e->hide();
                return;
            }
            PlaceGridEditor(g, e);
        });
    };
    editor(txtNavTabB, "txtNavTabB", msgReverseTax);
    editor(txtNavTabD, "txtNavTabD", msgSpecialRebate);
    editor(txtNavTabE, "txtNavTabE", msgTaxPayDetails);
    // The editor follows its cell when the grid scrolls. Hiding it instead moved the focus
    // out of it while Enter was bringing the last rows into view, and the grid went back to
    // its first cell.
    connect(msgTaxPayDetails->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int row = msgTaxPayDetails->currentRow(), col = msgTaxPayDetails->currentColumn();
        if (!txtNavTabE->isVisible() || row < 0 || col < 0) return;
        txtNavTabE->setGeometry(
            msgTaxPayDetails->visualRect(msgTaxPayDetails->model()->index(row, col)).adjusted(1, 1, -1, -1));
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(sstVATForm10, 1);
}

// Prepares the built window for use. Database errors are only warned of, so the window opens even
// if the settings table cannot be created or the company record cannot be read. The scheme's saved
// values are loaded at Refresh, not here.
void frmVATForm10::LoadWindow()
{
    const db::Database& db = companyDb();
    try {
        vat::CreateVATSettingsTable(db);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    const QDate work = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
    // The period starts as the full month of the working date, or of today if that date is
    // invalid: 15 Feb 2024 gives 1 Feb to 29 Feb 2024.
    setPeriod(QDate(work.year(), work.month(), 1), QDate(work.year(), work.month(), work.daysInMonth()));
    cboVATScheme->setEditText("<DEFAULT>");

    // Grid layouts, in twips as the form was drawn.
    msgTaxPayDetails->setColumnCount(2);
    msgTaxPayDetails->setColumnWidth(0, px(5000) + 120);
    msgTaxPayDetails->setColumnWidth(1, px(2200));
    // The amounts reach the grid's right edge: no empty area beside them.
    msgTaxPayDetails->horizontalHeader()->setStretchLastSection(true);
    const int salesWidths[] = {1750, 1275, 1140, 600, 975, 870, 750, 975, 990};
    msgSalesDisposal->setColumnCount(9);
    for (int c = 0; c < 9; ++c) msgSalesDisposal->setColumnWidth(c, px(salesWidths[c]) + 10);
    const int purchaseWidths[] = {870, 1275, 1320, 1005, 855, 960, 1215, 1060, 0};
    msgPurchases->setColumnCount(10);
    msgPurchases->setColumnWidth(0, 110);
    // purchaseWidths starts at column 1, as column 0 has its own width, so column c takes entry c
    // - 1: column 1 gets 870 twips, 58 pixels, plus 10. Column 9 takes the 0 at the end and is
    // then hidden.
    for (int c = 1; c <= 9; ++c) msgPurchases->setColumnWidth(c, px(purchaseWidths[c - 1]) + 10);
    msgPurchases->setColumnHidden(9, true);
    msgReverseTax->setColumnCount(8);
    for (int c = 0; c < 8; ++c) msgReverseTax->setColumnWidth(c, px(1200));
    msgSpecialRebate->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    sstVATForm10->setCurrentIndex(0);
    mdlControlManager::SetFormStyle(this);
    // The multi-line boxes take up to four lines; the single-line boxes move on.
    for (QWidget* box : m_boxes) box->installEventFilter(this);
    // buildForm already installed these filters. Qt does not call a filter twice for that;
    // installing it again makes it the first to run, ahead of any installed since.
    for (QWidget* e : {static_cast<QWidget*>(txtNavTabB), static_cast<QWidget*>(txtNavTabD),
                       static_cast<QWidget*>(txtNavTabE)})
        e->installEventFilter(this);

    try {
        vat::fillFromCompany(db, gLogin().gAppDate, m_form);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    showAll();
    fillSchemeList();
}

void frmVATForm10::fillSchemeList()
{
    // clear and addItems change the text of an editable combo box, so the name the user has typed
    // is kept aside and put back, even when it is not in the list or the query fails.
    const QString current = cboVATScheme->currentText();
    cboVATScheme->clear();
    try {
        cboVATScheme->addItems(vat::schemeNames(companyDb()));
    } catch (const db::DbError&) {
        // The list is a convenience: the user may type any name.
    }
    cboVATScheme->setEditText(current);
}

void frmVATForm10::setPeriod(const QDate& from, const QDate& to)
{
    dtpFrom->setDate(from);
    dtpTo->setDate(to);
}

QTableWidget* frmVATForm10::grid(const QString& objectName) const
{
    for (QTableWidget* g : {msgSalesDisposal, msgReverseTax, msgPurchases, msgSpecialRebate, msgTaxPayDetails})
        if (g->objectName() == objectName) return g;
    return nullptr;
}

// Returns the grid inside m_form, not a copy, so a write through the pointer is what Print and the
// tax calculation see.
vat::Grid* frmVATForm10::modelOf(QTableWidget* grid)
{
    if (grid == msgSalesDisposal) return &m_form.sales;
    if (grid == msgReverseTax) return &m_form.reverseTax;
    if (grid == msgPurchases) return &m_form.purchases;
    if (grid == msgSpecialRebate) return &m_form.specialRebate;
    if (grid == msgTaxPayDetails) return &m_form.tax;
    return nullptr;
}

// Copies a grid of m_form into its table, resizing the table to fit and reusing the items already
// there. Pass m_form's own grid: the tax and sales cases are recognised by address, so a copy
// would lose their shading and the tax grid its row height.
void frmVATForm10::showGrid(const vat::Grid& g)
{
    QTableWidget* t = grid(g.name);
    m_showing = true;
    const int row = t->currentRow(), col = t->currentColumn();
    t->setRowCount(g.rowCount());
    t->setColumnCount(g.colCount());
    const QColor fixed = palette().color(QPalette::Button);
    for (int r = 0; r < g.rowCount(); ++r) {
        for (int c = 0; c < g.colCount(); ++c) {
            const vat::Cell& cell = g.rows.at(r).at(c);
            QTableWidgetItem* it = t->item(r, c);
            if (!it) {
                it = new QTableWidgetItem;
                t->setItem(r, c, it);
            }
            it->setText(cell.text);
            QFont f = t->font();
            f.setBold(cell.bold || r < g.headingRows);
            it->setFont(f);
            Qt::Alignment a = Qt::AlignVCenter;
            if (cell.align == vat::CellAlign::Right) a |= Qt::AlignRight;
            else if (cell.align == vat::CellAlign::Center || r < g.headingRows) a |= Qt::AlignHCenter;
            else a |= Qt::AlignLeft;
            it->setTextAlignment(a);
            // Shaded cells are those not meant for typing: headings, label columns, the two
            // heading rows of the tax grid, and in the sales grid the cells below the heading from
            // column 1 on, as that grid has no editor.
            const bool isFixed = r < g.headingRows || c < g.fixedCols ||
                                 (&g == &m_form.tax && (r == vat::kHeadE || r == vat::kHeadF)) ||
                                 (&g == &m_form.sales && r >= 1 && c >= 1);
            it->setBackground(isFixed ? QBrush(fixed) : QBrush());
        }
    }
    // The purchase headings get more height: 1275 twips are 85 pixels, against 46 + 10 = 56 for
    // the other grids with a heading row.
    if (g.headingRows > 0) t->setRowHeight(0, g.name == "msgPurchases" ? px(1275) : px(690) + 10);
    if (&g == &m_form.tax) t->setRowHeight(6, px(500));
    // Keeps the user's place unless that row is gone. This must come before m_showing is cleared,
    // or the editor would be placed anew.
    if (row >= 0 && row < t->rowCount() && col >= 0) t->setCurrentCell(row, col);
    m_showing = false;
}

void frmVATForm10::showAll()
{
    for (const vat::Grid* g : {&m_form.sales, &m_form.reverseTax, &m_form.purchases, &m_form.specialRebate, &m_form.tax})
        showGrid(*g);
    showBoxes();
    showNet();
}

void frmVATForm10::showBoxes()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QString v = m_form.boxes.value(it.key());
        if (auto* l = qobject_cast<QLineEdit*>(*it)) l->setText(v);
        else if (auto* p = qobject_cast<QPlainTextEdit*>(*it)) p->setPlainText(v);
    }
}

// Must run before m_form is saved, printed or refreshed, since typing in the boxes does not touch
// it. The typed grids need no such step: editorEdited keeps them current.
void frmVATForm10::readBoxes()
{
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        if (auto* l = qobject_cast<QLineEdit*>(*it)) m_form.boxes[it.key()] = l->text();
        else if (auto* p = qobject_cast<QPlainTextEdit*>(*it)) m_form.boxes[it.key()] = p->toPlainText();
    }
    for (int i = 0; i < lstEnclosers->count() && i < m_form.enclosures.size(); ++i)
        m_form.enclosures[i] = lstEnclosers->item(i)->checkState() == Qt::Checked;
}

void frmVATForm10::showNet()
{
    txtNetTaxPayable->setText(m_form.netTaxPayable);
    txtNetTaxCreditable->setText(m_form.netTaxCreditable);
    txtInWords->setText(m_form.inWords);
    txtTotalSalesTax->setText(m_form.totalSalesTax);
}

// Disabling the buttons also blocks F6, F8, Escape and the closing of the window, whose handlers
// test the same state. setBusy(false) enables Save too, so a finished Refresh allows saving again
// after a save.
void frmVATForm10::setBusy(bool busy)
{
    for (QPushButton* b : {cmdSave, cmdPrint, cmdRefresh, cmdClose}) b->setEnabled(!busy);
}

// The steps build on each other: typed boxes are read first, so those without a saved key survive
// showAll; saved scheme values then replace the others; the turnover fills supply tax rows 10 and
// 2; only then can the totals be calculated.
void frmVATForm10::cmdRefresh_Click()
{
    if (!cmdRefresh->isEnabled()) return;
    const QDate from = dtpFrom->date(), to = dtpTo->date();
    if (from > to) {
        ui::info("Select dates correctly. 'From' Date is greater than 'To' date.");
        dtpFrom->setFocus();
        return;
    }
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    readBoxes();
    const db::Database& db = companyDb();
    try {
        vat::FillSchemeValues(db, cboVATScheme->currentText(), gLogin().gSystemName, m_form);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Section A's sub totals raise this figure, so each Refresh starts it from 0 rather than from
    // the last run's total.
    m_form.outputTaxTotal = 0;
    // Each fill has its own try, so a failed sales query still lets the purchases fill and the tax
    // be calculated from what m_form then holds.
    for (auto fill : {&vat::FillSalesTurnover, &vat::FillPurchaseTurnover}) {
        try {
            fill(db, from, to, m_form);
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Information, gLogin().gApp);
        }
    }
    vat::CalculateTax(m_form);
    showAll();
    QApplication::restoreOverrideCursor();
    setBusy(false);
}

// Runs after each change typed in the tax grid. showGrid rewrites the cells under the open editor
// but leaves the editor's own text and cursor alone. Save is enabled again because the amounts may
// now differ from the saved ones.
void frmVATForm10::CalculateTax()
{
    vat::CalculateTax(m_form);
    showGrid(m_form.tax);
    showNet();
    cmdSave->setEnabled(true);
}

// Only a successful save disables Save; CalculateTax or a finished Refresh enables it again. The
// scheme list is then reloaded so that a name typed for the first time appears in it.
void frmVATForm10::cmdSave_Click()
{
    if (!cmdSave->isEnabled()) return;
    readBoxes();
    try {
        vat::saveScheme(companyDb(), cboVATScheme->currentText(), m_form, gLogin().gSystemName);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return;   // nothing was saved; Save stays enabled
    }
    cmdSave->setEnabled(false);
    fillSchemeList();
}

// Returns the path of the written workbook, or an empty string when Print is disabled or a step
// fails. An error text that stays empty means success.
QString frmVATForm10::cmdPrint_Click()
{
    if (!cmdPrint->isEnabled()) return {};
    cmdPrint->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    readBoxes();
    QString path, error;
    {
        // Opening the temporary file reserves a unique name, which is known only then. Automatic
        // removal is off because the workbook must outlast this object. The inner block destroys
        // the object before writeForm10 writes to the path, since QTemporaryFile keeps its handle
        // open even after close().
        QTemporaryFile file(QDir::tempPath() + "/VATForm10_XXXXXX.xlsx");
        file.setAutoRemove(false);
        if (file.open()) {
            path = file.fileName();
            file.close();
        } else {
            error = file.errorString();
        }
    }
    if (error.isEmpty()) {
        const QString sheet = vat::form10SheetName(gLogin().gAppDate, QTime::currentTime());
        error = vat::writeForm10(m_form, path, sheet);
    }
    QApplication::restoreOverrideCursor();
    cmdPrint->setEnabled(true);
    if (!error.isEmpty()) {
        ui::msgBox(error, ui::Ok, ui::Icon::Information, gLogin().gApp);
        return {};
    }
    ui::openFile(path);
    return path;
}

// Lays the editor over the current cell, one pixel inside each edge: a 100 by 30 cell gets a 98 by
// 28 editor. Row 0 is a heading and gets none. The text is selected, so typing replaces it.
void frmVATForm10::PlaceGridEditor(QTableWidget* grid, QLineEdit* editor)
{
    const int row = grid->currentRow(), col = grid->currentColumn();
    if (row <= 0 || col < 0) return;
    const QRect cell = grid->visualRect(grid->model()->index(row, col));
    editor->setGeometry(cell.adjusted(1, 1, -1, -1));
    QFont f = grid->font();
    f.setBold(false);
    editor->setFont(f);
    editor->setText(grid->item(row, col) ? grid->item(row, col)->text() : QString());
    editor->selectAll();
    editor->show();
    editor->raise();
    if (editor->isEnabled() && isVisible()) editor->setFocus();
}

// Writes each keystroke to the grid's current cell, first in m_form and then in the table, so the
// editor must lie on that cell. The tax totals are calculated from m_form and therefore come last.
void frmVATForm10::editorEdited(QLineEdit* editor, const QString& text)
{
    QTableWidget* g = editor == txtNavTabB ? msgReverseTax : editor == txtNavTabD ? msgSpecialRebate : msgTaxPayDetails;
    vat::Grid* model = modelOf(g);
    const int row = g->currentRow(), col = g->currentColumn();
    if (!model || row < 0 || col < 0) return;
    model->setText(row, col, text);
    if (g->item(row, col)) g->item(row, col)->setText(text);
    if (g == msgTaxPayDetails) CalculateTax();
}

// Moves the current cell on Enter; the editor follows through currentCellChanged. A new row must
// be in the model and in the table before it can be selected: with rows 0 to 4, Enter on the last
// cell first adds row 5, then moves.
void frmVATForm10::NavigateCtrl(int KeyCode, Qt::KeyboardModifiers Shift, QTableWidget* grid, bool blnRowAdd)
{
    if (KeyCode != Qt::Key_Return && KeyCode != Qt::Key_Enter) return;
    vat::Grid* model = modelOf(grid);
    bool add = false;
    const auto [row, col] = vat::navigateCell(grid->currentRow(), grid->currentColumn(), grid->rowCount(),
                                              grid->columnCount(), Shift & Qt::ShiftModifier, blnRowAdd, &add);
    if (add && model) {
        model->addRow();
        showGrid(*model);
    }
    grid->setCurrentCell(row, col);
}

void frmVATForm10::taxEditorKey(int key, Qt::KeyboardModifiers mods)
{
    if (msgTaxPayDetails->currentColumn() != 1) return;
    const int row = vat::nextTaxRow(msgTaxPayDetails->currentRow(), mods & Qt::ShiftModifier);
    msgTaxPayDetails->setCurrentCell(row, 1);
    Q_UNUSED(key);
}

void frmVATForm10::tabChanged(int index)
{
    switch (index) {
    case 0: m_boxes.value("txtVatofficeAdd")->setFocus(); break;
    case 2:
        // currentCellChanged fires only on a real change. Passing through (0, 0) makes sure the
        // move to (1, 0) places the editor even if that cell was current before; row 0 itself gets
        // none.
        msgReverseTax->setCurrentCell(0, 0);
        msgReverseTax->setCurrentCell(1, 0);
        break;
    case 4:
        msgSpecialRebate->setCurrentCell(1, 0);
        PlaceGridEditor(msgSpecialRebate, txtNavTabD);
        break;
    case 5: msgTaxPayDetails->setCurrentCell(1, 1); break;
    default: break;
    }
}

// Sees keys before the boxes and editors do; returning true keeps the key from them. Function keys
// come first so they work from any filtered field. What Enter does then depends on the field: two
// typed grids move by cell and may grow, the tax editor moves by row.
bool frmVATForm10::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (k->key() == Qt::Key_F6 || k->key() == Qt::Key_F8 || k->key() == Qt::Key_F10) {
        keyPressEvent(k);
        return true;
    }
    if (!enter) return QWidget::eventFilter(watched, event);
    if (watched == txtNavTabB || watched == txtNavTabD) {
        NavigateCtrl(k->key(), k->modifiers(), watched == txtNavTabB ? msgReverseTax : msgSpecialRebate, true);
        return true;
    }
    if (watched == txtNavTabE) {
        taxEditorKey(k->key(), k->modifiers());
        return true;
    }
    if (auto* p = qobject_cast<QPlainTextEdit*>(watched))
        return mdlControlManager::EnterKeyNav(k->key(), k->modifiers(), p, 4);
    if (qobject_cast<QLineEdit*>(watched) && kSingleLine.contains(watched->objectName()))
        return mdlControlManager::ChangeFocus(k->key(), k->modifiers());
    return QWidget::eventFilter(watched, event);
}

// The button shortcuts test their button first, so a key does nothing while it is disabled.
// eventFilter also calls this directly for F6, F8 and F10.
void frmVATForm10::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F6:
        if (cmdPrint->isEnabled()) cmdPrint_Click();
        return;
    case Qt::Key_F8:
        if (cmdRefresh->isEnabled()) cmdRefresh_Click();
        return;
    case Qt::Key_F10:
        if (dtpFrom->isEnabled() && dtpFrom->isVisible()) dtpFrom->setFocus();
        return;
    case Qt::Key_Escape:
        if (cmdClose->isEnabled()) close();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

// Covers closing by the title bar as well: while Refresh has the buttons disabled the window must
// stay, since the fills still write into its m_form.
void frmVATForm10::closeEvent(QCloseEvent* event)
{
    if (!cmdClose->isEnabled()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace returns
