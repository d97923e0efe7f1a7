/*
 * Combines a lock file and a local socket that share one name. The first start takes the lock and
 * then listens; a later start fails to lock and sends "raise" over the socket, which the first
 * answers with "ok" before emitting its signal. Both ends need the same name, so it is settled in
 * the constructor.
 */
#include "core/shell/SingleInstance.h"
#include "core/AppPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace shell {

SingleInstance::SingleInstance(const QString& name, QObject* parent) : QObject(parent)
{
    QString n = name;
    if (n.isEmpty()) {
        // The hash gives each data folder its own short name, so one user can run the program on
        // two folders side by side.
        const QByteArray h = QCryptographicHash::hash(AppPaths::dataFolder().toUtf8(), QCryptographicHash::Sha1)
                                 .toHex()
                                 .left(12);
        n = QStringLiteral("varnok-") + qEnvironmentVariable("USER", "user") + "-" + QString::fromLatin1(h);
    }
    m_name = n;
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lock)
        m_lock->unlock();
}

bool SingleInstance::tryLock()
{
    m_lock = std::make_unique<QLockFile>(QDir(AppPaths::dataFolder()).filePath(m_name + ".lock"));
    // Zero switches off expiry by age; otherwise a long-running instance could lose its lock to a
    // later start.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(100)) {
        m_other = false;
        return true;
    }
    // (A lock left by a program that died is taken over by tryLock itself.)
    m_other = true;
    return false;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket file left by a crash blocks the name, so it is removed and listen() tried once
        // more. Call this only while holding the lock, or a live server could lose its name.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name))
            return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith("raise")) {
                    // Answer before emitting, so the waiting start is not held up by the slots.
                    s->write("ok\n");
                    s->flush();
                    emit raiseRequested();
                }
            });
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        }
    });
    return true;
}

bool SingleInstance::activatePrevious(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(m_name);
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write("raise\n");
    s.flush();
    // The timeout applies to connecting and to the reply separately, so 1000 can take about two
    // seconds.
    if (!s.waitForReadyRead(timeoutMs))
        return false;
    return s.readAll().startsWith("ok");
}

} // namespace shell
