#pragma once
// Another workstation in the test process: a thread with a connection of its
// own to the test's database, opened once, that runs one piece of work at a
// time when told, after a delay, while the test goes on with its own save.
// Opening a connection takes longer than a save on a server: it is done
// before the race, so the race is between the two saves.
//
//   OtherStation other(server->config(), dbName);
//   other.start(delayMs, [&](const db::Database& o) { ... its transaction ... });
//   const bool before = other.finished();   // done before this save began
//   ... this station's save ...
//   other.wait();

#include "core/db/Database.h"
#include "core/db/DatabaseServer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace testsupport {

class OtherStation {
public:
    OtherStation(const db::ServerConfig& cfg, const QString& dbName)
    {
        m_thread = std::thread([this, cfg, dbName] {
            db::Database own = db::Database::open(cfg, dbName);
            std::unique_lock<std::mutex> lock(m_mutex);
            for (;;) {
                m_changed.wait(lock, [this] { return m_stop || m_work; });
                if (m_stop) break;
                std::function<void(const db::Database&)> work = std::move(m_work);
                m_work = nullptr;
                const unsigned delay = m_delay;
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                bool failed = false;
                try {
                    work(own);
                } catch (...) {
                    failed = true;
                }
                lock.lock();
                m_failed = m_failed || failed;
                m_done = true;
                m_changed.notify_all();
            }
            lock.unlock();
            own.close();
        });
    }
    ~OtherStation()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;

    // Runs `work` on the station's connection `delayMs` from now.
    void start(unsigned delayMs, std::function<void(const db::Database&)> work)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = false;
        m_delay = delayMs;
        m_work = std::move(work);
        m_changed.notify_all();
    }
    // The work started last is done.
    bool finished()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_done;
    }
    // A piece of work ended in an error (a database error thrown).
    bool failed()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failed;
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
    }

private:
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::function<void(const db::Database&)> m_work;
    unsigned m_delay = 0;
    bool m_done = true;
    bool m_stop = false;
    bool m_failed = false;
};

} // namespace testsupport
