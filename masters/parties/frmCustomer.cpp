/*
 * Edits one customer, held as a row of tblLedger, through boxes that LoadWindow() fills and save()
 * collects. LoadWindow() checks the right, then either prepares a blank entry through
 * NewCustomer() or reads the row. save() copies the boxes into a CustomerInput, lets CustomerLogic
 * store it and goes by the SaveOutcome. m_edit and m_stamp carry the mode and the mark of the
 * loaded row between the two calls, so they have to change together with the boxes. Leaving the
 * code box of a new entry starts checkDuplicate(), which can turn the entry into an edit of the
 * ledger it finds.
 */
#include "masters/parties/frmCustomer.h"

#include "core/ui/FormWidgets.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/CustomerLogic.h"
#include "masters/parties/LedgerStore.h"
#include "masters/parties/PartyForms.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace masters {
namespace {

QLineEdit* lineEdit(const char* name, int maxLen, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLen);
    return e;
}

// The height is fixed at three lines of text plus 12 pixels, whatever lines says; lines only goes
// to SetMaxLines(). A box that should grow has to undo the fixed height afterwards, as the
// constructor does for txtNotes.
QPlainTextEdit* multiLine(const char* name, int lines, QWidget* parent)
{
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(name);
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * 3 + 12);
    mdlControlManager::SetMaxLines(e, lines);
    return e;
}

// Letters become capitals as they are typed.
void upperCase(QLineEdit* e)
{
    // setText() does not send textEdited, so the handler does not call itself, and text set by the
    // program keeps its case.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            // setText() puts the cursor at the end, so the position is kept and set back. Typing b
            // between A and C gives "AbC" with the cursor at 2; it becomes "ABC" with the cursor
            // still at 2, not at 3.
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

// A multi-line box cut to maxLen characters.
void limitText(QPlainTextEdit* e, int maxLen)
{
    // textChanged is also sent for setPlainText(), so loaded text is cut too. The handler sets off
    // itself once more, but the text is then exactly maxLen long and the test below ends it.
    QObject::connect(e, &QPlainTextEdit::textChanged, e, [e, maxLen] {
        const QString t = e->toPlainText();
        // The cut is made at the end, wherever the typing was: with a limit of 500, a paste that
        // makes 510 characters loses the last 10.
        if (t.size() > maxLen) {
            e->setPlainText(t.left(maxLen));
            e->moveCursor(QTextCursor::End);
        }
    });
}

} // namespace

