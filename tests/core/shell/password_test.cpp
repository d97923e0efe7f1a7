// Salted password hashes of the user master.
#include "core/shell/PasswordHash.h"

#include <QStringList>
#include <gtest/gtest.h>

// Checks the stored form of a password through make, isHashed and verify. make salts each hash, so
// two hashes of one password differ and can only be checked by verify, which needs the stored text
// first and the typed password second. verify also takes a stored clear password, and standard
// PBKDF2 vectors built by hand.
TEST(PasswordHash, MakeAndVerify)
{
    const QString a = PasswordHash::make("quort");
    const QString b = PasswordHash::make("quort");
    EXPECT_TRUE(a.startsWith("pbkdf2$"));
    EXPECT_NE(a, b);   // salted
    EXPECT_FALSE(a.contains("quort"));
    EXPECT_TRUE(PasswordHash::isHashed(a));
    EXPECT_TRUE(PasswordHash::verify(a, "quort"));
    EXPECT_TRUE(PasswordHash::verify(b, "quort"));
    EXPECT_FALSE(PasswordHash::verify(a, "Quort"));
    EXPECT_FALSE(PasswordHash::verify(a, ""));
    // An empty password is hashed like another one, and its hash matches only the empty entry.
    const QString empty = PasswordHash::make("");
    EXPECT_TRUE(PasswordHash::verify(empty, ""));
    EXPECT_FALSE(PasswordHash::verify(empty, "x"));
}

TEST(PasswordHash, ClearPasswordsOfOlderDatabases)
{
    EXPECT_FALSE(PasswordHash::isHashed("quort"));
    // A stored text without the hash form is compared as it stands, case included.
    EXPECT_TRUE(PasswordHash::verify("quort", "quort"));
    EXPECT_FALSE(PasswordHash::verify("quort", "QUORT"));
    EXPECT_TRUE(PasswordHash::verify("", ""));
    // Damaged hash texts never match.
    EXPECT_FALSE(PasswordHash::verify("pbkdf2$x$y$z", "x"));
    // Zero rounds and an empty key part: this must not match even the empty password.
    EXPECT_FALSE(PasswordHash::verify("pbkdf2$0$AAAA$", ""));
}

// The hash is the standard PBKDF2-HMAC-SHA256: stored hashes made by any
// earlier version, and the published test vectors, verify.
TEST(PasswordHash, StandardVectorsVerify)
{
    // Builds the four parts joined by $, salt and key in Base64; stored(1, ...) begins
    // "pbkdf2$1$c2FsdA==$".
    const auto stored = [](int rounds, const char* keyHex) {
        return QStringList{"pbkdf2", QString::number(rounds), QString::fromLatin1(QByteArray("salt").toBase64()),
                           QString::fromLatin1(QByteArray::fromHex(keyHex).toBase64())}
            .join(u'$');
    };
    const QString one = stored(1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    const QString many = stored(4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_TRUE(PasswordHash::verify(one, "password"));
    EXPECT_TRUE(PasswordHash::verify(many, "password"));
    EXPECT_FALSE(PasswordHash::verify(many, "Password"));
    // With 1, 2 and 4096 rounds verifying alike, the count must come from the stored text.
    EXPECT_TRUE(PasswordHash::verify(
        stored(2, "ae47278a53b4057655595c429dcdabb20d3bd8ece4dcaa1d80193424c1e15c69"), "password"));
}
