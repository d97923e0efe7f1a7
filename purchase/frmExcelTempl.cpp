// The supplier-invoice import window: the form, the template list and boxes,
// reading an invoice into the grid and importing it.

#include "purchase/frmExcelTempl.h"

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Desktop.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/shell/WindowRegistry.h"
#include "masters/items/OpenWindow.h"
#include "purchase/PurchaseImport.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace purchase {

namespace {

// This text is also the mark that no stored template is chosen: templateChosen and LoadTemplate
// compare the list's trimmed text with it, so the entry and both tests must keep sharing this
// constant.
const char* const kNew = "<New>";

// Ties a field's index in m_master or m_detail to the object name and caption of its box. Boxes
// are stored by `field`, while their place on the form comes from the order of the table.
struct BoxDef {
    int field;
    const char* name;
    const char* caption;
};

// The order here must match the values[] array in buildForm, which pairs a box with its label by
// row and not by field. MInvDateFormat has no entry because a combo box holds it, so loops over
// the master fields must step around that index.
const BoxDef kMasterBoxes[] = {
    {MInvDate, "txtDate", "Date : "},        {MInvNo, "txtInvNo", "InvNo : "},
    {MTaxMode, "txtTaxmode", "TaxMode : "},  {MParty, "txtParty", "Party : "},
    {MMop, "txtMOP", "MOP : "},              {MDiscount, "txtdiscount", "Discount : "},
    {MAmount, "txtAmount", "Amount : "},     {MExpense, "txtExpense", "Expense: "},
    {MGstNo, "txtGSTNo", "GSTNO : "},        {MState, "txtState", "State : "},
};

// The 21 entries fill three columns of seven. A 22nd would get row 0 and column 6, beyond the
// three column pairs that the expiry list's frame spans and that are set to stretch. DExpiryFormat
// is left out because cboformat holds it.
const BoxDef kDetailBoxes[] = {
    {DItemCode, "txtitemcode", "ItemCode : "}, {DItemName, "txtItem", "ItemName : "},
    {DCust1, "txtCust1", "Cust1: "},           {DCust2, "txtCust2", "Cust2: "},
    {DCust3, "txtCust3", "Cust3: "},           {DCust4, "txtcust4", "Cust4: "},
    {DBatch, "txtbatch", "Batch : "},          {DExpiry, "txtexpiry", "Expiry : "},
    {DQty, "txtqty", "Qty: "},                 {DFree, "txtfree", "Free: "},
    {DPrate, "txtPrate", "PRate: "},           {DSrate, "txtSrate", "Srate: "},
    {DMrp, "txtMRP", "MRP: "},                 {DCgstPer, "txtCGSTPer", "CGST%: "},
    {DCgstAmt, "txtCGSTAmt", "CGSTAmt: "},     {DSgstPer, "txtSGSTPer", "SGST%: "},
    {DSgstAmt, "txtSGSTAmt", "SGSTAmt:"},      {DIgstPer, "txtIGSTPer", "IGST%: "},
    {DIgstAmt, "txtIGSTAmt", "IGSTAmt: "},     {DItemDis, "txtItemDiscount", "Discount:"},
    {DRateIn, "txtRateIN", "Rate Inclu: "},
};

// cmdhelp_Click writes this text to the data folder only when no Help.txt is there, so a change
// made here does not reach a folder that already has the file.
const char* const kHelp =
    "Purchase Invoice Excel Import\n"
    "=============================\n\n"
    "1. Choose <New>, type in each box the cell of the supplier's invoice that holds the field\n"
    "   (such as C3). For the lines type the cell of the first line in each column (such as B12):\n"
    "   the row of ItemCode is the first line's row, the other boxes give only their column.\n"
    "   The lines end at the first row without an item name.\n"
    "2. In the Date box press F5 to choose the form of the invoice date; in the Expiry box press\n"
    "   F5 to choose the form of the expiry dates. Esc closes the list.\n"
    "3. Save Template[F5] keeps the boxes under a name (Yes: a new template; No: over the chosen one).\n"
    "4. Choose the template, press Browse Excel File and open the invoice (.xlsx, .xls or .csv).\n"
    "   Check what was read: a supplier shown in red is not among the ledgers.\n"
    "5. Data Import writes the invoice as a purchase bill with its stock and postings. An item that\n"
    "   is not in the item master opens the item window with its name and code: save the item and\n"
    "   press Data Import again.\n";

// The label is made without a parent and belongs to the window once a layout takes it in. Its text
// can be selected with the mouse, so a value that was read can be copied.
QLabel* valueLabel(const char* name)
{
    auto* l = new QLabel;
    l->setObjectName(name);
    l->setMinimumWidth(150);
    l->setFrameShape(QFrame::StyledPanel);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QPushButton* button(const char* name, const QString& caption, const char* icon, const QString& tip)
{
    auto* b = new QPushButton(ui::icon(QString::fromLatin1(icon)), caption);
    b->setObjectName(name);
    b->setToolTip(tip);
    return b;
}

} // namespace

// The window deletes itself when closed, so a pointer to it must not be used after that. The form
// has to be built before the event filters and connections, which use the widgets buildForm
// creates.
frmExcelTempl::frmExcelTempl(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmExcelTempl");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Purchase Invoice Excel Import");
    buildForm();
    mdlControlManager::SetFormStyle(this);
    // The filter covers the two boxes whose F5 opens a format list and the two lists that Esc
    // closes. The casts give the braced list one element type, as it mixes line edits and combo
    // boxes.
    for (QObject* o : {static_cast<QObject*>(m_master[MInvDate]), static_cast<QObject*>(m_detail[DExpiry]),
                       static_cast<QObject*>(cboinvdate), static_cast<QObject*>(cboformat)})
        o->installEventFilter(this);

