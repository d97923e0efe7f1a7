// The purchase bill window's controls and layout.

#include "purchase/frmPurchase.h"

#include "core/ui/FormWidgets.h"
#include "core/ui/Twips.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchase {

namespace {

using ui::caption;
using ui::combo;
using ui::dateBox;
using ui::named;

QLabel* totalLabel(const char* name) { return ui::totalLabel(name, 80); }

// A width of 0 leaves the maximum width untouched, so the box stretches with its grid column; any
// other value only caps the width and does not fix it. The box has no parent until a layout takes
// it in.
QLineEdit* box(const char* name, int width = 0)
{
    auto* e = named(new QLineEdit, name);
    if (width) e->setMaximumWidth(width);
    return e;
}

} // namespace

// The order of the calls matters. buildHeader and buildTotals create the controls that the combo
// loop, the tab chain and buildButtons then use, and msg must exist before setupGrid fills it. A
// control moved from one builder to another must still be created before its first use here.
void frmPurchase::buildForm()
{
    // The bill lies in a scroll area: on a small screen (1024x768) every box
    // and button stays reachable and the grid takes what height is left.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = named(new QScrollArea, "scrBill");
    // Without this the page would keep its own preferred size inside the scroll area, and the
    // grid's stretch below would have no spare height to share out.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget;
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addWidget(buildHeader());
    msg = named(new QTableWidget(page), "msg");
    // The grid is the one row with a stretch factor, so all extra height goes to it while the
    // header, totals and buttons keep their natural height.
    root->addWidget(msg, 1);
    root->addWidget(buildTotals());
    root->addWidget(buildButtons());
    // A combo normally asks for room for its longest entry, so one long state name could widen the
    // whole header. With this policy the wanted width comes from a count of characters instead,
    // and longer entries are cut in the closed box.
    for (QComboBox* c : {cboState, cboTaxType, cboBillType, cboOrders, cboTaxMode}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
    }
    // A new bill's own type, "Regular Purchase", shows whole.
    cboBillType->setMinimumContentsLength(12);
    setupGrid();
    // The overlays are made after the scroll area, as its siblings, so they lie above it in the
    // stacking order.
    buildOverlays();

    // Each call puts its second widget right after its first, so the calls must run in chain
    // order: number, bill date, stock date, supplier, payment mode, orders, grid. The narration
    // and the tax boxes are left out of this path.
    setTabOrder(txtVchNo, dtpVchDate);
    setTabOrder(dtpVchDate, dtpStockDate);
    setTabOrder(dtpStockDate, cboParty);
    setTabOrder(cboParty, cboMOP);
    setTabOrder(cboMOP, cboOrders);
    setTabOrder(cboOrders, msg);
}

