#include "core/db/ReadOnly.h"

#include "core/db/OneStatement.h"

#include <QElapsedTimer>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <memory>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace db {

QString queryRoleName() { return QStringLiteral("varnok_reader"); }

QString queryRoleRefusedText()
{
    return QStringLiteral(
               "The query was not run: the read-only role \"%1\" is missing, may do more than read the "
               "company's tables, or the database server's login may not take it; a query from this window "
               "runs only under that role.\n\n"
               "Ask the administrator of the database server to run, once:\n"
               "CREATE ROLE %1 NOLOGIN; GRANT %1 TO <the program's login>;\n"
               "and, where an earlier setup gave it more: REVOKE pg_read_all_data FROM %1;")
        .arg(queryRoleName());
}

QString queryStatementStart() { return QStringLiteral("SELECT * FROM pg_temp.varnok_query("); }

QString queryStoppedText(int seconds)
{
    return QStringLiteral("The query was stopped after %1 seconds. Narrow it (a WHERE condition, fewer tables) "
                          "and run it again.")
        .arg(seconds);
}

QString queryLockText()
{
    return QStringLiteral("The query was stopped: a query from this window may not take the database's locks, "
                          "which the saves of every workstation wait for.");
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

// The roles a reader never belongs to: each reads or does more than the
// company's own tables (the server's catalogues of secrets, its files,
// programs, other sessions).
const char* const kBroadRoles = "'pg_read_all_data', 'pg_write_all_data', 'pg_read_server_files', "
                                "'pg_write_server_files', 'pg_execute_server_program', 'pg_signal_backend', "
                                "'pg_read_all_settings', 'pg_read_all_stats', 'pg_monitor', 'pg_stat_scan_tables'";

// The read-only role exists, belongs to none of the broad roles, and this
// login may take it; then it is given SELECT on the company's tables and views
// it cannot read yet (the database's owner may). Each step is made where the
// login may; false when the role cannot be had as it must be.
bool readerRoleReady(PGconn* conn)
{
    const QString role = queryRoleName();
    const auto state = [&] {
        return runOnPostgres(conn,
                             QStringLiteral("SELECT r.rolsuper::int, pg_has_role(current_user, r.oid, 'MEMBER')::int, "
                                            "(SELECT COUNT(*) FROM pg_roles o WHERE o.rolname IN (%1) "
                                            "AND pg_has_role(r.oid, o.oid, 'MEMBER')) "
                                            "FROM pg_roles r WHERE r.rolname = $1")
                                 .arg(QLatin1String(kBroadRoles)),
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
    if (value(0) != 0)
        return false;   // a superuser role is never used
    if (value(2) != 0) {
        // An earlier setup made it a member of pg_read_all_data: taken back.
        for (const QString& broad : QString::fromLatin1(kBroadRoles).remove('\'').split(", "))
            tryRun(QStringLiteral("REVOKE ") + broad + QStringLiteral(" FROM ") + role);
    }
    if (value(1) == 0)
        tryRun(QStringLiteral("GRANT ") + role + QStringLiteral(" TO CURRENT_USER"));
    if (value(1) == 0 || value(2) != 0) {
        rows = state();
        if (rows.empty() || value(0) != 0 || value(1) == 0 || value(2) != 0)
            return false;
    }
    const int unreadable =
        runOnPostgres(conn,
                      QStringLiteral("SELECT COUNT(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                     "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'v', 'm', 'p', 'f') "
                                     "AND NOT has_table_privilege($1, c.oid, 'SELECT')"),
                      {role})
            .rows.at(0)[0]
            .toInt();
    if (unreadable > 0)
        tryRun(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO ") + role);
    return true;
}

// Waits at most `ms` for the connection's socket to have something to read.
void waitForSocket(PGconn* conn, int ms)
{
#ifdef Q_OS_WIN
    WSAPOLLFD p{SOCKET(PQsocket(conn)), POLLRDNORM, 0};
    WSAPoll(&p, 1, ms);
#else
    pollfd p{PQsocket(conn), POLLIN, 0};
    ::poll(&p, 1, ms);
#endif
}

// The server's refusal of a reader's statement, told as of the statement the
// user wrote: the message with its detail and hint, and the line it points at
// when that lies in the user's text (`userAt` is where it begins in the
// statement run around it); never the program's own statement around it.
[[noreturn]] void throwReaderError(PGconn* conn, const PGresult* res, const QString& userSql, qsizetype userAt)
{
    if (!res) throwPostgresError(conn, nullptr, userSql);
    const auto field = [&](int code) { return QString::fromUtf8(PQresultErrorField(res, code)).trimmed(); };
    const QString primary = field(PG_DIAG_MESSAGE_PRIMARY);
    if (primary.isEmpty()) throwPostgresError(conn, res, userSql);
    const QString severity = field(PG_DIAG_SEVERITY);
    QString text = (severity.isEmpty() ? QStringLiteral("ERROR") : severity) + QStringLiteral(":  ") + primary;
    // The position the server gives counts characters from 1 in the
    // statement it ran: the user's own position is taken from there.
    const qsizetype at = field(PG_DIAG_INTERNAL_POSITION).toLongLong() - 1 - userAt;
    if (!field(PG_DIAG_INTERNAL_POSITION).isEmpty() && at >= 0 && at < userSql.size()) {
        const qsizetype lineStart = userSql.lastIndexOf(QLatin1Char('\n'), at > 0 ? at - 1 : 0) + 1;
        qsizetype lineEnd = userSql.indexOf(QLatin1Char('\n'), at);
        if (lineEnd < 0) lineEnd = userSql.size();
        const QString head = QStringLiteral("LINE %1: ").arg(userSql.left(lineStart).count(QLatin1Char('\n')) + 1);
        text += QLatin1Char('\n') + head + userSql.mid(lineStart, lineEnd - lineStart) + QLatin1Char('\n') +
                QString(head.size() + (at - lineStart), QLatin1Char(' ')) + QLatin1Char('^');
    }
    if (const QString detail = field(PG_DIAG_MESSAGE_DETAIL); !detail.isEmpty())
        text += QStringLiteral("\nDETAIL:  ") + detail;
    if (const QString hint = field(PG_DIAG_MESSAGE_HINT); !hint.isEmpty())
        text += QStringLiteral("\nHINT:  ") + hint;
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    throw DbError(text, userSql, state ? QString::fromLatin1(state) : QString());
}

// Runs the reader's statement on its connection while the program's own
// connection `watch` looks every few milliseconds whether the reader's session
// holds or waits for an advisory lock; such a session is ended at once (the
// server lets its locks go with it), so another workstation's save that meets
// the lock waits a moment at most. The server's own time limit stops the
// statement; should the query have moved that limit, the session is ended a
// moment after it.
OneStatementResult runWatched(const Database& watch, PGconn* conn, const QString& sql, const QStringList& params,
                              int seconds, const QString& userSql, qsizetype userAt)
{
    const QByteArray text = sql.toUtf8();
    const PostgresParams p(params);
    if (!PQsendQueryParams(conn, text.constData(), p.count(), nullptr, p.data(), nullptr, nullptr, 0))
        throwPostgresError(conn, nullptr, userSql);
    const int pid = PQbackendPID(conn);
    QElapsedTimer running;
    running.start();
    const auto end = [&](const QString& why) {
        watch.scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid});
        throw DbError(why, userSql);
    };
    for (;;) {
        if (!PQconsumeInput(conn))
            throwPostgresError(conn, nullptr, userSql);
        if (!PQisBusy(conn))
            break;
        if (watch.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? AND locktype = 'advisory'"),
                         {pid})
                .toInt() > 0)
            end(queryLockText());
        if (running.elapsed() > qint64(seconds) * 1000 + 2000)
            end(queryStoppedText(seconds));
        waitForSocket(conn, 5);
    }
    using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;
    Result last(nullptr, &PQclear);
    while (PGresult* r = PQgetResult(conn))
        last.reset(r);
    const ExecStatusType status = last ? PQresultStatus(last.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK) {
        const char* state = last ? PQresultErrorField(last.get(), PG_DIAG_SQLSTATE) : nullptr;
        if (state && qstrcmp(state, "57014") == 0)
            throw DbError(queryStoppedText(seconds), userSql, QString::fromLatin1(state));
        throwReaderError(conn, last.get(), userSql, userAt);
    }
    return postgresRows(last.get());
}

