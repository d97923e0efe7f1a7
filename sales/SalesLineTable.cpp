/*
 * Holds bill lines either in plain vectors or in a live QTableWidget, and turns cell text into
 * numbers. Both tables raise a change counter: the one in memory from its own methods, the grid
 * one from the model's signals, so edits typed into the grid count too. The grid table keeps the
 * texts and numbers it has read in m_reads, and the signals that raise the counter also mark those
 * readings as stale. Its writes therefore go straight to the grid and leave the clearing to the
 * signals.
 */
#include "sales/SalesLineTable.h"

#include "core/document/Figures.h"
#include "sales/SalesColumns.h"

#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace sales {

// The number a cell's text begins with.
double cellValue(const QString& text)
{
    const int n = int(text.size());
    if (n == 0) return 0;
    // The short path takes digits, one dot and a minus in first place, few enough to fit buf:
    // "-12.50" gives -12.5 here, while "1,000" or "+5" goes on to document::cellValue.
    if (n < 40) {
        char buf[48];
        int i = 0;
        bool ok = true, dot = false, digit = false;
        for (int k = 0; k < n; ++k) {
            const char16_t c = text.at(k).unicode();
            if (c >= '0' && c <= '9') digit = true;
            else if (c == '.' && !dot) dot = true;
            else if (c == '-' && k == 0) {}
            else { ok = false; break; }
            buf[i++] = char(c);
        }
        if (ok) {
            // "-" or "." passes the character test without holding a number, so it counts as 0.
            if (!digit) return 0;
            double v = 0;
            std::from_chars(buf, buf + i, v);   // the same value strtod reads
            return v;
        }
    }
    // Grouped digits ("1,000") read as the number they show; other text by
    // its leading number (the save refuses a cell that is not a number).
    return document::cellValue(text);
}


double LineTable::value(int row, int col) const { return cellValue(cell(row, col)); }

MemoryLineTable::MemoryLineTable(int lines)
{
    QVector<QString> heading(ColCount);
    for (int c = 0; c < ColCount; ++c) heading[c] = columnHeading(c);
    // m_cells and m_ids grow and shrink together: one index means the same row in both.
    m_cells << heading;
    m_ids << 0;
    for (int i = 0; i < lines; ++i) addRow();
}

int MemoryLineTable::addRow()
{
    m_cells << QVector<QString>(ColCount);
    m_ids << 0;
    ++m_changes;
    return int(m_cells.size()) - 1;
}

QString MemoryLineTable::cell(int row, int col) const
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= ColCount) return {};
    return m_cells[row][col];
}

void MemoryLineTable::setCell(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_cells.size() || col < 0 || col >= ColCount) return;
    // Writing the same text again leaves the count alone, so it does not look like an edit.
    if (m_cells[row][col] == text) return;
    m_cells[row][col] = text;
    ++m_changes;
}

qint64 MemoryLineTable::itemId(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

void MemoryLineTable::setItemId(int row, qint64 id)
{
    if (row < 0 || row >= m_ids.size() || m_ids[row] == id) return;
    m_ids[row] = id;
    ++m_changes;
}

void MemoryLineTable::removeRow(int row)
{
    // The heading row stays. The id must go with its cells, or the ids below would slip onto the
    // wrong lines.
    if (row < 1 || row >= m_cells.size()) return;
    m_cells.removeAt(row);
    m_ids.removeAt(row);
    ++m_changes;
}

void QTableLineTable::removeRow(int row)
{
    if (row >= 1 && row < m_grid->rowCount()) m_grid->removeRow(row);
}

int QTableLineTable::addRow()
{
    const int r = m_grid->rowCount();
    m_grid->insertRow(r);
    return r;
}

QTableLineTable::QTableLineTable(QTableWidget* grid) : m_grid(grid)
{
    const QAbstractItemModel* cells = grid->model();
    auto all = [this] {
        ++m_changes;
        // -1 voids all that was kept; readOf measures the grid again and resizes m_reads at the
        // next read.
        m_rows = m_columns = -1;
    };
    m_watch << QObject::connect(cells, &QAbstractItemModel::dataChanged, grid,
                                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                                    ++m_changes;
                                    // Without valid corners the changed range is unknown, so
                                    // everything is dropped.
                                    if (!topLeft.isValid() || !bottomRight.isValid()) m_rows = m_columns = -1;
                                    else forget(topLeft.row(), topLeft.column(), bottomRight.row(), bottomRight.column());
                                });
    // Once rows or columns shift, a place in m_reads stands for another cell, so these signals
    // drop everything rather than a range.
    m_watch << QObject::connect(cells, &QAbstractItemModel::rowsInserted, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::rowsRemoved, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::rowsMoved, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::columnsInserted, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::columnsRemoved, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::columnsMoved, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::modelReset, grid, all);
    m_watch << QObject::connect(cells, &QAbstractItemModel::layoutChanged, grid, all);
}

QTableLineTable::~QTableLineTable()
{
    // The lambdas hold this, and the grid may outlive the table: a connection left behind would
    // call into a destroyed object.
    for (const QMetaObject::Connection& c : m_watch) QObject::disconnect(c);
}

