/*
 * Edits a user group's name and rights, where a tick means allowed but what gets stored is the
 * list of things denied. LoadWindow() checks for an administrator and then either empties the
 * window or ticks the tree and action boxes from the stored access level; cmdSave_Click() goes the
 * other way, turning the unticked entries into a deny string and handing the group to
 * groups::save(). m_id and m_stamp carry the identity of the loaded group from load to save.
 * m_propagating is raised while code changes ticks in bulk, so that the tree's change signal does
 * not trigger further changes.
 */
#include "company/frmUserGroups.h"

#include "company/AdminGuard.h"
#include "company/UserGroups.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace company {

// The kind travels in vchType under a fixed key, and the window is requested as a shared instance.
// Without a main window there is nothing to open it in, so the user gets the notice instead.
void openRecordBrowser(const QString& kind)
{
    shell::WindowRequest req;
    req.key = "DisplayEditData";
    req.vchType = kind;
    if (frmMDIMain* m = shell::mainWindow())
        m->openWindow("frmEditWindow", req, shell::Instance::Shared);
    else
        shell::showNotAvailable();
}

frmUserGroups::frmUserGroups(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmUserGroups");
    setWindowTitle("User Groups");
    setAttribute(Qt::WA_DeleteOnClose);

    txtGroupName = new QLineEdit;
    txtGroupName->setObjectName("txtGroupName");
    txtGroupName->setMaxLength(groups::kMaxNameLength);
    trvMenu = new QTreeWidget;
    trvMenu->setObjectName("trvMenu");
    trvMenu->setHeaderHidden(true);
    trvMenu->setSortingEnabled(false);
    trvMenu->setMinimumSize(300, 340);
    const char* captions[] = {"&New", "&Edit", "&Delete", "Cancel"};
    auto* actions = new QHBoxLayout;
    // The index of a box is the action number used by denyString() and groups::deniesAction(), so
    // the order of the captions is part of the stored meaning: unticking "&Delete" denies action
    // 2. Reordering them would change what existing groups may do.
    for (int i = 0; i < 4; ++i) {
        chkNED[i] = new QCheckBox(captions[i]);
        chkNED[i]->setObjectName(QStringLiteral("chkNED_%1").arg(i));
        chkNED[i]->setChecked(true);
        actions->addWidget(chkNED[i]);
    }
    actions->addStretch();
    chkSelect = new QPushButton("Select All");
    chkSelect->setObjectName("chkSelect");
    chkSelect->setCheckable(true);
    // Starts pressed to match the fully ticked tree. It is set before the toggled signal is
    // connected, so no handler runs here.
    chkSelect->setChecked(true);
    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "Save[F5]");
    cmdSave->setObjectName("cmdSave");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");

    auto* nameRow = new QHBoxLayout;
    auto* nameLabel = new QLabel("Group &Name:");
    nameLabel->setBuddy(txtGroupName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(txtGroupName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkSelect);
    buttons->addStretch();
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(nameRow);
    v->addWidget(new QLabel("Allowed (untick what the group may not use):"));
    v->addWidget(trvMenu, 1);
    v->addLayout(actions);
    v->addLayout(buttons);

    // itemChanged fires for changes made by code as well as by the user, hence the flag: without
    // it each bulk change would run nodeChecked() for every node it touches.
    connect(trvMenu, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        if (!m_propagating)
            nodeChecked(item);
    });
    // Sets groups and children alike, but leaves the four action boxes as they are.
    connect(chkSelect, &QPushButton::toggled, this, [this](bool on) {
        m_propagating = true;
        for (QTreeWidgetItemIterator it(trvMenu); *it; ++it)
            (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
        m_propagating = false;
    });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    mdlControlManager::SetFormStyle(this);
    AddForms();
    prepareNew();
}

void frmUserGroups::AddForms()
{
    // The items are already in the tree when their data and ticks are set, so each of those calls
    // would otherwise reach nodeChecked().
    m_propagating = true;
    trvMenu->clear();
    for (const groups::TreeGroup& g : groups::rightsTree()) {
        auto* top = new QTreeWidgetItem(trvMenu, QStringList{g.name});
        // The name doubles as the key that node(), denyString() and LoadWindow() read back from
        // the user role.
        top->setData(0, Qt::UserRole, g.name);
        top->setCheckState(0, Qt::Checked);
        for (const QString& c : g.children) {
            auto* child = new QTreeWidgetItem(top, QStringList{c});
            child->setData(0, Qt::UserRole, c);
            child->setCheckState(0, Qt::Checked);
        }
        top->setExpanded(true);
    }
    m_propagating = false;
}

// Walks the tree from the top, each group before its children, and returns the first match; should
// a group and a child share a name, the one met first is found.
QTreeWidgetItem* frmUserGroups::node(const QString& key) const
{
    for (QTreeWidgetItemIterator it(trvMenu); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key)
            return *it;
    return nullptr;
}

