/*
 * Runs SQL statements through libpq on the connection a Qt database handle already holds, with
 * Qt's own query path for SQLite. postgresConnection gets the libpq pointer from the driver; it is
 * borrowed, and nothing here closes it with PQfinish. A single statement passes from
 * runOneStatement through runOnPostgres to postgresRows, while a repeated one goes through
 * preparePostgres, execPreparedPostgres and deallocatePostgres under one name. All of them share
 * the session's transaction state, and results are read up to libpq's closing null so that the
 * connection can take its next command; writeWithin shuts the socket instead when its time runs
 * out.
 */
#include "core/db/OneStatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <libpq-fe.h>

#include <QElapsedTimer>
#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <poll.h>
#include <sys/socket.h>
#endif

#include <memory>
#include <optional>

namespace db {

void throwPostgresError(PGconn* conn, const PGresult* res, const QString& sql)
{
    // The text is copied into a QString here because it belongs to the result, which the caller's
    // unique_ptr clears as the exception passes.
    QString message = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // A status can be unwelcome without being an error: an empty statement gives
    // PGRES_EMPTY_QUERY, which carries no message.
    if (message.isEmpty())
        message = QStringLiteral("The database server refused the query without saying why.");
    throw DbError(message, sql, state ? QString::fromLatin1(state) : QString());
}

namespace {

// The error of a statement as the Qt driver words it: the server's message,
// its SQLSTATE in brackets and what failed.
[[noreturn]] void throwDriverStyle(PGconn* conn, const PGresult* res, const QString& sql)
{
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    const QString code = state ? QString::fromLatin1(state) : QString();
    // A result may exist with an empty message, so the connection's message is the fallback for
    // that case as well as for a null result.
    QString message = QString::fromUtf8(res && *PQresultErrorMessage(res) ? PQresultErrorMessage(res)
                                                                         : PQerrorMessage(conn));
    // The server's message normally ends in a newline, so the code opens a new line: "ERROR:
    // ...\n" with state 42P01 becomes "ERROR: ...\n(42P01) QPSQL: Unable to create query". Without
    // a code the newline already separates the two parts and no blank is added.
    if (!code.isEmpty()) message += QStringLiteral("(%1)").arg(code);
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('\n'))) message += QLatin1Char(' ');
    throw DbError(message + QStringLiteral("QPSQL: Unable to create query"), sql, code);
}

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A null result is no failure here: libpq returns it to mark the end of one command's results, and
// the loops in preparePostgres stop on it.
Result nextResult(PGconn* conn) { return Result(PQgetResult(conn), &PQclear); }

} // namespace

bool postgresReady(PGconn* conn)
{
    // What is left of the last result read row by row is dropped, as the
    // driver drops it before its next statement.
    if (PQtransactionStatus(conn) == PQTRANS_ACTIVE)
        while (PGresult* r = PQgetResult(conn)) PQclear(r);
    // Read again, since draining the results changes it. A failed transaction (INERROR) still
    // counts as ready because the session can take a ROLLBACK; a lost connection reports
    // PQTRANS_UNKNOWN and gives false.
    const PGTransactionStatusType st = PQtransactionStatus(conn);
    return st == PQTRANS_IDLE || st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
}