QTableLineTable::Read* QTableLineTable::readOf(int row, int col) const
{
    // The grid reports every change of its rows and columns: the counts kept
    // stand until then.
    if (m_rows < 0) {
        m_rows = m_grid->rowCount();
        m_columns = m_grid->columnCount();
        m_reads.assign(size_t(m_rows) * size_t(m_columns), Read{});
    }
    if (row < 0 || col < 0 || row >= m_rows || col >= m_columns) return nullptr;
    // Readings lie row by row: with 42 columns, row 2 column 5 is at 2 * 42 + 5 = 89.
    return &m_reads[size_t(row) * size_t(m_columns) + size_t(col)];
}

void QTableLineTable::forget(int top, int left, int bottom, int right) const
{
    if (m_rows < 0) return;
    // The reported range is cut to the kept counts, so the loop stays inside m_reads.
    top = std::max(top, 0);
    left = std::max(left, 0);
    bottom = std::min(bottom, m_rows - 1);
    right = std::min(right, m_columns - 1);
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) {
            Read& x = m_reads[size_t(r) * size_t(m_columns) + size_t(c)];
            x.hasText = x.hasValue = false;
        }
}

int QTableLineTable::rowCount() const { return m_grid->rowCount(); }

QString QTableLineTable::cell(int row, int col) const
{
    Read* x = readOf(row, col);
    if (!x) return {};
    if (!x->hasText) {
        const QTableWidgetItem* it = m_grid->item(row, col);
        x->text = it ? it->text() : QString();
        x->hasText = true;
    }
    return x->text;
}

double QTableLineTable::value(int row, int col) const
{
    Read* x = readOf(row, col);
    if (!x) return 0;
    if (!x->hasValue) {
        // cell() calls readOf again, but the counts are already set, so m_reads is not reallocated
        // and x stays valid.
        x->value = cellValue(cell(row, col));
        x->hasValue = true;
    }
    return x->value;
}

void QTableLineTable::setCell(int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= m_grid->rowCount() || col >= m_grid->columnCount()) return;
    if (QTableWidgetItem* it = m_grid->item(row, col)) {
        // Either write makes the model report dataChanged, which clears the kept reading through
        // forget.
        if (it->text() != text) it->setText(text);
    } else if (!text.isEmpty()) {
        m_grid->setItem(row, col, new QTableWidgetItem(text));
    }
}

void QTableLineTable::fillRows(const LineTable& lines, int from)
{
    const int rows = lines.rowCount(), columns = m_grid->columnCount();
    if (from < 1 || from >= rows) return;
    // Rows the grid gets now hold no items yet.
    const int fresh = std::max(m_grid->rowCount(), from);
    // Done before the signals are blocked, so that the view and the kept counts learn of the new
    // rows.
    if (m_grid->rowCount() < rows) m_grid->setRowCount(rows);
    QAbstractItemModel* cells = m_grid->model();
    {
        const QSignalBlocker quiet(cells);
        for (int r = from; r < rows; ++r) {
            const qint64 id = lines.itemId(r);
            for (int c = 0; c < columns && c < ColCount; ++c) {
                const QString text = lines.cell(r, c);
                // With 2 rows in the grid and 5 in lines, fresh is 2, and rows 2 to 4 skip the
                // item lookup.
                QTableWidgetItem* it = r < fresh ? m_grid->item(r, c) : nullptr;
                if (it) {
                    if (it->text() != text) it->setText(text);
                } else if (!text.isEmpty() || (c == 0 && id != 0)) {
                    // A row with an id needs its column 0 item even when that cell is empty, as
                    // the id is stored there.
                    it = new QTableWidgetItem(text);
                    m_grid->setItem(r, c, it);
                }
                // An id of 0 is written only over an id already there, so a reused row does not
                // keep its former item.
                if (c == 0 && it && (id != 0 || it->data(Qt::UserRole).isValid())) it->setData(Qt::UserRole, id);
            }
        }
    }
    // Sent after the blocker's scope has ended, or it would be muted too; it raises the count once
    // for the whole fill.
    emit cells->dataChanged(cells->index(from, 0), cells->index(rows - 1, columns - 1));
    // The texts just written are what reading those cells would find.
    for (int r = from; r < rows; ++r)
        for (int c = 0; c < columns && c < ColCount; ++c)
            if (Read* x = readOf(r, c)) {
                // Kept after the report, since the report clears these readings; the number is
                // worked out when value() first asks.
                x->text = lines.cell(r, c);
                x->hasText = true;
                x->hasValue = false;
            }
}

qint64 QTableLineTable::itemId(int row) const
{
    const QTableWidgetItem* it = m_grid->item(row, 0);
    // A missing item or one without stored data gives 0, the same as no item id.
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void QTableLineTable::setItemId(int row, qint64 id)
{
    if (row < 0 || row >= m_grid->rowCount()) return;
    QTableWidgetItem* it = m_grid->item(row, 0);
    if (!it) {
        it = new QTableWidgetItem;
        m_grid->setItem(row, 0, it);
    }
    it->setData(Qt::UserRole, id);
}

} // namespace sales