frmCustomer::frmCustomer(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmCustomer");
    setWindowTitle("Customer");

    // The names of some boxes differ from their captions: txtLedgerName holds the code,
    // txtAliasName the customer's name, txtTarget the credit limit and txtFax the tax numbers.
    // save() passes them on under the meaning of the caption.
    txtLedgerName = lineEdit("txtLedgerName", 60, this);
    upperCase(txtLedgerName);
    txtAliasName = lineEdit("txtAliasName", 60, this);
    upperCase(txtAliasName);
    txtAddress = multiLine("txtAddress", 4, this);
    limitText(txtAddress, 500);
    cboSTATECode = new QComboBox(this);
    cboSTATECode->setObjectName("cboSTATECode");
    txtDlNos = multiLine("txtDlNos", 4, this);
    limitText(txtDlNos, 500);
    txtPhone = lineEdit("txtPhone", 20, this);
    txtTarget = lineEdit("txtTarget", 12, this);
    mdlControlManager::SetKeyFilter(txtTarget, mdlControlManager::KeyFilter::Numeric);
    txtFax = lineEdit("txtFax", 50, this);
    txtOpeningBalance = lineEdit("txtOpeningBalance", 12, this);
    mdlControlManager::SetKeyFilter(txtOpeningBalance, mdlControlManager::KeyFilter::Numeric);
    // Both buttons share this window as parent, which makes them exclusive: checking one unchecks
    // the other.
    optCredit = new QRadioButton("Cr", this);
    optCredit->setObjectName("optCredit");
    optDebit = new QRadioButton("Dr", this);
    optDebit->setObjectName("optDebit");
    optDebit->setChecked(true);
    cboArea = new QComboBox(this);
    cboArea->setObjectName("cboArea");
    // The area is free text: save() takes what stands in the box, listed or not. With NoInsert,
    // pressing Enter does not add the typed text to the list.
    cboArea->setEditable(true);
    cboArea->lineEdit()->setMaxLength(50);
    cboArea->setInsertPolicy(QComboBox::NoInsert);
    txtNotes = multiLine("txtNotes", 0, this);
    // Lifts the fixed height given by multiLine(). This call sets both minimum and maximum to the
    // largest size, and the next one brings the minimum down to 120, so both are needed to let the
    // box stretch.
    txtNotes->setFixedHeight(QWIDGETSIZE_MAX);
    txtNotes->setMinimumHeight(120);
    limitText(txtNotes, 500);
    txtLedgerID = new QLineEdit(this);
    txtLedgerID->setObjectName("txtLedgerID");
    txtLedgerID->hide();

    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save (F5)", this);
    cmdSave->setObjectName("cmdSave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
    cmdClose->setObjectName("cmdClose");
    chkMore = new QToolButton(this);
    chkMore->setObjectName("chkMore");
    chkMore->setCheckable(true);
    chkMore->setArrowType(Qt::RightArrow);

    auto* form = new QFormLayout;
    form->addRow("Co&de No:", txtLedgerName);
    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(0);
    nameBox->addWidget(txtAliasName);
    auto* unique = new QLabel("Unique", this);
    QFont small = unique->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    unique->setFont(small);
    nameBox->addWidget(unique);
    form->addRow(ui::caption("&Name:", txtAliasName), nameBox);
    form->addRow("Address:", txtAddress);
    form->addRow("&State:", cboSTATECode);
    form->addRow("DL nos:", txtDlNos);
    form->addRow("Phone:", txtPhone);
    form->addRow("Credit Limit:", txtTarget);
    form->addRow("Tax Reg Nos:", txtFax);
    auto* bal = new QHBoxLayout;
    bal->addWidget(txtOpeningBalance, 1);
    bal->addWidget(optCredit);
    bal->addWidget(optDebit);
    form->addRow(ui::caption("&Op Balance:", txtOpeningBalance), bal);
    form->addRow("Area:", cboArea);
    // A row's caption leads to its box; a row whose field is a layout (the name
    // with its note, the balance with its sides) keeps the box it was given.
    for (int i = 0; i < form->rowCount(); ++i) {
        QLayoutItem* label = form->itemAt(i, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(i, QFormLayout::FieldRole);
        if (auto* l = qobject_cast<QLabel*>(label ? label->widget() : nullptr); l && field && field->widget())
            l->setBuddy(field->widget());
    }

    m_notesPanel = new QWidget(this);
    auto* notes = new QVBoxLayout(m_notesPanel);
    notes->setContentsMargins(0, 0, 0, 0);
    notes->addWidget(new QLabel("Notes:", m_notesPanel));
    notes->addWidget(txtNotes, 1);
    m_notesPanel->hide();

    auto* body = new QHBoxLayout;
    body->addLayout(form, 1);
    body->addWidget(m_notesPanel, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    buttons->addWidget(chkMore);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(body);
    lay->addLayout(buttons);
    // The notes panel is hidden by now, so the size hint covers the form alone. At 96 dpi, 5640
    // twips are 376 pixels.
    resize(ui::pxFromTwips(5640), sizeHint().height());

    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // Opening the notes widens the window from 5640 to 8820 twips, 376 to 588 pixels at 96 dpi,
    // and closing them sets the narrow width again; the height stays as the user left it.
    connect(chkMore, &QToolButton::toggled, this, [this](bool on) {
        m_notesPanel->setVisible(on);
        chkMore->setArrowType(on ? Qt::LeftArrow : Qt::RightArrow);
        resize(ui::pxFromTwips(on ? 8820 : 5640), height());
    });

    mdlControlManager::SetFormStyle(this);
    for (QWidget* w : {static_cast<QWidget*>(txtLedgerName), static_cast<QWidget*>(this)})
        w->installEventFilter(this);

    // The states have to be listed before Clear() below, which selects the company's own state
    // among them.
    try {
        fillStates(cboSTATECode);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
    Clear();
    centreWindow(this);
}

// Read again at every Clear(), so an area stored with the last customer can be picked for the next
// one. The first area is left selected, and Clear() blanks the box after the call.
void frmCustomer::fillAreas()
{
    const QString typed = cboArea->currentText();
    cboArea->clear();
    try {
        const auto rs = companyDb().rows("SELECT DISTINCT Area FROM tblLedger WHERE Area IS NOT NULL ORDER BY Area");
        for (const db::Row& r : rs)
            cboArea->addItem(db::toText(r["Area"]), 0);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
    if (cboArea->count() > 0)
        cboArea->setCurrentIndex(0);
    Q_UNUSED(typed);
}

void frmCustomer::Clear()
{
    txtLedgerName->clear();
    txtAliasName->clear();
    txtFax->clear();
    txtOpeningBalance->clear();
    txtAddress->clear();
    txtPhone->clear();
    txtTarget->clear();
    txtNotes->clear();
    // The next customer's licences are his own.
    txtDlNos->clear();
    fillAreas();
    // Without this the first area of the list, selected by fillAreas(), would be saved with a
    // customer for whom none was entered.
    cboArea->setEditText(QString());
    // A new customer is in the company's own state until told otherwise.
    mdlControlManager::SelectByItemData(cboSTATECode, gSettings().gStateCode);
}

void frmCustomer::Unlocked()
{
    txtLedgerName->setEnabled(true);
    txtAliasName->setEnabled(true);
    cmdSave->setEnabled(true);
}

// Puts the next id into the hidden box, from which save() and CheckCustomersBfrDelete() read it.
void frmCustomer::FillLedgerID()
{
    try {
        txtLedgerID->setText(QString::number(nextLedgerId(companyDb())));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
}

void frmCustomer::NewCustomer()
{
    Unlocked();
    Clear();
    FillLedgerID();
    // The code is asked for first: it is required. A window not shown yet
    // gives it the focus when it is.
    if (txtLedgerName->isEnabled())
        txtLedgerName->setFocus();
    // With m_edit false the duplicate check is active again, and the empty stamp keeps the mark of
    // an earlier customer out of the next save.
    m_edit = false;
    m_stamp.clear();
}

// True means only that the right was granted: an id that is not found and a failed read also
// return true, the latter after a message.
bool frmCustomer::LoadWindow(const QVariant& LedgerID, bool blnEditMode, bool blnLedgerView)
{
    if (!mdlControlManager::CheckPermission(5, "Customer"))
        return false;
    m_edit = blnEditMode;
    m_ledgerView = blnLedgerView;
    if (!blnEditMode) {
        NewCustomer();
        return true;
    }
    // Cleared before the read, so that a failed one cannot leave the stamp of the customer shown
    // before.
    m_stamp.clear();
    try {
        LedgerRow r;
        if (!readLedger(companyDb(), LedgerID.toLongLong(), &r))
            return true;
        txtLedgerID->setText(QString::number(r.id));
        m_stamp = r.stamp;
        txtLedgerName->setText(r.name);
        txtAliasName->setText(r.alias);
        txtFax->setText(r.fax);
        if (!r.area.isEmpty())
            cboArea->setEditText(r.area);
        txtAddress->setPlainText(r.address);
        (r.type.toUpper() == "DR" ? optDebit : optCredit)->setChecked(true);
        txtOpeningBalance->setText(Numbers::Format(r.opBalance, gSettings().gAmtFormat));
        txtPhone->setText(r.phone);
        // A negative state id selects nothing and leaves the state as it stands.
        if (r.stateId >= 0)
            mdlControlManager::SelectByItemData(cboSTATECode, r.stateId);
        txtTarget->setText(Numbers::Format(r.targetAmt, "#0.##"));
        txtNotes->setPlainText(r.notes);
        txtDlNos->setPlainText(r.dlNos);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
    return true;
}

// Passes the texts on as typed. On failure the boxes keep their contents and false is returned; on
// success an edit closes the window, while a new entry makes room for the next.
bool frmCustomer::save()
{
    CustomerInput in;
    in.id = txtLedgerID->text();
    in.code = txtLedgerName->text();
    in.name = txtAliasName->text();
    in.address = txtAddress->toPlainText();
    in.dlNos = txtDlNos->toPlainText();
    in.phone = txtPhone->text();
    in.creditLimit = txtTarget->text();
    in.taxNo = txtFax->text();
    in.opBalance = txtOpeningBalance->text();
    in.credit = optCredit->isChecked();
    in.area = cboArea->currentText();
    in.notes = txtNotes->toPlainText();
    // With no state selected the data is an invalid QVariant, which converts to 0.
    in.stateId = cboSTATECode->currentData().toLongLong();
    in.stamp = m_stamp;
    // Taken before the call, because m_edit is handed to it and the branch below must go by the
    // mode in which the save began.
    const bool wasEdit = m_edit;
    const SaveOutcome o = CustomerLogic(companyDb()).save(in, m_edit);
    // The id and stamp are read back from in before the outcome is looked at, so a second try
    // after a refusal starts from the values the logic left there.
    txtLedgerID->setText(in.id);
    m_stamp = in.stamp;
    if (!o.saved) {
        // o.focus is an object name, so the names set in the constructor have to match those the
        // logic returns. A disabled box is passed over.
        if (QWidget* w = findChild<QWidget*>(o.focus); w && w->isEnabled())
            w->setFocus();
        return false;
    }
    Clear();
    if (wasEdit) {
        closeWindow(this);
    } else {
        NewCustomer();
        // Drops the id that NewCustomer() has just put in. A new customer can therefore reach
        // save() with an empty id here, or with a filled one after LoadWindow().
        txtLedgerID->clear();
    }
    return true;
}

// The member hides the free function of the same name, so the call needs the masters:: in front. A
// blank id converts to 0.
bool frmCustomer::CheckCustomersBfrDelete()
{
    return masters::CheckCustomersBfrDelete(companyDb(), txtLedgerID->text().toLongLong());
}

// Offers to load the ledger that already bears the typed code. An edit is left out, since it would
// find its own row; the code goes in as a bound parameter, so quotes in it do no harm to the
// statement.
void frmCustomer::checkDuplicate()
{
    if (m_edit)
        return;
    const QString code = txtLedgerName->text();
    if (code.isEmpty())
        return;
    try {
        const QVariant lid = companyDb().scalar("SELECT LID FROM tblLedger WHERE LAliasName = ?", {code});
        if (lid.isValid() &&
            ui::msgBox("A Ledger with the same name exists. Do u want to load it now", ui::YesNo,
                       ui::Icon::Question) == ui::Yes) {
            LoadWindow(lid, true, m_ledgerView);
            m_edit = true;
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::AbortRetryIgnore, ui::Icon::Critical);
    }
}

// Coming into an empty code box proposes the name as the code; leaving the box checks the code.
// The base call returns false, so the box still handles both events itself.
bool frmCustomer::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtLedgerName) {
        if (e->type() == QEvent::FocusIn && txtLedgerName->text().isEmpty())
            txtLedgerName->setText(txtAliasName->text());
        else if (e->type() == QEvent::FocusOut)
            checkDuplicate();
    }
    return QWidget::eventFilter(o, e);
}

// Gets the keys that the focused box does not use itself. F5 goes by the state of the Save button,
// so the key cannot store what the button would not.
void frmCustomer::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        if (txtLedgerName->isEnabled())
            txtLedgerName->setFocus();
        return;
    case Qt::Key_F5:
        if (cmdSave->isEnabled())
            save();
        return;
    case Qt::Key_Escape:
        closeWindow(this);
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace masters
