// The order window's controls and layout.

#include "purchase/frmOrder.h"

#include "core/NumberChecks.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchase {

namespace {

using ui::caption;
using ui::named;

// Builds the order window's widgets and lays them out as a header, the line grid, a help line and
// a row of buttons, with hidden panels on top. buildForm calls the other builders in a fixed
// order, because later steps reach widgets that earlier ones created: the grid copies its tooltip
// from the help label, and the tab order needs header, grid and buttons. Row 0 of the grid plays
// the part of the heading while both real headers are hidden, so order lines begin at row 1. No
// signals are connected and no data is loaded here.
QString headingOf(int c)
{
    // Indexed by OrderColumn, so the entries must keep the order of the enum: OColTaxPer is 6 and
    // finds "Tax%". The last three columns have no heading text.
    static const char* const h[OColCount] = {"No", "Code", "QOH", "ROL", "Qty", "Rate", "Tax%", "Tax Amt",
                                             "Amount", "Stockdet", "BalQty", "Tax", "Ast", "", "", ""};
    return QString::fromLatin1(h[c]);
}

} // namespace

void frmOrder::buildForm()
{
    // Child widgets inherit this font, so just the exceptions (help line, amount, cell editors)
    // set their own.
    QFont f = font();
    f.setFamily("Tahoma");
    f.setBold(true);
    setFont(f);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(4);
    root->addWidget(buildHeader());
    msfgItemDetails = named(new QTableWidget(this), "msfgItemDetails");
    lblItemDetails = caption("Item Details [F9]:", msfgItemDetails);
    root->addWidget(lblItemDetails);
    // The stretch of 1 gives the grid the height that the rows above and below it do not need.
    root->addWidget(msfgItemDetails, 1);
    lblHelp = named(new QLabel("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | "
                               "Alt + ArrowKeys - Navigate"),
                    "lblHelp");
    QFont hf = lblHelp->font();
    hf.setBold(false);
    lblHelp->setFont(hf);
    root->addWidget(lblHelp);
    root->addWidget(buildButtons());
    setupGrid();
    buildOverlays();

    // setTabOrder needs both widgets in the same window, so it runs after the layout has taken in
    // the header and the buttons.
    setTabOrder(txtVchNo, dtpVchDate);
    setTabOrder(dtpVchDate, cboSalesMan);
    setTabOrder(cboSalesMan, txtParty);
    setTabOrder(txtParty, msfgItemDetails);
    setTabOrder(msfgItemDetails, cmdSave);
}

QWidget* frmOrder::buildHeader()
{
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);

    txtVchNo = named(new QLineEdit, "txtVchNo");
    txtVchNo->setMinimumWidth(140);
    dtpVchDate = ui::dateBox("dtpVchDate");
    dtpVchDate->setMinimumWidth(130);
    cboSalesMan = named(new QComboBox, "cboSalesMan");
    cboSalesMan->setEditable(true);
    // Text typed into the editable box is not added to the list when Enter is pressed.
    cboSalesMan->setInsertPolicy(QComboBox::NoInsert);
    cboSalesMan->setMinimumWidth(150);
    txtParty = named(new QPlainTextEdit, "txtParty");
    txtParty->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Without this a Tab would be typed into the party text instead of moving to the grid.
    txtParty->setTabChangesFocus(true);
    // Room for four lines of text plus 12 pixels: a line spacing of 16 gives 4 * 16 + 12 = 76.
    txtParty->setFixedHeight(QFontMetrics(txtParty->font()).lineSpacing() * 4 + 12);
    // This box and the four hidden line edits below sit in no layout, so they are given w as
    // parent to be owned and freed with the header.
    cboMOP = named(new QComboBox(w), "cboMOP");
    cboMOP->addItems({"Cash", "Credit"});
    cboMOP->hide();
    txtOtherExp = named(new QLineEdit(w), "txtOtherExp");
    txtAdvance = named(new QLineEdit(w), "txtAdvance");
    txtEsAmount = named(new QLineEdit(w), "txtEsAmount");
    txtNetEsAmt = named(new QLineEdit(w), "txtNetEsAmt");
    for (QLineEdit* e : {txtOtherExp, txtAdvance, txtEsAmount, txtNetEsAmt}) e->hide();

    txtBalance = named(new QLabel("0.00"), "txtBalance");
    QFont big("Arial");
    big.setPointSizeF(12);
    big.setBold(true);
    txtBalance->setFont(big);
    txtBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A label does not paint its Window colour by itself; without this the black behind the green
    // figure would not show.
    txtBalance->setAutoFillBackground(true);
    QPalette pal = txtBalance->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(128, 255, 128));
    txtBalance->setPalette(pal);
    txtBalance->setMinimumWidth(170);
    txtBalance->setMinimumHeight(QFontMetrics(big).height() + 12);
    txtBalance->setContentsMargins(6, 2, 8, 2);
    lblBalanceAmt = named(caption("Amount:"), "lblBalanceAmt");
    lblBalanceAmt->setFont(big);

    lblVchNo = named(caption("In&v No:", txtVchNo), "lblVchNo");
    lblParty = named(caption("Party [F12]", txtParty), "lblParty");
    g->addWidget(lblVchNo, 0, 0);
    g->addWidget(txtVchNo, 0, 1);
    g->addWidget(caption("Date[F10]:", dtpVchDate), 0, 2);
    g->addWidget(dtpVchDate, 0, 3);
    g->addWidget(caption("&Sales Staff:", cboSalesMan), 0, 4);
    g->addWidget(cboSalesMan, 0, 5);
    g->addWidget(lblParty, 1, 0, Qt::AlignTop);
    g->addWidget(txtParty, 1, 1, 1, 5);
    auto* amount = new QHBoxLayout;
    amount->addStretch(1);
    amount->addWidget(lblBalanceAmt);
    amount->addWidget(txtBalance);
    g->addLayout(amount, 1, 6, Qt::AlignBottom);
    // Columns 5 and 6 share the spare width equally, so the party box, which ends in column 5,
    // grows with the window.
    g->setColumnStretch(5, 1);
    g->setColumnStretch(6, 1);
    return w;
}

