#pragma once
// The record browser's and the document search's list: rows of texts with
// the entry's key and record id behind column 0, sortable by any column and
// coloured per row. A month of bills is thousands of rows, so the rows are
// held as plain texts rather than one item object per cell.

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <vector>

namespace vouchers {

class BrowserModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QStringList cells;
        QString key;      // "12Key" / "12Key345Key": Qt::UserRole of column 0
        qint64 id = 0;    // the record id: Qt::UserRole + 1 of column 0
        QColor fore;      // invalid: the view's own
    };

    explicit BrowserModel(QObject* parent = nullptr);

    // New headings and rows in one reset.
    void setRows(const QStringList& headings, std::vector<Row> rows);
    // Empties the list; clearAll also forgets the headings.
    void clearRows();
    void clearAll();
    void setRowForeground(int row, const QColor& color);
    QString text(int row, int col) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Orders the rows by the column's texts (case counts); equal texts keep
    // their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringList m_headings;
    std::vector<Row> m_rows;
};

} // namespace vouchers
