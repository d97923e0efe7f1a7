#include "core/db/SideBySide.h"

#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace db {

namespace {

// A side connection reads each page once: a small page cache is enough, and
// the pages it reads do not stay in the program's memory.
const QString kSideCache = QStringLiteral("PRAGMA cache_size = -2000");

// How long the write lock is waited for before the statements run in turn: a
// bill being saved holds it for a few milliseconds.
const QString kLockWait = QStringLiteral("PRAGMA busy_timeout = 300");

struct Side {
    const SideStatement* statement = nullptr;
    std::vector<Row> rows;
    std::optional<DbError> error;
    bool started = false;   // has its connection and the snapshot
};

// The side threads report here once each has its snapshot (or has failed).
class Arrivals {
public:
    explicit Arrivals(int count) : m_left(count) {}
    void arrive() {
        const std::lock_guard lock(m_mutex);
        --m_left;
        m_changed.notify_all();
    }
    void waitForAll() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_left <= 0; });
    }
private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_left;
};

std::vector<Row> inTurn(const Database& db, const SideStatement& s)
{
    const LargePass pass(db, s.shape, s.reads);
    if (!s.each) return db.rows(s.sql, s.params);
    db.eachRow(s.sql, s.params, s.each);
    return {};
}

// One side: its own connection (opened, used and closed in its thread, as the
// drivers ask), a read transaction on the shared snapshot, then the statement.
void runSide(Side& side, const ServerConfig& server, const QString& name, const QString& snapshot,
             Arrivals& arrivals)
{
    Database conn;
    std::optional<Transaction> read;
    try {
        conn = Database::open(server, name);
        read.emplace(conn, TxMode::ReadSnapshot);
        if (conn.engine() == Engine::SQLite) {
            conn.exec(kSideCache);
            conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        } else {
            conn.exec("SET TRANSACTION SNAPSHOT '" + snapshot + "'");
        }
        side.started = true;
    } catch (const DbError&) {
        // Runs on the caller's connection instead.
    }
    arrivals.arrive();
    if (!side.started) return;
    try {
        side.rows = inTurn(conn, *side.statement);
    } catch (const DbError& e) {
        side.error = e;
    }
    read.reset();
}

// Joins the side threads however the caller's part ends.
struct Joiner {
    std::vector<std::thread>& threads;
    ~Joiner() {
        for (std::thread& t : threads)
            if (t.joinable()) t.join();
    }
};

} // namespace

int sideParts()
{
    // Half the processors, the rest left to the other statements, the window
    // and the server; two at least, as the parts also wait for the disk.
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

std::vector<std::pair<QVariant, QVariant>> splitIds(const QVariant& lowest, const QVariant& highest, int parts)
{
    std::vector<std::pair<QVariant, QVariant>> out;
    const qint64 low = toInt(lowest), high = toInt(highest);
    if (lowest.isNull() || highest.isNull() || parts < 2 || high - low < parts) return {{QVariant(), QVariant()}};
    const qint64 width = (high - low + 1) / parts;
    QVariant from;
    for (int k = 1; k < parts; ++k) {
        const QVariant to = low + k * width;
        out.emplace_back(from, to);
        from = to;
    }
    out.emplace_back(from, QVariant());
    return out;
}

std::vector<std::pair<QVariant, QVariant>> splitByWeight(std::vector<std::pair<qint64, qint64>> weights, int parts)
{
    std::sort(weights.begin(), weights.end());
    qint64 total = 0;
    for (const auto& [id, weight] : weights) total += std::max<qint64>(0, weight);
    std::vector<qint64> cuts;
    qint64 before = 0;   // the weight of the ids below this one
    int next = 1;        // the share the next cut closes
    for (const auto& [id, weight] : weights) {
        if (next < parts && before > 0 && before * parts >= next * total && (cuts.empty() || id > cuts.back())) {
            cuts.push_back(id);
            while (next < parts && before * parts >= next * total) ++next;
        }
        before += std::max<qint64>(0, weight);
    }
    if (total <= 0 || cuts.empty()) return {{QVariant(), QVariant()}};
    std::vector<std::pair<QVariant, QVariant>> out;
    QVariant from;
    for (const qint64 cut : cuts) {
        out.emplace_back(from, cut);
        from = cut;
    }
    out.emplace_back(from, QVariant());
    return out;
}

std::vector<std::vector<Row>> readSideBySide(const Database& db, const std::vector<SideStatement>& statements,
                                             const std::function<void()>& meanwhile)
{
    std::vector<std::vector<Row>> out(statements.size());
    if (db.inTransaction()) {
        // Inside the caller's own transaction: its snapshot is already taken.
        Transaction read(db, TxMode::ReadSnapshot);
        if (meanwhile) meanwhile();
        for (size_t i = 0; i < statements.size(); ++i) out[i] = inTurn(db, statements[i]);
        read.commit();
        return out;
    }

    Transaction read(db, TxMode::ReadSnapshot);
    bool beside = statements.size() > 0;
    QString snapshot;
    std::optional<Database> lock;
    if (db.engine() == Engine::SQLite) {
        if (beside) {
            try {
                lock = Database::open(db.server(), db.name());
                lock->exec(kLockWait);
                lock->exec(QStringLiteral("BEGIN IMMEDIATE"));
            } catch (const DbError&) {
                lock.reset();
                beside = false;
            }
        }
        // The caller's snapshot, taken while no one can save.
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } else if (beside) {
        static const QRegularExpression snapshotId(QStringLiteral("^[0-9A-Fa-f-]{1,64}$"));
        snapshot = toText(db.scalar(QStringLiteral("SELECT pg_export_snapshot()")));
        beside = snapshotId.match(snapshot).hasMatch();
    }

    // Everything the side threads are given outlives them (the joiner goes first).
    std::vector<Side> sides(statements.size());
    Arrivals arrivals(int(statements.size()));
    const ServerConfig server = db.server();
    const QString name = db.name();
    std::vector<std::thread> threads;
    const Joiner joiner{threads};
    if (beside) {
        for (size_t i = 0; i < statements.size(); ++i) {
            sides[i].statement = &statements[i];
            try {
                threads.emplace_back(runSide, std::ref(sides[i]), std::cref(server), std::cref(name),
                                     std::cref(snapshot), std::ref(arrivals));
            } catch (const std::system_error&) {
                arrivals.arrive();   // no thread: this one runs in turn
            }
        }
        arrivals.waitForAll();
    }
    if (lock) {
        // Every side has its snapshot: saving may go on.
        try {
            lock->exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
        }
        lock.reset();
    }

    if (meanwhile) meanwhile();
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < statements.size(); ++i) {
        if (!sides[i].started) sides[i].rows = inTurn(db, statements[i]);
        if (sides[i].error) throw *sides[i].error;
        out[i] = std::move(sides[i].rows);
    }
    read.commit();
    return out;
}

} // namespace db