// Creates the header's controls first and then places them in caption and field pairs, each pair
// taking two grid columns. The supplier and narration fields span three columns (3 to 5), so they
// reach across the space that the orders pair takes in the row between them.
QWidget* frmPurchase::buildHeader()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(3);

    txtVchNo = box("txtVchNo", 160);
    dtpVchDate = dateBox("dtpVchDate");
    dtpStockDate = dateBox("dtpStockDate");
    // Despite its prefix this is a plain line edit; the supplier is chosen in the picker that
    // openSupplierPicker opens, and the name is written back here.
    cboParty = box("cboParty");
    cboParty->setMinimumWidth(160);
    // The positions count: loadChosenOrder selects index 0 for cash and 1 for anything else.
    cboMOP = combo("cboMOP", {"Cash", "Credit"});
    cboTaxMode = combo("cboTaxMode");
    // The entry's index equals the TaxMode value, so index 3 is TaxMode(3). A new mode must extend
    // this bound and keep the numbering without gaps.
    for (int m = 0; m <= 4; ++m) cboTaxMode->addItem(taxModeText(TaxMode(m)));
    cboTaxType = combo("cboTaxType", {"NONE", "GSTR1 B2C", "GSTR1 B2B", "GSTR1 B2CL", "GSTR1 B2CS",
                                      "GSTR1 B2BA", "GSTR1 B2CLA"});
    cboState = combo("cboState");
    txtpartyGSTN = box("txtpartyGSTN", 170);
    cboBillType = combo("cboBillType", {"Regular Purchase", "Import", "Deemed Export",
                                        "Special Economic Zone"});
    cboOrders = combo("cboOrders");
    cboOrders->setEditable(true);
    cboOrders->setMinimumWidth(120);
    txtNarration = box("txtNarration");
    TXTINTERSTATE = named(new QLabel("INTRA STATE"), "TXTINTERSTATE");

    lblVchNo = ui::addPair(g, 0, 0, "Inv. no:", txtVchNo);
    ui::addPair(g, 1, 0, "InvDate [F10]:", dtpVchDate);
    ui::addPair(g, 2, 0, "*StockDate:", dtpStockDate);
    lblParty = ui::addPair(g, 0, 2, "Supplier [F12]:", cboParty, 3);
    ui::addPair(g, 1, 2, "MO&P:", cboMOP);
    lblOrders = ui::addPair(g, 1, 4, "Ord&ers:", cboOrders);
    ui::addPair(g, 2, 2, "Narrat&ion:", txtNarration, 3);
    ui::addPair(g, 0, 6, "Ta&xMode:", cboTaxMode);
    ui::addPair(g, 1, 6, "TaxT&ype:", cboTaxType);
    ui::addPair(g, 2, 6, "Bill Type", cboBillType);
    ui::addPair(g, 0, 8, "Place Of Sale:", cboState);
    ui::addPair(g, 1, 8, "Supplier GSTIN:", txtpartyGSTN);
    g->addWidget(TXTINTERSTATE, 2, 9);
    // Column 5 takes the spare width. It belongs to the supplier, orders and narration fields, so
    // these grow with the window while the others keep their size.
    g->setColumnStretch(5, 1);
    return w;
}

// Besides the totals grid this creates the two tick boxes, the bill amount and its caption, which
// are not placed here: buildButtons puts them in its own row, so it has to run later.
QWidget* frmPurchase::buildTotals()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);

    txtDiscountAmt = box("txtDiscountAmt", 90);
    txtDiscPer = box("txtDiscPer", 60);
    txtOtherExp = box("txtOtherExp", 90);
    txtEntryTax = box("txtEntryTax", 90);
    txtCashDisc = box("txtCashDisc", 90);
    txtCessOnTax = box("txtCessOnTax", 90);
    txtRoundOff = box("txtRoundOff", 90);
    chktaxForFree = named(new QCheckBox("Tax For Free"), "chktaxForFree");
    chkManualTaxEntry = named(new QCheckBox("Manual Tax Entry"), "chkManualTaxEntry");
    txtGrossAmount = totalLabel("txtGrossAmount");
    txtAmount = totalLabel("txtAmount");
    txtItemDisc = totalLabel("txtItemDisc");
    txtTaxableAmt = totalLabel("txtTaxableAmt");
    txtNTaxableAmt = totalLabel("txtNTaxableAmt");
    txtTaxAmount = totalLabel("txtTaxAmount");
    txtCGSTTot = totalLabel("txtCGSTTot");
    txtSGSTTot = totalLabel("txtSGSTTot");
    txtIGSTTOT = totalLabel("txtIGSTTOT");
    txtCessTot = totalLabel("txtCessTot");
    txtNetAmt = totalLabel("txtNetAmt");
    txtQtyTot = totalLabel("txtQtyTot");
    txtSaleAmt = totalLabel("txtSaleAmt");
    txtBalance = totalLabel("txtBalance");
    // The font is a copy, so it has to be set back on the label. The caption gets the same one,
    // which keeps the words and the figure at one size.
    QFont big = txtBalance->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    txtBalance->setFont(big);
    lblBalance = caption("Inv. Amount:");
    lblBalance->setFont(big);

    auto* disc = new QHBoxLayout;
    disc->addWidget(txtDiscPer);
    disc->addWidget(new QLabel("%"));
    disc->addWidget(txtDiscountAmt);
    g->addWidget(caption("Invoice&Discount(-):", txtDiscPer), 0, 0);
    g->addLayout(disc, 0, 1);
    // Caption and box pairs, two grid columns each, four rows, so that the
    // totals fit a 1024-wide screen; the first pair of the first column is the
    // invoice discount above. The ticks and the bill amount sit with the buttons.
    const struct {
        const char* text;
        // A null box marks an empty place. The loop below skips it, which leaves row 0 of the
        // first pair free for the invoice discount.
        QWidget* box;
    } pairs[][4] = {
        {{}, {"(+)Freight:", txtOtherExp}, {"(-) Credit Note:", txtEntryTax}, {"CashDiscount", txtCashDisc}},
        {{"CessAmt", txtCessOnTax}, {"(+/-)Round Off:", txtRoundOff}, {"Qty", txtQtyTot}, {}},
        {{"Gross", txtGrossAmount}, {"Item Disc", txtItemDisc}, {"Amount", txtAmount}, {"Net", txtNetAmt}},
        {{"Taxable", txtTaxableAmt}, {"Non Taxable", txtNTaxableAmt}, {"PurchaseTax", txtTaxAmount},
         {"Bill", txtSaleAmt}},
        {{"CGST Total", txtCGSTTot}, {"SGST Total", txtSGSTTot}, {"IGST Total", txtIGSTTOT}, {"Cess Total", txtCessTot}},
    };
    // The outer index gives the column pair and the inner one the row. "Item Disc" is entry 1 of
    // the third group, so it lands in row 1 with its pair starting at grid column 4.
    int col = 0;
    for (const auto& column : pairs) {
        for (int r = 0; r < 4; ++r)
            if (column[r].box) ui::addPair(g, r, col, column[r].text, column[r].box);
        col += 2;
    }
    // After five groups col is 10, one past the last pair. That empty column takes the spare width
    // and keeps the pairs together at the left.
    g->setColumnStretch(col, 1);
    return w;
}

