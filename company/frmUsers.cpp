/*
 * Holds two windows: frmUsers, where administrators add or edit users, and frmUserPasswordChange,
 * where the logged-in user replaces a password. In frmUsers, prepareNew() sets up an empty entry,
 * LoadWindow() may fill it from a stored user, and cmdSave_Click() passes the boxes to
 * users::save(); a snapshot of the boxes taken after each of these steps lets closeEvent() tell
 * whether anything would be lost. In the password window, OK runs the same change as Apply when
 * there is something to apply, and done() hands the keyboard back to where it was before. A
 * refused or failed save leaves its window open with the entries in place.
 */
#include "company/frmUsers.h"

#include "company/AdminGuard.h"
#include "company/Users.h"
#include "company/frmUserGroups.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace company {

namespace {
// The box has no parent yet; adding it to a laid-out form gives it one, and with that an owner.
QLineEdit* box(const char* name, int maxLength, bool masked)
{
    auto* b = new QLineEdit;
    b->setObjectName(name);
    b->setMaxLength(maxLength);
    if (masked)
        b->setEchoMode(QLineEdit::Password);
    return b;
}
} // namespace

// ------------------------------------------------------------------ frmUsers

frmUsers::frmUsers(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmUsers");
    setWindowTitle("Users");
    setAttribute(Qt::WA_DeleteOnClose);

    txtUserName = box("txtUserName", 30, false);
    txtPassword = box("txtPassword", 15, true);
    txtConfirmPassword = box("txtConfirmPassword", 15, true);
    cboGroup = new QComboBox;
    cboGroup->setObjectName("cboGroup");
    cboStatus = new QComboBox;
    cboStatus->setObjectName("cboStatus");
    // The position is the stored status: 0 for "Deactive", 1 for "Active". Loading and saving both
    // rely on this order.
    cboStatus->addItems({"Deactive", "Active"});
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save (F5)");
    cmdSave->setObjectName("cmdSave");
    cmdCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdCancel->setObjectName("cmdCancel");

    auto* form = new QFormLayout;
    // The buddy makes the letter marked with & in the label move the focus to the box beside it.
    auto row = [&](const char* text, QWidget* w) {
        auto* l = new QLabel(text);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    row("User &Name:", txtUserName);
    row("&Group:", cboGroup);
    row("&Password:", txtPassword);
    row("C&onfirm Password:", txtConfirmPassword);
    row("&Status:", cboStatus);
    auto* hint = new QLabel("When editing, leave both password boxes empty to keep the password.");
    hint->setObjectName("lblPasswordHint");
    hint->setWordWrap(true);
    // The status line, its own row across the window: a long name is read whole.
    lblStatus = new QLabel;
    lblStatus->setObjectName("lblStatus");
    lblStatus->setWordWrap(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(hint);
    v->addStretch();
    v->addLayout(buttons);
    v->addWidget(lblStatus);

    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    // The word on the last stored user goes as soon as the next is typed.
    connect(txtUserName, &QLineEdit::textEdited, lblStatus, &QLabel::clear);
    mdlControlManager::SetFormStyle(this);
    prepareNew();
}

// Resets every box and the identity of the entry. A failed group query is reported and leaves the
// list short, but the rest of the reset still runs.
void frmUsers::prepareNew()
{
    m_newEntry = true;
    m_id = 0;
    m_stamp.clear();
    lblStatus->clear();
    txtUserName->clear();
    cboStatus->setCurrentIndex(1);
    cboStatus->setEnabled(true);
    cboGroup->setEnabled(true);
    cboGroup->clear();
    try {
        // The group's ID travels as item data, which cmdSave_Click() reads back. Reading the table
        // on each reset also picks up groups added since.
        for (const db::Row& r : companyDb().rows("SELECT ID, GroupName FROM tblUserGroupMaster ORDER BY GroupName"))
            cboGroup->addItem(db::toText(r[1]), db::toInt(r[0]));
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    // A combo box selects the first item added to it when empty, so the selection is removed
    // explicitly; otherwise a new user would silently start in the first group by name.
    cboGroup->setCurrentIndex(-1);
    txtPassword->clear();
    txtConfirmPassword->clear();
    txtUserName->setFocus();
    // Must come last: the defaults set above then count as unchanged, and an untouched window
    // closes without a question.
    m_unchanged = entriesSnapshot();
}

// Joins the boxes with a control character that is not normally typed, so text moved from one box
// to the next still makes a difference. Name AB, third group, no passwords and Active give the
// parts AB, 2, empty, empty, 1. The group counts by its position, so the snapshot has to be
// retaken whenever the list is refilled.
QString frmUsers::entriesSnapshot() const
{
    return QStringList{txtUserName->text(), QString::number(cboGroup->currentIndex()), txtPassword->text(),
                       txtConfirmPassword->text(), QString::number(cboStatus->currentIndex())}
        .join(QChar(0x1f));
}

void frmUsers::closeEvent(QCloseEvent* e)
{
    // Esc, the Close button and the title bar alike.
    if (isVisible() && entriesSnapshot() != m_unchanged
        && !ui::askDropUnsaved("The user has changes that are not saved. Do you want to close it without saving?")) {
        // Ignoring the event keeps the window open, and with it the entries, since an accepted
        // close also deletes the window.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

bool frmUsers::LoadWindow(qint64 refID, bool blnEditMode)
{
    if (!isAdministrator("User"))
        return false;
    // Runs for an edit too. If the user is not found or the read fails, the window stays as
    // prepared for a new entry, m_newEntry included.
    prepareNew();
    if (!blnEditMode)
        return true;
    try {
        const auto u = users::load(companyDb(), refID);
        if (!u)
            return true;
        m_newEntry = false;
        m_id = u->id;
        m_stamp = u->stamp;
        txtUserName->setText(u->name);
        mdlControlManager::SelectByItemData(cboGroup, u->groupId);
        // A status other than 0 shows as Active and is written back as 1.
        cboStatus->setCurrentIndex(u->status == 0 ? 0 : 1);
        // The seeded administrator stays in its group and active.
        const bool seeded = u->id == users::kSeededAdminId;
        cboGroup->setEnabled(!seeded);
        cboStatus->setEnabled(!seeded);
        // Retaken now that the stored values are in the boxes; the snapshot from prepareNew()
        // would make an unedited user look changed.
        m_unchanged = entriesSnapshot();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return true;
}

bool frmUsers::cmdSave_Click()
{
    const bool isNew = m_newEntry || m_id == 0;
    // A user's group and status are the administrators' to change.
    if (!isAdministrator("User", isNew ? 1 : 2))
        return false;
    users::User u;
    u.id = isNew ? 0 : m_id;
    u.name = txtUserName->text();
    // No selection has index -1 and is passed on as group 0.
    u.groupId = cboGroup->currentIndex() < 0 ? 0 : cboGroup->currentData().toLongLong();
    u.status = cboStatus->currentIndex() == 0 ? 0 : 1;
    u.stamp = m_stamp;
    users::SaveResult r;
    try {
        r = users::save(companyDb(), u, txtPassword->text(), txtConfirmPassword->text(), gLogin().gAccessLevel);
    } catch (const db::DbError& e) {
        // A taken name can come back in two ways, as a unique violation from the database or as a
        // refused result; both show the same text with a warning icon.
        if (e.isUniqueViolation()) {
            ui::msgBox(users::duplicateText(), ui::Ok, ui::Icon::Warning);
            txtUserName->setFocus();
        } else {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        }
        return false;
    }
    // The result names the box to correct. Nothing is cleared, so the user can mend the entry and
    // save again.
    if (!r.ok) {
        const bool duplicate = r.message == users::duplicateText();
        if (r.focus == users::SaveResult::Focus::Confirm)
            txtConfirmPassword->setFocus();
        ui::msgBox(r.message, ui::Ok, duplicate ? ui::Icon::Warning : ui::Icon::Information);
        if (r.focus == users::SaveResult::Focus::Name)
            txtUserName->setFocus();
        else if (r.focus == users::SaveResult::Focus::Password)
            txtPassword->setFocus();
        return false;
    }
    if (isNew) {
        // Read before prepareNew() empties the box; the status text in turn is set after it,
        // because prepareNew() clears that label too.
        const QString stored = txtUserName->text().trimmed();
        prepareNew();
        lblStatus->setText("User " + stored + " saved");
    } else {
        // The stored entries become the unchanged state; without this, closeEvent() would ask
        // about changes that were just saved.
        m_unchanged = entriesSnapshot();
        close();
    }
    return true;
}

void frmUsers::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        if (cmdSave->isEnabled())
            cmdSave_Click();
        return;
    case Qt::Key_F2:
        openRecordBrowser("User");
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// ------------------------------------------------------------------ password change

frmUserPasswordChange::frmUserPasswordChange(QWidget* parent) : QDialog(parent)
{
    // Where the keys went before: they go back there when the window closes.
    m_returnFocus = QApplication::focusWidget();
    // With no focused widget the active window is remembered instead, so done() still has
    // somewhere to return to. Both are read in the constructor because showing the dialog moves
    // the focus.
    m_returnWindow = m_returnFocus ? m_returnFocus->window() : QApplication::activeWindow();
    setObjectName("frmUserPasswordChange");
    setWindowTitle("Change Password");
    setAttribute(Qt::WA_DeleteOnClose);

    lblNotice = new QLabel;
    lblNotice->setObjectName("lblNotice");
    lblNotice->setWordWrap(true);
    lblNotice->hide();
    txtUserName = box("txtUserName", 30, false);
    // The name is for reading: it cannot be typed over and takes no focus, so the keyboard goes
    // through the three password boxes.
    txtUserName->setReadOnly(true);
    txtUserName->setFocusPolicy(Qt::NoFocus);
    txtUserName->setStyleSheet("background: palette(window);");
    txtOldPassword = box("txtOldPassword", 20, true);
    txtPassword = box("txtPassword", 15, true);
    txtConfirmPassword = box("txtConfirmPassword", 15, true);
    // OK is the default button (Enter) and Cancel the Esc button: "&Old
    // Password:" and "&Confirm Password:" keep their letters.
    cmdOK = new QPushButton("OK");
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton("Cancel");
    cmdCancel->setObjectName("cmdCancel");
    cmdApply = new QPushButton("&Apply");
    cmdApply->setObjectName("cmdApply");

    auto* form = new QFormLayout;
    auto row = [&](const char* text, QWidget* w) {
        auto* l = new QLabel(text);
        l->setBuddy(w);
        form->addRow(l, w);
    };
    row("User Name:", txtUserName);
    row("&Old Password:", txtOldPassword);
    row("&New Password:", txtPassword);
    row("&Confirm Password:", txtConfirmPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* v = new QVBoxLayout(this);
    v->addWidget(lblNotice);
    v->addLayout(form);
    v->addLayout(buttons);
    setMinimumWidth(360);

    const QString user = gLogin().gUserName;
    // This text is more than a display: cmdApply_Click() passes it to users::changePassword(). An
    // empty login name or "QEL" therefore stands for the ADMIN user.
    txtUserName->setText(user.isEmpty() || user == "QEL" ? QStringLiteral("ADMIN") : user);
    // textChanged also fires when code alters a box, which matters for the order of steps at the
    // end of cmdApply_Click().
    for (QLineEdit* b : {txtOldPassword, txtPassword, txtConfirmPassword})
        connect(b, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmUserPasswordChange::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    cmdOK->setDefault(true);
    mdlControlManager::SetFormStyle(this);
    // Enter moves from box to box; in the last one it presses OK.
    mdlControlManager::SetEnterNav(txtConfirmPassword, false);
    txtOldPassword->setFocus();
}

// An empty text hides the label, so it takes no room in the layout.
void frmUserPasswordChange::setNotice(const QString& text)
{
    lblNotice->setText(text);
    lblNotice->setVisible(!text.isEmpty());
}

// Returns true when the password was changed; cmdOK_Click() relies on this to decide whether to
// close.
bool frmUserPasswordChange::cmdApply_Click()
{
    if (!mdlControlManager::CheckPermission(2, "Change Password"))
        return false;
    users::ChangeResult r;
    try {
        r = users::changePassword(companyDb(), txtUserName->text(), txtOldPassword->text(), txtPassword->text(),
                                  txtConfirmPassword->text());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (!r.ok) {
        // Despite its name, this is true when the result points at the new password; it picks the
        // warning icon and sends the focus to that box.
        const bool confirm = r.focus == users::ChangeResult::Focus::New;
        ui::msgBox(r.message, ui::Ok, confirm ? ui::Icon::Warning : ui::Icon::Information);
        if (r.focus == users::ChangeResult::Focus::Old)
            txtOldPassword->setFocus();
        else if (confirm)
            txtPassword->setFocus();
        return false;
    }
    for (QLineEdit* b : {txtOldPassword, txtPassword, txtConfirmPassword})
        b->clear();
    // Has to follow the clearing above, since emptying a filled box enables Apply again. While the
    // button is disabled, cmdOK_Click() closes without attempting another change.
    cmdApply->setEnabled(false);
    cmdOK->setFocus();
    ui::msgBox(r.message, ui::Ok, ui::Icon::Information);
    return true;
}

void frmUserPasswordChange::cmdOK_Click()
{
    // A refused change keeps the window open, its refusal shown.
    if (cmdApply->isEnabled() && !cmdApply_Click())
        return;
    accept();
}

// QDialog leads accept(), reject() and the title bar's close through here, so the focus is handed
// back whichever way the window goes.
void frmUserPasswordChange::done(int result)
{
    // Local copies, because the dialog may be deleted as a result of closing, and the code after
    // QDialog::done() uses no members. A QPointer turns null if its widget is destroyed meanwhile,
    // which the checks below depend on.
    QPointer<QWidget> focus = m_returnFocus;
    QPointer<QWidget> window = m_returnWindow;
    QDialog::done(result);
    // If the earlier window is gone or hidden, the main window takes its place; if that is not
    // visible either, the focus is left alone.
    if (!window || !window->isVisible())
        window = shell::mainWindow();
    if (!window || !window->isVisible())
        return;
    window->activateWindow();
    if (focus && focus->isVisible() && focus->isEnabled()) {
        // A control inside a child window of the main area: that child window
        // becomes the active one again.
        for (QWidget* w = focus->parentWidget(); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                if (QMdiArea* area = sub->mdiArea())
                    area->setActiveSubWindow(sub);
                break;
            }
        // Set after the child window is activated, as activation can move the focus to another
        // widget inside it.
        focus->setFocus(Qt::OtherFocusReason);
    } else if (auto* main = qobject_cast<frmMDIMain*>(window.data())) {
        // Nothing had the keys (the change asked for at login): they go to the
        // active child window's box, else to the explorer's list.
        QMdiSubWindow* sub = main->mdiArea()->currentSubWindow();
        // The explorer does not count as a child window here; it has its own turn below. With just
        // the explorer open, child and box are both null and showExplorer() is reached.
        QWidget* child = sub && sub->isVisible() && sub != main->explorerSubWindow() ? sub->widget() : nullptr;
        QWidget* box = child ? child->focusWidget() : nullptr;
        if (box && box->isVisible() && box->isEnabled())
            box->setFocus(Qt::OtherFocusReason);
        else if (main->explorerSubWindow() && main->explorerSubWindow()->isVisible())
            main->showExplorer();
        else if (child)
            child->setFocus(Qt::OtherFocusReason);
        else
            main->setFocus(Qt::OtherFocusReason);
    } else {
        // A visible window other than the main one whose earlier control is gone, hidden or
        // disabled gets the focus itself.
        window->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace company
