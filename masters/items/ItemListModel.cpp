/*
 * Serves the item rows to Qt views and keeps two look-up tables over them: item id to row, and
 * lower-case codes, sorted, with their rows. Both tables hold row numbers, so removing, sorting or
 * replacing the rows drops them; a look-up that finds its table missing builds it again. Adding or
 * replacing one item moves no other row, so upsert patches the tables instead. The mark is a row
 * number too, which is why removal and sorting note the marked item's id first and look up its row
 * afterwards.
 */
#include "masters/items/ItemListModel.h"

#include <QBrush>
#include <QFont>
#include <algorithm>

namespace masters {

using namespace itemsearch;

ItemListModel::ItemListModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Until a heading list is set, headerData falls back on Qt's default section numbers.
    setHeadings(false);
}

int ItemListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kKeyColumn + 1;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const int c = index.column();
    const bool marked = index.row() == m_marked;
    switch (role) {
    case Qt::DisplayRole:
        if (c == kKeyColumn)
            return m_rows[size_t(index.row())].key();
        return m_rows[size_t(index.row())].col[size_t(c + 1)];
    case Qt::ForegroundRole:
        return marked ? QBrush(Qt::blue) : QBrush(Qt::black);
    case Qt::FontRole:
        if (marked) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::CheckStateRole:
        if (c == 0)
            return marked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::UserRole:
        return m_rows[size_t(index.row())].itemId;
    default:
        return {};
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation o, int role) const
{
    // Other roles, vertical headings and sections past the list go to the base class.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_headings.size())
        return QAbstractTableModel::headerData(section, o, role);
    if (section == kKeyColumn)
        return m_markedKey;
    return m_headings[section];
}

bool ItemListModel::setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role)
{
    if (o != Qt::Horizontal || section < 0 || section >= m_headings.size())
        return false;
    // A text set here for the key column lasts until the next setMarkedRow, which overwrites it.
    if (section == kKeyColumn)
        m_markedKey = value.toString();
    else
        m_headings[section] = value.toString();
    emit headerDataChanged(o, section, section);
    return true;
}

void ItemListModel::setHeadings(bool afterLoad)
{
    // Both lists need kKeyColumn + 1 = 20 entries, blanks included: headerData and setHeaderData
    // check a section against the list's size, so a shorter list would cut off the key column.
    if (afterLoad)
        m_headings = {"ItemCode", "ItemName", "Category", "Unit", "PRate", "PTR", "MRP", "CST%", "VAT%",
                      "Rack", "Mnf", "", "", "Composition", "", "Pack", "", "PTax%", "", ""};
    else
        m_headings = {"ItemCode", "ItemName", "Category", "Unit", "PRate", "SRate", "MRP", "CST%", "KGST%",
                      "Composition", "Manufacturer", "", "", "Composition", "", "Pack", "", "PTax%", "", ""};
    emit headerDataChanged(Qt::Horizontal, 0, kKeyColumn);
}

void ItemListModel::setRows(std::vector<PickerRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_marked = -1;
    invalidateIndexes();
    buildCodeIndex();   // ready for the first keystroke
    endResetModel();
}

void ItemListModel::clear()
{
    setRows({});
}

void ItemListModel::invalidateIndexes()
{
    m_idsBuilt = m_codesBuilt = false;
    m_byId.clear();
    m_byCode.clear();
}

int ItemListModel::rowOfItem(qint64 itemId) const
{
    if (!m_idsBuilt) {
        m_byId.clear();
        m_byId.reserve(int(m_rows.size()));
        // Walks backwards because insert overwrites: if an id is listed twice, its lowest row is
        // written last and wins.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i)
            m_byId.insert(m_rows[size_t(i)].itemId, i);
        m_idsBuilt = true;
    }
    return m_byId.value(itemId, -1);
}

void ItemListModel::buildCodeIndex() const
{
    m_byCode.clear();
    m_byCode.reserve(m_rows.size());
    for (int i = 0; i < int(m_rows.size()); ++i)
        m_byCode.emplace_back(m_rows[size_t(i)].col[ItemCode].toLower(), i);
    // Pairs sort by code, then by row, so codes sharing a prefix lie side by side and equal codes
    // come in row order.
    std::sort(m_byCode.begin(), m_byCode.end());
    m_codesBuilt = true;
}

