/*
 * Fills a plain-text bill design and turns it into a preview or an ESC/P byte stream. The
 * constructor cuts the design into head, item line and tail and settles the column widths. For
 * output, sheets() plans how the tail is spread, and filled() joins heads, item blocks and tail
 * pieces by that plan. Each byte of the filled text carries a mark saying whether it came from the
 * layout or from the bill; previewText() picks the code page by it, and printStream() translates
 * tags and box characters in layout bytes only.
 */
#include "printing/TextBillRenderer.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "printing/Cp1252.h"
#include "printing/Cp437.h"
#include "printing/EscP.h"
#include "printing/FitText.h"
#include "printing/TextPalette.h"
#include "printing/TemplateVariables.h"

#include <QHash>
#include <QRegularExpression>

namespace printing {
namespace {
const QByteArray kCrLf("\r\n");

// A box's number as a whole number; not a number or negative gives 0.
int boxInt(const QString& text)
{
    // The cap keeps the cast to int and the later page sums in range: "250000" gives 100000.
    const qint64 v = Numbers::CLng(Numbers::Val(text));
    return v < 0 ? 0 : int(qMin<qint64>(v, 100000));
}

// Callers pass width minus length without checking it, so a negative count has to give an empty
// text.
QByteArray blanks(qsizetype n) { return n > 0 ? QByteArray(n, ' ') : QByteArray(); }

// Text fields whose token key differs from the record's name.
const QHash<QString, QString>& renamed()
{
    // Looked up before the same-named list, so an entry here wins. The key is the token's name,
    // the value the record's field.
    static const QHash<QString, QString> h = {
        {"CashPayable", "PayableAmount"}, {"DiscPer", "BillDiscPer"},
        {"CSTAMOUNT", "CSTAMOUNT"},       {"GAmt-GTax", "GrossLessTax"},
        {"FCTotal", "FloodCessTot"},      {"SGTTA", "SGSTTotal"},
        {"CGTTA", "CGSTTotal"},           {"IGTTA", "IGSTTotal"},
    };
    return h;
}

// A key found neither here nor among the renamed ones prints nothing, so a new text field has to
// be entered in one of the two lists.
const QStringList& sameNamed()
{
    static const QStringList l = {
        "CashBill", "InvDate", "InvNo", "InvTime", "PartyName", "PartyPhNo", "PartyTinNo",
        "PartyDlNos", "TaxType", "PlaceOfSale", "PartyGSTIN", "OrderDetails", "DespatchDetails",
        "BillAmount", "Discount", "OtherExpense", "GrossAmount", "NetValAmt", "CashDiscount",
        "CashDisPer", "CessOnTax", "TaxSplit", "TaxAmount", "FreeTaxAmt", "ServiceTax",
        "TotalAmount", "Inwords", "SalesMan", "OutstandingAmt", "Narration", "CreditNote",
        "PtrTotal", "RateTotalWOFree", "RateTotal", "MRPTotal", "TaxOnMRP", "NonTaxable",
        "TaxExemptedSales", "Items_Qty", "DebitNote", "RoundOff", "TQty", "TFQty", "TGVal",
        "TDAmt", "TIDAmt", "TNetVal", "TTAmt", "TTAmtFree", "TITot", "TaxableAmount"};
    return l;
}

// Line arrays of the item columns, by lower-case column name.
struct ColumnDef { const char* field; int kind; };
// The kind is cast straight to Column::Kind in parse(), so these numbers have to stay in step with
// that enum. Several names may read one field, as "batch" and "bcode" do; s1 to s4 have no field
// and print two blanks.
const QHash<QByteArray, ColumnDef>& columnDefs()
{
    enum { L = 0, R = 1, C = 2, A = 3, S = 4 };
    static const QHash<QByteArray, ColumnDef> h = {
        {"sn", {"SlNo", L}},          {"mnf", {"MnfCode", L}},      {"makby", {"Marketing", L}},
        {"itemname", {"ItemName", L}}, {"itemcode", {"ItemCode", L}}, {"hsncode", {"HSNCode", L}},
        {"batch", {"BatchCode", L}},  {"bcode", {"BatchCode", L}},  {"expiry", {"ExpiryDate", L}},
        {"exp", {"ExpiryDate", L}},   {"tp", {"TaxPer", L}},        {"mnfdate", {"MnfDate", L}},
        {"mrp", {"MRP", R}},          {"unit", {"UNIT", R}},        {"tper", {"TaxPer", R}},
        {"rate", {"Rate", R}},        {"ptr", {"PTR", R}},          {"rateinc", {"RateINC", R}},
        {"mrpexc", {"MRPExc", R}},    {"mre", {"MRPExc", R}},       {"qty", {"Qty", R}},
        {"fqty", {"FreeQty", C}},     {"fq", {"FreeQty", C}},       {"gval", {"GrossVal", R}},
        {"damt", {"DAmt", R}},        {"idamt", {"DiscAmt", R}},    {"netval", {"NetVal", R}}, {"taxable", {"TaxableAmt", R}},
        {"taxamt", {"TaxAmt", R}},    {"ftax", {"TaxAmtFree", R}},  {"total", {"Total", R}},
        {"sgtp", {"SGSTPer", R}},     {"cgtp", {"CGSTPer", R}},     {"igtp", {"IGSTPer", R}},
        {"sgta", {"SGSTAmt", R}},     {"cgta", {"CGSTAmt", R}},     {"igta", {"IGSTAmt", R}},
        {"fcper", {"FloodCessPer", R}}, {"fcamt", {"FloodCessAmt", R}},
        {"alltax", {"TaxAmt", A}},    {"type", {"TYPE", R}},
        {"s1", {nullptr, S}},         {"s2", {nullptr, S}},         {"s3", {nullptr, S}},
        {"s4", {nullptr, S}},
    };
    return h;
}

QByteArray cell(const QVector<QString>* values, int i)
{
    // A null array or an index outside it gives an empty cell, so callers needn't check whether
    // the bill fills a column.
    return values && i >= 0 && i < values->size() ? cp437::encode(values->at(i)) : QByteArray();
}

const QByteArray& typefaceCodes(const QString& font)
{
    // The lengths are given because the codes hold zero bytes, at which a plain C string would
    // end. A font name not listed below gets the roman codes.
    static const QByteArray draft("\x1bx\0\x1bx\0", 6), sans("\x1bx\1\x1bk\1", 6),
        roman("\x1bx\1\x1bk\0", 6), none;
    if (font == QLatin1String("DRAFT")) return draft;
    if (font == QLatin1String("SANS SERIEF")) return sans;
    if (font == QLatin1String("<DEFAULT>")) return none;
    return roman;
}
} // namespace

QByteArray CreateAddressString(const QString& address)
{
    QString a = address;
    a.remove(QLatin1Char('\n'));
    const QStringList lines = a.split(QLatin1Char('\r'));
    const QByteArray head("Address : ");
    if (lines.size() < 2) return head + cp437::encode(a);
    QString joined;
    // The lines but the last are joined, each followed by a comma: "A\r\nB\r\nC" prints "Address :
    // A, B, " and, on a second line after nine blanks, "C".
    for (int i = 0; i + 1 < lines.size(); ++i) joined += lines[i] + QStringLiteral(", ");
    if (joined.isEmpty()) return head + cp437::encode(a);
    return head + cp437::encode(joined) + kCrLf + blanks(9) + cp437::encode(lines.last());
}

// Looks up the value of a head or tail token, in the printer's code page, and puts it after
// fillVariable. The lookup ignores a leading "BOT". An unknown key or missing field gives
// fillVariable alone.
QByteArray GetVariableString(const BillPrintRecord& bill, const QString& key,
                             const QByteArray& fillVariable)
{
    QString k = key;
    if (k.startsWith(QLatin1String("BOT"))) k = k.mid(3);
    if (k == QLatin1String("PartyAddress")) return fillVariable + CreateAddressString(bill.PartyAddress);
    if (k == QLatin1String("GSTIN")) return fillVariable + cp437::encode(sellerGstin());
    if (k == QLatin1String("TTWFree"))
        return fillVariable
               + Numbers::Format(Numbers::Val(bill.TTAmtFree) + Numbers::Val(bill.TTAmt), "#0.00").toLatin1();
    QString field;
    if (renamed().contains(k)) field = renamed().value(k);
    else if (sameNamed().contains(k)) field = k;
    const QString* v = field.isEmpty() ? nullptr : bill.textField(field);
    return fillVariable + (v ? cp437::encode(*v) : QByteArray());
}

TextBillRenderer::TextBillRenderer(const QByteArray& design, const TextSchemeSettings& settings,
                                   const BillPrintRecord& bill)
    : m_bill(bill), m_settings(settings), m_design(design)
{
    m_itemLines = boxInt(settings.itemLines);
    // The order matters: fitColumns() measures the columns parse() finds, and the title below is
    // replaced in the head parse() cuts out, before any bill value is in it. Only the exact
    // spelling "Tax Invoice" is replaced there.
    parse();
    fitColumns();
    // A document is titled as what it is: a bill of nil-rated or exempt
    // goods only is a bill of supply, a return its credit or debit note.
    if (!bill.DocumentTitle.isEmpty() && bill.DocumentTitle != QLatin1String("Tax Invoice"))
        m_head.replace(QByteArrayLiteral("Tax Invoice"), cp1252::encode(bill.DocumentTitle));
}

QByteArray TextBillRenderer::cellText(const Column& c, int i) const
{
    switch (c.kind) {
    case Column::Blanks2: return QByteArrayLiteral("  ");
    case Column::AllTax: {
        const double sum = i <= 0 ? 0.0
                                  : Numbers::Val(m_bill.line("ExtraTaxAmt", i)) + Numbers::Val(m_bill.line("TaxAmt", i));
        // A line without tax keeps the column's width blank.
        return sum > 0 ? Numbers::Format(sum, "#0.00").toLatin1() : QByteArray();
    }
    default: return cell(c.values, i);
    }
}

// Works in three steps: measure the widest value of each column, widen the columns that are too
// narrow, then part neighbours that would touch. It runs once for the whole bill, so every page
// has the same columns.
void TextBillRenderer::fitColumns()
{
    // A figure wider than its column widens the column; two columns side by
    // side keep at least one blank between their values (a taxable value of
    // Rs. 10 crore fills 12 places and would run into the figure on its left).
    // The room comes from the blanks before a right-aligned column on the
    // left where it has them to spare, so that the line keeps its width.
    const int n = int(m_columns.size());
    QVector<int> widest(n, 0);
    for (int j = 0; j < n; ++j) {
        const Column& c = m_columns[j];
        if (c.kind == Column::Blanks2) continue;
        int w = 0;
        bool figures = true;
        for (int i = 1; i <= m_bill.ItemCount; ++i) {
            const QByteArray v = cellText(c, i);
            // A long name is measured by its wrapped pieces, since these are what gets printed.
            if (c.isName && v.size() > c.width) {
                for (const QByteArray& piece : wrapWords(v, c.width)) w = qMax(w, int(piece.size()));
                continue;
            }
            w = qMax(w, int(v.size()));
            // Stays true only while each filled cell of the column is a figure; one word among
            // them makes it a text column. Empty cells don't count against it.
            figures = figures && (v.isEmpty() || isFigure(v));
        }
        if (c.isName || (c.kind == Column::Left && !figures)) w = qMin(w, c.width);   // wrapped or cut
        widest[j] = w;
    }
    // Blanks left in front of the column's widest value. A right-aligned column of width 10 whose
    // widest value is 6 has 4. The widths are read at each call, so earlier changes are taken into
    // account.
    auto leading = [&](int j) {
        const Column& c = m_columns[j];
        switch (c.kind) {
        case Column::Left: return c.lead;
        case Column::Centre: return c.lead + (c.width - widest[j]) / 2;
        case Column::Blanks2: return 2;
        default: return c.lead + c.width - widest[j];
        }
    };
    // Blanks left behind the widest value. A right-aligned value ends at the column's edge and
    // leaves none.
    auto trailing = [&](int j) {
        const Column& c = m_columns[j];
        switch (c.kind) {
        case Column::Left: return c.width - widest[j];
        case Column::Centre: return (c.width - widest[j]) / 2;
        case Column::Blanks2: return 2;
        default: return 0;
        }
    };
    auto shrinkLeftOf = [&](int j, int by) {
        // Blanks before a right-aligned figure column on the left, beyond
        // the one it keeps itself.
        if (j <= 0) return;
        Column& p = m_columns[j - 1];
        // It takes all the room asked for or none, and leaves the neighbour one blank. With 4
        // blanks in front, 3 can be taken; if 4 are asked for, nothing is, and the line grows
        // instead.
        if ((p.kind == Column::Right || p.kind == Column::AllTax) && leading(j - 1) - 1 >= by) p.width -= by;
    };
    for (int j = 0; j < n; ++j) {
        Column& c = m_columns[j];
        if (c.kind == Column::Blanks2 || c.isName || c.kind == Column::Left) continue;
        // A value of 10 in a column of 8 needs 2 more. If the column on the left is right-aligned,
        // 10 wide and filled to 6, it goes down to 8 and the line stays as long as before.
        const int extra = widest[j] - c.width;
        if (extra > 0) {
            shrinkLeftOf(j, extra);
            c.width += extra;
        }
    }
    for (int j = 1; j < n; ++j) {
        Column& c = m_columns[j];
        // A bar already parts the two columns, and a column without any value has nothing to run
        // into.
        if (c.bar || widest[j] == 0 || widest[j - 1] == 0) continue;
        // Example: a left column of 5 filled to 5 beside a right-aligned one of 8 filled to 8 has
        // 0 + 0 blanks between the values, so one has to be added.
        if (trailing(j - 1) + leading(j) >= 1) continue;
        if (c.kind == Column::Right || c.kind == Column::AllTax) {
            shrinkLeftOf(j, 1);
            c.width += 1;
        } else {
            // Widening would put the blank behind a left-aligned value, so it goes in front as
            // lead, outside the column's width.
            c.lead += 1;
        }
    }
}

// Splits the design at the item line. Without an item token the item line stays empty, and
// filled() then returns no text at all.
void TextBillRenderer::parse()
{
    using namespace textpalette;
    const QByteArray lower = m_design.toLower();
    qsizetype at = -1;
    // The keys are tried in the palette's order and the first one found wins, so the item line
    // starts at that token, not necessarily at the leftmost one. What stands before it on its line
    // goes to the head.
    for (const QString& key : tokenKeys(QStringLiteral("ItemDetails"))) {
        // The pattern isn't tied to the start of a name: "tp *>" would also be found at the end of
        // "sgtp>".
        if (key == QLatin1String("Batch") || key == QLatin1String("Exp")
            || key == QLatin1String("TP") || key == QLatin1String("FQ"))
            continue;
        // The token, with the blanks that widen its column before the ">".
        static QHash<QString, QRegularExpression> patterns;
        // Each pattern is built once and kept for later bills. The key "Rate" gives "rate *>",
        // which also finds "Rate    >".
        auto p = patterns.find(key);
        if (p == patterns.end())
            p = patterns.insert(key, QRegularExpression(QRegularExpression::escape(key.toLower()) + " *>"));
        // Latin-1 gives one character per byte, so the position found in the text is also the byte
        // position in the design.
        const QRegularExpressionMatch found = p->match(QString::fromLatin1(lower));
        at = found.hasMatch() ? found.capturedStart() : -1;
        if (at >= 0) break;
    }
    if (at < 0) return;
    // The item line stops before its line break, so the tail begins with that break. pageBlock()
    // and sheets() rely on this.
    qsizetype end = m_design.indexOf('\r', at);
    if (end < 0) end = m_design.size();
    m_itemLine = m_design.mid(at, end - at);
    m_head = m_design.left(at);
    m_tail = m_design.mid(end);
    // Where the design repeats the item line, the tail ends before the second copy, and all that
    // follows it is dropped.
    const qsizetype again = m_tail.indexOf(m_itemLine);
    if (again >= 0) m_tail.truncate(again);

    // Columns: every piece before a ">" and the piece after the last one.
    const QList<QByteArray> pieces = m_itemLine.split('>');
    for (const QByteArray& piece : pieces) {
        QByteArray name = piece;
        // Bars and blanks only draw and widen the column: "|Rate   " is looked up as "rate".
        name.replace('|', "").replace(' ', "");
        const auto def = columnDefs().constFind(name.toLower());
        if (def == columnDefs().constEnd()) continue;   // adds nothing
        Column c;
        // The width is the length of the piece without its ">", a bar included: "|Qty  >" gives 6.
        // pageBlock() writes the bar in front of these 6 places.
        c.width = int(piece.size());
        c.bar = piece.contains('|');
        c.kind = Column::Kind(def->kind);
        c.isName = def->field && qstrcmp(def->field, "ItemName") == 0;
        if (def->field) c.values = m_bill.lineArray(QString::fromLatin1(def->field));
        m_columns << c;
    }
}

QVector<TextBillRenderer::Row> TextBillRenderer::rows() const
{
    // A name wider than its column goes on as many lines as it needs; the
    // other columns of those lines stay blank.
    int nameWidth = 0;
    // The first name column sets the width at which names are wrapped.
    for (const Column& c : m_columns)
        if (c.isName) {
            nameWidth = c.width;
            break;
        }
    QVector<Row> out;
    for (int i = 1; i <= m_bill.ItemCount; ++i) {
        const QByteArray name = cp437::encode(m_bill.line(QStringLiteral("ItemName"), i));
        // A name that fits gets an empty piece, which tells pageBlock() to read the name from the
        // column's own array.
        if (nameWidth <= 0 || name.size() <= nameWidth) {
            out << Row{i, false, {}};
            continue;
        }
        const QList<QByteArray> pieces = wrapWords(name, nameWidth);
        // A name in three pieces gives three rows of the same bill line; the second and third are
        // marked as continuations. Each row takes one of the page's item lines.
        for (int k = 0; k < pieces.size(); ++k) out << Row{i, k > 0, pieces[k]};
    }
    return out;
}

int TextBillRenderer::itemPageCount() const
{
    if (m_itemLines <= 0) return 1;
    // Rounds up over printed rows, not bill lines: 25 rows at 10 a page give (25 + 9) / 10 = 3
    // pages. A bill without items still gets one page.
    return qMax(1, int((qint64(rows().size()) + m_itemLines - 1) / m_itemLines));
}

int TextBillRenderer::pageCount() const
{
    return sheets().pages;
}

namespace {
// Lines a text takes on the paper: each line break one, and a last line
// without its break one more.
int paperLines(const QByteArray& t)
{
    // Examples: "a\r\nb" takes 2 lines, "a\r\n" takes 1.
    if (t.isEmpty()) return 0;
    return int(t.count("\r\n")) + (t.endsWith("\r\n") ? 0 : 1);
}
} // namespace

TextBillRenderer::Sheets TextBillRenderer::sheets() const
{
    // With a form length every sheet is counted: the tail goes on the last
    // sheet of items when it fits there, else on sheets of its own, each
    // headed, broken where a sheet is full.
    Sheets out;
    out.itemPages = itemPageCount();
    out.pages = out.itemPages;
    const int form = boxInt(m_settings.formLength);
    // Without a form length there is nothing to measure against. The plan then has no tail pieces,
    // and filled() puts the whole tail after the last items.
    if (m_itemLine.isEmpty() || form <= 0) return out;
    const QVector<Row> all = rows();
    // Filled only to count its lines. The final number of sheets isn't known yet, but the page
    // text holds no line break, so its number doesn't matter here.
    const Marked head = fillTokens(m_head, true, out.itemPages, out.itemPages);
    const Marked tail = fillTokens(m_tail, false, out.itemPages, out.itemPages);
    const int headLines = paperLines(head.text);
    const Marked last = pageBlock(out.itemPages, all);
    const int lastLines = paperLines(last.text);
    // One is taken off because the tail's first break only ends the last item line. A head of 10,
    // 20 item lines and the tail "\r\nTotal\r\nSign" (3) need 10 + 20 + 3 - 1 = 32 lines.
    if (headLines + lastLines + paperLines(tail.text) - 1 <= form) return out;
    // The tail in lines, each with its break (its first break ends the last
    // item line).
    QList<qsizetype> ends;
    // Each entry is the position just after a break: "\r\nTotal\r\nSign" gives 2 and 9, and the
    // next step adds the end, 13, for the last line without a break.
    for (qsizetype at = tail.text.indexOf("\r\n"); at >= 0; at = tail.text.indexOf("\r\n", at + 2)) ends << at + 2;
    if (ends.isEmpty() || ends.back() < tail.text.size()) ends << tail.text.size();
    const int n = int(ends.size());
    // Room on a sheet of the tail: below the head, less the line that says
    // the tail goes on. A tail that fits on a sheet of its own goes there
    // whole; a longer one starts below the last item line.
    const int room = qMax(1, form - headLines - 1);
    int k = 0;
    qsizetype from = 0;
    // Notes the next lines of the tail as start and length in bytes, and moves on past them.
    auto piece = [&](int take) {
        const qsizetype to = ends[k + take - 1];
        out.tailPieces << std::pair<qsizetype, qsizetype>{from, to - from};
        from = to;
        k += take;
    };
    if (headLines + n > form) {
        out.tailOnItems = true;
        // At least one line is taken even when the items fill the sheet. With a form of 36, a head
        // of 10, 20 item lines and a tail of 40, 6 lines go here; the loop below then makes pieces
        // of 25 and 9.
        piece(qBound(1, form - headLines - lastLines, n));
    }
    while (k < n) {
        const int left = n - k;
        // The last piece needs no line saying that the tail goes on, so it may use the sheet down
        // to its end.
        piece(headLines + left <= form ? left : qMin(room, left));
    }
    // The first piece shares the last item sheet when the tail starts there: pieces of 6, 25 and 9
    // add two sheets, not three.
    out.pages = out.itemPages + int(out.tailPieces.size()) - (out.tailOnItems ? 1 : 0);
    return out;
}

// Builds the item lines of one page. With a line count set, page 2 of 10 lines holds rows 11 to
// 20, and rows past the end print blank so that the tail keeps its place. Without one, all rows go
// on one page.
TextBillRenderer::Marked TextBillRenderer::pageBlock(int page, const QVector<Row>& all) const
{
    int first = 1, last = int(all.size());
    if (m_itemLines > 0) {
        first = (page - 1) * m_itemLines + 1;
        last = page * m_itemLines;
    }
    Marked m;
    for (int n = first; n <= last; ++n) {
        // Breaks stand between rows only; the tail's first break ends the last one.
        if (n > first) m.lit(kCrLf);
        const Row row = n <= all.size() ? all[n - 1] : Row{0, false, {}};
        const int i = row.line;
        for (const Column& c : m_columns) {
            QByteArray v;
            const int w = c.width;
            switch (c.kind) {
            case Column::Blanks2: v = "  "; break;
            case Column::AllTax: {
                v = row.more ? QByteArray() : cellText(c, i);
                v = fitCell(v, w);
                v = blanks(w - v.size()) + v;
                break;
            }
            case Column::Left:
            case Column::Right:
            case Column::Centre: {
                // On a continuation row only the name column has text; the other columns stay
                // empty but keep their width.
                if (c.isName && !row.piece.isEmpty()) v = row.piece;
                else if (!row.more) v = cell(c.values, i);
                v = fitCell(v, w);
                const qsizetype spare = w - v.size();
                if (c.kind == Column::Left) v += blanks(spare);
                else if (c.kind == Column::Right) v = blanks(spare) + v;
                else {
                    // An odd number of spare places can't be halved evenly. The cut to the width
                    // takes off a place too many, and the padding after it adds one that is
                    // missing.
                    const qint64 half = Numbers::CLng(spare / 2.0);
                    v = (blanks(half) + v + blanks(half)).left(w);
                    v += blanks(w - v.size());
                }
                break;
            }
            }
            // The bar is marked as layout, so printStream() draws it as a box character. The cell
            // is marked as a value, so a "|" or "<" in a product name prints as it is.
            if (c.bar) m.lit("|");
            m.val(blanks(c.lead) + v);
        }
    }
    return m;
}

// Copies a part of the design with its tokens replaced. Only the design is scanned, never a value
// put in, so a value that looks like a token isn't replaced again.
TextBillRenderer::Marked TextBillRenderer::fillTokens(const QByteArray& part, bool head, int page, int pages) const
{
    using namespace textpalette;
    // Token text -> value, for the groups this part may hold.
    QHash<QByteArray, QByteArray> values;
    const QStringList groups = head ? QStringList{"Header", "PageHeader"} : QStringList{"ReportFooter"};
    for (const QString& g : groups)
        for (const QString& key : tokenKeys(g))
            values.insert(nodes()[indexOf(key)].text.toLatin1(), GetVariableString(m_bill, key));
    // Put in after the palette's keys, so it takes the place of any value they gave this token.
    if (head) values.insert(QByteArrayLiteral("<PageNo>"), pageNoText(page, pages).toLatin1());
    static const QByteArray groupTexts[] = {"PageHeader Tag", "Header Tag", "ItemDetails",
                                            "ReportFooter"};
    Marked m;
    qsizetype litFrom = 0, i = 0;
    // Copies the layout text between the last replacement and the given position. It has to run
    // before a value is added, or the order would change.
    auto flush = [&](qsizetype upTo) {
        if (upTo > litFrom) m.lit(part.mid(litFrom, upTo - litFrom));
    };
    const qsizetype n = part.size();
    while (i < n) {
        const char ch = part[i];
        if (ch == '<') {
            const qsizetype close = part.indexOf('>', i);
            if (close > i && close - i < 40) {
                const QByteArray token = part.mid(i, close - i + 1);
                // A token without a value, such as "<B>", stays in the text as layout;
                // printStream() turns it into a printer code later.
                const auto it = values.constFind(token);
                if (it != values.constEnd()) {
                    flush(i);
                    // The text built so far is passed along because the column where the value
                    // starts is counted from it.
                    if (token == QByteArrayLiteral("<OrderDetails>")) m.add(wrappedValue(m, *it, part, close + 1));
                    else m.val(*it);
                    i = close + 1;
                    litFrom = i;
                    continue;
                }
            }
        } else if (head && (ch == 'P' || ch == 'H' || ch == 'I' || ch == 'R')) {
            bool removed = false;
            for (const QByteArray& g : groupTexts)
                if (part.mid(i, g.size()) == g) {
                    // In the head the names of the palette's groups are dropped from the text; the
                    // tail keeps them.
                    flush(i);
                    i += g.size();
                    litFrom = i;
                    removed = true;
                    break;
                }
            if (removed) continue;
        }
        ++i;
    }
    flush(n);
    return m;
}

TextBillRenderer::Marked TextBillRenderer::wrappedValue(const Marked& before, const QByteArray& value,
                                                        const QByteArray& part, qsizetype after) const
{
    // A list ending its line (a note's invoices) that would run past the
    // form's width goes on below, each line from the column it starts in.
    Marked m;
    qsizetype lineEnd = part.indexOf('\r', after);
    if (lineEnd < 0) lineEnd = part.size();
    static const QRegularExpression tag(QStringLiteral("<[A-Za-z/]+>"));
    // Tags take no room on paper, so a closing "</B>" after the value doesn't stop it from being
    // last on its line.
    const bool lastOnLine = QString::fromLatin1(part.mid(after, lineEnd - after)).remove(tag).trimmed().isEmpty();
    // Without an earlier break the search gives -1, and the line starts at 0.
    const qsizetype lineStart = before.text.lastIndexOf('\n') + 1;
    const int column = int(QString::fromLatin1(before.text.mid(lineStart)).remove(tag).size());
    int width = boxInt(m_settings.charWidth);
    if (width <= 0) width = 80;
    const int room = width - column;
    // With a width of 80 and a start at column 30 there is room for 50: a list of 70 characters is
    // wrapped, one of 45 stays whole. Below 20 places the value isn't wrapped, however long it is.
    if (!lastOnLine || int(value.size()) <= room || room < 20) {
        m.val(value);
        return m;
    }
    const QList<QByteArray> lines =
        wrapList<QByteArray>(value, room, [](const QByteArray& t) { return double(t.size()); });
    for (int k = 0; k < lines.size(); ++k) {
        // The break and the indent are marked as layout, the pieces of the list as values.
        if (k) m.lit(kCrLf + blanks(column));
        m.val(lines[k]);
    }
    return m;
}

// Puts the sheets together in printing order. The plan comes first because each head prints the
// total number of sheets.
TextBillRenderer::Marked TextBillRenderer::filled() const
{
    Marked out;
    if (m_itemLine.isEmpty()) return out;
    const QVector<Row> all = rows();
    const Sheets plan = sheets();
    const int pages = plan.pages;
    const int footer = boxInt(m_settings.footerLines);
    const bool formFeeds = boxInt(m_settings.formLength) > 0;
    // Ends a sheet that isn't the last. Without a form length, the footer lines fill the paper up
    // to the next sheet instead of a form feed.
    auto goesOn = [&](int next) {
        out.lit(kCrLf + "Continued to page .... " + QByteArray::number(next) + kCrLf);
        // With a form length the printer finds the next sheet's top itself.
        if (formFeeds) out.lit("\f");
        else
            for (int f = 0; f < footer; ++f) out.lit(kCrLf);
    };
    // sheets() measured its pieces on the same text, as the page numbers aren't used for the tail.
    // The positions in the plan therefore fit here byte for byte.
    const Marked tail = fillTokens(m_tail, false, pages, pages);
    auto pieceOf = [&](int i, int sheet) {
        const auto [from, size] = plan.tailPieces[i];
        Marked piece;
        piece.text = tail.text.mid(from, size);
        // Text and marks hold one entry per byte, so they are cut at the same places, here and in
        // the chop below.
        piece.layout = tail.layout.mid(from, size);
        // A piece that ends its sheet ends with its line: the sheet's last
        // line says where the tail goes on.
        if (sheet < pages && piece.text.endsWith(kCrLf)) {
            // The line written by goesOn() starts with its own break; keeping this one would leave
            // a blank line and make the sheet one line too long.
            piece.text.chop(2);
            piece.layout.chop(2);
        }
        return piece;
    };
    // The head of every sheet, with its own page number.
    for (int p = 1; p <= plan.itemPages; ++p) {
        out.add(fillTokens(m_head, true, p, pages));
        out.add(pageBlock(p, all));
        if (p == plan.itemPages && plan.tailOnItems) out.add(pieceOf(0, p));
        if (p < pages) goesOn(p + 1);
    }
    // There are no pieces when the tail fits below the last items or no form length is set.
    if (plan.tailPieces.isEmpty()) out.add(tail);
    for (int i = plan.tailOnItems ? 1 : 0; i < plan.tailPieces.size(); ++i) {
        // With 2 item sheets, piece 0 goes on sheet 3; if the tail began on the item sheet, piece
        // 0 is already printed and piece 1 goes on sheet 3.
        const int p = plan.itemPages + i + (plan.tailOnItems ? 0 : 1);
        out.add(fillTokens(m_head, true, p, pages));
        out.add(pieceOf(i, p));
        if (p < pages) goesOn(p + 1);
    }
    // One byte is put in place of one, so the marks still match the text.
    out.text.replace(char(0xBA), ' ');
    return out;
}

// Returns the raw bytes with the layout's tags still in them. Layout bytes and values are in
// different code pages, so they can't be decoded as one text.
QByteArray TextBillRenderer::FillPreviewText() const
{
    return filled().text;
}

QString TextBillRenderer::previewText() const
{
    // Layout text comes from the scheme file (cp1252); values are already in
    // the printer's table, so the preview shows what the paper will show.
    const Marked m = filled();
    QString out;
    out.reserve(m.text.size());
    qsizetype from = 0;
    const qsizetype n = m.text.size();
    while (from < n) {
        qsizetype to = from;
        while (to < n && m.layout[to] == m.layout[from]) ++to;
        // A run of bytes with the same mark is decoded at once, each run from its own code page.
        const QByteArray part = m.text.mid(from, to - from);
        out += m.layout[from] ? cp437::printable(cp1252::decode(part)) : cp437::decode(part);
        from = to;
    }
    // Form feeds are meant for the printer and have no place in the preview.
    out.remove(QLatin1Char('\f'));
    return out;
}

// Sends the set-up codes first, then the filled text with tags and box characters translated, then
// the feeds. A typeface tag that closes goes back to the typeface chosen here.
QByteArray TextBillRenderer::printStream() const
{
    const bool cond = m_settings.condensed;
    QByteArray out = mdlReports::ReverseFeed(boxInt(m_settings.reverseFeed));
    // ESC @ resets the printer, so it has to come before the other settings, or it would undo
    // them. ESC t then picks the character table.
    out += QByteArray("\x1b@\x1bt\x01", 5);
    const int formLength = qMin(boxInt(m_settings.formLength), 127);
    // The literal is split because "C" is a hex digit and would be read as part of \x1b. ESC C
    // takes the length as a single byte, which is why it is capped above.
    if (formLength > 0) out += QByteArray("\x1b" "C", 2) + char(formLength);
    int size = boxInt(m_settings.fontSize);
    if (size == 0) size = 8;
    // ESC P, M and g set 10, 12 and 15 characters per inch. A condensed bill gets the next wider
    // pitch, which the condensed code below then narrows. Sizes 9, 11 and above 12 send no pitch
    // code.
    if (size <= 8) out += cond ? "\x1bM" : "\x1bg";
    else if (size == 10) out += cond ? "\x1bP" : "\x1bM";
    else if (size == 12) out += cond ? "\x1bg" : "\x1bP";
    const QByteArray& typeface = typefaceCodes(m_settings.fontName);
    out += typeface;
    // 15 switches condensed print on, 18 switches it off.
    out += char(cond ? 15 : 18);

    // Tags of the layout, by text.
    const QHash<QByteArray, QByteArray> tags = {
        {"<BIG>", QByteArray("\x12\x1b\x0e", 3)},
        {"</BIG>", cond ? QByteArray("\x1b\x0f", 2) : QByteArray()},
        {"<SML>", cond ? QByteArray() : QByteArray("\x1b\x0f", 2)},
        {"</SML>", cond ? QByteArray() : QByteArray("\x12", 1)},
        {"<B>", QByteArray("\x1bW\x01", 3)},       {"</B>", QByteArray("\x1bW\0", 3)},
        {"<STRONG>", QByteArray("\x1bG", 2)},      {"</STRONG>", QByteArray("\x1bH", 2)},
        {"<ITALIC>", QByteArray("\x1b\x34", 2)},   {"</ITALIC>", QByteArray("\x1b\x35", 2)},
        {"<LINED>", QByteArray("\x1b-\x01", 3)},   {"</LINED>", QByteArray("\x1b-\0", 3)},
        {"<ROMAN>", QByteArray("\x1bx\1\x1bk\0", 6)}, {"<DRAFT>", QByteArray("\x1bx\0\x1bx\0", 6)},
        {"<SANSERIF>", QByteArray("\x1bx\1\x1bk\1", 6)},
        {"</ROMAN>", typeface}, {"</DRAFT>", typeface}, {"</SANSERIF>", typeface},
        {"<DH>", QByteArray("\x1bM", 2)},          {"</DH>", QByteArray("\x1bM", 2)},
    };

    // Tags and box characters are made from the layout only; the bill's
    // values go out as they are.
    const Marked m = filled();
    const QByteArray& t = m.text;
    const QByteArray& lay = m.layout;
    QByteArray body;
    body.reserve(t.size());
    const qsizetype n = t.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = t[i];
        // A byte of the bill is already in the printer's table and is copied unchanged, even if it
        // is a "<" or "_".
        if (!lay[i]) {
            body += ch;
            continue;
        }
        if (ch == '<') {
            const qsizetype close = t.indexOf('>', i);
            if (close > i && close - i < 12) {
                const auto it = tags.constFind(t.mid(i, close - i + 1));
                // Both ends must come from the layout: a "<" of the design and a ">" inside a
                // value don't make a tag.
                if (it != tags.constEnd() && lay[close]) {
                    body += *it;
                    // The loop's own step then moves past the ">".
                    i = close;
                    continue;
                }
            }
            body += ch;
        } else if (static_cast<unsigned char>(ch) >= 0x80) {
            // Layout text of the scheme file, in the printer's table.
            body += cp437::encode(cp1252::decode(QByteArray(1, ch)));
        } else if (ch == '_') body += char(196);
        else if (ch == '=') body += char(205);
        else if (ch == '|') body += char(179);
        else if (ch == '`') body += char(240);
        else if (ch == ':' && i + 1 < n && t[i + 1] == ')' && lay[i + 1]) {
            // Two characters become one vertical line, so what follows on the line moves one place
            // to the left.
            body += char(179);
            ++i;
        } else body += ch;
    }
    // The margin goes on the translated body only; the set-up codes in front must not be shifted.
    out += mdlReports::AddLeftMargin(body, boxInt(m_settings.left));
    // filled() puts feeds between sheets only, so the last sheet is ejected here.
    if (formLength > 0) out += '\f';
    out += mdlReports::LineFeeds(boxInt(m_settings.forwardFeed));
    return out;
}

} // namespace printing
