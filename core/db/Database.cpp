#include "core/db/Database.h"
#include "core/db/LargePass.h"
#include "core/db/IdMarks.h"
#include "core/db/MissingObjectHook.h"
#include "core/db/DbTexts.h"
#include "core/db/OneStatement.h"
#include "core/db/Dialect.h"
#include "core/AppPaths.h"
#include "core/db/ParamColumns.h"
#include "core/db/StatementCounts.h"
#include "core/db/WalWriteBuffer.h"
#include "core/Numbers.h"

#include <QAtomicInt>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QTimeZone>
#include <QtDebug>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <sqlite3.h>
#include <mutex>
#include <optional>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// The statement cache keeps a handle on each prepared query and hands copies
// out; copies share one result, which is what the cache relies on.
QT_WARNING_DISABLE_DEPRECATED

namespace db {

// ---------------------------------------------------------------- ServerConfig

Engine ServerConfig::engine() const {
    const QString h = host.trimmed();
    return (h.isEmpty() || h.compare("local", Qt::CaseInsensitive) == 0) ? Engine::SQLite
                                                                        : Engine::PostgreSQL;
}

QString ServerConfig::sqliteFolder() const {
    return dataFolder.isEmpty() ? AppPaths::subFolder("Data") : dataFolder;
}

QString ServerConfig::description() const {
    if (isSqlite())
        return dataFolder.isEmpty() ? QStringLiteral("local")
                                    : QStringLiteral("host=local folder=") + dataFolder;
    QString s = "host=" + host + " port=" + QString::number(port);
    if (!user.isEmpty()) s += " user=" + user;
    return s;   // the password is never part of the description
}

ServerConfig ServerConfig::fromDescription(const QString& text) {
    ServerConfig c;
    const QString t = text.trimmed();
    if (t.isEmpty() || t.compare("local", Qt::CaseInsensitive) == 0) return c;
    if (!t.contains('=')) {               // a bare host name, optionally host:port
        const int colon = t.lastIndexOf(':');
        if (colon > 0) {
            c.host = t.left(colon);
            c.port = t.mid(colon + 1).toInt();
        } else {
            c.host = t;
        }
        return c;
    }
    const auto parts = t.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const QString& p : parts) {
        const int eq = p.indexOf('=');
        if (eq <= 0) continue;
        const QString k = p.left(eq).toLower(), v = p.mid(eq + 1);
        if (k == "host") c.host = v;
        else if (k == "port") c.port = v.toInt();
        else if (k == "user") c.user = v;
        else if (k == "password") c.password = v;
        else if (k == "folder") c.dataFolder = v;
    }
    if (c.port <= 0) c.port = 5432;
    if (c.host.compare("local", Qt::CaseInsensitive) == 0) c.host.clear();
    return c;
}

ServerConfig ServerConfig::sqlite(const QString& folder) {
    ServerConfig c;
    c.dataFolder = folder;
    return c;
}

// ---------------------------------------------------------------- DbError

DbError::DbError(const QString& text, const QString& sql, const QString& code)
    : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql), m_code(code) {}

bool DbError::isUniqueViolation() const {
    return m_code == "23505" || m_code == "2067" || m_code == "1555" ||
           m_text.contains("UNIQUE constraint", Qt::CaseInsensitive) ||
           m_text.contains("duplicate key", Qt::CaseInsensitive);
}

bool isValidDatabaseName(const QString& name) {
    static const QRegularExpression re(QRegularExpression::anchoredPattern("[A-Za-z0-9_]{1,50}"));
    return re.match(name).hasMatch();
}

// ---------------------------------------------------------------- Database

struct Database::Impl {
    QString connName;
    QString dbName;
    ServerConfig server;
    Engine engine = Engine::SQLite;
    int txDepth = 0;
    int savepointSeq = 0;
    // The server ended the connection (PostgreSQL): the next statement outside
    // a transaction opens it again first.
    bool lost = false;
    // One entry per open transaction level (the outermost first): the first
    // statement that failed on that level, if any.
    std::vector<std::optional<DbError>> txFailures;
    // Id locks held by the open transaction: key, the transaction level that
    // took it (a rolled-back savepoint gives its own back) and whether it is
    // held exclusively.
    struct HeldLock {
        qint64 key;
        int level;
        bool exclusive;
    };
    std::vector<HeldLock> heldLocks;
    void leaveLevel(bool committed) {
        if (txDepth == 0) {
            heldLocks.clear();
            return;
        }
        for (auto it = heldLocks.begin(); it != heldLocks.end();) {
            if (it->level <= txDepth) {
                ++it;
            } else if (committed) {
                it->level = txDepth;
                ++it;
            } else {
                it = heldLocks.erase(it);
            }
        }
    }
    void noteFailure(const DbError& e) {
        if (txDepth > 0 && !txFailures.empty() && !txFailures.back()) txFailures.back() = e;
    }
    // Prepared parameterised statements, keyed by their SQL text. None of them
    // is being read by a caller: a SELECT handed out by exec() leaves the cache.
    QHash<QString, QSqlQuery> statements;
    StatementCounts counts;
    // Numeric and date columns of the tables that statements bound text or
    // date-times to (lower-cased table -> lower-cased column).
    struct TypedColumn {
        enum Kind { Integer, Real, Date } kind = Real;
        QVariant def;          // a numeric column's default, or an invalid QVariant
    };
    QHash<QString, QHash<QString, TypedColumn>> typedColumns;
    // What each INSERT/UPDATE text binds to which column (by parameter position).
    QHash<QString, ParamColumns> paramColumns;

    // SQLite: the driver's connection handle while the connection is open,
    // and the parameterised statements run on it directly (see LiteRun).
    sqlite3* lite = nullptr;
    struct LiteStatement {
        sqlite3_stmt* stmt = nullptr;
        bool busy = false;        // being stepped or read right now
    };
    QHash<QString, LiteStatement*> liteStatements;
    // PostgreSQL: the parameterised writes run through libpq (see pgWrite),
    // prepared under names of their own; `direct` is false for a text that
    // returns rows (it runs through the driver). Names forgotten while the
    // session lives are dropped on the server when no transaction is open.
    struct PgStatement {
        QByteArray name;
        std::vector<unsigned> types;   // the server's type ids of its parameters
        bool direct = false;
    };
    QHash<QString, PgStatement> pgStatements;
    QList<QByteArray> pgStale;
    int pgSeq = 0;
    void forgetPg(bool sessionGone) {
        if (!sessionGone)
            for (const PgStatement& st : std::as_const(pgStatements)) pgStale << st.name;
        else
            pgStale.clear();
        pgStatements.clear();
    }
    QSqlQuery noResult;           // what exec() hands back for a statement run directly
    void finalizeLite(bool keepBusy = false) {
        for (auto it = liteStatements.begin(); it != liteStatements.end();) {
            if (keepBusy && it.value()->busy) {
                ++it;
                continue;
            }
            sqlite3_finalize(it.value()->stmt);
            delete it.value();
            it = liteStatements.erase(it);
        }
    }

    // Closes the connection for good (an open transaction is rolled back) and
    // gives its driver resources back. Done once: by the last handle's end, or
    // by the end of the application, whichever comes first.
    bool released = false;
    void release() {
        if (released) return;
        released = true;
        statements.clear();
        forgetPg(true);
        finalizeLite();
        lite = nullptr;
        noResult = QSqlQuery();
        {
            QSqlDatabase q = QSqlDatabase::database(connName, false);
            if (q.isOpen()) {
                if (txDepth > 0) QSqlQuery(q).exec("ROLLBACK");
                q.close();
            }
        }
        QSqlDatabase::removeDatabase(connName);
    }

    Impl();
    ~Impl();
};

// Every connection not yet released. A handle may outlive the application (one
// kept in a static, the login state's among them): its connection is closed
// while the application and its database drivers still exist, for a driver
// object used after they are gone crashes the program at its end.
namespace {
std::mutex g_liveMutex;
std::vector<Database::Impl*>& liveConnections() {
    // Never freed: the last handles end among the program's statics.
    static auto* live = new std::vector<Database::Impl*>;
    return *live;
}
} // namespace

Database::Impl::Impl() {
    static const bool hooked = [] {
        qAddPostRoutine(closeAllConnections);
        return true;
    }();
    (void)hooked;
    std::lock_guard<std::mutex> lock(g_liveMutex);
    liveConnections().push_back(this);
}

