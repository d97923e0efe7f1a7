/*
 * Shows, edits, saves, deletes and prints one debit or credit note. LoadWindow() sets the kind,
 * checks the user's right, fills the ledger list and shows either a blank entry or the stored one.
 * readVoucher() gathers the controls back into an AccountsVoucher, from which the total, the save,
 * the delete and the print start. The party's id is held apart from its name and comes from a
 * stored voucher or, through the shared gLedgerSelection(), from the ledger picker. Keys arrive
 * through the application-wide event filter, before the focused control sees them.
 */
#include "vouchers/frmCreditNote.h"
#include "vouchers/VoucherAsk.h"
#include "vouchers/VoucherText.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "masters/parties/PartyWindows.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/report/DocumentPrints.h"

#include <QApplication>
#include <QCheckBox>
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
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }
} // namespace

frmCreditNote::frmCreditNote(QWidget* parent) : VoucherWindow(parent)
{
    // The name comes first because wireCommonControls() builds its registry keys from it, and
    // buildForm() runs before anything that touches a control.
    setObjectName("frmCreditNote");
    // A close that is accepted also deletes the window, so no pointer to it may be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Cerdit Note");
    buildForm();
    mdlControlManager::SetFormStyle(this);
    mdlControlManager::SetKeyFilter(txtVchNo, mdlControlManager::KeyFilter::Integer);
    mdlControlManager::SetMaxLines(txtDetail, 5);
    connect(m_lines, &LinesGrid::totalChanged, this, &frmCreditNote::CalcTotal);
    connect(m_lines, &LinesGrid::pastEnd, this, [this] { txtDetail->setFocus(); });
    wireCommonControls();
}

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
    // The order counts: cmdPrint_Click() opens the report for index 0 and goes to printGraphic()
    // for index 1, where the text shown here begins the layout name.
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
    // The layout set on the window takes over the nested layouts, and the controls made above
    // without a parent become the window's children, so none of them is deleted by hand.
    auto* v = new QVBoxLayout(this);
    v->addLayout(g);
    v->addWidget(m_lines->msg, 1);
    v->addLayout(b);
    v->addLayout(p);
    v->addLayout(buttons);
    // Belongs to no layout, so it lies over the form instead of taking room in it;
    // wireCommonControls() hides it at the start.
    lstBillNos = named(new QListWidget(this), "lstBillNos");
    lstBillNos->setFixedSize(180, 220);
    resize(560, 520);
}

// Reads the ledgers of the four income and expense natures and hands them to the lines grid,
// leaving out a ledger without an alias name. After a database error the grid is given an empty
// list.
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

// Returns false only when the right is refused, which happens before any control is touched; a
// fresh window then has no marked entry, and closing it asks nothing. A kind without a rights name
// is not checked.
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
        startNewEntry();
    } else {
        QString problem;
        const auto v = store().load(refID, &problem);
        // A problem text is shown whether or not a voucher came back; only a missing voucher turns
        // the window to a new entry.
        if (!problem.isEmpty()) ui::warn(problem);
        if (!v) {
            ui::error("The voucher you are trying to edit Could not be located. Changing to New Mode.");
            // The inner call restores the scheme and marks the entry itself, hence the return
            // right after it. It asks for a new entry, so it cannot come back to this branch.
            LoadWindow(VchType, false, 0, {}, false);
            return true;
        }
        showVoucher(*v);
        showStoredEntry(true);
    }
    // Has to follow showVoucher(), which may change the window title that the scheme's registry
    // key is built from.
    restoreScheme();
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
    // These three are kept in members rather than read from a box; readVoucher() hands them back
    // with the entry.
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
    // A note carries its party in noteParty and partyText, the other kinds in headerLedger and
    // headerText. Both pairs end up in the same member and box.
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

AccountsVoucher frmCreditNote::readVoucher(document::FigureReader* strict) const
{
    AccountsVoucher v;
    v.kind = MVchType;
    v.editMode = mblnEditMode;
    v.vchId = m_vchId;
    v.autoNum = m_autoNum;
    v.vchNo = txtVchNo->text();
    v.vchDate = dtpVchDate->date();
    // The party goes along twice: as the id last loaded or picked, and as the text now in the box.
    v.noteParty = m_partyId;
    v.partyText = txtParty->text();
    v.details = txtDetail->toPlainText();
    v.refNo = txtRefNo->text();
    v.narration = txtNarration->text();
    v.lines = m_lines->lines(strict);
    v.stamp = m_stamp;
    return v;
}

// Runs whenever the grid reports a changed total. It reads without a strict reader, so a
// half-typed amount shows no refusal here.
void frmCreditNote::CalcTotal() { txtBalance->setText(shownAmount(linesTotal(readVoucher()))); }

qint64 frmCreditNote::getLedgerIDFromName(const QString& name) const { return ledgerIdShown(store(), name); }

void frmCreditNote::cmdSave_Click() { saveShown(false); }

