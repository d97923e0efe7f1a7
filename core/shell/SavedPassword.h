#pragma once
// "Save password" of the login window: the password is kept only in the desktop's
// keyring (QtKeychain). Where no keyring answers, the password is not saved.

#include <QString>

namespace shell::SavedPassword {

// False in builds without QtKeychain, or when switched off (tests).
bool available();
void setEnabled(bool enabled);

// The password saved for the user, "" when none (or no keyring).
QString load(const QString& user);
// True when the keyring stored it.
bool save(const QString& user, const QString& password);
void remove(const QString& user);

} // namespace shell::SavedPassword
