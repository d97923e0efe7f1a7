/*
 * Edits categories with their HSN code and tax rates in one window that is either in new or in
 * edit mode. m_edit holds the mode, the hidden lblCategoryID the id and m_stamp the state of the
 * row as read; saving and deleting rely on all of these matching the boxes. cmdNew_Click resets
 * them, while LoadWindow and Find switch to editing and fill them through showCategory. Function
 * keys reach the same handlers as the buttons, by way of eventFilter and keyPressEvent.
 */
#include "masters/items/frmCategory.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"
#include "masters/items/Categories.h"
#include "masters/items/ItemMaster.h"
#include "masters/MasterText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

namespace masters {

using namespace categories;

namespace {
QString num(double v) { return QString::number(v, 'g', 15); }
void warn(const std::exception& e)
{
    // A database error brings its own text for the user; other exceptions have only what(), read
    // here as UTF-8.
    const auto* d = dynamic_cast<const db::DbError*>(&e);
    ui::msgBox(d ? d->text() : QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
}
} // namespace

frmCategory::frmCategory(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmCategory");
    setWindowTitle("Category");
    setAttribute(Qt::WA_DeleteOnClose);

    txtCategory = new QLineEdit;
    txtCategory->setObjectName("txtCategory");
    txtCategory->setMaxLength(50);
    txtCategory->setToolTip("Enter the category name");
    cboFind = new QComboBox;
    cboFind->setObjectName("cboFind");
    cboFind->setEditable(true);
    cboFind->setInsertPolicy(QComboBox::NoInsert);
    cboFind->lineEdit()->setPlaceholderText("Select any category...");
    // Stays hidden until F2 shows it. Find, Esc or moving the focus elsewhere hides it again.
    cboFind->setVisible(false);
    ControlHelper::RequireInList(cboFind, "Carriage not in the list");
    txtRemarks = new QLineEdit;
    txtRemarks->setObjectName("txtRemarks");
    txtRemarks->setMaxLength(50);
    auto pct = [](const char* name) {
        auto* b = new QLineEdit;
        b->setObjectName(name);
        b->setMaxLength(5);
        b->setAlignment(Qt::AlignRight);
        mdlControlManager::SetKeyFilter(b, mdlControlManager::KeyFilter::Numeric);
        return b;
    };
    txtIGST = pct("txtIGST");
    txtCGST = pct("txtCGST");
    txtSGst = pct("txtSGst");
    txtCessPer = pct("txtCessPer");
    ChkUpdateItemMasterHSNRates = new QCheckBox("Tax and HSN Code Update in Items");
    ChkUpdateItemMasterHSNRates->setObjectName("ChkUpdateItemMasterHSNRates");
    ChkUpdateItemMasterHSNRates->setChecked(true);
    lblCategoryID = new QLabel;
    lblCategoryID->setObjectName("lblCategoryID");
    // Never shown, but it is where the current id is kept: cmdNew_Click and showCategory write it,
    // cmdSave_Click and cmdDelete_Click read it back.
    lblCategoryID->hide();

    auto button = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), text);
        b->setObjectName(name);
        return b;
    };
    cmdSave = button("cmdSave", "Save[F5]", QStyle::SP_DialogSaveButton);
    cmdClose = button("cmdClose", "&Close", QStyle::SP_DialogCloseButton);
    cmdClose->setProperty("causesValidation", false);
    cmdNew = button("cmdNew", "New[F3]", QStyle::SP_FileIcon);
    cmdEdit = button("cmdEdit", "Edit[F4]", QStyle::SP_FileDialogDetailedView);
    cmddelete = button("cmddelete", "Delete[F7]", QStyle::SP_TrashIcon);
    // Hiding does not change isEnabled, which keyPressEvent asks before it runs F3, F4 or F7. The
    // enabled state of these buttons therefore still matters.
    for (QPushButton* b : {cmdNew, cmdEdit, cmddelete})
        b->hide();

    auto* form = new QFormLayout;
    auto* nameLabel = new QLabel("C&ategory:");
    nameLabel->setBuddy(txtCategory);
    form->addRow(nameLabel, txtCategory);
    form->addRow(QString(), cboFind);
    auto* hsnLabel = new QLabel("&Suggested HSN code:");
    hsnLabel->setBuddy(txtRemarks);
    form->addRow(hsnLabel, txtRemarks);
    auto* rates = new QGridLayout;
    rates->addWidget(new QLabel("IGST%:"), 0, 0);
    rates->addWidget(txtIGST, 0, 1);
    rates->addWidget(new QLabel("CGST%:"), 0, 2);
    rates->addWidget(txtCGST, 0, 3);
    rates->addWidget(new QLabel("SGST%:"), 1, 0);
    rates->addWidget(txtSGst, 1, 1);
    rates->addWidget(new QLabel("Cess%:"), 1, 2);
    rates->addWidget(txtCessPer, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {cmdNew, cmdEdit, cmddelete, cmdSave, cmdClose})
        buttons->addWidget(b);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(rates);
    v->addWidget(ChkUpdateItemMasterHSNRates);
    v->addWidget(lblCategoryID);
    v->addLayout(buttons);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdNew, &QPushButton::clicked, this, &frmCategory::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmCategory::cmdEdit_Click);
    connect(cmddelete, &QPushButton::clicked, this, &frmCategory::cmdDelete_Click);
    connect(txtCategory, &QLineEdit::textEdited, this, [this](const QString& t) {
        // type-ahead into the find list
        const int i = cboFind->findText(t, Qt::MatchStartsWith);
        // Selecting an entry, or -1 for no match, replaces the edit text. The typed text is put
        // back afterwards, so typing "Ta" selects a match but still reads "Ta".
        cboFind->setCurrentIndex(i);
        cboFind->setEditText(t);
    });

    mdlControlManager::SetFormStyle(this);
    for (QWidget* w : std::initializer_list<QWidget*>{txtCategory, cboFind, txtIGST})
        w->installEventFilter(this);
    // In an editable combo box the inner line edit receives the typing, so it needs the filter as
    // well as the box.
    cboFind->lineEdit()->installEventFilter(this);

    fillFind();
    if (cboFind->count() > 0)
        cboFind->setCurrentIndex(0);
    txtCategory->setEnabled(true);
    txtRemarks->setEnabled(true);
    cmdSave->setEnabled(true);
    // Runs last, when all boxes and buttons exist, and leaves the window ready for a new category.
    // A later LoadWindow can still switch it to editing.
    cmdNew_Click();
}