    // `activated` comes only from a choice made by the user, not from setCurrentIndex. Code that
    // changes the index itself must therefore call LoadTemplate too, as fillTemplateList and
    // cmdSaveTempl_Click do.
    connect(cboFormatName, &QComboBox::activated, this, [this] { LoadTemplate(); });
    // F5 saves the template from anywhere in the window (the invoice-date and
    // expiry boxes keep F5 for their format lists).
    new QShortcut(QKeySequence(Qt::Key_F5), this, this, [this] { cmdSaveTempl_Click(); },
                  Qt::WidgetWithChildrenShortcut);
    connect(cmdSaveTempl, &QPushButton::clicked, this, [this] { cmdSaveTempl_Click(); });
    connect(cmdhelp, &QPushButton::clicked, this, [this] { cmdhelp_Click(); });
    connect(cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(CmdImport, &QPushButton::clicked, this, [this] { CmdImport_Click(); });
    resize(1060, 700);
}

void frmExcelTempl::buildForm()
{
    cboFormatName = new QComboBox;
    cboFormatName->setObjectName("cboFormatName");
    cboFormatName->setMinimumWidth(220);
    cmdSaveTempl = button("cmdSaveTempl", "Save Template[F5]", "document-save", "Format Save");
    cmdhelp = button("cmdhelp", "?", "help-about", "Help");
    cboVoucher = new QComboBox;
    cboVoucher->setObjectName("cboVoucher");
    cboVoucher->setMinimumWidth(160);
    cboCostcentre = new QComboBox;
    cboCostcentre->setObjectName("cboCostcentre");
    cboCostcentre->setMinimumWidth(160);
    Label30 = new QLabel("Cost Centre:");
    Label30->setObjectName("Label30");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Select Excel Format Name:"));
    top->addWidget(cboFormatName);
    top->addWidget(cmdSaveTempl);
    top->addWidget(cmdhelp);
    top->addStretch();
    top->addWidget(new QLabel("Voucher Type:"));
    top->addWidget(cboVoucher);
    top->addWidget(Label30);
    top->addWidget(cboCostcentre);

    auto box = [](const char* name) {
        auto* b = new QLineEdit;
        b->setObjectName(name);
        b->setMaximumWidth(90);
        b->setMinimumWidth(60);
        return b;
    };

    // Header cells, each with the value read beside it.
    auto* master = new QGroupBox("Master Fields");
    auto* mg = new QGridLayout(master);
    lbldate = valueLabel("lbldate");
    lblInvNo = valueLabel("lblInvNo");
    lblTaxMode = valueLabel("lblTaxMode");
    lblParty = valueLabel("lblParty");
    lblMOP = valueLabel("lblMOP");
    lblDiscount = valueLabel("lblDiscount");
    lblAmount = valueLabel("lblAmount");
    lblExpense = valueLabel("lblExpense");
    lblGstNo = valueLabel("lblGstNo");
    lblState = valueLabel("lblState");
    // Read by row in the loop below, so a label moved here without its entry in kMasterBoxes would
    // show its value beside the wrong box.
    QLabel* values[] = {lbldate, lblInvNo, lblTaxMode, lblParty, lblMOP,
                        lblDiscount, lblAmount, lblExpense, lblGstNo, lblState};
    // Counts on past the loop: ten boxes take rows 0 to 9, the date format frame takes row 10, and
    // row 11 gets the stretch that keeps the rest at the top.
    int row = 0;
    for (const BoxDef& d : kMasterBoxes) {
        m_master[d.field] = box(d.name);
        mg->addWidget(new QLabel(QString::fromLatin1(d.caption)), row, 0);
        mg->addWidget(m_master[d.field], row, 1);
        mg->addWidget(values[row], row, 2);
        ++row;
    }
    m_master[MInvDate]->setToolTip("F5 to Set Date Format");
    frminvdate = new QFrame;
    frminvdate->setObjectName("frminvdate");
    cboinvdate = new QComboBox;
    cboinvdate->setObjectName("cboinvdate");
    cboinvdate->addItems(invoiceDateFormats());
    auto* fi = new QHBoxLayout(frminvdate);
    fi->setContentsMargins(0, 0, 0, 0);
    fi->addWidget(new QLabel("Inv Date"));
    fi->addWidget(cboinvdate);
    fi->addStretch();
    mg->addWidget(frminvdate, row++, 0, 1, 3);
    mg->setRowStretch(row, 1);
    mg->setColumnStretch(2, 1);

    // Line columns, in three columns of boxes.
    auto* trans = new QGroupBox("Trans Fields");
    auto* tg = new QGridLayout(trans);
    int i = 0;
    for (const BoxDef& d : kDetailBoxes) {
        m_detail[d.field] = box(d.name);
        // Fills downwards, seven boxes to a column, each using two grid columns. Entry 8 (DQty)
        // gets r = 1 and c = 2, so its caption is in column 2 and its box in column 3.
        const int r = i % 7, c = (i / 7) * 2;
        tg->addWidget(new QLabel(QString::fromLatin1(d.caption)), r, c);
        tg->addWidget(m_detail[d.field], r, c + 1);
        ++i;
    }
    m_detail[DExpiry]->setToolTip("F5 to Set Date Format");
    fraFor = new QFrame;
    fraFor->setObjectName("fraFor");
    cboformat = new QComboBox;
    cboformat->setObjectName("cboformat");
    cboformat->addItems(expiryFormats());
    auto* ff = new QHBoxLayout(fraFor);
    ff->setContentsMargins(0, 0, 0, 0);
    ff->addWidget(new QLabel("Format Expiry"));
    ff->addWidget(cboformat);
    ff->addStretch();
    // Row 7 is the first one below the seven rows of boxes, and the span of 6 covers the three
    // pairs of caption and box.
    tg->addWidget(fraFor, 7, 0, 1, 6);
    tg->setRowStretch(8, 1);
    for (int c : {1, 3, 5}) tg->setColumnStretch(c, 1);

    auto* fields = new QHBoxLayout;
    fields->addWidget(master, 1);
    fields->addWidget(trans, 1);

    msg = new QTableWidget(1, ImportColCount);
    msg->setObjectName("msg");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionBehavior(QAbstractItemView::SelectRows);
    msg->verticalHeader()->setVisible(false);
    msg->verticalHeader()->setDefaultSectionSize(22);
    QStringList headings;
    for (int c = 0; c < ImportColCount; ++c) headings << importHeading(c);
    msg->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < ImportColCount; ++c)
        msg->horizontalHeaderItem(c)->setTextAlignment(
            (importColumnRightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Fits these columns to their headings with a floor of 64 pixels. The fixed widths come
    // afterwards so that they win where both apply to a column.
    for (int c = ICCust1; c < ImportColCount; ++c)
        msg->setColumnWidth(c, std::max(64, msg->horizontalHeader()->sectionSizeHint(c)));
    msg->setColumnWidth(ICNo, 40);
    msg->setColumnWidth(ICItemCode, 90);
    msg->setColumnWidth(ICItemName, 200);
    msg->setColumnWidth(ICExpiry, 88);
    // Cells are made only for rows near the view, so both signals are needed: scrolling changes
    // the value, while a resized window or a new row count changes the range and can uncover rows
    // without any scrolling.
    connect(msg->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fillShownRows(); });
    connect(msg->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fillShownRows(); });

