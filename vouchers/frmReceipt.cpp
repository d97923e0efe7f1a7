/*
 * Shows and edits one accounts voucher: a header ledger with its Dr or Cr side, a grid of ledger
 * lines, cheque details and a GST block that can be hidden. LoadWindow comes first, because it
 * sets the voucher kind on which the ledger lists, the default tax ledgers, the cheque statuses
 * and printing depend. showVoucher puts a stored voucher into the boxes and readVoucher builds one
 * back from them for the totals and for deleting. While m_loading is set, CalcTotal does nothing,
 * so half-filled boxes are not totalled. Much of the keyboard and focus behaviour runs through
 * eventFilter, which hands keys on to windowKey.
 */
#include "vouchers/frmReceipt.h"

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/mdlAccounts.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/PartyWindows.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/frmPreviewAccounts.h"
#include "printing/report/DocumentPrints.h"
#include "vouchers/VoucherAsk.h"
#include "vouchers/VoucherText.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vouchers {

namespace {

// The login date, or the computer's date while no valid login date is set. It is the default of
// both date boxes and the latest date checkDate accepts without a question.
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
// Holds the tax ledgers last chosen, one key per tax and voucher kind: the kind "Receipt" gives
// the key "SGSTLEDGERIDReceipt".
QString taxLedgerFile() { return AppPaths::resourceFile(QStringLiteral("Appsettings.ini")); }

// The query must return the id first and the text second: the id becomes the entry's data, by
// which entries are later selected. Rows without a text are left out. The box is cleared before
// the query runs, so a failing query leaves it empty after the warning.
void fillCombo(QComboBox* c, const QString& sql, const db::Params& params = {})
{
    c->clear();
    try {
        for (const db::Row& r : companyDb().rows(sql, params))
            if (!r[1].isNull()) c->addItem(db::toText(r[1]), db::toInt(r[0]));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

// In an editable box the current index can still point at the old entry while other text has been
// typed. Comparing the text keeps that old entry's id from being returned; such text gives 0, the
// same as no choice at all.
qint64 comboId(const QComboBox* c)
{
    return c->currentIndex() >= 0 && c->currentText() == c->itemText(c->currentIndex())
               ? c->currentData().toLongLong()
               : 0;
}

// Window widths without and with the GST block; setGstWidth chooses between them.
constexpr int kNarrowTwips = 7755, kWideTwips = 12540;

} // namespace

// The order matters: buildForm creates the boxes that everything after it uses, and it places
// m_lines->msg, so m_lines must exist before it runs. The fixed lists are filled before the
// signals are connected, so that filling the state list does not start CalcTotal.
frmReceipt::frmReceipt(QWidget* parent) : VoucherWindow(parent)
{
    setObjectName("frmReceipt");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Payments / Receipts");
    buildForm();
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);
    fillFixedLists();
    connect(m_lines, &LinesGrid::totalChanged, this, &frmReceipt::CalcTotal);
    connect(m_lines, &LinesGrid::pastEnd, this, [this] { txtRefNo->setFocus(); });
    // Shows name and phone on one line and the address below. The balance is not fetched here; the
    // button's text goes back to the hint until Ctrl is pressed in the ledger box of the lines.
    connect(m_lines, &LinesGrid::ledgerChosen, this, [this](qint64 lid) {
        lblBalance->setText("Press CTL to watch Balance");
        lblAddress->clear();
        try {
            const auto rows = companyDb().rows("SELECT LName, Phone, Address FROM tblLedger WHERE LID = ?", {lid});
            if (!rows.empty())
                lblAddress->setText(db::toText(rows[0][0]) + ",  " + db::toText(rows[0][1]) + "\n" +
                                    db::toText(rows[0][2]));
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
    });
    // Opens the ledger statement from the start of the financial year to the working date, for the
    // ledger whose balance eventFilter looked up last. Without such a ledger the click does
    // nothing.
    connect(lblBalance, &QPushButton::clicked, this, [this] {
        if (m_balanceLid <= 0) return;
        shell::WindowRequest req;
        req.key = "frmAccDisplay";
        req.statement = "FillLedger";
        req.refId = m_balanceLid;
        req.fromDate = gLogin().gFyStartDate;
        req.toDate = workingDate();
        masters::openPartyWindow("frmAccDisplay", req, true);
    });
    // The tax type decides both the tax figures and whether the GST block is seen, so both are
    // brought up to date.
    connect(cboTaxType, &QComboBox::currentIndexChanged, this, [this] {
        CalcTotal();
        setGstWidth();
    });
    connect(cboState, &QComboBox::currentIndexChanged, this, &frmReceipt::CalcTotal);
    // Connected to activated, which only a choice by the user sends. showVoucher can therefore
    // select a stored code without the rates of the item master replacing the voucher's own.
    connect(cboHSNCODE, &QComboBox::activated, this, &frmReceipt::onHsnChosen);
    const std::pair<QComboBox*, const char*> taxBoxes[] = {
        {cboSGSTLedger, "SGSTLEDGERID"}, {cboCGSTLedger, "CGSTLEDGERID"}, {cboIGSTLedger, "IGSTLEDGERID"}};
    // The user's choice is kept as the default for this voucher kind. With activated, selections
    // made by loadDefaultTaxLedgers and showVoucher are not written back as new defaults. MVchType
    // is read at the moment of the choice, so one window can serve several kinds. The box and key
    // are copied because the loop's variables are gone when the signal arrives.
    for (const auto& [box, key] : taxBoxes) {
        QComboBox* b = box;
        const QString k = QLatin1String(key);
        connect(b, &QComboBox::activated, this, [this, b, k] {
            mdlMain::KeyFileValue(taxLedgerFile(), k + MVchType, QString::number(comboId(b)), true);
        });
    }
    connect(cboDrCr, &QComboBox::currentIndexChanged, this, &frmReceipt::CalcTotal);
    ControlHelper::RequireInList(cboLedger, "Select The ledger from the list");
    ControlHelper::RequireInList(cboSalesMan, "Select from the list");
    wireCommonControls();
    setGstWidth();
}

// Builds a left column of fixed width (tabs, reference fields, print options, buttons) with the
// GST block beside it. No data is read here: the ledger, state and HSN boxes stay empty until
// fillFixedLists and cmdrefresh_Click fill them.
void frmReceipt::buildForm()
{
    using ui::named;
    tabMain = named(new QTabWidget, "tabMain");
    // General tab.
    auto* gen = new QWidget;
    auto* g = new QGridLayout(gen);
    dtpVchDate = ui::dateBox("dtpVchDate");
    txtVchNo = named(new QLineEdit, "txtVchNo");
    txtVchNo->setMaxLength(10);
    cboDrCr = ui::combo("cboDrCr", {"Dr", "Cr"});
    cboLedger = ui::combo("cboLedger");
    cboLedger->setEditable(true);
    cboLedger->setInsertPolicy(QComboBox::NoInsert);
    ControlHelper::AttachCompletion(cboLedger);
    ui::addPair(g, 0, 0, "Dat&e:", dtpVchDate);
    ui::addPair(g, 0, 2, "&VchNo:", txtVchNo);
    ui::addPair(g, 1, 0, "&Dr/Cr", cboDrCr);
    ui::addPair(g, 1, 2, "&Ledger:", cboLedger);
    g->addWidget(m_lines->msg, 2, 0, 1, 4);
    lblAddress = named(new QLabel, "lblAddress");
    lblAddress->setWordWrap(true);
    lblBalance = named(new QPushButton("Press CTL to watch Balance"), "lblBalance");
    txtBalance = named(new QLineEdit("0.00"), "txtBalance");
    txtBalance->setReadOnly(true);
    txtBalance->setAlignment(Qt::AlignRight);
    txtBalance->setFocusPolicy(Qt::NoFocus);
    g->addWidget(lblAddress, 3, 0, 1, 2);
    g->addWidget(lblBalance, 3, 2);
    g->addWidget(txtBalance, 3, 3);
    lstBillNos = named(new QListWidget(gen), "lstBillNos");
    lstBillNos->setFixedSize(180, 220);
    tabMain->addTab(gen, "General [F11]");

    // Cheque tab.
    auto* chq = new QWidget;
    auto* c = new QGridLayout(chq);
    txtChequeNo = named(new QLineEdit, "txtChequeNo");
    txtChequeNo->setMaxLength(100);
    cboBank = ui::combo("cboBank");
    cboBank->setEditable(true);
    cboStatus = ui::combo("cboStatus");
    dtpChequeDate = ui::dateBox("dtpChequeDate");
    txtNotes = named(new QPlainTextEdit, "txtNotes");
    mdlControlManager::SetMaxLines(txtNotes, 10);
    lblhelp = named(new QLabel, "lblhelp");
    lblhelp->setWordWrap(true);
    ui::addPair(c, 0, 0, "Cheque No:", txtChequeNo);
    ui::addPair(c, 1, 0, "Issuing Bank :", cboBank);
    ui::addPair(c, 2, 0, "Status. Cheque:", cboStatus);
    ui::addPair(c, 3, 0, "Cheque Date:", dtpChequeDate);
    ui::addPair(c, 4, 0, "Notes:", txtNotes);
    c->addWidget(lblhelp, 5, 0, 1, 2);
    tabMain->addTab(chq, "Cheque [F11]");

    // Below the tabs.
    auto* below = new QGridLayout;
    txtRefNo = named(new QLineEdit, "txtRefNo");
    txtRefNo->setMaxLength(50);
    txtNarration = named(new QLineEdit, "txtNarration");
    txtNarration->setMaxLength(200);
    cboSalesMan = ui::combo("cboSalesMan");
    cboSalesMan->setEditable(true);
    cboSalesMan->setInsertPolicy(QComboBox::NoInsert);
    // Wide enough for a salesman's code; Ref No gives up the room.
    cboSalesMan->setMinimumWidth(cboSalesMan->fontMetrics().averageCharWidth() * 16);
    cboTaxType = ui::combo("cboTaxType", gstTypes());
    ui::addPair(below, 0, 0, "&Ref No:", txtRefNo);
    ui::addPair(below, 0, 2, "Sales&Man:", cboSalesMan);
    ui::addPair(below, 1, 0, "&Narration:", txtNarration, 3);
    ui::addPair(below, 2, 0, "GST &Type:", cboTaxType, 3);

    // cmdPrint_Click switches on the position of these entries, so a change of their order must be
    // made there too.
    cboInvScheme = ui::combo("cboInvScheme", {"INVOICE-DEFAULT", "FLEXI-PRINT", "DOS PRINT"});
    chkAutoPrint = named(new QCheckBox("Auto Pr&int"), "chkAutoPrint");
    chkPrintPriview = named(new QCheckBox("Preview"), "chkPrintPriview");
    cmdPreview = named(new QPushButton(ui::icon("document-print"), "::"), "cmdPreview");
    cmdPreview->setToolTip("Print [F6]");
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(cboInvScheme);
    printRow->addWidget(cmdPreview);
    printRow->addWidget(chkAutoPrint);
    printRow->addWidget(chkPrintPriview);
    printRow->addStretch();

    cmdSave = named(new QPushButton("Save [F5]"), "cmdSave");
    cmdcancel = named(new QPushButton("Delete [F7]"), "cmdcancel");
    cmdPrint = named(new QPushButton(" &Print [F6]"), "cmdPrint");
    cmdrefresh = named(new QPushButton("Refresh [F8]"), "cmdrefresh");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    cmdClose->setProperty("causesValidation", false);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdSave, cmdcancel, cmdPrint, cmdrefresh, cmdClose}) buttons->addWidget(b);