void frmCategory::fillFind()
{
    try {
        // Clearing the list also clears the edit text, so it is saved first and restored at the
        // end.
        const QString keep = cboFind->currentText();
        cboFind->clear();
        cboFind->addItems(names(companyDb()));
        // Adding to an empty combo box selects its first entry. Removing that selection avoids
        // offering a category that nobody chose.
        cboFind->setCurrentIndex(-1);
        cboFind->setEditText(keep);
    } catch (const std::exception& e) {
        warn(e);
    }
}

// Sets the mode, then checks the right to open the window. When it returns false, the window
// registration gives up the request and deletes a window it has just made. A request for a new
// category loads nothing, since the constructor has already prepared the boxes.
bool frmCategory::LoadWindow(bool blnEditMode, qint64 refID)
{
    m_edit = blnEditMode;
    cmdSave->setEnabled(true);
    if (!mdlControlManager::CheckPermission(5, "Category"))
        return false;
    if (blnEditMode)
        showCategory(refID, false);
    return true;
}

void frmCategory::showCategory(qint64 id, bool useName, const QString& name)
{
    try {
        // Dropped before the look-up, so that a failed read cannot leave the former category's
        // stamp next to other data.
        m_stamp.clear();
        const auto c = useName ? byName(companyDb(), name) : byId(companyDb(), id);
        if (!c)
            return;
        m_stamp = c->stamp;
        // From here the boxes, the hidden id and the stamp all describe the same row. A field
        // added to the category has to be filled here and read back in cmdSave_Click.
        txtCategory->setText(c->name);
        txtRemarks->setText(c->hsn);
        lblCategoryID->setText(QString::number(c->id));
        txtCGST->setText(num(c->cgst));
        txtSGst->setText(num(c->sgst));
        txtIGST->setText(num(c->igst));
        txtCessPer->setText(num(c->cess));
    } catch (const std::exception& e) {
        warn(e);
    }
}

void frmCategory::clearBoxes()
{
    for (QLineEdit* b : {txtCategory, txtRemarks, txtIGST, txtCGST, txtSGst, txtCessPer})
        b->clear();
}

void frmCategory::Find()
{
    const QString text = cboFind->currentText().trimmed();
    if (text.isEmpty()) {
        ui::msgBox("Select any category name", ui::Ok, ui::Icon::Information);
        cboFind->setFocus();
        return;
    }
    cmddelete->setEnabled(true);
    // Looks up by name, so the id of 0 is not used. showCategory puts the real id into
    // lblCategoryID, where saving and deleting find it.
    showCategory(0, true, text);
    // The found category is open for correction: Save stays available (there
    // is no visible Edit button to enable it again).
    m_edit = true;
    cmdEdit->setEnabled(false);
    cmdSave->setEnabled(true);
    txtCategory->setEnabled(true);
    txtRemarks->setEnabled(true);
    cboFind->setVisible(false);
    txtCategory->setFocus();
}