    cmdBrowse = button("cmdBrowse", "Browse Excel File", "edit-find", "Import Excel");
    CmdImport = button("CmdImport", "Data Import", "document-save", QString());
    CmdImport->setEnabled(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdBrowse);
    bottom->addWidget(CmdImport);

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(fields);
    v->addWidget(msg, 1);
    v->addLayout(bottom);

    // The format frames stay hidden until their box gets the focus or F5, see eventFilter. The
    // cost centre stays hidden until LoadWindow has read its setting.
    frminvdate->hide();
    fraFor->hide();
    Label30->hide();
    cboCostcentre->hide();
}

// ------------------------------------------------------------------ opening and templates

void frmExcelTempl::LoadWindow()
{
    // Both lists are filled here and not in the constructor, so whoever creates the window must
    // call LoadWindow before it is used. Filling the template list also blanks the boxes.
    fillTemplateList();
    fillChoiceLists();
    const bool costCentre = mdlMain::AppSetting("blnCostCentre", false, "0").trimmed() == "1";
    Label30->setVisible(costCentre);
    cboCostcentre->setVisible(costCentre);
    CmdImport->setEnabled(!m_lines.empty());
}

// Ends with <New> chosen and the boxes blank, so a caller that wants another template on view has
// to choose it afterwards. <New> goes in before the query, which leaves the list usable when the
// database fails.
void frmExcelTempl::fillTemplateList()
{
    cboFormatName->clear();
    cboFormatName->addItem(kNew, 0);
    try {
        for (const IdText& t : TemplateStore(companyDb()).list()) cboFormatName->addItem(t.text, t.id);
    } catch (const db::DbError& e) {
        ui::error(e.text());
    }
    cboFormatName->setCurrentIndex(0);
    LoadTemplate();
}