QWidget* frmOrder::buildButtons()
{
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    cmdFillItems = ui::button("cmdFillItems", "Auto &Fill Items", style()->standardIcon(QStyle::SP_FileDialogListView));
    cmdSave = ui::button("cmdSave", "Save [F5]", style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Falls back to the plain file icon where the platform has no icon theme with this name.
    cmdPrint = ui::button("cmdPrint", "&Print [F6]", QIcon::fromTheme("document-print", style()->standardIcon(QStyle::SP_FileIcon)));
    cmdCancel = ui::button("cmdCancel", "Delete [F7]", style()->standardIcon(QStyle::SP_TrashIcon));
    cmdREfresh = ui::button("cmdREfresh", "Refresh [F8]", style()->standardIcon(QStyle::SP_BrowserReload));
    cmdClose = ui::button("cmdClose", "&Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    h->addWidget(cmdFillItems);
    // The stretch keeps Auto Fill Items at the left edge and pushes the other buttons to the
    // right.
    h->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdPrint, cmdCancel, cmdREfresh, cmdClose}) h->addWidget(b);
    return w;
}

void frmOrder::setupGrid()
{
    QTableWidget* g = msfgItemDetails;
    g->setColumnCount(OColCount);
    g->setRowCount(2);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    // Cells are not edited by the table itself: cbo and txtfloat are the editors, so the built-in
    // ones stay off.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setWordWrap(false);
    g->setToolTip(lblHelp->text());
    // The heading items must exist for the life of the grid: cmdFillItems_Click writes to the one
    // in OColRol without checking for null. Code that empties the grid therefore cuts it to one
    // row, not to none.
    for (int c = 0; c < OColCount; ++c) {
        auto* it = new QTableWidgetItem(headingOf(c));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        g->setItem(0, c, it);
    }
    g->setColumnWidth(OColNo, 40);
    ui::setColumnTwips(g, OColCode, 3500);
    ui::setColumnTwips(g, OColQoh, 1000);
    ui::setColumnTwips(g, OColRol, 1000);
    ui::setColumnTwips(g, OColQty, 1100);
    ui::setColumnTwips(g, OColRate, 1100);
    ui::setColumnTwips(g, OColAmount, 1200);
    ui::setColumnTwips(g, OColBalQty, 800);
    // Hidden, yet still in use: the grid code keeps each line's conversion, reference rate and
    // purchase rate in such columns.
    for (int c : {OColTaxPer, OColTaxAmt, OColStockDet, OColTax, OColAst, OColConversion, OColRefRate, OColPrate})
        g->setColumnHidden(c, true);
    // The code takes what the window's width leaves.
    g->horizontalHeader()->setSectionResizeMode(OColCode, QHeaderView::Stretch);

    // Children of the viewport, so that their position is in the same coordinates as the cells and
    // they are clipped to the cell area.
    cbo = named(new QLineEdit(g->viewport()), "cbo");
    // The code is not typed in here; editorKey turns the keys into a search or a step in the item
    // picker, which supplies the text.
    cbo->setReadOnly(true);
    txtfloat = named(new QLineEdit(g->viewport()), "txtfloat");
    txtfloat->setMaxLength(Numbers::kAmountBoxLength);
    txtfloat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLineEdit* e : {cbo, txtfloat}) {
        e->setFrame(false);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(192, 192, 255));
        e->setPalette(p);
        QFont ef("MS Sans Serif");
        ef.setPointSizeF(8.25);
        e->setFont(ef);
        e->hide();
    }
}

void frmOrder::buildOverlays()
{
    // The three panels are children of the window outside its layout, so they cover other widgets
    // when shown and must be placed by hand.
    lstInvNos = named(new QListWidget(this), "lstInvNos");
    lstInvNos->resize(200, 260);
    lstInvNos->hide();

    msgDisplay = named(new QTableWidget(this), "msgDisplay");
    msgDisplay->setColumnCount(2);
    msgDisplay->setHorizontalHeaderLabels({"Month", "Qty"});
    msgDisplay->verticalHeader()->hide();
    msgDisplay->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A click on the panel must not take the focus away from the cell being edited.
    msgDisplay->setFocusPolicy(Qt::NoFocus);
    msgDisplay->setColumnWidth(0, 90);
    msgDisplay->setColumnWidth(1, 80);
    msgDisplay->hide();

    msgMargin = named(new QTableWidget(this), "msgMargin");
    // The same seven columns, in the same order, as the cells that showHistory fills.
    msgMargin->setColumnCount(7);
    msgMargin->setHorizontalHeaderLabels({"Supplier", "Invoice No", "Batch No", "Prate", "MRP", "Margin", "Margin %"});
    msgMargin->verticalHeader()->hide();
    msgMargin->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgMargin->setFocusPolicy(Qt::NoFocus);
    msgMargin->horizontalHeader()->setStretchLastSection(true);
    msgMargin->setColumnWidth(0, 200);
    msgMargin->hide();
}

} // namespace purchase
