#include "core/db/ReadBeside.h"

#include "core/db/OneStatement.h"

#include <QCoreApplication>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace db {

struct ReadBeside::State {
    std::mutex mutex;
    std::condition_variable ended;
    bool stopped = false;
    bool done = false;              // the thread is through with its connection
    bool beside = false;            // ran on a connection of its own
    bool onServer = false;          // a PostgreSQL statement, cancelled by the server
    sqlite3* lite = nullptr;        // the side connection while the read runs on it
    std::mutex cancelMutex;         // held while the server is asked to cancel
    PGcancel* cancel = nullptr;
    std::optional<DbError> error;
    std::function<void(const Database&)> read;
    std::thread thread;
};

namespace {

// How long a stopped read is waited for. Its statement ends at once when
// asked; only a server that cannot be reached (the network gone) keeps it
// longer, and the thread is then left to end by itself.
constexpr auto kStopWait = std::chrono::seconds(2);

// The side threads not yet ended, waited for at the program's end (never
// freed: a thread left to end by itself may end after the program's statics).
struct SideThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};
SideThreads& sideThreads()
{
    static auto* threads = new SideThreads;
    return *threads;
}

void threadEnded()
{
    SideThreads& t = sideThreads();
    const std::lock_guard lock(t.mutex);
    --t.count;
    t.ended.notify_all();
}

// Ends the statement where it is, then waits for the thread a while.
void stopRead(const std::shared_ptr<ReadBeside::State>& s)
{
    bool cancelOnServer = false;
    {
        const std::lock_guard lock(s->mutex);
        if (!s->stopped) {
            s->stopped = true;
            if (s->lite) sqlite3_interrupt(s->lite);
            cancelOnServer = s->onServer && !s->done;
        }
    }
    if (cancelOnServer) {
        try {
            // From a thread of its own: the request is a connection to the server.
            std::thread([s] {
                const std::lock_guard lock(s->cancelMutex);
                if (s->cancel) {
                    char message[256];
                    PQcancel(s->cancel, message, int(sizeof message));
                }
            }).detach();
        } catch (const std::system_error&) {
        }
    }
    if (!s->thread.joinable() || s->thread.get_id() == std::this_thread::get_id()) return;
    bool done = false;
    {
        std::unique_lock lock(s->mutex);
        done = s->ended.wait_for(lock, kStopWait, [&] { return s->done; });
    }
    if (done) s->thread.join();
    else s->thread.detach();
}

// Every read not yet handed over, stopped before the program's connections
// close at its end, should a window that owns one never have been deleted;
// then the threads still ending are waited for a while.
std::mutex g_besideMutex;
std::vector<std::shared_ptr<ReadBeside::State>>& readsRunning()
{
    static auto* running = new std::vector<std::shared_ptr<ReadBeside::State>>;
    return *running;
}

void stopEveryReadBeside()
{
    std::vector<std::shared_ptr<ReadBeside::State>> running;
    {
        const std::lock_guard lock(g_besideMutex);
        running = readsRunning();
    }
    for (const auto& s : running) stopRead(s);
    SideThreads& t = sideThreads();
    std::unique_lock lock(t.mutex);
    t.ended.wait_for(lock, kStopWait, [&] { return t.count <= 0; });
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
                if (PGconn* pg = postgresConnection(conn)) {
                    s->onServer = true;
                    const std::lock_guard cancelLock(s->cancelMutex);
                    s->cancel = PQgetCancel(pg);
                }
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
            {
                const std::lock_guard lock(s->mutex);
                s->lite = nullptr;
            }
            const std::lock_guard cancelLock(s->cancelMutex);
            if (s->cancel) PQfreeCancel(s->cancel);
            s->cancel = nullptr;
        }
        conn.close();
    }
    {
        // Posted while the owner cannot end (its end stops the read under the
        // same lock first); an event for an object that ends is dropped with it.
        const std::lock_guard lock(s->mutex);
        s->done = true;
        s->ended.notify_all();
        if (!s->stopped) QMetaObject::invokeMethod(owner, handOver, Qt::QueuedConnection);
    }
    threadEnded();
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
        readsRunning().push_back(m_state);
    }
    try {
        {
            SideThreads& t = sideThreads();
            const std::lock_guard lock(t.mutex);
            ++t.count;
        }
        m_state->thread = std::thread(besideThread, m_state, db.server(), db.name(), this, [this] { deliver(); });
    } catch (const std::system_error&) {
        threadEnded();
        // No thread to be had: the read runs in turn on the caller's connection.
        QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
    }
}

ReadBeside::~ReadBeside()
{
    stop();
    const std::lock_guard lock(g_besideMutex);
    auto& running = readsRunning();
    running.erase(std::remove(running.begin(), running.end(), m_state), running.end());
}

bool ReadBeside::ranBeside() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->beside;
}

void ReadBeside::stop()
{
    m_running = false;
    stopRead(m_state);
}

void ReadBeside::deliver()
{
    if (!m_running) return;
    m_running = false;
    {
        // Handed over: no longer one to stop at the program's end.
        const std::lock_guard lock(g_besideMutex);
        auto& running = readsRunning();
        running.erase(std::remove(running.begin(), running.end(), m_state), running.end());
    }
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