Database::Impl::~Impl() {
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        auto& live = liveConnections();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    release();
}

void closeAllConnections() {
    std::vector<Database::Impl*> live;
    {
        std::lock_guard<std::mutex> lock(g_liveMutex);
        live = liveConnections();
    }
    for (Database::Impl* impl : live) impl->release();
}

static QAtomicInteger<qint64> g_connectionsOpened(0);

qint64 connectionsOpened() { return g_connectionsOpened.loadRelaxed(); }

static QString nextConnectionName() {
    static QAtomicInt seq(0);
    return QStringLiteral("vk_conn_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
}

#if defined(__GLIBC__) && defined(__linux__)
// The heap grows by at least 64 MB of address space at a time (its pages are
// given as they are first used) and keeps up to 64 MB free at its top; the
// first such step, taken here, is marked for large (2 MB) pages. Memory the
// program touches for the first time costs a page fault for each
// 4 KB page (10 to 15 microseconds each on a virtual machine, more when it is
// busy): the first large report of a session (the day book of a busy month,
// 50,000 lines, some 40 MB) spent more time on those faults than on its
// statement, where its repeat reuses the freed memory. A large page is
// faulted in once for 512 small ones. The system gives large pages only
// where it has them free and the setting allows ("madvise" or "always");
// otherwise nothing changes.
static void growHeapInLargePages() {
    constexpr size_t kStep = size_t(64) << 20, kLarge = size_t(2) << 20;
    mallopt(M_TOP_PAD, int(kStep));
    // Blocks from the heap (below the mapping threshold) until the heap grows:
    // it then grows by the block and the padding at once.
    char* const before = static_cast<char*>(sbrk(0));
    std::vector<void*> taken;
    while (static_cast<char*>(sbrk(0)) == before && taken.size() < 8) taken.push_back(malloc(kLarge));
    char* const after = static_cast<char*>(sbrk(0));
    if (before != reinterpret_cast<char*>(-1) && after > before) {
        const auto from = (reinterpret_cast<uintptr_t>(before) + kLarge - 1) & ~uintptr_t(kLarge - 1);
        const auto to = reinterpret_cast<uintptr_t>(after) & ~uintptr_t(kLarge - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) free(*it);
}
#endif

// Freed memory stays with the program instead of going back to the system
// at every free. A write inside a transaction that fires a trigger (the stock
// ledger, the postings) makes SQLite keep the statement's undo pages in a
// 64 KB block taken at the statement's start and freed at its end. glibc gave
// the top of its heap back whenever 128 KB lay free there, so each such
// statement shrank the heap and grew it again: a system call, fresh pages to
// fault in and, on a machine with several cores, the address space flushed on
// every core the program's threads ran on. A 100-line bill runs a hundred
// and more such statements. Blocks up to 4 MB now come from the heap, and
// the heap is cut back only when more than 16 MB lie free at its top (64 MB
// on Linux, see growHeapInLargePages).
static void keepFreedHeap() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024);
#if defined(__linux__)
        growHeapInLargePages();
#endif
    });
#endif
}

// SQLite counts every block it allocates under one lock of the whole process
// (for figures of its memory use, which the program never asks for): with a
// report's passes running side by side on several connections, the threads
// spent a good part of their time queuing for that lock. Set before SQLite
// starts; without effect if it already has.
static void sqliteWithoutMemoryCounts() {
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

static void startPostgresSession(const QSqlDatabase& q);

QString batchTooLongText() {
    return QStringLiteral("A batch number may be at most %1 characters long.").arg(kMaxBatchLength);
}

QString layoutChangedText() {
    return QStringLiteral("The company database was changed outside the program: a table, view or column it needs "
                          "is missing. Log in to the company again and the program puts it right.");
}

MissingObject::MissingObject(const QString& driverText, const QString& sql, const QString& nativeCode)
    : DbError(layoutChangedText(), sql, nativeCode), m_driver(driverText) {}

QString connectionLostText() {
    return QStringLiteral("The connection to the database server was lost (the server was restarted, or the "
                          "network or the server ended it). What was being done was not finished and nothing of "
                          "it was saved: please do it again.");
}

QString plainFailureText(const QString& text, const QString& nativeCode) {
    static const char* const driverWords[] = {"server closed the connection", "could not connect",
                                              "connection refused",          "terminating connection",
                                              "no connection to the server", "connection to server",
                                              "the database system is",      "unable to connect",
                                              "broken pipe",                 "could not receive data"};
    bool lost = nativeCode.startsWith(QLatin1String("08")) || nativeCode.startsWith(QLatin1String("57P0"));
    for (const char* w : driverWords) lost = lost || text.contains(QLatin1String(w), Qt::CaseInsensitive);
    if (!lost || text.startsWith(connectionLostText().left(40))) return text;
    return QStringLiteral("The database server could not be reached or ended the connection (it was restarted, or "
                          "the network failed). Please try again once it runs.");
}

Database Database::open(const ServerConfig& server, const QString& name) {
    keepFreedHeap();
    if (!isValidDatabaseName(name))
        throw DbError(QStringLiteral("Invalid database name \"%1\": use letters, digits and _ (at most 50).").arg(name));
    auto impl = std::make_shared<Impl>();
    impl->connName = nextConnectionName();
    impl->dbName = name;
    impl->server = server;
    impl->engine = server.engine();
    if (impl->engine == Engine::SQLite) {
        sqliteWithoutMemoryCounts();
        installWalWriteBuffer();
        const QString folder = server.sqliteFolder();
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name + ".db");
        if (!QFile::exists(file))
            throw DbError(QStringLiteral("Database %1 does not exist.").arg(name));
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", impl->connName);
        q.setDatabaseName(file);
        q.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        if (!q.open()) throw DbError(q.lastError().text());
        impl->lite = sqliteConnection(q);
        impl->noResult = QSqlQuery(q);
        QSqlQuery s(q);
        s.exec("PRAGMA journal_mode=WAL");
        s.exec("PRAGMA synchronous=FULL");
        s.exec("PRAGMA foreign_keys=OFF");
        s.exec("PRAGMA cache_size=-65536");
        // Pages of the database file are read through a memory map instead
        // of being copied into the page cache: the first report of a session
        // no longer fills the cache page by page. The map covers the file's
        // first kConnectionMapBytes, so that the pages it keeps resident stay
        // within what a shop's computer spares; a large pass maps the whole
        // file while it runs (LargePass). Writes still go through the cache
        // and the log.
        s.exec("PRAGMA mmap_size=" + QString::number(kConnectionMapBytes));
        // Every commit still reaches the disk (synchronous FULL); the log is
        // copied back into the database file every 10,000 pages (about 40 MB)
        // instead of every 1,000, so a page that several bills change in a row
        // is copied once, and the copying no longer falls on every other save.
        // After a copy the log file is cut back to 64 MB at most.
        s.exec("PRAGMA wal_autocheckpoint=10000");
        s.exec("PRAGMA journal_size_limit=67108864");
    } else {
        QSqlDatabase q = QSqlDatabase::addDatabase("QPSQL", impl->connName);
        q.setHostName(server.host);
        q.setPort(server.port);
        if (!server.user.isEmpty()) q.setUserName(server.user);
        if (!server.password.isEmpty()) q.setPassword(server.password);
        q.setDatabaseName(name);
        if (!q.open()) throw DbError(q.lastError().text());
        startPostgresSession(q);
    }
    g_connectionsOpened.fetchAndAddRelaxed(1);
    Database d;
    d.d = impl;
    return d;
}

// The settings of every PostgreSQL session of the program, made when the
// connection is opened and again when it is opened anew.
static void startPostgresSession(const QSqlDatabase& q) {
    QSqlQuery s(q);
    s.exec("SET client_min_messages TO WARNING");
    // No compiling of statements to machine code: for the program's report
    // statements the compiling took longer (0.6-1 s each) than it saved.
    s.exec("SET jit = off");
    // Each run of a prepared statement is planned for its own values. After
    // five runs the server may keep one plan for any values, made without
    // them: a report run for a few months and then for the year kept the
    // plan of a month (four times slower).
    s.exec("SET plan_cache_mode = force_custom_plan");
    // The server's own clock readings (now(), CURRENT_DATE) in this
    // computer's zone, like every date-time the program stores.
    static const QRegularExpression zoneName("^[A-Za-z0-9_+/-]{1,64}$");
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (zoneName.match(zone).hasMatch()) s.exec("SET TIME ZONE '" + zone + "'");
}

