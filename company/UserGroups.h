#pragma once
// User groups (tblUserGroupMaster) and their deny lists: the rights tree the
// groups window shows, the deny string built from its ticks, and the saves.
//
// The deny string is "Ü", then each denied action word (CANCEL, DELETE, EDIT,
// NEW) and each unticked node, each followed by "Ü", then a closing "Ü": a
// group denied nothing stores "ÜÜ".

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace company::groups {

struct TreeGroup {
    QString name;
    QStringList children;
};

// The rights tree in the order shown: each group node with its children. Every
// node's text is the name the rights check compares.
const std::vector<TreeGroup>& rightsTree();
// Every node of the tree in tree order (a group node, then its children).
QStringList allNodes();

// The four action boxes in their order on the window (New, Edit, Delete, Cancel)
// and the word each stands for.
enum Action { New = 0, Edit = 1, Delete = 2, Cancel = 3 };
QString actionWord(int action);

// The deny string for the unticked actions and nodes (nodes in tree order).
QString denyString(const QList<int>& deniedActions, const QStringList& deniedNodes);
// The action words and the nodes a stored deny string names (any letter case).
bool deniesAction(const QString& deny, int action);
bool deniesNode(const QString& deny, const QString& node);

// What `deny` allows that `own` denies: the action words and node names of
// `own` that `deny` does not hold (upper-cased, in the order of `own`).
QStringList beyondOwn(const QString& own, const QString& deny);
// "You cannot give a group rights your own group does not have: ..."
QString beyondOwnText(const QStringList& names);

struct Group {
    qint64 id = 0;
    QString name;
    QString accessLevel;
    QString stamp;   // of the stored group as read (load); a save keeps it current
};

document::MasterRecord record();

std::optional<Group> load(const db::Database& db, qint64 id);
// The group of a user name (letter case aside), if any.
std::optional<Group> groupOfUser(const db::Database& db, const QString& userName);

// Outcome of a save: empty when saved, else the message to show.
struct SaveResult {
    bool ok = false;
    QString message;   // the refusal, when not ok
    qint64 id = 0;     // the group's id when saved
    QString stamp;     // of the group as saved
};

// The longest group name kept (the box's length).
inline constexpr int kMaxNameLength = 50;
QString defaultGroupText();   // "Default GroupNames can't be edited"
QString emptyNameText();      // "Please Enter Group Name"
QString duplicateNameText();  // a group of that name exists already

// Saves a new group (id 0) or updates group `g.id` in one transaction. Groups
// with an id below 2 are refused; so is an empty name, a name another group
// has, and a group allowed anything the saver's own deny string `own` denies
// (nobody grants more than he has), and a name that cannot be stored. An
// update goes ahead only while the group is stored as g.stamp (else throws
// posting::ChangedElsewhere).
// Throws db::DbError on failure.
SaveResult save(const db::Database& db, const Group& g, const QString& own = {});

} // namespace company::groups
