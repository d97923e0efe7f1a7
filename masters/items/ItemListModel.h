#pragma once
// The item picker's list: one row per item, keyed "<ItemID>Key", the item code as
// its text and the other columns as the picker shows them. Holds the whole
// catalogue when it is loaded at login, so look-ups by code prefix and by key
// are indexed rather than walked.

#include "masters/items/ItemSearch.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <vector>

namespace masters {

class ItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Model column c shows picker column c + 1; the last column (no width) holds
    // the key of the marked row in its heading.
    static constexpr int kKeyColumn = itemsearch::ColCount - 1;

    explicit ItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    bool setHeaderData(int section, Qt::Orientation o, const QVariant& value, int role) override;

    void setRows(std::vector<itemsearch::PickerRow> rows);
    void clear();
    const itemsearch::PickerRow& row(int r) const { return m_rows[size_t(r)]; }
    // Row of the item, -1 when not listed.
    int rowOfItem(qint64 itemId) const;
    // First row (in list order) whose item code begins with text, letter case
    // aside; -1 when none.
    int findCodePrefix(const QString& text) const;
    // Replaces the item's row, or adds it at the end.
    int upsert(const itemsearch::PickerRow& row);
    void removeItem(qint64 itemId);

    // Headings as after a reload, or as when the window first loads.
    void setHeadings(bool afterLoad);

    // Sorting by a column; rows added later keep their place until the next sort.
    void sortByColumn(int column, Qt::SortOrder order);

    // The one marked row (blue, bold, checked); -1 for none.
    void setMarkedRow(int r);
    int markedRow() const { return m_marked; }

private:
    void invalidateIndexes();
    void buildCodeIndex() const;

    std::vector<itemsearch::PickerRow> m_rows;
    QStringList m_headings;
    int m_marked = -1;
    QString m_markedKey;
    mutable QHash<qint64, int> m_byId;
    mutable std::vector<std::pair<QString, int>> m_byCode;   // lower-case code, row
    mutable bool m_idsBuilt = false, m_codesBuilt = false;
};

} // namespace masters
