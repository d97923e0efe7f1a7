/*
 * Collects cells, looks, widths and merges in memory and turns them into an .xlsx package in one
 * go when the writer is closed. The public write calls check the position, turn the format into a
 * look index and append a cell record to the current sheet; texts become indexes into a table
 * shared by the whole workbook. Closing sorts the records, builds the XML parts as byte arrays and
 * hands them to libzip. Look and text indexes are given out while cells are written and must match
 * the order in which the styles and shared texts parts list them. The first error recorded stops
 * the package from being written at all.
 */
#include "core/ui/XlsxWriter.h"

#include <QFile>
#include <QHash>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>
#include <zip.h>

namespace xlsx {

namespace {

// Longer text is cut to this length without an error, whereas a row or column beyond the limits
// below is recorded as one.
constexpr int kMaxCellText = 32767;
constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
constexpr int kMaxSheetName = 31;
// The parts are packed at deflate's usual level: the highest levels cost
// several times the time for a file a few per cent smaller.
constexpr int kDeflateLevel = 6;

// An invalid colour and a valid, fully transparent black both give 0; that only makes two hashes
// meet, as FormatSame compares the colours themselves.
uint colorKey(const QColor& c) { return c.isValid() ? uint(c.rgba()) : 0u; }

} // namespace

// The writer's format table keys (named, not anonymous: the writer's Impl holds
// a table of them). Formats are looked up for every cell written, so the
// look-up is cheap: texts count in the hash by their length only, and a text
// shared with the stored key (a format passed again) compares by address.
namespace writer_detail {

struct FormatHash {
    size_t operator()(const Format& f) const
    {
        // Each flag has its own bit, the alignment starts at bit 8 and the two text lengths at
        // bits 16 and 32. Bold, alignment value 2 and the format "0.00" give 1 + 512 + 262144 =
        // 262657. Lengths are cut to 16 bits, which can only cause a collision, never a wrong
        // match.
        const quint64 flags = quint64(f.bold) | quint64(f.italic) << 1 | quint64(f.underline) << 2 |
                              quint64(f.wrap) << 3 | quint64(f.border) << 4 | quint64(f.borderTop) << 5 |
                              quint64(f.vcenter) << 6 | quint64(f.align) << 8 |
                              quint64(quint16(f.numFormat.size())) << 16 | quint64(quint16(f.fontName.size())) << 32;
        return qHashMulti(0, flags, f.fontSize, colorKey(f.fontColor), colorKey(f.background));
    }
};

// Decides whether two formats are one look. A field added to Format must be compared here too, or
// cells differing only in it would share the look stored first; adding it to the hash merely
// spreads the keys better.
struct FormatSame {
    static bool same(const QString& a, const QString& b)
    {
        // The size is compared along with the address because two strings can begin at the same
        // place and differ in length.
        return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
    }
    bool operator()(const Format& a, const Format& b) const
    {
        return a.bold == b.bold && a.italic == b.italic && a.underline == b.underline && a.fontSize == b.fontSize &&
               a.align == b.align && a.wrap == b.wrap && a.border == b.border && a.borderTop == b.borderTop &&
               a.vcenter == b.vcenter && a.fontColor == b.fontColor && a.background == b.background &&
               same(a.numFormat, b.numFormat) && same(a.fontName, b.fontName);
    }
};

} // namespace writer_detail
using writer_detail::FormatHash;
using writer_detail::FormatSame;

// "12.50" and "-3" pass. "007", "+5", ".5" and "1,200" do not and so remain text, as does the
// 12-digit 123456789012, while the 11-digit 12345678901 is a number. Spaces around the text are
// ignored.
bool isPlainNumber(const QString& text)
{
    // At most 11 digits before the point: longer digit runs are codes (barcodes,
    // GSTINs' digits, account numbers), which a spreadsheet would turn into 8.9E+12.
    static const QRegularExpression re(R"(^-?(0|[1-9][0-9]{0,10})(\.[0-9]{1,15})?$)");
    return re.match(text.trimmed()).hasMatch();
}

// The parts of a workbook being written (named: the writer's Impl holds them).
namespace writer_detail {

// The XML of one part, written straight into a byte buffer.
struct Xml {
    // The << operators append their bytes as they are, so they are for markup and finished
    // fragments; anything a caller supplies as text has to go through text(), which escapes it.
    QByteArray out;