bool Database::isOpen() const { return d && QSqlDatabase::database(d->connName, false).isOpen(); }
Engine Database::engine() const { return d ? d->engine : Engine::SQLite; }
const Dialect& Database::dialect() const { return dialectFor(engine()); }
QString Database::name() const { return d ? d->dbName : QString(); }
const ServerConfig& Database::server() const {
    static const ServerConfig none;
    return d ? d->server : none;
}
QSqlDatabase Database::qdb() const {
    return d ? QSqlDatabase::database(d->connName, false) : QSqlDatabase();
}

// A date as yyyy-MM-dd, written digit by digit (the formatter of QDate reads
// its pattern anew for every value; a bill binds hundreds of dates).
static QString isoDate(const QDate& date) {
    int y = 0, m = 0, day = 0;
    date.getDate(&y, &m, &day);
    if (y < 1 || y > 9999) return date.toString("yyyy-MM-dd");
    QString out(10, Qt::Uninitialized);
    QChar* c = out.data();
    const auto put = [&c](int value, int digits) {
        for (int i = digits - 1; i >= 0; --i) {
            c[i] = QChar(u'0' + value % 10);
            value /= 10;
        }
        c += digits;
    };
    put(y, 4);
    *c++ = u'-';
    put(m, 2);
    *c++ = u'-';
    put(day, 2);
    return out;
}

// A value as the driver should send it. Dates and date-times go as text in
// the workstation's wall-clock time on both engines (Qt would send a QDateTime
// to PostgreSQL converted to UTC); an invalid one is NULL.
static QVariant bindable(const QVariant& v, Engine e) {
    if (v.isNull()) return v;
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (!v.toDate().isValid()) return QVariant();
        return isoDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (!dt.isValid()) return QVariant();
        return dt.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    }
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        // A NUL character (pasted into a box) cannot be stored on PostgreSQL
        // and is invisible: it is left out, the same on both engines.
        const QString* s = static_cast<const QString*>(v.constData());
        if (s->contains(QChar(0))) return QString(*s).remove(QChar(0));
        return v;
    }
    default:
        return v;
    }
}

// A value as read: PostgreSQL's timestamps come back marked UTC; they hold the
// wall-clock time that was stored, so they become local times with the same fields.
static QVariant readable(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid() && dt.timeSpec() != Qt::LocalTime) return QDateTime(dt.date(), dt.time());
    }
    return v;
}

// A failed statement: remembered by the open transaction level, then thrown.
// The server ended the connection: a restart, a dropped network, or the
// session terminated by another one (SQLSTATE class 08, 57P01-57P03).
static bool isLostConnection(const Database::Impl& d, const QSqlError& e) {
    if (d.engine != Engine::PostgreSQL) return false;
    const QString code = e.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03"))
        return true;
    return postgresConnectionLost(QSqlDatabase::database(d.connName, false));
}

[[noreturn]] static void failLost(Database::Impl& d, const QString& sql) {
    d.lost = true;
    DbError err(connectionLostText(), sql, QStringLiteral("08006"));
    d.noteFailure(err);
    throw err;
}

static std::mutex g_missingHookMutex;
static std::function<void(const QString&)>& missingObjectHook() {
    static std::function<void(const QString&)> h;
    return h;
}

void setMissingObjectHook(std::function<void(const QString& database)> hook) {
    const std::lock_guard<std::mutex> lock(g_missingHookMutex);
    missingObjectHook() = std::move(hook);
}

static void tellMissingObject(const QString& database) {
    std::function<void(const QString&)> hook;
    {
        const std::lock_guard<std::mutex> lock(g_missingHookMutex);
        hook = missingObjectHook();
    }
    if (!hook) return;
    try {
        hook(database);
    } catch (...) {
        // the statement's own failure is what the caller is told
    }
}