void frmExcelTempl::fillChoiceLists()
{
    // Each list keeps its own entry when the table is empty or missing.
    struct List { QComboBox* combo; const char* sql; const char* design; qint64 designId; };
    // The id must be the first column of each query and the name the second. The last two values
    // are the entry used when a query yields nothing: id 0 for the voucher type, id 1 for the cost
    // centre.
    const List lists[] = {
        {cboVoucher, "SELECT Vchtypeid, VchType FROM tblVchType WHERE parentId = 2 AND activestatus = 1 "
                     "ORDER BY VchType", "Purchase", 0},
        {cboCostcentre, "SELECT CCID, CCNAME FROM tblCostCentre ORDER BY CCID", "Purchase", 1},
    };
    // Each list has its own try, so a query that fails for one still leaves the other filled.
    for (const List& l : lists) {
        l.combo->clear();
        try {
            for (const auto& r : companyDb().rows(QString::fromLatin1(l.sql)))
                if (!r[1].isNull()) l.combo->addItem(db::toText(r[1]), db::toInt(r[0]));
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
        // CmdImport_Click takes the current text and id of these lists without a check, so neither
        // may be left empty.
        if (l.combo->count() == 0) l.combo->addItem(QString::fromLatin1(l.design), l.designId);
        l.combo->setCurrentIndex(0);
    }
}

// Gathers the boxes as they stand now, edits not yet saved included. Both saving a template and
// reading an invoice start from this, so a changed cell takes effect on the next read without
// being saved.
ImportTemplate frmExcelTempl::boxes() const
{
    ImportTemplate t;
    for (int f = 0; f < MasterFieldCount; ++f)
        t.master[f] = f == MInvDateFormat ? cboinvdate->currentText() : m_master[f]->text();
    for (int f = 0; f < DetailFieldCount; ++f)
        t.detail[f] = f == DExpiryFormat ? cboformat->currentText() : m_detail[f]->text();
    return t;
}

// The reverse of boxes(): the two format fields go to their lists and the others to the line
// edits. The format lists match on the whole text, upper and lower case included.
void frmExcelTempl::showTemplate(const ImportTemplate& t)
{
    for (int f = 0; f < MasterFieldCount; ++f)
        if (f != MInvDateFormat) m_master[f]->setText(t.master.at(f));
    for (int f = 0; f < DetailFieldCount; ++f)
        if (f != DExpiryFormat) m_detail[f]->setText(t.detail.at(f));
    // A stored format outside the lists leaves the list without a choice.
    cboinvdate->setCurrentIndex(cboinvdate->findText(t.master.at(MInvDateFormat)));
    cboformat->setCurrentIndex(cboformat->findText(t.detail.at(DExpiryFormat)));
}

bool frmExcelTempl::templateChosen() const
{
    const QString t = cboFormatName->currentText().trimmed();
    return !t.isEmpty() && t != QLatin1String(kNew);
}

// <New> blanks the boxes. An empty choice, a template the store does not find or a database error
// leaves them as they are.
void frmExcelTempl::LoadTemplate()
{
    const QString text = cboFormatName->currentText().trimmed();
    if (text == QLatin1String(kNew)) {
        showTemplate(ImportTemplate::blank());
        return;
    }
    if (text.isEmpty()) return;
    try {
        if (const auto t = TemplateStore(companyDb()).load(cboFormatName->currentData().toLongLong()))
            showTemplate(*t);
    } catch (const db::DbError& e) {
        ui::error(e.text());
    }
}

// Yes stores the boxes under a new name, while any other answer writes them over the chosen
// template. Every refusal returns before the list is refilled, because refilling blanks the boxes
// and would lose what was typed.
void frmExcelTempl::cmdSaveTempl_Click()
{
    const ImportTemplate t = boxes();
    const bool asNew = ui::msgBox("Do you want to save data as New Format?", ui::YesNo, ui::Icon::Question) == ui::Yes;
    TemplateStore store(companyDb());
    qint64 savedId = 0;
    try {
        if (asNew) {
            bool ok = false;
            const QString name = ui::inputBox("Please enter Template Name", QString(), QString(), &ok);
            if (!ok) return;   // cancelled: nothing saved
            // The test is on the key made from the name and not on the name itself, so a name that
            // leaves a blank key is refused before it gets to the store.
            if (templateKey(name).trimmed().isEmpty()) {
                ui::warn("Please enter a name for the template.");
                return;
            }
            savedId = store.saveNew(name, t);
        } else {
            // There is no stored template to write over while <New> is chosen, so the focus goes
            // to the list and nothing is saved.
            if (!templateChosen()) {
                cboFormatName->setFocus();
                return;
            }
            savedId = cboFormatName->currentData().toLongLong();
            store.replace(savedId, cboFormatName->currentText(), t);
        }
    } catch (const db::DbError& e) {
        // Shown once; the boxes stay as typed for another try.
        ui::error(e.isUniqueViolation() ? QStringLiteral("A template with this name exists already. Please "
                                                         "choose another name.")
                                        : e.text());
        return;
    }
    // The list keeps the template just saved chosen.
    fillTemplateList();
    // Index 0 is <New> and -1 means not found, so only a stored template passes. LoadTemplate must
    // be called here because setting the index in code does not raise `activated`, and
    // fillTemplateList has just blanked the boxes.
    if (const int i = cboFormatName->findData(savedId); i > 0) {
        cboFormatName->setCurrentIndex(i);
        LoadTemplate();
    }
    ui::info("Updated");
}

void frmExcelTempl::cmdhelp_Click()
{
    const QString path = AppPaths::dataFolder() + "/Help.txt";
    if (!QFile::exists(path)) {
        // The file object lives only inside this block, so its text is flushed and the file closed
        // before it is opened for the user.
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text)) f.write(kHelp);
    }
    if (!ui::openFile(path)) ui::warn("The help text cannot be shown: " + path);
}

