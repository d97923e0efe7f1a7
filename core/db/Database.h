#pragma once
// Database handle, errors and transactions shared by every part of the program.
//
// One SQL text serves both engines. Every value goes in as a bound parameter
// ("?" placeholders). Table and column names always come from code.

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace db {

enum class Engine { SQLite, PostgreSQL };

class Dialect;

// Where databases live: the SQLite data folder on this machine, or a PostgreSQL
// server. Written as a description text "host=… port=… user=… password=…"
// (libpq style); an empty description, "local" or "host=local" means SQLite.
struct ServerConfig {
    QString host;         // empty or "local": SQLite; otherwise a PostgreSQL host or socket folder
    int port = 5432;
    QString user;
    QString password;     // normally empty: libpq's password file is used
    QString dataFolder;   // SQLite only; empty means the program's data folder

    Engine engine() const;
    bool isSqlite() const { return engine() == Engine::SQLite; }
    QString sqliteFolder() const;  // dataFolder or the program's data folder
    QString description() const;
    static ServerConfig fromDescription(const QString& text);
    static ServerConfig sqlite(const QString& folder = {});
};

// A failed statement. Carries the driver's text and the statement.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, const QString& sql = {}, const QString& nativeCode = {});
    QString text() const { return m_text; }
    QString sql() const { return m_sql; }
    QString nativeCode() const { return m_code; }
    bool isUniqueViolation() const;
private:
    QString m_text, m_sql, m_code;
};

// A statement that names a table, view or column the database lacks: its
// text is layoutChangedText(), the driver's own words are kept for the log.
class MissingObject : public DbError {
public:
    MissingObject(const QString& driverText, const QString& sql, const QString& nativeCode);
    QString driverText() const { return m_driver; }
private:
    QString m_driver;
};

using Params = QVariantList;

// The column names of one result, shared by all its rows.
struct RowColumns {
    QStringList names;
    int indexOf(const QString& name) const;   // case-insensitive; -1 when absent
};

// One row of a result: its values, and the result's column names. A value
// asked for by a position or name the row does not have is an invalid QVariant.
struct Row {
    std::shared_ptr<const RowColumns> columns;
    QVariantList values;
    QVariant operator[](int i) const { return i >= 0 && i < values.size() ? values.at(i) : QVariant(); }
    QVariant operator[](const QString& name) const { return value(name); }
    QVariant value(const QString& name) const { return (*this)[columns ? columns->indexOf(name) : -1]; }
    int count() const { return int(values.size()); }
    QString fieldName(int i) const {
        return columns && i >= 0 && i < columns->names.size() ? columns->names.at(i) : QString();
    }
};

class LiteRun;

// One row of a result handed out by Database::eachRowView, its values read one
// by one where the engine holds them: on SQLite straight from the statement,
// none made a QVariant (a reader of many rows that wants only some of their
// values, or their stored form). Valid only inside the call.
class RowView {
public:
    enum class Kind { Null, Integer, Real, Text, Other };
    // The row as a Row where the engine's rows are read as such (PostgreSQL);
    // null where the accessors below read the statement itself.
    const Row* row() const { return m_row; }
    const RowColumns& columns() const { return *m_columns; }
    int count() const;
    Kind kind(int i) const;
    qint64 integer(int i) const;          // an Integer's value
    double real(int i) const;             // a Real's value
    QByteArrayView utf8(int i) const;     // a Text's characters as stored (UTF-8); empty on a Row
    QVariant value(int i) const;          // any value, as Database::rows gives it
    qint64 toInt(int i) const;            // as db::toInt(value(i))
    double toDouble(int i) const;         // as db::toDouble(value(i))
    // Every value at once, for a reader of all of them (on SQLite; on a Row,
    // false and nothing read). Text and Other leave the number fields unset.
    struct Cell {
        Kind kind;
        qint64 integer;
        double real;
        QByteArrayView utf8;
    };
    bool cells(std::vector<Cell>& out) const;

private:
    friend class Database;
    RowView(const LiteRun* lite, const Row* row, const RowColumns* columns)
        : m_lite(lite), m_row(row), m_columns(columns) {}
    const LiteRun* m_lite;
    const Row* m_row;
    const RowColumns* m_columns;
};

// Handle to one open database. Cheap to copy; copies share the connection.
class Database {
public:
    Database() = default;

    // Opens (never creates on PostgreSQL) the named database. Throws DbError.
    static Database open(const ServerConfig& server, const QString& name);