// A statement that names a table, view or column the database lacks.
static bool isMissingObject(Engine engine, const QString& code, const QString& text) {
    if (engine == Engine::PostgreSQL) return code == QLatin1String("42P01") || code == QLatin1String("42703");
    return text.contains(QLatin1String("no such table"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("no such column"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("has no column named"), Qt::CaseInsensitive);
}

// The layout was changed from outside: what the process remembered of it is
// forgotten, and the caller is told in plain words (the driver's go to the log).
[[noreturn]] static void failMissing(Database::Impl& d, const QString& driverText, const QString& sql,
                                     const QString& code) {
    qWarning().noquote() << "database" << d.dbName << "lacks an object a statement names:" << driverText;
    forgetLayout(d.server, d.dbName);
    tellMissingObject(d.dbName);
    MissingObject err(driverText, sql, code);
    d.noteFailure(err);
    throw err;
}

// A failed statement: remembered by the open transaction level, then thrown.
// Its text is never empty.
[[noreturn]] static void fail(Database::Impl& d, const QSqlQuery& q, const QString& sql) {
    const QSqlError e = q.lastError();
    if (d.lost || isLostConnection(d, e)) failLost(d, sql);
    // Never an empty text: a caller takes an empty one for a refusal already shown.
    QString text = e.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("The database did not carry out the statement and gave no reason.");
    if (isMissingObject(d.engine, e.nativeErrorCode(), text)) failMissing(d, text, sql, e.nativeErrorCode());
    DbError err(text, sql, e.nativeErrorCode());
    d.noteFailure(err);
    throw err;
}

// A connection the server ended is opened again, with its session settings;
// the statements prepared on the old one are gone with it. Inside a
// transaction nothing is reopened: the transaction is lost, and each of its
// statements says so until it ends.
static void reopenIfLost(Database::Impl& d, const QString& sql = {}) {
    if (!d.lost) return;
    if (d.txDepth > 0) failLost(d, sql);
    d.statements.clear();
    d.forgetPg(true);
    d.typedColumns.clear();
    d.heldLocks.clear();
    d.txFailures.clear();
    QSqlDatabase q = QSqlDatabase::database(d.connName, false);
    q.close();
    if (!q.open()) {
        // The driver's words go to the log; the user is told what to do.
        qWarning().noquote() << "database" << d.dbName << "cannot be reached again:" << q.lastError().text().trimmed();
        throw DbError(connectionLostText() + QStringLiteral("\n\nThe server cannot be reached at the moment. Please "
                                                            "check that the server computer is switched on and its "
                                                            "database service is running, then try again."),
                      sql, QStringLiteral("08006"));
    }
    startPostgresSession(q);
    d.lost = false;
    g_connectionsOpened.fetchAndAddRelaxed(1);
}

// A statement that only reads, and so may run again on a reopened connection.
static bool isPlainRead(const QString& sql) {
    static const QRegularExpression read(QStringLiteral("^\\s*(SELECT|WITH|VALUES)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(
        QStringLiteral("\\b(INSERT|UPDATE|DELETE|MERGE|INTO|NEXTVAL|SETVAL)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return read.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}

// Runs `f`; a read outside a transaction whose connection the server ended
// runs once more on the connection opened again. A write is never run again:
// its caller is told the connection was lost.
template <typename F>
static auto withReconnect(Database::Impl& d, const QString& sql, F&& f) -> decltype(f()) {
    reopenIfLost(d, sql);
    try {
        return f();
    } catch (const DbError&) {
        if (!d.lost || d.txDepth > 0 || !isPlainRead(sql)) throw;
    }
    reopenIfLost(d, sql);
    return f();
}

namespace {
std::mutex g_layoutMutex;
// Database (server and name) -> what was found in place there, with the identity.
QHash<QString, QSet<QString>>& rememberedLayouts() {
    static QHash<QString, QSet<QString>> r;
    return r;
}
QString layoutKey(const ServerConfig& server, const QString& name) {
    return server.description() + QLatin1Char('\n') + name;
}
QString layoutKey(const Database& db) { return layoutKey(db.server(), db.name()); }
} // namespace

bool layoutRemembered(const Database& db, const QString& what, const QString& identity) {
    const std::lock_guard<std::mutex> lock(g_layoutMutex);
    return rememberedLayouts().value(layoutKey(db)).contains(what + QLatin1Char('\n') + identity);
}

void rememberLayout(const Database& db, const QString& what, const QString& identity) {
    const std::lock_guard<std::mutex> lock(g_layoutMutex);
    rememberedLayouts()[layoutKey(db)].insert(what + QLatin1Char('\n') + identity);
}

// PostgreSQL: the numeric and date columns of the tables read so far, by
// database and lower-cased table, for every connection of the process.
static QHash<QString, QHash<QString, Database::Impl::TypedColumn>>& sharedTypedColumns() {
    static QHash<QString, QHash<QString, Database::Impl::TypedColumn>> c;
    return c;
}

void forgetLayout(const ServerConfig& server, const QString& name) {
    const std::lock_guard<std::mutex> lock(g_layoutMutex);
    const QString key = layoutKey(server, name);
    rememberedLayouts().remove(key);
    auto& shared = sharedTypedColumns();
    for (auto it = shared.begin(); it != shared.end();)
        it = it.key().startsWith(key + QLatin1Char('\n')) ? shared.erase(it) : std::next(it);
}

static void forgetLayout(const Database& db) {
    if (db.impl()) forgetLayout(db.server(), db.name());
}

static bool isSchemaChange(const QString& sql) {
    static const QRegularExpression re("^\\s*(CREATE|ALTER|DROP)\\b",
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// Numeric columns of a table (lower-cased names) with their defaults; read once per connection.
static const QHash<QString, Database::Impl::TypedColumn>& typedColumnsOf(const Database& db, Database::Impl& d,
                                                        const QString& table) {
    const QString key = table.toLower();
    auto it = d.typedColumns.find(key);
    if (it != d.typedColumns.end()) return it.value();
    // Another connection of the process to the database has read them.
    const QString sharedKey = layoutKey(db) + QLatin1Char('\n') + key;
    if (d.engine == Engine::PostgreSQL) {
        const std::lock_guard<std::mutex> lock(g_layoutMutex);
        const auto shared = sharedTypedColumns().constFind(sharedKey);
        if (shared != sharedTypedColumns().cend()) return d.typedColumns.insert(key, shared.value()).value();
    }
    using Kind = Database::Impl::TypedColumn::Kind;
    QHash<QString, Database::Impl::TypedColumn> cols;
    auto addColumn = [&](const QString& col, const QVariant& def, Kind kind) {
        QString t = toText(def).trimmed();
        if (t.startsWith('(') && t.endsWith(')')) t = t.mid(1, t.size() - 2).trimmed();
        t = t.section("::", 0, 0).remove('\'');
        Database::Impl::TypedColumn c;
        c.kind = kind;
        if (!t.isEmpty() && kind != Kind::Date)
            c.def = kind == Kind::Integer ? QVariant(Numbers::CLng(Numbers::Val(t))) : QVariant(Numbers::Val(t));
        cols.insert(col.toLower(), c);
    };
    if (d.engine == Engine::PostgreSQL) {
        // The system catalog directly: the information schema's views cost a
        // new session several times as much to plan and read.
        for (const Row& r : db.rows("SELECT a.attname, CASE WHEN a.attgenerated = '' THEN pg_get_expr(d.adbin, d.adrelid) END, "
                                    "t.typname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                    "JOIN pg_type t ON t.oid = a.atttypid "
                                    "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                                    "WHERE c.relnamespace = to_regnamespace(current_schema())::oid "
                                    "AND lower(c.relname) = ? AND c.relkind IN ('r', 'v', 'f', 'p') "
                                    "AND a.attnum > 0 AND NOT a.attisdropped "
                                    "AND t.typname IN ('int2', 'int4', 'int8', 'numeric', 'float4', 'float8', 'date')",
                                    {key})) {
            const QString type = r[2].toString();
            addColumn(r[0].toString(), r[1],
                      type == "date" ? Kind::Date : type.startsWith("int") ? Kind::Integer : Kind::Real);
        }
    } else {
        for (const Row& r : db.rows("SELECT name, type, dflt_value FROM pragma_table_info(?)", {table})) {
            const QString type = r[1].toString().toUpper();
            if (type.contains("INT"))
                addColumn(r[0].toString(), r[2], Kind::Integer);
            else if (type.contains("REAL") || type.contains("FLOA") || type.contains("DOUB") ||
                     type.contains("NUMERIC") || type.contains("DECIMAL"))
                addColumn(r[0].toString(), r[2], Kind::Real);
            else if (type.startsWith("DATE") && !type.startsWith("DATETIME"))
                addColumn(r[0].toString(), r[2], Kind::Date);
        }
    }
    if (d.engine == Engine::PostgreSQL) {
        const std::lock_guard<std::mutex> lock(g_layoutMutex);
        sharedTypedColumns().insert(sharedKey, cols);
    }
    return d.typedColumns.insert(key, cols).value();
}

// Text bound to a numeric column becomes a number the program's way; a
// date-time bound to a date column becomes its date.
static void convertForColumns(const Database& db, Database::Impl& d, const QString& sql,
                              Params& values) {
    auto needs = [](const QVariant& v) {
        return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QDateTime;
    };
    // Read through a const list: the values are copied only when one changes.
    const Params& in = values;
    if (std::none_of(in.begin(), in.end(), needs)) return;
    auto pc = d.paramColumns.find(sql);
    if (pc == d.paramColumns.end()) {
        if (d.paramColumns.size() > 500) d.paramColumns.clear();
        ParamColumns found = paramColumnsOf(sql);
        for (QString& c : found.columns) c = c.toLower();   // as the typed columns are keyed
        pc = d.paramColumns.insert(sql, found);
    }
    if (pc->table.isEmpty()) return;
    using Kind = Database::Impl::TypedColumn::Kind;
    const QHash<QString, Database::Impl::TypedColumn>* typed = nullptr;
    for (int i = 0; i < in.size() && i < pc->columns.size(); ++i) {
        if (!needs(in.at(i)) || pc->columns.at(i).isEmpty()) continue;
        if (in.at(i).typeId() == QMetaType::QString && in.at(i).toString().size() > kMaxBatchLength &&
            pc->columns.at(i) == QLatin1String("batch")) {
            // Refused here, with the limit, before the server refuses it in
            // words of its own (on PostgreSQL the batch indexes cannot hold it).
            DbError err(batchTooLongText(), sql);
            d.noteFailure(err);
            throw err;
        }
        if (!typed) typed = &typedColumnsOf(db, d, pc->table);
        const auto col = typed->find(pc->columns.at(i));
        if (col == typed->end()) continue;
        if (in.at(i).typeId() == QMetaType::QDateTime) {
            if (col->kind == Kind::Date) values[i] = values[i].toDateTime().toLocalTime().date();
            continue;
        }
        if (col->kind == Kind::Date) continue;
        const QString text = in.at(i).toString().trimmed();
        if (text.isEmpty())
            values[i] = col->def;
        else if (col->kind == Kind::Integer)
            values[i] = QVariant(Numbers::CLng(Numbers::Val(text)));
        else
            values[i] = QVariant(Numbers::Val(text));
    }
}

// The prepared statement for a text: from the cache, or prepared and cached.
static QSqlQuery prepared(const Database& db, Database::Impl& d, const QString& sql) {
    auto it = d.statements.constFind(sql);
    if (it != d.statements.constEnd()) {
        ++d.counts.reused;
        return it.value();
    }
    QSqlQuery q(db.qdb());
    q.setForwardOnly(true);
    ++d.counts.prepared;
    if (!q.prepare(sql)) fail(d, q, sql);
    if (d.statements.size() >= 256) d.statements.clear();   // a bound on a long session's cache
    d.statements.insert(sql, q);
    return q;
}

// ---------------------------------------------------------------- SQLite, directly

// A parameterised statement run on SQLite through the driver's own handle.
// Qt's driver names every bound value (":1", ":2", ...) and looks the name up
// before it binds it; a bill's stock and posting statements bind thousands of
// values, and that naming cost more than SQLite's own work on some of them.
// Values are bound and read here as the driver would: the same types, NULLs,
// texts, messages and error codes. The statements are prepared once per
// connection and kept like the driver's; each is reset as soon as it is read.
// A statement that is being read when the same text runs again (from the
// reader's own loop) runs on a fresh statement of its own.
class LiteRun {
public:
    // Prepares the statement, or takes it from the cache.
    LiteRun(Database::Impl& d, const QString& sql) : m_d(d), m_sql(sql) {
        if (auto it = d.liteStatements.constFind(sql); it != d.liteStatements.constEnd() && !it.value()->busy) {
            m_entry = it.value();
            m_stmt = m_entry->stmt;
            m_reused = true;
        } else {
            m_stmt = prepare();
            if (it == d.liteStatements.constEnd()) {
                // A bound on a long session's cache, as for the driver's.
                if (d.liteStatements.size() >= 256) d.finalizeLite(true);
                m_entry = new Database::Impl::LiteStatement{m_stmt, false};
                d.liteStatements.insert(sql, m_entry);
            }
        }
        if (m_entry) m_entry->busy = true;
    }
    // Binds the values. False when they do not match the statement's
    // placeholders the plain way: the caller then runs it through the driver,
    // which tells the fault (or matches named placeholders) as before.
    bool bindAll(const Params& values) {
        if (sqlite3_bind_parameter_count(m_stmt) != values.size()) return false;
        for (int i = 0; i < values.size(); ++i) {
            const int rc = bind(i + 1, values.at(i));
            if (rc != SQLITE_OK) fail(QStringLiteral("Unable to bind parameters"), rc);
        }
        ++(m_reused ? m_d.counts.reused : m_d.counts.prepared);
        return true;
    }
    ~LiteRun() { release(); }
    LiteRun(const LiteRun&) = delete;
    LiteRun& operator=(const LiteRun&) = delete;

    bool returnsRows() const { return sqlite3_column_count(m_stmt) > 0; }
    // Steps to the next row; false at the end. Throws on an error.
    bool next() {
        if (m_done) return false;
        if (!m_started) {
            m_started = true;
            ++m_d.counts.executed;
        }
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        m_done = true;
        if (rc == SQLITE_DONE) return false;
        fail(QStringLiteral("Unable to fetch row"), rc);
    }
    int changes() const { return sqlite3_changes(m_d.lite); }
    // The result's column names, as the driver gives them (without quotes).
    std::shared_ptr<RowColumns> columns() const {
        auto c = std::make_shared<RowColumns>();
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i)
            c->names << QString(reinterpret_cast<const QChar*>(sqlite3_column_name16(m_stmt, i))).remove(u'"');
        return c;
    }
    QVariant value(int i) const {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                       sqlite3_column_bytes(m_stmt, i)));
        default: {
            // As stored (UTF-8): asking SQLite for UTF-16 would convert it
            // into a buffer of its own first.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, i)));
        }
        }
    }

    // The value at i as it is stored, for RowView.
    int type(int i) const { return sqlite3_column_type(m_stmt, i); }
    qint64 integer(int i) const { return sqlite3_column_int64(m_stmt, i); }
    double real(int i) const { return sqlite3_column_double(m_stmt, i); }
    QByteArrayView utf8(int i) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
        return QByteArrayView(text, text ? sqlite3_column_bytes(m_stmt, i) : 0);
    }
    int count() const { return sqlite3_column_count(m_stmt); }
    void cells(std::vector<RowView::Cell>& out) const {
        const int n = sqlite3_data_count(m_stmt);
        out.resize(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            RowView::Cell& c = out[std::size_t(i)];
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_NULL: c.kind = RowView::Kind::Null; break;
            case SQLITE_INTEGER:
                c.kind = RowView::Kind::Integer;
                c.integer = sqlite3_column_int64(m_stmt, i);
                break;
            case SQLITE_FLOAT:
                c.kind = RowView::Kind::Real;
                c.real = sqlite3_column_double(m_stmt, i);
                break;
            case SQLITE_TEXT:
                c.kind = RowView::Kind::Text;
                c.utf8 = utf8(i);
                break;
            default: c.kind = RowView::Kind::Other; break;
            }
        }
    }

private:
    sqlite3_stmt* prepare() {
        sqlite3_stmt* stmt = nullptr;
        const void* tail = nullptr;
        const int rc = sqlite3_prepare16_v3(m_d.lite, m_sql.constData(), int(m_sql.size() * qsizetype(sizeof(QChar))),
                                            SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("Unable to execute statement"), rc);
        }
        const auto* rest = static_cast<const QChar*>(tail);
        const QChar* end = m_sql.constData() + m_sql.size();
        if (!stmt || (rest && QStringView(rest, end).trimmed().size() > 0)) {
            sqlite3_finalize(stmt);
            fail(QStringLiteral("Unable to execute multiple statements at a time"), SQLITE_MISUSE, false);
        }
        return stmt;
    }
    int bind(int at, const QVariant& v) {
        if (v.isNull()) return sqlite3_bind_null(m_stmt, at);
        switch (v.typeId()) {
        case QMetaType::QString: {
            // The value lives in the caller's list until the statement is reset.
            const QString* s = static_cast<const QString*>(v.constData());
            if (s->isNull()) return sqlite3_bind_null(m_stmt, at);
            if (s->contains(QChar(0))) return bindCopy(at, QString(*s).remove(QChar(0)));   // as bindable()
            return sqlite3_bind_text16(m_stmt, at, s->unicode(), int(s->size() * qsizetype(sizeof(QChar))),
                                       SQLITE_STATIC);
        }
        case QMetaType::Int:
        case QMetaType::Bool:
            return sqlite3_bind_int(m_stmt, at, v.toInt());
        case QMetaType::Double:
            return sqlite3_bind_double(m_stmt, at, v.toDouble());
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_stmt, at, v.toLongLong());
        case QMetaType::QByteArray: {
            const QByteArray* b = static_cast<const QByteArray*>(v.constData());
            if (b->isNull()) return sqlite3_bind_null(m_stmt, at);
            return sqlite3_bind_blob(m_stmt, at, b->constData(), int(b->size()), SQLITE_STATIC);
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QVariant text = bindable(v, Engine::SQLite);
            if (text.isNull()) return sqlite3_bind_null(m_stmt, at);
            return bindCopy(at, text.toString());
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            if (!t.isValid()) return sqlite3_bind_null(m_stmt, at);
            return bindCopy(at, t.toString(u"hh:mm:ss.zzz"));
        }
        default:
            return bindCopy(at, v.toString());
        }
    }
    void release() {
        if (!m_stmt) return;
        if (m_entry) {
            sqlite3_reset(m_stmt);
            m_entry->busy = false;
        } else {
            sqlite3_finalize(m_stmt);
        }
        m_stmt = nullptr;
    }
    QString errorText(const QString& what) const {
        QString text(reinterpret_cast<const QChar*>(sqlite3_errmsg16(m_d.lite)));
        if (!text.isEmpty() && !text.endsWith(u'\n')) text += u' ';
        return text + what;
    }
    int bindCopy(int at, const QString& s) {
        return sqlite3_bind_text16(m_stmt, at, s.unicode(), int(s.size() * qsizetype(sizeof(QChar))),
                                   SQLITE_TRANSIENT);
    }
    // The driver's way of telling an error: SQLite's message, then what failed.
    [[noreturn]] void fail(const QString& what, int code, bool fromHandle = true) {
        const QString text = fromHandle ? errorText(what) : what;
        if (isMissingObject(m_d.engine, QString::number(code), text))
            failMissing(m_d, text, m_sql, QString::number(code));
        DbError err(text, m_sql, QString::number(code));
        m_d.noteFailure(err);
        throw err;
    }

    Database::Impl& m_d;
    const QString& m_sql;
    Database::Impl::LiteStatement* m_entry = nullptr;   // null: a statement of this run alone
    sqlite3_stmt* m_stmt = nullptr;
    bool m_reused = false, m_started = false, m_done = false;
};