    auto* left = new QVBoxLayout;
    left->addWidget(tabMain, 1);
    left->addLayout(below);
    left->addLayout(printRow);
    left->addLayout(buttons);
    auto* leftWidget = new QWidget;
    leftWidget->setLayout(left);
    // The column keeps this width whatever the window does, so the room gained by widening goes to
    // the GST block.
    leftWidget->setFixedWidth(ui::pxFromTwips(kNarrowTwips) - 16);

    // GST panel.
    fraGST = named(new QWidget, "fraGST");
    auto* t = new QGridLayout(fraGST);
    txtParty = named(new QLineEdit, "txtParty");
    txtParty->setMaxLength(100);
    txtpartyGSTN = named(new QLineEdit("0"), "txtpartyGSTN");
    txtpartyGSTN->setMaxLength(50);
    cboState = ui::combo("cboState");
    TXTINTERSTATE = named(new QLabel("INTRA STATE"), "TXTINTERSTATE");
    cboBillType = ui::combo("cboBillType", billTypes());
    cbotransType = ui::combo("cbotransType", transTypes());
    cboHSNCODE = ui::combo("cboHSNCODE");
    TXTqTY = named(new QLineEdit("0"), "TXTqTY");
    TXTqTY->setMaxLength(50);
    cboSGSTLedger = ui::combo("cboSGSTLedger");
    cboCGSTLedger = ui::combo("cboCGSTLedger");
    cboIGSTLedger = ui::combo("cboIGSTLedger");
    // The block's lists take their width from the block, not from their
    // longest entry (a long state or ledger name would push the block off
    // the screen).
    for (QComboBox* c : {cboState, cboBillType, cbotransType, cboHSNCODE, cboSGSTLedger, cboCGSTLedger, cboIGSTLedger}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(12);
    }
    // The rates and totals are labels and cannot be typed into. Nothing is read back from them:
    // readVoucher takes the rates from m_sgstPer, m_cgstPer and m_igstPer, and the totals are
    // worked out anew.
    auto fig = [](const char* name, const QString& text) {
        auto* l = named(new QLabel(text), name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    txtSGSTTaxPer = fig("txtSGSTTaxPer", "9");
    txtCGSTTaxPer = fig("txtCGSTTaxPer", "9");
    txtIGSTTaxPer = fig("txtIGSTTaxPer", "18");
    txtSGSTTot = fig("txtSGSTTot", "0");
    txtCGSTTot = fig("txtCGSTTot", "0");
    txtIGSTTOT = fig("txtIGSTTOT", "0");
    txtBillAmount = fig("txtBillAmount", "0");
    // row moves on with the last widget of each line only, which is why some calls use row and
    // others row++. A widget added to a line must go before the call that increments it.
    int row = 0;
    ui::addPair(t, row++, 0, "Part&y /MobNo[F12]:", txtParty, 2);
    ui::addPair(t, row++, 0, "Party GSTIN:", txtpartyGSTN, 2);
    ui::addPair(t, row, 0, "Place Of Sale:", cboState);
    t->addWidget(TXTINTERSTATE, row++, 2);
    ui::addPair(t, row++, 0, "Bill Type :", cboBillType, 2);
    ui::addPair(t, row++, 0, "Tran&s Type:", cbotransType, 2);
    ui::addPair(t, row++, 0, "HSN CODE :", cboHSNCODE, 2);
    ui::addPair(t, row++, 0, "QTY Total", TXTqTY, 2);
    t->addWidget(ui::caption("Tax Ledgers:"), row++, 0, 1, 3);
    ui::addPair(t, row, 0, "SGST Total", cboSGSTLedger);
    t->addWidget(txtSGSTTaxPer, row, 2);
    t->addWidget(txtSGSTTot, row++, 3);
    ui::addPair(t, row, 0, "CGST Total", cboCGSTLedger);
    t->addWidget(txtCGSTTaxPer, row, 2);
    t->addWidget(txtCGSTTot, row++, 3);
    ui::addPair(t, row, 0, "IGST Total", cboIGSTLedger);
    t->addWidget(txtIGSTTaxPer, row, 2);
    t->addWidget(txtIGSTTOT, row++, 3);
    ui::addPair(t, row++, 0, "Bill Amount", txtBillAmount, 3);
    // The empty row after the last one takes the spare height, which keeps the lines above
    // together at the top.
    t->setRowStretch(row, 1);

    auto* top = new QHBoxLayout(this);
    top->addWidget(leftWidget);
    top->addWidget(fraGST);
}

// Fills the lists that are the same for every voucher kind, so once per window is enough. Those
// that differ by kind belong to cmdrefresh_Click.
void frmReceipt::fillFixedLists()
{
    // The shown text joins name and id, as in "Name - 32" for id 32, while the id alone is the
    // entry's data. The cast comes from the dialect because turning a number into text is written
    // differently from database to database.
    fillCombo(cboState, "SELECT StateId, State || ' - ' || " + companyDb().dialect().castText("StateId") +
                            " FROM tblStates ORDER BY StateId");
    // These codes are found by their text, so every entry carries 0 as data. A failing query
    // leaves the list empty without a message.
    cboHSNCODE->clear();
    try {
        for (const db::Row& r : companyDb().rows(
                 "SELECT DISTINCT HSNCODE FROM tblItemMaster WHERE HSNCODE IS NOT NULL AND HSNCODE <> '' ORDER BY HSNCODE"))
            cboHSNCODE->addItem(db::toText(r[0]), 0);
    } catch (const db::DbError&) {
    }
    // Tax ledgers are recognised by "GST" in the alias name. A QComboBox selects the first entry
    // added to it when it was empty, so the index is set to -1 afterwards; otherwise a ledger
    // nobody chose would be saved with the voucher.
    const QString gstSql = "SELECT LID, LAliasName FROM tblLedger WHERE LAliasName LIKE '%GST%' ORDER BY LAliasName";
    for (QComboBox* c : {cboSGSTLedger, cboCGSTLedger, cboIGSTLedger}) {
        fillCombo(c, gstSql);
        c->setCurrentIndex(-1);
    }
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
}

// Refills the ledger and salesman lists for the current kind. This drops the header ledger chosen
// so far and, for receipts and payments, resets the Dr/Cr side; refreshLedgerLists wraps it where
// the choices must survive.
void frmReceipt::cmdrefresh_Click()
{
    const QString k = MVchType.toUpper();
    QString sql;
    if (k == "CONTRA")
        sql = "SELECT LID, LAliasName FROM tblLedger WHERE AccountGroupID IN (16, 17) OR LID IN (3, 4) ORDER BY LAliasName";
    else if (k == "RECEIPT" || k == "PAYMENT")
        sql = "SELECT LID, LAliasName FROM tblLedger WHERE COALESCE(GroupName, '') <> 'NONE' ORDER BY LAliasName";
    else
        sql = "SELECT LID, LAliasName FROM tblLedger ORDER BY LAliasName";
    std::vector<std::pair<qint64, QString>> ledgers;
    try {
        for (const db::Row& r : companyDb().rows(sql))
            if (!r[1].isNull()) ledgers.emplace_back(db::toInt(r[0]), db::toText(r[1]));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Also reached after a failed query, when the lines are given an empty list.
    m_lines->setLedgers(ledgers);
    // The header of a receipt or payment is the money side, so only ledgers with "Bank" or "Cash"
    // in the alias are offered. For the other kinds the header offers the same ledgers as the
    // lines.
    if (k == "RECEIPT" || k == "PAYMENT")
        fillCombo(cboLedger, "SELECT LID, LAliasName FROM tblLedger WHERE LAliasName LIKE '%Bank%' OR "
                             "LAliasName LIKE '%Cash%' ORDER BY LAliasName");
    else
        fillCombo(cboLedger, sql);
    fillCombo(cboSalesMan, "SELECT Empid, EmpCode FROM tblEmployeeMaster ORDER BY EmpCode");
    // Money received debits the cash or bank ledger and money paid credits it, hence index 0 (Dr)
    // for a receipt and 1 (Cr) for a payment. Both start with ledger 3; other kinds keep the side
    // that is set.
    if (k == "RECEIPT") {
        mdlControlManager::SelectByItemData(cboLedger, 3);
        cboDrCr->setCurrentIndex(0);
    } else if (k == "PAYMENT") {
        mdlControlManager::SelectByItemData(cboLedger, 3);
        cboDrCr->setCurrentIndex(1);
    }
}

// Fills the lists again after a ledger window was opened from here, without losing the entry in
// progress. The header ledger, the side and the text typed for the line are taken down first,
// because cmdrefresh_Click resets or clears them. The header is restored only if it was a real
// entry of the list.
void frmReceipt::refreshLedgerLists()
{
    const qint64 header = comboId(cboLedger);
    const QString typed = m_lines->cbo->currentText();
    const QString drCr = cboDrCr->currentText();
    cmdrefresh_Click();
    if (header > 0) mdlControlManager::SelectByItemData(cboLedger, header);
    cboDrCr->setCurrentText(drCr);
    const int at = m_lines->cbo->findText(typed, Qt::MatchFixedString);
    // Text that matches no ledger is put back as typed, so the user can go on from it.
    if (at >= 0) m_lines->cbo->setCurrentIndex(at);
    else m_lines->cbo->setEditText(typed);
}

// Selects the tax ledgers last chosen for this kind, so MVchType must be set before the call. Each
// box is emptied first; without a stored id above 0 it stays empty instead of keeping the previous
// voucher's ledger.
void frmReceipt::loadDefaultTaxLedgers()
{
    const std::pair<QComboBox*, const char*> boxes[] = {
        {cboSGSTLedger, "SGSTLEDGERID"}, {cboCGSTLedger, "CGSTLEDGERID"}, {cboIGSTLedger, "IGSTLEDGERID"}};
    for (const auto& [box, key] : boxes) {
        QString value = "0";
        const qint64 lid = Numbers::CLng(Numbers::Val(
            mdlMain::KeyFileValue(taxLedgerFile(), QLatin1String(key) + MVchType, value, false)));
        box->setCurrentIndex(-1);
        if (lid > 0) mdlControlManager::SelectByItemData(box, lid);
    }
}

// Returns false only when the user lacks the right to this kind; the window is then left as it
// was. A voucher that cannot be found turns into a new entry and still returns true. refID counts
// in edit mode only.
bool frmReceipt::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&,
                            bool blnSupressUserPermission)
{
    MVchType = VchType;
    const QString name = voucherRightsName(VchType);
    if (!blnSupressUserPermission && !name.isEmpty() && !mdlControlManager::CheckPermission(5, name)) return false;
    // Setting the boxes below sends change signals. The flag keeps CalcTotal from working on a
    // mixture of old and new values and checkVoucherNumber from asking about a number that is just
    // being loaded.
    m_loading = true;
    setWindowTitle(VchType);
    // Rebuilt on each load, because the statuses depend on the kind and showVoucher may have added
    // a stored one that is not in the list.
    cboStatus->clear();
    cboStatus->addItems(chequeStatuses(VchType));
    lblhelp->setText(chequeHint(VchType));
    cboStatus->setCurrentIndex(0);
    mblnEditMode = blnEditMode;
    // The shared window (journal and contra) refills its lists when it
    // changes kind: a contra offers only cash and bank ledgers.
    if (m_lines->cbo->count() == 0 || m_listKind != VchType.toUpper()) {
        m_listKind = VchType.toUpper();
        cmdrefresh_Click();
    }
    const bool noPrint = MVchType.toUpper() == "JOURNAL" || MVchType.toUpper() == "CONTRA";
    if (!blnEditMode) {
        startNewEntry();
    } else {
        QString problem;
        const auto v = store().load(refID, &problem);
        if (!problem.isEmpty()) ui::warn(problem);
        if (!v) {
            // The inner call sets and clears the flag itself and carries out the closing steps, so
            // this call returns right after it.
            m_loading = false;
            ui::error("The voucher you are trying to edit Could not be located. Changing to New Mode.");
            LoadWindow(VchType, false, 0, {}, false);
            return true;
        }
        showVoucher(*v);
        showStoredEntry(!noPrint);
    }
    // Set on each load, not just hidden once, since the same window can change between kinds that
    // print and kinds that do not. The casts give the list one common element type.
    for (QWidget* w : {static_cast<QWidget*>(chkAutoPrint), static_cast<QWidget*>(chkPrintPriview),
                       static_cast<QWidget*>(cboInvScheme), static_cast<QWidget*>(cmdPreview)})
        w->setVisible(!noPrint);
    if (noPrint) cmdPrint->setEnabled(false);
    restoreScheme();
    // The flag has to be cleared before CalcTotal, which would otherwise return at once and leave
    // the previous voucher's totals on screen.
    m_loading = false;
    CalcTotal();
    markShown();
    return true;
}

// Puts the entry fields back to their defaults. The Dr/Cr side is kept unless none is chosen, so
// that the side cmdrefresh_Click set for the kind is not undone. MVchType must already be set, as
// loadDefaultTaxLedgers builds its keys from it.
void frmReceipt::clearItem()
{
    m_lines->clear();
    txtNarration->clear();
    txtNotes->clear();
    cboBank->setEditText({});
    txtChequeNo->clear();
    txtRefNo->clear();
    txtVchNo->clear();
    cboStatus->setCurrentIndex(0);
    dtpChequeDate->setDate(workingDate());
    dtpVchDate->setDate(workingDate());
    mdlControlManager::SelectByItemData(cboLedger, 3);
    if (cboDrCr->currentIndex() < 0) cboDrCr->setCurrentIndex(0);
    txtBalance->setText("0.00");
    tabMain->setCurrentIndex(0);
    loadDefaultTaxLedgers();
    m_partyId = 0;
    txtpartyGSTN->setText("0");
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    cboTaxType->setCurrentIndex(0);
    cboBillType->setCurrentIndex(0);
    cbotransType->setCurrentIndex(0);
    if (cboHSNCODE->count() > 0) cboHSNCODE->setCurrentIndex(0);
    TXTqTY->setText("0");
    showTaxRates(9, 9, 18);
    CalcTotal();
}

// Puts a stored voucher into the boxes. The id, the automatic number and the stamp have no box;
// they wait in members until readVoucher hands them back. Values the lists no longer offer are
// mostly added to them, so that opening an old voucher and saving it does not change it. When
// LoadWindow calls this, the CalcTotal at the end does nothing, as m_loading is still set.
void frmReceipt::showVoucher(const AccountsVoucher& v)
{
    m_vchId = v.vchId;
    m_autoNum = v.autoNum;
    m_stamp = v.stamp;
    dtpVchDate->setDate(v.vchDate.isValid() ? v.vchDate : workingDate());
    txtVchNo->setText(v.vchNo);
    cboDrCr->setCurrentIndex(v.drCr == "Cr" ? 1 : 0);
    mdlControlManager::SelectByItemData(cboLedger, v.headerLedger);
    // The stored ledger may be missing from this kind's list, for instance a receipt's header
    // whose alias has neither "Bank" nor "Cash" in it. It is added under its stored name, since
    // comboId could not return its id otherwise.
    if (comboId(cboLedger) != v.headerLedger) {
        cboLedger->addItem(v.headerText, v.headerLedger);
        mdlControlManager::SelectByItemData(cboLedger, v.headerLedger);
    }
    txtNarration->setText(v.narration);
    txtRefNo->setText(v.refNo);
    txtNotes->setPlainText(v.notes);
    if (v.salesManId >= 0) mdlControlManager::SelectByItemData(cboSalesMan, v.salesManId);
    txtChequeNo->setText(v.chequeNo);
    cboBank->setEditText(v.bankName);
    const int st = cboStatus->findText(v.chequeStatus, Qt::MatchFixedString);
    if (st >= 0) cboStatus->setCurrentIndex(st);
    else {
        cboStatus->addItem(v.chequeStatus);
        cboStatus->setCurrentIndex(cboStatus->count() - 1);
    }
    if (v.chequeDate.isValid()) dtpChequeDate->setDate(v.chequeDate);
    m_partyId = v.partyId;
    txtParty->setText(v.partyText);
    txtpartyGSTN->setText(v.partyGstin);
    mdlControlManager::SelectByItemData(cboState, v.stateId);
    const int gt = cboTaxType->findText(v.gstType, Qt::MatchFixedString);
    // A type that is not in the list falls back to the first entry, which also hides the GST
    // block. The two lists below do the same: findText gives -1 for a miss, and std::max turns
    // that into 0.
    cboTaxType->setCurrentIndex(gt >= 0 ? gt : 0);
    cboBillType->setCurrentIndex(std::max(0, cboBillType->findText(v.billType, Qt::MatchFixedString)));
    cbotransType->setCurrentIndex(std::max(0, cbotransType->findText(v.transType, Qt::MatchFixedString)));
    // The HSN code by its text; a stored code the items no longer carry is kept.
    if (!v.hsnCode.trimmed().isEmpty() && v.hsnCode != "0") {
        int h = cboHSNCODE->findText(v.hsnCode);
        if (h < 0) {
            cboHSNCODE->addItem(v.hsnCode, 0);
            h = cboHSNCODE->count() - 1;
        }
        cboHSNCODE->setCurrentIndex(h);
    }
    TXTqTY->setText(QString::number(v.qty));
    for (auto [box, lid] : {std::pair{cboSGSTLedger, v.sgstLid}, std::pair{cboCGSTLedger, v.cgstLid},
                            std::pair{cboIGSTLedger, v.igstLid}}) {
        // Emptied first, so a voucher without a tax ledger does not show the one of the voucher
        // before it.
        box->setCurrentIndex(-1);
        if (lid > 0) mdlControlManager::SelectByItemData(box, lid);
    }
    // The rates stored with the voucher, not today's rates of the item master, so an old voucher
    // keeps its tax when an item's rates change.
    showTaxRates(v.sgstPer, v.cgstPer, v.igstPer);
    m_lines->setLines(v.lines);
    CalcTotal();
}

// The members are what readVoucher uses; the labels are for display. QString::number gives at most
// six significant digits, so reading a rate back from its label could lose part of it.
void frmReceipt::showTaxRates(double sgst, double cgst, double igst)
{
    m_sgstPer = sgst;
    m_cgstPer = cgst;
    m_igstPer = igst;
    txtSGSTTaxPer->setText(QString::number(sgst));
    txtCGSTTaxPer->setText(QString::number(cgst));
    txtIGSTTaxPer->setText(QString::number(igst));
}

// Collects the boxes into a voucher without changing anything on screen. Without a reader the
// figures are taken as they can be read, which suits totals while typing and deleting. With a
// reader, the line figures and the quantity pass through it.
AccountsVoucher frmReceipt::readVoucher(document::FigureReader* strict) const
{
    AccountsVoucher v;
    v.kind = MVchType;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.autoNum = m_autoNum;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    v.drCr = cboDrCr->currentIndex() == 1 ? "Cr" : "Dr";
    v.headerLedger = comboId(cboLedger);
    v.headerText = cboLedger->currentText();
    // -1 stands for no salesman. The text is tested as well, because an emptied editable box can
    // still have a current entry, whose id would otherwise be stored.
    v.salesManId = cboSalesMan->currentIndex() >= 0 && !cboSalesMan->currentText().isEmpty()
                       ? cboSalesMan->currentData().toLongLong()
                       : -1;
    v.chequeNo = txtChequeNo->text();
    v.bankName = cboBank->currentText();
    v.chequeStatus = cboStatus->currentText();
    v.chequeDate = dtpChequeDate->date();
    v.notes = txtNotes->toPlainText();
    v.partyId = m_partyId;
    v.partyText = txtParty->text();
    v.partyGstin = txtpartyGSTN->text();
    v.stateId = cboState->currentData().toLongLong();
    v.gstType = cboTaxType->currentText();
    v.billType = cboBillType->currentText();
    v.transType = cbotransType->currentText();
    v.hsnCode = cboHSNCODE->currentText();
    v.sgstLid = comboId(cboSGSTLedger);
    v.cgstLid = comboId(cboCGSTLedger);
    v.igstLid = comboId(cboIGSTLedger);
    v.sgstPer = m_sgstPer;
    v.cgstPer = m_cgstPer;
    v.igstPer = m_igstPer;
    v.refNo = txtRefNo->text();
    v.narration = txtNarration->text();
    v.lines = m_lines->lines(strict);
    const QString qty = TXTqTY->text();
    // The reader is given a description along with the text, so that a figure it objects to can be
    // named to the user.
    v.qty = strict ? strict->read(qty, document::Figure::Quantity, QStringLiteral("the quantity of the GST details"))
                   : document::cellValue(qty);
    v.stamp = m_stamp;
    return v;
}

// Works everything out again from the boxes on each call, so no running total can drift from the
// lines. The settings' state code goes in with the voucher, and the result says whether the sale
// is inter state or intra state.
void frmReceipt::CalcTotal()
{
    if (m_loading) return;
    const VoucherTotals t = calcTotal(readVoucher(), gSettings().gStateCode);
    txtBalance->setText(shownAmount(t.lines));
    TXTINTERSTATE->setText(t.interState ? "INTER STATE" : "INTRA STATE");
    txtSGSTTot->setText(QString::number(t.sgst));
    txtCGSTTot->setText(QString::number(t.cgst));
    txtIGSTTOT->setText(QString::number(t.igst));
    txtBillAmount->setText(shownAmount(t.billAmount));
}

qint64 frmReceipt::getLedgerIDFromName(const QString& name) const { return ledgerIdShown(store(), name); }

// The first tax type hides the GST block and gives the narrow window; all later ones show it and
// give the wide one.
void frmReceipt::setGstWidth()
{
    const bool wide = cboTaxType->currentIndex() > 0;
    fraGST->setVisible(wide);
    // Never narrower than the GST block needs beside the lines, or it would be
    // drawn over them.
    int px = ui::pxFromTwips(wide ? kWideTwips : kNarrowTwips);
    if (wide && layout()) px = std::max(px, layout()->totalMinimumSize().width());
    // Must be read before setFixedWidth. The difference between frame and form is the border,
    // which the new frame width keeps: with a frame of 520, a form of 510 and a new width of 830,
    // the frame becomes 520 - 510 + 830 = 840.
    const int before = width();
    setFixedWidth(px);
    // In the main area the frame follows the form.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        const int w = frame->width() - before + px;
        // Once the key that changed the GST type is done; shown again so that
        // the whole wider frame is painted (the X11 screen kept the old
        // width's picture), the focus (and no opened list) where it was.
        QMetaObject::invokeMethod(frame, [frame, w] {
            // The frame is the context of this queued call, so the call is dropped if the frame is
            // destroyed first. When several changes were queued, those that find the width already
            // right leave without the hide and show.
            if (frame->width() == w) return;
            QPointer<QWidget> focus = QApplication::focusWidget();
            frame->resize(w, frame->height());
            frame->hide();
            frame->show();
            if (focus) focus->setFocus(Qt::ShortcutFocusReason);
        }, Qt::QueuedConnection);
    }
}

// Takes over the party picked in the ledger window, which leaves its choice in the shared
// gLedgerSelection. It is called whenever the party box gets the focus, so with no choice waiting
// it returns without touching anything. The selection is cleared once read; otherwise the next
// visit to the box would apply it again over later changes.
void frmReceipt::takePartyChoice()
{
    LedgerSelection& sel = gLedgerSelection();
    if (sel.isEmpty()) return;
    m_partyId = sel.ledgerId();
    txtParty->setText(sel["AliasName"]);
    sel.clear();
    try {
        const auto rows = companyDb().rows("SELECT StateID, Fax FROM tblLedger WHERE LID = ?", {m_partyId});
        if (!rows.empty()) {
            mdlControlManager::SelectByItemData(cboState, db::toInt(rows[0][0]));
            // The party's GSTIN is read from the ledger's Fax column; "0" stands for none, as in a
            // new entry.
            txtpartyGSTN->setText(rows[0][1].isNull() ? "0" : db::toText(rows[0][1]));
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    CalcTotal();
}

// Takes over the tax rates of the first item row found for the chosen code. If no item has the
// code, or the query fails, the rates shown before stay in force, and the totals are worked out in
// either case.
void frmReceipt::onHsnChosen()
{
    try {
        const auto rows = companyDb().rows(
            "SELECT DISTINCT HSNCODE, SGSTTaxPer, CGSTTaxPer, IGSTTaxPer FROM tblItemMaster WHERE HSNCODE = ? "
            "ORDER BY HSNCODE",
            {cboHSNCODE->currentText()});
        if (!rows.empty()) {
            showTaxRates(db::toDouble(rows[0][1]), db::toDouble(rows[0][2]), db::toDouble(rows[0][3]));
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    CalcTotal();
}

void frmReceipt::cmdSave_Click() { saveShown(false); }

// Reads the entry, saves it and hands over to finishSave. askThrough runs the save with the
// answers given to its questions and passes a refusal to focusRefusal. The test of the button
// holds calls that do not come from a click to the same state.
void frmReceipt::saveShown(bool print)
{
    if (!cmdSave->isEnabled()) return;
    std::optional<AccountsVoucher> typed = readTyped();
    if (!typed) return;
    AccountsVoucher& v = *typed;
    // Noted before the save, which works on v itself through the reference.
    const bool wasEdit = v.editMode;
    VoucherStore st = store();
    const SaveResult r = document::askThrough(
        [&](const document::Answers& answers) {
            const SaveResult o = st.save(v, answers);
            if (!o.saved && !o.question) m_lines->setLines(v.lines);   // the lines as the store left them
            return o;
        },
        [&](const document::Refusal& refusal) { focusRefusal(refusal); });
    if (!r.saved) return;
    finishSave(v, wasEdit, MVchType.toUpper() != "JOURNAL", print);
}

std::optional<SaveResult> frmReceipt::saveRefusal(AccountsVoucher& v) const
{
    // A stored voucher is held to every check its save runs on a change, or
    // shown unchanged to being still what is stored.
    return store().printRefusalOf(v, hasUnsavedChanges());
}

// The lines get the refusal first, then the header boxes. A focus value not named here leaves the
// focus wherever the lines put it.
void frmReceipt::focusRefusal(const document::Refusal& r)
{
    m_lines->focusRefusal(r);
    switch (r.focus) {
    case SaveFocus::VchNo: txtVchNo->setFocus(); break;
    case SaveFocus::HeaderLedger: cboLedger->setFocus(); break;
    case SaveFocus::SalesMan: cboSalesMan->setFocus(); break;
    case SaveFocus::GeneralTab: tabMain->setCurrentIndex(0); break;
    case SaveFocus::TaxLedger: cboSGSTLedger->setFocus(); break;
    default: break;
    }
}

// This is the Delete button's command. It stops only if the button is disabled and the entry is
// new. The voucher is read without a strict reader, so an unreadable figure does not stand in the
// way of deleting.
void frmReceipt::cmdCancel_Click()
{
    if (!cmdcancel->isEnabled() && !mblnEditMode) return;
    AccountsVoucher v = readVoucher();
    v.vchId = m_vchId;
    VoucherStore st = store();
    if (deleteAsking(st, v)) {
        // Set before close(), because closing moves the focus. eventFilter then ignores the event
        // and does not ask about the number or date of a voucher that is gone.
        m_closing = true;
        close();
    }
}

// Journals and contras are not printed, and this test also covers calls made by key. If
// printedOnceSaved returns true, the command ends there; otherwise the voucher from readPrintable
// goes to the output chosen in cboInvScheme.
void frmReceipt::cmdPrint_Click()
{
    const QString k = MVchType.toUpper();
    if (k == "JOURNAL" || k == "CONTRA") return;
    if (printedOnceSaved()) return;
    // The paper shows what a save would store: a voucher the save's checks
    // refuse is not printed, and the total is that of the lines printed.
    std::optional<AccountsVoucher> printable = readPrintable();
    if (!printable) return;
    const AccountsVoucher& v = *printable;
    CalcTotal();
    m_lastText = composeVoucherText(v, gLogin().gCompanyName);
    // The cases follow the order of the entries in buildForm: 0 opens the report, 1 prints
    // graphically, 2 prints as text. With nothing chosen the index is -1 and nothing is printed.
    switch (cboInvScheme->currentIndex()) {
    case 0:
    {
        QString error;
        if (!printing::report::openReport(companyDb(), printing::report::receiptPaymentRequest(windowTitle(), m_lastText),
                                          &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        break;
    }
    case 1:
        printGraphic(v);
        break;
    case 2:
        printing::PrintVoucherText("DOS PRINT" + MVchType, voucherPrintRecord(v, windowTitle()),
                                   chkPrintPriview->isChecked(), chkAutoPrint->isChecked());
        break;
    default:
        break;
    }
}

// Runs when the focus leaves the number box. Only a new entry is checked, since a stored voucher
// would find its own number. Answering Yes loads the stored voucher in place of what has been
// typed; any other answer leaves the entry and its number alone.
void frmReceipt::checkVoucherNumber()
{
    if (mblnEditMode || m_loading) return;
    const qint64 id = store().findByNumber(MVchType, txtVchNo->text());
    if (id <= 0) return;
    if (ui::msgBox("A " + MVchType + " with Similar Number Already Exists. Do you want to load that " + MVchType,
                   ui::YesNo, ui::Icon::Question) == ui::Yes)
        LoadWindow(MVchType, true, id, {}, false);
}

// Dates up to and including the working date pass silently. With a working date of 10 March, 12
// March brings the question: Yes keeps it, while anything else, No being the default, sets 10
// March and returns false so that the caller brings the focus back.
bool frmReceipt::checkDate()
{
    if (dtpVchDate->date() <= workingDate()) return true;
    ui::PromptRequest req;
    req.text = "Voucher date is Greater than the Current date. Are you sure to Proceed with this date.";
    req.buttons = ui::YesNo;
    req.icon = ui::Icon::Question;
    req.defaultButton = ui::No;
    if (ui::prompter().ask(req) == ui::Yes) return true;
    dtpVchDate->setDate(workingDate());
    return false;
}

// Returns true when the key is used up and false when the focused box should still get it. The
// keys known to m_keys come first, so those never reach the switch.
bool frmReceipt::windowKey(QKeyEvent* ke)
{
    const int key = ke->key();
    const bool shift = ke->modifiers() & Qt::ShiftModifier;
    if (m_keys.handle(key)) return true;
    switch (key) {
    case Qt::Key_F6:
        // Printing by key depends on the Delete button being enabled. The key is used up either
        // way and does not reach the focused box.
        if (cmdcancel->isEnabled()) cmdPrint_Click();
        return true;
    case Qt::Key_F11:
        if (tabMain->currentIndex() == 1) {
            tabMain->setCurrentIndex(0);
            dtpVchDate->setFocus();
        } else {
            tabMain->setCurrentIndex(1);
            txtChequeNo->setFocus();
        }
        return true;
    case Qt::Key_F3:
        if (shift) {
            // mayLeaveEntry can keep the user in the entry; the key is then used up and nothing is
            // cleared.
            if (!mayLeaveEntry()) return true;
            LoadWindow(MVchType, false, 0, {}, false);
            m_list->hideIfOpen();
            txtVchNo->setFocus();
            return true;
        }
        // In the two ledger boxes F3 means a new ledger, which eventFilter deals with, so the list
        // must not open there.
        if (m_lines->cbo->hasFocus() || cboLedger->hasFocus()) return false;
        m_list->toggle();
        return true;
    default: return false;
    }
}

// Order counts here: keys that mean something special in one box are tested before windowKey gives
// them their general meaning. Key presses are taken only from this window and the widgets inside
// it.
bool frmReceipt::eventFilter(QObject* o, QEvent* e)
{
    if (m_closing) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::KeyPress && w && (w == this || isAncestorOf(w))) {
        auto* ke = static_cast<QKeyEvent*>(e);
        // Keys of particular boxes first.
        if (o == m_lines->cbo || (w->parentWidget() == m_lines->cbo)) {
            // Any key pressed with Ctrl, or Ctrl itself, shows the balance of the current row's
            // ledger, or of the name typed if the row has none yet. The id is kept for the click
            // on lblBalance. The key is not used up, so copying or pasting in the box still works.
            if (ke->modifiers() & Qt::ControlModifier) {
                const qint64 lid = m_lines->rowLedger(m_lines->msg->currentRow());
                const qint64 shown = lid ? lid : getLedgerIDFromName(m_lines->cbo->currentText());
                if (shown > 0) {
                    m_balanceLid = shown;
                    lblBalance->setText(mdlAccounts::GetLedgerBalanceText(shown, workingDate(), {}, 0));
                }
            }
        }
        // F3 opens the ledger window for a new ledger, F4 for the one chosen. F4 without a ledger
        // does nothing, yet is used up, so the box does not open its list, which is what a
        // QComboBox does on F4.
        if ((o == m_lines->cbo || o == cboLedger) && (ke->key() == Qt::Key_F3 || ke->key() == Qt::Key_F4)) {
            shell::WindowRequest req;
            req.key = "frmLedger";
            req.flag = true;
            if (ke->key() == Qt::Key_F4) {
                req.editMode = true;
                req.refId = o == cboLedger ? comboId(cboLedger) : m_lines->rowLedger(m_lines->msg->currentRow());
                if (req.refId <= 0) return true;
            }
            masters::openPartyWindow("frmLedger", req, true);
            // Tells the next focus change inside this window to refill the ledger lists, as a
            // ledger may have been added or renamed meanwhile.
            m_ledgerWindowOpened = true;
            return true;
        }
        // F12 opens the party list at any time, Enter only while the box is empty. With text in
        // it, Enter goes on to windowKey like any other key. The choice is picked up by
        // takePartyChoice when the box has the focus again.
        if (o == txtParty && (ke->key() == Qt::Key_F12 ||
                              ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                               txtParty->text().trimmed().isEmpty()))) {
            masters::frmLedgerSubWindow::instance()->popup("Sales", txtParty, true);
            return true;
        }
        // With the first tax type the GST block is hidden, so Enter ends here and is not passed
        // on.
        if (o == cboTaxType && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            cboTaxType->currentIndex() == 0)
            return true;
        return windowKey(ke);
    }
    if (e->type() == QEvent::FocusIn && m_ledgerWindowOpened && w && isAncestorOf(w)) {
        // Cleared before the refill, so that a focus change during it cannot start a second one.
        m_ledgerWindowOpened = false;
        refreshLedgerLists();
    }
    if (e->type() == QEvent::FocusIn && o == txtParty) takePartyChoice();
    if (e->type() == QEvent::FocusOut && o == txtVchNo) checkVoucherNumber();
    if (e->type() == QEvent::FocusOut && o == dtpVchDate && !checkDate()) {
        // Queued because the focus is still on its way to another box; setting it at once would be
        // undone when that move completes.
        QMetaObject::invokeMethod(dtpVchDate, [this] { dtpVchDate->setFocus(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

} // namespace vouchers
