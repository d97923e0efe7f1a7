// The sales bill window's controls and layout.

#include "sales/frmOlvoSales.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Twips.h"
#include "sales/SalesColumns.h"
#include "sales/SalesTaxBaseColumn.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace sales {

namespace {

using ui::caption;
using ui::combo;
using ui::named;

// The figure labels share one least width, so the figure columns do not start out narrower than
// kFigureWidth.
QLabel* totalLabel(const char* name) { return ui::totalLabel(name, kFigureWidth); }

// A width of 0 leaves the box's least width to Qt and the layout.
QLineEdit* box(const char* name, int width = 0)
{
    auto* e = named(new QLineEdit, name);
    if (width) e->setMinimumWidth(width);
    return e;
}

} // namespace

// Builds the four sections into the scrolled page, then the overlays, then the Tab order. The
// sections come first because the combo settings and setTabOrder use controls that exist only once
// the build methods have run.
void frmOlvoSales::buildForm()
{
    // The bill lies in a scroll area: on a small screen (1024x768) every box
    // and button stays reachable and the grid takes what height is left.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = named(new QScrollArea, "scrBill");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page itself is no stop of the Tab key: Tab from the last button goes
    // on to the first box, not to a focus nobody sees.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* page = new QWidget;
    scroll->setWidget(page);
    outer->addWidget(scroll);
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(4);
    root->addWidget(buildHeader());
    // The stretch of 1 is the only one in this column, so spare height goes to the grid while the
    // other sections keep theirs.
    root->addWidget(buildGrid(), 1);
    root->addWidget(buildTotals());
    root->addWidget(buildButtons());
    // The lists of the header take the width they are given, not that of their
    // longest entry.
    for (QComboBox* c : {cboState, cboTaxType, cboBillType, cboSalesMan, cboPriceList, cboOrders, cboTaxMode}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(7);
    }
    // A new bill's own type, "Regular Sales", shows whole.
    cboBillType->setMinimumContentsLength(9);
    resize(1100, 660);
    // The overlays are children of the window and are made after the scroll area, which stacks
    // them above it. Built earlier they would lie behind the bill.
    buildOverlays();

    // Each call puts its second widget right after its first, so the calls form one chain and must
    // stay in this order. To insert a box, say between txtParty and txtAddress, replace that pair
    // by two: txtParty to the new box, and the new box to txtAddress.
    setTabOrder(dtpVchDate, txtParty);
    setTabOrder(txtParty, txtAddress);
    setTabOrder(txtAddress, cboSalesMan);
    setTabOrder(cboSalesMan, cboMOP);
    setTabOrder(cboMOP, cboTaxMode);
    setTabOrder(cboTaxMode, cboState);
    setTabOrder(cboState, txtpartyGSTN);
    setTabOrder(txtpartyGSTN, cboTaxType);
    setTabOrder(cboTaxType, cboBillType);
    setTabOrder(cboBillType, cboPriceList);
    setTabOrder(cboPriceList, cboOrders);
    setTabOrder(cboOrders, lstDeliveryNote);
    setTabOrder(lstDeliveryNote, cmdFill);
    setTabOrder(cmdFill, txtNarration);
    setTabOrder(txtNarration, chkPetty);
    setTabOrder(chkPetty, chkAllBatch);
    setTabOrder(chkAllBatch, msg);
    setTabOrder(msg, txtDiscPer);
    setTabOrder(txtDiscPer, txtDiscountAmt);
    setTabOrder(txtDiscountAmt, txtCashDiscPer);
    setTabOrder(txtCashDiscPer, txtCashDisc);
    setTabOrder(txtCashDisc, txtOtherExp);
    setTabOrder(txtOtherExp, txtRoundOff);
    setTabOrder(txtRoundOff, txtCreditNote);
    setTabOrder(txtCreditNote, cmdSave);
}