static bool runsDirectly(const Database::Impl& d, const Params& params) {
    return d.engine == Engine::SQLite && d.lite && !params.isEmpty();
}

static QSqlQuery runConverted(const Database& db, Database::Impl& d, const QString& sql, const Params& values,
                              bool forwardOnly);

// Runs a statement; a parameterised one through the cache. The query stays in
// the cache: the caller reads it and finishes it before anything else runs on
// this connection, or (exec) takes it out of the cache.
// `handedOut`: the caller reads the result itself. On PostgreSQL such a result
// is fetched whole, so that other statements may run while it is being read
// (a row-by-row result ends when the connection runs the next statement).
static QSqlQuery run(const Database& db, Database::Impl& d, const QString& sql, const Params& params,
                     bool handedOut = false) {
    const bool forwardOnly = !(handedOut && d.engine == Engine::PostgreSQL);
    if (params.isEmpty()) {
        if (isSchemaChange(sql)) {
            // Prepared statements may describe the old layout.
            d.statements.clear();
            d.forgetPg(false);
            d.typedColumns.clear();
            forgetLayout(db);
        }
        QSqlQuery q(db.qdb());
        q.setForwardOnly(forwardOnly);
        ++d.counts.executed;
        if (!q.exec(sql)) fail(d, q, sql);
        return q;
    }
    Params values = params;
    convertForColumns(db, d, sql, values);
    return runConverted(db, d, sql, values, forwardOnly);
}

