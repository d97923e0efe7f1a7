#include "vouchers/frmCreditNote.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "masters/parties/PartyWindows.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/report/DocumentPrints.h"
#include "vouchers/VoucherText.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vouchers {

namespace {
QString amtFormat() { return gSettings().gAmtFormat.isEmpty() ? QStringLiteral("#0.00") : gSettings().gAmtFormat; }
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
} // namespace

frmCreditNote::frmCreditNote(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmCreditNote");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Cerdit Note");
    m_lines = new LinesGrid(this);
    buildForm();
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);
    mdlControlManager::SetMaxLines(txtDetail, 5);
    chkPrintPriview->setChecked(ui::Registry::get(gLogin().gApp, "Settings", "frmCreditNotechkPrintPriview", "1") == "1");
    chkAutoPrint->setChecked(ui::Registry::get(gLogin().gApp, "Settings", "frmCreditNotechkAutoPrint", "1") == "1");
    lstBillNos->hide();
    connect(m_lines, &LinesGrid::totalChanged, this, &frmCreditNote::CalcTotal);
    connect(m_lines, &LinesGrid::pastEnd, this, [this] { txtDetail->setFocus(); });
    connect(cmdSave, &QPushButton::clicked, this, &frmCreditNote::cmdSave_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmCreditNote::cmdCancel_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &frmCreditNote::cmdPrint_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frmCreditNote::cmdPrint_Click);
    connect(cmdrefresh, &QPushButton::clicked, this, &frmCreditNote::cmdrefresh_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(chkAutoPrint, &QCheckBox::clicked, this, [](bool on) {
        ui::Registry::set(gLogin().gApp, "Settings", "frmCreditNotechkAutoPrint", on ? "1" : "0");
    });
    connect(chkPrintPriview, &QCheckBox::clicked, this, [](bool on) {
        ui::Registry::set(gLogin().gApp, "Settings", "frmCreditNotechkPrintPriview", on ? "1" : "0");
    });
    connect(cboInvScheme, &QComboBox::activated, this, [this](int i) {
        ui::Registry::set(gLogin().gApp, "Settings\\" + windowTitle(), "cboInvScheme", QString::number(i));
    });
    m_list = new VoucherList(lstBillNos, txtVchNo, [this] { return dtpVchDate->date(); }, [this] { return MVchType; },
                             [this](qint64 id) { LoadWindow(MVchType, id > 0, id, {}, false); });
    m_keys = VoucherKeys{[this] { cmdSave_Click(); }, [this] { cmdCancel_Click(); }, [this] { cmdrefresh_Click(); },
                         [this] { tryClose(); }, cmdcancel, cmdrefresh, dtpVchDate, m_lines, m_list};
    qApp->installEventFilter(this);
}

frmCreditNote::~frmCreditNote() { qApp->removeEventFilter(this); }

VoucherStore frmCreditNote::store() const { return VoucherStore(companyDb(), gSettings().gStateCode); }

void frmCreditNote::buildForm()
{
    using ui::named;
    auto* g = new QGridLayout;
    dtpVchDate = ui::dateBox("dtpVchDate");
    txtVchNo = named(new QLineEdit, "txtVchNo");
    txtVchNo->setMaxLength(10);
    txtParty = named(new QLineEdit, "txtParty");
    txtParty->setMaxLength(50);
    ui::addPair(g, 0, 0, "&Date:", dtpVchDate);
    ui::addPair(g, 0, 2, "&VchNo:", txtVchNo);
    ui::addPair(g, 1, 0, "Part&y:", txtParty, 3);
    txtBalance = named(new QLineEdit("0.00"), "txtBalance");
    txtBalance->setReadOnly(true);
    txtBalance->setAlignment(Qt::AlignRight);
    txtBalance->setFocusPolicy(Qt::NoFocus);
    txtDetail = named(new QPlainTextEdit, "txtDetail");
    txtDetail->setMaximumHeight(80);
    txtRefNo = named(new QLineEdit, "txtRefNo");
    txtRefNo->setMaxLength(50);
    txtNarration = named(new QLineEdit, "txtNarration");
    txtNarration->setMaxLength(200);
    auto* b = new QGridLayout;
    b->addWidget(txtBalance, 0, 3);
    ui::addPair(b, 1, 0, "&Details [F11] :", txtDetail, 3);
    ui::addPair(b, 2, 0, "&Re. No:", txtRefNo, 3);
    ui::addPair(b, 3, 0, "&Narration:", txtNarration, 3);
    cboInvScheme = ui::combo("cboInvScheme", {"INVOICE-DEFAULT", "FLEXI-PRINT"});
    chkAutoPrint = named(new QCheckBox("Auto Pr&int"), "chkAutoPrint");
    chkPrintPriview = named(new QCheckBox("Preview"), "chkPrintPriview");
    cmdPreview = named(new QPushButton(ui::icon("document-print"), "::"), "cmdPreview");
    cmdPreview->setToolTip("Print [F6]");
    auto* p = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cboInvScheme), static_cast<QWidget*>(cmdPreview),
                       static_cast<QWidget*>(chkAutoPrint), static_cast<QWidget*>(chkPrintPriview)})
        p->addWidget(w);
    p->addStretch();
    cmdSave = named(new QPushButton("Save [F5]"), "cmdSave");
    cmdcancel = named(new QPushButton("Delete [F7]"), "cmdcancel");
    cmdPrint = named(new QPushButton(" &Print [F6]"), "cmdPrint");
    cmdrefresh = named(new QPushButton("Refresh [F8]"), "cmdrefresh");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* x : {cmdSave, cmdcancel, cmdPrint, cmdrefresh, cmdClose}) buttons->addWidget(x);
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(m_lines->msg, 1);
    v->addLayout(b);
    v->addLayout(p);
    v->addLayout(buttons);
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->setFixedSize(180, 220);
    resize(560, 520);
}

