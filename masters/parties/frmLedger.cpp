/*
 * Edits one ledger account in two layouts, a general ledger and a supplier, with the same boxes
 * for both. LoadWindow() checks the right, arranges the window by blnLedgerView, then either
 * prepares a blank entry through NewLedger() or reads the row. save() gathers the boxes and the
 * ticked manufacturers into a LedgerInput, lets LedgerLogic store it and goes by the SaveOutcome.
 * m_edit, m_stamp and m_supplierLayout keep the mode, the mark of the loaded row and the layout
 * between calls. Leaving the name box of a new entry runs checkDuplicate(), which can load the
 * existing ledger instead.
 */
#include "masters/parties/frmLedger.h"

#include "core/ui/FormWidgets.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/LedgerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PartyForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace masters {

frmLedger::frmLedger(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmLedger");
    setWindowTitle("Ledger");
    txtAliasName = new QLineEdit(this);
    txtAliasName->setObjectName("txtAliasName");
    txtAliasName->setMaxLength(50);
    // Capitals are made only of typed text, since setText() does not send textEdited; a loaded
    // name keeps its case. The cursor is set back because setText() moves it to the end, which
    // would break typing in the middle of a name.
    connect(txtAliasName, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = txtAliasName->cursorPosition();
            txtAliasName->setText(t.toUpper());
            txtAliasName->setCursorPosition(pos);
        }
    });
    txtLedgerName = new QLineEdit(this);
    txtLedgerName->setObjectName("txtLedgerName");
    txtLedgerName->hide();
    cboAccountGroup = new QComboBox(this);
    cboAccountGroup->setObjectName("cboAccountGroup");
    txtAddress = new QPlainTextEdit(this);
    txtAddress->setObjectName("txtAddress");
    txtAddress->setTabChangesFocus(true);
    txtAddress->setFixedHeight(txtAddress->fontMetrics().lineSpacing() * 3 + 12);
    mdlControlManager::SetMaxLines(txtAddress, 3);
    cboSTATECode = new QComboBox(this);
    cboSTATECode->setObjectName("cboSTATECode");
    txtDlNos = new QPlainTextEdit(this);
    txtDlNos->setObjectName("txtDlNos");
    txtDlNos->setTabChangesFocus(true);
    // The height shows three lines while the limit passed below is four, so the box may have to
    // scroll.
    txtDlNos->setFixedHeight(txtDlNos->fontMetrics().lineSpacing() * 3 + 12);
    mdlControlManager::SetMaxLines(txtDlNos, 4);
    txtOpeningBalance = new QLineEdit(this);
    txtOpeningBalance->setObjectName("txtOpeningBalance");
    txtOpeningBalance->setMaxLength(15);
    mdlControlManager::SetKeyFilter(txtOpeningBalance, mdlControlManager::KeyFilter::Numeric);
    // The two buttons are exclusive because they share a parent. This window starts on Cr, whereas
    // frmCustomer starts on Dr.
    optCredit = new QRadioButton("Cr", this);
    optCredit->setObjectName("optCredit");
    optCredit->setChecked(true);
    optDebit = new QRadioButton("Dr", this);
    optDebit->setObjectName("optDebit");
    txtPhone = new QLineEdit(this);
    txtPhone->setObjectName("txtPhone");
    txtPhone->setMaxLength(50);
    txtFax = new QLineEdit(this);
    txtFax->setObjectName("txtFax");
    txtFax->setMaxLength(50);
    txtcrdays = new QLineEdit(this);
    txtcrdays->setObjectName("txtcrdays");
    txtcrdays->setMaxLength(3);
    chkActive = new QCheckBox("&Active", this);
    chkActive->setObjectName("chkActive");
    chkActive->setChecked(true);
    lstManufacturer = new QListWidget(this);
    lstManufacturer->setObjectName("lstManufacturer");
    lstDisplay = new QListWidget(this);
    lstDisplay->setObjectName("lstDisplay");
    lstDisplay->hide();
    cmdViewChecked = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), "View", this);
    cmdViewChecked->setObjectName("cmdViewChecked");
    txtLedgerID = new QLineEdit(this);
    txtLedgerID->setObjectName("txtLedgerID");
    txtLedgerID->hide();
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save [F5]", this);
    cmdSave->setObjectName("cmdSave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
    cmdClose->setObjectName("cmdClose");
    cmdClose->setProperty("causesValidation", false);

    auto* form = new QFormLayout;
    form->addRow("&Name: ", txtAliasName);
    // Kept as a member because LoadWindow() changes its text with the layout. addRow() sets a
    // buddy only for a caption given as text, so for this ready-made label it is set by hand.
    lblGroup = new QLabel("A/C &Group:", this);
    lblGroup->setBuddy(cboAccountGroup);
    form->addRow(lblGroup, cboAccountGroup);
    form->addRow("Address:", txtAddress);
    form->addRow("&State:", cboSTATECode);
    form->addRow("DL Nos:", txtDlNos);
    auto* bal = new QHBoxLayout;
    bal->addWidget(txtOpeningBalance, 1);
    bal->addWidget(optCredit);
    bal->addWidget(optDebit);
    form->addRow(ui::caption("&Op Balance:", txtOpeningBalance), bal);
    form->addRow("Phone:", txtPhone);
    lblFax = new QLabel("Fax:", this);
    form->addRow(lblFax, txtFax);
    form->addRow("Credit days:", txtcrdays);
    form->addRow(QString(), chkActive);

    // Holds both lists in one place; the View button shows one and hides the other. LoadWindow()
    // hides the whole panel for a general ledger.
    m_mnfPanel = new QWidget(this);
    auto* mnf = new QVBoxLayout(m_mnfPanel);
    mnf->setContentsMargins(0, 0, 0, 0);
    auto* mnfHead = new QHBoxLayout;
    mnfHead->addWidget(ui::caption("&Manufacturers:", lstManufacturer), 1);
    mnfHead->addWidget(cmdViewChecked);
    mnf->addLayout(mnfHead);
    mnf->addWidget(lstManufacturer, 1);
    mnf->addWidget(lstDisplay, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(form, 1);
    body->addWidget(m_mnfPanel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(body, 1);
    lay->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // Switches between the full list and a list of the ticked names only. The second is built anew
    // at each click, so it shows the ticks as they are now; it is a copy of the texts and has no
    // part in saving.
    connect(cmdViewChecked, &QPushButton::clicked, this, [this] {
        const bool show = !lstDisplay->isVisible();
        lstDisplay->clear();
        for (int i = 0; i < lstManufacturer->count(); ++i)
            if (lstManufacturer->item(i)->checkState() == Qt::Checked)
                lstDisplay->addItem(lstManufacturer->item(i)->text());
        lstDisplay->setVisible(show);
        lstManufacturer->setVisible(!show);
    });

    mdlControlManager::SetFormStyle(this);
    txtAliasName->installEventFilter(this);
    ControlHelper::RequireInList(cboAccountGroup, "Select Account Group from the list");

    // The order counts: the company's state can be selected only once the states are listed. A
    // database error skips the steps after it, so a failure in the groups also leaves the
    // manufacturers empty.
    try {
        fillStates(cboSTATECode);
        mdlControlManager::SelectByItemData(cboSTATECode, gSettings().gStateCode);
        fillGroups();
        // In SQL a NULL joined with || makes the whole text NULL, hence the COALESCE: code AB
        // without a name gives "AB - ". ORDER BY 2 sorts by this joined text.
        const auto rs = companyDb().rows(
            "SELECT MnfID, COALESCE(MnfCode, '') || ' - ' || COALESCE(MnfName, '') AS Txt FROM tblManufacturers ORDER BY 2");
        for (const db::Row& r : rs) {
            // Giving the list as parent appends the item and hands it over to the list, which
            // deletes it.
            auto* it = new QListWidgetItem(db::toText(r["Txt"]), lstManufacturer);
            // The id stored here is what GetMnfDet() and SelectLinkedManufacturers() go by; the
            // text is only for show.
            it->setData(Qt::UserRole, db::toInt(r["MnfID"]));
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            // Needed even for an unticked item: without a check state set, the list draws no check
            // box.
            it->setCheckState(Qt::Unchecked);
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
    resize(ui::pxFromTwips(5085), sizeHint().height());
    centreWindow(this);
}

// Database errors pass to the caller, and both callers catch them. With 12 groups index 8 is
// selected, with 5 groups index 4, and with none -1, which leaves the box without a selection.
void frmLedger::fillGroups()
{
    cboAccountGroup->clear();
    const auto rs = companyDb().rows("SELECT AccountGroupID, AccountGroup FROM tblAccountGroup ORDER BY AccountGroup");
    for (const db::Row& r : rs)
        cboAccountGroup->addItem(db::toText(r["AccountGroup"]), db::toInt(r["AccountGroupID"]));
    // The ninth entry, or the last of a shorter list.
    cboAccountGroup->setCurrentIndex(qMin(8, cboAccountGroup->count() - 1));
}

// False is returned only when the right is refused, and then nothing in the window has changed. An
// id that is not found or a failed read still returns true.
bool frmLedger::LoadWindow(const QVariant& LedgerID, bool blnEditMode, bool blnLedgerView)
{
    if (!mdlControlManager::CheckPermission(5, "Ledger"))
        return false;
    m_edit = blnEditMode;
    m_ledgerView = blnLedgerView;
    try {
        if (blnLedgerView) {
            // The supplier layout has replaced the group list with its single entry, so the groups
            // are read again, but only when coming back from that layout; otherwise the list is
            // still complete.
            if (m_supplierLayout) {
                fillGroups();
                lblGroup->setText("A/C &Group:");
                lblFax->setText("Fax:");
                setWindowTitle("Ledger");
                m_supplierLayout = false;
            }
            m_mnfPanel->hide();
            txtAddress->setEnabled(true);
            txtPhone->setEnabled(true);
            // Disabled for a general ledger, as are the credit days below, but save() still sends
            // what both boxes hold.
            txtFax->setEnabled(false);
            txtcrdays->setEnabled(false);
            resize(ui::pxFromTwips(5085), height());
        } else {
            // A supplier belongs to group 11, so that is the only choice offered, and save() takes
            // the group from it like any other.
            cboAccountGroup->clear();
            cboAccountGroup->addItem("Supplier", 11);
            cboAccountGroup->setCurrentIndex(0);
            lblGroup->setText("Party Type:");
            setWindowTitle("Supplier");
            lblFax->setText("GSTIN:");   // the party's GST number
            cboAccountGroup->setEnabled(true);
            txtFax->setEnabled(true);
            txtcrdays->setEnabled(true);
            m_mnfPanel->show();
            m_supplierLayout = true;
            // Room for the manufacturers beside the form: at 96 dpi 9915 twips are 661 pixels,
            // against 339 for the 5085 of the general ledger.
            resize(ui::pxFromTwips(9915), height());
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    // The layout has to be set before this, as a new entry ends here; NewLedger() only fills and
    // enables the boxes.
    if (!blnEditMode) {
        NewLedger();
        return true;
    }
    // Cleared before the read, so a failed one leaves no stamp of the ledger shown before.
    m_stamp.clear();
    try {
        LedgerRow r;
        if (readLedger(companyDb(), LedgerID.toLongLong(), &r)) {
            m_stamp = r.stamp;
            txtLedgerID->setText(QString::number(r.id));
            txtLedgerName->setText(r.name);
            txtAliasName->setText(r.alias);
            mdlControlManager::SelectByItemData(cboAccountGroup, r.accountGroupId);
            // A negative state id leaves the state box as it stands.
            if (r.stateId >= 0)
                mdlControlManager::SelectByItemData(cboSTATECode, r.stateId);
            (r.type.toUpper() == "DR" ? optDebit : optCredit)->setChecked(true);
            txtOpeningBalance->setText(Numbers::Format(r.opBalance, "#0.00"));
            txtAddress->setPlainText(r.address);
            txtcrdays->setText(r.creditDays);
            txtPhone->setText(r.phone);
            txtFax->setText(r.fax);
            txtDlNos->setPlainText(r.dlNos);
            chkActive->setChecked(r.activeLedger != 0);
            SelectLinkedManufacturers(r.mnfIds);
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return true;
}

// Sets every item one way or the other, so the ticks of the party shown before disappear as well.
// Clear() relies on this when it passes an empty text.
void frmLedger::SelectLinkedManufacturers(const QString& mnfIds)
{
    for (int i = 0; i < lstManufacturer->count(); ++i) {
        QListWidgetItem* it = lstManufacturer->item(i);
        it->setCheckState(mnfListed(mnfIds, it->data(Qt::UserRole).toLongLong()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Counterpart of SelectLinkedManufacturers(): the ids of the ticked items, in list order, as the
// text kept with the ledger. It reads lstManufacturer, so it works the same while the View list
// hides it.
QString frmLedger::GetMnfDet() const
{
    QList<qint64> ids;
    for (int i = 0; i < lstManufacturer->count(); ++i)
        if (lstManufacturer->item(i)->checkState() == Qt::Checked)
            ids << lstManufacturer->item(i)->data(Qt::UserRole).toLongLong();
    return mnfIdsText(ids);
}

// The id goes into a hidden box, from which save() takes it.
void frmLedger::FillLedgerID()
{
    try {
        txtLedgerID->setText(QString::number(nextLedgerId(companyDb())));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
}

// Resets the input boxes, the Cr/Dr side, the state and the ticks, but not the group, the id,
// m_edit or m_stamp; NewLedger() sees to the last three.
void frmLedger::Clear()
{
    txtAliasName->clear();
    txtLedgerName->clear();
    txtAddress->clear();
    txtPhone->clear();
    txtFax->clear();
    txtcrdays->clear();
    txtOpeningBalance->setText("0.00");
    optCredit->setChecked(true);
    mdlControlManager::SelectByItemData(cboSTATECode, gSettings().gStateCode);
    // Nothing of the previous party carries into the next one.
    txtDlNos->clear();
    chkActive->setChecked(true);
    SelectLinkedManufacturers(QString());
}

void frmLedger::Unlocked()
{
    cboAccountGroup->setEnabled(true);
    txtAliasName->setEnabled(true);
    cmdSave->setEnabled(true);
}

void frmLedger::NewLedger()
{
    txtAliasName->setEnabled(true);
    cboAccountGroup->setEnabled(true);
    txtOpeningBalance->setEnabled(true);
    Clear();
    cmdSave->setEnabled(true);
    FillLedgerID();
    // setFocus() is asked for only when the box can be seen, so a window prepared before it is
    // shown keeps its usual first focus.
    if (txtAliasName->isVisible() && txtAliasName->isEnabled())
        txtAliasName->setFocus();
    // The entry counts as new from here on: checkDuplicate() works again, and no stamp of an
    // earlier ledger goes into the next save.
    m_edit = false;
    m_stamp.clear();
}

// Returns false with the boxes untouched when the logic refuses, and true once the ledger is
// stored. The name saved is that of txtAliasName, the box captioned Name; the hidden txtLedgerName
// is not sent.
bool frmLedger::save()
{
    LedgerInput in;
    in.id = txtLedgerID->text();
    in.name = txtAliasName->text();
    in.groupText = cboAccountGroup->currentText();
    // No group selected is sent as -1, whereas no state selected becomes 0, because an invalid
    // QVariant converts to 0.
    in.groupId = cboAccountGroup->currentIndex() >= 0 ? cboAccountGroup->currentData().toLongLong() : -1;
    in.address = txtAddress->toPlainText();
    in.stateId = cboSTATECode->currentData().toLongLong();
    in.dlNos = txtDlNos->toPlainText();
    in.opBalance = txtOpeningBalance->text();
    in.credit = optCredit->isChecked();
    in.phone = txtPhone->text();
    in.fax = txtFax->text();
    in.creditDays = txtcrdays->text();
    in.active = chkActive->isChecked();
    in.mnfIds = GetMnfDet();
    in.stamp = m_stamp;
    // Kept from before the call, since m_edit is passed to it and the window must afterwards act
    // on the mode the save began in.
    const bool wasEdit = m_edit;
    const SaveOutcome o = LedgerLogic(companyDb()).save(in, m_edit);
    // Both values are taken back even when the save was refused, so the next try starts from what
    // the logic left in them.
    txtLedgerID->setText(in.id);
    m_stamp = in.stamp;
    if (!o.saved) {
        // o.focus names the box to go to by its object name; renaming a box in the constructor
        // would break this silently, as findChild() would then return null.
        if (QWidget* w = findChild<QWidget*>(o.focus); w && w->isEnabled())
            w->setFocus();
        return false;
    }
    // An edit closes the window. A new ledger asked for by another window's list is added there
    // with its id, selected, and the window closes. Otherwise the window stays open for the next
    // entry.
    if (wasEdit) {
        closeWindow(this);
    } else if (CtlPassed) {
        CtlPassed->addItem(in.name.trimmed(), o.id);
        CtlPassed->setCurrentIndex(CtlPassed->count() - 1);
        closeWindow(this);
    } else {
        Clear();
        NewLedger();
        // Removes the id NewLedger() has just filled in, so the next save starts with an empty id,
        // unlike the first one after LoadWindow().
        txtLedgerID->clear();
    }
    return true;
}

// Without masters:: the name would mean this member, which takes no arguments, and the call would
// not compile.
bool frmLedger::CheckCustomersBfrDelete()
{
    return masters::CheckCustomersBfrDelete(companyDb(), txtLedgerID->text().toLongLong());
}

// Looks for a ledger with exactly the typed name and offers to load it in the present layout,
// which is why m_ledgerView is kept. An edit is skipped, since it would find its own row.
void frmLedger::checkDuplicate()
{
    if (m_edit || txtAliasName->text().isEmpty())
        return;
    try {
        const QVariant lid = companyDb().scalar("SELECT LID FROM tblLedger WHERE LName = ?", {txtAliasName->text()});
        if (lid.isValid() &&
            ui::msgBox("A Ledger with the same name exists. Do u want to load it now", ui::YesNo,
                       ui::Icon::Question) == ui::Yes) {
            LoadWindow(lid, true, m_ledgerView);
            chkActive->setChecked(true);
            m_edit = true;
        }
    } catch (const db::DbError&) {
    }
}

// Qt sends FocusOut also when the whole window loses the focus, so the check can run on switching
// to another program too. The event then goes on to the box.
bool frmLedger::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtAliasName && e->type() == QEvent::FocusOut)
        checkDuplicate();
    return QWidget::eventFilter(o, e);
}

// Gets the keys the focused box leaves unused; those not handled here go to the base class, which
// passes them on to the parent.
void frmLedger::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        if (cmdSave->isEnabled())
            save();
        return;
    case Qt::Key_F11:
        // F11 changes the side of the balance. It checks the other button instead of unchecking
        // the current one, because an exclusive group refuses to be left without a checked button.
        if (optCredit->isEnabled()) {
            QRadioButton* other = optCredit->isChecked() ? optDebit : optCredit;
            other->setChecked(true);
            other->setFocus();
        }
        return;
    case Qt::Key_Escape:
        closeWindow(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace masters
