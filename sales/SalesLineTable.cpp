#include "sales/SalesLineTable.h"

#include "core/document/Figures.h"
#include "sales/SalesColumns.h"

#include <QTableWidget>
#include <charconv>
#include <cstdlib>

namespace sales {

// The number a cell's text begins with.
double cellValue(const QString& text)
{
    const int n = int(text.size());
    if (n == 0) return 0;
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
    m_cells << heading;
    m_ids << 0;
    for (int i = 0; i < lines; ++i) addRow();
}

int MemoryLineTable::addRow()
{
    m_cells << QVector<QString>(ColCount);
    m_ids << 0;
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
    m_cells[row][col] = text;
}

qint64 MemoryLineTable::itemId(int row) const
{
    return row >= 0 && row < m_ids.size() ? m_ids[row] : 0;
}

void MemoryLineTable::setItemId(int row, qint64 id)
{
    if (row >= 0 && row < m_ids.size()) m_ids[row] = id;
}

void MemoryLineTable::removeRow(int row)
{
    if (row < 1 || row >= m_cells.size()) return;
    m_cells.removeAt(row);
    m_ids.removeAt(row);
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

int QTableLineTable::rowCount() const { return m_grid->rowCount(); }

QString QTableLineTable::cell(int row, int col) const
{
    const QTableWidgetItem* it = m_grid->item(row, col);
    return it ? it->text() : QString();
}

void QTableLineTable::setCell(int row, int col, const QString& text)
{
    if (row < 0 || col < 0 || row >= m_grid->rowCount() || col >= m_grid->columnCount()) return;
    if (QTableWidgetItem* it = m_grid->item(row, col)) {
        if (it->text() != text) it->setText(text);
    } else if (!text.isEmpty()) {
        m_grid->setItem(row, col, new QTableWidgetItem(text));
    }
}

qint64 QTableLineTable::itemId(int row) const
{
    const QTableWidgetItem* it = m_grid->item(row, 0);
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