void frmCategory::cmdNew_Click()
{
    // Mode and stamp are reset together, because a stamp belongs to a row that was read and a new
    // category has none yet.
    m_edit = false;
    m_stamp.clear();
    try {
        lblCategoryID->setText(QString::number(proposedId(companyDb())));
    } catch (const std::exception& e) {
        warn(e);
    }
    txtCategory->setEnabled(true);
    txtRemarks->setEnabled(true);
    cmdSave->setEnabled(true);
    clearBoxes();
    txtCategory->setFocus();
    // Nothing stored is shown now, so F7 must do nothing. Find and cmdEdit_Click enable deleting
    // again.
    cmddelete->setEnabled(false);
    cmdEdit->setEnabled(false);
}

void frmCategory::cmdEdit_Click()
{
    txtCategory->setEnabled(true);
    txtRemarks->setEnabled(true);
    cmdSave->setEnabled(true);
    cmdEdit->setEnabled(false);
    cmddelete->setEnabled(true);
    m_edit = true;
    txtCategory->setFocus();
}

bool frmCategory::cmdSave_Click()
{
    // The right asked for depends on the mode: changing a category and creating one are checked
    // separately, before any box is read.
    if (!mdlControlManager::CheckPermission(m_edit ? 2 : 1, "Category"))
        return false;
    if (txtCategory->text().trimmed().isEmpty()) {
        ui::msgBox("Required fields are not filled properly,Can't save", ui::Ok, ui::Icon::Information);
        txtCategory->setFocus();
        return false;
    }
    Category c;
    // The IGST rate splits into CGST and SGST whatever key saves, not only when
    // the IGST box is left.
    igstLeft();
    // Read after igstLeft has run, so CGST and SGST are the halves of a nonzero IGST and not older
    // figures still in their boxes.
    c.id = qint64(Numbers::Val(lblCategoryID->text()));
    c.name = cleanName(txtCategory->text());
    c.hsn = txtRemarks->text();
    c.cgst = Numbers::Val(txtCGST->text());
    c.sgst = Numbers::Val(txtSGst->text());
    c.igst = Numbers::Val(txtIGST->text());
    c.cess = Numbers::Val(txtCessPer->text());
    // Empty for a new category. For an edit it is the stamp showCategory read, and it goes to
    // update with the values.
    c.stamp = m_stamp;
    const db::Database& db = companyDb();
    try {
        if (!m_edit) {
            // Catches the usual duplicate before writing, with the name in the message. A clash
            // found only by the insert itself ends in the handler below.
            if (nameTaken(db, c.name)) {
                ui::msgBox("A Category with the same name " + c.name +
                               " already exists,Choose another one to continue.",
                           ui::Ok, ui::Icon::Information);
                txtCategory->setFocus();
                return false;
            }
            categories::insert(db, c);
            mdlMain::WriteUserLog("New Category " + c.name + " Created");
            // With ObjCtl set, the new category is added to that control under its id and selected
            // there, and this window closes instead of resetting for another entry. Edits do not
            // take this path.
            if (ObjCtl) {
                ObjCtl->addItem(c.name, c.id);
                ObjCtl->setCurrentIndex(ObjCtl->count() - 1);
                if (ObjCtl->isVisible() && ObjCtl->isEnabled())
                    ObjCtl->setFocus();
                close();
                return true;
            }
            clearBoxes();
        } else {
            // The question appears only when the box is ticked. Answering No still saves the
            // category, but leaves its items out of the update and shows no count.
            const bool push = ChkUpdateItemMasterHSNRates->isChecked() &&
                              ui::msgBox("Do you want to update this HSN code and Tax % to items under this "
                                         "category",
                                         ui::YesNo, ui::Icon::Question) == ui::Yes;
            const int n = categories::update(db, c, push);
            mdlMain::WriteUserLog("Category " + c.name + " Updated");
            if (push)
                ui::msgBox("Affected " + QString::number(n) + " Items ", ui::Ok, ui::Icon::Information);
            txtCategory->setEnabled(true);
            txtRemarks->setEnabled(true);
            txtCategory->clear();
            txtRemarks->clear();
        }
    } catch (const db::DbError& e) {
        // The order matters: a name clash already has a text made for the user, while a bare
        // unique violation needs one supplied here. Other errors show as warnings. In each case
        // the boxes keep their contents, so the user can correct them and save again.
        if (dynamic_cast<const masters::NameTaken*>(&e))
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        else if (e.isUniqueViolation())
            ui::msgBox("A Category with the same name already exists, Choose another one to continue", ui::Ok,
                       ui::Icon::Information);
        else
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        txtCategory->setFocus();
        return false;
    }
    cmdSave->setEnabled(true);
    // Also ends an edit: with m_edit false and the stamp cleared, the next save creates a category
    // instead of changing the last one again.
    cmdNew_Click();
    txtCategory->setFocus();
    // Reads the names again, so that a new or renamed category can be found at once.
    fillFind();
    return true;
}

