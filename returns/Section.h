#pragma once
// One table of a GST return as the government's offline tool lays it out: the
// sheet name (also the window's tab caption), the column headings and the rows
// of cells. The return windows show sections in their grids and the workbook
// writer puts each into a sheet of its own.
//
// A year's return holds a few hundred thousand rows, so a row is no list of
// strings: each cell is one 64-bit word, a figure in whole paise (shown "0.00")
// or a number into the section's pool of texts, where every distinct text is
// kept once. The cells read back as the same texts as the lists they replace.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <iterator>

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

// Whole paise to the "0.00" text of a figure ("-12.05"), and back.
QString paiseText(qint64 paise);
qint64 toPaise(double amount);
qint64 textPaise(const QString& text);

// A cell being added to a section: a text, or a figure in paise.
class CellValue {
public:
    CellValue(const QString& text) : m_text(text) {}
    CellValue(const char* text) : m_text(QString::fromUtf8(text)) {}
    static CellValue paise(qint64 p)
    {
        CellValue v{QString()};
        v.m_isPaise = true;
        v.m_paise = p;
        return v;
    }
    bool isPaise() const { return m_isPaise; }
    qint64 paiseValue() const { return m_paise; }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    bool m_isPaise = false;
    qint64 m_paise = 0;
};

// The rows of a section. Reads like a list of string lists (`rows[r][c]`,
// `for (const QStringList& r : rows)`, `rows << QStringList{...}`); copies
// share their data until one of them changes.
class SectionRows {
public:
    int size() const { return int(m_starts.size()); }
    bool isEmpty() const { return m_starts.isEmpty(); }
    bool empty() const { return isEmpty(); }
    void clear();
    void reserve(int rows, int cellsPerRow);

    // The cells of a row as texts; an empty list outside the rows.
    QStringList at(int row) const;
    QStringList operator[](int row) const { return at(row); }
    QStringList value(int row) const { return at(row); }

    int cellCount(int row) const;
    // A cell's text; "" outside the row.
    QString text(int row, int col) const;
    // Whether a cell holds a figure, and the figure (paise; 0 for a text).
    bool isPaise(int row, int col) const;
    qint64 paise(int row, int col) const;

    SectionRows& operator<<(const QStringList& row);
    void append(std::initializer_list<CellValue> row);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = QStringList;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = QStringList;
        const_iterator(const SectionRows* rows, int row) : m_rows(rows), m_row(row) {}
        QStringList operator*() const { return m_rows->at(m_row); }
        const_iterator& operator++() { ++m_row; return *this; }
        const_iterator operator++(int) { const_iterator t = *this; ++m_row; return t; }
        bool operator==(const const_iterator& o) const { return m_row == o.m_row && m_rows == o.m_rows; }
        bool operator!=(const const_iterator& o) const { return !(*this == o); }
    private:
        const SectionRows* m_rows;
        int m_row;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    // A cell word: 0 an empty text; low bits 01 a text of the pool (index in
    // the high bits); low bits 10 a figure (paise in the high bits).
    quint64 textCell(const QString& text);
    static quint64 paiseCell(qint64 p) { return (quint64(p) << 2) | 2u; }
    QString cellText(quint64 cell) const;
    quint64 cell(int row, int col) const;

    QVector<quint64> m_cells;
    QVector<qint32> m_starts;   // each row's first cell
    QVector<QString> m_texts;
    QHash<QString, qint32> m_index;   // text -> pool position
};

struct Section {
    QString name;    // sheet name and tab caption ("b2b,sez,de")
    // Row 1 of the sheet, as the tool's template has it; empty: "Summary For "
    // and the name upper-cased.
    QString caption;
    QString grid;    // object name of the window's grid ("msgb2b")
    QVector<Column> columns;
    SectionRows rows;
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

} // namespace returns