void frmCreditNote::saveShown(bool print)
{
    // F5 and the print question get here without a click, so the button's state is checked by
    // hand.
    if (!cmdSave->isEnabled()) return;
    std::optional<AccountsVoucher> typed = readTyped();
    if (!typed) return;
    AccountsVoucher& v = *typed;
    // Copied before the store receives v by reference; finishSave() needs to know how the entry
    // stood before the save.
    const bool wasEdit = v.editMode;
    VoucherStore st = store();
    // The save is passed as a callable taking the user's answers, so that it can be run again with
    // them. While a question is open the grid stays as typed; a refusal without a question puts
    // v's lines into it.
    const SaveResult r = document::askThrough(
        [&](const document::Answers& answers) {
            const SaveResult o = st.saveNote(v, answers);
            if (!o.saved && !o.question) m_lines->setLines(v.lines);   // the lines as the store left them
            return o;
        },
        [&](const document::Refusal& refusal) { focusRefusal(refusal); });
    if (!r.saved) return;
    finishSave(v, wasEdit, true, print);
}

void frmCreditNote::focusRefusal(const document::Refusal& refusal)
{
    // The grid gets the refusal first; one that concerns the number or the party then moves the
    // focus to its box.
    m_lines->focusRefusal(refusal);
    if (refusal.focus == SaveFocus::VchNo) txtVchNo->setFocus();
    else if (refusal.focus == SaveFocus::Party) txtParty->setFocus();
}

std::optional<SaveResult> frmCreditNote::saveRefusal(AccountsVoucher& v) const
{
    // A stored note shown with changes not saved is held to every check its
    // save runs on them.
    return store().notePrintRefusalOf(v, hasUnsavedChanges());
}

void frmCreditNote::cmdCancel_Click()
{
    // Read loosely, so a mistyped amount does not stop a delete. After the delete, m_closing
    // spares the user the question about unsaved changes.
    AccountsVoucher v = readVoucher();
    VoucherStore st = store();
    if (deleteAsking(st, v)) {
        m_closing = true;
        close();
    }
}

void frmCreditNote::cmdPrint_Click()
{
    if (printedOnceSaved()) return;
    // The paper shows what a save would store: a note the save's checks
    // refuse is not printed, and its total is that of the lines printed.
    std::optional<AccountsVoucher> printable = readPrintable();
    if (!printable) return;
    const AccountsVoucher& v = *printable;
    // readPrintable() may have changed the lines in the grid, so the total shown is worked out
    // again.
    CalcTotal();
    // The report is asked for by the note's id and kind, with the details text from the box; the
    // graphic print below takes its content from v.
    if (cboInvScheme->currentIndex() == 0) {
        // The printed note, shown only when Preview is ticked.
        if (!chkPrintPriview->isChecked()) return;
        QString error;
        if (!printing::report::openReport(companyDb(), printing::report::creditNoteRequest(
                                                           m_vchId, MVchType, txtDetail->toPlainText()), &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        return;
    }
    if (cboInvScheme->currentIndex() < 0) {
        BuildNoteText(v, windowTitle());   // filled, sent nowhere
        return;
    }
    printGraphic(v);
}

bool frmCreditNote::windowKey(QKeyEvent* ke)
{
    if (m_keys.handle(ke->key())) return true;
    switch (ke->key()) {
    case Qt::Key_F6:
        // The key both print buttons name: what a click on them does, the
        // question about a note not saved yet and the save's refusals too.
        if (cmdPrint->isEnabled() || cmdPreview->isEnabled()) cmdPrint_Click();
        return true;
    case Qt::Key_F11:
        if (txtRefNo->isEnabled() && txtDetail->isVisible()) txtDetail->setFocus();
        return true;
    // F3 has three meanings, tried in this order: with Shift it starts a new entry, after the
    // question about unsaved work; in the ledger box of the grid it opens the ledger window;
    // elsewhere it opens or shuts the voucher list.
    case Qt::Key_F3:
        if (ke->modifiers() & Qt::ShiftModifier) {
            if (!mayLeaveEntry()) return true;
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
    // The filter sees the events of the whole application, so keys meant for other windows are let
    // through by this test.
    if (e->type() == QEvent::KeyPress && w && (w == this || isAncestorOf(w))) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (o == txtParty) {
            const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
            if (enter && !(ke->modifiers() & Qt::ShiftModifier) && txtParty->text().trimmed().isEmpty()) {
                masters::frmLedgerSubWindow::instance()->popup("Credit Note", txtParty, false);
                return true;
            }
            // A letter opens the picker and does not reach the box from here: R or Shift+R is
            // taken, while Ctrl+R and Alt+R go on to windowKey().
            if (ke->key() >= Qt::Key_A && ke->key() <= Qt::Key_Z && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                masters::frmLedgerSubWindow::instance()->popup("CreditNote", txtParty, MVchType == "DebitNote");
                return true;
            }
        }
        return windowKey(ke);
    }
    // The picker leaves its choice in a shared selection, which is collected when the focus comes
    // back to the party box. Clearing it makes the choice count once; otherwise a later focus
    // would set the same party again.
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
