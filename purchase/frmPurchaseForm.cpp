// The purchase bill window's controls and layout.

#include "purchase/frmPurchase.h"

#include "core/ui/Twips.h"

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
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchase {

namespace {

template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel* caption(const QString& text, QWidget* buddy = nullptr)
{
    auto* l = new QLabel(text);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLabel* totalLabel(const char* name)
{
    auto* l = named(new QLabel("0"), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    return l;
}

QLineEdit* box(const char* name, int width = 0)
{
    auto* e = named(new QLineEdit, name);
    if (width) e->setMaximumWidth(width);
    return e;
}

QComboBox* combo(const char* name, const QStringList& items = {})
{
    auto* c = named(new QComboBox, name);
    c->addItems(items);
    return c;
}

QDateEdit* dateBox(const char* name)
{
    auto* d = named(new QDateEdit, name);
    d->setDisplayFormat("dd/MMM/yyyy");
    d->setCalendarPopup(true);
    return d;
}

} // namespace

void frmPurchase::buildForm()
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
    buildOverlays();

    setTabOrder(txtVchNo, dtpVchDate);
    setTabOrder(dtpVchDate, dtpStockDate);
    setTabOrder(dtpStockDate, cboParty);
    setTabOrder(cboParty, cboMOP);
    setTabOrder(cboMOP, cboOrders);
    setTabOrder(cboOrders, msg);
}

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
    cboParty = box("cboParty");
    cboParty->setMinimumWidth(220);
    cboMOP = combo("cboMOP", {"Cash", "Credit"});
    cboTaxMode = combo("cboTaxMode");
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

    lblVchNo = caption("Inv. no:", txtVchNo);
    lblParty = caption("Supplier [F12]:", cboParty);
    lblOrders = caption("Orde&rs:", cboOrders);

    int c = 0;
    g->addWidget(lblVchNo, 0, c);
    g->addWidget(txtVchNo, 0, c + 1);
    g->addWidget(caption("InvDate [F10]:", dtpVchDate), 1, c);
    g->addWidget(dtpVchDate, 1, c + 1);
    g->addWidget(caption("*StockDate:", dtpStockDate), 2, c);
    g->addWidget(dtpStockDate, 2, c + 1);
    c = 2;
    g->addWidget(lblParty, 0, c);
    g->addWidget(cboParty, 0, c + 1, 1, 3);
    g->addWidget(caption("&MOP:", cboMOP), 1, c);
    g->addWidget(cboMOP, 1, c + 1);
    g->addWidget(lblOrders, 1, c + 2);
    g->addWidget(cboOrders, 1, c + 3);
    g->addWidget(caption("&Narration:", txtNarration), 2, c);
    g->addWidget(txtNarration, 2, c + 1, 1, 3);
    c = 6;
    g->addWidget(caption("&TaxMode:", cboTaxMode), 0, c);
    g->addWidget(cboTaxMode, 0, c + 1);
    g->addWidget(caption("Tax&Type:", cboTaxType), 1, c);
    g->addWidget(cboTaxType, 1, c + 1);
    g->addWidget(caption("Bill Type", cboBillType), 2, c);
    g->addWidget(cboBillType, 2, c + 1);
    c = 8;
    g->addWidget(caption("Place Of Sale:", cboState), 0, c);
    g->addWidget(cboState, 0, c + 1);
    g->addWidget(caption("Supplier GSTIN:", txtpartyGSTN), 1, c);
    g->addWidget(txtpartyGSTN, 1, c + 1);
    g->addWidget(TXTINTERSTATE, 2, c + 1);
    g->setColumnStretch(5, 1);
    return w;
}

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
    txtNetAmt = totalLabel("txtNetAmt");
    txtQtyTot = totalLabel("txtQtyTot");
    txtSaleAmt = totalLabel("txtSaleAmt");
    txtBalance = totalLabel("txtBalance");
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
    g->addWidget(caption("&InvoiceDiscount(-):", txtDiscPer), 0, 0);
    g->addLayout(disc, 0, 1);
    g->addWidget(caption("(+)Freight:", txtOtherExp), 1, 0);
    g->addWidget(txtOtherExp, 1, 1);
    g->addWidget(caption("(-) Credit Note:", txtEntryTax), 2, 0);
    g->addWidget(txtEntryTax, 2, 1);
    g->addWidget(caption("CashDiscount", txtCashDisc), 0, 2);
    g->addWidget(txtCashDisc, 0, 3);
    g->addWidget(caption("CessAmt", txtCessOnTax), 1, 2);
    g->addWidget(txtCessOnTax, 1, 3);
    g->addWidget(caption("(+/-)Round Off:", txtRoundOff), 2, 2);
    g->addWidget(txtRoundOff, 2, 3);
    g->addWidget(chktaxForFree, 0, 4);
    g->addWidget(chkManualTaxEntry, 1, 4);
    g->addWidget(caption("Qty"), 2, 4);
    g->addWidget(txtQtyTot, 2, 5);
    g->addWidget(caption("Gross"), 0, 6);
    g->addWidget(txtGrossAmount, 0, 7);
    g->addWidget(caption("Item Disc"), 1, 6);
    g->addWidget(txtItemDisc, 1, 7);
    g->addWidget(caption("Amount"), 2, 6);
    g->addWidget(txtAmount, 2, 7);
    g->addWidget(caption("Taxable"), 0, 8);
    g->addWidget(txtTaxableAmt, 0, 9);
    g->addWidget(caption("Non Taxable"), 1, 8);
    g->addWidget(txtNTaxableAmt, 1, 9);
    g->addWidget(caption("PurchaseTax"), 2, 8);
    g->addWidget(txtTaxAmount, 2, 9);
    g->addWidget(caption("CGST Total"), 0, 10);
    g->addWidget(txtCGSTTot, 0, 11);
    g->addWidget(caption("SGST Total"), 1, 10);
    g->addWidget(txtSGSTTot, 1, 11);
    g->addWidget(caption("IGST Total"), 2, 10);
    g->addWidget(txtIGSTTOT, 2, 11);
    g->addWidget(caption("Net"), 0, 12);
    g->addWidget(txtNetAmt, 0, 13);
    g->addWidget(caption("Bill"), 1, 12);
    g->addWidget(txtSaleAmt, 1, 13);
    g->addWidget(lblBalance, 2, 12);
    g->addWidget(txtBalance, 2, 13);
    g->setColumnStretch(14, 1);
    return w;
}