    bool isOpen() const;
    Engine engine() const;
    const Dialect& dialect() const;
    QString name() const;                 // database name (company code)
    const ServerConfig& server() const;
    QSqlDatabase qdb() const;

    // Runs one statement and returns the active query. Throws DbError.
    QSqlQuery exec(const QString& sql, const Params& params = {}) const;
    // Number of rows changed by an INSERT/UPDATE/DELETE.
    int execAffected(const QString& sql, const Params& params = {}) const;
    // First column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {}) const;
    std::vector<Row> rows(const QString& sql, const Params& params = {}) const;
    // Hands each row of the result to fn as it is read, keeping none (for
    // results too large to hold as rows). The row is reused: copy what is kept.
    void eachRow(const QString& sql, const Params& params, const std::function<void(const Row&)>& fn) const;
    // The same, each row handed as a RowView (read on SQLite without a QVariant
    // per value, with or without parameters).
    void eachRowView(const QString& sql, const Params& params, const std::function<void(const RowView&)>& fn) const;
    // Runs a statement that may fail without spoiling an open transaction
    // (a SAVEPOINT around it). Returns false and the error text on failure.
    bool tryExec(const QString& sql, const Params& params = {}, QString* error = nullptr) const;
    // Runs a script of statements separated by ";" at line ends. Throws DbError.
    void execScript(const QString& script) const;

    bool inTransaction() const;
    // Serialises writers that take a table's maximum id plus one. On PostgreSQL a
    // transaction-scoped advisory lock keyed by the table name; on SQLite the
    // write transaction (BEGIN IMMEDIATE) already does it. Call inside a transaction.
    // A lock the transaction already holds is not asked for again.
    void lockForNewId(const QString& table) const;
    // The locks of several tables in one round trip, taken in the given order.
    void lockForNewIds(const QStringList& tables) const;
    // Named locks of the same kind in one round trip, the shared ones first,
    // each list in its order: a name held shared by several transactions at once
    // waits for, and is waited for by, a transaction that holds it exclusively
    // (a whole kind of record against saves of its single records). A name held
    // exclusively is not asked for again; one held shared is asked for again
    // when wanted exclusively.
    void lockNames(const QStringList& shared, const QStringList& exclusive) const;
    // max(column)+1 over the table (optionally restricted), 1 when empty; takes
    // lockForNewId first when a transaction is open. A table whose ids are kept
    // (db::keepsIds) gives, unrestricted, an id above its deleted records' too.
    qint64 nextId(const QString& table, const QString& column,
                  const QString& where = {}, const Params& params = {}) const;

    // Closes the connection; an open transaction is rolled back.
    void close();

    struct Impl;
    std::shared_ptr<Impl> impl() const { return d; }
private:
    std::shared_ptr<Impl> d;
    friend class Transaction;
};

// Closes every connection of the process for good (open transactions rolled
// back); handles kept after it are closed. Runs by itself when the application
// ends, before its database drivers go.
void closeAllConnections();

// What this process has found of a database's layout: a check that found the
// layout complete is remembered under the database (its server and name) and
// `identity` (what tells it from a database made anew under its name, a
// restored one among them), so that a later connection need not check again.
// A change of layout this process makes there (CREATE, ALTER, DROP through any
// connection) forgets everything remembered of that database.
bool layoutRemembered(const Database& db, const QString& what, const QString& identity);
void rememberLayout(const Database& db, const QString& what, const QString& identity);
// Forgets it when this process drops, makes or replaces the database of that
// name (a restore among them).
void forgetLayout(const ServerConfig& server, const QString& name);

// What a transaction is for: changes (it takes the write lock at once on
// SQLite), or reading several statements from one consistent view of the
// data while other workstations write (no lock held against them).
enum class TxMode { Write, ReadSnapshot };

// RAII transaction: rolls back unless committed. Nested use becomes a SAVEPOINT.
class Transaction {
public:
    explicit Transaction(const Database& db, TxMode mode = TxMode::Write);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool isActive() const { return m_active; }
private:
    Database m_db;
    bool m_active = false;
    QString m_savepoint;  // set when nested
};

// Value conversions for what comes back from either engine.
QDate toDate(const QVariant& v);          // DATE or ISO text; invalid when NULL or unreadable
QDateTime toDateTime(const QVariant& v);
QString toText(const QVariant& v);        // NULL -> ""
double toDouble(const QVariant& v);       // NULL -> 0
qint64 toInt(const QVariant& v);          // NULL -> 0

// Database names (company codes) must be letters, digits and "_", at most 50.
bool isValidDatabaseName(const QString& name);

} // namespace db
