/*
 * Lays out the VAT return form in memory as a grid of cells and writes it to one workbook sheet in
 * a single pass. writeForm10() calls the head, the sections, the tax block and the tail in that
 * order; the head stands on fixed rows, while the later parts start from the row the part before
 * them returned, so a longer grid pushes down what follows. Values, looks, merges and row heights
 * gather in a shared Sheet, whose write() turns each distinct look into one workbook format. A
 * failure anywhere ends in an error text and the removal of the file.
 */
#include "returns/Form10Workbook.h"

#include "core/Numbers.h"
#include "core/ui/XlsxWriter.h"

#include <QFile>
#include <QMap>
#include <QRect>
#include <algorithm>
#include <unordered_map>
#include <vector>

namespace returns::vat {

namespace {

const QString kFont = QStringLiteral("Times New Roman");
// Negative amounts appear red in brackets; the "_)" leaves the width of a bracket after positive
// ones, so the decimals line up.
const QString kMoneyFormat = QStringLiteral("#,##0.00_);[Red](#,##0.00)");

// How a cell looks, kept small: the sheet has a quarter of a million cells, and
// only a handful of distinct looks.
struct Style {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool wrap = false;
    bool border = false;
    bool borderTop = false;
    bool vcenter = false;
    bool times = false;   // "Times New Roman"
    bool money = false;   // the amount format
    xlsx::Align align = xlsx::Align::General;
    double fontSize = 0;

    // One number per look, for the look-up of its workbook format.
    quint64 key() const
    {
        // Bits 0 to 8 hold the flags, the alignment starts at bit 9 and the font size at bit 16. A
        // new field needs bits of its own here, or two different looks would share one format; the
        // alignment values must stay below 128 to keep clear of the size.
        quint64 k = quint64(bold) | quint64(italic) << 1 | quint64(underline) << 2 | quint64(wrap) << 3 |
                    quint64(border) << 4 | quint64(borderTop) << 5 | quint64(vcenter) << 6 | quint64(times) << 7 |
                    quint64(money) << 8 | quint64(align) << 9;
        // The size is stored in hundredths: 14.5 becomes 1450.
        return k | quint64(qRound64(fontSize * 100)) << 16;   // sizes have at most two decimals
    }
    // The font name and number format are filled in only when their flag is set; otherwise the
    // defaults of xlsx::Format remain.
    xlsx::Format format() const
    {
        xlsx::Format f;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        f.wrap = wrap;
        f.border = border;
        f.borderTop = borderTop;
        f.vcenter = vcenter;
        f.align = align;
        f.fontSize = fontSize;
        if (times) f.fontName = kFont;
        if (money) f.numFormat = kMoneyFormat;
        return f;
    }
};

// The sheet is laid out here first, cell by cell, and written in one go: cells
// are styled after their values are set, as the form's layout asks.
class Sheet {
public:
    struct C {
        enum class Kind : quint8 { None, Text, Number };
        // None means that no value was set; the cell may still carry a look in f.
        Kind kind = Kind::None;
        double number = 0;
        QString text;
        Style f;
    };

