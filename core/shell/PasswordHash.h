#pragma once
// Salted password hashes for the user master.
//
// Stored form: "pbkdf2$<iterations>$<salt base64>$<hash base64>"
// (PBKDF2-HMAC-SHA256, 16-byte salt, 32-byte key). A stored value that does not
// start with "pbkdf2$" is a clear password kept by an older database; verify()
// still accepts it and isHashed() tells the caller to rehash it.

#include <QString>

namespace PasswordHash {

// A new salted hash of the password.
QString make(const QString& password);
// True when `typed` matches the stored value (hashed or an old clear password).
bool verify(const QString& stored, const QString& typed);
// True when the stored value is one of our hashes (not a clear password).
bool isHashed(const QString& stored);

} // namespace PasswordHash
