#pragma once
// Users of a company (tblUserMaster): the saves of the users window and the
// change of one's own password. Passwords are kept only as salted hashes; no
// stored password is ever handed back to a window.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <optional>

namespace company::users {

struct User {
    qint64 id = 0;        // 0: a new user
    QString name;
    qint64 groupId = 0;   // 0: no group chosen
    int status = 1;       // 1 active, 0 deactivated
    QString stamp;        // of the stored user as read (load); a save keeps it current
};

// The user as the users window shows it (the password hash is not part of it:
// a user's own change of password undoes nothing an edit of his entry keeps).
document::MasterRecord record();

// The user without the password.
std::optional<User> load(const db::Database& db, qint64 id);
// The seeded administrator: its group and status are kept whatever is asked.
constexpr qint64 kSeededAdminId = 1;

struct SaveResult {
    bool ok = false;
    QString message;   // the refusal, when not ok
    enum class Focus { None, Name, Confirm, Password } focus = Focus::None;
    qint64 id = 0;
    QString stamp;     // of the user as saved
};

QString requiredText();        // "Required fields are not filled properly"
QString mismatchText();        // "The passwords do not match.Please try again."
QString duplicateText();       // " An user with the same name already exists. ..."
QString newPasswordText();     // a new user needs a password
QString goneText();            // the user was deleted meanwhile
QString nameRuleText();        // what a user name may hold

// A user name is printable text (no control or direction-changing characters)
// of at most kMaxNameLength characters.
inline constexpr int kMaxNameLength = 50;
bool isSaneName(const QString& name);

// Saves the user in one transaction with its activity-log lines. A new user
// takes the next id and needs a password; an edited user is updated in place
// and keeps its password when both boxes are empty (a typed one replaces it
// and is logged as a reset). Password and confirmation must be equal exactly.
// The chosen group may not allow anything the saver's own deny string `own`
// denies. An edited user is saved only while stored as u.stamp (else throws
// posting::ChangedElsewhere). Throws db::DbError for a failing statement (nothing is then changed).
SaveResult save(const db::Database& db, const User& u, const QString& password, const QString& confirm,
                const QString& own = {});

// The change of one's own password.
struct ChangeResult {
    bool ok = false;
    QString message;
    enum class Focus { None, Old, New } focus = Focus::None;
};
QString wrongOldText();        // "Incorrect old password. Please retry"
QString confirmText();         // "The new password and its confirmation differ."
QString emptyNewText();        // an empty password is refused
QString noSuchUserText();      // "Password not changed: no such user."
QString changedText();         // "Password successfully changed "

// The old password must be the stored one (no exception for any login); the new
// one and its confirmation are compared trimmed and must not be empty.
ChangeResult changePassword(const db::Database& db, const QString& userName, const QString& oldPassword,
                            const QString& newPassword, const QString& confirm);

} // namespace company::users
