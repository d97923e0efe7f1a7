#include "core/db/Database.h"
#include "core/db/Dialect.h"
#include "core/AppPaths.h"

#include <QAtomicInt>
#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <optional>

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
    static const QRegularExpression re("^[A-Za-z0-9_]{1,50}$");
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
    // One entry per open transaction level (the outermost first): the first
    // statement that failed on that level, if any.
    std::vector<std::optional<DbError>> txFailures;
    void noteFailure(const DbError& e) {
        if (txDepth > 0 && !txFailures.empty() && !txFailures.back()) txFailures.back() = e;
    }
    ~Impl() {
        {
            QSqlDatabase q = QSqlDatabase::database(connName, false);
            if (q.isOpen()) {
                if (txDepth > 0) QSqlQuery(q).exec("ROLLBACK");
                q.close();
            }
        }
        QSqlDatabase::removeDatabase(connName);
    }
};

static QString nextConnectionName() {
    static QAtomicInt seq(0);
    return QStringLiteral("vk_conn_%1").arg(seq.fetchAndAddRelaxed(1) + 1);
}

Database Database::open(const ServerConfig& server, const QString& name) {
    if (!isValidDatabaseName(name))
        throw DbError(QStringLiteral("Invalid database name \"%1\": use letters, digits and _ (at most 50).").arg(name));
    auto impl = std::make_shared<Impl>();
    impl->connName = nextConnectionName();
    impl->dbName = name;
    impl->server = server;
    impl->engine = server.engine();
    if (impl->engine == Engine::SQLite) {
        const QString folder = server.sqliteFolder();
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name + ".db");
        if (!QFile::exists(file))
            throw DbError(QStringLiteral("Database %1 does not exist.").arg(name));
        QSqlDatabase q = QSqlDatabase::addDatabase("QSQLITE", impl->connName);
        q.setDatabaseName(file);
        q.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        if (!q.open()) throw DbError(q.lastError().text());
        QSqlQuery s(q);
        s.exec("PRAGMA journal_mode=WAL");
        s.exec("PRAGMA synchronous=FULL");
        s.exec("PRAGMA foreign_keys=OFF");
        s.exec("PRAGMA cache_size=-65536");
    } else {
        QSqlDatabase q = QSqlDatabase::addDatabase("QPSQL", impl->connName);
        q.setHostName(server.host);
        q.setPort(server.port);
        if (!server.user.isEmpty()) q.setUserName(server.user);
        if (!server.password.isEmpty()) q.setPassword(server.password);
        q.setDatabaseName(name);
        if (!q.open()) throw DbError(q.lastError().text());
        QSqlQuery s(q);
        s.exec("SET client_min_messages TO WARNING");
    }
    Database d;
    d.d = impl;
    return d;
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

static QVariant bindable(const QVariant& v, Engine e) {
    if (v.isNull()) return v;
    switch (v.typeId()) {
    case QMetaType::QDate:
        if (e == Engine::SQLite) return v.toDate().toString("yyyy-MM-dd");
        return v;
    case QMetaType::QDateTime:
        if (e == Engine::SQLite) return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
        return v;
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

// A failed statement: remembered by the open transaction level, then thrown.
[[noreturn]] static void fail(Database::Impl& d, const QSqlQuery& q, const QString& sql) {
    const QSqlError e = q.lastError();
    DbError err(e.text(), sql, e.nativeErrorCode());
    d.noteFailure(err);
    throw err;
}

QSqlQuery Database::exec(const QString& sql, const Params& params) const {
    if (!d) throw DbError("No database connection.", sql);
    QSqlQuery q(qdb());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        if (!q.exec(sql)) fail(*d, q, sql);
        return q;
    }
    if (!q.prepare(sql)) fail(*d, q, sql);
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, bindable(params[i], d->engine));
    if (!q.exec()) fail(*d, q, sql);
    return q;
}

int Database::execAffected(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    return q.numRowsAffected();
}

QVariant Database::scalar(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    if (q.next()) return q.value(0);
    return QVariant();
}

std::vector<Row> Database::rows(const QString& sql, const Params& params) const {
    QSqlQuery q = exec(sql, params);
    std::vector<Row> out;
    while (q.next()) out.push_back(Row{q.record()});
    return out;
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

void Database::lockForNewId(const QString& table) const {
    if (!inTransaction() || engine() != Engine::PostgreSQL) return;
    // The key is a number made in code, so the statement needs no parameter
    // and costs one round trip instead of a prepare, execute and deallocate.
    exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(lockKey(table)));
}

qint64 Database::nextId(const QString& table, const QString& column, const QString& where,
                        const Params& params) const {
    lockForNewId(table);
    QString sql = "SELECT MAX(" + column + ") FROM " + table;
    if (!where.trimmed().isEmpty()) sql += " WHERE " + where;
    const QVariant v = scalar(sql, params);
    if (!v.isValid() || v.isNull()) return 1;
    return qint64(toDouble(v)) + 1;
}

void Database::close() {
    if (!d) return;
    QSqlDatabase q = qdb();
    if (q.isOpen()) {
        if (d->txDepth > 0) {
            QSqlQuery(q).exec("ROLLBACK");
            d->txDepth = 0;
            d->txFailures.clear();
        }
        q.close();
    }
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(const Database& db) : m_db(db) {
    if (!db.d) throw DbError("No database connection.");
    if (db.d->txDepth > 0) {
        m_savepoint = QStringLiteral("vk_sp_%1").arg(++db.d->savepointSeq);
        db.exec("SAVEPOINT " + m_savepoint);
    } else {
        db.exec(db.engine() == Engine::SQLite ? "BEGIN IMMEDIATE" : "BEGIN");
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
    if (!m_db.isOpen()) return;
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
        const QDate d = QDate::fromString(s.left(10), "yyyy-MM-dd");
        if (d.isValid()) return d;
    }
    return {};
}

QDateTime toDateTime(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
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