QueryResult readOnlyOnPostgres(const Database& db, const QString& sql, const QueryLimits& limits)
{
    // The query's own connection: whatever it holds (a session lock, a
    // setting) ends with it, and it never waits on or holds up the
    // connection the rest of the program uses.
    Database own = Database::open(db.server(), db.name());
    // A session lock the query took in a statement that ended at once is let
    // go before the query returns: the server ends a closed connection's
    // session a moment later, and another station's save would meet the lock
    // meanwhile.
    struct Close {
        Database& d;
        PGconn* conn = nullptr;
        ~Close()
        {
            if (conn) {
                try {
                    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
                        runOnPostgres(conn, QStringLiteral("ROLLBACK"));
                    runOnPostgres(conn, QStringLiteral("SELECT pg_advisory_unlock_all()"));
                } catch (const DbError&) {
                    // a session the watch ended, or a lost connection: its locks are gone
                }
            }
            d.close();
        }
    } close{own};
    PGconn* conn = postgresConnection(own);
    if (!conn)
        throw DbError(QStringLiteral("The database connection is not open."), sql);
    close.conn = conn;
    runOnPostgres(conn, QStringLiteral("SET statement_timeout = %1").arg(limits.seconds * 1000));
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
    // One row past the limit tells that there were more; the server makes
    // no more than that. The server also counts the bytes of the rows' texts
    // as it goes: from the row that takes them past the byte limit on it
    // sends no value (that row, empty, tells the cut), so what comes back
    // stays within the limit however wide the rows.
    QStringList sizes, shown;
    // Counted as the program holds them: two bytes a character, 16 a value.
    for (const QString& c : alias) sizes << QStringLiteral("2 * COALESCE(char_length(") + c + QStringLiteral("), 0)");
    if (sizes.isEmpty()) sizes << QStringLiteral("0");
    for (const QString& c : alias)
        shown << QStringLiteral("CASE WHEN s.vk_bytes <= %1 THEN s.").arg(limits.bytes) + c + QStringLiteral(" END");
    if (shown.isEmpty()) shown << QStringLiteral("NULL::text");
    const QString texts = QStringLiteral("SELECT ") + select.join(", ") + QStringLiteral(" FROM (\n") + sql +
                          QStringLiteral("\n) AS q") + (alias.isEmpty() ? QString() : "(" + alias.join(", ") + ")") +
                          QStringLiteral(" LIMIT %1").arg(qint64(limits.rows) + 1);
    const QString counted = QStringLiteral("SELECT t.*, SUM(16 * %1 + ").arg(std::max<qsizetype>(1, alias.size())) +
                            sizes.join(" + ") +
                            QStringLiteral(") OVER (ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS vk_bytes, "
                                           "%1 * 16 + ").arg(std::max<qsizetype>(1, alias.size())) +
                            sizes.join(" + ") + QStringLiteral(" AS vk_own FROM (") + texts + QStringLiteral(") AS t") +
                            (alias.isEmpty() ? QString() : "(" + alias.join(", ") + ")");
    const QString inner = QStringLiteral("SELECT ") + shown.join(", ") + QStringLiteral(", (s.vk_bytes > %1)::int::text FROM (")
                                                                             .arg(limits.bytes) +
                          counted + QStringLiteral(") AS s WHERE s.vk_bytes - s.vk_own <= %1").arg(limits.bytes);
    // Where the user's statement stands in the one run: an error's position
    // is told of the user's text.
    const qsizetype userAt = inner.indexOf(QStringLiteral("FROM (\n") + sql + QStringLiteral("\n) AS q")) + 7;
    OneStatementResult r =
        runWatched(db, conn, queryStatementStart() + QStringLiteral("$1) AS r(") + definition.join(", ") +
                                 QStringLiteral(", vk_over text)"),
                   {inner}, limits.seconds, sql, userAt);
    runOnPostgres(conn, QStringLiteral("ROLLBACK"));
    auto columns = std::make_shared<RowColumns>();
    columns->names = names;
    QueryResult out;
    if (!r.rows.empty() && r.rows.back().values.value(r.rows.back().values.size() - 1).toString() == QLatin1String("1")) {
        r.rows.pop_back();
        out.bytesCut = true;
    }
    for (Row& row : r.rows)
        if (!row.values.isEmpty()) row.values.removeLast();
    out.cut = r.rows.size() > size_t(limits.rows);
    r.rows.resize(std::min(r.rows.size(), size_t(limits.rows)));
    out.rows.reserve(r.rows.size());
    for (Row& row : r.rows) {
        row.columns = columns;
        if (names.isEmpty())
            row.values.clear();
        out.rows.push_back(std::move(row));
    }
    return out;
}