// Lays the header out on ten grid columns, mostly captions in the even ones and controls in the
// odd ones. TaxType is shifted by one column, since TXTINTERSTATE takes column 6 of its row.
QWidget* frmOlvoSales::buildHeader()
{
    auto* w = named(new QWidget, "fraHeader");
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);

    txtVchNo = box("txtVchNo", 80);
    dtpVchDate = named(new QDateEdit, "dtpVchDate");
    dtpVchDate->setDisplayFormat("dd-MMM-yyyy");
    dtpVchDate->setCalendarPopup(true);
    txtParty = box("txtParty", 160);
    txtAddress = named(new QPlainTextEdit, "txtAddress");
    // Tab leaves the address for the next box; by default a plain text edit would take it as a
    // character and the Tab order would stop here.
    txtAddress->setTabChangesFocus(true);
    txtAddress->setMaximumHeight(62);
    mdlControlManager::SetMaxLines(txtAddress, 4);
    txtpartyGSTN = box("txtpartyGSTN");
    cboState = combo("cboState");
    TXTINTERSTATE = named(new QLabel("INTRA STATE"), "TXTINTERSTATE");
    cboTaxType = combo("cboTaxType", {"NONE", "GSTR1 B2C", "GSTR1 B2B", "GSTR1 B2CL", "GSTR1 B2CS",
                                      "GSTR1 B2BA", "GSTR1 B2CLA"});
    cboBillType = combo("cboBillType", {"Regular Sales", "E commerce", "Export With pay",
                                        "Export Withpout Pay", "Special Economic Zone"});
    cboMOP = combo("cboMOP", {"Cash", "Credit"});
    cboTaxMode = combo("cboTaxMode", {"<None>", "VAT", "TaxOnMRP", "CST", "GST"});
    cboSalesMan = combo("cboSalesMan");
    // The list is editable so that a name can be typed, while NoInsert keeps the typed text from
    // becoming a new entry when Enter is pressed.
    cboSalesMan->setEditable(true);
    cboSalesMan->setInsertPolicy(QComboBox::NoInsert);
    cboPriceList = combo("cboPriceList");
    cboOrders = combo("cboOrders");
    lblDeliveryNote = caption("DeliveryNote:");
    lstDeliveryNote = named(new QListWidget, "lstDeliveryNote");
    {
        // Three notes show whole ("17 - 25 / 12 / 2026" and its tick box).
        const QFontMetrics fm(lstDeliveryNote->font());
        const int frame = 2 * lstDeliveryNote->frameWidth() + 4;
        // Three rows of text height plus 4 each, and the frame. With a font 15 high and a frame
        // width of 1, frame is 6 and the list is 3 * 19 + 6 = 63 pixels high.
        lstDeliveryNote->setFixedHeight(3 * (fm.height() + 4) + frame);
        lstDeliveryNote->setMinimumWidth(fm.horizontalAdvance("9999 - 30 / 12 / 2026") + 48 + frame);
        lstDeliveryNote->setToolTip("Space ticks a note; its lines make the bill. Enter or F8: on to the lines");
    }
    cmdFill = named(new QPushButton("Fill [F8]"), "cmdFill");
    cmdFill->setToolTip("The customer's delivery notes not yet billed [F8]");
    txtportCode = box("txtportCode");
    txtShippingBillNo = box("txtShippingBillNo");
    txtShippingBillDate = box("txtShippingBillDate");
    txtNarration = box("txtNarration", 160);
    txtNarration->setFrame(false);
    // Its key is Shift+F11 (Alt+P is Print's, F11 the refresh).
    chkPetty = named(new QCheckBox("Completed"), "chkPetty");
    chkPetty->setToolTip("Enable Petty Bill [Shift+F11]");
    chkAllBatch = named(new QCheckBox("Show &Batch"), "chkAllBatch");
    lblCaption = named(new QLabel, "lblCaption");
    lblDlNos = named(new QLabel, "lblDlNos");
    lblVchNo = ui::addPair(g, 0, 0, "In&v No:", txtVchNo);
    ui::addPair(g, 0, 2, "Date[F10]:", dtpVchDate);
    ui::addPair(g, 0, 4, "MO&P:", cboMOP);
    ui::addPair(g, 0, 6, "Ta&xMode:", cboTaxMode);
    ui::addPair(g, 0, 8, "Price List:", cboPriceList);
    lblParty = ui::addPair(g, 1, 0, "Customer [F12]", txtParty, 3);
    ui::addPair(g, 1, 4, "Place Of Sale:", cboState);
    g->addWidget(TXTINTERSTATE, 1, 6);
    ui::addPair(g, 1, 7, "TaxT&ype:", cboTaxType, 2);
    // The address covers rows 2 and 3 in columns 1 to 3, which is why the other entries of those
    // rows start at column 4.
    g->addWidget(txtAddress, 2, 1, 2, 3);
    ui::addPair(g, 2, 4, "Party GSTIN:", txtpartyGSTN);
    ui::addPair(g, 2, 6, "Bill Type", cboBillType);
    ui::addPair(g, 2, 8, "&Sales Staff:", cboSalesMan);
    lblOrders = ui::addPair(g, 3, 4, "Ord&ers:", cboOrders);
    {
        // The notes' caption and "Fill" over their list, across the last four
        // columns: the bill keeps to a 1024-pixel screen with the notes on.
        auto* notes = new QVBoxLayout;
        notes->setContentsMargins(0, 0, 0, 0);
        notes->setSpacing(2);
        auto* top = new QHBoxLayout;
        top->addWidget(lblDeliveryNote);
        top->addWidget(cmdFill);
        top->addStretch(1);
        top->addWidget(lblDlNos);
        notes->addLayout(top);
        notes->addWidget(lstDeliveryNote);
        // Row 3, columns 6 to 9: the orders box ends at column 5, so the two stand side by side.
        g->addLayout(notes, 3, 6, 1, 4);
    }
    ui::addPair(g, 4, 0, "Narrat&ion:", txtNarration, 3);
    // The export captions are the longest of their columns: they wrap rather
    // than widen the bill beyond a 1024x768 screen. Their height is their
    // own: the bill's scroll area then sizes the bill by its least height,
    // not by the height it would like.
    for (QLabel* l : {ui::addPair(g, 4, 4, "PORT Code:", txtportCode),
                      ui::addPair(g, 4, 6, "Shipping Bill No", txtShippingBillNo),
                      ui::addPair(g, 4, 8, "Shipping Bill Date", txtShippingBillDate)}) {
        // Wrapping makes a QLabel's height depend on its width and sets that flag in its size
        // policy. The policy must therefore be changed after this call, or the flag would come
        // back.
        l->setWordWrap(true);
        QSizePolicy p = l->sizePolicy();
        p.setHeightForWidth(false);
        l->setSizePolicy(p);
        // With height-for-width off the layout no longer reserves room for a wrapped second line,
        // so it is reserved here: a line spacing of 16 gives 32 pixels.
        l->setMinimumHeight(2 * l->fontMetrics().lineSpacing());
    }
    const int r = 5;
    g->addWidget(chkPetty, r, 1);
    g->addWidget(chkAllBatch, r, 2);
    g->addWidget(lblCaption, r, 3, 1, 3);
    // Only the control columns share the spare width; the caption columns stay as wide as their
    // texts.
    for (int c : {1, 3, 5, 7, 9}) g->setColumnStretch(c, 1);
    return w;
}

