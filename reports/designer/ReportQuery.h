#pragma once
// A user report's statement: built from the field grid as a structure (view,
// select items with function and display name, group, order) and rendered to
// one SQL text for both engines. View and field names come only from the
// view's known columns, functions only from the function list, display names
// become quoted identifiers, and every input is a bound value.

#include "core/db/Database.h"
#include "reports/designer/ReportDefinition.h"

#include <QDate>
#include <QVector>
#include <functional>

namespace reportwindow { struct ReportState; class ReportGrid; }

namespace reports::designer {

struct SelectItem {
    QString field;      // the view's column
    QString function;   // "", "SUM", "AVG", "MIN", "MAX"
    QString alias;      // the display name as shown
    bool oncePerBill = false;   // a figure of the whole bill, taken from its first line only
    // The item's expression ("SUM(Qty)", or over the bills' first lines).
    QString expression() const;
};

struct Statement {
    QString view;                 // "" when the report type names no view
    QVector<SelectItem> items;
    QStringList group;            // grouped columns
    QStringList order;            // order expressions
    // The columns naming a bill, when a figure of the whole bill is summed
    // over a view with a row for each line: the bill's first line is marked.
    QStringList billKey;
    // Why the statement cannot give a right figure ("" when it can).
    QString refusal;

    bool isEmpty() const { return view.isEmpty() || items.isEmpty(); }
    // The parts as the designer shows them: "SELECT …", " FROM … AS MasterTable",
    // " GROUP BY …" or "", " ORDER BY …" or "".
    QString selectText() const;
    QString tableText() const;
    QString groupText() const;
    QString orderText() const;
    // The whole statement with an optional condition (without "WHERE").
    QString sql(const QString& condition = {}) const;
};

// A display name as a quoted identifier ("Qty" → "\"Qty\"", quotes doubled).
QString quotedName(const QString& name);
// The SQL aggregate of a function entry ("Avr" → "AVG"); "" for "None".
QString sqlFunction(const QString& entry);

// The figures of the whole bill in a view with a row for each bill line, the
// columns that name a bill (key) and those that are the same on every line of
// a bill. Empty for a view of one row per voucher or item.
struct BillColumns {
    QStringList key, figures, same;
};
const BillColumns& billColumns(const QString& reportType);

// The statement of the View-ticked rows: a row without a function is grouped;
// a Sort row orders the result (by its aggregate when it carries one); a Sort
// row not shown joins the grouped columns, or is dropped when every shown row
// carries a function. A sum or average of a figure of the whole bill counts
// each bill once; grouped by a column of the bill's lines it is refused.
Statement buildStatement(const QString& reportType, const FieldRows& rows);

// One row of the input grid.
struct InputRow {
    QString field;
    QString dataType;       // "Date", "Text", "Numeric"
    QString value;          // Text and Numeric rows
    QDate from, to;         // Date rows; a row without From is skipped
};
// The inputs that are not rows of the field grid's Input column.
QVector<InputRow> inputRows(const FieldRows& rows);

struct Conditions {
    QString where;          // "InvDate BETWEEN ? AND ? AND Party = ?" (no "WHERE"), or ""
    db::Params params;
    QString caption;        // "From : 01/Apr/2024 - 30/Apr/2024,  Party : O'Neil"
    QString error;          // set when an input cannot be used; nothing may run then
};
// The conditions of the filled inputs; empty inputs are skipped. Field names
// come from the view's columns only.
Conditions buildConditions(const db::Database& db, const QString& reportType, const QVector<InputRow>& inputs);

// Adds to the conditions the one that leaves out cancelled bills, as a bound
// value, when the view carries a cancelled flag; a bill whose flag is empty is
// not cancelled. Other views are left as they are.
void addCancelledCondition(Conditions& c, const QString& reportType);

// The item named by the ItemCode or ItemName input (letter case aside), 0 when
// there is none or no such item.
qint64 itemIdOf(const db::Database& db, const QVector<InputRow>& inputs);
// The entries of an input's list: the batches of item itemId for a field named
// BATCH, else the field's distinct values in the view.
QStringList inputChoices(const db::Database& db, const QString& reportType, const QString& field, qint64 itemId);

// Runs work with the connection read only: on PostgreSQL inside a READ ONLY
// transaction, on SQLite with query_only set for the run.
void runReadOnly(const db::Database& db, const std::function<void()>& work);

// Runs the statement into the report window's state, read only. bound: the
// grid holds the result as it is (Show); else with row banding (Preview).
// Returns false when the statement failed (its message was shown).
bool runStatement(reportwindow::ReportState& s, const QString& sql, const db::Params& params,
                  const QString& title, const QString& displayType, bool bound);
// The headings of the result as the display names were typed (the drivers
// may change a column name: SQLite's drops quotes, PostgreSQL cuts long ones),
// also over an empty result.
void setHeadings(reportwindow::ReportGrid& g, const Statement& st);
// What Show does after the run: dates of the date columns in the program's
// format, and the totals of the numeric columns (never column 0).
void finishShown(reportwindow::ReportState& s, const ColumnLists& cols);

} // namespace reports::designer
