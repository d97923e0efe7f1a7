// The stock journal window's controls and layout.

#include "stock/frmStockJournal.h"

#include "core/ui/FormWidgets.h"
#include "core/ui/Icons.h"
#include "core/ui/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {

using ui::combo;
using ui::dateBox;
using ui::named;

// The width is an upper limit, and 0 sets none. The box has no parent until a layout takes it in.
QLineEdit* box(const char* name, int width = 0)
{
    auto* e = named(new QLineEdit, name);
    if (width) e->setMaximumWidth(width);
    return e;
}

// Draws its cells right-aligned.
class FigureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call fills the option from the cell, its alignment included, so it has to come
        // first; the line after it then overrides whatever alignment the cell carried.
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

// The order matters. The header, totals and buttons are built before buildCharges, which connects
// cmdSub, and before the tab order, which needs its widgets to exist within one window.
void frmStockJournal::buildForm()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addWidget(buildHeader());
    msg = named(new QTableWidget(this), "msg");
    root->addWidget(msg, 1);
    root->addWidget(buildTotals());
    root->addWidget(buildButtons());
    setupGrid();

    // This list and the returns panel are children of the window outside its layout. They float
    // over the other controls, need a size of their own and start hidden.
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->resize(160, 260);
    lstBillNos->hide();

    fraReturnsShow = named(new QGroupBox("Returns", this), "fraReturnsShow");
    auto* rg = new QVBoxLayout(fraReturnsShow);
    lstManufacturer = named(new QListWidget, "lstManufacturer");
    // Each click ticks or unticks one name without touching the others, with no Ctrl key needed.
    lstManufacturer->setSelectionMode(QAbstractItemView::MultiSelection);
    cmdFill = ui::button("cmdFill", "Fill Returns", ui::icon("go-next"));
    rg->addWidget(new QLabel("Manufacturers (none ticked: all)"));
    rg->addWidget(lstManufacturer, 1);
    rg->addWidget(cmdFill);
    fraReturnsShow->resize(280, 320);
    fraReturnsShow->hide();

    buildCharges();

    // Each call places its second widget right after its first, so the chain has to be set from
    // front to back: number, date, party, MOP, tax mode, grid.
    setTabOrder(txtVchNo, dtpVchDate);
    setTabOrder(dtpVchDate, txtParty);
    setTabOrder(txtParty, cboMOP);
    setTabOrder(cboMOP, cboTaxMode);
    setTabOrder(cboTaxMode, msg);
}

