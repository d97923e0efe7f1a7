#include "core/db/ReadBeside.h"

#include "core/db/OneStatement.h"

#include <QCoreApplication>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace db {

struct ReadBeside::State {
    std::mutex mutex;
    bool stopped = false;
    bool beside = false;            // ran on a connection of its own
    sqlite3* lite = nullptr;        // the side connection while the read runs on it
    PGcancel* cancel = nullptr;
    std::optional<DbError> error;
    std::function<void(const Database&)> read;
    std::thread thread;

    // Ends the statement where it is and waits for the thread.
    void stop()
    {
        {
            const std::lock_guard lock(mutex);
            stopped = true;
            if (lite) sqlite3_interrupt(lite);
            if (cancel) {
                char message[256];
                PQcancel(cancel, message, int(sizeof message));
            }
        }
        if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
    }
};

namespace {

// Every read still running, stopped before the program's connections close at
// its end, should a window that owns one never have been deleted.
std::mutex g_besideMutex;
std::vector<ReadBeside::State*>& readsRunning()
{
    static auto* running = new std::vector<ReadBeside::State*>;
    return *running;
}

void stopEveryReadBeside()
{
    std::vector<ReadBeside::State*> running;
    {
        const std::lock_guard lock(g_besideMutex);
        running = readsRunning();
    }
    for (ReadBeside::State* s : running) s->stop();
}

void besideThread(const std::shared_ptr<ReadBeside::State>& s, const ServerConfig& server, const QString& name,
                  ReadBeside* owner, const std::function<void()>& handOver)
{
    {
        Database conn;
        try {
            conn = Database::open(server, name);
        } catch (const DbError&) {
            // Read on the caller's connection instead.
        }
        bool go = false;
        if (conn.isOpen()) {
            const std::lock_guard lock(s->mutex);
            go = !s->stopped;
            if (go) {
                s->beside = true;
                s->lite = conn.engine() == Engine::SQLite ? sqliteConnection(conn.qdb()) : nullptr;
                if (PGconn* pg = postgresConnection(conn)) s->cancel = PQgetCancel(pg);
            }
        }
        if (go) {
            try {
                s->read(conn);
            } catch (const DbError& e) {
                s->error = e;
            } catch (const std::exception& e) {
                s->error = DbError(QString::fromUtf8(e.what()));
            }
            const std::lock_guard lock(s->mutex);
            s->lite = nullptr;
            if (s->cancel) PQfreeCancel(s->cancel);
            s->cancel = nullptr;
        }
        conn.close();
    }
    // Posted while the owner cannot end (its end stops the read under the
    // same lock first); an event for an object that ends is dropped with it.
    const std::lock_guard lock(s->mutex);
    if (!s->stopped) QMetaObject::invokeMethod(owner, handOver, Qt::QueuedConnection);
}

} // namespace

ReadBeside::ReadBeside(const Database& db, std::function<void(const Database&)> read,
                       std::function<void(const std::optional<DbError>&)> finished, QObject* parent)
    : QObject(parent), m_state(std::make_shared<State>()), m_finished(std::move(finished)), m_caller(db)
{
    static const bool hooked = [] {
        // Added after the connections' own end routine: runs before it.
        qAddPostRoutine(stopEveryReadBeside);
        return true;
    }();
    (void)hooked;
    m_state->read = std::move(read);
    {
        const std::lock_guard lock(g_besideMutex);
        readsRunning().push_back(m_state.get());
    }
    try {
        m_state->thread = std::thread(besideThread, m_state, db.server(), db.name(), this, [this] { deliver(); });
    } catch (const std::system_error&) {
        // No thread to be had: the read runs in turn on the caller's connection.
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

ReadBeside::~ReadBeside()
{
    stop();
    const std::lock_guard lock(g_besideMutex);
    auto& running = readsRunning();
    running.erase(std::remove(running.begin(), running.end(), m_state.get()), running.end());
}

bool ReadBeside::ranBeside() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->beside;
}

void ReadBeside::stop()
{
    m_running = false;
    m_state->stop();
}

void ReadBeside::deliver()
{
    if (!m_running) return;
    m_running = false;
    // The thread has handed over: it ends at once.
    if (m_state->thread.joinable()) m_state->thread.join();
    std::optional<DbError> error;
    if (m_state->beside) {
        error = m_state->error;
    } else {
        try {
            m_state->read(m_caller);
        } catch (const DbError& e) {
            error = e;
        }
    }
    // `finished` may end this object.
    const auto finished = m_finished;
    finished(error);
}

} // namespace db