// Builds the line grid and its three cell editors. The editors are single widgets shared by all
// rows, not one per cell; applyEditorMap later says which column uses which.
QWidget* frmOlvoSales::buildGrid()
{
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* top = new QHBoxLayout;
    top->addWidget(caption("Item Details [F9]:"));
    top->addStretch(1);
    lblQty = named(new QLabel, "lblQty");
    top->addWidget(lblQty);
    v->addLayout(top);

    msg = named(new QTableWidget, "msg");
    QFont f = msg->font();
    f.setBold(true);
    msg->setFont(f);
    // The table's own headers are hidden because setupGridColumns writes the headings into row 0.
    // Code that walks the bill's lines has to start below that row.
    msg->horizontalHeader()->hide();
    msg->verticalHeader()->hide();
    msg->setSelectionMode(QAbstractItemView::NoSelection);
    v->addWidget(msg, 1);
    v->addWidget(new QLabel(
        "Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKey"));

    cbo = named(new QLineEdit, "cbo");
    cboSubFloat = named(new QComboBox, "cboSubFloat");
    cboSubFloat->setEditable(true);
    cboSubFloat->setInsertPolicy(QComboBox::NoInsert);
    // The batch list shows each batch's expiry and stock beside its name.
    ui::columnedList(cboSubFloat);
    txtfloat = named(new QLineEdit, "txtfloat");
    // Every column this editor serves holds a number: letters are not taken.
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    for (QWidget* e : {static_cast<QWidget*>(cbo), static_cast<QWidget*>(cboSubFloat),
                       static_cast<QWidget*>(txtfloat)}) {
        // The viewport becomes the editors' parent and so their owner. Cell rectangles are given
        // in viewport coordinates, so an editor can be placed on a cell without conversion, and it
        // is clipped at the grid's edge.
        e->setParent(msg->viewport());
        // An explicit hide is needed: a child that was never hidden would appear together with the
        // window.
        e->hide();
    }
    setupGridColumns();
    return w;
}