// ------------------------------------------------------------------ reading

void frmExcelTempl::cmdBrowse_Click()
{
    if (!templateChosen()) {
        ui::error("Please choose a valid Excel format");
        return;
    }
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                                      "Invoices (*.xlsx *.xls *.csv);;All files (*)");
    if (path.isEmpty()) return;
    readFile(path);
}

// Replaces the header and lines on view as a whole, or clears them when there is an error; a
// failed file never leaves the earlier invoice ready for import. Returns false only in that case.
bool frmExcelTempl::readFile(const QString& path)
{
    QString error;
    InvoiceRead read;
    // The reading runs to its end before any other event: nothing else of the
    // window can be pressed meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::unique_ptr<InvoiceSheet> sheet = openInvoiceSheet(path, &error);
    if (sheet) {
        try {
            // m_header still holds the header of the previous read at this call. The new one stays
            // in `read` until the error check below has passed.
            read = readInvoice(*sheet, boxes(), m_header, companyDb());
            error = read.error;
        } catch (const db::DbError& e) {
            error = e.text();
        }
    }
    // Override cursors are stacked, so this must run once for the call above, on the error path
    // too and before a message box opens.
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        // Nothing of a file that cannot be read stays on view.
        m_header = InvoiceHeader();
        // The lines must be emptied before showRead, which sizes and fills the grid from m_lines.
        m_lines.clear();
        showRead();
        CmdImport->setEnabled(false);
        ui::warn(error);
        return false;
    }
    m_header = read.header;
    m_lines = std::move(read.lines);
    showRead();
    if (!m_lines.empty()) CmdImport->setEnabled(true);
    return true;
}

