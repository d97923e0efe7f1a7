// The sales bill window: loading, a new bill, the keys, closing, and the
// copying between the controls and the bill arithmetic.

#include "sales/frmOlvoSales.h"

#include "core/GstRules.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/document/Figures.h"
#include "printing/BillFooter.h"
#include "core/mdlMain.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "core/ui/Twips.h"
#include "masters/items/OpenWindow.h"
#include "sales/SalesColumns.h"
#include "sales/SalesNumbering.h"
#include "sales/SalesPickers.h"
#include "sales/SalesPricing.h"
#include "sales/SalesQueries.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextDocument>
#include <charconv>
#include <cstring>
#include <iterator>

namespace sales {

using Numbers::Val;

frmOlvoSales::frmOlvoSales(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmOlvoSales");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Sales Bill");
    buildForm();
    m_lines = std::make_unique<QTableLineTable>(msg);
    m_ctl = new ui::GridEditController(msg);
    m_ctl->setFixedRows(1);
    m_ctl->setAutoKeys(false);   // the window passes the editors' keys on itself

    // Loading the window.
    mblnTaxOnFree = mdlMain::AppSetting("BLNTAXONFREE", false, "1") == "1";
    mdlControlManager::SetFormStyle(this);
    txtNarration->setFrame(false);
    cboSalesMan->setEnabled(true);
    refreshLists(false);
    dtpVchDate->setDate(gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate());
    cboTaxMode->setCurrentIndex(int(TaxMode::GST));
    mdblRoundOffBlock = Val(mdlMain::AppSetting("DBLRoundOffBlock", false, "0.5"));
    mlngRoundOffMode = int(Val(mdlMain::AppSetting("DBLRoundOffMode", false, "1")));
    mblnItemDiscount = Val(mdlMain::AppSetting("ItemDiscount", false, "0")) != 0;
    m_calc.taxOnFree = mblnTaxOnFree;
    m_calc.roundOffMode = mlngRoundOffMode;
    m_calc.roundOffBlock = mdblRoundOffBlock;
    m_calc.amtFormat = gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat;
    m_calc.qtyFormat = gSettings().gQtyFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gQtyFormat;
    m_calc.companyStateCode = gSettings().gStateCode;
    if (mlngRoundOffMode == 4) {
        txtRoundOff->setEnabled(true);
        txtRoundOff->setReadOnly(false);
    } else if (mlngRoundOffMode >= 1 && mlngRoundOffMode <= 3) {
        txtRoundOff->setEnabled(false);
        txtRoundOff->setReadOnly(true);
    } else {
        txtRoundOff->hide();
        lblRoundOff->hide();
    }
    const QString app = gLogin().gApp;
    const ui::Registry::Reader choices(app);
    for (QCheckBox* c : {chkPrintPriview, chkAutoPrint, chkPRintConfirmation}) {
        c->setChecked(choices.get("Settings", c->objectName(), "1") != "0");
        connect(c, &QCheckBox::clicked, this, [c, app] {
            ui::Registry::set(app, "Settings", c->objectName(), c->isChecked() ? "1" : "0");
        });
    }
    chkAllBatch->setChecked(false);
    mdlControlManager::FillList(cboState, "SELECT DISTINCT StateId, State FROM tblStates WHERE StateId > 0 ORDER BY StateId");
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    applyEditorMap();
    // A new user's grid shows what a counter reads at 1024 pixels; a column
    // the user types into is always shown.
    for (int c = 0; c < ColCount; ++c) {
        int tw = columnCounterWidth(c);
        if (tw == 0 && m_ctl->isEditable(c)) tw = std::max(900, columnDefaultWidth(c));
        ui::setColumnTwips(msg, c, tw);
    }
    m_ctl->restoreColumnWidths(objectName());