// Captions stand in the even grid columns and their fields in the odd ones. A field with a span of
// 3 that starts in column 3 covers columns 3 to 5, which is why the next pair on that row starts
// at 6.
QWidget* frmStockJournal::buildHeader()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    txtVchNo = box("txtVchNo", 110);
    dtpVchDate = dateBox("dtpVchDate");
    txtParty = box("txtParty");
    txtParty->setMinimumWidth(160);
    txtNarration = box("txtNarration");
    cboMOP = combo("cboMOP", {"Cash", "Credit"});
    cboSalesMan = combo("cboSalesMan");
    chkProcessed = named(new QCheckBox("Processed"), "chkProcessed");
    cboreturnType = combo("cboreturnType", {"Saleable", "Non Saleable"});
    // onPartyFocusIn selects an entry by its index, TaxGST, so the order of these texts has to
    // agree with the tax mode constants.
    cboTaxMode = combo("cboTaxMode", taxModeTexts());
    cboTaxType = combo("cboTaxType", {"NONE", "GSTR1 B2C", "GSTR1 B2B", "GSTR1 B2CL", "GSTR1 B2CS", "GSTR1 B2BA",
                                      "GSTR1 B2CLA"});
    cboState = combo("cboState");
    txtpartyGSTN = box("txtpartyGSTN", 170);
    TXTINTERSTATE = named(new QLabel("INTRA STATE"), "TXTINTERSTATE");
    // showOriginalBill finds a stored bill's type here by its wording, ignoring case. An entry
    // that is reworded no longer matches bills saved with the former text, and the box then stays
    // as it was.
    cboBillType = combo("cboBillType", {"Regular Sales", "E commerce", "Export With pay", "Export Withpout Pay",
                                        "Special Economic Zone"});
    txtBillNO = box("txtBillNO", 140);
    txtBillNO->setMinimumWidth(110);
    dtpBillDate = dateBox("dtpBillDate");
    txtBillAmount = box("txtBillAmount", 110);
    cboInvScheme = combo("cboInvScheme", {"INVOICE-DEFAULT", "DOS-PRINT", "FLEXI-PRINT"});
    cboInvScheme->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    // Four rows, so that the header fits a 1024-pixel screen.
    lblVchNo = ui::addPair(g, 0, 0, "Vch &No:", txtVchNo);
    ui::addPair(g, 1, 0, "Date [F10]:", dtpVchDate);
    g->addWidget(chkProcessed, 2, 1);
    lblParty = ui::addPair(g, 0, 2, "Party:", txtParty, 3);
    lblMOP = ui::addPair(g, 1, 2, "MOP:", cboMOP);
    lblSalesMan = ui::addPair(g, 1, 4, "SalesMan:", cboSalesMan);
    ui::addPair(g, 2, 2, "Narration:", txtNarration, 3);
    // The letter after & is the Alt shortcut. The header, totals and buttons use N, X, T, B, O, D,
    // S, P and C once each; a letter used twice would be ambiguous to Qt, so a new caption needs a
    // free one.
    lblTaxMode = ui::addPair(g, 0, 6, "Ta&xMode:", cboTaxMode);
    ui::addPair(g, 1, 6, "Tax&Type:", cboTaxType);
    lblreturnType = ui::addPair(g, 2, 6, "Return Mode:", cboreturnType);
    ui::addPair(g, 0, 8, "Place Of Sale:", cboState);
    ui::addPair(g, 1, 8, "Party GSTIN:", txtpartyGSTN);
    g->addWidget(TXTINTERSTATE, 0, 10);
    ui::addPair(g, 2, 8, "Bill Amount :", txtBillAmount);
    ui::addPair(g, 3, 0, "Bill Type", cboBillType, 3);
    // The bill returned against: reached by Alt+B.
    ui::addPair(g, 3, 4, "&Bill No :", txtBillNO);
    ui::addPair(g, 3, 6, "Bill Date:", dtpBillDate);
    ui::addPair(g, 3, 8, "Invoice Scheme:", cboInvScheme);
    // Spare width goes to column 3, which the party and narration boxes span, so these grow with
    // the window while the other columns keep their size.
    g->setColumnStretch(3, 1);
    return w;
}

QWidget* frmStockJournal::buildTotals()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);
    // These two boxes can be typed in, and GetCarges also writes them from the extra charges. The
    // tax, stock and balance fields below are labels that just show what was worked out.
    txtOtherExp = box("txtOtherExp", 100);
    txtDiscountAmt = box("txtDiscountAmt", 100);
    txtTaxAmount = ui::totalLabel("txtTaxAmount", 90);
    txtCGSTTot = ui::totalLabel("txtCGSTTot", 90);
    txtSGSTTot = ui::totalLabel("txtSGSTTot", 90);
    txtIGSTTOT = ui::totalLabel("txtIGSTTOT", 90);
    txtQOH = ui::totalLabel("txtQOH", 70);
    txtBalance = ui::totalLabel("txtBalance", 120);
    QFont big = txtBalance->font();
    big.setBold(true);
    // Scales the label's own font, so the balance stands out at whatever size is in use: 10 points
    // become 13.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    txtBalance->setFont(big);

    lblOtherExp = ui::addPair(g, 0, 0, "(+)&OtherExpenses:", txtOtherExp);
    lblDiscountAmt = ui::addPair(g, 1, 0, "(-)&Discount:", txtDiscountAmt);
    ui::addPair(g, 0, 2, "CGST Total", txtCGSTTot);
    ui::addPair(g, 1, 2, "SGST Total", txtSGSTTot);
    ui::addPair(g, 0, 4, "IGST Total", txtIGSTTOT);
    ui::addPair(g, 1, 4, "Stock:", txtQOH);
    lblTaxAmount = ui::addPair(g, 0, 6, "Tax Amount:", txtTaxAmount);
    lblBalance = ui::addPair(g, 1, 6, "Bill Amount:", txtBalance);
    lblBalance->setFont(big);
    // Column 8 holds nothing. It takes the spare width so that the totals stay together on the
    // left.
    g->setColumnStretch(8, 1);
    return w;
}