// Leaves the grid with its heading row and no bill lines. The column and row counts are set first,
// as an item can only be put into a cell that exists.
void frmOlvoSales::setupGridColumns()
{
    msg->setColumnCount(ColCount);
    msg->setRowCount(1);
    for (int c = 0; c < ColCount; ++c) {
        msg->setItem(0, c, new QTableWidgetItem(columnHeading(c)));
        const int tw = columnDefaultWidth(c);
        // A negative default width means that none is given: the column keeps the width the table
        // itself gave it.
        if (tw >= 0) ui::setColumnTwips(msg, c, tw);
    }
    showTaxBaseInTaxableColumn(msg);
}

// Builds the area below the lines on one grid: typed boxes in columns 0 to 2, figures in 3 to 8,
// the tax split in 9, and the credit note with the payable amount in row 5.
QWidget* frmOlvoSales::buildTotals()
{
    auto* w = named(new QWidget, "fraTotals");
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(2);

    txtGrossAmount = totalLabel("txtGrossAmount");
    txtItemDisc = totalLabel("txtItemDisc");
    txtAmount = totalLabel("txtAmount");
    txtAmount->setToolTip("GrossAmount- ItemDiscount");
    txtTaxableAmt = totalLabel("txtTaxableAmt");
    txtNTaxableAmt = totalLabel("txtNTaxableAmt");
    txtFreeGoods = totalLabel("txtFreeGoods");
    txtFreeGoods->setToolTip("Free goods the tax is charged on besides TaxableAmt");
    txtTaxAmount = totalLabel("txtTaxAmount");
    txtCessOnTax = totalLabel("txtCessOnTax");
    lblCessOnTax = named(new QLabel("0"), "lblCessOnTax");
    txtFloodCessTot = totalLabel("txtFloodCessTot");
    txtCGSTTot = totalLabel("txtCGSTTot");
    txtSGSTTot = totalLabel("txtSGSTTot");
    txtIGSTTOT = totalLabel("txtIGSTTOT");
    txtNetAmt = totalLabel("txtNetAmt");
    // The names and captions cross here: txtBalance is shown as "BillAmt:" and is the figure a
    // credit note is held against, while txtBillAmount is shown as "PayableAmt:". Take care not to
    // swap them.
    txtBalance = totalLabel("txtBalance");
    QFont big = txtBalance->font();
    big.setBold(true);
    // Both main amounts use this font, scaled from the label's own size: 10 points become 14.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    txtBalance->setFont(big);
    txtBillAmount = totalLabel("txtBillAmount");
    txtBillAmount->setFont(big);
    txtTotQty = totalLabel("txtTotQty");
    lblTaxSplit = named(new QLabel, "lblTaxSplit");
    lblTaxSplit->setFont(QFont("Monospace"));
    lblTaxSplit->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblBalanceInfo = named(new QLabel, "lblBalanceInfo");

    txtDiscPer = box("txtDiscPer", 60);
    txtDiscountAmt = box("txtDiscountAmt", 80);
    txtCashDiscPer = box("txtCashDiscPer", 60);
    txtCashDisc = box("txtCashDisc", 80);
    const QString cdTip = "Roundoff is External and wil not affect any where exept Bill PrintOut...";
    txtCashDiscPer->setToolTip(cdTip);
    txtCashDisc->setToolTip(cdTip);
    txtOtherExp = box("txtOtherExp", 80);
    txtRoundOff = box("txtRoundOff", 80);
    lblRoundOff = caption("Round O&ff:", txtRoundOff);
    lblRoundOff->setObjectName("lblRoundOff");
    txtCreditNote = box("txtCreditNote", 80);
    // These are the boxes the user types into. They share right alignment and the numeric key
    // filter, so a new amount box belongs in this list too.
    for (QLineEdit* e : {txtDiscPer, txtDiscountAmt, txtCashDiscPer, txtCashDisc, txtOtherExp,
                         txtRoundOff, txtCreditNote}) {
        e->setAlignment(Qt::AlignRight);
        mdlControlManager::SetKeyFilter(e, mdlControlManager::KeyFilter::Numeric);
    }
    // The loop has just given the round-off box the numeric filter with the others. This call
    // lifts it for that box alone and must stay after the loop.
    mdlControlManager::SetKeyFilter(txtRoundOff, mdlControlManager::KeyFilter::None);

    g->addWidget(caption("Invoice&Discount(-):", txtDiscPer), 0, 0);
    g->addWidget(txtDiscPer, 0, 1);
    g->addWidget(txtDiscountAmt, 0, 2);
    // Every letter of these captions is taken by the main window's menus or
    // by another box of the bill: each names a free letter of its own.
    ui::addPair(g, 1, 0, "CD% (&G):", txtCashDiscPer);
    ui::addPair(g, 2, 0, "CashDiscount (&K):", txtCashDisc, 2);
    ui::addPair(g, 3, 0, "Expense(+) (&J):", txtOtherExp, 2);
    g->addWidget(lblRoundOff, 4, 0);
    g->addWidget(txtRoundOff, 4, 1, 1, 2);
    // The figures: caption and value pairs, two grid columns each, from column 3.
    const struct {
        const char* text;
        QLabel* value;
    } figures[][5] = {
        {{"GrossAmount:", txtGrossAmount}, {"Item Discount:", txtItemDisc}, {"Amount:", txtAmount},
         {"Net Amount", txtNetAmt}, {"BillAmt:", txtBalance}},
        {{"TaxableAmt:", txtTaxableAmt}, {"NonTaxAmt:", txtNTaxableAmt}, {"SalesTax :", txtTaxAmount},
         {"Cess On Tax :", txtCessOnTax}, {"Qty:", txtTotQty}},
        {{"CGST Total", txtCGSTTot}, {"SGST Total", txtSGSTTot}, {"IGST Total", txtIGSTTOT},
         {"FC Total", txtFloodCessTot}, {"Free Goods Taxed:", txtFreeGoods}},
    };
    // Columns 0 to 2 belong to the typed boxes, so the figures start at 3 and move on by two for
    // each group. "Qty:", the last of the second group, lands in row 4 with its caption in column
    // 5 and its value in column 6.
    int col = 3;
    for (const auto& column : figures) {
        // The 5 matches the inner size of the table above. A sixth figure in a group would fall
        // into row 5, which the credit note and the payable amount occupy. An entry left out of a
        // group has a null value and leaves its cells empty.
        for (int r = 0; r < 5; ++r)
            if (column[r].value) {
                g->addWidget(caption(column[r].text), r, col);
                g->addWidget(column[r].value, r, col + 1);
            }
        col += 2;
    }
    // The tax split scrolls within the width it is given on a small screen.
    auto* splitArea = named(new QScrollArea, "scrTaxSplit");
    splitArea->setWidget(lblTaxSplit);
    splitArea->setWidgetResizable(true);
    splitArea->setFrameShape(QFrame::NoFrame);
    splitArea->setMinimumWidth(40);
    // Takes column 9 beside all five rows of figures, the first column free after the last group's
    // values in column 8.
    g->addWidget(splitArea, 0, 9, 5, 1);
    g->addWidget(lblCessOnTax, 5, 9);
    const int r = 5;
    auto* cn = named(new QGroupBox("Credit Note"), "fraCreditNoteBox");
    auto* cnl = new QHBoxLayout(cn);
    cnl->setContentsMargins(4, 2, 4, 2);
    cnl->addWidget(caption("Credit Note (&Q):", txtCreditNote));
    cnl->addWidget(txtCreditNote);
    g->addWidget(cn, r, 0, 1, 3);
    g->addWidget(caption("PayableAmt:"), r, 3);
    g->addWidget(txtBillAmount, r, 4);
    g->addWidget(lblBalanceInfo, r, 5, 1, 4);
    // The tax split alone takes the spare width; the boxes and figures keep theirs when the window
    // is widened.
    g->setColumnStretch(9, 1);
    return w;
}

