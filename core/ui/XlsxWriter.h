#pragma once
// A small writer of .xlsx workbooks shared by the list and
// grid exports. Rows and columns count from 1, as on the sheet.
//
//   xlsx::Writer w(path);
//   w.addSheet("Sales");
//   xlsx::Format title;
//   title.bold = true;
//   w.merge(2, 1, 2, 5, "Title", title);
//   w.writeValue(5, 2, "12.50");          // a plain number goes in as a number
//   if (!w.close()) ui::info(w.errorText());

#include <QColor>
#include <QDate>
#include <QString>
#include <QVector>
#include <memory>

namespace xlsx {

enum class Align { General, Left, Center, Right, CenterAcross, Fill };

struct Format {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    double fontSize = 0;        // 0: the workbook's default size
    Align align = Align::General;
    bool wrap = false;
    bool border = false;        // thin border round the cell
    bool borderTop = false;     // thin border above the cell only
    bool vcenter = false;       // centred vertically
    QString numFormat;          // Excel number format ("0.00", "dd/mm/yyyy"); empty: general
    QString fontName;           // empty: the workbook's default font
    QColor fontColor;           // invalid: automatic
    QColor background;          // invalid: none
    bool operator==(const Format&) const = default;
};

// True for a text that is a plain number ("12", "-3.50", "0.5"), without
// leading zeros that would be lost ("007" stays text).
bool isPlainNumber(const QString& text);

class Writer {
public:
    explicit Writer(const QString& path);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds a sheet and makes it the current one. The name is made legal for a
    // sheet name (legalSheetName) and unique in the workbook; empty: "Sheet<n>".
    bool addSheet(const QString& name = {});
    int sheetCount() const;
    void setCurrentSheet(int index);   // 0-based, in the order added
    QString sheetName(int index) const;

    void write(int row, int col, const QString& text, const Format& f = {});
    void writeNumber(int row, int col, double value, const Format& f = {});
    // A plain number text as a number, any other text as text.
    void writeValue(int row, int col, const QString& text, const Format& f = {});
    // A date as a date cell (format "dd/mm/yyyy" unless f names one).
    void writeDate(int row, int col, const QDate& date, const Format& f = {});
    // Merges the range and puts text into it (a single cell is simply written).
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const Format& f = {});
    void setColumnWidth(int col, double characters);
    void setRowHeight(int row, double points);

    // Writes the file. False (with errorText) when anything failed on the way.
    bool close();
    QString errorText() const;
    QString path() const;

    // Characters Excel refuses in a sheet name ([ ] : * ? / \) become "-", the
    // name is cut to 31 characters and loses leading and trailing apostrophes.
    static QString legalSheetName(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace xlsx
