/*
 * Builds and runs the entry forms for employees and account groups. LoadWindow() checks the
 * permission, then either readies the form for a new record or reads the existing one and keeps
 * its stamp. save() hands the field texts, the id and that stamp to the logic functions, where 0
 * means nothing was saved and the input stays on screen. After a save, an edited record closes its
 * window, while a new one leaves the form emptied for the next entry. LoadWindow() therefore has
 * to come before save(), as it sets the mode, id and stamp that save() relies on.
 */
#include "masters/parties/frmAccountWindows.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PartyForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace masters {
namespace {

// The parent owns the box, so nothing here deletes it. Qt cuts both typed and set text at maxLen.
QLineEdit* box(QWidget* parent, const char* name, int maxLen = 50)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLen);
    return e;
}

// Equal stretches on both sides keep the two buttons centred. The layout has no parent yet, so the
// caller must add it to another layout, which then takes ownership.
QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b)
{
    auto* l = new QHBoxLayout;
    l->addStretch(1);
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch(1);
    return l;
}

} // namespace

// ------------------------------------------------------------------ employees

frmEmployee::frmEmployee(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmEmployee");
    setWindowTitle("Employee");
    txtempcode = box(this, "txtempcode");
    txtfname = box(this, "txtfname");
    cbosex = new QComboBox(this);
    cbosex->setObjectName("cbosex");
    cbosex->addItems({"Male", "Female"});
    cboMAritial = new QComboBox(this);
    cboMAritial->setObjectName("cboMAritial");
    cboMAritial->addItems({"Single", "Married", "Widow", "Widower"});
    txtaddress = new QPlainTextEdit(this);
    txtaddress->setObjectName("txtaddress");
    // Tab moves on to the next field; by default it would be typed into the address.
    txtaddress->setTabChangesFocus(true);
    // Room for three text lines plus 12 pixels for the frame and margins: with a line spacing of
    // 16 the height is 60.
    txtaddress->setFixedHeight(txtaddress->fontMetrics().lineSpacing() * 3 + 12);
    mdlControlManager::SetMaxLines(txtaddress, 3);
    txtphone = box(this, "txtphone");
    txtemal = box(this, "txtemal");
    txtedn = box(this, "txtedn");
    txtCommission = box(this, "txtCommission");
    chkCreateLedger = new QCheckBox("Create Ledger", this);
    chkCreateLedger->setObjectName("chkCreateLedger");
    // Never shown: it carries the employee id from LoadWindow() to save().
    txtempid = new QLabel(this);
    txtempid->setObjectName("txtempid");
    txtempid->hide();
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save[F5]", this);
    cmdSave->setObjectName("cmdSave");
    cmdclose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), " &Close", this);
    cmdclose->setObjectName("cmdclose");

    auto* form = new QFormLayout;
    form->addRow("Code:", txtempcode);
    form->addRow("Name:", txtfname);
    form->addRow("Sex:", cbosex);
    form->addRow("Marital Status:", cboMAritial);
    form->addRow("Address:", txtaddress);
    form->addRow("Telephone:", txtphone);
    form->addRow("Email:", txtemal);
    form->addRow("Remarks:", txtedn);
    form->addRow("Commission Percentage:", txtCommission);
    form->addRow(QString(), chkCreateLedger);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttonRow(cmdSave, cmdclose));
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { closeWindow(this); });
    mdlControlManager::SetFormStyle(this);
    // The size hint is taken once the layout and style are in place, and centring comes last so
    // that it works on the final size.
    resize(sizeHint());
    centreWindow(this);
}

// Readies the form for the next new employee after a save. The combo boxes return to their first
// entries, "Male" and "Single". The hidden id is a label, so the loop over line edits does not
// touch it.
void frmEmployee::Clear()
{
    // A line edit whose parent is a combo box is that box's own editor; it is skipped here because
    // the combo boxes are reset by index below.
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->clear();
    txtaddress->clear();
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c->count() > 0)
            c->setCurrentIndex(0);
    txtempcode->setFocus();
}

// The argument is not read: input fields are enabled whatever is passed, while buttons and the
// check box are left alone.
void frmEmployee::EnableMe(int)
{
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w))
            w->setEnabled(true);
}

