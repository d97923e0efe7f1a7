/*
 * Holds the browser's rows in a vector and serves them to Qt views as a flat, read-only table of
 * texts. Each change to rows or headings is wrapped in the matching begin and end calls or layout
 * signals, which views need to keep their indexes valid. The key and id travel inside the Row, so
 * they follow it through sorting and removal.
 */
#include "vouchers/BrowserModel.h"

#include <algorithm>

namespace vouchers {

BrowserModel::BrowserModel(QObject* parent) : QAbstractTableModel(parent) {}

void BrowserModel::setRows(const QStringList& headings, std::vector<Row> rows)
{
    beginResetModel();
    m_headings = headings;
    m_rows = std::move(rows);
    endResetModel();
}

void BrowserModel::clearRows()
{
    // Already empty: no reset, so views keep their state.
    if (m_rows.empty()) return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void BrowserModel::clearAll()
{
    beginResetModel();
    m_rows.clear();
    m_headings.clear();
    endResetModel();
}

void BrowserModel::setRowForeground(int row, const QColor& color)
{
    if (row < 0 || row >= rowCount()) return;
    m_rows[size_t(row)].fore = color;
    emit dataChanged(index(row, 0), index(row, qMax(0, columnCount() - 1)), {Qt::ForegroundRole});
}

QString BrowserModel::text(int row, int col) const
{
    if (row < 0 || row >= rowCount()) return {};
    return m_rows[size_t(row)].cells.value(col);
}

int BrowserModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }
int BrowserModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_headings.size()); }

QVariant BrowserModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const Row& r = m_rows[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return r.cells.value(index.column());
    case Qt::ForegroundRole:
        // An empty value lets the view use its own text colour.
        return r.fore.isValid() ? QVariant(r.fore) : QVariant();
    case Qt::UserRole:
        return index.column() == 0 ? QVariant(r.key) : QVariant();
    case Qt::UserRole + 1:
        return index.column() == 0 ? QVariant(r.id) : QVariant();
    default:
        return {};
    }
}

QVariant BrowserModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_headings.size())
        return m_headings.at(section);
    return QAbstractTableModel::headerData(section, o, role);
}

bool BrowserModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    // Qt wants the last row included, erase wants it excluded: row 2 with count 3 announces 2 to 4
    // and erases up to 5.
    beginRemoveRows({}, row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

// Compares texts, so "10" sorts before "9" and "01/Feb/2024" before "02/Jan/2024".
void BrowserModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= columnCount()) return;
    // Must come before the persistent indexes are read, since views may create some in answer to
    // it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Remember where each persistent index's row went.
    std::vector<int> from(m_rows.size());
    for (size_t i = 0; i < from.size(); ++i) from[i] = int(i);
    std::stable_sort(from.begin(), from.end(), [&](int a, int b) {
        const int c = m_rows[size_t(a)].cells.value(column).compare(m_rows[size_t(b)].cells.value(column));
        // Descending swaps the test instead of reversing the result, so equal texts keep their
        // order both ways.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> to(m_rows.size());
    for (size_t i = 0; i < from.size(); ++i) {
        // The inverse of from: {2, 0, 1} gives to = {1, 2, 0}, so old row 2 is now row 0.
        to[size_t(from[i])] = int(i);
        sorted.push_back(std::move(m_rows[size_t(from[i])]));
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& i : before) after << index(to[size_t(i.row())], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace vouchers
