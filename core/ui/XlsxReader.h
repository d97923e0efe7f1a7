#pragma once
// A reader of .xlsx workbooks (libzip + QXmlStreamReader): sheet names, cell
// values and merged ranges. Rows and columns count from 1, as on the sheet.
//
//   xlsx::Reader r;
//   if (!r.open(path)) ui::info(r.errorText());
//   r.selectSheet(0);
//   QString title = r.text(2, 1);

#include <QDate>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace xlsx {

class Reader {
public:
    bool open(const QString& path);
    QString errorText() const { return m_error; }

    QStringList sheetNames() const { return m_sheetNames; }
    // Reads a sheet (0-based index or name) and makes it current.
    bool selectSheet(int index);
    bool selectSheet(const QString& name);

    // The current sheet's used size (the last row and column holding a value).
    int rowCount() const { return m_rows; }
    int columnCount() const { return m_cols; }
    // A cell's value: QString for text, double for numbers (dates are numbers:
    // see dateFromSerial), bool for TRUE/FALSE; invalid for an empty cell.
    QVariant value(int row, int col) const;
    // A cell as text: numbers without trailing zeros ("12.5", "300").
    QString text(int row, int col) const;
    bool isEmpty(int row, int col) const { return !value(row, col).isValid(); }
    // True for a number cell whose style shows it as a date (a built-in date
    // format or a custom format with day, month or year parts); date() gives it.
    bool isDate(int row, int col) const { return m_dateCells.contains(key(row, col)); }
    QDate date(int row, int col) const;
    // The number format code of a cell's style ("0.00", "#,##0.00_);[Red](#,##0.00)");
    // "General" for the built-in general format, empty for a cell without style.
    QString numberFormat(int row, int col) const;
    // The horizontal alignment of a cell's style as the file names it ("center",
    // "right", "fill" …); empty for the general alignment or a cell without style.
    QString horizontalAlignment(int row, int col) const;
    // The workbook counts its dates from 1904 instead of 1900.
    bool uses1904Dates() const { return m_date1904; }
    // Merged ranges of the current sheet (x = column, y = row, from 1).
    QVector<QRect> mergedRanges() const { return m_merged; }

    // The date of a spreadsheet date number (1 is 1-Jan-1900).
    static QDate dateFromSerial(double serial);
    // True for a number format (built-in id, or the custom format code) that
    // shows dates.
    static bool isDateFormat(int numFmtId, const QString& formatCode);
    // "B12" -> row 12, column 2; false when the reference cannot be read.
    static bool parseReference(const QString& ref, int* row, int* col);

private:
    static quint64 key(int row, int col) { return (quint64(row) << 20) | quint64(col); }
    bool readEntry(const QString& name, QByteArray* data);
    void readStyles(const QString& part);
    QString m_path;
    QString m_error;
    QStringList m_sheetNames;
    QStringList m_sheetPaths;
    QStringList m_shared;
    QHash<quint64, QVariant> m_cells;
    QSet<quint64> m_dateCells;
    QVector<bool> m_dateStyles;   // by cell style index
    QStringList m_styleFormats;   // number format code by cell style index
    QStringList m_styleAligns;    // horizontal alignment by cell style index
    QHash<quint64, int> m_cellStyles;
    bool m_date1904 = false;
    QVector<QRect> m_merged;
    int m_rows = 0, m_cols = 0;
};

} // namespace xlsx