QWidget* frmPurchase::buildButtons()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    cmdSave = ui::button("cmdSave", "Save [F5]", style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The desktop theme's printer icon is used where there is one; the style's file icon stands in
    // where the theme has none.
    cmdPrint = ui::button("cmdPrint", " Print [F6]", QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_FileIcon)));
    cmdCancel = ui::button("cmdCancel", "Delete [F7]", style()->standardIcon(QStyle::SP_TrashIcon));
    cmdREfresh = ui::button("cmdREfresh", "Refresh [F8]", style()->standardIcon(QStyle::SP_BrowserReload));
    cmdClose = ui::button("cmdClose", "&Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    h->addWidget(chktaxForFree);
    h->addWidget(chkManualTaxEntry);
    h->addSpacing(12);
    h->addWidget(lblBalance);
    h->addWidget(txtBalance);
    // The stretch holds the ticks and the bill amount at the left and pushes the buttons to the
    // right edge.
    h->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdPrint, cmdCancel, cmdREfresh, cmdClose}) h->addWidget(b);
    return w;
}

// Row 0 is an ordinary table row that carries the headings, so bill lines start at row 1. That is
// why the grid's handlers turn away any row below 1.
void frmPurchase::setupGrid()
{
    msg->setColumnCount(ColCount);
    // One row for the headings and one for the first line.
    msg->setRowCount(2);
    msg->horizontalHeader()->hide();
    msg->verticalHeader()->hide();
    // The table's own editing is off because cells are edited through the floating editors created
    // further down.
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    msg->setToolTip("Enter Batch as * for hiding expiry from sales bill");
    for (int c = 0; c < ColCount; ++c) {
        auto* it = new QTableWidgetItem(columnHeading(c));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        msg->setItem(0, c, it);
    }
    for (int c = 1; c < ColCount; ++c)
        if (c != ColItemCode && c != ColInvDisc) ui::setColumnTwips(msg, c, 1000);
    // The line number takes three digits' room; the item's name and figures the rest.
    ui::setColumnTwips(msg, ColSlNo, 500);
    ui::setColumnTwips(msg, ColItemName, 2400);
    ui::setColumnTwips(msg, ColExpiry, 1300);
    // No heading is cut off: a column is at least as wide as its bold heading.
    QFont bold = msg->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Takes the larger of the present width and the bold heading plus 12 pixels: a column of 60
    // with a heading of 70 becomes 82. Hidden columns report a width of 0 and are passed over.
    for (int c = 0; c < ColCount; ++c)
        if (msg->columnWidth(c) > 0)
            msg->setColumnWidth(c, std::max(msg->columnWidth(c), fm.horizontalAdvance(columnHeading(c)) + 12));
    msg->setWordWrap(false);
    msg->setColumnHidden(ColMfgDate, true);

    // The editors are children of the viewport, not of the table, so a cell's rectangle can be
    // used for them as it is and they are clipped to the cell area.
    cbo = named(new QLineEdit(msg->viewport()), "cbo");
    cboSubFloat = named(new QComboBox(msg->viewport()), "cboSubFloat");
    cboSubFloat->setEditable(true);
    // Enter must not add typed text to the list; a new batch number simply stays in the edit
    // field.
    cboSubFloat->setInsertPolicy(QComboBox::NoInsert);
    // Expiry is typed as printed on the strip: 03/27 or Mar/27 (a full date is
    // read too); the cell shows the month with its full year.
    dtpFloat = named(new QLineEdit(msg->viewport()), "dtpFloat");
    dtpFloat->setPlaceholderText("MM/YY");
    dtpFloat->setToolTip("Expiry as MM/YY (03/27 or Mar/27)");
    txtfloat = named(new QLineEdit(msg->viewport()), "txtfloat");
    cboFloatRateInc = named(new QComboBox(msg->viewport()), "cboFloatRateInc");
    // The same two words are written to the cells by onBatchChosen and loadChosenOrder, so a
    // change here has to be made there too.
    cboFloatRateInc->addItems({"NO", "YES"});
    // The list type is spelled out because the pointers are of different classes and no common
    // type could be deduced.
    for (QWidget* e : std::initializer_list<QWidget*>{cbo, cboSubFloat, dtpFloat, txtfloat, cboFloatRateInc})
        e->hide();
}

