#pragma once
// A statement typed by a user, run so that the database itself refuses a text
// that holds more than one statement, whatever the program's own reading of
// its quotes: on PostgreSQL through the extended query protocol (which takes
// exactly one command), on SQLite by refusing anything after the first
// statement. Values come back as the server's text on PostgreSQL.

#include "core/db/Database.h"

#include <vector>

struct pg_conn;
struct pg_result;
struct sqlite3;

namespace db {

struct OneStatementResult {
    std::vector<Row> rows;   // a query's result (empty for a change)
    int affected = 0;        // rows changed by a change; 0 for a query
    bool bytesCut = false;   // SQLite: the rows stopped at maxBytes
};

// The memory a value read takes, as the byte limits count it: a text two
// bytes a character, bytes as the text they are shown as, 16 a value.
qint64 valueBytes(const QVariant& v);

// Runs `sql` on the connection of `db`, inside whatever transaction is open
// there. Throws DbError when the statement fails or the text holds more than
// one statement (nothing of the text then ran). On SQLite a query stops after
// `maxRows` rows when that is not negative, and before the row that would
// take its values past `maxBytes` when that is not negative (bytesCut).
OneStatementResult runOneStatement(const Database& db, const QString& sql, int maxRows = -1, qint64 maxBytes = -1);

// A short write where the program may not wait long for the server (the
// log-out line at the program's end): on PostgreSQL its answer is awaited at
// most `ms` milliseconds; when it does not come the write is left to the
// server and the connection is shut (it is only to be closed after it). `sql` takes its
// values as `?`, as Database::exec does. Returns whether the write was done;
// why not goes to *error, and *unanswered tells whether the server's answer
// did not come in time. On SQLite it runs as any other statement.
bool writeWithin(const Database& db, const QString& sql, const Params& params, int ms, QString* error = nullptr,
                 bool* unanswered = nullptr);

// Drops the connection's prepared statements and column caches: called after
// a statement that may have changed the database's layout ran outside them.
void forgetPreparedStatements(const Database& db);

// The libpq connection under a PostgreSQL handle; null for SQLite or a
// connection that is not open.
pg_conn* postgresConnection(const Database& db);
pg_conn* postgresConnection(const QSqlDatabase& qdb);
// The SQLite connection under an open QSQLITE connection; null otherwise.
sqlite3* sqliteConnection(const QSqlDatabase& qdb);

// A statement's text parameters as libpq takes them (UTF-8, one pointer each).
struct PostgresParams {
    explicit PostgresParams(const QStringList& params);
    std::vector<QByteArray> values;
    std::vector<const char*> pointers;
    int count() const { return int(pointers.size()); }
    const char* const* data() const { return pointers.empty() ? nullptr : pointers.data(); }
};

// One statement through libpq (the extended protocol: exactly one command)
// with text parameters ($1, $2 ...); its rows as the server's text. Throws
// DbError with the server's message and SQLSTATE when it fails.
OneStatementResult runOnPostgres(pg_conn* conn, const QString& sql, const QStringList& params = {});
// The rows of a libpq query result, each value as the server's text.
OneStatementResult postgresRows(const pg_result* res);
// The DbError of a failed libpq call: the result's message and SQLSTATE, or
// the connection's message when there is no result.
[[noreturn]] void throwPostgresError(pg_conn* conn, const pg_result* res, const QString& sql);

// A statement prepared on a PostgreSQL connection under a name of the
// program's own, through libpq: the types the server gave its parameters
// (type ids) and whether it returns rows. One round trip.
struct PostgresPrepared {
    std::vector<unsigned> paramTypes;
    bool returnsRows = false;
};
// Throws DbError (the driver's text and SQLSTATE) when the server refuses it.
PostgresPrepared preparePostgres(pg_conn* conn, const QByteArray& name, const QString& sql);
// Runs a statement prepared so, its values as text (a null pointer is NULL);
// the rows it changed. Throws DbError as preparePostgres does.
int execPreparedPostgres(pg_conn* conn, const QByteArray& name, const std::vector<const char*>& values,
                         const std::vector<int>& lengths, const QString& sql);
// True when the connection can take a statement; what is left unread of a
// result read row by row is dropped first.
bool postgresReady(pg_conn* conn);
// Drops statements prepared by preparePostgres, where no transaction is open
// (false: nothing was done). Errors are ignored: a statement the session no
// longer has is gone already.
bool deallocatePostgres(pg_conn* conn, const QList<QByteArray>& names);

// True when the server ended the PostgreSQL connection (a restart, a dropped
// network, a backend terminated by another session).
bool postgresConnectionLost(const QSqlDatabase& qdb);

} // namespace db