void frmExcelTempl::showHeader()
{
    const InvoiceHeader& h = m_header;
    lbldate->setText(h.date);
    lblInvNo->setText(h.invNo);
    lblTaxMode->setText(h.taxMode);
    lblParty->setText(h.party);
    lblMOP->setText(h.mop);
    lblDiscount->setText(h.discount);
    lblAmount->setText(h.amount);
    lblExpense->setText(h.expense);
    lblGstNo->setText(h.gstNo);
    lblState->setText(h.state);
    // The empty style sheet matters as well: it takes away the red left by an earlier invoice
    // whose supplier was not found.
    lblParty->setStyleSheet(h.partyFound ? QString() : QStringLiteral("color: red;"));
}

// Must run after every change of m_lines, since the grid holds copies of their texts. Only the
// first block is filled here; fillShownRows adds others as they come into view.
void frmExcelTempl::showRead()
{
    showHeader();
    msg->setUpdatesEnabled(false);
    msg->clearContents();
    // Emptied together with the cells, or fillBlock would take the old blocks as filled and leave
    // their rows blank. It also comes before setRowCount, which can change the scroll range and so
    // call fillShownRows at once.
    m_filledBlocks.clear();
    // One row more than there are lines: 3 lines give 4 rows with the last one blank, and an empty
    // invoice still shows one row.
    msg->setRowCount(int(m_lines.size()) + 1);
    fillBlock(0);
    msg->setUpdatesEnabled(true);
    if (!m_lines.empty()) {
        msg->setCurrentCell(0, ICItemName);
        msg->setFocus();
    }
}

namespace {
constexpr int kBlockRows = 512;   // rows of the grid filled at a time
// With 512 rows to a block, at most 4096 rows keep their cells. The limit has to stay above the
// number of blocks in view at once, or fillBlock would remove cells that are being shown.
constexpr size_t kMaxBlocks = 8;  // blocks of rows holding cells at most
} // namespace

// Turns the rows in view into block numbers and fills each. With rows 500 to 530 on view, 500 /
// 512 = 0 and 530 / 512 = 1, so blocks 0 and 1 are filled.
void frmExcelTempl::fillShownRows()
{
    if (m_lines.empty()) return;
    const int top = std::max(0, msg->rowAt(0));
    int bottom = msg->rowAt(msg->viewport()->height() - 1);
    // rowAt gives -1 when the view reaches below the last row. The bottom is then taken as 100
    // rows further down or the last line, whichever comes first: 40 lines seen from the top give
    // row 39.
    if (bottom < top) bottom = std::min(int(m_lines.size()) - 1, top + 100);
    for (int b = top / kBlockRows; b <= bottom / kBlockRows; ++b) fillBlock(b);
}

