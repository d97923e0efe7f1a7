#pragma once
// Guards against a second running instance of the program: a lock file in the
// data folder tells whether one runs; a local socket server lets a later start
// ask the running instance to come to the front.

#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QLocalServer;

namespace shell {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // name: distinguishes programs (and tests); the default is per user and data folder.
    explicit SingleInstance(const QString& name = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock. False when another instance holds it.
    bool tryLock();
    bool otherRunning() const { return m_other; }
    // Starts answering "raise" requests of later starts (first instance only).
    bool listen();
    // Asks the running instance to come to the front. True when it answered.
    bool activatePrevious(int timeoutMs = 1000);
    QString serverName() const { return m_name; }

signals:
    void raiseRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    bool m_other = false;
};

} // namespace shell
