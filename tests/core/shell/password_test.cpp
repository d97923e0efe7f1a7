// Salted password hashes of the user master.
#include "core/shell/PasswordHash.h"

#include <gtest/gtest.h>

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
    const QString empty = PasswordHash::make("");
    EXPECT_TRUE(PasswordHash::verify(empty, ""));
    EXPECT_FALSE(PasswordHash::verify(empty, "x"));
}

TEST(PasswordHash, ClearPasswordsOfOlderDatabases)
{
    EXPECT_FALSE(PasswordHash::isHashed("quort"));
    EXPECT_TRUE(PasswordHash::verify("quort", "quort"));
    EXPECT_FALSE(PasswordHash::verify("quort", "QUORT"));
    EXPECT_TRUE(PasswordHash::verify("", ""));
    // Damaged hash texts never match.
    EXPECT_FALSE(PasswordHash::verify("pbkdf2$x$y$z", "x"));
    EXPECT_FALSE(PasswordHash::verify("pbkdf2$0$AAAA$", ""));
}