    Xml& operator<<(const char* text)
    {
        out.append(text);
        return *this;
    }
    Xml& operator<<(const QByteArray& text)
    {
        out.append(text);
        return *this;
    }
    Xml& operator<<(qint64 n)
    {
        // The longest qint64 takes 20 characters. to_chars writes no terminating zero, so the
        // length comes from the returned pointer.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        out.append(buf, r.ptr - buf);
        return *this;
    }
    Xml& operator<<(int n) { return *this << qint64(n); }
    // A number in the shortest form that reads back as the same number
    // (9375.8, not 9375.799999999999).
    Xml& number(double v)
    {
        // to_chars ignores the locale, so the decimal separator is a point on every system, as XML
        // numbers require.
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        out.append(buf, r.ptr - buf);
        return *this;
    }
    // Text for element content or a quoted attribute. Control characters
    // other than tab and line ends are written as the spreadsheet's _xHHHH_.
    Xml& text(const QString& s)
    {
        // A literal "_xHHHH_" in the text is kept as typed: its underscore is
        // written as "_x005F_", or a reader would show the character it names.
        static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
        // The pattern runs only on texts that contain "_x", which spares ordinary texts the cost
        // of a copy and a regular expression.
        const QByteArray utf8 =
            s.contains(QLatin1String("_x")) ? QString(s).replace(escapeLike, QStringLiteral("_x005F_\\1")).toUtf8()
                                            : s.toUtf8();
        // Going byte by byte is enough for UTF-8: every byte of a multi-byte character is 0x80 or
        // above and cannot be taken for one of the markup characters.
        for (const char c : utf8) {
            switch (c) {
            case '&': out.append("&amp;"); break;
            case '<': out.append("&lt;"); break;
            case '>': out.append("&gt;"); break;
            case '"': out.append("&quot;"); break;
            default:
                // Without the cast to uchar, bytes from 0x80 up would be negative where char is
                // signed and would be escaped as control characters.
                if (uchar(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    // Exactly large enough: "_x0007_" is seven characters and the terminating zero
                    // makes eight.
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "_x%04X_", unsigned(uchar(c)));
                    out.append(buf);
                } else {
                    out.append(c);
                }
            }
        }
        return *this;
    }
    // Writes the colour as opaque ARGB. The colour's own alpha is dropped, so two colours
    // differing only in alpha end up as the same font or fill in stylesXml().
    Xml& rgb(const QColor& c)
    {
        char buf[12];
        std::snprintf(buf, sizeof buf, "FF%02X%02X%02X", c.red(), c.green(), c.blue());
        out.append(buf);
        return *this;
    }
};

constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace of the r: prefix and, with "/worksheet", "/styles" and the like
// added, as the relationship types.
constexpr const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// "A1"-style reference of a cell (1-based row and column).
void appendRef(Xml& x, int row, int col)
{
    // Three letters are enough, since the last allowed column, 16384, is XFD; columns have passed
    // Impl::cell() before they get here.
    char letters[4];
    int n = 0;
    // Base 26 without a zero digit, hence the c - 1; the last letter comes out first and the next
    // loop reverses them. Column 28 gives B (27 % 26 = 1), then c = 27 / 26 = 1 gives A, so "AB".
    for (int c = col; c > 0; c = (c - 1) / 26) letters[n++] = char('A' + (c - 1) % 26);
    while (n > 0) x.out.append(letters[--n]);
    x << row;
}

// One write to a cell. The kind tells which of number and text counts; keeping the text as an
// index makes the record cheap to copy while a sheet is sorted.
struct Cell {
    int row = 0;
    int col = 0;
    int xf = 0;                      // index into the workbook's cell looks; 0: none
    enum Kind : quint8 { Blank, Number, Text } kind = Blank;
    double number = 0;
    int text = 0;                    // index of a shared text
};

// Both corners belong to the range, and the first is the top left one: Writer::merge() puts them
// in order before storing them.
struct Merge {
    int firstRow, firstCol, lastRow, lastCol;
};

// The maps keep columns and rows ascending, and sheetXml() relies on that: it walks the heights
// once, side by side with the sorted cells.
struct Sheet {
    QString name;
    std::vector<Cell> cells;         // in the order written; a later write of a cell wins
    std::map<int, double> widths;    // column → width in characters
    std::map<int, double> heights;   // row → height in points
    std::vector<Merge> merges;
};

// A column width in characters as the spreadsheet stores it (whole pixels of
// the default font's 7-pixel digits with 5 pixels of padding).
double storedWidth(double characters)
{
    if (characters <= 0) return 0;
    // A width of 10 gives floor(70.5) + 5 = 75 pixels. Below one character the padding shrinks in
    // proportion: 0.5 gives 6 pixels. The two formulas meet at 1, where both give 12.
    const double pixels = characters < 1 ? std::floor(characters * 12 + 0.5) : std::floor(characters * 7 + 0.5) + 5;
    // Cuts the width down to a whole 1/256 of a character: 75 pixels are 2742.86 of them, stored
    // as 2742 / 256 = 10.7109375.
    return std::floor(pixels / 7 * 256) / 256;
}

} // namespace writer_detail
using namespace writer_detail;

struct Writer::Impl {
    QString path;
    bool open = true;
    std::vector<Sheet> sheets;
    // Stays -1 until the first addSheet(). An index rather than a pointer, because adding a sheet
    // can move the elements of the vector.
    int current = -1;
    std::unordered_map<Format, int, FormatHash, FormatSame> formats;   // look → cell look index
    // Points into the formats table, as do the entries of looks. An unordered_map keeps its
    // elements in place when it grows, so the pointers hold as long as no entry is erased.
    const std::pair<const Format, int>* last = nullptr;                  // the look found last
    // Look i stands at looks[i - 1]. Index 0 is the default format, which is kept in no table.
    std::vector<const Format*> looks;                                    // by index from 1
    QHash<QString, int> textIndex;
    std::vector<QString> texts;      // shared texts in order of first use
    // Counts uses, not different texts: three cells saying "Yes" add 3 here and one entry to
    // texts.
    qint64 textCells = 0;
    QString error;