// The icons come from two sources: named ones through ui::icon, and Qt's standard ones through the
// window's current style.
QWidget* frmStockJournal::buildButtons()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    cmdReturnHoldingItems = ui::button("cmdReturnHoldingItems", "Returns", ui::icon("emblem-package"));
    cmdReturnHoldingItems->setToolTip("Goods waiting to go back to their suppliers");
    cmdFillItems = ui::button("cmdFillItems", "Negative", ui::icon("go-last"));
    cmdFillItems->setToolTip("Balance the batches that are below zero");
    cmdSubmitCriteria = ui::button("cmdSubmitCriteria", "&Submit", ui::icon("emblem-default"));
    cmdSubmitCriteria->setToolTip("Work out the totals again");
    cmdSave = ui::button("cmdSave", "Save [F5]", style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdPrint = ui::button("cmdPrint", " &Print [F6]", ui::icon("document-print"));
    cmdPreview = ui::button("cmdPreview", "::", ui::icon("edit-find"));
    cmdPreview->setToolTip("Preview");
    cmdDelete = ui::button("cmdDelete", "Delete [F7]", style()->standardIcon(QStyle::SP_TrashIcon));
    cmdRefresh = ui::button("cmdRefresh", "Refresh [F8]", style()->standardIcon(QStyle::SP_BrowserReload));
    cmdClose = ui::button("cmdClose", "&Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdSub = ui::button("cmdSub", ":: [F12]", ui::icon("accessories-calculator"));
    cmdSub->setToolTip("Extra charges [F12]");
    h->addWidget(cmdReturnHoldingItems);
    h->addWidget(cmdFillItems);
    h->addWidget(cmdSubmitCriteria);
    h->addWidget(cmdSub);
    // The stretch pushes the buttons that follow to the right edge, apart from those that work on
    // the lines.
    h->addStretch(1);
    // The order of this list is the order on screen from left to right.
    for (QPushButton* b : {cmdSave, cmdPrint, cmdPreview, cmdDelete, cmdRefresh, cmdClose}) h->addWidget(b);
    return w;
}

void frmStockJournal::setupGrid()
{
    msg->setColumnCount(ColumnCount);
    // Row 0 is for headings and row 1 for the first line. The grid code relies on this when it
    // turns away rows below 1.
    msg->setRowCount(2);
    msg->horizontalHeader()->hide();
    msg->verticalHeader()->hide();
    // The table's own cell editors are switched off, because the floating editors made below do
    // the editing and the cells are written from code.
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    msg->setWordWrap(false);
    msg->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");

    // A plain line edit despite its name: the item is picked in a separate window, which editorKey
    // opens with the first character typed.
    cbo = named(new QLineEdit(msg->viewport()), "cbo");
    cbobatch = named(new QComboBox(msg->viewport()), "cbobatch");
    cbobatch->setEditable(true);
    cbobatch->setInsertPolicy(QComboBox::NoInsert);
    // The batch list shows each batch's expiry and stock beside its name.
    ui::columnedList(cbobatch);
    // Also a line edit, so it can hold text that is no date. editorKey checks an expiry when Enter
    // is pressed.
    dtpFloat = named(new QLineEdit(msg->viewport()), "dtpFloat");
    dtpFloat->setPlaceholderText("MM/YY");
    dtpFloat->setToolTip("Expiry as MM/YY (03/27 or Mar/27)");
    txtfloat = named(new QLineEdit(msg->viewport()), "txtfloat");
    txtfloat->setAlignment(Qt::AlignRight);
    // Figures stand right-aligned however their cell was written: typed,
    // worked out or loaded.
    auto* figures = new FigureDelegate(msg);
    // The table does not take ownership of a column delegate, so this one has the table as parent
    // and is shared by all the columns listed. A new figure column has to be added here to be
    // right-aligned.
    for (int c : {ColQtyIn, ColQtyOut, ColFree, ColPRate, ColPtr, ColSRate, ColMrp, ColCgstPer, ColCgstAmt,
                  ColSgstPer, ColSgstAmt, ColIgstPer, ColIgstAmt, ColAmount, ColSratePercent, ColTaxable,
                  ColCessAmt, ColCessPer, ColFcPer, ColFcAmt})
        msg->setItemDelegateForColumn(c, figures);
    // Child widgets appear together with their parent unless hidden first. The list type is
    // spelled out because the four pointers are not all of one type, so it could not be deduced.
    for (QWidget* e : std::initializer_list<QWidget*>{cbo, cbobatch, dtpFloat, txtfloat}) e->hide();
}

} // namespace stock
