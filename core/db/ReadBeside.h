#pragma once
// A read that runs beside the window's own work: on a connection of its own
// to the same database, in a thread of its own, while the window's thread
// goes on with its events. What it read, or the error it failed with, is
// handed back to the thread that started it, through that thread's event
// loop, once it has ended.
//
// Stopping it (stop(), or the object's end) ends the statement where it is
// (the server is asked to cancel it; SQLite is interrupted), waits for its
// thread, and hands nothing over after: a window that closes while its rows
// are being read is neither filled nor waited for long. A thread that does not
// end within two seconds (a server that cannot be reached) is left to end by
// itself; the program's end waits for such threads as long again.
//
// When no connection of its own can be opened, the read runs on the caller's
// connection instead, in the caller's thread, when its turn comes in the
// event loop: the same rows, or the same error, a little later.

#include "core/db/Database.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace db {

class ReadBeside : public QObject {
    Q_OBJECT
public:
    // `read` runs on the side connection, in the side thread: it must touch
    // nothing the caller's thread touches meanwhile. `finished` runs in the
    // caller's thread with the read's error (none when it succeeded).
    ReadBeside(const Database& db, std::function<void(const Database&)> read,
               std::function<void(const std::optional<DbError>&)> finished, QObject* parent = nullptr);
    ~ReadBeside() override;
    ReadBeside(const ReadBeside&) = delete;
    ReadBeside& operator=(const ReadBeside&) = delete;

    // The read with its result: `done` is given the value `read` returned,
    // `failed` the error it threw.
    template <class T>
    static std::unique_ptr<ReadBeside> start(const Database& db, std::function<T(const Database&)> read,
                                             std::function<void(T)> done,
                                             std::function<void(const DbError&)> failed)
    {
        auto result = std::make_shared<std::optional<T>>();
        return std::make_unique<ReadBeside>(
            db, [result, read = std::move(read)](const Database& conn) { result->emplace(read(conn)); },
            [result, done = std::move(done), failed = std::move(failed)](const std::optional<DbError>& error) {
                if (error) failed(*error);
                else done(std::move(**result));
            });
    }

    // Not yet handed over, nor stopped.
    bool running() const { return m_running; }
    // Whether it ran on a connection of its own.
    bool ranBeside() const;
    void stop();

    struct State;

private:
    void deliver();

    std::shared_ptr<State> m_state;
    std::function<void(const std::optional<DbError>&)> m_finished;
    Database m_caller;
    bool m_running = true;
};

} // namespace db