// These panels belong to the window and to no layout, so they float over the bill and need their
// size and place set by hand. FillBillList and showHistory position theirs just before showing
// them.
void frmPurchase::buildOverlays()
{
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->resize(200, 260);
    lstBillNos->hide();

    msgMargin = named(new QTableWidget(this), "msgMargin");
    msgMargin->setColumnCount(8);
    // showHistory fills the cells by position, so a column added here needs its value at the same
    // place there.
    msgMargin->setHorizontalHeaderLabels(
        {"Supplier", "Invoice No", "Batch No", "Prate", "MRP", "SRate", "Margin", "Margin %"});
    msgMargin->verticalHeader()->hide();
    msgMargin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on the history must not take the keyboard away from the cell being edited.
    msgMargin->setFocusPolicy(Qt::NoFocus);
    msgMargin->hide();

    fraPTR = named(new QGroupBox("Change Srate /PTR", this), "fraPTR");
    auto* g = new QGridLayout(fraPTR);
    txtptrPercentage = box("txtptrPercentage", 80);
    auto* change = named(new QPushButton("Change PTR"), "cmdChangePTR");
    auto* hide = named(new QPushButton("x"), "cmdHidePTR");
    hide->setToolTip("Close");
    g->addWidget(caption("SRate % (Applied on PTR):", txtptrPercentage), 0, 0);
    g->addWidget(txtptrPercentage, 0, 1);
    g->addWidget(change, 1, 0);
    g->addWidget(hide, 1, 1);
    connect(hide, &QPushButton::clicked, fraPTR, &QWidget::hide);
    // No layout sizes this panel, so it is fitted to its contents once they are in place.
    fraPTR->adjustSize();
    fraPTR->hide();
}

} // namespace purchase