PostgresPrepared preparePostgres(PGconn* conn, const QByteArray& name, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    // The statement and its description in one round trip.
    if (!PQenterPipelineMode(conn)) throwDriverStyle(conn, nullptr, sql);
    // No parameter types are passed, so the server infers them, and the description is what brings
    // them back. The sync makes the server send its answers and ends the pipeline's unit of work.
    const bool sent = PQsendPrepare(conn, name.constData(), text.constData(), 0, nullptr) &&
                      PQsendDescribePrepared(conn, name.constData()) && PQpipelineSync(conn);
    // The error is kept rather than thrown at once: the remaining results must be read and
    // pipeline mode left first, or the connection could not be used for ordinary calls afterwards.
    std::optional<Result> failed;
    PostgresPrepared out;
    if (sent) {
        // Prepare's result, then the description's (or the pipeline's abort),
        // each ended by a null, then the sync.
        for (int step = 0; step < 2; ++step) {
            Result r = nextResult(conn);
            if (!r) break;
            const ExecStatusType st = PQresultStatus(r.get());
            // Only the first error is kept. When the prepare fails, the describe comes back as
            // PGRES_PIPELINE_ABORTED, which matches neither branch and so cannot hide the real
            // cause.
            if (st == PGRES_FATAL_ERROR && !failed) {
                failed.emplace(std::move(r));
            } else if (step == 1 && st == PGRES_COMMAND_OK) {
                for (int i = 0; i < PQnparams(r.get()); ++i) out.paramTypes.push_back(PQparamtype(r.get(), i));
                // A statement with result columns returns rows, even if it is a change with
                // RETURNING.
                out.returnsRows = PQnfields(r.get()) > 0;
            }
            // Reads up to the null that ends this step, so that the next step starts at its own
            // first result.
            while (Result rest = nextResult(conn)) {}
        }
        while (Result r = nextResult(conn))
            if (PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
    }
    // libpq refuses to leave pipeline mode while results are pending, hence only after the sync
    // has been read.
    PQexitPipelineMode(conn);
    if (!sent) throwDriverStyle(conn, nullptr, sql);
    if (failed) throwDriverStyle(conn, failed->get(), sql);
    return out;
}

int execPreparedPostgres(PGconn* conn, const QByteArray& name, const std::vector<const char*>& values,
                         const std::vector<int>& lengths, const QString& sql)
{
    // Without a format array the values go as text, which libpq reads up to the terminating zero;
    // it uses the lengths only for binary values.
    const Result res(PQexecPrepared(conn, name.constData(), int(values.size()), values.data(), lengths.data(),
                                    nullptr, 0),
                     &PQclear);
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throwDriverStyle(conn, res.get(), sql);
    // The count comes as text and is empty for commands that have none, which toInt turns into 0.
    return QByteArray(PQcmdTuples(res.get())).toInt();
}

bool deallocatePostgres(PGconn* conn, const QList<QByteArray>& names)
{
    // Outside a transaction only: a failure inside one would spoil it.
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE) return false;
    // Results are dropped unread, so one name that fails does not keep the later ones from being
    // tried.
    for (const QByteArray& n : names) PQclear(PQexec(conn, ("DEALLOCATE " + n).constData()));
    return true;
}

PostgresParams::PostgresParams(const QStringList& params)
{
    // `pointers` borrows the buffers held by `values`, so the object has to live, unchanged, until
    // the libpq call returns. A null QString gives a pointer to an empty text, not a null pointer,
    // and therefore arrives as '' rather than NULL.
    for (const QString& p : params)
        values.push_back(p.toUtf8());
    for (const QByteArray& v : values)
        pointers.push_back(v.constData());
}

OneStatementResult runOnPostgres(PGconn* conn, const QString& sql, const QStringList& params)
{
    const QByteArray text = sql.toUtf8();
    const PostgresParams p(params);
    // PQexecParams speaks the extended protocol: the server parses the text as
    // one command and refuses it when it holds more.
    const std::unique_ptr<PGresult, decltype(&PQclear)> res(
        PQexecParams(conn, text.constData(), p.count(), nullptr, p.data(), nullptr, nullptr, 0), &PQclear);
    const ExecStatusType status = res ? PQresultStatus(res.get()) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throwPostgresError(conn, res.get(), sql);
    // Only commands without rows end here. An INSERT ... RETURNING reports PGRES_TUPLES_OK and
    // goes to postgresRows, where `affected` stays 0.
    if (status == PGRES_COMMAND_OK) {
        OneStatementResult out;
        out.affected = QByteArray(PQcmdTuples(res.get())).toInt();
        return out;
    }
    return postgresRows(res.get());
}

