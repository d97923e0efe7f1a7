#include "core/shell/PasswordHash.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace PasswordHash {
namespace {

constexpr int kIterations = 20000;
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
const QString kPrefix = QStringLiteral("pbkdf2");

// PBKDF2-HMAC-SHA256 (RFC 8018), by the system's crypto library: it keeps the
// keyed hash states between the rounds and uses the processor's hash
// instructions, so the login's check costs a few milliseconds, not tens.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int keyBytes)
{
    QByteArray out(keyBytes, '\0');
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), keyBytes,
                                     reinterpret_cast<unsigned char*>(out.data()));
    // A failure gives no key, which matches no stored hash.
    return ok == 1 ? out : QByteArray();
}

// Comparison whose time does not depend on where the texts differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString make(const QString& password)
{
    QByteArray salt(kSaltBytes, '\0');
    auto* gen = QRandomGenerator::system();
    for (int i = 0; i < kSaltBytes; ++i)
        salt[i] = char(gen->bounded(256));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, kIterations, kKeyBytes);
    return QStringList{kPrefix, QString::number(kIterations), QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(key.toBase64())}
        .join(u'$');
}

bool isHashed(const QString& stored)
{
    const QStringList parts = stored.split(u'$');
    return parts.size() == 4 && parts[0] == kPrefix;
}

bool verify(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return sameBytes(stored.toUtf8(), typed.toUtf8());
    const QStringList parts = stored.split(u'$');
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray want = QByteArray::fromBase64(parts[3].toLatin1());
    if (want.isEmpty())
        return false;
    return sameBytes(pbkdf2(typed.toUtf8(), salt, iterations, int(want.size())), want);
}

} // namespace PasswordHash