    // Controls' own handling.
    connect(m_ctl, &ui::GridEditController::cellEntered, this, &frmOlvoSales::onCellEntered);
    connect(m_ctl, &ui::GridEditController::rowRemoved, this, [this] { CalcAmounts(); });
    connect(m_ctl, &ui::GridEditController::pastEnd, this, [this] { txtDiscPer->setFocus(); });
    // A line's quantity or rate left: a price above the MRP is asked about.
    connect(m_ctl, &ui::GridEditController::cellLeft, this, [this](int row, int column) {
        if ((column != ColQty && column != ColRate) || m_saveLeavingCell) return;
        CalcAmounts();
        if (confirmAboveMrp(row)) return;
        // No: the rate is corrected where it can be typed; elsewhere the line
        // was billed at its MRP and the user goes on.
        if (!m_ctl->isEditable(ColRate)) return;
        QMetaObject::invokeMethod(this, [this, row] { m_ctl->goTo(row, ColRate); }, Qt::QueuedConnection);
    });
    connect(txtfloat, &QLineEdit::textEdited, this, &frmOlvoSales::onValueEdited);
    connect(cboSubFloat, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_fillingBatches && cboSubFloat->hasFocus()) onBatchChosen(i);
    });
    connect(cboSubFloat, &QComboBox::activated, this, [this](int i) {
        if (!m_fillingBatches) onBatchChosen(i);
    });
    connect(cboSubFloat, &QComboBox::editTextChanged, this, &frmOlvoSales::onBatchTyped);
    connect(txtDiscPer, &QLineEdit::textEdited, this, &frmOlvoSales::onDiscPerEdited);
    connect(txtCashDiscPer, &QLineEdit::textEdited, this, &frmOlvoSales::onCashDiscPerEdited);
    // An amount typed is the cash discount, whatever the percentage says.
    connect(txtCashDisc, &QLineEdit::textEdited, this, [this] { m_cashDiscFollows = false; });
    for (QLineEdit* e : {txtDiscountAmt, txtCashDisc, txtOtherExp, txtCreditNote, txtRoundOff})
        connect(e, &QLineEdit::textEdited, this, [this] { CalcAmounts(); });
    connect(txtprofitper, &QLineEdit::textEdited, this,
            [this] { txtSrate->setText(rateFromProfit(txtPtr->text(), txtprofitper->text())); });
    connect(cmdOkSalesFixing, &QPushButton::clicked, this, [this] { closeRateFixer(true); });
    connect(cmdCancelPriceFixing, &QPushButton::clicked, this, [this] { closeRateFixer(false); });
    connect(cboTaxMode, &QComboBox::activated, this, [this] { onTaxModeChangedByUser(); });
    connect(cboState, &QComboBox::activated, this, [this] { onStateChangedByUser(); });
    // The bill type decides the taxes as the place of supply does: a supply to
    // an SEZ or abroad bears IGST (or none), and no flood cess.
    connect(cboBillType, &QComboBox::activated, this, [this] { onStateChangedByUser(); });
    connect(cboPriceList, &QComboBox::activated, this, &frmOlvoSales::onPriceListChosen);
    connect(lstBillNos, &QListWidget::currentRowChanged, this, [this] { onBillListChosen(); });
    connect(cmdAdd, &QPushButton::clicked, this, &frmOlvoSales::addCreditNote);
    // Double click: the item master opens on the line's item.
    connect(msg, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        const qint64 id = row > 0 ? m_lines->itemId(row) : 0;
        if (id <= 0) return;
        shell::WindowRequest req;
        req.key = "Items";   // "frmNewItem" would only show the window
        req.editMode = true;
        req.refId = id;
        masters::openRegisteredWindow("frmNewItem", req);
    });
    msg->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(msg, &QWidget::customContextMenuRequested, this, [this] {
        if (ui::msgBox("Do you want to reset Row width of this table", ui::YesNo, ui::Icon::Question) != ui::Yes)
            return;
        for (int c = 0; c < ColCount; ++c)
            if (columnResetWidth(c) >= 0) ui::setColumnTwips(msg, c, columnResetWidth(c));
        mdlControlManager::FitGridColumns(msg);
    });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { refreshLists(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmOlvoSales::cmdsave_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmOlvoSales::cmdPrint_Click);
    connect(cmdToExcel, &QPushButton::clicked, this, [this] { cmdToExcel_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &frmOlvoSales::cmdCancel_Click);
    connect(cmdFill, &QPushButton::clicked, this, [this] { fillNotesByKey(); });
    connect(lstDeliveryNote, &QListWidget::itemChanged, this, [this] { onDeliveryNoteTicked(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSettings, &QPushButton::clicked, this, [this] {
        picSettings->setVisible(!picSettings->isVisible());
        picSettings->move(msg->mapTo(this, QPoint(0, msg->height())));
        picSettings->raise();
        lstBillNos->hide();
    });
    connect(txtAddress, &QPlainTextEdit::textChanged, this, [this] {
        if (txtAddress->hasFocus()) mdlMain::TrimControlText(txtAddress, true);
    });

    // The window sees every key first; its controls' focus events come here too.
    qApp->installEventFilter(this);
    ControlHelper::RequireInList(cboSalesMan);
    ControlHelper::AttachCompletion(cboSubFloat);
}

frmOlvoSales::~frmOlvoSales() { qApp->removeEventFilter(this); }

qint64 frmOlvoSales::partyId() const { return m_partyId; }
qint64 frmOlvoSales::invId() const { return m_invId; }

bool frmOlvoSales::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID,
                              const QString& /*AdnlRefNO*/, bool blnBegin)
{
    MVchType = VchType;
    mblnCancelledBill = false;
    mblnBegin = blnBegin;
    m_storedKind.clear();
    m_storedPrefix.clear();
    m_storedStamp.clear();
    m_storedState = 0;
    m_creditPicks.clear();
    if (fraCreditNote) fraCreditNote->hide();
    mblnFromDeliveryNote = false;
    const QString rightsName = openRightsName(salesKind(VchType));
    if (!rightsName.isEmpty() && !mdlControlManager::CheckPermission(5, rightsName)) return false;

    cboTaxMode->setEnabled(true);
    cboMOP->setEnabled(true);
    cmdSave->setText("Save [F5]");
    cmdSave->setEnabled(true);
    mblnEditMode = blnEditMode;
    lblCaption->clear();
    cboSalesMan->setVisible(true);
    lblParty->setVisible(true);
    txtParty->setVisible(true);
    // The company's settings and the user's choices a bill reads, each read
    // once here: another workstation or window may have changed them since.
    const ui::Registry::Reader choices(gLogin().gApp);
    const QStringList settings = mdlMain::AppSettings({{"Order", "0"}, {"BLNRECEIPTNOTES", "0"}, {"ShowRates", "0"}});
    const bool ordersOn = settings.value(0) == "1";
    if (VchType == "Sales" || VchType == "PettySales" || VchType == "SalesCash" || VchType == "SalesCredit") {
        lblOrders->setVisible(ordersOn);
        cboOrders->setVisible(ordersOn);
        mstrLastOrderID = "-1";
        setWindowTitle(VchType);
        // The open orders are read only while orders are in use: the box is
        // hidden otherwise and a bill takes "<None>". The next new bill keeps
        // the list already read (the box reads it again when it is entered).
        if (!blnEditMode) {
            if (!ordersOn) {
                cboOrders->clear();
                m_ordersListed = false;
            } else if (m_ordersListed) {
                keepOrdersForNewBill();
            } else {
                FillOrders();
            }
        }
        if (cboOrders->count() == 0) cboOrders->addItem("<None>", 0);
        if (!blnEditMode) cboOrders->setCurrentIndex(0);
    } else {
        lblOrders->hide();
        cboOrders->hide();
        setWindowTitle("Estimate");
    }
    lblVchNo->setText("In&v No:");
    lblParty->setText("Customer [F12]");
    if (blnEditMode) {
        loadStoredBill(refID);
    } else {
        newEntry(ordersOn, settings.value(1) == "1", choices);
        mdblCessPer = gSettings().gAstPercent;
    }
    const int scheme = choices.get("Settings\\" + windowTitle(), "cboInvScheme", "0").toInt();
    if (scheme >= 0 && scheme < cboInvScheme->count()) cboInvScheme->setCurrentIndex(scheme);
    if (dtpVchDate->isEnabled() && !dtpVchDate->isHidden()) dtpVchDate->setFocus();
    mblnShowRates = Val(settings.value(2)) != 0;
    markUnchanged();
    return true;
}

void frmOlvoSales::newEntry()
{
    const QStringList settings = mdlMain::AppSettings({{"Order", "0"}, {"BLNRECEIPTNOTES", "0"}});
    newEntry(settings.value(0) == "1", settings.value(1) == "1", ui::Registry::Reader(gLogin().gApp));
    markUnchanged();
}

void frmOlvoSales::newEntry(bool ordersOn, bool notesOn, const ui::Registry::Reader& choices)
{
    // Lines: the heading row and one empty entry row.
    m_ctl->leaveCell();
    msg->setRowCount(1);
    m_ctl->ensureEntryRow();
    pickers::takeItemSelection();
    cbo->clear();
    lblDlNos->clear();
    txtCessOnTax->setText("0");
    cboBillType->setCurrentIndex(0);
    mdblCessPer = gSettings().gAstPercent;
    lblOrders->setVisible(ordersOn);
    cboOrders->setVisible(ordersOn);
    cmdFill->setVisible(notesOn);
    lblDeliveryNote->setVisible(notesOn);
    lstDeliveryNote->setVisible(notesOn);
    lstDeliveryNote->clear();
    lstDeliveryNote->setProperty("ids", QString());
    cmdPrint->setEnabled(false);
    // A new bill starts from the company's defaults: nothing of the last
    // bill's discounts, nor of its party (GSTIN, export boxes).
    for (QLineEdit* e : {txtDiscPer, txtDiscountAmt, txtfloat, txtCreditNote, txtOtherExp, txtCashDiscPer, txtCashDisc,
                         txtpartyGSTN, txtportCode, txtShippingBillNo, txtShippingBillDate})
        e->clear();
    m_cashDiscFollows = false;
    notePartyRead(std::nullopt);
    // An empty address with nothing to undo is left as it is.
    QTextDocument* address = txtAddress->document();
    if (!address->isEmpty() || address->isUndoAvailable() || address->isRedoAvailable()) txtAddress->clear();
    lblQty->clear();
    for (QLabel* l : {txtBalance, txtTaxAmount, txtTotQty, txtAmount, lblTaxSplit, txtNetAmt,
                      txtBillAmount, txtGrossAmount, txtItemDisc, txtTaxableAmt, txtCGSTTot,
                      txtSGSTTot, txtIGSTTOT, txtFloodCessTot})
        l->clear();
    txtRoundOff->setText("0");
    txtCessOnTax->setText("0");
    lblCessOnTax->setText("0");
    fitFigures();
    chkPetty->setChecked(true);
    txtParty->clear();
    txtParty->setReadOnly(false);
    m_partyId = 100;
    cboSalesMan->setCurrentIndex(-1);
    dtpVchDate->setDate(gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate());
    txtVchNo->setEnabled(false);
    cmdCancel->setEnabled(false);

    const NumberProposal p = proposeNumber(MVchType);
    if (p.numbered) {
        mstrPrefix = p.prefix;
        txtVchNo->setText(p.number);
        m_invId = p.invId;
    }
    if (isStartingNumber(txtVchNo->text())) {
        // The first bill of the kind: its number starts the series. Asked
        // once: until that bill is saved, a new bill takes the number given.
        const QString company = companyKey(companyDb());
        if (const std::optional<qint64> given = startingNumberGiven(company, MVchType)) {
            txtVchNo->setText(mstrPrefix + QString::number(*given));
        } else {
            for (;;) {
                bool ok = false;
                const QString typed =
                    ui::inputBox("Please enter the starting invoice no", gLogin().gTitle, txtVchNo->text(), &ok);
                if (!ok) break;   // the proposed number stays, open to change
                QString problem;
                if (const std::optional<qint64> n = readStartingNumber(typed, mstrPrefix, &problem)) {
                    txtVchNo->setText(mstrPrefix + QString::number(*n));
                    break;
                }
                ui::warn(problem);
            }
            QString ignored;
            rememberStartingNumber(company, MVchType, readStartingNumber(txtVchNo->text(), mstrPrefix, &ignored).value_or(1));
        }
        txtVchNo->setEnabled(true);
        if (!txtVchNo->isHidden()) txtVchNo->setFocus();
    }
    int mop = choices.get("Settings" + MVchType, "MOP", "0").toInt();
    // Credit is for one customer's bill: the next counter bill starts as cash
    // (the credit-bill kind keeps it).
    if (mop == 1 && MVchType.compare("SalesCredit", Qt::CaseInsensitive) != 0) mop = 0;
    cboMOP->setCurrentIndex(mop >= 0 && mop < cboMOP->count() ? mop : 0);
    mdlControlManager::SelectByItemData(
        cboSalesMan, choices.get("Settings", "SalesMan", "1").toLongLong());
    mdlControlManager::SelectByItemData(cboState, gSettings().gStateCode);
    updateInterState();
    cboTaxMode->setCurrentIndex(int(TaxMode::GST));
    // The GSTR-1 section of an empty bill to the general customer.
    cboTaxType->setCurrentIndex(
        cboTaxType->findText(gst::gstr1Section(QString(), taxPlace().igst(), 0, dtpVchDate->date())));
    txtNTaxableAmt->clear();
    txtFreeGoods->clear();
    msg->setCurrentCell(0, ColItemCode);
}

namespace {

// A cell's text as QString::toDouble reads it, without its general path for
// the texts of most cells (a long bill's snapshot reads ten thousand): digits
// with an optional minus and decimals ("12", "-3.50") are read straight, and a
// text with a character no number is written with (a slash, most letters) is
// no number; anything else goes to toDouble.
bool snapshotNumber(const QString& t, double* v)
{
    const qsizetype n = t.size();
    if (n > 0 && n <= 40) {
        char buf[48];
        qsizetype i = 0;
        int before = 0, after = 0;
        bool dot = false, plain = true;
        if (t.at(0).unicode() == u'-') buf[i++] = '-';
        for (; i < n; ++i) {
            const char16_t c = t.at(i).unicode();
            if (c >= u'0' && c <= u'9') ++(dot ? after : before);
            else if (c == u'.' && !dot) dot = true;
            else {
                plain = false;
                break;
            }
            buf[i] = char(c);
        }
        if (plain && before > 0 && (!dot || after > 0)) {
            const auto r = std::from_chars(buf, buf + n, *v);
            if (r.ec == std::errc() && r.ptr == buf + n) return true;
        }
    }
    for (const QChar ch : t) {
        const char16_t c = ch.unicode();
        const bool maybe = (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u' ' ||
                           (c >= u'\t' && c <= u'\r') || (c < 128 && std::strchr("abcdefinptxyABCDEFINPTXY", char(c)));
        if (!maybe) {
            *v = 0;
            return false;
        }
    }
    bool ok = false;
    *v = t.toDouble(&ok);
    return ok;
}

} // namespace

QString frmOlvoSales::billSnapshot() const
{
    // One text, the parts each ended by a separator: a bill of a thousand
    // lines is ten thousand cells, each read through the lines' cache.
    constexpr QChar kEnd(0x1f), kNumber(0x1e);
    static constexpr int kLineCols[] = {ColItemCode, ColBatch, ColExpiry, ColQty, ColFree, ColPtr, ColRate, ColMrp,
                                        ColDiscPer, ColDiscAmt};
    QString out;
    out.reserve(256 + 8 * int(std::size(kLineCols)) * std::max(0, msg->rowCount() - 1));
    const auto add = [&](const QString& t) {
        out += t;
        out += kEnd;
    };
    add(txtParty->text());
    add(QString::number(m_partyId));
    add(txtAddress->toPlainText());
    add(txtNarration->text());
    add(dtpVchDate->date().toString(Qt::ISODate));
    for (const QLineEdit* e : {txtDiscPer, txtDiscountAmt, txtCashDisc, txtOtherExp}) add(e->text());
    for (const QComboBox* c : {cboMOP, cboBillType, cboState, cboTaxMode, cboSalesMan})
        add(QString::number(c->currentIndex()));
    for (int r = 1; r < msg->rowCount(); ++r)
        for (int c : kLineCols) {
            const QString t = m_lines->cell(r, c).trimmed();
            // Numbers compare by value: "2" and "2.00" are the same quantity.
            double v = 0;
            const bool isNumber = snapshotNumber(t, &v);
            if (isNumber) {
                out += kNumber;
                out.append(reinterpret_cast<const QChar*>(&v), int(sizeof v / sizeof(QChar)));
                out += kEnd;
            } else {
                add(t);
            }
        }
    return out;
}

QString frmOlvoSales::printedBoxes() const
{
    QStringList out;
    for (const QLineEdit* e : {txtCreditNote, txtRoundOff, txtCashDiscPer})
        out << QString::number(document::cellValue(e->text()), 'f', 4);
    out << txtpartyGSTN->text().trimmed() << QString::number(cboPriceList->currentIndex());
    return out.join(QChar(0x1f));
}

void frmOlvoSales::markUnchanged()
{
    m_unchangedSnapshot = billSnapshot();
    m_unchangedPrintedBoxes = printedBoxes();
}

bool frmOlvoSales::hasUnsavedChanges()
{
    m_ctl->commit();
    QString now = billSnapshot();
    return now != m_unchangedSnapshot;
}

BillBoxes frmOlvoSales::billBoxes() const
{
    // While the user types, a box counts as it reads ("1,000" is 1000, "12abc"
    // its leading 12); the save reads each box strictly (readBoxes).
    BillBoxes b;
    b.discPer = document::cellValue(txtDiscPer->text());
    b.discount = document::cellValue(txtDiscountAmt->text());
    b.cashDisc = document::cellValue(txtCashDisc->text());
    b.otherExp = document::cellValue(txtOtherExp->text());
    b.roundOffTyped = document::cellValue(txtRoundOff->text());
    b.creditNote = document::cellValue(txtCreditNote->text());
    b.discountAmt = txtDiscountAmt->text();
    b.roundOff = txtRoundOff->text();
    b.partyGstin = txtpartyGSTN->text();
    b.stateCode = cboState->currentIndex() >= 0 ? cboState->currentData().toInt() : -1;
    b.storedStateCode = mblnEditMode ? m_storedState : 0;
    b.taxMode = TaxMode(std::max(0, cboTaxMode->currentIndex()));
    b.billType = cboBillType->currentText();
    b.editMode = mblnEditMode;
    b.billDate = dtpVchDate->date();
    b.taxType = cboTaxType->currentText();
    return b;
}

namespace {

// The boxes the arithmetic reads.
bool sameBoxes(const BillBoxes& a, const BillBoxes& b)
{
    return a.discPer == b.discPer && a.discount == b.discount && a.discountAmt == b.discountAmt
           && a.cashDisc == b.cashDisc && a.otherExp == b.otherExp && a.roundOffTyped == b.roundOffTyped
           && a.roundOff == b.roundOff && a.creditNote == b.creditNote
           && a.partyGstin == b.partyGstin && a.stateCode == b.stateCode && a.taxMode == b.taxMode
           && a.billType == b.billType
           && a.editMode == b.editMode && a.billDate == b.billDate && a.taxType == b.taxType;
}

bool sameSettings(const CalcSettings& a, const CalcSettings& b)
{
    return a.taxOnFree == b.taxOnFree && a.roundOffMode == b.roundOffMode && a.roundOffBlock == b.roundOffBlock
           && a.amtFormat == b.amtFormat && a.qtyFormat == b.qtyFormat && a.companyStateCode == b.companyStateCode;
}

} // namespace

void frmOlvoSales::CalcAmounts()
{
    if (m_calcBusy) return;
    m_calcBusy = true;
    BillBoxes b = billBoxes();
    // Nothing changed since the bill was last worked out: its figures stand.
    if (m_workedOut.valid && m_workedOut.lineChanges == m_lines->changes() && sameBoxes(m_workedOut.read, b)
        && sameSettings(m_workedOut.settings, m_calc))
        b = m_workedOut.result;
    else
        sales::CalcAmounts(*m_lines, b, m_calc);
    if (m_cashDiscFollows) {
        // The cash discount of a new bill: its percentage of the net amount.
        const QString amount = Numbers::Format(
            b.totals.net * document::cellValue(txtCashDiscPer->text()) / 100, m_calc.amtFormat);
        if (amount != txtCashDisc->text()) {
            txtCashDisc->setText(amount);
            b = billBoxes();
            sales::CalcAmounts(*m_lines, b, m_calc);
        }
    }

    auto setText = [](QWidget* w, const QString& t) {
        if (auto* l = qobject_cast<QLabel*>(w)) { if (l->text() != t) l->setText(t); }
        else if (auto* e = qobject_cast<QLineEdit*>(w)) { if (e->text() != t) e->setText(t); }
    };
    if (b.discPer > 0) setText(txtDiscountAmt, b.discountAmt);
    if (mlngRoundOffMode >= 1 && mlngRoundOffMode <= 3) setText(txtRoundOff, b.roundOff);
    setText(txtGrossAmount, b.grossAmount);
    setText(txtItemDisc, b.itemDisc);
    setText(txtAmount, b.amount);
    setText(txtTaxableAmt, b.taxableAmt);
    setText(txtNTaxableAmt, b.nTaxableAmt);
    setText(txtFreeGoods, b.freeGoods);
    setText(txtTaxAmount, b.taxAmount);
    setText(txtCessOnTax, b.cessOnTax);
    // Rupee figures show two decimals, as the bill amount beside them.
    const auto rupees = [](const QString& t) { return Numbers::Format(Numbers::Val(t), "#0.00"); };
    setText(txtFloodCessTot, rupees(b.floodCessTot));
    setText(txtCGSTTot, rupees(b.cgstTot));
    setText(txtSGSTTot, rupees(b.sgstTot));
    setText(txtIGSTTOT, rupees(b.igstTot));
    setText(txtNetAmt, b.netAmt);
    setText(txtBalance, b.balance);
    setText(txtBillAmount, rupees(b.billAmount));
    setText(txtTotQty, b.totQty);
    lblTaxSplit->setProperty("taxSplit", b.taxSplit);   // as printed, lines ending in CR LF
    // The footer as the bill will print it: every figure from the lines'
    // value to the amount payable, the cash discount among them.
    const printing::SalesBillData shown = printData(false);
    setText(lblTaxSplit, shown.lines.isEmpty() ? QString(b.taxSplit).replace("\r\n", "\n").trimmed()
                                                : printing::salesBillFooter(shown).text().replace("\r\n", "\n"));
    setText(TXTINTERSTATE, b.interState);
    cboTaxType->setCurrentIndex(cboTaxType->findText(b.taxType));
    // The editor over a recalculated cell shows the new text.
    const int r = currentRow(), c = currentColumn();
    if (c >= 0 && r >= 1 && txtfloat->isVisible() && !txtfloat->hasFocus())
        txtfloat->setText(m_lines->cell(r, c));
    fitFigures();
    m_workedOut.valid = true;
    m_workedOut.lineChanges = m_lines->changes();
    m_workedOut.read = billBoxes();
    m_workedOut.result = b;
    m_workedOut.settings = m_calc;
    m_calcBusy = false;
}

void frmOlvoSales::fitFigures()
{
    // A box's least width holds its text whole (its frame and margins
    // besides); the layout takes the room from the boxes typed into beside
    // them. The label's own size hints would keep any width once given.
    for (QLabel* l : {txtGrossAmount, txtItemDisc, txtAmount, txtNetAmt, txtBalance, txtTaxableAmt,
                      txtNTaxableAmt, txtTaxAmount, txtCessOnTax, txtTotQty, txtCGSTTot, txtSGSTTot,
                      txtIGSTTOT, txtFloodCessTot, txtFreeGoods, txtBillAmount}) {
        const int chrome = l->width() - l->contentsRect().width() + 2 * l->margin() + 2;
        const int wide = std::max(kFigureWidth, l->fontMetrics().horizontalAdvance(l->text()) + chrome);
        if (l->minimumWidth() != wide) l->setMinimumWidth(wide);
    }
}

void frmOlvoSales::ChangeTaxPercentages()
{
    m_ctl->commit();
    sales::ChangeTaxPercentages(*m_lines, TaxMode(std::max(0, cboTaxMode->currentIndex())), taxPlace());
    goToLastQty();
    CalcAmounts();
}

void frmOlvoSales::followPlaceOfSupply(bool withGrid)
{
    if (withGrid) m_ctl->commit();
    const TaxMode mode = TaxMode(std::max(0, cboTaxMode->currentIndex()));
    if (mblnEditMode)
        sales::MoveTaxHeads(*m_lines, mode, taxPlace(), [](qint64 id) { return readItemTaxRates(id); });
    else
        sales::ChangeTaxPercentages(*m_lines, mode, taxPlace());
    if (!withGrid) return;
    goToLastQty();
    CalcAmounts();
}

void frmOlvoSales::goToLastQty()
{
    // A bill without lines has no quantity to go to: an editor floated over
    // the empty entry row would stand there while the keys are elsewhere.
    const int last = msg->rowCount() - 1;
    if (last >= 1 && m_ctl->lineCount() > 0) m_ctl->goTo(last, ColQty);
}

double frmOlvoSales::GetSavings() const { return sales::GetSavings(*m_lines); }

bool frmOlvoSales::eventFilter(QObject* o, QEvent* e)
{
    const QEvent::Type t = e->type();
    if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->hasFocus()) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        if (!isAncestorOf(w)) {
            // A dropped combo list belongs to its box: the window's function keys
            // work from there too, once the list is closed.
            if (t != QEvent::KeyPress || ke->key() < Qt::Key_F1 || ke->key() > Qt::Key_F12
                || !qobject_cast<QAbstractItemView*>(w))
                return false;
            for (QComboBox* c : findChildren<QComboBox*>()) {
                if (c->view() != w) continue;
                c->hidePopup();
                c->setFocus();
                return windowKey(ke);
            }
            return false;
        }
        Qt::KeyboardModifiers mods = ke->modifiers();
        if (t == QEvent::KeyRelease) {
            // Releasing a modifier key: its own modifier is no longer held.
            if (ke->key() == Qt::Key_Shift) mods &= ~Qt::ShiftModifier;
            else if (ke->key() == Qt::Key_Control) mods &= ~Qt::ControlModifier;
            else if (ke->key() == Qt::Key_Alt) mods &= ~Qt::AltModifier;
        }
        updateCancelCaption(mods);
        if (t == QEvent::KeyRelease) return false;
        if (windowKey(ke)) return true;
        if (o == txtParty) return partyKey(ke);
        if (o == cbo || o == cboSubFloat || o == txtfloat) return editorKey(static_cast<QWidget*>(o), ke);
        if (o == cboSalesMan && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && !(ke->modifiers() & Qt::ShiftModifier)) {
            if (!ControlHelper::CheckInList(cboSalesMan, {}, cboSalesMan->currentText())) FocusTolastRow();
            return true;
        }
        if (o == lstBillNos && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            const bool back = ke->modifiers() & Qt::ShiftModifier;
            lstBillNos->hide();
            // The bill is shown: the payment box takes the focus with its list closed.
            if (back) txtVchNo->setFocus(); else cboMOP->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        if (o == cboPriceList && ke->key() == Qt::Key_F3) return true;
        // The credit-note frame by keys: Down from the box into the notes,
        // Enter adds the note, Esc goes back.
        if (o == txtCreditNote && ke->key() == Qt::Key_Down) {
            if (fraCreditNote->isVisible() || ShowCreditNote(m_partyId)) lsvAccounts->setFocus();
            return true;
        }
        if (o == lsvAccounts && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            addCreditNote();
            return true;
        }
        if (o == lsvAccounts && ke->key() == Qt::Key_Escape) {
            fraCreditNote->hide();
            txtCreditNote->setFocus();
            return true;
        }
        if (o == lstDeliveryNote && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // On from the notes: back to the customer, or on to the lines.
            if (ke->modifiers() & Qt::ShiftModifier) txtParty->setFocus();
            else FocusTolastRow();
            return true;
        }
        if (o == txtAddress && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && !(ke->modifiers() & Qt::ShiftModifier) && txtAddress->toPlainText().trimmed().isEmpty()) {
            mdlControlManager::MoveFocus(txtAddress, true);
            return true;
        }
        if (o == dtpVchDate && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            // A date box would take the Tab for its own sections: Enter leaves it.
            if (ke->modifiers() & Qt::ShiftModifier) {
                if (txtVchNo->isEnabled()) txtVchNo->setFocus();
            } else {
                txtParty->setFocus();
            }
            return true;
        }
        if (o == msg) {
            // The grid itself: Enter goes to the first line; the rest as in the editors.
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                m_ctl->goTo(1, ColItemCode);
                return true;
            }
            return m_ctl->navigate(ke->key(), ke->modifiers());
        }
        return false;
    }
    if (t == QEvent::FocusIn) {
        if (o == txtParty) onPartyFocusIn();
        // An empty credit-note box offers the party's standing credit.
        else if (o == txtCreditNote && !fraCreditNote->isVisible() && txtCreditNote->text().trimmed().isEmpty())
            ShowCreditNote(m_partyId);
        else if (o == cbo) onItemEditorFocus();
        // Back from the batch list's own pop-up the list is not read again: the
        // choice made there is still to come.
        else if (o == cboSubFloat && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            onBatchEditorFocus();
        else if (o == txtAddress) txtAddress->moveCursor(QTextCursor::End);
        else if (o == msg && msg->currentRow() <= 0) FocusTolastRow();
        else if (o == cboOrders && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) refreshOrders();
        return false;
    }
    if (t == QEvent::FocusOut) {
        if (o == txtParty) onPartyLeft();
        // Left, the credit-note box holds no more than the bill.
        else if (o == txtCreditNote && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(this, [this] { keepCreditWithinBill(); }, Qt::QueuedConnection);
        else if (o == cboOrders && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) onOrdersLeft();
        else if (o == txtAddress) {
            tidyAddress();
            txtAddress->moveCursor(QTextCursor::Start);
        } else if (o == dtpVchDate && !onDateLeaving()) {
            QMetaObject::invokeMethod(dtpVchDate, [this] { dtpVchDate->setFocus(); }, Qt::QueuedConnection);
        }
        return false;
    }
    return false;
}

void frmOlvoSales::updateCancelCaption(Qt::KeyboardModifiers mods)
{
    const bool del = (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) || mblnCancelledBill;
    cmdCancel->setText(del ? "Delete [F7]" : "Cancel [F7]");
}

bool frmOlvoSales::windowKey(QKeyEvent* ke)
{
    const int key = ke->key();
    const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_F6:
        if (!cmdPrint->isEnabled()) return false;
        cmdPrint->click();
        return true;
    case Qt::Key_F5:
        if (cmdSave->isEnabled()) cmdSave->click();
        return true;
    case Qt::Key_F7:
        if (cmdCancel->isEnabled()) cmdCancel->click();
        return true;
    case Qt::Key_F11:
        // F11 refreshes the lists and leaves the bill as it is; Shift+F11
        // ticks or unticks "Completed".
        if (mods & Qt::ShiftModifier)
            chkPetty->setChecked(!chkPetty->isChecked());
        else if (cmdRefresh->isEnabled())
            refreshLists();
        return true;
    case Qt::Key_F3:
        if (mods != Qt::NoModifier) return false;
        if (!cboOrders->hasFocus()) FillBillList();
        return true;
    case Qt::Key_F9:
        // To the lines from anywhere but a cell being typed in: the grid
        // itself may hold the focus with no cell open (a cell nobody types
        // into), where F9 would otherwise do nothing.
        if (QWidget* f = QApplication::focusWidget(); f == msg || !msg->isAncestorOf(f)) {
            msg->setFocus();
            m_ctl->goTo(1, ColItemCode);
            return true;
        }
        return false;
    case Qt::Key_F8:
        if (mods != Qt::NoModifier || !cmdFill->isVisible() || !cmdFill->isEnabled()) return false;
        // In the list with notes ticked their lines are on the bill: on to
        // them, as Enter goes. Elsewhere the notes are listed (again).
        if (lstDeliveryNote->hasFocus()) {
            for (int i = 0; i < lstDeliveryNote->count(); ++i)
                if (lstDeliveryNote->item(i)->checkState() == Qt::Checked) {
                    FocusTolastRow();
                    return true;
                }
        }
        fillNotesByKey();
        return true;
    case Qt::Key_F12:
        if (txtParty->hasFocus()) { openPartyPicker(); return true; }
        txtParty->setFocus();
        return true;
    case Qt::Key_F10:
        // The date's own key, as its caption says; the main window's menus
        // keep F10 where the date cannot be changed.
        if (mods != Qt::NoModifier || !dtpVchDate->isEnabled()) return false;
        dtpVchDate->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_D:
        if (mods == Qt::ControlModifier && dtpVchDate->isEnabled()) {
            dtpVchDate->setFocus();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        if (fraRateFixer->isVisible()) { closeRateFixer(false); return true; }
        // Esc in the item box closes the item picker first.
        if (cbo->hasFocus() && pickers::itemPickerVisible()) {
            pickers::hideItemPicker();
            return true;
        }
        tryClose();
        return true;
    default:
        return false;
    }
}

void frmOlvoSales::fillNotesByKey()
{
    cmdFill_Click();
    // The notes listed: the cursor on the first, where Space ticks it.
    if (lstDeliveryNote->count() == 0 || !lstDeliveryNote->isVisible()) return;
    lstDeliveryNote->setFocus(Qt::ShortcutFocusReason);
    if (lstDeliveryNote->currentRow() < 0) lstDeliveryNote->setCurrentRow(0);
}

void frmOlvoSales::tryClose()
{
    if (hasUnsavedChanges() && !ui::askDropUnsaved("You are in the middle of a transaction. are you sure to close it now"))
        return;
    setProperty("closeConfirmed", true);
    close();
}

void frmOlvoSales::closeEvent(QCloseEvent* e)
{
    // Closed by its Close button, the title bar or the Window menu: the same
    // question as Esc when the bill has unsaved changes.
    if (!property("closeConfirmed").toBool() && isVisible() && hasUnsavedChanges()
        && !ui::askDropUnsaved("You are in the middle of a transaction. are you sure to close it now")) {
        e->ignore();
        return;
    }
    setProperty("closeConfirmed", false);
    storeUserChoices();
    QWidget::closeEvent(e);
}

void frmOlvoSales::storeUserChoices()
{
    const QString app = gLogin().gApp;
    if (cboSalesMan->currentIndex() >= 0)
        ui::Registry::set(app, "Settings", "SalesMan", cboSalesMan->currentData().toString());
    ui::Registry::set(app, "Settings" + MVchType, "MOP", QString::number(cboMOP->currentIndex()));
    ui::Registry::set(app, "Settings", "chkAllBatch", chkAllBatch->isChecked() ? "1" : "0");
    m_ctl->saveColumnWidths(objectName());
}

void frmOlvoSales::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    if (!m_columnsFitted && isVisible() && msg->width() > 100) {
        // The spare width is spread over the columns once the grid has its size.
        m_columnsFitted = true;
        mdlControlManager::FitGridColumns(msg);
    } else if (m_columnsFitted && isVisible() && msg->width() > 100) {
        // Made smaller than the lines (the main area of a small screen): the
        // columns shrink with it rather than scroll sideways.
        int total = 0;
        for (int c = 0; c < msg->columnCount(); ++c) total += msg->columnWidth(c);
        if (total > msg->viewport()->width()) mdlControlManager::FitGridColumns(msg);
    }
    if (lstBillNos) lstBillNos->setGeometry(txtVchNo->x(), txtVchNo->geometry().bottom() + 2, 220, 200);
}

} // namespace sales
