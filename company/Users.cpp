/*
 * Stores the users of a company and changes their passwords in tblUserMaster. save first tests
 * what was typed, then in one transaction checks the stamp, the saver's rights and the name before
 * it inserts or updates. changePassword finds the user by name instead of id and proves the old
 * password before it looks at the new one. Both report refusals through their result, and reach
 * the commit only when every check has passed.
 */
#include "company/Users.h"

#include "company/UserGroups.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/shell/PasswordHash.h"
#include "masters/MasterText.h"

namespace company::users {

document::MasterRecord record()
{
    return {QStringLiteral("user"), QStringLiteral("tblUserMaster"),
            QStringLiteral("SELECT UserID, UserName, GroupID, Status FROM tblUserMaster WHERE UserID = ?"), true};
}

std::optional<User> load(const db::Database& db, qint64 id)
{
    const auto rows = db.rows(record().select, {id});
    if (rows.empty())
        return std::nullopt;
    return User{db::toInt(rows[0][0]), db::toText(rows[0][1]), db::toInt(rows[0][2]), int(db::toInt(rows[0][3])),
                document::masterStamp(rows)};
}

QString requiredText() { return QStringLiteral("Required fields are not filled properly"); }
QString mismatchText() { return QStringLiteral("The passwords do not match.Please try again."); }
QString duplicateText()
{
    return QStringLiteral(" An user with the same name already exists. Please choose a different one to continue");
}
QString newPasswordText() { return QStringLiteral("Please give the new user a password."); }
QString goneText() { return QStringLiteral("This user was deleted by another user; nothing was saved."); }
QString nameRuleText()
{
    return QStringLiteral("A user name may hold only letters, digits, blanks and punctuation, at most %1 characters.")
        .arg(kMaxNameLength);
}

// The length counts UTF-16 units. A character beyond U+FFFF arrives as two surrogates and is
// refused, while a no-break space is an ordinary space separator and passes.
bool isSaneName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxNameLength)
        return false;
    for (const QChar c : name) {
        switch (c.category()) {
        case QChar::Other_Control:      // NUL, tabs, line ends
        case QChar::Other_Format:       // direction overrides, zero-width characters
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}

SaveResult save(const db::Database& db, const User& in, const QString& password, const QString& confirm,
                const QString& own)
{
    SaveResult r;
    User u = in;
    u.name = u.name.trimmed();
    if (u.name.isEmpty() || u.groupId <= 0) {
        r.message = requiredText();
        r.focus = SaveResult::Focus::Name;
        return r;
    }
    // Runs on the trimmed name before cleanName, so a tab inside it is refused here and each blank
    // of a run still counts towards the limit.
    if (!isSaneName(u.name)) {
        r.message = nameRuleText();
        r.focus = SaveResult::Focus::Name;
        return r;
    }
    // Stored as the user sees it: every kind of blank plain, a run of them one.
    u.name = masters::cleanName(u.name);
    // Compared before a password of blanks is turned into none: two blanks in one box and nothing
    // in the other are refused.
    if (password != confirm) {
        r.message = mismatchText();
        r.focus = SaveResult::Focus::Confirm;
        return r;
    }
    // A password is kept exactly as typed, blanks at its ends included, as
    // the login compares it; one of blanks only counts as none.
    const QString pwd = password.trimmed().isEmpty() ? QString() : password;
    const bool isNew = u.id <= 0;
    if (isNew && pwd.isEmpty()) {
        r.message = newPasswordText();
        r.focus = SaveResult::Focus::Password;
        return r;
    }

    db::Transaction tx(db);
    if (!isNew) document::checkMaster(db, record(), u.id, in.stamp);
    // Nobody puts a user into a group that may do more than his own.
    if (!own.trimmed().isEmpty()) {
        const auto group = groups::load(db, u.groupId);
        // A group that is not found gives an empty deny string, so every name the saver is denied
        // counts as beyond his rights and the save is refused.
        const QStringList more = groups::beyondOwn(own, group ? group->accessLevel : QString());
        if (!more.isEmpty()) {
            r.message = groups::beyondOwnText(more);
            r.focus = SaveResult::Focus::Name;
            return r;
        }
    }
    // The name is checked and stored under the users' id lock: two stations
    // saving one name store it once.
    db.lockForNewId(QStringLiteral("tblUserMaster"));
    // Leaving out the user's own id lets an edit keep its name.
    if (db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = ? AND UserID <> ?", {u.name, u.id}).toInt() >
        0) {
        r.message = duplicateText();
        r.focus = SaveResult::Focus::Name;
        return r;
    }
    if (isNew) {
        // Fetched under the lock taken above, so that two stations adding users do not draw the
        // same id.
        u.id = mdlControlManager::GetMaxID(db, "tblUserMaster", "UserID");
        db.exec("INSERT INTO tblUserMaster (UserID, UserName, Pwd, GroupID, Status) VALUES (?, ?, ?, ?, ?)",
                {u.id, u.name, PasswordHash::make(pwd), u.groupId, u.status});
        mdlMain::WriteUserLog("User information" + u.name + " Created");
    } else {
        const auto stored = load(db, u.id);
        if (!stored) {
            r.message = goneText();
            return r;
        }
        // Puts the stored values back over those asked for, so an edit of this user changes only
        // the name and the password.
        if (u.id == kSeededAdminId) {
            u.groupId = stored->groupId;
            u.status = stored->status;
        }
        int n = 0;
        // Without a typed password the statement leaves out Pwd, so the stored hash stays.
        if (pwd.isEmpty())
            n = db.execAffected("UPDATE tblUserMaster SET UserName = ?, GroupID = ?, Status = ? WHERE UserID = ?",
                                {u.name, u.groupId, u.status, u.id});
        else
            n = db.execAffected(
                "UPDATE tblUserMaster SET UserName = ?, GroupID = ?, Status = ?, Pwd = ? WHERE UserID = ?",
                {u.name, u.groupId, u.status, PasswordHash::make(pwd), u.id});
        // Anything but one row means the user read above was not updated as expected; returning
        // here leaves the commit out.
        if (n != 1) {
            r.message = goneText();
            return r;
        }
        mdlMain::WriteUserLog("User information" + u.name + " Updated");
        if (!pwd.isEmpty())
            mdlMain::WriteUserLog("Password of " + u.name + " reset");
    }
    // Taken after the write, so that the next save of this user is compared with what is stored
    // now.
    r.stamp = document::masterStamp(db, record(), u.id);
    tx.commit();
    r.ok = true;
    r.id = u.id;
    return r;
}

QString wrongOldText() { return QStringLiteral("Incorrect old password. Please retry"); }
QString confirmText() { return QStringLiteral("The new password and its confirmation differ."); }
QString emptyNewText() { return QStringLiteral("An empty password is not allowed. Please type a new password."); }
QString noSuchUserText() { return QStringLiteral("Password not changed: no such user."); }
QString changedText() { return QStringLiteral("Password successfully changed "); }

ChangeResult changePassword(const db::Database& db, const QString& userName, const QString& oldPassword,
                            const QString& newPassword, const QString& confirm)
{
    ChangeResult r;
    const QString name = userName.trimmed();
    db::Transaction tx(db);
    // The match is by name, so more than one row can come back; the update below writes to all of
    // them.
    const auto rows = db.rows("SELECT UserID, Pwd FROM tblUserMaster WHERE UserName = ?", {name});
    if (rows.empty()) {
        r.message = noSuchUserText();
        return r;
    }
    // Each row must accept the old password, since each will get the new one: with two rows and
    // one mismatch nothing changes.
    for (const db::Row& row : rows) {
        const QString stored = db::toText(row[1]);
        // An empty old password is refused before verify is asked, whatever is stored.
        if (oldPassword.isEmpty() || !PasswordHash::verify(stored, oldPassword)) {
            r.message = wrongOldText();
            r.focus = ChangeResult::Focus::Old;
            return r;
        }
    }
    // Kept exactly as typed, as the user store keeps it and the login compares
    // it; one of blanks only counts as none.
    if (newPassword.trimmed().isEmpty()) {
        r.message = emptyNewText();
        r.focus = ChangeResult::Focus::New;
        return r;
    }
    // Compared exactly, so a blank at the end of only one of the two makes them differ.
    if (confirm != newPassword) {
        r.message = confirmText();
        r.focus = ChangeResult::Focus::New;
        return r;
    }
    const int n = db.execAffected("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = ?",
                                  {PasswordHash::make(newPassword), name});
    // Reached if the rows found above no longer match when the update runs.
    if (n == 0) {
        r.message = noSuchUserText();
        return r;
    }
    tx.commit();
    r.ok = true;
    // Unlike in save, success carries a message too, so callers must go by ok and not by an empty
    // message.
    r.message = changedText();
    return r;
}

} // namespace company::users
