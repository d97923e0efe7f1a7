/*
 * Turns typed text into at most one SQL statement and runs it, with the prompts and messages
 * around it. Control enters at execute, which has classify sort the text by its first word;
 * classify relies on scan, whose blanked copy has the same length as the text, so positions found
 * in one are valid in the other. A query goes to the read-only reader and comes back as rows.
 * Another accepted statement is confirmed, run inside a transaction and then kept or rolled back
 * by a second answer. The text functions hold the wording, and the outcome carries the last
 * message shown.
 */
#include "company/QueryBox.h"

#include "core/db/OneStatement.h"
#include "core/db/ReadOnly.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"

#include <QLocale>
#include <QRegularExpression>
#include <new>

namespace company::querybox {

QString oneStatementText() { return QStringLiteral("Please run one statement at a time."); }
QString notHereText() { return QStringLiteral("This statement cannot be run from the command window."); }
QString confirmText(const QString& sql)
{
    // The statement is put in by a single replacement and not searched again, so a pattern such as
    // LIKE '%1' inside it appears as typed.
    return QStringLiteral("The following statement will change the data of this company:\n\n%1\n\nDo you want to run it?")
        .arg(sql);
}
QString affectText(int rows)
{
    return QStringLiteral("This will affect ") + QString::number(rows) + QStringLiteral(" Records. Are you sure to continue");
}
QString noChangesText() { return QStringLiteral("No changes Made"); }
QString structureText()
{
    return QStringLiteral("This statement changes the structure of the database. Do you want to keep the change?");
}
QString firstRowsText(int rows)
{
    // `rows` is the limit, not the number of rows the query has. A limit of one needs its own
    // sentence because the plural wording would not fit.
    if (rows == 1)
        return QStringLiteral("The query has more than 1 row: only the first is shown. Narrow it (a WHERE condition) "
                              "to see the others.");
    // One argument fills both places marked %1. A limit of 1000 reads "1,000" whatever the
    // computer's locale.
    return QStringLiteral("The query has more than %1 rows: the first %1 are shown. Narrow it (a WHERE condition) "
                          "to see the others.")
        .arg(QLocale(QLocale::English).toString(rows));
}
QString tooManyBytesText(qint64 bytes, int shown)
{
    // `shown` counts the rows kept before the byte limit was reached. Zero means that the very
    // first row was already too large, so the advice is about columns rather than about fewer
    // rows.
    if (shown == 0)
        return QStringLiteral("A row of this query takes more than %1, more than the command window holds: no row "
                              "is shown. Select fewer columns, or leave the long values out.")
            .arg(db::megabytes(bytes));
    if (shown == 1)
        return QStringLiteral("The rows of this query take more than %1, more than the command window holds: only "
                              "the first is shown. Narrow it (fewer rows or columns, or a part of long values with "
                              "substr) to see the others.")
            .arg(db::megabytes(bytes));
    return QStringLiteral("The rows of this query take more than %1, more than the command window holds: the first "
                          "%2 are shown. Narrow it (fewer rows or columns, or a part of long values with substr) to "
                          "see the others.")
        .arg(db::megabytes(bytes), QLocale(QLocale::English).toString(shown));
}
QString structureDoneText() { return QStringLiteral("The change of the database structure is saved."); }

namespace {

// The text with comments blanked and the position of each ";" outside quotes.
struct Scan {
    QString code;              // comments and quoted texts replaced by blanks
    QList<qsizetype> semicolons;
};

// The dollar sign counts as part of a word because PostgreSQL allows it inside identifiers;
// dollarTag and the E'...' test both depend on this.
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == '_' || c == '$'; }

// The closing tag of a PostgreSQL dollar quote starting at `i` ("$$" or
// "$tag$"), or an empty text when no dollar quote starts there.
QString dollarTag(const QString& t, qsizetype i)
{
    // A dollar directly after a word character belongs to that word, as in a$b$, and opens no
    // quote.
    if (t[i] != '$' || (i > 0 && isWordChar(t[i - 1])))
        return {};
    qsizetype k = i + 1;
    // A tag cannot start with a digit, so the parameter $1 stops at the next test and is not taken
    // for a quote.
    if (k < t.size() && (t[k].isLetter() || t[k] == '_'))
        while (k < t.size() && (t[k].isLetterOrNumber() || t[k] == '_'))
            ++k;
    if (k >= t.size() || t[k] != '$')
        return {};
    // The tag is returned with both dollars, "$fn$" for example, so the caller can search for the
    // same text as the closing mark.
    return t.mid(i, k - i + 1);
}

Scan scan(const QString& t, db::Engine engine)
{
    const bool pg = engine == db::Engine::PostgreSQL;
    Scan s;
    s.code = t;
    qsizetype i = 0;
    const qsizetype n = t.size();
    // The upper bound is cut to the text's length, so callers may pass a position past the end, as
    // happens with an unclosed quote.
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < qMin(to, n); ++k)
            s.code[k] = ' ';
    };
    while (i < n) {
        const QChar c = t[i];
        const QString tag = pg ? dollarTag(t, i) : QString();
        if (!tag.isEmpty()) {
            const qsizetype close = t.indexOf(tag, i + tag.size());
            // A dollar quote without its closing tag runs to the end of the text, and a semicolon
            // in it is not counted.
            const qsizetype stop = close < 0 ? n : close + tag.size();
            blank(i, stop);
            i = stop;
        } else if (c == '\'' || c == '"' || (!pg && (c == '`' || c == '['))) {
            // E'...' (PostgreSQL): a backslash escapes the next character.
            const bool escapes = pg && c == '\'' && i > 0 && (t[i - 1] == 'E' || t[i - 1] == 'e') &&
                                 (i < 2 || !isWordChar(t[i - 2]));
            // The bracket is the one opening mark whose closing mark differs. Brackets and
            // backticks quote names in SQLite only.
            const QChar closing = c == '[' ? QChar(']') : c;
            const qsizetype start = i++;
            while (i < n) {
                // In E'it\'s; x' the backslash keeps the middle quote from ending the text, so the
                // semicolon stays inside it.
                if (escapes && t[i] == '\\') {
                    i += 2;
                    continue;
                }
                if (t[i] == closing) {
                    // A doubled quote stands for one quote character, so 'it''s' is one text.
                    // Brackets have no such doubling and end at the first closing one.
                    if (c != '[' && i + 1 < n && t[i + 1] == closing) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            blank(start, i + 1);
            ++i;
        } else if (c == '-' && i + 1 < n && t[i + 1] == '-') {
            while (i < n && t[i] != '\n')
                s.code[i++] = ' ';
        } else if (c == '/' && i + 1 < n && t[i + 1] == '*') {
            // PostgreSQL's block comments nest; SQLite's end at the first "*/".
            const qsizetype start = i;
            int depth = 0;
            while (i < n) {
                if (t[i] == '/' && i + 1 < n && t[i + 1] == '*') {
                    ++depth;
                    i += 2;
                } else if (t[i] == '*' && i + 1 < n && t[i + 1] == '/') {
                    i += 2;
                    if (--depth == 0 || !pg)
                        break;
                } else {
                    ++i;
                }
            }
            blank(start, i);
        } else {
            if (c == ';')
                s.semicolons << i;
            ++i;
        }
    }
    return s;
}

// A word that ends the transaction the box's statement runs in.
bool namesTransactionEnd(const QString& text)
{
    // The word must stand alone: a column named commit_date passes, since the underscore counts as
    // part of the word.
    static const QRegularExpression words("(?<![A-Za-z0-9_$])(COMMIT|ROLLBACK|ABORT)(?![A-Za-z0-9_$])",
                                          QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

bool isDdlWord(const QString& w)
{
    // The comparison is case-sensitive; classify passes the word in capitals.
    static const QStringList words = {"CREATE", "ALTER", "DROP", "TRUNCATE", "COMMENT", "GRANT", "REVOKE", "REINDEX"};
    return words.contains(w);
}

bool isRefusedWord(const QString& w)
{
    // Only a statement's first word is tested against this list, so the SET of an UPDATE or the
    // END of a CASE is not refused.
    static const QStringList words = {"BEGIN",  "COMMIT", "ROLLBACK", "END",     "SAVEPOINT", "RELEASE", "ATTACH",
                                      "DETACH", "PRAGMA", "VACUUM",   "COPY",    "SET",       "RESET",   "LOCK",
                                      "LISTEN", "NOTIFY", "PREPARE",  "EXECUTE", "DO",        "CALL",    "LOAD",
                                      "START",  "ABORT",  "DISCARD",  "CHECKPOINT"};
    return words.contains(w);
}

} // namespace

Statement classify(const QString& text, db::Engine engine)
{
    Statement st;
    if (namesTransactionEnd(text)) {
        st.kind = Kind::Refused;
        st.refusal = notHereText();
        return st;
    }
    const Scan s = scan(text, engine);
    // A closing ";" (and blanks after it) belongs to the one statement.
    qsizetype end = text.size();
    // Walks back from the last semicolon while only blanks follow. For "SELECT 1;;" the end moves
    // from 10 to 9 and then to 8. For "SELECT 1; SELECT 2;" it stops at 18, and the semicolon at 8
    // then marks a second statement.
    for (qsizetype i = s.semicolons.size() - 1; i >= 0; --i) {
        const qsizetype p = s.semicolons[i];
        if (!s.code.mid(p + 1, end - p - 1).trimmed().isEmpty())
            break;
        end = p;
    }
    for (qsizetype p : s.semicolons)
        if (p < end) {
            st.kind = Kind::Refused;
            st.refusal = oneStatementText();
            return st;
        }
    const QString code = s.code.left(end).trimmed();
    // A text of nothing but comments, blanks and semicolons keeps the kind Empty, which execute
    // passes over without a message.
    if (code.isEmpty())
        return st;
    // Cut from the original text, not from the blanked copy, so quoted values and comments inside
    // the statement are kept.
    st.sql = text.left(end).trimmed();
    // Opening brackets are skipped, so "(SELECT 1) UNION SELECT 2" is recognised by SELECT. A
    // leading comment is already blank here.
    static const QRegularExpression firstWord("^[\\s(]*([A-Za-z]+)");
    const QString word = firstWord.match(code).captured(1).toUpper();
    // The first word alone decides, so a WITH that leads into a DELETE also takes the read-only
    // path. A word found in no list ends as a Change and must therefore be confirmed.
    if (word == "SELECT" || word == "WITH" || word == "VALUES")
        st.kind = Kind::Query;
    else if (isDdlWord(word))
        st.kind = Kind::Structure;
    else if (word.isEmpty() || isRefusedWord(word)) {
        st.kind = Kind::Refused;
        st.refusal = notHereText();
    } else
        st.kind = Kind::Change;
    return st;
}

QString shownText(const QVariant& value)
{
    const QLocale english(QLocale::English);
    if (value.typeId() == QMetaType::QByteArray) {
        // Long bytes are not made into one long text first.
        const QByteArray bytes = value.toByteArray();
        if (bytes.size() <= kShownCharacters) return QString::fromUtf8(bytes);
        return QString::fromUtf8(bytes.left(kShownCharacters)) +
               QStringLiteral("… (%1 bytes)").arg(english.toString(qint64(bytes.size())));
    }
    const QString text = db::toText(value);
    if (text.size() <= kShownCharacters) return text;
    // A text of 2500 characters shows its first 1000, followed by "… (2,500 characters)".
    return text.left(kShownCharacters) + QStringLiteral("… (%1 characters)").arg(english.toString(qint64(text.size())));
}

Outcome execute(const db::Database& db, const QString& text, const db::QueryLimits& limits)
{
    Outcome out;
    if (text.contains(QChar(0))) {
        // The text the program reads would not be the text the server gets.
        out.message = db::nulInQueryText();
        ui::msgBox(out.message, ui::Ok, ui::Icon::Warning);
        return out;
    }
    const Statement st = classify(text, db.engine());
    const auto tell = [&](const QString& m, ui::Icon icon) {
        out.message = m;
        ui::msgBox(m, ui::Ok, icon);
    };
    switch (st.kind) {
    case Kind::Empty:
        return out;
    case Kind::Refused:
        tell(st.refusal, ui::Icon::Warning);
        return out;
    case Kind::Query:
        try {
            db::QueryResult r = db::readOnlyRows(db, st.sql, limits);
            out.rows = std::move(r.rows);
            // Set after the rows have arrived, so a query that fails leaves it false and is not
            // logged.
            out.ran = true;
            mdlMain::WriteUserLog(QStringLiteral("Command Window: ") + st.sql.left(400));
            // The byte limit is tested first: when both limits were met, its message is the one
            // shown.
            if (r.bytesCut)
                tell(tooManyBytesText(limits.bytes, int(out.rows.size())), ui::Icon::Information);
            else if (r.cut)
                tell(firstRowsText(limits.rows), ui::Icon::Information);
        } catch (const db::DbError& e) {
            tell(e.text(), ui::Icon::Critical);
        } catch (const std::bad_alloc&) {
            // Whatever the bounds, the program goes on when memory runs out.
            tell(QStringLiteral("The query's rows do not fit into this computer's memory. Narrow it and run it "
                                "again."),
                 ui::Icon::Critical);
        }
        return out;
    case Kind::Change:
    case Kind::Structure:
        break;
    }
    // Nothing has been sent to the database up to here, so any answer but Yes returns an untouched
    // outcome.
    if (ui::msgBox(confirmText(st.sql), ui::YesNo, ui::Icon::Question) != ui::Yes)
        return out;
    // A session lock the statement took would outlast it and hold up the other
    // stations' saves: it is given back once the statement's transaction ends.
    struct GiveBackLocks {
        const db::Database& db;
        // This object is declared before the try block that holds the transaction, so it is
        // destroyed after it, on the early returns and after an error too. Errors are swallowed
        // because an exception leaving a destructor would end the program.
        ~GiveBackLocks()
        {
            if (db.engine() != db::Engine::PostgreSQL)
                return;
            try {
                db.exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
            } catch (const db::DbError&) {
            }
        }
    } giveBack{db};
    try {
        db::Transaction t(db);
        // The number of affected rows is known only once the statement has run, which is why the
        // second question is asked while the transaction is still open.
        const int n = db::runOneStatement(db, st.sql).affected;
        bool keep = false;
        if (st.kind == Kind::Structure)
            keep = ui::msgBox(structureText(), ui::YesNo, ui::Icon::Question) == ui::Yes;
        else if (n > 0)
            keep = ui::msgBox(affectText(n), ui::YesNo, ui::Icon::Question) == ui::Yes;
        else {
            // Rolled back before the message, so the transaction does not stay open while the
            // message waits for an answer.
            t.rollback();
            tell(noChangesText(), ui::Icon::Warning);
            return out;
        }
        if (!keep) {
            t.rollback();
            return out;
        }
        // Both ways of giving up the change have returned by now, so the log gets no statement
        // that the user declined.
        mdlMain::WriteUserLog(QStringLiteral("Command Window: ") + st.sql.left(400));
        t.commit();
        // Set after the commit: if that throws, both flags stay false and the error is shown
        // instead.
        out.ran = out.committed = true;
        if (st.kind == Kind::Structure)
            tell(structureDoneText(), ui::Icon::Information);
    } catch (const db::DbError& e) {
        tell(e.text(), ui::Icon::Critical);
    }
    return out;
}

} // namespace company::querybox