// SQLite: the query is interrupted once its time is up.
QueryResult readOnlyOnSqlite(const Database& db, const QString& sql, const QueryLimits& limits)
{
    sqlite3* lite = sqliteConnection(db.qdb());
    if (!lite)
        throw DbError(QStringLiteral("The database connection is not open."), sql);
    QElapsedTimer running;
    running.start();
    struct Deadline {
        QElapsedTimer* running;
        qint64 ms;
        bool passed = false;
    } deadline{&running, qint64(limits.seconds) * 1000};
    // One statement only, run so that the database refuses any other: a
    // statement hidden behind the query could otherwise end the read-only
    // state and write.
    db.exec(QStringLiteral("PRAGMA query_only = ON"));
    // The handler points at this frame: installed once nothing before the
    // guarded run can throw.
    sqlite3_progress_handler(
        lite, 1000,
        [](void* p) {
            auto* d = static_cast<Deadline*>(p);
            d->passed = d->passed || d->running->elapsed() > d->ms;
            return d->passed ? 1 : 0;
        },
        &deadline);
    // No value larger than the byte limit is made or read: the database
    // refuses it (SQLITE_TOOBIG) before the program holds it.
    const int lengthWas = sqlite3_limit(lite, SQLITE_LIMIT_LENGTH, -1);
    sqlite3_limit(lite, SQLITE_LIMIT_LENGTH, int(std::clamp<qint64>(limits.bytes, 1, lengthWas)));
    const auto restore = [&] {
        sqlite3_limit(lite, SQLITE_LIMIT_LENGTH, lengthWas);
        sqlite3_progress_handler(lite, 0, nullptr, nullptr);
        db.exec(QStringLiteral("PRAGMA query_only = OFF"));
    };
    try {
        QueryResult out;
        OneStatementResult r = runOneStatement(db, sql, limits.rows + 1, limits.bytes);
        restore();
        out.rows = std::move(r.rows);
        out.bytesCut = r.bytesCut;
        out.cut = out.rows.size() > size_t(limits.rows);
        out.rows.resize(std::min(out.rows.size(), size_t(limits.rows)));
        return out;
    } catch (const DbError& e) {
        restore();
        if (deadline.passed)
            throw DbError(queryStoppedText(limits.seconds), sql, e.nativeCode());
        if (e.nativeCode() == QString::number(SQLITE_TOOBIG) || e.text().contains(QLatin1String("too big"))) {
            QueryResult none;
            none.bytesCut = true;
            return none;
        }
        throw;
    } catch (...) {
        restore();
        throw;
    }
}

} // namespace

QueryResult readOnlyRows(const Database& db, const QString& sql, const QueryLimits& limits)
{
    if (db.inTransaction())
        throw DbError(QStringLiteral("A query cannot run while a change is open."), sql);
    if (sql.contains(QChar(0)))
        throw DbError(nulInQueryText(), sql);
    if (db.engine() == Engine::PostgreSQL)
        return readOnlyOnPostgres(db, sql, limits);
    return readOnlyOnSqlite(db, sql, limits);
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MB").arg(std::max<qint64>(1, bytes / (1024 * 1024)));
}

QString nulInQueryText()
{
    return QStringLiteral("The statement holds a NUL character (code 0), which cannot be sent to the database. "
                          "Remove it and try again.");
}

} // namespace db