int ItemListModel::findCodePrefix(const QString& text) const
{
    if (text.isEmpty())
        return m_rows.empty() ? -1 : 0;
    if (!m_codesBuilt)
        buildCodeIndex();
    const QString t = text.toLower();
    // Row -1 sorts before every real row, so the search lands on the first entry of an exactly
    // equal code and not past it.
    auto it = std::lower_bound(m_byCode.begin(), m_byCode.end(), std::make_pair(t, -1));
    int best = -1;
    // Entries come in code order, but the caller wants the lowest row, so the whole run of matches
    // is walked. With "B2" in row 0 and "B1" in row 1, "b" meets row 1 first and still returns 0.
    for (; it != m_byCode.end() && it->first.startsWith(t); ++it)
        if (best < 0 || it->second < best)
            best = it->second;
    return best;
}

int ItemListModel::upsert(const PickerRow& row)
{
    auto codeKey = [](const PickerRow& r, int at) { return std::make_pair(r.col[ItemCode].toLower(), at); };
    int r = rowOfItem(row.itemId);
    if (r >= 0) {
        // The old index entry can be found only through the old code, so it goes before the row is
        // overwritten. If it is not where expected, the index is marked stale and the next
        // non-empty prefix search rebuilds it.
        if (m_codesBuilt) {
            auto old = std::lower_bound(m_byCode.begin(), m_byCode.end(), codeKey(m_rows[size_t(r)], r));
            if (old != m_byCode.end() && old->second == r)
                m_byCode.erase(old);
            else
                m_codesBuilt = false;
        }
        m_rows[size_t(r)] = row;
        emit dataChanged(index(r, 0), index(r, kKeyColumn));
    } else {
        r = int(m_rows.size());
        beginInsertRows({}, r, r);
        m_rows.push_back(row);
        // rowOfItem above has made sure the id table is built, so one more entry keeps it
        // complete.
        m_byId.insert(row.itemId, r);
        endInsertRows();
    }
    // Inserting at the sorted position keeps the index usable without sorting the whole list
    // again.
    if (m_codesBuilt) {
        const auto k = codeKey(row, r);
        m_byCode.insert(std::lower_bound(m_byCode.begin(), m_byCode.end(), k), k);
    }
    return r;
}

void ItemListModel::removeItem(qint64 itemId)
{
    const int r = rowOfItem(itemId);
    if (r < 0)
        return;
    const qint64 markedId = m_marked >= 0 ? m_rows[size_t(m_marked)].itemId : -1;
    beginRemoveRows({}, r, r);
    m_rows.erase(m_rows.begin() + r);
    invalidateIndexes();
    // The rows below the removed one have moved up, so the mark is looked up by id: with row 5
    // marked and row 2 removed, it becomes row 4. Removing the marked item itself leaves no mark.
    m_marked = markedId >= 0 && markedId != itemId ? rowOfItem(markedId) : -1;
    endRemoveRows();
}

void ItemListModel::sortByColumn(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kKeyColumn)
        return;
    const qint64 markedId = m_marked >= 0 ? m_rows[size_t(m_marked)].itemId : -1;
    emit layoutAboutToBeChanged();
    const size_t c = size_t(column + 1);
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const PickerRow& a, const PickerRow& b) {
        const int cmp = a.col[c].compare(b.col[c], Qt::CaseInsensitive);
        // Equal cells must give false in both directions, as the sort requires a strict order;
        // being stable, it then leaves such rows in their previous order.
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    invalidateIndexes();
    m_marked = markedId >= 0 ? rowOfItem(markedId) : -1;
    emit layoutChanged();
}

void ItemListModel::setMarkedRow(int r)
{
    const int old = m_marked;
    m_marked = (r >= 0 && r < int(m_rows.size())) ? r : -1;
    m_markedKey = m_marked >= 0 ? m_rows[size_t(m_marked)].key() : QString();
    if (old >= 0 && old < int(m_rows.size()))
        emit dataChanged(index(old, 0), index(old, kKeyColumn));
    if (m_marked >= 0)
        emit dataChanged(index(m_marked, 0), index(m_marked, kKeyColumn));
    // The key column's heading is read when the header paints: no
    // headerDataChanged here, which makes a view lay out every row again
    // (100,000 of them at each keystroke of a large list).
}

} // namespace masters