// The settings button stands alone on the left, and the stretch after it pushes the others to the
// right edge.
QWidget* frmOlvoSales::buildButtons()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    cmdSave = ui::button("cmdSave", "Save [F5]", style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdPrint = ui::button("cmdPrint", " Print [F6]", style()->standardIcon(QStyle::SP_FileIcon));
    cmdCancel = ui::button("cmdCancel", "Cancel [F7]", style()->standardIcon(QStyle::SP_DialogCancelButton));
    cmdRefresh = ui::button("cmdRefresh", "Refresh [F11]", style()->standardIcon(QStyle::SP_BrowserReload));
    cmdClose = ui::button("cmdClose", "&Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    // This is a dynamic property: QPushButton has none of that name, so Qt merely stores it. It
    // has an effect only where code asks for it by exactly this name.
    cmdClose->setProperty("causesValidation", false);
    cmdSettings = named(new QPushButton, "cmdSettings");
    cmdSettings->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    cmdSettings->setFlat(true);
    cmdSettings->setToolTip("Print settings");
    cmdToExcel = ui::button("cmdToExcel", "ToExcel", style()->standardIcon(QStyle::SP_DialogSaveButton));
    h->addWidget(cmdSettings);
    h->addStretch(1);
    // The order of this list is the order of the buttons on screen, from left to right.
    for (QPushButton* b : {cmdSave, cmdPrint, cmdCancel, cmdRefresh, cmdToExcel, cmdClose}) h->addWidget(b);
    return w;
}

// Builds the panels that float over the bill. Their parent is the window and no layout holds them,
// so they do not scroll with the page, and each needs its size and place set by code. All start
// hidden, or they would appear with the window.
void frmOlvoSales::buildOverlays()
{
    // The day's bill list, drawn over the header.
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->hide();

    // Previous customer rates.
    fraItemRates = named(new QGroupBox("Previous Customer Rates:", this), "fraItemRates");
    auto* ir = new QVBoxLayout(fraItemRates);
    msgMargin = named(new QTableWidget, "msgMargin");
    msgMargin->verticalHeader()->hide();
    msgMargin->horizontalHeader()->hide();
    msgMargin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ir->addWidget(msgMargin);
    fraItemRates->resize(560, 160);
    fraItemRates->hide();

    // Sales-rate fixing tool.
    fraRateFixer = named(new QGroupBox("S.Rate Fixing Tool", this), "fraRateFixer");
    auto* rf = new QGridLayout(fraRateFixer);
    txtPtr = box("txtPtr", 70);
    txtprofitper = box("txtprofitper", 70);
    txtSrate = box("txtSrate", 70);
    txtIProfitPer = named(new QLabel, "txtIProfitPer");
    cmdOkSalesFixing = named(new QPushButton("OK"), "cmdOkSalesFixing");
    cmdCancelPriceFixing = named(new QPushButton("Cancel"), "cmdCancelPriceFixing");
    // One label serves as heading for all three boxes, its words set apart by blanks. Changing the
    // boxes' order or widths means changing this text as well.
    rf->addWidget(new QLabel("PTR                      Profit %            SRate"), 0, 0, 1, 3);
    rf->addWidget(txtPtr, 1, 0);
    rf->addWidget(txtprofitper, 1, 1);
    rf->addWidget(txtSrate, 1, 2);
    rf->addWidget(new QLabel("Profit %"), 2, 0);
    rf->addWidget(txtIProfitPer, 2, 1);
    rf->addWidget(cmdOkSalesFixing, 3, 1);
    rf->addWidget(cmdCancelPriceFixing, 3, 2);
    // No layout sizes the frame from outside, so it takes its size from its contents here, once
    // the last of them has been added.
    fraRateFixer->adjustSize();
    fraRateFixer->hide();

    // The credit-note frame (shown only by ShowCreditNote).
    // It stands over the bill's boxes: drawn whole, with its own background,
    // and wide enough for every column (number, date, kind, amount, what is
    // left) without scrolling.
    fraCreditNote = named(new QGroupBox("Credit Note", this), "fraCreditNote");
    fraCreditNote->setAutoFillBackground(true);
    fraCreditNote->setBackgroundRole(QPalette::Window);
    auto* cn = new QGridLayout(fraCreditNote);
    lsvAccounts = named(new QTreeWidget, "lsvAccounts");
    lsvAccounts->setRootIsDecorated(false);
    // ShowCreditNote holds the same five headings and fills its rows in this order. A new column
    // has to be added here, there and in the sample texts that set the frame's width.
    lsvAccounts->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Date"), QStringLiteral("Kind"),
                                  QStringLiteral("Amount"), QStringLiteral("Left")});
    // Without this the last column would stretch over the remaining width instead of fitting its
    // amounts.
    lsvAccounts->header()->setStretchLastSection(false);
    lsvAccounts->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lblAccBAlance = named(new QLabel, "lblAccBAlance");
    cmdAdd = named(new QPushButton("Add"), "cmdAdd");
    cn->addWidget(lsvAccounts, 0, 0, 1, 3);
    cn->addWidget(new QLabel("Cr"), 1, 0);
    cn->addWidget(lblAccBAlance, 1, 1);
    cn->addWidget(cmdAdd, 1, 2);
    {
        // The widest a row's texts come: a long note number, a date, the
        // kind, two amounts in crores.
        const QFontMetrics fm(lsvAccounts->font());
        // Each column gets the width of two letters M beyond its text, as room for the cell's
        // margins.
        const int pad = 2 * fm.horizontalAdvance(QLatin1Char('M'));
        int wide = 0;
        for (const char* t : {"SR/9999999", "28-Sep-2026", "Sales Return", "99,99,99,999.00", "99,99,99,999.00"})
            wide += fm.horizontalAdvance(QLatin1String(t)) + pad;
        // Room for the vertical scroll bar is always counted, so that a long list of notes does
        // not push the columns into sideways scrolling.
        wide += lsvAccounts->verticalScrollBar()->sizeHint().width() + 2 * lsvAccounts->frameWidth();
        const QMargins m = cn->contentsMargins();
        // With samples and padding of 570, a scroll bar of 17, a frame of 2 and margins of 9 on
        // each side, the width is 589 + 18 + 8 = 615. The 360 only counts with a very small font.
        fraCreditNote->resize(std::max(360, wide + m.left() + m.right() + 8), 220);
    }
    fraCreditNote->hide();

    // Print settings.
    picSettings = named(new QFrame(this), "picSettings");
    picSettings->setFrameShape(QFrame::StyledPanel);
    picSettings->setAutoFillBackground(true);
    auto* ps = new QGridLayout(picSettings);
    chkPrintPriview = named(new QCheckBox("Preview"), "chkPrintPriview");
    chkAutoPrint = named(new QCheckBox("Auto Print "), "chkAutoPrint");
    chkPRintConfirmation = named(new QCheckBox("Print Confirmation"), "chkPRintConfirmation");
    auto* preview = named(new QPushButton("Print Preview"), "cmdPrintPreview");
    // The button is held by a local pointer only, so its click is connected here, while the
    // pointer is at hand. Elsewhere it can be found by its object name.
    connect(preview, &QPushButton::clicked, this, [this] { cmdPrintPreview_Click(); });
    cboInvScheme = named(new QComboBox, "cboInvScheme");
    // Each scheme carries a 1 or a 0 as its item data beside the name. A scheme added without one
    // would return an invalid value from currentData.
    cboInvScheme->addItem("RETAIL-FAST", 1);
    cboInvScheme->addItem("WHOLESALE-FAST", 1);
    cboInvScheme->addItem("RETAIL-WINDOWS", 0);
    cboInvScheme->addItem("WHOLESALE-WINDOWS", 0);
    cboInvScheme->addItem("INVOICE-DEFAULT", 0);
    ps->addWidget(chkPrintPriview, 0, 0);
    ps->addWidget(chkAutoPrint, 0, 1);
    ps->addWidget(chkPRintConfirmation, 0, 2);
    ps->addWidget(preview, 0, 3);
    ps->addWidget(new QLabel("Invoice Scheme:"), 1, 0);
    ps->addWidget(cboInvScheme, 1, 1, 1, 3);
    picSettings->adjustSize();
    picSettings->hide();
}

