#pragma once
// A user report's definition: the field grid's rows as plain values, and the
// way they are kept in one row of tblReports (comma lists, each item with a
// leading comma; "Ç" between a field and its function or display name).

#include <QString>
#include <QVector>

namespace reports::designer {

// One row of the field grid below its heading.
struct FieldRow {
    bool view = false, input = false, sort = false, sub = false;   // the tick cells
    QString field;                    // Field Name: the view's column; "" on the trailing row
    QString displayName;              // DisplayName
    QString dataType;                 // "Numeric", "Text", "Date"
    QString function = QStringLiteral("None");   // "None", "Sum", "Avr", "Min", "Max"
    int tag = 0;                      // the row's tag, carried when the row moves
    bool isEmpty() const { return field.isEmpty(); }
};
// The rows below the heading, in the grid's order, the trailing empty row included.
using FieldRows = QVector<FieldRow>;

// The function list of the Function column.
const QStringList& functionNames();
// A display name as the designer keeps it: without ".", "," and "'".
QString cleanDisplayName(const QString& text);
// A function entry that applies to a row: "None" for an empty or unknown entry
// and for any row that is not Numeric.
QString effectiveFunction(const FieldRow& row);

// The rows of a view as a fresh field grid shows them: its columns in order,
// display name = column name, function "None", then the empty row. Row k of
// the grid (counting the heading as row 0) carries tag k up to the last but
// one field row; the last field row and the empty row carry 0.
FieldRows freshRows(const QString& reportType);

// A stored definition (a tblReports row).
struct Definition {
    qint64 id = 0;
    QString name, heading, type;
    QString selectFields, sortFields, whereFields, queryString, fieldPosition;
    QString groupField, aliasField, sortOrder;
    // Over a view of bills that carries a cancelled flag: the cancelled bills
    // are left out of the report. Stored as IncludeCancelled, so that a
    // definition stored without the setting leaves them out.
    bool leaveOutCancelled = true;
};

// Writes the lists of the rows into the definition (SelectFields, SortOrder,
// SortFields, WhereFields, Groupfield, AliasField, FieldPosition).
void encodeRows(const FieldRows& rows, Definition& def);
// Applies a stored definition's lists to rows filled from its view: View ticks
// with each ticked row moved to its stored row number (kept in the view's order
// when SortOrder is empty), Input and Sort ticks, functions and display names.
void decodeRows(const Definition& def, FieldRows& rows);
// Moves a row to another index, the others closing up.
void moveRow(FieldRows& rows, int from, int to);

// Output-column positions of the View-ticked rows' Date and Numeric fields
// ("0,3"; "" when none).
struct ColumnLists {
    QString dateCols, numericCols;
};
ColumnLists columnLists(const FieldRows& rows);

} // namespace reports::designer
