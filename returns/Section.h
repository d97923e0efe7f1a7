#pragma once
// One table of a GST return as the government's offline tool lays it out: the
// sheet name (also the window's tab caption), the column headings and the rows
// as cell texts. The return windows show sections in their grids and the
// workbook writer puts each into a sheet of its own.

#include <QString>
#include <QStringList>
#include <QVector>

namespace returns {

// How a cell goes into the workbook: identifiers, dates and words as text;
// amounts, rates and quantities as numbers shown "0.00"; counts as whole numbers.
enum class CellKind { Text, Number, Integer };

// What the summary rows above the headings show for a column.
enum class Total {
    None,
    Count,        // the number of distinct documents (texts of this column)
    Sum,          // the column's sum
    PerDocument,  // the sum, counting each document's value once (invoice value on every rate row)
};

struct Column {
    QString heading;
    CellKind kind = CellKind::Text;
    Total total = Total::None;
    int twips = 1500;   // the grid's width for the column
    QString totalCaption;   // caption above the total; empty: "Total " and the heading
};

struct Section {
    QString name;    // sheet name and tab caption ("b2b,sez,de")
    QString grid;    // object name of the window's grid ("msgb2b")
    QVector<Column> columns;
    QVector<QStringList> rows;
    // Rows to be marked in the grid (an HSN code shorter than required).
    QVector<int> marked;
    // The column naming the document of a row (for Total::Count and
    // Total::PerDocument); -1 when rows are no documents.
    int documentColumn = -1;

    int columnCount() const { return int(columns.size()); }
    QStringList headings() const;
    int columnOf(const QString& heading) const;   // -1 when absent
    // A cell, "" outside the rows or columns.
    QString text(int row, int col) const;
};

// Whole paise to the "0.00" text of a figure ("-12.05"), and back.
QString paiseText(qint64 paise);
qint64 toPaise(double amount);
qint64 textPaise(const QString& text);

} // namespace returns