// Returns false when the permission is refused or the database fails, and the caller then gives up
// the window. The fields are emptied before the read, so a reused window does not show the
// previous employee's values.
bool frmEmployee::LoadWindow(qint64 EmployeeID, bool blnEditMode)
{
    if (!mdlControlManager::CheckPermission(5, "SalesMan"))
        return false;
    m_new = !blnEditMode;
    for (QLineEdit* e : {txtempcode, txtfname, txtphone, txtemal, txtedn, txtCommission})
        e->clear();
    txtaddress->clear();
    txtempid->clear();
    // These defaults also matter in edit mode: a combo box that is not editable keeps its
    // selection when setCurrentText() gets a text outside its list, so an unknown stored value
    // shows as "Male" or "Single".
    cbosex->setCurrentText("Male");
    cboMAritial->setCurrentText("Single");
    // Emptied before any return, so that a stamp from an earlier employee cannot go with this one.
    m_stamp.clear();
    if (!blnEditMode)
        return true;
    chkCreateLedger->setChecked(false);
    chkCreateLedger->hide();
    try {
        const auto rs = companyDb().rows(employeeRecord().select, {EmployeeID});
        if (rs.empty())
            return true;
        // Taken from the same rows that fill the fields, so the stamp describes exactly what the
        // user sees.
        m_stamp = document::masterStamp(rs);
        const db::Row& r = rs.front();
        txtempid->setText(db::toText(r["Empid"]));
        txtempcode->setText(db::toText(r["EmpCode"]));
        txtfname->setText(db::toText(r["EmpFname"]));
        cbosex->setCurrentText(db::toText(r["Sex"]));
        const QString m = db::toText(r["Maritialstatus"]);
        // A missing marital status is shown as "Single", and saving then passes on that value.
        cboMAritial->setCurrentText(m.isEmpty() ? QStringLiteral("Single") : m);
        txtaddress->setPlainText(db::toText(r["address"]));
        txtphone->setText(db::toText(r["Phone"]));
        txtemal->setText(db::toText(r["Email"]));
        txtedn->setText(db::toText(r["Edn"]));
        // A null commission leaves the box empty, which keeps "not set" apart from a stored 0.
        if (!r["CommissionPercent"].isNull())
            txtCommission->setText(Numbers::Format(db::toDouble(r["CommissionPercent"]), "#0.##"));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    return true;
}

bool frmEmployee::save()
{
    EmployeeInput in;
    // An empty label reads as 0, the id passed for a new employee.
    in.id = txtempid->text().toLongLong();
    in.code = txtempcode->text();
    in.name = txtfname->text();
    in.sex = cbosex->currentText();
    in.marital = cboMAritial->currentText();
    in.address = txtaddress->toPlainText();
    in.phone = txtphone->text();
    in.email = txtemal->text();
    in.remarks = txtedn->text();
    in.commission = txtCommission->text();
    // A ledger can be requested only together with a new employee; in edit mode the tick is
    // ignored.
    in.createLedger = m_new && chkCreateLedger->isChecked();
    in.stamp = m_stamp;
    // After a failed save the cursor goes to the code box for a new employee or a blank code. In a
    // failed edit with a code filled in, the focus stays where it was.
    if (saveEmployee(companyDb(), in, m_new) == 0) {
        if (in.code.trimmed().isEmpty() || m_new)
            txtempcode->setFocus();
        return false;
    }
    // The stamp is read back from the input record, since saveEmployee() may have replaced it.
    m_stamp = in.stamp;
    if (!m_new)
        closeWindow(this);
    else
        Clear();
    return true;
}

void frmEmployee::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        save();
    else if (e->key() == Qt::Key_Escape)
        closeWindow(this);
    else
        QWidget::keyPressEvent(e);
}

// ------------------------------------------------------------------ account groups