// A parameterised statement, its values converted, through the driver.
static QSqlQuery runConverted(const Database& db, Database::Impl& d, const QString& sql, const Params& values,
                              bool forwardOnly) {
    for (int attempt = 0;; ++attempt) {
        QSqlQuery q = prepared(db, d, sql);
        q.setForwardOnly(forwardOnly);
        for (int i = 0; i < values.size(); ++i) q.bindValue(i, bindable(values[i], d.engine));
        ++d.counts.executed;
        if (q.exec()) return q;
        d.statements.remove(sql);
        // A statement prepared before another connection changed the layout:
        // prepare it again, once, where no transaction is spoilt by the retry.
        if (attempt == 0 && d.txDepth == 0 && q.lastError().nativeErrorCode() == "0A000") continue;
        fail(d, q, sql);
    }
}


// ---------------------------------------------------------------- PostgreSQL writes, directly

// A parameterised INSERT, UPDATE or DELETE on PostgreSQL runs through libpq
// with its values as text. Qt's driver names each bound value and then
// writes every value into the text of an EXECUTE that the server parses
// again; a bill's lines and stock bind thousands. The statement is prepared
// once per connection as the driver prepares it (the same text, the same
// types for its parameters), and each value is sent as the text the server
// reads for that type: the value stored is the one the driver's literal gave.
// A value with no such plain text for its parameter's type sends the whole
// statement through the driver, as does a text that returns rows.

namespace {

// The server's ids of its built-in types met here.
enum PgType : unsigned {
    kPgInt8 = 20, kPgInt2 = 21, kPgInt4 = 23, kPgText = 25, kPgFloat4 = 700, kPgFloat8 = 701,
    kPgBpchar = 1042, kPgVarchar = 1043, kPgNumeric = 1700, kPgBytea = 17
};

// The most parameters a statement run directly may have. Their types come
// back in one message of four bytes a parameter, and libpq (as this system's
// release of it) takes a message of that kind longer than 30,000 bytes for a
// broken connection ("lost synchronization with server").
constexpr qsizetype kPgMaxParams = 7000;

bool isPgInteger(unsigned t) { return t == kPgInt2 || t == kPgInt4 || t == kPgInt8; }
bool isPgNumber(unsigned t) { return isPgInteger(t) || t == kPgFloat4 || t == kPgFloat8 || t == kPgNumeric; }
bool isPgText(unsigned t) { return t == kPgText || t == kPgVarchar || t == kPgBpchar; }

// "?" outside quotes becomes $1, $2 ... as the driver numbers them.
QString dollarPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + sql.size() / 4);
    QChar quote;
    int n = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += u'$';
            out += QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