bool writeWithin(const Database& db, const QString& sql, const Params& params, int ms, QString* error,
                 bool* unanswered)
{
    // Set first so that the early returns below leave a definite answer; only the timeout turns it
    // true.
    if (unanswered) *unanswered = false;
    PGconn* conn = postgresConnection(db);
    if (!conn)
        return db.tryExec(sql, params, error);
    // The values as text, `?` as $n (the statements written here hold no
    // question mark of their own).
    QString text;
    // Placeholders are numbered from 1 in reading order: "VALUES (?, ?)" becomes "VALUES ($1,
    // $2)", which matches the order of `values`.
    int n = 0;
    for (const QChar c : sql)
        text += c == QLatin1Char('?') ? QStringLiteral("$%1").arg(++n) : QString(c);
    QStringList values;
    for (const QVariant& v : params) {
        // Dates are written in a fixed form that does not depend on the locale; a date with time
        // loses its milliseconds and carries no zone.
        if (v.typeId() == QMetaType::QDate)
            values << v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::QDateTime)
            values << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else
            values << v.toString();
    }
    const QByteArray statement = text.toUtf8();
    const PostgresParams p(values);
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // The send comes last in the condition, so nothing is sent on a broken connection or while an
    // earlier answer is outstanding.
    if (PQstatus(conn) != CONNECTION_OK || PQisBusy(conn) ||
        !PQsendQueryParams(conn, statement.constData(), p.count(), nullptr, p.data(), nullptr, nullptr, 0))
        return fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    QElapsedTimer waited;
    waited.start();
    PQflush(conn);
    for (;;) {
        if (!PQconsumeInput(conn))
            return fail(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        // Once this is false, PQgetResult can be called without blocking, which is what keeps the
        // wait within `ms`.
        if (!PQisBusy(conn))
            break;
        // Each wait lasts at most 50 ms and never past the deadline: with 120 ms left it polls for
        // 50, with 20 left for 20. An `ms` of 0 gives up unless the answer is there at the first
        // look.
        const qint64 left = ms - waited.elapsed();
        if (left <= 0) {
            // The connection is of no further use: its socket is shut, so that
            // nothing after this (the driver's own clean-up as the connection
            // closes) waits for the answer either.
#ifdef Q_OS_WIN
            ::shutdown(SOCKET(PQsocket(conn)), SD_BOTH);
#else
            ::shutdown(PQsocket(conn), SHUT_RDWR);
#endif
            if (unanswered) *unanswered = true;
            return fail(QStringLiteral("The database server did not answer within %1 ms.").arg(ms));
        }
#ifdef Q_OS_WIN
        WSAPOLLFD f{SOCKET(PQsocket(conn)), POLLRDNORM, 0};
        WSAPoll(&f, 1, int(qMin<qint64>(left, 50)));
#else
        pollfd f{PQsocket(conn), POLLIN, 0};
        ::poll(&f, 1, int(qMin<qint64>(left, 50)));
#endif
    }
    bool done = true;
    while (PGresult* r = PQgetResult(conn)) {
        // Only a plain command result counts as done, so the statement should return no rows. The
        // loop goes on after an error because the connection stays busy until the null is read.
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            done = false;
            if (error) *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    return done;
}

OneStatementResult postgresRows(const PGresult* res)
{
    OneStatementResult out;
    // One set of names is shared by all rows through the pointer. As only rows hold it, an empty
    // result carries no column names.
    auto columns = std::make_shared<RowColumns>();
    const int n = PQnfields(res);
    for (int c = 0; c < n; ++c)
        columns->names << QString::fromUtf8(PQfname(res, c));
    const int count = PQntuples(res);
    out.rows.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        Row row{columns, {}};
        row.values.reserve(n);
        // PQgetvalue gives an empty text for NULL too, so PQgetisnull is asked first: NULL becomes
        // an invalid QVariant, '' an empty string.
        for (int c = 0; c < n; ++c)
            row.values << (PQgetisnull(res, r, c) ? QVariant() : QVariant(QString::fromUtf8(PQgetvalue(res, r, c))));
        out.rows.push_back(std::move(row));
    }
    return out;
}