void frmUserGroups::setTicked(const QString& key, bool ticked)
{
    // Runs without the m_propagating guard, so ticking a group by its key carries over to its
    // children just as a click does. An unknown key changes nothing.
    if (QTreeWidgetItem* n = node(key))
        n->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
}

bool frmUserGroups::isTicked(const QString& key) const
{
    const QTreeWidgetItem* n = node(key);
    // An unknown key counts as not ticked.
    return n && n->checkState(0) == Qt::Checked;
}

// Ticks pass downwards and not upwards: unticking a group with three children unticks all three,
// but unticking one child leaves its group ticked. The flag stops the children's own change
// signals from coming back here.
void frmUserGroups::nodeChecked(QTreeWidgetItem* item)
{
    // A group node gives its state to its children.
    m_propagating = true;
    for (int i = 0; i < item->childCount(); ++i)
        item->child(i)->setCheckState(0, item->checkState(0));
    m_propagating = false;
}

// Collects action numbers and node names that are not ticked. With "&Edit" and one child unticked,
// actions holds 1 and nodes holds that child's name; its still ticked group is not listed.
QString frmUserGroups::denyString() const
{
    QList<int> actions;
    for (int i = 0; i < 4; ++i)
        if (!chkNED[i]->isChecked())
            actions << i;
    QStringList nodes;
    for (QTreeWidgetItemIterator it(trvMenu); *it; ++it)
        if ((*it)->checkState(0) != Qt::Checked)
            nodes << (*it)->data(0, Qt::UserRole).toString();
    return groups::denyString(actions, nodes);
}

void frmUserGroups::prepareNew()
{
    // Id 0 stands for a group not stored yet. Clearing the stamp and m_ownGroup as well keeps
    // traces of an earlier loaded group out of the next save.
    m_id = 0;
    m_stamp.clear();
    m_ownGroup = false;
    AddForms();
    txtGroupName->clear();
    for (QCheckBox* c : chkNED)
        c->setChecked(true);
    if (txtGroupName->isEnabled())
        txtGroupName->setFocus();
}

bool frmUserGroups::LoadWindow(qint64 refID, bool blnEditMode)
{
    if (!isAdministrator("User Group"))
        return false;
    m_edit = blnEditMode;
    if (!blnEditMode) {
        prepareNew();
        return true;
    }
    // Starts from a fully ticked tree, which is also what stays on show when refID is not found.
    AddForms();
    try {
        const auto g = groups::load(companyDb(), refID);
        if (!g)
            return true;
        m_id = g->id;
        m_stamp = g->stamp;
        txtGroupName->setText(g->name);
        const auto own = groups::groupOfUser(companyDb(), gLogin().gUserName);
        // Decides whether cmdSave_Click() must also replace the rights of the running session.
        m_ownGroup = own && own->id == g->id;
        for (int i = 0; i < 4; ++i)
            chkNED[i]->setChecked(!groups::deniesAction(g->accessLevel, i));
        // Each node takes its own stored state, so a denied group may stand above an allowed
        // child; the flag keeps the group's state from being copied down.
        m_propagating = true;
        for (QTreeWidgetItemIterator it(trvMenu); *it; ++it) {
            const bool denied = groups::deniesNode(g->accessLevel, (*it)->data(0, Qt::UserRole).toString());
            (*it)->setCheckState(0, denied ? Qt::Unchecked : Qt::Checked);
            // Every denied node is scrolled to in turn, so the last one ends up in view.
            if (denied)
                trvMenu->scrollToItem(*it);
        }
        m_propagating = false;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return true;
}

bool frmUserGroups::cmdSave_Click()
{
    // An edit whose group was not found still has m_id 0 and is therefore checked, and saved, as a
    // new entry.
    if (!isAdministrator("User Group", m_edit && m_id ? 2 : 1))
        return false;
    groups::Group g;
    g.id = m_edit ? m_id : 0;
    g.name = txtGroupName->text();
    g.accessLevel = denyString();
    g.stamp = m_stamp;
    groups::SaveResult r;
    try {
        r = groups::save(companyDb(), g, gLogin().gAccessLevel);
    } catch (const db::DbError& e) {
        ui::msgBox(e.isUniqueViolation() ? groups::duplicateNameText() : e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (!r.ok) {
        // The refusal for the default group is recognised by comparing its text, so both sides
        // must keep using defaultGroupText(). Other refusals send the user back to the name box.
        const bool isDefault = r.message == groups::defaultGroupText();
        ui::msgBox(r.message, ui::Ok, isDefault ? ui::Icon::Critical : ui::Icon::Warning);
        if (!isDefault)
            txtGroupName->setFocus();
        return false;
    }
    // After adding a group the window stays open and empty for the next one; after an edit it
    // closes.
    if (!m_edit) {
        prepareNew();
        return true;
    }
    // The logged-in user's own group: the new rights apply at once.
    if (m_ownGroup)
        gLogin().gAccessLevel = g.accessLevel;
    close();
    return true;
}

void frmUserGroups::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_F5:
        cmdSave_Click();
        return;
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_F2:
        openRecordBrowser("User Group");
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

} // namespace company