    // Keeps the first reason only, as later failures are often its consequences. Once it is set,
    // close() returns false and writes no package.
    void fail(const QString& why)
    {
        if (error.isEmpty()) error = why;
    }

    // Gives the look index for a format, trying the last look found, then the default format, then
    // the table, and adding a new entry if all three miss. The result is the position of the look
    // in the cellXfs list of stylesXml().
    int format(const Format& f)
    {
        // Cells in a row mostly share their look with the cell before.
        if (last && FormatSame{}(f, last->first)) return last->second;
        if (f == Format{}) return 0;
        if (const auto known = formats.find(f); known != formats.end()) {
            last = &*known;
            return known->second;
        }
        // The index is worked out from looks before the push below, so the first look gets 1 and
        // the next 2; table and list have to grow together.
        last = &*formats.emplace(f, int(looks.size()) + 1).first;
        looks.push_back(&last->first);
        return last->second;
    }

    // Returns the position of the text in the shared texts part, adding it on first use. Cells
    // store this position, so texts must not be reordered or thinned out later.
    int sharedText(const QString& t)
    {
        ++textCells;
        const auto it = textIndex.constFind(t);
        if (it != textIndex.constEnd()) return *it;
        const int i = int(texts.size());
        textIndex.insert(t, i);
        texts.push_back(t);
        return i;
    }

    // The check that each public write makes before it stores anything. It needs a current sheet
    // and a position within the sheet limits, and records an error otherwise.
    bool cell(int row, int col)
    {
        if (current < 0) {
            fail("No sheet to write to");
            return false;
        }
        if (row < 1 || col < 1 || row > kMaxRows || col > kMaxCols) {
            fail(QString("Worksheet row or column index out of range (row %1, column %2)").arg(row).arg(col));
            return false;
        }
        return true;
    }

    // Appends without checking; the caller must have had true from cell(), or current could be -1
    // and index outside sheets.
    void put(int row, int col, int xf, Cell::Kind kind, double number = 0, int text = 0)
    {
        sheets[size_t(current)].cells.push_back(Cell{row, col, xf, kind, number, text});
    }

    void putText(int row, int col, const QString& text, int xf)
    {
        // Empty text leaves a record only when there is a look to show. Written without a format
        // over an earlier cell it therefore changes nothing, while with a format the blank record
        // replaces the earlier value.
        if (text.isEmpty()) {
            if (xf) put(row, col, xf, Cell::Blank);
            return;
        }
        put(row, col, xf, Cell::Text, 0, sharedText(text.left(kMaxCellText)));
    }

