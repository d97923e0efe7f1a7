#include "core/db/ReadOnly.h"

#include "core/db/OneStatement.h"

#include <libpq-fe.h>

#include <memory>

namespace db {

QString queryRoleName() { return QStringLiteral("varnok_reader"); }

QString queryRoleRefusedText()
{
    return QStringLiteral(
               "The query was not run: the database server's login may not take the read-only role \"%1\", "
               "and a query from this window runs only under that role.\n\n"
               "Ask the administrator of the database server to run, once:\n"
               "CREATE ROLE %1 NOLOGIN; GRANT pg_read_all_data TO %1; GRANT %1 TO <the program's login>;")
        .arg(queryRoleName());
}

namespace {

// The column names of a query, as the server describes it without running it.
// Preparing takes exactly one command: a text of more is refused here.
QStringList describe(PGconn* conn, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
    const Result prep(PQprepare(conn, "", text.constData(), 0, nullptr), &PQclear);
    if (!prep || PQresultStatus(prep.get()) != PGRES_COMMAND_OK)
        throwPostgresError(conn, prep.get(), sql);
    const Result described(PQdescribePrepared(conn, ""), &PQclear);
    const PGresult* res = described.get();
    if (!res || PQresultStatus(res) != PGRES_COMMAND_OK)
        throwPostgresError(conn, res, sql);
    QStringList names;
    for (int c = 0; c < PQnfields(res); ++c)
        names << QString::fromUtf8(PQfname(res, c));
    return names;
}

// The read-only role exists, reads every table through pg_read_all_data, can
// do nothing a plain reader cannot, and this login may take it; made so where
// the login may. False when it cannot be had.
bool readerRoleReady(PGconn* conn)
{
    const QString role = queryRoleName();
    const auto state = [&] {
        return runOnPostgres(conn,
                             QStringLiteral(
                                 "SELECT r.rolsuper::int, pg_has_role(current_user, r.oid, 'MEMBER')::int, "
                                 "pg_has_role(r.oid, 'pg_read_all_data', 'MEMBER')::int, "
                                 "(SELECT COUNT(*) FROM pg_roles o WHERE o.rolname IN ('pg_signal_backend', "
                                 "'pg_read_server_files', 'pg_write_server_files', 'pg_execute_server_program', "
                                 "'pg_write_all_data') AND pg_has_role(r.oid, o.oid, 'MEMBER')) "
                                 "FROM pg_roles r WHERE r.rolname = $1"),
                             {role})
            .rows;
    };
    // Each step may be refused (a login without the right to make roles), or
    // done meanwhile by another station: what counts is the state after it.
    const auto tryRun = [&](const QString& sql) {
        try {
            runOnPostgres(conn, sql);
        } catch (const DbError&) {
        }
    };
    auto rows = state();
    if (rows.empty()) {
        tryRun(QStringLiteral("CREATE ROLE ") + role + QStringLiteral(" NOLOGIN"));
        rows = state();
        if (rows.empty())
            return false;
    }
    const auto value = [&](int i) { return rows[0][i].toInt(); };
    if (value(0) != 0 || value(3) != 0)
        return false;   // a role that can do more than read is never used
    if (value(2) == 0)
        tryRun(QStringLiteral("GRANT pg_read_all_data TO ") + role);
    if (value(1) == 0)
        tryRun(QStringLiteral("GRANT ") + role + QStringLiteral(" TO CURRENT_USER"));
    if (value(1) == 0 || value(2) == 0) {
        rows = state();
        if (rows.empty() || value(0) != 0 || value(1) == 0 || value(2) == 0 || value(3) != 0)
            return false;
    }
    return true;
}

std::vector<Row> readOnlyOnPostgres(const Database& db, const QString& sql)
{
    // The query's own connection: whatever it holds (a session lock, a
    // setting) ends with it, and it never waits on or holds up the
    // connection the rest of the program uses.
    Database own = Database::open(db.server(), db.name());
    struct Close {
        Database& d;
        ~Close() { d.close(); }
    } close{own};
    PGconn* conn = postgresConnection(own);
    if (!conn)
        throw DbError(QStringLiteral("The database connection is not open."), sql);
    runOnPostgres(conn, QStringLiteral("SET statement_timeout = %1").arg(kQueryTimeoutSeconds * 1000));
    if (!readerRoleReady(conn))
        throw DbError(queryRoleRefusedText(), sql);
    runOnPostgres(conn, QStringLiteral("BEGIN"));
    // The query runs as the reader, inside a function that belongs to it and
    // runs with its rights: there the server refuses a change of role or
    // session user, so the query cannot take the login's rights back.
    runOnPostgres(conn, QStringLiteral("SET LOCAL ROLE ") + queryRoleName());
    runOnPostgres(conn, QStringLiteral("CREATE FUNCTION pg_temp.varnok_query(q text) RETURNS SETOF record "
                                       "LANGUAGE plpgsql SECURITY DEFINER AS "
                                       "$varnok$BEGIN RETURN QUERY EXECUTE q; END$varnok$"));
    runOnPostgres(conn, QStringLiteral("SET TRANSACTION READ ONLY"));
    const QStringList names = describe(conn, sql);
    // Every column as text, under a name of its own (a result may repeat a name).
    QStringList alias, select, definition;
    for (int i = 0; i < names.size(); ++i) {
        const QString c = QStringLiteral("c%1").arg(i + 1);
        alias << c;
        select << QStringLiteral("q.") + c + QStringLiteral("::text");
        definition << c + QStringLiteral(" text");
    }
    if (names.isEmpty()) {
        select << QStringLiteral("NULL::text");
        definition << QStringLiteral("c0 text");
    }
    const QString inner = QStringLiteral("SELECT ") + select.join(", ") + QStringLiteral(" FROM (\n") + sql +
                          QStringLiteral("\n) AS q") + (alias.isEmpty() ? QString() : "(" + alias.join(", ") + ")");
    OneStatementResult r = runOnPostgres(
        conn, QStringLiteral("SELECT * FROM pg_temp.varnok_query($1) AS r(") + definition.join(", ") + ")", {inner});
    runOnPostgres(conn, QStringLiteral("ROLLBACK"));
    auto columns = std::make_shared<RowColumns>();
    columns->names = names;
    std::vector<Row> out;
    out.reserve(r.rows.size());
    for (Row& row : r.rows) {
        row.columns = columns;
        if (names.isEmpty())
            row.values.clear();
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

std::vector<Row> readOnlyRows(const Database& db, const QString& sql)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A query cannot run while a change is open."), sql);
    if (sql.contains(QChar(0)))
        throw DbError(nulInQueryText(), sql);
    if (db.engine() == Engine::PostgreSQL)
        return readOnlyOnPostgres(db, sql);
    // One statement only, run so that the database refuses any other: a
    // statement hidden behind the query could otherwise end the read-only
    // state and write.
    db.exec(QStringLiteral("PRAGMA query_only = ON"));
    try {
        std::vector<Row> rows = runOneStatement(db, sql).rows;
        db.exec(QStringLiteral("PRAGMA query_only = OFF"));
        return rows;
    } catch (...) {
        db.exec(QStringLiteral("PRAGMA query_only = OFF"));
        throw;
    }
}

QString nulInQueryText()
{
    return QStringLiteral("The statement holds a NUL character (code 0), which cannot be sent to the database. "
                          "Remove it and try again.");
}

} // namespace db