void frmCreditNote::cmdrefresh_Click()
{
    std::vector<std::pair<qint64, QString>> ledgers;
    try {
        for (const db::Row& r : companyDb().rows(
                 "SELECT l.LID, l.LAliasName FROM tblLedger l JOIN tblAccountGroup g ON g.AccountGroupID = l.AccountGroupID "
                 "WHERE g.Nature IN ('Indirect Income', 'Indirect Expense', 'Direct Income', 'Direct Expense') "
                 "ORDER BY l.LAliasName"))
            if (!r[1].isNull()) ledgers.emplace_back(db::toInt(r[0]), db::toText(r[1]));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    m_lines->setLedgers(ledgers);
}

bool frmCreditNote::LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString&,
                               bool blnSupressUserPermission)
{
    MVchType = normalKind(VchType);
    const QString name = noteRightsName(VchType);
    if (!blnSupressUserPermission && !name.isEmpty() &&
        !mdlControlManager::CheckPermission(mblnEditMode ? 2 : 1, name))
        return false;
    setWindowTitle(MVchType);
    mblnEditMode = blnEditMode;
    cmdrefresh_Click();
    if (!blnEditMode) {
        cmdPrint->setEnabled(false);
        clearItem();
        cmdcancel->setEnabled(false);
        cmdrefresh->setEnabled(true);
        try {
            const VoucherStore s = store();
            m_vchId = s.nextVchId();
            m_autoNum = 0;
            txtVchNo->setText(QString::number(s.nextAutoNum(MVchType)));
        } catch (const db::DbError& e) {
            ui::warn(e.text());
        }
        m_stamp.clear();
        dtpVchDate->setDate(workingDate());
        if (dtpVchDate->isEnabled()) dtpVchDate->setFocus();
    } else {
        const auto v = store().load(refID);
        if (!v) {
            ui::error("The voucher you are trying to edit Could not be located. Changing to New Mode.");
            LoadWindow(VchType, false, 0, {}, false);
            return true;
        }
        showVoucher(*v);
        cmdcancel->setEnabled(true);
        cmdPrint->setEnabled(true);
        cmdrefresh->setEnabled(false);
    }
    const int scheme = ui::Registry::get(gLogin().gApp, "Settings\\" + windowTitle(), "cboInvScheme", "0").toInt();
    cboInvScheme->setCurrentIndex(scheme >= 0 && scheme < cboInvScheme->count() ? scheme : 0);
    markShown();
    return true;
}

void frmCreditNote::clearItem()
{
    dtpVchDate->setDate(workingDate());
    m_lines->clear();
    txtNarration->clear();
    txtParty->clear();
    txtRefNo->clear();
    txtVchNo->clear();
    txtDetail->clear();
    txtBalance->setText("0.00");
}

void frmCreditNote::showVoucher(const AccountsVoucher& v)
{
    m_vchId = v.vchId;
    m_autoNum = v.autoNum;
    m_stamp = v.stamp;
    // A receipt or payment opened here (the record browser's delete) keeps its kind.
    if (!v.isNote()) {
        MVchType = v.kind;
        setWindowTitle(MVchType);
    }
    dtpVchDate->setDate(v.vchDate.isValid() ? v.vchDate : workingDate());
    txtVchNo->setText(v.vchNo);
    m_partyId = v.isNote() ? v.noteParty : v.headerLedger;
    txtParty->setText(v.isNote() ? v.partyText : v.headerText);
    txtNarration->setText(v.narration);
    txtRefNo->setText(v.refNo);
    txtDetail->setPlainText(v.details);
    m_lines->setLines(v.lines);
    CalcTotal();
}

void frmCreditNote::setParty(qint64 lid, const QString& name)
{
    m_partyId = lid;
    txtParty->setText(name);
}

AccountsVoucher frmCreditNote::readVoucher() const
{
    AccountsVoucher v;
    v.kind = MVchType;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.autoNum = m_autoNum;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    v.noteParty = m_partyId;
    v.partyText = txtParty->text();
    v.details = txtDetail->toPlainText();
    v.refNo = txtRefNo->text();
    v.narration = txtNarration->text();
    v.lines = m_lines->lines();
    v.stamp = m_stamp;
    return v;
}