    QByteArray sheetXml(Sheet& s, bool selected) const;
    QByteArray stylesXml() const;
    QByteArray sharedTextsXml() const;
    QByteArray workbookXml() const;
    QByteArray contentTypesXml() const;
    QByteArray workbookRelsXml() const;
    bool writePackage();
};

// Builds the XML of one sheet and uses up its cell records on the way: a second call for the same
// sheet would find no cells.
QByteArray Writer::Impl::sheetXml(Sheet& s, bool selected) const
{
    // Rows in order, cells in order within a row; of two writes to a cell the later stands.
    std::stable_sort(s.cells.begin(), s.cells.end(),
                     [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    std::vector<Cell> cells;
    cells.reserve(s.cells.size());
    // After the stable sort, writes to one cell are neighbours in the order they were made, so
    // each replaces the one before. If B2 gets 5 and then 7, only 7 is left, with the look of that
    // second write.
    for (const Cell& c : s.cells) {
        if (!cells.empty() && cells.back().row == c.row && cells.back().col == c.col) cells.back() = c;
        else cells.push_back(c);
    }
    // Swapping with an empty vector really frees the memory, which clear() would not, before the
    // XML buffer is allocated.
    std::vector<Cell>().swap(s.cells);

    Xml x;
    x.out.reserve(qsizetype(cells.size()) * 40 + 1024);
    x << kXmlHead << "<worksheet xmlns=\"" << kMainNs << "\" xmlns:r=\"" << kRelNs << "\">";
    int minRow = 0, maxRow = 0, minCol = 0, maxCol = 0;
    for (const Cell& c : cells) {
        // A minRow of 0 means no cell seen yet. The first cell has the lowest row because of the
        // sort, but the lowest column can come in any row, so it is compared for each cell.
        if (!minRow) minRow = c.row, minCol = c.col;
        maxRow = std::max(maxRow, c.row);
        minCol = std::min(minCol, c.col);
        maxCol = std::max(maxCol, c.col);
    }
    x << "<dimension ref=\"";
    // A sheet without cells is given as "A1", a single cell as "B2", and cells in B2 and D5 as
    // "B2:D5".
    if (!minRow) {
        x << "A1";
    } else {
        appendRef(x, minRow, minCol);
        if (minRow != maxRow || minCol != maxCol) {
            x << ":";
            appendRef(x, maxRow, maxCol);
        }
    }
    x << "\"/><sheetViews><sheetView " << (selected ? "tabSelected=\"1\" " : "")
      << "workbookViewId=\"0\"/></sheetViews><sheetFormatPr defaultRowHeight=\"15\"/>";
    // The element is left out when no width is set, because the format requires at least one col
    // inside cols; mergeCells below is handled alike.
    if (!s.widths.empty()) {
        x << "<cols>";
        for (const auto& [col, w] : s.widths) {
            x << "<col min=\"" << col << "\" max=\"" << col << "\" width=\"";
            x.number(storedWidth(w)) << "\" customWidth=\"1\"/>";
        }
        x << "</cols>";
    }
    x << "<sheetData>";
    // A single cursor over the heights, shared by the two lambdas below. It only moves forward, so
    // rows have to be opened in ascending order.
    auto height = s.heights.cbegin();
    auto openRow = [&](int row) {
        x << "<row r=\"" << row << "\"";
        if (height != s.heights.cend() && height->first == row) {
            x << " ht=\"";
            x.number(height->second) << "\" customHeight=\"1\"";
            ++height;
        }
        x << ">";
    };
    // Rows given a height but no cells come in their place among the others.
    auto rowsOnlySized = [&](int before) {
        // openRow() moves the cursor past the row it writes, and that is what ends this loop.
        while (height != s.heights.cend() && height->first < before) {
            openRow(height->first);
            x << "</row>";
        }
    };
    int row = 0;
    for (const Cell& c : cells) {
        // Row 0 means that none is open yet. Sized rows before this one must be written first,
        // both for the order and so that the cursor stands at this row's own height. With heights
        // for rows 2 and 5 and cells in row 5, row 2 comes out empty and row 5 then takes its
        // height.
        if (c.row != row) {
            if (row) x << "</row>";
            rowsOnlySized(c.row);
            row = c.row;
            openRow(row);
        }
        x << "<c r=\"";
        appendRef(x, c.row, c.col);
        x << "\"";
        if (c.xf) x << " s=\"" << c.xf << "\"";
        switch (c.kind) {
        case Cell::Blank: x << "/>"; break;
        case Cell::Number:
            x << "><v>";
            x.number(c.number) << "</v></c>";
            break;
        // With t="s" the value is not the text but its index in the shared texts part.
        case Cell::Text: x << " t=\"s\"><v>" << c.text << "</v></c>"; break;
        }
    }
    if (row) x << "</row>";
    // Writes the sized rows below the last cell; the + 1 lets the very last row of a sheet through
    // as well.
    rowsOnlySized(kMaxRows + 1);
    x << "</sheetData>";
    if (!s.merges.empty()) {
        x << "<mergeCells count=\"" << qint64(s.merges.size()) << "\">";
        for (const Merge& m : s.merges) {
            x << "<mergeCell ref=\"";
            appendRef(x, m.firstRow, m.firstCol);
            x << ":";
            appendRef(x, m.lastRow, m.lastCol);
            x << "\"/>";
        }
        x << "</mergeCells>";
    }
    x << "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"
         "</worksheet>";
    return x.out;
}

// Writes the looks as cell formats in index order, after collecting the fonts, fills and number
// formats they refer to. Each id is a position in its list, so the order of first use decides the
// numbers.
QByteArray Writer::Impl::stylesXml() const
{
    // The parts of the looks, each kept once: number formats (the spreadsheet's
    // own for the common ones, others numbered from 164 on), fonts, fills and borders.
    QHash<QString, int> numFmts;
    QStringList numFmtCodes;
    static const QHash<QString, int> builtIn = {{"General", 0}, {"0", 1},  {"0.00", 2},  {"#,##0", 3},
                                                {"#,##0.00", 4}, {"0%", 9}, {"0.00%", 10}};
    auto numFmtId = [&](const QString& code) {
        // An empty code is the general format and shares its id 0.
        if (code.isEmpty()) return 0;
        if (const auto b = builtIn.constFind(code); b != builtIn.constEnd()) return *b;
        auto it = numFmts.constFind(code);
        if (it == numFmts.constEnd()) {
            // The first code without a built-in id gets 164, the next 165. The numFmts loop
            // further down counts the same way from the list position.
            it = numFmts.insert(code, 164 + int(numFmtCodes.size()));
            numFmtCodes << code;
        }
        return *it;
    };
    // The lists are gathered in buffers of their own because they stand before the cell formats in
    // the part, yet their contents and counts are known only after all looks have been visited.
    Xml fonts, fills;
    QHash<QByteArray, int> fontIds, fillIds;
    // The finished XML is the key, so formats that come out the same share a font: a size of 0 or
    // less is written as 11 and matches an explicit 11.
    auto fontId = [&](const Format& f) {
        Xml one;
        one << "<font>";
        if (f.bold) one << "<b/>";
        if (f.italic) one << "<i/>";
        if (f.underline) one << "<u/>";
        one << "<sz val=\"";
        one.number(f.fontSize > 0 ? f.fontSize : 11) << "\"/>";
        if (f.fontColor.isValid()) {
            one << "<color rgb=\"";
            one.rgb(f.fontColor) << "\"/>";
        }
        one << "<name val=\"";
        one.text(f.fontName.isEmpty() ? QStringLiteral("Calibri") : f.fontName) << "\"/><family val=\"2\"/></font>";
        auto it = fontIds.constFind(one.out);
        if (it == fontIds.constEnd()) {
            it = fontIds.insert(one.out, int(fontIds.size()));
            fonts << one.out;
        }
        return *it;
    };
    auto fillId = [&](const QColor& background) {
        if (!background.isValid()) return 0;
        Xml one;
        one << "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"";
        one.rgb(background) << "\"/><bgColor indexed=\"64\"/></patternFill></fill>";
        auto it = fillIds.constFind(one.out);
        if (it == fillIds.constEnd()) {
            // Ids start at 2 because the spreadsheet reserves fills 0 and 1 for "none" and
            // "gray125", which are written ahead of these.
            it = fillIds.insert(one.out, 2 + int(fillIds.size()));
            fills << one.out;
        }
        return *it;
    };
    // Has to come before the looks, so that the default font gets id 0, the one named by the
    // default cell format and the base style.
    fontId(Format{});
    Xml xfs;
    xfs << "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
    // The order of looks is the order of the indexes stored in the cells; with the default format
    // written first, looks[0] becomes cell format 1.
    for (const Format* look : looks) {
        const Format& f = *look;
        const int num = numFmtId(f.numFormat), font = fontId(f), fill = fillId(f.background);
        // The numbers are positions in the fixed list of three borders below: none, a thin box, a
        // thin top line. The box wins when both flags are set.
        const int border = f.border ? 1 : f.borderTop ? 2 : 0;
        xfs << "<xf numFmtId=\"" << num << "\" fontId=\"" << font << "\" fillId=\"" << fill << "\" borderId=\""
            << border << "\" xfId=\"0\"";
        if (num) xfs << " applyNumberFormat=\"1\"";
        if (font) xfs << " applyFont=\"1\"";
        if (fill) xfs << " applyFill=\"1\"";
        if (border) xfs << " applyBorder=\"1\"";
        // Indexed by the value of align, so the entries must follow the order of that enumeration,
        // and a new alignment needs an entry here. The null entry is the general alignment, which
        // is written as no attribute.
        static const char* const horizontal[] = {nullptr, "left", "center", "right", "centerContinuous", "fill"};
        const char* h = horizontal[int(f.align)];
        if (h || f.vcenter || f.wrap) {
            xfs << " applyAlignment=\"1\"><alignment";
            if (h) xfs << " horizontal=\"" << h << "\"";
            if (f.vcenter) xfs << " vertical=\"center\"";
            if (f.wrap) xfs << " wrapText=\"1\"";
            xfs << "/></xf>";
        } else {
            xfs << "/>";
        }
    }

    Xml x;
    x << kXmlHead << "<styleSheet xmlns=\"" << kMainNs << "\">";
    if (!numFmtCodes.isEmpty()) {
        x << "<numFmts count=\"" << int(numFmtCodes.size()) << "\">";
        for (int i = 0; i < numFmtCodes.size(); ++i) {
            x << "<numFmt numFmtId=\"" << 164 + i << "\" formatCode=\"";
            x.text(numFmtCodes.at(i)) << "\"/>";
        }
        x << "</numFmts>";
    }
    x << "<fonts count=\"" << int(fontIds.size()) << "\">" << fonts.out << "</fonts>";
    x << "<fills count=\"" << 2 + int(fillIds.size())
      << "\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/></fill>"
      << fills.out << "</fills>";
    x << "<borders count=\"3\"><border><left/><right/><top/><bottom/><diagonal/></border>"
         "<border><left style=\"thin\"><color auto=\"1\"/></left><right style=\"thin\"><color auto=\"1\"/></right>"
         "<top style=\"thin\"><color auto=\"1\"/></top><bottom style=\"thin\"><color auto=\"1\"/></bottom><diagonal/>"
         "</border><border><left/><right/><top style=\"thin\"><color auto=\"1\"/></top><bottom/><diagonal/></border>"
         "</borders>";
    x << "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    x << "<cellXfs count=\"" << int(looks.size()) + 1 << "\">" << xfs.out << "</cellXfs>";
    x << "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
         "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
    return x.out;
}

QByteArray Writer::Impl::sharedTextsXml() const
{
    Xml x;
    x << kXmlHead << "<sst xmlns=\"" << kMainNs << "\" count=\"" << textCells << "\" uniqueCount=\""
      << qint64(texts.size()) << "\">";
    for (const QString& t : texts) {
        // Spaces at either end are kept only when the text says so.
        const bool keepSpaces = t.front().isSpace() || t.back().isSpace();
        x << (keepSpaces ? "<si><t xml:space=\"preserve\">" : "<si><t>");
        x.text(t) << "</t></si>";
    }
    x << "</sst>";
    return x.out;
}

// Lists the sheets in the order they were added. Sheet i gets the id rId followed by i + 1, which
// workbookRelsXml() must resolve to the same sheet's part.
QByteArray Writer::Impl::workbookXml() const
{
    Xml x;
    x << kXmlHead << "<workbook xmlns=\"" << kMainNs << "\" xmlns:r=\"" << kRelNs
      << "\"><bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
    for (size_t i = 0; i < sheets.size(); ++i) {
        x << "<sheet name=\"";
        x.text(sheets[i].name) << "\" sheetId=\"" << qint64(i + 1) << "\" r:id=\"rId" << qint64(i + 1) << "\"/>";
    }
    x << "</sheets></workbook>";
    return x.out;
}

// Names the type of each part. The part names have to agree with those under which writePackage()
// stores them.
QByteArray Writer::Impl::contentTypesXml() const
{
    Xml x;
    x << kXmlHead
      << "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (size_t i = 0; i < sheets.size(); ++i)
        x << "<Override PartName=\"/xl/worksheets/sheet" << qint64(i + 1)
          << ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    x << "<Override PartName=\"/xl/styles.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
         "<Override PartName=\"/xl/sharedStrings.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>";
    return x.out;
}

// Sheets take the first ids, then styles, then shared texts: with three sheets these are rId1 to
// rId3, rId4 and rId5.
QByteArray Writer::Impl::workbookRelsXml() const
{
    Xml x;
    x << kXmlHead << "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    const qint64 n = qint64(sheets.size());
    for (qint64 i = 1; i <= n; ++i)
        x << "<Relationship Id=\"rId" << i << "\" Type=\"" << kRelNs << "/worksheet\" Target=\"worksheets/sheet" << i
          << ".xml\"/>";
    x << "<Relationship Id=\"rId" << n + 1 << "\" Type=\"" << kRelNs << "/styles\" Target=\"styles.xml\"/>";
    x << "<Relationship Id=\"rId" << n + 2 << "\" Type=\"" << kRelNs
      << "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
    return x.out;
}

// Writes the package: each part is made once, in memory, and packed once.
bool Writer::Impl::writePackage()
{
    std::vector<std::pair<QByteArray, QByteArray>> parts;   // name, content; alive until the archive is closed
    // Six parts come on top of the sheets: content types, two relationship parts, workbook, styles
    // and shared texts.
    parts.reserve(sheets.size() + 6);
    parts.emplace_back("[Content_Types].xml", contentTypesXml());
    parts.emplace_back("_rels/.rels",
                       QByteArray(kXmlHead) +
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" + kRelNs +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    parts.emplace_back("xl/workbook.xml", workbookXml());
    parts.emplace_back("xl/_rels/workbook.xml.rels", workbookRelsXml());
    for (size_t i = 0; i < sheets.size(); ++i)
        parts.emplace_back("xl/worksheets/sheet" + QByteArray::number(qint64(i + 1)) + ".xml",
                           sheetXml(sheets[i], i == 0));
    parts.emplace_back("xl/styles.xml", stylesXml());
    parts.emplace_back("xl/sharedStrings.xml", sharedTextsXml());

    int err = 0;
    // Truncating makes libzip ignore what an existing file holds. The output is written only by
    // zip_close(), so giving up before that leaves the file on disk as it was.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return false;
    for (const auto& [name, content] : parts) {
        // The final 0 tells libzip not to free the buffer, which stays with parts. libzip reads it
        // only in zip_close().
        zip_source_t* src = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t at = src ? zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (at < 0) {
            // Once a part is added, its source belongs to the archive; only a source that could
            // not be added has to be freed here.
            if (src) zip_source_free(src);
            zip_discard(z);
            return false;
        }
        zip_set_file_compression(z, zip_uint64_t(at), ZIP_CM_DEFLATE, kDeflateLevel);
    }
    if (zip_close(z) == 0) return true;
    // A failed zip_close() leaves the archive open, so it still has to be discarded to release it.
    zip_discard(z);
    return false;
}

// Only remembers the path; no file is created before close().
Writer::Writer(const QString& path) : d(std::make_unique<Impl>())
{
    d->path = path;
}

Writer::~Writer()
{
    // A writer never closed by its owner writes its file here, but the result is lost; call
    // close() to learn whether it worked.
    if (d->open) close();
}

// Makes a name the spreadsheet accepts: forbidden characters become "-", apostrophes at either end
// go and the length is limited to 31. "'Q1/Q2'" becomes "Q1-Q2". The result can be empty, which
// addSheet() deals with.
QString Writer::legalSheetName(const QString& name)
{
    QString n = name;
    static const QString bad = "[]:*?/\\";
    for (QChar& c : n)
        if (bad.contains(c)) c = '-';
    while (n.startsWith('\'')) n.remove(0, 1);
    // The cut comes before the trailing apostrophes are removed, since it can bring one to the
    // end.
    n = n.left(kMaxSheetName);
    while (n.endsWith('\'')) n.chop(1);
    return n;
}

bool Writer::addSheet(const QString& name)
{
    if (!d->open) return false;
    QString n = legalSheetName(name);
    if (n.trimmed().isEmpty()) n = QString("Sheet%1").arg(d->sheets.size() + 1);
    // Spreadsheets treat "Sales" and "SALES" as the same sheet name, so case is ignored.
    auto taken = [this](const QString& s) {
        for (const Sheet& x : d->sheets)
            if (x.name.compare(s, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    for (int i = 2; taken(n); ++i) {
        const QString suffix = QString(" (%1)").arg(i);
        // Starts again from the given name each time, so suffixes do not pile up: "Sales", "Sales
        // (2)", "Sales (3)". The name is shortened to make room, to 27 characters for a suffix of
        // four.
        n = legalSheetName(name).left(kMaxSheetName - int(suffix.size())) + suffix;
    }
    d->sheets.push_back(Sheet{n, {}, {}, {}, {}});
    d->current = int(d->sheets.size()) - 1;
    return true;
}

int Writer::sheetCount() const { return int(d->sheets.size()); }
QString Writer::sheetName(int index) const
{
    return index >= 0 && index < int(d->sheets.size()) ? d->sheets[size_t(index)].name : QString();
}

// An index out of range is ignored without an error, and writing goes on in the sheet that was
// current.
void Writer::setCurrentSheet(int index)
{
    if (index >= 0 && index < int(d->sheets.size())) d->current = index;
}

void Writer::write(int row, int col, const QString& text, const Format& f)
{
    // The check comes before format() and sharedText(), so a refused write adds nothing to the
    // shared tables.
    if (!d->cell(row, col)) return;
    d->putText(row, col, text, d->format(f));
}

void Writer::writeNumber(int row, int col, double value, const Format& f)
{
    if (!d->cell(row, col)) return;
    // A sheet holds no "not a number" or infinity: such a cell stays empty.
    const int xf = d->format(f);
    if (std::isfinite(value)) d->put(row, col, xf, Cell::Number, value);
    else if (xf) d->put(row, col, xf, Cell::Blank);
}

void Writer::writeValue(int row, int col, const QString& text, const Format& f)
{
    // The number is read from the trimmed text, but text that is no plain number is written with
    // its spaces. " 12.5 " becomes the number 12.5, "007" remains text.
    if (isPlainNumber(text)) writeNumber(row, col, text.trimmed().toDouble(), f);
    else write(row, col, text, f);
}

void Writer::writeDate(int row, int col, const QDate& date, const Format& f)
{
    // An invalid date leaves a blank cell in the caller's look, or no cell at all if that is the
    // default one.
    if (!date.isValid()) {
        write(row, col, QString(), f);
        return;
    }
    if (!d->cell(row, col)) return;
    Format df = f;
    // A date is stored as a plain number, so without a date format the cell would show the serial;
    // a format chosen by the caller is kept.
    if (df.numFormat.isEmpty()) df.numFormat = "dd/mm/yyyy";
    // Day 1 is 1-Jan-1900; from March 1900 on one more for the spreadsheet's false 29-Feb-1900.
    qint64 serial = QDate(1899, 12, 31).daysTo(date);
    // 28-Feb-1900 is day 59. The next real day, 1-Mar-1900, would be 60 but becomes 61, since the
    // spreadsheet counts 60 as the 29th.
    if (date >= QDate(1900, 3, 1)) ++serial;
    d->put(row, col, d->format(df), Cell::Number, double(serial));
}

void Writer::merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, const Format& f)
{
    // Both corners are checked before anything is stored, so a bad range leaves no part of itself
    // behind.
    if (!d->cell(firstRow, firstCol) || !d->cell(lastRow, lastCol)) return;
    // A range of one cell is no merge to the spreadsheet, so it is written as an ordinary cell.
    if (firstRow == lastRow && firstCol == lastCol) {
        write(firstRow, firstCol, text, f);
        return;
    }
    if (firstRow > lastRow) std::swap(firstRow, lastRow);
    if (firstCol > lastCol) std::swap(firstCol, lastCol);
    // The text in the first cell, the look on every cell of the range.
    const int xf = d->format(f);
    for (int r = firstRow; r <= lastRow; ++r)
        for (int c = firstCol; c <= lastCol; ++c) {
            // Merging A1 to C1 with a look stores the text in A1 and blanks in B1 and C1, which
            // also replace anything written there before. With the default look only the first
            // cell is recorded.
            if (r == firstRow && c == firstCol) d->putText(r, c, text, xf);
            else if (xf) d->put(r, c, xf, Cell::Blank);
        }
    d->sheets[size_t(d->current)].merges.push_back(Merge{firstRow, firstCol, lastRow, lastCol});
}

void Writer::setColumnWidth(int col, double characters)
{
    // Row 1 is always valid, so this tests just the column and that a sheet exists; setRowHeight()
    // does the same with column 1.
    if (!d->cell(1, col)) return;
    d->sheets[size_t(d->current)].widths[col] = characters;
}

void Writer::setRowHeight(int row, double points)
{
    if (!d->cell(row, 1)) return;
    d->sheets[size_t(d->current)].heights[row] = points;
}

bool Writer::close()
{
    if (!d->open) return false;
    // A workbook needs at least one sheet. This must happen while the writer is still open,
    // because addSheet() refuses afterwards.
    if (d->sheets.empty()) addSheet();
    // Cleared before the package is written, so that a failed attempt is not repeated by the
    // destructor; by then the sheets may have given up their cells.
    d->open = false;
    if (d->error.isEmpty() && !d->writePackage())
        d->error = QStringLiteral("The workbook %1 could not be written.").arg(d->path);
    // False if any earlier write was refused, even though the rest went well. A further call also
    // returns false, whatever the first one achieved.
    return d->error.isEmpty();
}

QString Writer::errorText() const { return d->error; }
QString Writer::path() const { return d->path; }

} // namespace xlsx