    // Grows the sheet as needed, so even asking for a cell creates it. Indices must not be
    // negative, and the reference must not be kept across another at(), which may widen the row
    // and move its cells.
    C& at(int r, int c)
    {
        if (r >= int(m_rows.size())) m_rows.resize(size_t(r) + 1);
        std::vector<C>& row = m_rows[size_t(r)];
        // A row gets at least kWidth cells at its first use, so the form's columns 1 to 9 need no
        // second growth.
        if (c >= int(row.size())) row.resize(size_t(std::max(c + 1, kWidth)));
        return row[size_t(c)];
    }
    void reserveRows(int rows) { m_rows.reserve(size_t(rows)); }
    void set(int r, int c, const QString& v) { setText(at(r, c), v); }
    void set(int r, int c, const char* v) { setText(at(r, c), QString::fromUtf8(v)); }
    // The type of the value picks the kind of cell: a double makes a number, the two overloads
    // above make text.
    void set(int r, int c, double v) { setNumber(at(r, c), v); }
    static void setText(C& cell, const QString& v)
    {
        cell.kind = C::Kind::Text;
        cell.text = v;
    }
    static void setNumber(C& cell, double v)
    {
        cell.kind = C::Kind::Number;
        cell.number = v;
        cell.text.clear();
    }
    // Columns are x and rows are y. A QRect made from two corner points includes both, so write()
    // gets back exactly the same last row and column.
    void merge(int r1, int c1, int r2, int c2) { m_merges << QRect(QPoint(c1, r1), QPoint(c2, r2)); }
    void height(int r, double points) { m_heights[r] = points; }
    // Both ends of the range are included. Only what fn changes is altered, so several calls can
    // build up one look.
    template <typename Fn>
    void style(int r1, int c1, int r2, int c2, Fn fn)
    {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) fn(at(r, c).f);
    }
    void font(int r1, int c1, int r2, int c2, double size, bool bold, bool italic = false)
    {
        // Bold, italic and underline are overwritten, not added to, so the last font() on a cell
        // decides them; alignment, wrapping and borders stay as they were.
        style(r1, c1, r2, c2, [&](Style& f) {
            f.times = true;
            f.fontSize = size;
            f.bold = bold;
            f.italic = italic;
            f.underline = false;
        });
    }
    // Thin lines on the outer edges and every inside line of the range.
    void borders(int r1, int c1, int r2, int c2)
    {
        style(r1, c1, r2, c2, [](Style& f) { f.border = true; });
    }
    // A merged range, centred both ways, with text in its top-left cell.
    void mergeCentred(int r1, int c1, int r2, int c2, const QString& text)
    {
        merge(r1, c1, r2, c2);
        style(r1, c1, r2, c2, [](Style& f) {
            f.align = xlsx::Align::Center;
            f.vcenter = true;
        });
        set(r1, c1, text);
    }
    // A merged range, vertically centred, with text.
    void mergeText(int r1, int c1, int r2, int c2, const QString& text)
    {
        merge(r1, c1, r2, c2);
        style(r1, c1, r2, c2, [](Style& f) { f.vcenter = true; });
        set(r1, c1, text);
    }
    // A heading across the full width of the form, columns 1 to 9, in bold 10 point.
    void title(int r, const QString& text)
    {
        mergeCentred(r, 1, r, 9, text);
        font(r, 1, r, 9, 10, true);
    }

    bool write(xlsx::Writer& w)
    {
        // Merged ranges are declared first, with an empty text and the look of their top-left
        // cell; the loop below then writes the real content, top-left cells included.
        for (const QRect& m : m_merges)
            w.merge(m.top(), m.left(), m.bottom(), m.right(), QString(), format(cell(m.top(), m.left()).f));
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const std::vector<C>& row = m_rows[size_t(r)];
            for (int c = 0; c < int(row.size()); ++c) {
                const C& cell = row[size_t(c)];
                switch (cell.kind) {
                case C::Kind::Number: w.writeNumber(r, c, cell.number, format(cell.f)); break;
                case C::Kind::Text: w.write(r, c, cell.text, format(cell.f)); break;
                case C::Kind::None:
                    // A cell only styled is written blank with its look.
                    if (cell.f.key() != kPlain) w.write(r, c, QString(), format(cell.f));
                    break;
                }
            }
        }
        for (auto it = m_heights.cbegin(); it != m_heights.cend(); ++it) w.setRowHeight(it.key(), it.value());
        // Success is judged once, at the end, by whether the writer holds an error text.
        return w.errorText().isEmpty();
    }

private:
    // Columns 0 to 9; column 0 stays unused, as the form begins at column 1.
    static constexpr int kWidth = 10;
    // Computed from a default Style instead of written as 0, so it holds whatever number
    // Align::General has.
    static inline const quint64 kPlain = Style{}.key();

