#pragma once
// Fills a text bill layout with one bill of the print record and turns it into
// the printer stream: pages of item lines with the head repeated on each page,
// continuation lines, the tail once, formatting tags as ESC/P codes and the
// layout's "_", "=", "|" as box-drawing characters.

#include "printing/BillPrintRecord.h"
#include "printing/TextScheme.h"

#include <QByteArray>
#include <QString>

namespace printing {

// A value of the bill for a token key ("PartyName", "BOTInvNo", "TTWFree", …),
// as cp1252 bytes; "" for a key without a value.
QByteArray GetVariableString(const BillPrintRecord& bill, const QString& key,
                             const QByteArray& fillVariable = {});
// "Address : " and the address; several lines are joined with ", " but the
// last, which follows on a new line after nine blanks.
QByteArray CreateAddressString(const QString& address);

class TextBillRenderer {
public:
    TextBillRenderer(const QByteArray& design, const TextSchemeSettings& settings,
                     const BillPrintRecord& bill);

    // Number of sheets: of the item lines, and of the tail when with a form
    // length it does not fit on the last of them.
    int pageCount() const;
    // The filled text as the Preview tab shows it.
    QByteArray FillPreviewText() const;
    // The same as the printer will show it (its character table, no form feeds).
    QString previewText() const;
    // The whole printer stream: feeds, initialisation, pitch, typeface, the
    // converted text with its left margin, and the forward feed.
    QByteArray printStream() const;

    // The item line found in the design ("" when it holds no item token).
    QByteArray itemLine() const { return m_itemLine; }

private:
    // Text with a mark per byte: layout bytes (converted when printed) or
    // values (sent as they are).
    struct Marked {
        QByteArray text, layout;
        void lit(const QByteArray& b) { text += b; layout += QByteArray(b.size(), '\1'); }
        void val(const QByteArray& b) { text += b; layout += QByteArray(b.size(), '\0'); }
        void add(const Marked& m) { text += m.text; layout += m.layout; }
    };
    struct Column {
        const QVector<QString>* values = nullptr;
        int width = 0;
        bool bar = false;
        bool isName = false;
        int lead = 0;   // blanks before the column that keep its values off the column on its left
        enum Kind { Left, Right, Centre, AllTax, Blanks2 } kind = Left;
    };
    void parse();
    // Widens a column whose widest value would touch its neighbour's, taking
    // the room from the column on its left where that has blanks to spare.
    void fitColumns();
    // A bill line's value in a column, as printed (before its padding).
    QByteArray cellText(const Column& c, int line) const;
    // The tokens of the head (with the page's number) or of the tail.
    Marked fillTokens(const QByteArray& part, bool head, int page, int pages) const;
    // A value that ends its line, broken into lines within the form's width.
    Marked wrappedValue(const Marked& before, const QByteArray& value, const QByteArray& part,
                        qsizetype after) const;
    // One printed item line: a bill line, or the rest of its name.
    struct Row {
        int line = 0;      // 0: a blank line
        bool more = false; // the rest of the name of the line above
        QByteArray piece;  // the part of the name on this line ("" the whole value)
    };
    QVector<Row> rows() const;
    int itemPageCount() const;
    // The sheets of the bill: those of its item lines, then those the tail
    // takes when it does not fit on the last of them (pieces of the filled
    // tail, from and size; the first below the last item line when
    // tailOnItems).
    struct Sheets {
        int itemPages = 1, pages = 1;
        QList<std::pair<qsizetype, qsizetype>> tailPieces;
        bool tailOnItems = false;
    };
    Sheets sheets() const;
    Marked pageBlock(int page, const QVector<Row>& all) const;
    Marked filled() const;

    const BillPrintRecord& m_bill;
    TextSchemeSettings m_settings;
    QByteArray m_design, m_head, m_itemLine, m_tail;
    QVector<Column> m_columns;
    int m_itemLines = 0;
};

} // namespace printing
