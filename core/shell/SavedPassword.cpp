/*
 * Stores, reads and deletes a user's password as a QtKeychain entry. Each operation first checks
 * availability and a non-blank user, then builds a job on its own stack and waits for it in a
 * nested event loop. A build without keychain support loads an empty string, reports a failed save
 * and removes nothing.
 */
#include "core/shell/SavedPassword.h"
#include "core/AppPaths.h"

#include <QEventLoop>
#include <QTimer>

#ifdef VARNOK_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

namespace shell::SavedPassword {
namespace {

bool& enabledFlag()
{
    // Read once, on first use: a non-empty value, even "0", starts the flag as false until
    // setEnabled() changes it.
    static bool e = qEnvironmentVariableIsEmpty("VARNOK_NO_KEYRING");
    return e;
}

const char* kService = "Varnok login";

#ifdef VARNOK_HAVE_KEYCHAIN
// Runs a keychain job and waits for it (at most a few seconds).
bool runJob(QKeychain::Job& job)
{
    // The job is a local of the caller, so it must not delete itself on finishing.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // On a timeout done stays false, so the result is a failure.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    job.start();
    // A job that finishes inside start() has already called quit(); entering the loop then would
    // wait for the timer.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done && job.error() == QKeychain::NoError;
}
#endif

} // namespace

bool available()
{
#ifdef VARNOK_HAVE_KEYCHAIN
    return enabledFlag();
#else
    return false;
#endif
}

void setEnabled(bool enabled) { enabledFlag() = enabled; }

QString load(const QString& user)
{
    if (!available() || user.trimmed().isEmpty())
        return {};
#ifdef VARNOK_HAVE_KEYCHAIN
    QKeychain::ReadPasswordJob job(QString::fromLatin1(kService));
    // save() and remove() must build the same key: " anna" and "Anna" both end in "/ANNA".
    job.setKey(AppPaths::programName() + "/" + user.trimmed().toUpper());
    if (runJob(job))
        return job.textData();
#endif
    return {};
}

bool save(const QString& user, const QString& password)
{
    if (!available() || user.trimmed().isEmpty())
        return false;
#ifdef VARNOK_HAVE_KEYCHAIN
    QKeychain::WritePasswordJob job(QString::fromLatin1(kService));
    job.setKey(AppPaths::programName() + "/" + user.trimmed().toUpper());
    job.setTextData(password);
    return runJob(job);
#else
    return false;
#endif
}

void remove(const QString& user)
{
    if (!available() || user.trimmed().isEmpty())
        return;
#ifdef VARNOK_HAVE_KEYCHAIN
    QKeychain::DeletePasswordJob job(QString::fromLatin1(kService));
    job.setKey(AppPaths::programName() + "/" + user.trimmed().toUpper());
    runJob(job);
#endif
}

} // namespace shell::SavedPassword
