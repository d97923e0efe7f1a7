#pragma once
// The query box of the command window: one statement at a time, run so that
// the database refuses a text of more than one. A query
// (SELECT or WITH) runs read-only, whatever words it holds (on PostgreSQL on a
// connection of its own, under a role that may only read); any other
// statement is shown and confirmed before it runs, in one transaction that is
// kept only after the row-count question (or, for a change of the database's
// structure, its own question) and logged.

#include "core/db/ReadOnly.h"

#include <QString>
#include <QVariant>
#include <vector>

namespace company::querybox {

enum class Kind {
    Empty,
    Query,      // SELECT / WITH: read-only
    Change,     // INSERT, UPDATE, DELETE …: counted rows
    Structure,  // CREATE, ALTER, DROP …: no row count
    Refused,    // more than one statement, or one that cannot run here
};

struct Statement {
    Kind kind = Kind::Empty;
    QString sql;        // the statement without a closing ";"
    QString refusal;    // why a refused statement is refused
};

// Reads the box's text as the engine reads it: one statement (its quotes,
// PostgreSQL's E'...' and $tag$...$tag$ among them, and comments respected).
// A text that names COMMIT, ROLLBACK or ABORT anywhere, even inside quotes or
// a comment, is refused: such a word must never reach the server.
Statement classify(const QString& text, db::Engine engine = db::Engine::PostgreSQL);

// Texts.
QString oneStatementText();               // more than one statement
QString notHereText();                    // transaction control, PRAGMA, ATTACH …
QString confirmText(const QString& sql);  // shown before a change runs
QString affectText(int rows);             // "This will affect N Records. Are you sure to continue"
QString noChangesText();                  // "No changes Made"
QString structureText();                  // the question before a structure change is kept
QString structureDoneText();              // the structure change is kept
QString firstRowsText(int rows);          // a query's rows beyond the limit are not shown
// A query's rows past the byte limit are not shown (`shown` rows are).
QString tooManyBytesText(qint64 bytes, int shown);

// A value as a cell of the window's grid shows it: its first
// kShownCharacters characters (bytes), then "…" and the size of the whole for
// a longer one (the grid lays out no longer text).
inline constexpr int kShownCharacters = 1000;
QString shownText(const QVariant& value);

struct Outcome {
    bool ran = false;             // the statement ran (a query, or a change that was kept)
    bool committed = false;       // a change was kept
    std::vector<db::Row> rows;    // a query's result
    QString message;              // shown already
};

// Runs the box's text, asking and telling through the prompt layer; a query
// that ran and a change that is kept are written to the activity log. A query
// shows at most limits.rows rows, values of at most limits.bytes, and stops
// after limits.seconds.
Outcome execute(const db::Database& db, const QString& text, const db::QueryLimits& limits = {});

} // namespace company::querybox