// Remembers the chosen entries, fills the lists again and looks the choices up by their data. With
// keep false nothing is looked up: payment goes to the first entry, the salesman to none and the
// price list to "<None>".
void frmOlvoSales::refreshLists(bool keep)
{
    using mdlControlManager::FillList;
    // A bill on show keeps its mode of payment, salesman and price list: the
    // lists are read again (another station may have added to them) and the
    // chosen entries chosen again.
    const bool salesManChosen = keep && cboSalesMan->currentIndex() >= 0;
    const QVariant salesMan = cboSalesMan->currentData();
    // Index 0 is "<None>", so only a higher index is a real price list. Otherwise the value stays
    // invalid, which below means that there is nothing to look for.
    const QVariant priceList = keep && cboPriceList->currentIndex() > 0 ? cboPriceList->currentData() : QVariant();
    try { FillList(cboSalesMan, "SELECT DISTINCT Empid, EmpCode FROM tblEmployeeMaster ORDER BY EmpCode"); }
    catch (...) {}
    // The salesman is found by id, not by row: a new code sorted in ahead of him moves him from
    // row 2 to row 3, say. If his id is gone, findData gives -1 and no one is chosen.
    cboSalesMan->setCurrentIndex(salesManChosen ? cboSalesMan->findData(salesMan) : -1);
    // This method runs on every refresh, so the entry is added only when it is not there yet;
    // otherwise the schemes would gain a copy each time.
    if (cboInvScheme->findText("PrintDesigner") < 0) cboInvScheme->addItem("PrintDesigner", 1);
    if (!keep) cboMOP->setCurrentIndex(0);
    try {
        FillList(cboPriceList, "SELECT DISTINCT PLID, PriceList FROM tblPriceList WHERE PLID > 0 "
                               "AND ActiveStatus = 1 ORDER BY PriceList");
    } catch (...) {}
    // Inserted after the fill so that it stands first. Its data 0 cannot clash with a stored list,
    // as the query takes only ids above 0.
    cboPriceList->insertItem(0, "<None>", 0);
    const int list = priceList.isValid() ? cboPriceList->findData(priceList) : 0;
    // A list that has since been made inactive is no longer found. The -1 from findData is raised
    // to 0, so the box falls back on "<None>" rather than on no entry.
    cboPriceList->setCurrentIndex(std::max(0, list));
    // The remembered index is set along with the box, because a refill can move the same price
    // list to another row.
    m_priceListIndex = std::max(0, list);
}

// Builds a table with one entry per grid column and hands it to the controller. A column left at
// nullptr has no editor. m_ctl must exist by then, and the map has to be applied again whenever
// one of the two settings changes.
void frmOlvoSales::applyEditorMap()
{
    const bool disc = mblnItemDiscount, rate = gSettings().gBlnEditSaleRate;
    QVector<QWidget*> map(ColCount, nullptr);
    map[ColItemCode] = cbo;
    map[ColBatch] = cboSubFloat;
    // Quantity and free quantity can be typed whatever the settings; item code and batch likewise
    // have their editors in every case.
    map[ColQty] = map[ColFree] = txtfloat;
    if (rate) map[ColPtr] = map[ColRate] = map[ColMrp] = txtfloat;
    // The amount gets an editor only when rates may be edited and item discounts are off. With
    // both settings on, the rate columns and the two discount columns are open and the amount is
    // closed.
    if (rate && !disc) map[ColAmount] = txtfloat;
    if (disc) map[ColDiscPer] = map[ColDiscAmt] = txtfloat;
    m_ctl->setEditors(map);
}

} // namespace sales