pg_conn* postgresConnection(const QSqlDatabase& qdb)
{
    if (!qdb.isValid() || !qdb.driver() || qdb.driverName() != QLatin1String("QPSQL"))
        return nullptr;
    // The handle is a QVariant around a raw pointer, so its size and type name are checked before
    // the cast. Both names are accepted because PGconn is a typedef of pg_conn. A non-null result
    // says nothing about the link being alive; callers check PQstatus for that.
    const QVariant handle = qdb.driver()->handle();
    // The driver hands its libpq connection out as an opaque pointer.
    return handle.isValid() && handle.metaType().sizeOf() == int(sizeof(PGconn*)) &&
                   (qstrcmp(handle.typeName(), "PGconn*") == 0 || qstrcmp(handle.typeName(), "pg_conn*") == 0)
               ? *static_cast<PGconn* const*>(handle.constData())
               : nullptr;
}

pg_conn* postgresConnection(const Database& db)
{
    return db.impl() && db.engine() == Engine::PostgreSQL ? postgresConnection(db.qdb()) : nullptr;
}

sqlite3* sqliteConnection(const QSqlDatabase& qdb)
{
    if (!qdb.isValid() || !qdb.driver())
        return nullptr;
    const QVariant handle = qdb.driver()->handle();
    // The type name in the handle decides, not the driver's name; a handle of another database
    // type gives null.
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

bool postgresConnectionLost(const QSqlDatabase& qdb)
{
    PGconn* conn = postgresConnection(qdb);
    // PQstatus reports what libpq last noticed and sends nothing, so a dropped link shows only
    // after a call on it has failed.
    return conn && PQstatus(conn) == CONNECTION_BAD;
}

qint64 valueBytes(const QVariant& v)
{
    // For example "abc" counts 16 + 2 * 3 = 22; numbers and NULL count the flat 16.
    if (v.typeId() == QMetaType::QString) return 16 + 2 * qint64(v.toString().size());
    // Bytes are held as what they are shown as: a text of a character a byte.
    if (v.typeId() == QMetaType::QByteArray) return 16 + 2 * qint64(v.toByteArray().size());
    return 16;
}

OneStatementResult runOneStatement(const Database& db, const QString& sql, int maxRows, qint64 maxBytes)
{
    // The statement may change a table the prepared statements describe.
    forgetPreparedStatements(db);
    if (db.engine() == Engine::PostgreSQL) {
        PGconn* conn = postgresConnection(db);
        if (!conn)
            throw DbError(QStringLiteral("The database connection is not open."), sql);
        // The row and byte limits are not passed on: a PostgreSQL result comes back whole.
        return runOnPostgres(conn, sql);
    }
    // SQLite's driver prepares the first statement of a text and refuses the
    // text when anything but blanks follows it.
    OneStatementResult out;
    QSqlQuery q(db.qdb());
    // Must be set before exec; it lets the driver skip caching rows that are read once, in order.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    if (q.isSelect()) {
        auto columns = std::make_shared<RowColumns>();
        const QSqlRecord rec = q.record();
        for (int c = 0; c < rec.count(); ++c)
            columns->names << rec.fieldName(c);
        qint64 held = 0;
        // The row limit is tested before next(), so no row past it is fetched, and a limit of 0
        // fetches none.
        while ((maxRows < 0 || int(out.rows.size()) < maxRows) && q.next()) {
            Row row{columns, {}};
            for (int c = 0; c < rec.count(); ++c) {
                row.values << q.value(c);
                held += valueBytes(row.values.back());
            }
            // The row that crosses the limit is dropped whole. With maxBytes 40 and rows of one
            // three-letter text, the count goes 22, then 44, and one row is returned.
            if (maxBytes >= 0 && held > maxBytes) {
                out.bytesCut = true;
                break;
            }
            out.rows.push_back(std::move(row));
        }
        // A step that failed (an interrupted query) ends the rows early.
        if (q.lastError().isValid())
            throw DbError(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    } else {
        out.affected = q.numRowsAffected();
    }
    // Resets the statement, which releases SQLite's read lock when the rows were stopped early.
    q.finish();
    return out;
}

} // namespace db
