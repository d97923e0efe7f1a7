#pragma once
// The checks in front of every repair of the company's data: the rights check
// and the ADMIN group (the caption is the one the shell checks), then the
// user's own password typed again.

#include "core/db/Database.h"
#include <QString>

namespace company {

// The rights check of `caption` (mode 5 opens; 1 new, 2 edit, 3 delete) and
// the ADMIN group, whatever the group's stored rights allow; shows the refusal.
bool isAdministrator(const QString& caption, int mode = 5);

// True when `typed` is the password of `userName`, checked against the stored
// salted hash (the service login against its own setting). Throws db::DbError.
bool isOwnPassword(const db::Database& db, const QString& userName, const QString& typed);

// "The password is not correct. Nothing was changed."
QString wrongPasswordText();

// An input box for a password: masked on screen, with `proposed` as its hint.
QString askPassword(const QString& text, const QString& title, const QString& proposed, bool* ok);

// Asks for the logged-in user's password (input box with `text` and `title`).
// Cancel returns false silently; a wrong password is told and returns false.
bool confirmOwnPassword(const QString& text, const QString& title, const QString& proposed = {});

} // namespace company