// Makes the cells of one block, keeping m_filledBlocks in order of use with the latest at the
// back. A block already filled is only moved to the back, so that it is not the next to lose its
// cells.
void frmExcelTempl::fillBlock(int block)
{
    const int first = block * kBlockRows, end = std::min(int(m_lines.size()), first + kBlockRows);
    // The blank row at the end can ask for a block without lines. With 512 lines that row is
    // number 512, so block 1 starts at 512, which is also the end, and nothing is done.
    if (first >= end) return;
    const auto at = std::find(m_filledBlocks.begin(), m_filledBlocks.end(), block);
    if (at != m_filledBlocks.end()) {
        m_filledBlocks.erase(at);
        m_filledBlocks.push_back(block);
        return;
    }
    for (int r = first; r < end; ++r) {
        const ImportLine& line = m_lines[size_t(r)];
        for (int c = 0; c < ImportColCount; ++c) {
            auto* it = new QTableWidgetItem(line.value(c));
            if (importColumnRightAligned(c)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table owns the item from here on.
            msg->setItem(r, c, it);
        }
    }
    m_filledBlocks.push_back(block);
    // The cells of the block shown longest ago go.
    while (m_filledBlocks.size() > kMaxBlocks) {
        // The front is the block used longest ago. The one just filled is at the back and cannot
        // be picked, as the limit is above zero.
        const int old = m_filledBlocks.front();
        m_filledBlocks.erase(m_filledBlocks.begin());
        const int oldEnd = std::min(int(m_lines.size()), (old + 1) * kBlockRows);
        // takeItem hands the cell back to the caller, so it must be deleted here. The line's
        // values stay in m_lines, from which fillBlock makes the cells again when the rows return
        // to view.
        for (int r = old * kBlockRows; r < oldEnd; ++r)
            for (int c = 0; c < ImportColCount; ++c) delete msg->takeItem(r, c);
    }
}

// ------------------------------------------------------------------ import

void frmExcelTempl::CmdImport_Click()
{
    // Imports the header and lines held from the last read; neither the file nor the boxes are
    // read again, so a cell changed in a box needs a new read first.
    if (cboFormatName->currentText().trimmed().isEmpty()) return;
    ImportChoice choice;
    choice.vchType = cboVoucher->currentText();
    choice.vchTypeId = cboVoucher->currentData().toLongLong();
    choice.costCentreId = cboCostcentre->currentData().toLongLong();
    PurchaseImporter importer(companyDb(), currentCalcSettings());
    const ImportResult r = importer.run(m_header, m_lines, choice);
    // r.line is used as the grid row, counted from 0 like m_lines, so the line that stopped the
    // import is selected behind the item window.
    if (r.status == ImportResult::UnknownItem) {
        msg->setCurrentCell(r.line, ICItemName);
        shell::WindowRequest req;
        req.key = QStringLiteral("PurchaseImport");
        QWidget* w = masters::openRegisteredWindow("frmNewItem", req);
        if (!w) return;
        // The item window's boxes are found by object name. A box that is not found is passed
        // over, so renaming one there would end the prefilling without an error. The lines read
        // stay in place, ready for another press of Data Import.
        if (auto* name = w->findChild<QLineEdit*>("txtItemName")) name->setText(r.itemName);
        if (auto* code = w->findChild<QLineEdit*>("txtitemcode")) code->setText(r.itemCode);
        w->setFocus();
        return;
    }
    // Any other result ends here without a message from this window.
    if (r.status != ImportResult::Imported) return;
    // Brings the ICDummy column up to date after the import. Only blocks that hold cells need it,
    // since the others take the current value from m_lines when fillBlock makes them.
    for (int block : m_filledBlocks) {
        const int end = std::min(int(m_lines.size()), (block + 1) * kBlockRows);
        for (int row = block * kBlockRows; row < end; ++row)
            if (QTableWidgetItem* it = msg->item(row, ICDummy)) it->setText(m_lines[size_t(row)].value(ICDummy));
    }
    ui::info("imported.");
}

// ------------------------------------------------------------------ keys

bool frmExcelTempl::eventFilter(QObject* o, QEvent* e)
{
    // Not consumed, so the box still takes the focus in the usual way while its format frame
    // appears.
    if (e->type() == QEvent::FocusIn) {
        if (o == m_master[MInvDate]) frminvdate->show();
        else if (o == m_detail[DExpiry]) fraFor->show();
    } else if (e->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5
               && (o == m_master[MInvDate] || o == m_detail[DExpiry])) {
        // Qt sends this event before it looks for a shortcut. Accepting it makes the key arrive as
        // an ordinary key press, which the F5 branches below then handle.
        e->accept();   // their own F5 below, not the window's Save Template
        return true;
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_F5 && o == m_master[MInvDate]) {
            // The frame must be shown first, because a list inside a hidden frame cannot take the
            // focus.
            frminvdate->show();
            cboinvdate->setFocus();
            return true;
        }
        if (key == Qt::Key_F5 && o == m_detail[DExpiry]) {
            fraFor->show();
            cboformat->setFocus();
            return true;
        }
        if (key == Qt::Key_Escape && o == cboinvdate) {
            frminvdate->hide();
            // The focus goes on to the invoice number and not back to the date box, where the
            // FocusIn branch would show the frame again at once.
            m_master[MInvNo]->setFocus();
            return true;
        }
        if (key == Qt::Key_Escape && o == cboformat) {
            fraFor->hide();
            // Moves on to the quantity for the same reason: returning to the expiry box would
            // reopen its frame.
            m_detail[DQty]->setFocus();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace purchase