void frmCreditNote::CalcTotal() { txtBalance->setText(Numbers::Format(m_lines->total(), amtFormat())); }

qint64 frmCreditNote::getLedgerIDFromName(const QString& name) const { return store().ledgerIdFromName(name); }

void frmCreditNote::cmdSave_Click()
{
    if (!cmdSave->isEnabled()) return;
    m_lines->ctl->leaveCell();
    AccountsVoucher v = readVoucher();
    const bool wasEdit = v.editMode;
    const SaveResult r = store().saveNote(v);
    if (!r.saved) {
        m_lines->showRefusal(v.lines, r);
        if (r.focus == SaveFocus::VchNo) txtVchNo->setFocus();
        else if (r.focus == SaveFocus::Party) txtParty->setFocus();
        return;
    }
    txtVchNo->setText(v.vchNo);
    m_vchId = v.vchId;
    m_stamp = v.stamp;
    if (chkAutoPrint->isChecked()) {
        m_lines->setLines(v.lines);
        cmdPrint_Click();
    }
    if (wasEdit) {
        m_closing = true;
        close();
        return;
    }
    clearItem();
    LoadWindow(MVchType, false, 0, {}, false);
}

void frmCreditNote::cmdCancel_Click()
{
    AccountsVoucher v = readVoucher();
    if (store().deleteEntry(v)) {
        m_closing = true;
        close();
    }
}

void frmCreditNote::cmdPrint_Click()
{
    const AccountsVoucher v = readVoucher();
    if (cboInvScheme->currentIndex() == 0) {
        // The printed note, shown only when Preview is ticked.
        if (!chkPrintPriview->isChecked()) return;
        QString error;
        if (!printing::report::openReport(companyDb(), printing::report::creditNoteRequest(
                                                           m_vchId, MVchType, txtDetail->toPlainText()), &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        return;
    }
    BuildNoteText(v, txtBalance->text(), windowTitle());
    const QString file = cboInvScheme->currentText() + "-" + MVchType;
    if (chkPrintPriview->isChecked()) {
        printing::PreviewBillGraphic(file);
    } else {
        printing::BillPrintOptions o;
        o.autoPrint = true;
        o.callerPrintActive = cmdPrint->hasFocus();
        printing::PrintBillGraphic(file, o, this);
    }
}

void frmCreditNote::tryClose() { close(); }

void frmCreditNote::markShown() { m_shown = entrySignature(readVoucher()); }

bool frmCreditNote::hasUnsavedChanges() const
{
    // A window that never loaded an entry (its rights refused it) has nothing to lose.
    if (m_closing || m_shown.isNull()) return false;
    m_lines->ctl->commit();
    return entrySignature(readVoucher()) != m_shown;
}

void frmCreditNote::closeEvent(QCloseEvent* e)
{
    // Esc, Ctrl+F4, the close box and the main window's exit all come here;
    // a save or a delete that closes the window has nothing left to lose.
    if (!LinesGrid::mayClose(hasUnsavedChanges())) {
        e->ignore();
        return;
    }
    m_closing = true;
    QWidget::closeEvent(e);
}

bool frmCreditNote::windowKey(QKeyEvent* ke)
{
    if (m_keys.handle(ke->key())) return true;
    switch (ke->key()) {
    case Qt::Key_F11:
        if (txtRefNo->isEnabled() && txtDetail->isVisible()) txtDetail->setFocus();
        return true;
    case Qt::Key_F3:
        if (ke->modifiers() & Qt::ShiftModifier) {
            LoadWindow(MVchType, false, 0, {}, false);
            m_list->hideIfOpen();
            return true;
        }
        if (m_lines->cbo->hasFocus()) {
            shell::WindowRequest req;
            req.key = "frmLedger";
            req.flag = true;
            masters::openPartyWindow("frmLedger", req, true);
            return true;
        }
        m_list->toggle();
        return true;
    default: return false;
    }
}

bool frmCreditNote::eventFilter(QObject* o, QEvent* e)
{
    if (m_closing) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() == QEvent::KeyPress && w && (w == this || isAncestorOf(w))) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (o == txtParty) {
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            if (enter && !(ke->modifiers() & Qt::ShiftModifier) && txtParty->text().trimmed().isEmpty()) {
                masters::frmLedgerSubWindow::instance()->popup("Credit Note", txtParty, false);
                return true;
            }
            if (ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z && !(ke->modifiers() & Qt::ControlModifier)) {
                masters::frmLedgerSubWindow::instance()->popup("CreditNote", txtParty, MVchType == "DebitNote");
                return true;
            }
        }
        return windowKey(ke);
    }
    if (e->type() == QEvent::FocusIn && o == txtParty) {
        LedgerSelection& sel = gLedgerSelection();
        if (!sel.isEmpty()) {
            setParty(sel.ledgerId(), sel["LedgerName"]);
            sel.clear();
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace vouchers