QWidget* frmPurchase::buildButtons()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    cmdSave = named(new QPushButton("Save [F5]"), "cmdSave");
    cmdPrint = named(new QPushButton(" &Print [F6]"), "cmdPrint");
    cmdCancel = named(new QPushButton("Delete [F7]"), "cmdCancel");
    cmdREfresh = named(new QPushButton("Refresh [F8]"), "cmdREfresh");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    cmdSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    cmdCancel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    cmdPrint->setIcon(QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_FileIcon)));
    cmdREfresh->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    h->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdPrint, cmdCancel, cmdREfresh, cmdClose}) h->addWidget(b);
    return w;
}

void frmPurchase::setupGrid()
{
    msg->setColumnCount(ColCount);
    msg->setRowCount(2);
    msg->horizontalHeader()->hide();
    msg->verticalHeader()->hide();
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
    ui::setColumnTwips(msg, ColItemName, 2400);
    ui::setColumnTwips(msg, ColExpiry, 1300);
    msg->setWordWrap(false);
    msg->setColumnHidden(ColMfgDate, true);

    cbo = named(new QLineEdit(msg->viewport()), "cbo");
    cboSubFloat = named(new QComboBox(msg->viewport()), "cboSubFloat");
    cboSubFloat->setEditable(true);
    cboSubFloat->setInsertPolicy(QComboBox::NoInsert);
    dtpFloat = named(new QDateEdit(msg->viewport()), "dtpFloat");
    dtpFloat->setDisplayFormat("dd/MMM/yy");
    dtpFloat->setCalendarPopup(true);
    txtfloat = named(new QLineEdit(msg->viewport()), "txtfloat");
    cboFloatRateInc = named(new QComboBox(msg->viewport()), "cboFloatRateInc");
    cboFloatRateInc->addItems({"NO", "YES"});
    for (QWidget* e : std::initializer_list<QWidget*>{cbo, cboSubFloat, dtpFloat, txtfloat, cboFloatRateInc})
        e->hide();
}

void frmPurchase::buildOverlays()
{
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->resize(200, 260);
    lstBillNos->hide();

    msgMargin = named(new QTableWidget(this), "msgMargin");
    msgMargin->setColumnCount(8);
    msgMargin->setHorizontalHeaderLabels(
        {"Supplier", "Invoice No", "Batch No", "Prate", "MRP", "SRate", "Margin", "Margin %"});
    msgMargin->verticalHeader()->hide();
    msgMargin->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    fraPTR->adjustSize();
    fraPTR->hide();
}

} // namespace purchase