bool startsAsWrite(const QString& sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|WITH)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// The text of a value (made bindable) for a parameter of type `type`, as the
// server reads the driver's literal of it; false where there is none.
bool pgTextOf(const QVariant& v, unsigned type, QByteArray& out, bool& null) {
    null = false;
    if (v.isNull()) {
        null = true;
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString* s = static_cast<const QString*>(v.constData());
        if (s->isNull()) {
            null = true;
            return true;
        }
        if (type == kPgBytea) return false;
        out = s->toUtf8();
        return true;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        if (!isPgNumber(type) && !isPgText(type)) return false;
        out = QByteArray::number(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        if (!isPgNumber(type) && !isPgText(type)) return false;
        out = QByteArray::number(v.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = v.toDouble();
        if (!std::isfinite(x)) return false;
        if (isPgInteger(type)) {
            // A numeric literal given to a whole-number parameter is rounded,
            // halves away from zero.
            if (std::fabs(x) >= 9.0e18) return false;
            out = QByteArray::number(qint64(std::llround(x)));
            return true;
        }
        if (type != kPgFloat4 && type != kPgFloat8 && type != kPgNumeric) return false;
        // The driver's literal "-0" is the number 0.
        out = x == 0 ? QByteArray("0") : QByteArray::number(x, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// A failure of a statement run through libpq, told as fail() tells the driver's.
[[noreturn]] static void failPg(const Database& db, Database::Impl& d, const DbError& e, const QString& sql) {
    const QString code = e.nativeCode();
    if (d.lost || code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") ||
        code == QLatin1String("57P02") || code == QLatin1String("57P03") || postgresConnectionLost(db.qdb()))
        failLost(d, sql);
    QString text = e.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("The database did not carry out the statement and gave no reason.");
    if (isMissingObject(d.engine, code, text)) failMissing(d, text, sql, code);
    DbError err(text, sql, code);
    d.noteFailure(err);
    throw err;
}

// Runs a write directly; false (nothing run) where the driver runs it instead.
static bool pgWrite(const Database& db, Database::Impl& d, const QString& sql, const Params& params, int* affected) {
    // A long list of values (a bill of a thousand lines writes two hundred
    // lines a statement) goes through the driver, which writes them into the
    // text it sends: see kPgMaxParams.
    if (d.engine != Engine::PostgreSQL || params.isEmpty() || params.size() > kPgMaxParams || !startsAsWrite(sql))
        return false;
    pg_conn* conn = postgresConnection(db.qdb());
    if (!conn || !postgresReady(conn)) return false;
    if (!d.pgStale.isEmpty() && deallocatePostgres(conn, d.pgStale)) d.pgStale.clear();
    auto it = d.pgStatements.find(sql);
    const bool fresh = it == d.pgStatements.end();
    if (fresh) {
        if (d.pgStatements.size() >= 256) d.forgetPg(false);   // a bound on a long session's cache
        Database::Impl::PgStatement st;
        st.name = "vk_w" + QByteArray::number(++d.pgSeq);
        ++d.counts.prepared;
        try {
            const PostgresPrepared p = preparePostgres(conn, st.name, dollarPlaceholders(sql));
            st.types = p.paramTypes;
            st.direct = !p.returnsRows;
        } catch (const DbError& e) {
            failPg(db, d, e, sql);
        }
        it = d.pgStatements.insert(sql, st);
    }
    if (!it->direct || it->types.size() != size_t(params.size())) return false;
    Params values = params;
    convertForColumns(db, d, sql, values);
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<bool> nulls(size_t(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        bool null = false;
        if (!pgTextOf(bindable(values.at(i), Engine::PostgreSQL), it->types[size_t(i)], texts[size_t(i)], null))
            return false;
        nulls[size_t(i)] = null;
    }
    std::vector<const char*> pointers(texts.size());
    std::vector<int> lengths(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        pointers[i] = nulls[i] ? nullptr : texts[i].constData();
        lengths[i] = int(texts[i].size());
    }
    if (!fresh) ++d.counts.reused;
    ++d.counts.executed;
    try {
        const int n = execPreparedPostgres(conn, it->name, pointers, lengths, sql);
        if (affected) *affected = n;
    } catch (const DbError& e) {
        failPg(db, d, e, sql);
    }
    return true;
}

void forgetPreparedStatements(const Database& db) {
    forgetLayout(db);
    if (const auto& d = db.impl()) {
        d->statements.clear();
        d->forgetPg(false);
        d->finalizeLite(true);
        d->typedColumns.clear();
    }
}

// Runs a parameterised statement directly on SQLite and hands it to `read`;
// false (nothing run) where it goes through the driver instead.
template <typename Read>
static bool directRows(const Database& db, Database::Impl& d, const QString& sql, const Params& params, Read&& read) {
    if (!runsDirectly(d, params)) return false;
    Params values = params;
    convertForColumns(db, d, sql, values);
    LiteRun r(d, sql);
    if (!r.bindAll(values)) return false;
    read(r);
    return true;
}


QSqlQuery Database::exec(const QString& sql, const Params& params) const {
    if (!d) throw DbError("No database connection.", sql);
    return withReconnect(*d, sql, [&]() -> QSqlQuery {
        if (pgWrite(*this, *d, sql, params, nullptr)) return d->noResult;
        if (runsDirectly(*d, params)) {
            Params values = params;
            convertForColumns(*this, *d, sql, values);
            {
                // A statement without a result runs directly; one whose rows the
                // caller reads is handed out as the driver's query.
                LiteRun r(*d, sql);
                if (!r.returnsRows() && r.bindAll(values)) {
                    r.next();
                    return d->noResult;
                }
            }
            QSqlQuery q = runConverted(*this, *d, sql, values, true);
            if (q.isSelect()) d->statements.remove(sql);
            return q;
        }
        QSqlQuery q = run(*this, *d, sql, params, true);
        // A result handed to the caller is the caller's until it is dropped.
        if (!params.isEmpty() && q.isSelect()) d->statements.remove(sql);
        return q;
    });
}

int Database::execAffected(const QString& sql, const Params& params) const {
    if (!d) throw DbError("No database connection.", sql);
    reopenIfLost(*d, sql);
    if (int n = 0; pgWrite(*this, *d, sql, params, &n)) return n;
    if (runsDirectly(*d, params)) {
        Params values = params;
        convertForColumns(*this, *d, sql, values);
        {
            LiteRun r(*d, sql);
            if (r.bindAll(values)) {
                while (r.next()) {}
                return r.changes();
            }
        }
        QSqlQuery q = runConverted(*this, *d, sql, values, true);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }
    QSqlQuery q = run(*this, *d, sql, params);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Database::scalar(const QString& sql, const Params& params) const {
    if (!d) throw DbError("No database connection.", sql);
    return withReconnect(*d, sql, [&]() -> QVariant {
        std::optional<QVariant> direct;
        directRows(*this, *d, sql, params, [&](LiteRun& r) {
            direct = r.next() ? r.value(0) : QVariant();
        });
        if (direct) return *direct;
        QSqlQuery q = run(*this, *d, sql, params);
        const QVariant v = q.next() ? readable(q.value(0)) : QVariant();
        q.finish();
        return v;
    });
}

std::vector<Row> Database::rows(const QString& sql, const Params& params) const {
    if (!d) throw DbError("No database connection.", sql);
    return withReconnect(*d, sql, [&]() -> std::vector<Row> {
        std::vector<Row> out;
        const bool direct = directRows(*this, *d, sql, params, [&](LiteRun& r) {
            std::shared_ptr<RowColumns> columns;
            int n = 0;
            while (r.next()) {
                // The columns as of the first row: a statement prepared before
                // the table changed is prepared again by its first step.
                if (!columns) {
                    columns = r.columns();
                    n = int(columns->names.size());
                }
                Row row{columns, {}};
                row.values.reserve(n);
                for (int i = 0; i < n; ++i) row.values << r.value(i);
                out.push_back(std::move(row));
            }
        });
        if (direct) return out;
        QSqlQuery q = run(*this, *d, sql, params);
        auto columns = std::make_shared<RowColumns>();
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        for (int i = 0; i < n; ++i) columns->names << rec.fieldName(i);
        while (q.next()) {
            Row r{columns, {}};
            r.values.reserve(n);
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                r.values << (v.typeId() == QMetaType::QDateTime ? readable(v) : v);
            }
            out.push_back(std::move(r));
        }
        q.finish();
        return out;
    });
}

void Database::eachRow(const QString& sql, const Params& params, const std::function<void(const Row&)>& fn) const {
    if (!d) throw DbError("No database connection.", sql);
    reopenIfLost(*d, sql);
    const bool direct = directRows(*this, *d, sql, params, [&](LiteRun& lr) {
        Row r;
        int n = 0;
        while (lr.next()) {
            if (!r.columns) {
                r.columns = lr.columns();
                n = int(r.columns->names.size());
                r.values.resize(n);
            }
            for (int i = 0; i < n; ++i) r.values[i] = lr.value(i);
            fn(r);
        }
    });
    if (direct) return;
    QSqlQuery q = run(*this, *d, sql, params);
    auto columns = std::make_shared<RowColumns>();
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    for (int i = 0; i < n; ++i) columns->names << rec.fieldName(i);
    Row r{columns, {}};
    r.values.resize(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            const QVariant v = q.value(i);
            r.values[i] = v.typeId() == QMetaType::QDateTime ? readable(v) : v;
        }
        fn(r);
    }
    q.finish();
}

void Database::eachRowView(const QString& sql, const Params& params,
                           const std::function<void(const RowView&)>& fn) const {
    if (!d) throw DbError("No database connection.", sql);
    reopenIfLost(*d, sql);
    if (d->engine == Engine::SQLite && d->lite) {
        Params values = params;
        convertForColumns(*this, *d, sql, values);
        LiteRun lr(*d, sql);
        if (lr.bindAll(values)) {
            std::shared_ptr<RowColumns> columns;
            while (lr.next()) {
                // The columns as of the first row, as rows() takes them.
                if (!columns) columns = lr.columns();
                fn(RowView(&lr, nullptr, columns.get()));
            }
            return;
        }
    }
    eachRow(sql, params, [&](const Row& r) {
        static const RowColumns none;
        fn(RowView(nullptr, &r, r.columns ? r.columns.get() : &none));
    });
}

bool RowView::cells(std::vector<Cell>& out) const {
    if (m_row) return false;
    m_lite->cells(out);
    return true;
}

int RowView::count() const { return m_row ? m_row->count() : m_lite->count(); }

RowView::Kind RowView::kind(int i) const {
    if (!m_row) {
        switch (m_lite->type(i)) {
        case SQLITE_NULL: return Kind::Null;
        case SQLITE_INTEGER: return Kind::Integer;
        case SQLITE_FLOAT: return Kind::Real;
        case SQLITE_TEXT: return Kind::Text;
        default: return Kind::Other;
        }
    }
    const QVariant v = (*m_row)[i];
    if (!v.isValid() || v.isNull()) return Kind::Null;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return Kind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Real;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

qint64 RowView::integer(int i) const { return m_row ? (*m_row)[i].toLongLong() : m_lite->integer(i); }

double RowView::real(int i) const { return m_row ? (*m_row)[i].toDouble() : m_lite->real(i); }

QByteArrayView RowView::utf8(int i) const { return m_row ? QByteArrayView() : m_lite->utf8(i); }

QVariant RowView::value(int i) const { return m_row ? (*m_row)[i] : m_lite->value(i); }

qint64 RowView::toInt(int i) const {
    if (!m_row) {
        const int t = m_lite->type(i);
        if (t == SQLITE_INTEGER) return m_lite->integer(i);
        if (t == SQLITE_NULL) return 0;
    }
    return db::toInt(value(i));
}

double RowView::toDouble(int i) const {
    if (!m_row) {
        switch (m_lite->type(i)) {
        case SQLITE_FLOAT: return m_lite->real(i);
        case SQLITE_INTEGER: return double(m_lite->integer(i));
        case SQLITE_NULL: return 0.0;
        default: break;
        }
    }
    return db::toDouble(value(i));
}

int RowColumns::indexOf(const QString& name) const {
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

StatementCounts statementCounts(const Database& db) {
    return db.impl() ? db.impl()->counts : StatementCounts{};
}

void resetStatementCounts(const Database& db) {
    if (db.impl()) db.impl()->counts = {};
}

bool Database::tryExec(const QString& sql, const Params& params, QString* error) const {
    if (!inTransaction()) {
        try {
            exec(sql, params);
            return true;
        } catch (const DbError& e) {
            if (error) *error = e.text();
            return false;
        }
    }
    Transaction sp(*this);
    try {
        exec(sql, params);
        sp.commit();
        return true;
    } catch (const DbError& e) {
        if (error) *error = e.text();
        sp.rollback();
        return false;
    }
}

void Database::execScript(const QString& script) const {
    // Statements end with ";" at the end of a line.
    QString current;
    const auto lines = script.split('\n');
    for (const QString& line : lines) {
        if (line.trimmed().startsWith("--")) continue;
        current += line + '\n';
        if (line.trimmed().endsWith(';')) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            if (!stmt.trimmed().isEmpty()) exec(stmt);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) exec(current.trimmed());
}

bool Database::inTransaction() const { return d && d->txDepth > 0; }

// A stable 63-bit key for a table name (FNV-1a), the same in every process.
static qint64 lockKey(const QString& table) {
    quint64 h = 1469598103934665603ULL;
    for (const char c : table.toLower().toUtf8()) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return qint64(h & 0x7fffffffffffffffULL);
}

void Database::lockForNewId(const QString& table) const { lockNames({}, {table}); }

void Database::lockForNewIds(const QStringList& tables) const { lockNames({}, tables); }

void Database::lockNames(const QStringList& shared, const QStringList& exclusive) const {
    if (!inTransaction() || engine() != Engine::PostgreSQL) return;
    QStringList calls;
    std::vector<std::pair<qint64, bool>> keys;
    auto want = [&](const QString& name, bool excl) {
        const qint64 key = lockKey(name);
        const bool held = std::any_of(d->heldLocks.begin(), d->heldLocks.end(), [&](const Impl::HeldLock& l) {
            return l.key == key && (l.exclusive || !excl);
        });
        const bool asked = std::any_of(keys.begin(), keys.end(), [&](const auto& k) {
            return k.first == key && (k.second || !excl);
        });
        if (held || asked) return;
        keys.emplace_back(key, excl);
        calls << (excl ? QStringLiteral("pg_advisory_xact_lock(%1)") : QStringLiteral("pg_advisory_xact_lock_shared(%1)"))
                     .arg(key);
    };
    for (const QString& name : shared) want(name, false);
    for (const QString& name : exclusive) want(name, true);
    if (keys.empty()) return;
    // The keys are numbers made in code, so the statement needs no parameter
    // and costs one round trip; the locks are taken left to right.
    exec(QStringLiteral("SELECT ") + calls.join(QStringLiteral(", ")));
    for (const auto& [key, excl] : keys) d->heldLocks.push_back({key, d->txDepth, excl});
}

qint64 Database::nextId(const QString& table, const QString& column, const QString& where,
                        const Params& params) const {
    lockForNewId(table);
    if (where.trimmed().isEmpty() && keepsIds(table)) {
        // Above the standing records and the ids of deleted ones, in one reading.
        const std::vector<Row> r = rows("SELECT MAX(" + column + "), (SELECT MAX(m.LastId) FROM tblIdMark m WHERE "
                                        "m.TableName = ?) FROM " + table, {table});
        qint64 top = 0;
        if (!r.empty())
            for (int i = 0; i < 2; ++i)
                if (!r.front()[i].isNull()) top = std::max(top, qint64(toDouble(r.front()[i])));
        return top + 1;
    }
    QString sql = "SELECT MAX(" + column + ") FROM " + table;
    if (!where.trimmed().isEmpty()) sql += " WHERE " + where;
    const QVariant v = scalar(sql, params);
    if (!v.isValid() || v.isNull()) return 1;
    return qint64(toDouble(v)) + 1;
}

void Database::close() {
    if (!d) return;
    d->statements.clear();
    d->forgetPg(true);
    // SQLite keeps a connection with unfinished statements open.
    d->finalizeLite();
    d->lite = nullptr;
    QSqlDatabase q = qdb();
    if (q.isOpen()) {
        if (d->txDepth > 0) {
            QSqlQuery(q).exec("ROLLBACK");
            d->txDepth = 0;
            d->txFailures.clear();
            d->heldLocks.clear();
        }
        q.close();
    }
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(const Database& db, TxMode mode) : m_db(db) {
    if (!db.d) throw DbError("No database connection.");
    if (db.d->txDepth > 0) {
        m_savepoint = QStringLiteral("vk_sp_%1").arg(++db.d->savepointSeq);
        db.exec("SAVEPOINT " + m_savepoint);
    } else if (mode == TxMode::ReadSnapshot) {
        // SQLite (WAL) reads from the snapshot its first read takes;
        // PostgreSQL needs repeatable read for one snapshot over statements.
        db.exec(db.engine() == Engine::SQLite ? "BEGIN DEFERRED"
                                              : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    } else if (db.engine() == Engine::SQLite) {
        db.exec("BEGIN IMMEDIATE");
    } else {
        db.exec("BEGIN");
        // A save runs the same few statements over and over for single rows:
        // the server may keep one plan for each instead of planning every run
        // for its values, as the session otherwise asks (see startPostgresSession).
        try {
            db.exec("SET LOCAL plan_cache_mode = auto");
        } catch (const DbError&) {
            try {
                db.exec("ROLLBACK");
            } catch (const DbError&) {
                // The connection is gone, and the transaction with it.
            }
            throw;
        }
    }
    ++db.d->txDepth;
    db.d->txFailures.emplace_back();
    m_active = true;
}

Transaction::~Transaction() {
    if (m_active) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit() {
    if (!m_active) return;
    if (m_db.d->lost) {
        // The server ended the connection and this transaction with it.
        rollback();
        throw DbError(connectionLostText(), {}, QStringLiteral("08006"));
    }
    if (!m_db.d->txFailures.empty() && m_db.d->txFailures.back()) {
        // A statement of this transaction failed and nobody undid it with a
        // savepoint: what is left is not what the caller meant to store.
        const DbError first = *m_db.d->txFailures.back();
        rollback();
        throw DbError(QStringLiteral("The changes were not saved because a statement failed: %1")
                          .arg(first.text()),
                      first.sql(), first.nativeCode());
    }
    m_active = false;
    --m_db.d->txDepth;
    m_db.d->txFailures.pop_back();
    m_db.d->leaveLevel(true);
    if (!m_savepoint.isEmpty()) {
        m_db.exec("RELEASE SAVEPOINT " + m_savepoint);
    } else {
        try {
            m_db.exec("COMMIT");
        } catch (...) {
            try { m_db.exec("ROLLBACK"); } catch (...) {}
            throw;
        }
    }
}

void Transaction::rollback() {
    if (!m_active) return;
    m_active = false;
    --m_db.d->txDepth;
    if (!m_db.d->txFailures.empty()) m_db.d->txFailures.pop_back();
    m_db.d->leaveLevel(false);
    if (!m_db.isOpen() || m_db.d->lost) return;   // a lost connection took its transaction along
    if (!m_savepoint.isEmpty()) {
        m_db.exec("ROLLBACK TO SAVEPOINT " + m_savepoint);
        m_db.exec("RELEASE SAVEPOINT " + m_savepoint);
    } else {
        m_db.exec("ROLLBACK");
    }
}

// ---------------------------------------------------------------- conversions

QDate toDate(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    if (s.size() >= 10) {
        // The stored form read digit by digit (the general parser costs a
        // report of tens of thousands of rows a noticeable time); anything
        // else, or a date that does not exist, as the parser reads it.
        const QChar* c = s.constData();
        const auto digits = [c](int from, int n) {
            int value = 0;
            for (int i = from; i < from + n; ++i) {
                if (c[i] < u'0' || c[i] > u'9') return -1;
                value = value * 10 + (c[i].unicode() - u'0');
            }
            return value;
        };
        const int y = digits(0, 4), m = digits(5, 2), day = digits(8, 2);
        if (y > 0 && m >= 0 && day >= 0 && c[4] == u'-' && c[7] == u'-') {
            const QDate d(y, m, day);
            if (d.isValid()) return d;
        }
        const QDate d = QDate::fromString(s.left(10), "yyyy-MM-dd");
        if (d.isValid()) return d;
    }
    return {};
}

QDateTime toDateTime(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return readable(v).toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, "yyyy-MM-dd HH:mm:ss");
    if (!dt.isValid()) dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = toDate(v);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QString toText(const QVariant& v) { return (v.isValid() && !v.isNull()) ? v.toString() : QString(); }
double toDouble(const QVariant& v) { return (v.isValid() && !v.isNull()) ? v.toDouble() : 0.0; }
qint64 toInt(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return 0;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    return ok ? i : qint64(v.toDouble());
}

} // namespace db