    // Unlike at(), this never grows the sheet: a position outside it gives a default cell.
    C cell(int r, int c) const
    {
        if (r < int(m_rows.size()) && c < int(m_rows[size_t(r)].size())) return m_rows[size_t(r)][size_t(c)];
        return {};
    }
    // Neighbouring cells often share a look, so the last format is tried before the map. m_last is
    // tested too, because the initial m_lastKey of 0 could equal a real key.
    const xlsx::Format& format(const Style& s)
    {
        const quint64 k = s.key();
        if (k == m_lastKey && m_last) return *m_last;
        auto it = m_formats.find(k);
        if (it == m_formats.end()) it = m_formats.emplace(k, s.format()).first;
        m_lastKey = k;
        m_last = &it->second;
        return it->second;
    }

    std::vector<std::vector<C>> m_rows;
    QVector<QRect> m_merges;
    QMap<int, double> m_heights;
    // m_last points into this map. That works because unordered_map leaves its elements in place
    // when it grows; a container that moves them would leave the pointer dangling.
    std::unordered_map<quint64, xlsx::Format> m_formats;
    quint64 m_lastKey = 0;
    const xlsx::Format* m_last = nullptr;
};

// The number of a plain decimal text ("1050", "-12.5", "3.25"), as the text
// would read; false for anything else. Such a number is exact when its digits
// fit a double's integer range: one correctly rounded division.
bool plainDecimal(const QString& t, double* value)
{
    const QChar* p = t.constData();
    const QChar* const end = p + t.size();
    const bool negative = p != end && *p == u'-';
    if (negative) ++p;
    qint64 digits = 0;
    // decimals is -1 until a point is seen, then counts the digits after it. "-12.5" gives digits
    // 125 and decimals 1, so 125 / 10 = 12.5, negated at the end.
    int count = 0, decimals = -1;
    for (; p != end; ++p) {
        const char16_t u = p->unicode();
        if (u >= u'0' && u <= u'9') {
            // Fifteen digits always fit a double exactly. The limit also keeps decimals within the
            // kTens table, whose last index is 15.
            if (++count > 15) return false;
            digits = digits * 10 + (u - u'0');
            if (decimals >= 0) ++decimals;
        } else if (u == u'.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Refuses texts without digits, a trailing point as in "5." and a negative zero; amount() then
    // tries its slower way. ".5" is accepted.
    if (count == 0 || decimals == 0 || (negative && digits == 0)) return false;
    static constexpr double kTens[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const double v = double(digits) / kTens[std::max(decimals, 0)];
    *value = negative ? -v : v;
    return true;
}

// False for a text that cannot be a number: a number text holds only digits,
// signs, the point, the exponent, the letters of "inf" and "nan" and blanks.
// Most texts of the form (commodity names) are told apart by this alone.
bool mayBeNumber(const QString& t)
{
    // True means only "perhaps": "-" or "e" pass as well, and amount() settles it by converting. A
    // comma is not in the list, so "1,050" remains text.
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'+' || u == u'-' || u == 0x2212) continue;
        if (u < 0x80) {
            // Setting bit 0x20 turns a capital letter into its small one, so "E" and "e" are
            // treated alike.
            switch (u | 0x20) {
            case u'e': case u'i': case u'n': case u'f': case u'a': continue;
            default: break;
            }
        }
        if (c.isSpace()) continue;
        return false;
    }
    return true;
}

// A grid cell's text (trimmed) written as a number: its value formatted "#0.00".
bool amount(const QString& t, double* value)
{
    if (t.isEmpty() || !mayBeNumber(t)) return false;
    // Most cells hold at most two decimals already; their "#0.00" form is the
    // same number.
    const qsizetype dot = t.indexOf(u'.');
    // The length from the point to the end includes the point itself: "3.25" gives 3 and is taken
    // here, "3.255" gives 4 and goes on to be rounded.
    if ((dot < 0 || t.size() - dot <= 3) && plainDecimal(t, value)) return true;
    bool ok = false;
    // Longer fractions and exponent forms arrive here. They are rounded by way of their
    // two-decimal text, so the cell holds the rounded value and not just a rounded display.
    const double v = t.toDouble(&ok);
    if (!ok) return false;
    *value = Numbers::Val(Numbers::Format(v, "#0.00"));
    return true;
}

// Every cell of a grid from sheet row `row`; returns the row after the last.
int FormatExcelCells(Sheet& s, const Grid& g, int row)
{
    // Only saves reallocations, with 100 rows to spare for the parts below the grid; at() still
    // grows the sheet beyond that.
    s.reserveRows(row + g.rowCount() + 100);
    for (int i = 0; i < g.rowCount(); ++i, ++row) {
        for (int j = 0; j < g.colCount(); ++j) {
            const Cell& cell = g.rows.at(i).at(j);
            // Grid column 0 goes to sheet column 1. The reference stays good for this pass, as no
            // other cell is asked for meanwhile.
            Sheet::C& out = s.at(row, j + 1);
            switch (cell.align) {
            // With general alignment a text stands left, but a cell turned into a number stands
            // right.
            case CellAlign::Left: out.f.align = xlsx::Align::General; break;
            case CellAlign::Center: out.f.align = xlsx::Align::Center; break;
            case CellAlign::Right: out.f.align = xlsx::Align::Right; break;
            // A grid cell of general alignment stays general: "fill" would
            // repeat a short text across its cell ("Sub totalSub total").
            case CellAlign::General: out.f.align = xlsx::Align::General; break;
            }
            // Vertical centring and borders are not touched here, so callers may set them before
            // or after the grid is filled. Alignment, bold, italic, underline and wrapping always
            // come from this function.
            out.f.bold = cell.bold;
            out.f.italic = out.f.underline = false;
            out.f.wrap = true;
            const QString text = cell.text.trimmed();
            double v = 0;
            // The decision rests on the text alone, not on the column: a plain "1" in any column
            // becomes a number shown as 1.00.
            if (amount(text, &v)) {
                Sheet::setNumber(out, v);
                out.f.money = true;
            } else {
                Sheet::setText(out, text);
            }
        }
    }
    return row;
}

// Leaves out the first three characters of the caption, since writeTax() puts the row's number in
// a cell of its own. A caption of three characters or fewer gives an empty text.
QString label(const Grid& tax, int row) { return tax.text(row, 0).mid(3); }

void writeHead(Sheet& s, const Form10& f)
{
    // Looks up a box's text by its name; a name that is not in the map gives an empty text.
    const auto box = [&](const char* name) { return f.boxes.value(QString::fromLatin1(name)); };
    s.mergeCentred(2, 1, 2, 9, "THE KERALA VALUE ADDED TAX RULES, 2005");
    s.font(2, 1, 2, 9, 10, true);
    s.mergeCentred(4, 1, 9, 3, "VAT OFFICE ADDRESS : " + box("txtVatofficeAdd"));
    s.mergeCentred(4, 7, 9, 9, "HELP LINE : " + box("txtHelpline"));
    s.mergeCentred(4, 4, 4, 6, "FORM No. 10");
    s.font(4, 4, 4, 6, 14.5, true, true);
    s.mergeCentred(6, 4, 6, 6, "Return");
    s.font(6, 4, 6, 6, 14.5, true);
    s.mergeCentred(7, 4, 7, 6, "[for VAT Dealer]");
    s.font(7, 4, 7, 6, 12, false);
    s.mergeCentred(9, 4, 9, 6, "(See Rule 22 (1))");
    s.font(9, 4, 9, 6, 11.5, false, true);
    s.title(11, "2. DEALER DETAILS");

    s.font(13, 1, 17, 9, 10, true);
    s.borders(13, 1, 17, 9);
    // Each row becomes four merged cells: caption, value, caption, value. The texts below must go
    // to columns 1, 4, 6 and 8, the left ends of these ranges, because a merged cell shows only
    // its first one.
    for (int r = 13; r <= 17; ++r)
        for (const auto& [c1, c2] : {std::pair{1, 3}, {4, 5}, {6, 7}, {8, 9}}) {
            s.merge(r, c1, r, c2);
            s.style(r, c1, r, c2, [](Style& x) { x.vcenter = true; });
        }
    const auto wrapA = [&](int r) { s.at(r, 1).f.wrap = true; };
    s.set(13, 1, "Name of the dealer");
    s.set(13, 4, box("txtDealerName"));
    s.set(13, 6, "Date");
    s.set(13, 8, box("txtDate"));
    // Excel does not fit row heights to merged cells, so the rows with long wrapped captions, 14
    // and 17, get fixed heights.
    s.height(14, 25);
    wrapA(14);
    s.set(14, 1, "Address of the dealer (Principal place of Business)");
    s.set(14, 4, box("txtDealerAdd"));
    s.set(14, 6, "TIN");
    s.set(14, 8, box("txtTIN"));
    s.set(15, 1, "Details of Branch");
    s.set(15, 4, box("txtBranchDetail"));
    s.set(15, 6, "CST R.C.No");
    s.set(15, 8, box("txtCSTNo"));
    s.set(16, 1, QString::fromUtf8("Ph\u2026..Fax\u2026Email\u2026\u2026..Website.."));
    s.set(16, 4, box("txtPhone"));
    s.height(17, 50);
    wrapA(17);
    s.set(17, 1, QString::fromUtf8("Return furnished for Principal Place of business OR Branch/ es at \u2026\u2026 "
                                   "(Strike out whatever Is not applicable)"));
    s.set(17, 4, box("txtPrincipalPlace"));

    s.borders(19, 6, 20, 9);
    for (int r = 19; r <= 20; ++r) {
        s.merge(r, 6, r, 7);
        s.merge(r, 8, r, 9);
    }
    s.set(19, 6, "Year");
    s.set(19, 8, box("txtYear"));
    s.set(20, 6, "Return Period");
    s.set(20, 8, box("txtReturnPeriod"));
    s.merge(21, 4, 21, 9);
    s.style(21, 4, 21, 9, [](Style& x) { x.align = xlsx::Align::Right; });
    s.set(21, 4, "(specify whether monthly/OR quarterly/annually)");
    s.title(23, "II. TURNOVER DETAILS (VATABLE GOODS)");
    // writeSections() starts the sales grid at row 27, two below this title; the two rows must
    // move together.
    s.title(25, "A. SALES /DIS POSALS (With output tax liability)");
}

// The four sections; returns the row after section D.
int writeSections(Sheet& s, const Form10& f)
{
    // n is the row after the grid, and the borders include it, so a blank ruled row closes the
    // table. Ten sales rows fill 27 to 36, n is 37, the next title stands on 39 and its grid
    // starts on 41.
    int n = FormatExcelCells(s, f.sales, 27);
    s.borders(27, 1, n, 9);
    int r = n + 2;

    s.title(r, "B - REVERSE TAX / PURCHASE TAX (With output tax liability)");
    int start = r + 2;
    for (int i = 0; i < f.reverseTax.rowCount(); ++i) {
        // The first two columns of each row become one cell, so the text that shows is that of
        // grid column 0.
        s.merge(start + i, 1, start + i, 2);
        s.style(start + i, 1, start + i, 2, [](Style& x) {
            x.align = xlsx::Align::Center;
            x.vcenter = true;
        });
    }
    n = FormatExcelCells(s, f.reverseTax, start);
    s.borders(start, 1, n, 9);
    r = n + 2;

    s.title(r, "C. PURCHASES (With or without input tax credit)");
    start = r + 2;
    n = FormatExcelCells(s, f.purchases, start);
    s.borders(start, 1, n, 9);
    r = n + 2;

    s.mergeText(r, 1, r, 6, "* Value shown here should be exclusive of VAT paid");
    s.font(r, 1, r, 6, 10, true);
    r += 2;

    s.title(r, "D. SPECIAL REBATE U/S. 12");
    start = r + 2;
    n = FormatExcelCells(s, f.specialRebate, start);
    // This table is ruled only as far as column 6, unlike the three above.
    s.borders(start, 1, n, 6);
    return n;
}

// The tax payment details; returns the words row.
int writeTax(Sheet& s, const Form10& f, int r)
{
    const Grid& tax = f.tax;
    s.title(r, QString::fromUtf8("III. TAX PAYMENT DETAILS [ VAT Payable = (A+B) \u2013(C+D) ]"));
    const int t = r + 2;
    s.font(t, 1, t + 12, 9, 10, true);
    s.style(t, 1, t + 12, 9, [](Style& x) { x.align = xlsx::Align::General; });
    // Top lines on the first two rows draw a rule above and below the E and F headings.
    s.style(t, 1, t + 1, 9, [](Style& x) { x.borderTop = true; });
    for (int row = t; row <= t + 8; ++row) {
        s.merge(row, 2, row, 3);
        s.merge(row, 6, row, 7);
        s.style(row, 2, row, 3, [](Style& x) { x.vcenter = true; });
        s.style(row, 6, row, 7, [](Style& x) { x.vcenter = true; });
    }
    // v keeps its own type, so a double reaches the number overload of set() and a string the text
    // one; hence the casts to double below.
    const auto wrap = [&](int row, int col, const auto& v) {
        s.set(row, col, v);
        s.at(row, col).f.wrap = true;
    };
    s.height(t, 25);
    s.set(t, 1, "E");
    wrap(t, 2, QString::fromUtf8("TAX AT CREDIT: Rs. \u2026\u2026\u2026\u2026\u2026."));
    s.set(t, 5, "F");
    wrap(t, 6, QString::fromUtf8("OUT PUT TAX: Rs. \u2026\u2026\u2026\u2026\u2026\u2026.."));
    // Side E: rows 1 to 7 of the tax grid go to t + 1 to t + 7. The "Rs. " in front makes the
    // amounts text.
    for (int i = 1; i <= 7; ++i) {
        wrap(t + i, 1, double(i));
        wrap(t + i, 2, label(tax, i));
        wrap(t + i, 4, "Rs. " + tax.text(i, 1));
    }
    // Side F stands beside side E: grid row 10 goes to t + 1 with the number 1, row 14 to t + 5
    // with the number 5.
    for (int i = 10; i <= 14; ++i) {
        wrap(t + i - 9, 5, double(i - 9));
        wrap(t + i - 9, 6, label(tax, i));
        wrap(t + i - 9, 8, "Rs. " + tax.text(i, 1));
    }
    wrap(t + 8, 5, "6");
    wrap(t + 8, 6, label(tax, kTotalF));
    wrap(t + 8, 8, "Rs. " + tax.text(kTotalF, 1));

    r = t + 9;
    const QStringList net = {"NET TAX PAYABLE (VAT) = (F-E) Rs. " + f.netTaxPayable,
                             "NET TAX CREDITABLE = (E-F) Rs " + f.netTaxCreditable,
                             "(In words) Rupees " + f.inWords};
    for (int i = 0; i < 3; ++i) {
        s.mergeText(r + i, 2, r + i, 7, net.at(i));
        s.font(r + i, 2, r + i, 2, 10, true);
    }
    return r + 2;
}

void writeTail(Sheet& s, const Form10& f, int r)
{
    r += 2;
    s.title(r, "ENCLOSERS ATTACHED");
    r += 2;
    const QStringList items = enclosureItems();
    for (int k = 0; k < items.size(); ++k) {
        s.height(r + k, 25);
        s.mergeText(r + k, 1, r + k, 8, items.at(k));
        s.font(r + k, 1, r + k, 1, 10, true);
        s.at(r + k, 1).f.wrap = true;
        // An item without an entry in enclosures counts as not enclosed and gets "N".
        s.set(r + k, 9, f.enclosures.value(k) ? "Y" : "N");
        s.font(r + k, 9, r + k, 9, 10, true);
        s.at(r + k, 9).f.align = xlsx::Align::Center;
    }
    // Counted from the first enclosure row, whatever the length of the list, so at most 16 items
    // fit before the next title.
    r += 16;
    s.title(r, "SELF ASSESSMENT DECLARATION");
    r += 2;
    s.mergeText(r, 1, r, 9,
                "1. I/ We declare that I/We have compared the above particulars with the records and books of "
                "my/Our business and the same are truly, correctly and completely stated.");
    s.font(r, 1, r, 9, 10, true);
    r += 1;
    s.mergeText(r, 1, r, 9,
                "2. I/ We certify that the net tax due has been paid at the designated bank (Chalan enclosed).");
    s.font(r, 1, r, 9, 10, true);

    r += 4;
    // The seal box is five rows high to end level with the right side: the "Signature" row and the
    // four lines of sign. A change to that list needs a change here.
    s.mergeCentred(r, 1, r + 4, 4, "Seal");
    s.font(r, 1, r + 4, 4, 10, true);
    s.mergeCentred(r, 5, r, 9, "Signature");
    s.font(r, 5, r, 9, 10, true);
    const QStringList sign = {"Name:", "Status:",
                              "(Whether Proprietor, Manager ,Partner,Director, secretary etc. with seal)",
                              QString::fromUtf8("\u00fc Whichever applicable")};
    for (const QString& text : sign) {
        ++r;
        s.mergeText(r, 5, r, 9, text);
        s.font(r, 5, r, 9, 10, true);
        // The opening bracket marks the one long line, which needs wrapping and a higher row.
        if (text.startsWith('(')) {
            s.height(r, 25);
            s.at(r, 5).f.wrap = true;
        }
    }

    r += 2;
    s.title(r, "ACKNOWLEDGEMENT");
    r += 2;
    s.mergeText(r, 1, r, 9,
                "The undersigned acknowledges having received the original of this return on the date mentioned "
                "below.");
    r += 3;
    const QStringList areas = {"Date of receipt of return.", "Seal", "Signature of the receiving officer."};
    for (int i = 0; i < 3; ++i) {
        // Three boxes side by side, each three columns wide and three rows high: columns 1 to 3, 4
        // to 6 and 7 to 9.
        s.mergeCentred(r, 1 + 3 * i, r + 2, 3 + 3 * i, areas.at(i));
        s.font(r, 1 + 3 * i, r + 2, 3 + 3 * i, 10, true);
    }

    r += 6;
    s.title(r, "FOR OFFICE USE");
    r += 2;
    const QStringList office = {"[Counterfoil to be issued to the dealer within 15 days of the filing of returns]",
                                "1. Date of filling of return:",
                                "2. Date of scrutiny:",
                                "3. Whether return accepted/ found defective:",
                                "4. If the return is defective, defects in.",
                                "5. Date of issue of notice:",
                                "6. Date of compliance :",
                                "7. State whether revised return filed and if so details:",
                                "8. Details of payments (of additional demand):",
                                "9. Signature of the official making data entry",
                                "10. Signature of the assessing authority"};
    for (int i = 0; i < office.size(); ++i) {
        s.mergeText(r + i, 1, r + i, 9, office.at(i));
        s.font(r + i, 1, r + i, 9, 10, true);
    }
    // Only the counterfoil note is set to the right. Changing its first cell is enough, as write()
    // gives a merged range the look of its top-left cell.
    s.at(r, 1).f.align = xlsx::Align::Right;
}

} // namespace

QString form10SheetName(const QDate& workingDate, const QTime& time)
{
    // Excel allows 31 characters in a sheet name and no colons: this one has 13 + 8 + 1 + 8 = 30,
    // with dashes in the time.
    return "VATFORMNo.10_" + workingDate.toString("dd-MM-yy") + "_" + time.toString("HH-mm-ss");
}

QString writeForm10(const Form10& form, const QString& path, const QString& sheetName)
{
    Sheet s;
    writeHead(s, form);
    const int afterD = writeSections(s, form);
    const int words = writeTax(s, form, afterD + 2);
    writeTail(s, form, words);

    QString error;
    {
        // The inner block destroys the writer before the file is removed below, so the writer no
        // longer holds it.
        xlsx::Writer w(path);
        // The steps stop at the first failure. The name is read back because a sheet name altered
        // by the writer counts as a failure too; in that case the writer may have no error text,
        // and the general message is used.
        const bool ok = w.addSheet(sheetName) && w.sheetName(0) == sheetName && s.write(w) && w.close();
        if (!ok) error = w.errorText().isEmpty() ? "The workbook cannot be written: " + path : w.errorText();
    }
    if (!error.isEmpty()) QFile::remove(path);
    return error;
}

} // namespace returns::vat
