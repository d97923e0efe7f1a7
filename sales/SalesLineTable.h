#pragma once
// The cells of a sales bill's line grid as the bill logic sees them: text
// cells addressed by row and column (row 0 the headings), and the item id of
// each row. The window hands its grid through QTableLineTable; tests and
// benchmarks use MemoryLineTable.

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVector>

#include <vector>

class QTableWidget;

namespace sales {

// The number a text begins with, as Numbers::Val reads it (a short path for
// plain number texts).
double cellValue(const QString& text);

class LineTable {
public:
    virtual ~LineTable() = default;
    // Rows including the heading row 0 and the entry row.
    virtual int rowCount() const = 0;
    virtual QString cell(int row, int col) const = 0;
    virtual void setCell(int row, int col, const QString& text) = 0;
    virtual qint64 itemId(int row) const = 0;
    virtual void setItemId(int row, qint64 id) = 0;
    // Removes a row (the rows below move up).
    virtual void removeRow(int row) = 0;
    // Adds an empty row at the end and returns its number.
    virtual int addRow() = 0;

    // The number the cell begins with.
    virtual double value(int row, int col) const;
    // Counts every change of the lines (cells, item ids, rows): two equal
    // counts mean the lines did not change in between.
    virtual quint64 changes() const = 0;
};

class MemoryLineTable : public LineTable {
public:
    // A table with the heading row and `lines` empty rows below it.
    explicit MemoryLineTable(int lines = 1);
    int rowCount() const override { return int(m_cells.size()); }
    QString cell(int row, int col) const override;
    void setCell(int row, int col, const QString& text) override;
    qint64 itemId(int row) const override;
    void setItemId(int row, qint64 id) override;
    void removeRow(int row) override;
    int addRow() override;
    quint64 changes() const override { return m_changes; }
private:
    QVector<QVector<QString>> m_cells;
    QVector<qint64> m_ids;
    quint64 m_changes = 0;
};

// The line grid of the window: cell text is the item's text; the item id is
// kept as the data (Qt::UserRole) of the row's column 0 item. A cell read is
// kept, text and number, until the grid reports a change there (the checks
// and the save read the same cells many times over).
class QTableLineTable : public LineTable {
public:
    explicit QTableLineTable(QTableWidget* grid);
    ~QTableLineTable() override;
    QTableLineTable(const QTableLineTable&) = delete;
    QTableLineTable& operator=(const QTableLineTable&) = delete;
    int rowCount() const override;
    QString cell(int row, int col) const override;
    double value(int row, int col) const override;
    void setCell(int row, int col, const QString& text) override;
    qint64 itemId(int row) const override;
    void setItemId(int row, qint64 id) override;
    void removeRow(int row) override;
    int addRow() override;
    // Every change the grid reports (cells, rows, columns, reset, sort).
    quint64 changes() const override { return m_changes; }
    // Rows `from` onwards of `lines` (every cell and item id) written into
    // the same rows of the grid, which gets the rows it lacks: the cells go in
    // without telling the view of each, and the grid reports them once as one
    // change of those rows. For a long bill read from the database.
    void fillRows(const LineTable& lines, int from);
private:
    struct Read {
        QString text;
        double value = 0;
        bool hasText = false, hasValue = false;
    };
    Read* readOf(int row, int col) const;
    void forget(int top, int left, int bottom, int right) const;
    QTableWidget* m_grid;
    mutable std::vector<Read> m_reads;   // rows × columns as the grid last had them
    mutable int m_rows = -1, m_columns = -1;
    quint64 m_changes = 0;
    QList<QMetaObject::Connection> m_watch;
};

} // namespace sales
