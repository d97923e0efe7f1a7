#pragma once
// A sales bill's lines as its arithmetic and its save see them: figures as
// numbers, dates as dates, the item as its id. The window's grid is read into
// this once (readLines), through the figure reader; the arithmetic works on
// it and leaves the texts it worked out for the grid (showLines).
//
//   SalesLines lines = readLines(grid);
//   CalcAmounts(lines, boxes, settings);
//   showLines(grid, lines);

#include "sales/SalesColumns.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

namespace sales {

class LineTable;

struct SalesLine {
    qint64 itemId = 0;
    QString code;              // the item code as shown, trimmed
    QString name;              // the item name as shown
    QString batch;             // as typed (the save keeps it so)
    QDate expiry, mfgDate;     // invalid when empty or unreadable
    bool rateInclusive = false;   // "Yes" in the rate-inclusive column
    // Nothing typed in the line (its batch not counted).
    bool blank = true;
    // What is wrong with a figure typed in the line (quantity, free, rate,
    // MRP, discount): not a number, negative, or beyond what a bill holds;
    // empty when they all read.
    QString badFigure;
    // The figure of each column (0 for the columns of text and dates).
    std::array<double, ColCount> figures{};

    double operator[](int col) const { return figures[size_t(col)]; }
    double& operator[](int col) { return figures[size_t(col)]; }
};

// A cell of the grid the arithmetic wrote, as it is to be shown.
struct ShownCell {
    int row = 0, col = 0;
    QString text;
};

struct SalesLines {
    // The grid's rows 1 .. last (the entry row the last): row r is lines[r - 1].
    std::vector<SalesLine> lines;
    // What the arithmetic wrote, in the order it wrote it.
    std::vector<ShownCell> shown;

    int rowCount() const { return int(lines.size()) + 1;  }   // as the grid counts, its heading row too
    // The lines of the bill (the entry row left out).
    int billed() const { return std::max(0, int(lines.size()) - 1); }
    const SalesLine& row(int r) const { return lines[size_t(r - 1)]; }
    SalesLine& row(int r) { return lines[size_t(r - 1)]; }
    double value(int r, int col) const { return row(r)[col]; }
};

// Reads the grid's lines (rows 1 .. last): each figure once, a typed figure
// checked by the figure reader (SalesLine::badFigure) and kept as typed.
SalesLines readLines(const LineTable& grid);
// Writes the cells the arithmetic worked out back to the grid, then forgets them.
void showLines(LineTable& grid, SalesLines& lines);

// "the quantity of line 2 (PCM500)": a figure of a line as messages name it.
QString lineName(const SalesLines& lines, int row, const QString& figure);

} // namespace sales