void frmCategory::cmdDelete_Click()
{
    const QString text = cboFind->currentText().trimmed();
    if (text.isEmpty()) {
        ui::msgBox("Select any Category to delete", ui::Ok, ui::Icon::Information);
        cboFind->setFocus();
        return;
    }
    // The default category is refused before any question is asked.
    if (isDefaultName(text)) {
        ui::msgBox("You cant delete the default category", ui::Ok, ui::Icon::Information);
        cboFind->setFocus();
        return;
    }
    const QString name = txtCategory->text();
    ui::PromptRequest q;
    q.text = "Are you sure you want to delete the Category " + name;
    q.buttons = ui::YesNo;
    q.icon = ui::Icon::Question;
    // Enter on the question therefore keeps the category; deleting needs a deliberate Yes.
    q.defaultButton = ui::No;
    if (ui::prompter().ask(q) != ui::Yes) {
        cmdNew->setFocus();
        cboFind->setCurrentIndex(-1);
        return;
    }
    try {
        // A result other than 0 is the number of items still using the category. It is shown as
        // the reason for refusing, and the log entry and the clearing below are skipped.
        const int n = categories::remove(companyDb(), qint64(Numbers::Val(lblCategoryID->text())), m_stamp);
        if (n != 0) {
            ui::msgBox("This Category is associated with " + QString::number(n) + " Items. Can't Delete now",
                       ui::Ok, ui::Icon::Critical);
            return;
        }
        mdlMain::WriteUserLog("Category " + name + " Deleted");
        txtCategory->clear();
        txtRemarks->clear();
        // Must come before fillFind, which restores whatever the edit text holds and would bring
        // the deleted name back.
        cboFind->setEditText({});
        fillFind();
        cmdNew->setFocus();
    } catch (const std::exception& e) {
        warn(e);
    }
}

// Gives CGST and SGST the same half of the IGST rate. It runs when the IGST box loses the focus
// and again on saving, so a nonzero IGST replaces figures typed into the two boxes by hand. With
// IGST empty or 0 they stay as entered.
void frmCategory::igstLeft()
{
    const double igst = Numbers::Val(txtIGST->text());
    if (igst != 0) {
        txtCGST->setText(itemmaster::halfRate(igst));
        txtSGst->setText(itemmaster::halfRate(igst));
    }
}

void frmCategory::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F2:
        cboFind->setVisible(true);
        cboFind->setFocus();
        return;
    case Qt::Key_F3:
        // A key acts only while its button is enabled, but it is used up either way.
        if (cmdNew->isEnabled()) cmdNew_Click();
        return;
    case Qt::Key_F4:
        if (cmdEdit->isEnabled()) cmdEdit_Click();
        return;
    case Qt::Key_F5:
        if (cmdSave->isEnabled()) cmdSave_Click();
        return;
    case Qt::Key_F7:
        if (cmddelete->isEnabled()) cmdDelete_Click();
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

bool frmCategory::eventFilter(QObject* o, QEvent* e)
{
    // Events can arrive from the combo box or from its inner line edit; both count as the find
    // list.
    const bool inFind = o == cboFind || o == cboFind->lineEdit();
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const int key = k->key();
        if (inFind && key == Qt::Key_Escape) {
            // Esc leaves the find list for the name, the window stays.
            cboFind->setVisible(false);
            txtCategory->setFocus();
            return true;
        }
        // Taken here before the focused box can use them; a combo box, for example, opens its list
        // on F4. Returning true also stops the key from travelling on to the window and running
        // its action a second time.
        if (key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F4 || key == Qt::Key_F5 ||
            key == Qt::Key_F7 || key == Qt::Key_Escape) {
            keyPressEvent(k);
            return true;
        }
        if (inFind && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Find();
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        if (o == txtIGST)
            igstLeft();
        // The check waits until the focus move is finished. After F2 the name box loses the focus
        // to the find list; the timer then sees the list focused and leaves it visible. If the
        // focus went to the IGST box instead, the list is hidden.
        if (o == txtCategory || inFind)
            QTimer::singleShot(0, this, [this] {
                QWidget* f = QApplication::focusWidget();
                if (f != txtCategory && f != cboFind && f != cboFind->lineEdit())
                    cboFind->setVisible(false);
            });
    }
    return QWidget::eventFilter(o, e);
}

} // namespace masters