frmAccountGroup::frmAccountGroup(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmAccountGroup");
    setWindowTitle("AccountGroup");
    cboAccountGroup = new QComboBox(this);
    cboAccountGroup->setObjectName("cboAccountGroup");
    txtAccgroup = box(this, "txtAccgroup");
    cmdsave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save[F5]", this);
    cmdsave->setObjectName("cmdsave");
    cmdclose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
    cmdclose->setObjectName("cmdclose");
    auto* form = new QFormLayout;
    form->addRow("&Base Group:", cboAccountGroup);
    form->addRow("AccountGroup:", txtAccgroup);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttonRow(cmdsave, cmdclose));
    connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
    connect(cmdclose, &QPushButton::clicked, this, [this] { closeWindow(this); });
    mdlControlManager::SetFormStyle(this);
    try {
        // Groups with an id below 10 serve as the base groups. The box shows their Nature but is
        // sorted by AccountGroup, so the visible texts need not be in alphabetical order.
        const auto rs = companyDb().rows(
            "SELECT AccountGroupID, Nature FROM tblAccountGroup WHERE AccountGroupID < 10 ORDER BY AccountGroup");
        for (const db::Row& r : rs)
            cboAccountGroup->addItem(db::toText(r["Nature"]), db::toInt(r["AccountGroupID"]));
        if (cboAccountGroup->count() > 0)
            cboAccountGroup->setCurrentIndex(0);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    resize(sizeHint().width() + 120, sizeHint().height());
    centreWindow(this);
}

// Used both on opening for a new group and after a new group is saved. The chosen base group is
// kept, so several groups can be entered under the same one.
void frmAccountGroup::NewAccountGroup()
{
    txtAccgroup->clear();
    // The form may not be on screen yet when LoadWindow() calls this, hence the test before moving
    // the focus.
    if (cboAccountGroup->isEnabled() && cboAccountGroup->isVisible())
        cboAccountGroup->setFocus();
    mblnEditMode = false;
    m_stamp.clear();
}

bool frmAccountGroup::LoadWindow(bool blnEditMode, qint64 RefID)
{
    if (!mdlControlManager::CheckPermission(5, "Account Group"))
        return false;
    mblnEditMode = blnEditMode;
    if (!blnEditMode) {
        NewAccountGroup();
        return true;
    }
    try {
        m_stamp.clear();
        const auto rs = companyDb().rows(accountGroupRecord().select, {RefID});
        if (rs.empty())
            return true;
        m_stamp = document::masterStamp(rs);
        // The group's id is kept as a property on the combo box, and save() reads it from there.
        // It is separate from the item data, which holds the base groups' ids.
        cboAccountGroup->setProperty("Tag", db::toInt(rs[0]["AccountGroupID"]));
        const QString nature = db::toText(rs[0]["Nature"]);
        // A nature outside the base list (the capital group) is kept as it is.
        int i = cboAccountGroup->findText(nature, Qt::MatchFixedString);
        // The search ignores case. A nature that is not found is appended with -1 as its data and
        // selected; save() passes the visible text, so the -1 does not reach saveAccountGroup().
        if (i < 0 && !nature.isEmpty()) {
            cboAccountGroup->addItem(nature, -1);
            i = cboAccountGroup->count() - 1;
        }
        if (i >= 0)
            cboAccountGroup->setCurrentIndex(i);
        txtAccgroup->setText(db::toText(rs[0]["AccountGroup"]));
    } catch (const db::DbError&) {
    }
    return true;
}

bool frmAccountGroup::save()
{
    // The base group goes in as text and the id comes from the Tag property, which reads as 0 if
    // no group has been loaded.
    const int id = saveAccountGroup(companyDb(), cboAccountGroup->currentText(), txtAccgroup->text(), mblnEditMode,
                                    cboAccountGroup->property("Tag").toInt(), m_stamp);
    if (id == 0) {
        if (txtAccgroup->text().trimmed().isEmpty())
            cboAccountGroup->setFocus();
        return false;
    }
    if (mblnEditMode)
        closeWindow(this);
    else
        NewAccountGroup();
    return true;
}

void frmAccountGroup::keyPressEvent(QKeyEvent* e)
{
    // The result of save() can be dropped here: by then it has closed or emptied the form, or left
    // the input in place.
    if (e->key() == Qt::Key_F5)
        save();
    else if (e->key() == Qt::Key_Escape)
        closeWindow(this);
    else
        QWidget::keyPressEvent(e);
}

} // namespace masters
