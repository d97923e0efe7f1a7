/*
 * Takes in a new manufacturer or a change to a stored one, checks that name and code are filled,
 * and passes the entry to manufacturers::save. LoadWindow decides which of the two it is; when
 * editing, the id is kept in the Tag property of txtRoute and the stamp in m_stamp until the save.
 * After an edit the window closes, while after a new entry it hands the name and id to the combo
 * in CtlPassed and empties itself for the next one.
 */
#include "masters/items/frmManufacturer.h"

#include "masters/MasterText.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/items/Manufacturers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace masters {

frmManufacturer::frmManufacturer(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmManufacturer");
    setWindowTitle("Manufacturer");
    setAttribute(Qt::WA_DeleteOnClose);
    auto box = [](const char* name) {
        auto* b = new QLineEdit;
        b->setObjectName(name);
        b->setMaxLength(50);
        return b;
    };
    txtRoute = box("txtRoute");
    txtMnfCode = box("txtMnfCode");
    txtMobileNo = box("txtMobileNo");
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save[F5]");
    cmdSave->setObjectName("cmdSave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");
    auto* form = new QFormLayout;
    auto label = [](const QString& t, QWidget* buddy) {
        auto* l = new QLabel(t);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label("&Mnf Name:", txtRoute), txtRoute);
    form->addRow(label("&Code:", txtMnfCode), txtMnfCode);
    form->addRow(label("Contact No if any :", txtMobileNo), txtMobileNo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    mdlControlManager::SetFormStyle(this);
    txtRoute->installEventFilter(this);
    resize(420, 160);
}

// Switches the window to a new entry as well as emptying it: with m_edit false and no Tag or
// stamp, nothing of the manufacturer shown before reaches the next save.
void frmManufacturer::clearForNew()
{
    txtRoute->clear();
    txtRoute->setProperty("Tag", QVariant());
    txtMnfCode->clear();
    txtMobileNo->clear();
    if (txtRoute->isEnabled())
        txtRoute->setFocus();
    m_edit = false;
    m_stamp.clear();
}

void frmManufacturer::LoadWindow(bool blnEditMode, qint64 refID)
{
    m_edit = blnEditMode;
    if (!blnEditMode) {
        clearForNew();
        return;
    }
    // Cleared before the read, so a failed or empty read leaves no stamp of an earlier
    // manufacturer behind.
    m_stamp.clear();
    try {
        const auto m = manufacturers::byId(companyDb(), refID);
        if (!m)
            return;
        m_stamp = m->stamp;
        txtRoute->setProperty("Tag", m->id);
        txtRoute->setText(m->name);
        txtMnfCode->setText(m->code);
        txtMobileNo->setText(m->mobile);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

bool frmManufacturer::cmdSave_Click()
{
    if (!mdlControlManager::CheckPermission(m_edit ? 2 : 1, "Manufacturer"))
        return false;
    if (txtRoute->text().trimmed().isEmpty()) {
        ui::msgBox("Enter Manufacturer Name", ui::Ok, ui::Icon::Information);
        txtRoute->setFocus();
        return false;
    }
    if (txtMnfCode->text().trimmed().isEmpty()) {
        ui::msgBox("Enter New manufacturer Code", ui::Ok, ui::Icon::Information);
        txtMnfCode->setFocus();
        return false;
    }
    manufacturers::Manufacturer m;
    // Id 0 goes in for a new manufacturer; m.id is read again after the save, when the combo entry
    // is added.
    m.id = m_edit ? txtRoute->property("Tag").toLongLong() : 0;
    m.name = txtRoute->text();
    m.code = txtMnfCode->text();
    m.mobile = txtMobileNo->text();
    m.stamp = m_stamp;
    try {
        manufacturers::save(companyDb(), m, m_edit);
    } catch (const db::DbError& e) {
        if (isRefusal(e)) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
            return false;
        }
        ui::msgBox("Manufacturer with the same name already exists\n" + e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
    m_stamp = m.stamp;
    if (m_edit) {
        close();
        return true;
    }
    // CtlPassed is a QPointer and turns null if the combo is destroyed first; the add is then
    // skipped. addItem appends, which makes count() - 1 the new row: with 4 rows before, it is
    // index 4.
    if (CtlPassed) {
        CtlPassed->addItem(m.name.trimmed(), m.id);
        CtlPassed->setCurrentIndex(CtlPassed->count() - 1);
    }
    clearForNew();
    return true;
}

void frmManufacturer::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5) {
        cmdSave_Click();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Offers the name as code: leaving txtRoute with "Abc" typed and an empty code box puts "Abc"
// there too. A code already typed is kept. Both boxes take 50 characters, so the copy always fits.
bool frmManufacturer::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtRoute && e->type() == QEvent::FocusOut) {
        if (txtMnfCode->text().trimmed().isEmpty() && !txtRoute->text().trimmed().isEmpty())
            txtMnfCode->setText(txtRoute->text());
    }
    return QWidget::eventFilter(o, e);
}

} // namespace masters
