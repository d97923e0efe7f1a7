/*
 * Reads a supplier's invoice sheet into a header and lines as an import template directs,
 * converting the dates and numbers found there. readInvoice takes the header cells first, then
 * works out the columns and the first row, and walks down until an item name is blank or the sheet
 * ends. A text it cannot use throws a Stop, which it catches itself and returns as the error of a
 * result without lines. The date and number converters report unreadable text as an invalid date
 * or an empty optional, and the caller decides what that means. ImportLine packs the texts of one
 * line into a single string with their end positions.
 */
#include "purchase/InvoiceReading.h"

#include "core/Dates.h"
#include "core/NumberChecks.h"
#include "core/Numbers.h"
#include "core/ui/XlsxReader.h"

#include "core/ui/Prompt.h"

#include <QRegularExpression>
#include <cmath>
#include <functional>

namespace purchase {

QString importHeading(int col)
{
    // One heading for each import column, in column order; a new column needs its heading at the
    // same position.
    static const char* const h[ImportColCount] = {
        "No",         "Itemcode", "ItemName",   "Cust1",    "Cust2",      "Cust3",
        "Cust4",      "Batch",    "Expiry",     "QTY",      "Free",       "PRate",
        "Srate",      "MRP",      "CGSTTax%",   "CGSTTaxAmt", "SGSTTax%", "SGSTTaxAmt",
        "IGSTTax%",   "IGSTTaxAmt", "Discount", "RateInclu", "Dummy"};
    return col >= 0 && col < ImportColCount ? QString::fromLatin1(h[col]) : QString();
}

bool importColumnRightAligned(int col) { return col == ICNo || col >= ICQty; }

// ------------------------------------------------------------------ dates

namespace {

// The result 0 means "no year", and the callers test for it; numberOf and monthOf follow the same
// rule. Two digits fall in the 2000s: "26" gives 2026 and "99" gives 2099. Three digits are
// refused.
int yearOf(const QString& t)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(t).hasMatch()) return 0;
    if (t.size() == 2) return 2000 + t.toInt();
    if (t.size() == 4) return t.toInt();
    return 0;
}

// Accepts one or two digits from 1 to max. With max 12, "07" gives 7 and "13" gives 0.
int numberOf(const QString& t, int max)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,2}$"));
    if (!digits.match(t).hasMatch()) return 0;
    const int v = t.toInt();
    return v >= 1 && v <= max ? v : 0;
}

// A month as a number (1..12) or an English name ("Mar", "March").
int monthOf(const QString& t, bool names)
{
    // A number is tried first even where names are allowed, so "15-03-2026" also reads under a
    // form with MMM.
    if (const int m = numberOf(t, 12)) return m;
    if (!names || t.size() < 3 || !t.at(0).isLetter()) return 0;
    return Dates::monthFromName(t);
}

QDate dayMonthYear(const QString& text, QChar sep, bool monthNames)
{
    // Exactly three parts are needed, and blanks around each are dropped: "1/3/26" gives 1 March
    // 2026. A day the month does not have, as in "31/2/26", passes numberOf but makes QDate
    // invalid.
    const QStringList p = text.split(sep);
    if (p.size() != 3) return {};
    const int d = numberOf(p[0].trimmed(), 31), m = monthOf(p[1].trimmed(), monthNames),
              y = yearOf(p[2].trimmed());
    if (!d || !m || !y) return {};
    return QDate(y, m, d);
}

QDate packedDigits(QString t, int yearDigits)
{
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (!digits.match(t).hasMatch()) return {};
    // For DDMMYY, "50326" has 3 + 2 digits, becomes "050326" and reads as 5 March 2026. Any other
    // length is refused below.
    if (t.size() == 3 + yearDigits) t.prepend('0');   // a number cell loses the day's leading 0
    if (t.size() != 4 + yearDigits) return {};
    const int d = numberOf(t.left(2), 31), m = numberOf(t.mid(2, 2), 12), y = yearOf(t.mid(4));
    if (!d || !m || !y) return {};
    return QDate(y, m, d);
}

// The month and year of an expiry as the last day of that month.
QDate monthYear(const QString& text, bool yearFirst)
{
    const QStringList p = text.split('/');
    if (p.size() != 2) return {};
    // yearFirst swaps the two parts, so "03/26" and, with yearFirst, "26/03" both give 31 March
    // 2026.
    const int m = numberOf(p[yearFirst ? 1 : 0].trimmed(), 12), y = yearOf(p[yearFirst ? 0 : 1].trimmed());
    if (!m || !y) return {};
    return QDate(y, m, Dates::daysInMonth(m, y));
}

// A date cell's own text ("15-Mar-2026").
QDate dateCellText(const QString& t) { return dayMonthYear(t, '-', true); }

// Drops apostrophes wherever they stand in the text, then the blanks at both ends.
QString cleaned(const QString& text) { return QString(text).remove('\'').trimmed(); }

} // namespace

QDate convertInvoiceDate(const QString& text, const QString& format)
{
    const QString t = cleaned(text);
    QDate d;
    // Forms with two and four year digits share one reader, because yearOf takes both. The packed
    // forms have no separators and need the digit count instead.
    if (format == u"DD/MM/YY" || format == u"DD/MM/YYYY") d = dayMonthYear(t, '/', false);
    else if (format == u"DD-MM-YYYY") d = dayMonthYear(t, '-', false);
    else if (format == u"DD-MMM-YY" || format == u"DD-MMM-YYYY") d = dayMonthYear(t, '-', true);
    else if (format == u"DD/MMM/YY" || format == u"DD/MMM/YYYY") d = dayMonthYear(t, '/', true);
    else if (format == u"DDMMYY") d = packedDigits(t, 2);
    else if (format == u"DDMMYYYY") d = packedDigits(t, 4);
    // A text that does not fit the form, or a form not listed above, gets a second try as a date
    // cell's text. If that fails too, the invalid date goes back to the caller.
    return d.isValid() ? d : dateCellText(t);
}

QDate convertExpiry(const QString& text, const QString& format)
{
    const QString t = cleaned(text);
    const bool byMonth = format == u"MM/YY" || format == u"YY/MM";
    QDate d;
    if (byMonth) d = monthYear(t, format == u"YY/MM");
    else if (format == u"DD/MM/YY") d = dayMonthYear(t, '/', false);
    else if (format == u"DDMMYY") d = packedDigits(t, 2);
    else if (format == u"DD-MMM-YY" || format == u"DD-MMM-YYYY") d = dayMonthYear(t, '-', true);
    else if (format == u"DD/MMM/YY" || format == u"DD/MMM/YYYY") d = dayMonthYear(t, '/', true);
    if (d.isValid()) return d;
    d = dateCellText(t);
    // A date cell follows the rule of the month forms as well: under MM/YY, "15-Mar-2026" becomes
    // 31 March 2026.
    return byMonth ? Dates::endOfMonth(d) : d;
}

QString shownDate(const QDate& d) { return d.isValid() ? Dates::format(d, "dd-MM-yyyy") : QString(); }

// Reads back what shownDate writes; a two-digit year is accepted too.
QDate readShownDate(const QString& text) { return dayMonthYear(text.trimmed(), '-', false); }

// ------------------------------------------------------------------ lines

ImportLine::ImportLine(const QStringList& texts)
{
    // The lengths are added up first so that the string is allocated once. Missing texts count as
    // empty, and texts beyond ImportColCount are dropped.
    qsizetype size = 0;
    for (int c = 0; c < ImportColCount; ++c) size += texts.value(c).size();
    m_text.reserve(size);
    for (int c = 0; c < ImportColCount; ++c) {
        m_text += texts.value(c);
        // Each entry is the position just after its column, and an empty column repeats the end
        // before it. The texts "1", "AB" and "" give the ends 1, 3 and 3.
        m_ends[size_t(c)] = quint32(m_text.size());
    }
}

QString ImportLine::value(int col) const
{
    if (col < 0 || col >= ImportColCount) return {};
    // A column begins where the one before it ends; column 0 has none before it and begins at 0.
    const quint32 from = col == 0 ? 0 : m_ends[size_t(col - 1)];
    return m_text.mid(from, m_ends[size_t(col)] - from);
}

void ImportLine::set(int col, const QString& text)
{
    if (col < 0 || col >= ImportColCount) return;
    const quint32 from = col == 0 ? 0 : m_ends[size_t(col - 1)];
    // The change in length is signed, as the new text may be shorter, and it must be worked out
    // before the ends move. Putting "X" in place of "AB" gives -1.
    const qint64 grow = qint64(text.size()) - qint64(m_ends[size_t(col)] - from);
    m_text.replace(from, m_ends[size_t(col)] - from, text);
    // This column's end and all later ones shift by the same amount, so the ends 1, 3, 3 become 1,
    // 2, 2 in that example. Without this the later columns would be cut at the wrong places.
    for (int c = col; c < ImportColCount; ++c) m_ends[size_t(c)] = quint32(qint64(m_ends[size_t(c)]) + grow);
}

QStringList ImportLine::toList() const
{
    QStringList out;
    out.reserve(ImportColCount);
    for (int c = 0; c < ImportColCount; ++c) out << value(c);
    return out;
}

ImportLines::ImportLines(const std::vector<QStringList>& lists)
{
    m_lines.reserve(lists.size());
    for (const QStringList& l : lists) m_lines.emplace_back(l);
}

// Each list comes back with ImportColCount texts, even if the one it was built from was shorter.
ImportLines::operator std::vector<QStringList>() const
{
    std::vector<QStringList> out;
    out.reserve(m_lines.size());
    for (const ImportLine& l : m_lines) out.push_back(l.toList());
    return out;
}

// ------------------------------------------------------------------ texts

std::optional<double> readNumber(const QString& text)
{
    // The same reading as a typed cell's.
    if (text.trimmed().isEmpty()) return std::nullopt;
    double v = 0;
    // Blank and unreadable text both give no value. A caller that treats them differently, as
    // readInvoice does, has to test for blank first.
    if (!Numbers::readNumber(text, &v)) return std::nullopt;
    return v;
}

QString afterColon(const QString& text)
{
    // Takes what stands between the first and the second colon, blanks included: "No: 57" gives "
    // 57" and "Time:10:30" gives "10".
    const qsizetype a = text.indexOf(':');
    if (a < 0) return text;
    const qsizetype b = text.indexOf(':', a + 1);
    return b < 0 ? text.mid(a + 1) : text.mid(a + 1, b - a - 1);
}

QString leadingNumberText(const QString& text) { return numberText(Numbers::Val(text)); }

// ------------------------------------------------------------------ reading

namespace {

// Thrown to leave the reading at once with a message for the user. readInvoice catches it, so
// headerCell and lineColumn must be called inside its try block.
struct Stop {
    QString message;
};

// Names for the messages, by position in MasterField. They are separate from masterKeys, whose
// spellings go into the stored text. The date form is not a cell and has no name.
const char* const kMasterNames[MasterFieldCount] = {"Date",    "InvNo",  "TaxMode", "Party",
                                                    "MOP",     "Discount", "Amount", "Expense",
                                                    "",        "GSTNO",  "State"};
// The same for the line boxes, by position in DetailField; the empty last entry is the expiry
// form.
const char* const kDetailNames[DetailFieldCount] = {
    "ItemCode", "ItemName", "Cust1",   "Cust2",   "Cust3",   "Cust4",   "Batch",   "Expiry",
    "Qty",      "Free",     "PRate",   "Srate",   "MRP",     "CGST%",   "CGSTAmt", "SGST%",
    "SGSTAmt",  "IGST%",    "IGSTAmt", "Discount", "Rate Inclu", ""};

// The header cell of a box: row and column, or a Stop for a text that is no
// cell reference.
std::pair<int, int> headerCell(const ImportTemplate& t, int field)
{
    int row = 0, col = 0;
    const QString ref = t.master.at(field).trimmed();
    if (!xlsx::Reader::parseReference(ref, &row, &col))
        throw Stop{QStringLiteral("The %1 box holds \"%2\", which is not a cell such as C3.")
                       .arg(QString::fromLatin1(kMasterNames[field]), ref)};
    return {row, col};
}

// The column of a line box (its letters; the row number is not used); 0 when
// the box is empty.
int lineColumn(const ImportTemplate& t, int field)
{
    const QString ref = t.detail.at(field).trimmed();
    if (ref.isEmpty()) return 0;
    QString letters = GetNumberALPHAPart(ref, 2);
    // A bare "B" holds no digit and comes back empty from the split, so the reference itself is
    // taken. The digit test keeps "12" from being used as letters.
    if (letters.isEmpty() && !ref.contains(QRegularExpression(QStringLiteral("\\d")))) letters = ref;
    int row = 0, col = 0;
    // The added 1 turns the letters into a full cell reference that the parser can read, B into
    // B1. An xlsx sheet ends at column 16384.
    if (!xlsx::Reader::parseReference(letters + QStringLiteral("1"), &row, &col) || col > 16384)
        throw Stop{QStringLiteral("The %1 box holds \"%2\", which is not a column such as B or B12.")
                       .arg(QString::fromLatin1(kDetailNames[field]), ref)};
    return col;
}

} // namespace

InvoiceRead readInvoice(const InvoiceSheet& sheet, const ImportTemplate& t, const InvoiceHeader& previous,
                        const db::Database& db)
{
    InvoiceRead out;
    // The date, tax mode, party and mode MOP keep their previous value when their box is empty.
    // The invoice number and the three amounts go back to "0" instead, and the GST number and
    // state to an empty text.
    out.header = previous;
    InvoiceHeader& h = out.header;
    try {
        auto boxEmpty = [&](int field) { return t.master.at(field).trimmed().isEmpty(); };
        auto cellText = [&](int field) {
            const auto [row, col] = headerCell(t, field);
            return sheet.text(row, col);
        };
        // The field's text: after the colon when the cell has one, else `whole`.
        auto field = [&](int f, const std::function<QString(const QString&)>& whole) {
            const QString text = cellText(f);
            // `whole` is applied only to a cell without a colon. Text after a colon is taken as it
            // stands, with its blanks.
            return text.contains(':') ? afterColon(text) : whole(text);
        };
        auto asIs = [](const QString& s) { return s; };

        if (!boxEmpty(MInvDate)) {
            const QString text = field(MInvDate, asIs);
            const QString format = t.master.at(MInvDateFormat).trimmed();
            // The form chosen in the template comes first, but a cell with a date of its own is
            // read under any form.
            const QDate d = convertInvoiceDate(text, format);
            if (!d.isValid())
                throw Stop{QStringLiteral("The invoice date \"%1\" does not read as a date in the form %2.")
                               .arg(text.trimmed(), format.isEmpty() ? QStringLiteral("chosen") : format)};
            h.date = shownDate(d);
        }
        h.invNo = boxEmpty(MInvNo) ? QStringLiteral("0") : field(MInvNo, asIs);
        if (!boxEmpty(MTaxMode)) h.taxMode = field(MTaxMode, asIs);
        if (!boxEmpty(MParty)) h.party = field(MParty, asIs);
        const QString party = h.party.trimmed();
        // Stays true when no party is named, so false means that a given name was not found. The
        // lookup uses the trimmed name, while h.party keeps its blanks.
        h.partyFound = true;
        if (!party.isEmpty()) {
            try {
                h.partyFound = db::toInt(db.scalar("SELECT LID FROM tblLedger WHERE LName = ? ORDER BY LID LIMIT 1",
                                                   {party})) != 0;
            } catch (const db::DbError& e) {
                // A failed lookup does not stop the import: the user is warned, the party counts
                // as not found, and reading goes on. The outer catch takes a Stop and not a
                // DbError.
                ui::warn(e.text());
                h.partyFound = false;
            }
        }
        if (!boxEmpty(MMop))
            h.mop = field(MMop, [](const QString& s) {
                // Keeps the first word: "CASH 30 days" gives "CASH".
                const qsizetype blank = s.indexOf(' ');
                return blank < 0 ? s : s.left(blank);
            });
        h.discount = boxEmpty(MDiscount) ? QStringLiteral("0") : field(MDiscount, leadingNumberText);
        h.amount = boxEmpty(MAmount) ? QStringLiteral("0") : field(MAmount, leadingNumberText);
        h.expense = boxEmpty(MExpense) ? QStringLiteral("0") : field(MExpense, leadingNumberText);
        h.gstNo = boxEmpty(MGstNo) ? QString() : field(MGstNo, asIs);
        h.state = boxEmpty(MState) ? QString() : field(MState, asIs);

        // Lines.
        if (t.detail.at(DItemName).trimmed().isEmpty())
            throw Stop{QStringLiteral("The template has no ItemName column, so the lines cannot be read.")};
        int cols[DetailFieldCount] = {};
        // All columns are settled before the first row is read, so a wrong box is reported
        // whatever the rows hold. 0 marks a column the template does not use. The loop ends at
        // DRateIn because the box after it holds the expiry form.
        for (int f = DItemCode; f <= DRateIn; ++f) cols[f] = lineColumn(t, f);
        // The first line row is the row of the ItemCode cell (of the ItemName
        // cell when the template has no code column).
        const QString firstRef = t.detail.at(t.detail.at(DItemCode).trimmed().isEmpty() ? DItemName : DItemCode);
        bool rowOk = false;
        // A12 gives row 12. A box with letters only yields "1", so the lines then begin at row 1.
        // A row part that is no whole number, such as "1.5", fails here.
        const int firstRow = GetNumberALPHAPart(firstRef.trimmed(), 1).trimmed().toInt(&rowOk);
        if (!rowOk || firstRow < 1)
            throw Stop{QStringLiteral("The ItemCode box holds \"%1\", which does not name the first line's row "
                                      "(such as A12).").arg(firstRef.trimmed())};
        const QString expiryFormat = t.detail.at(DExpiryFormat).trimmed();
        // Every line of the sheet is read.
        const int last = std::max(sheet.rowCount(), firstRow);
        for (int r = firstRow; r <= last; ++r) {
            const QString name = sheet.text(r, cols[DItemName]);
            // The first row without an item name ends the lines, so whatever stands below the
            // table is left out, and rows after a gap are not read.
            if (name.trimmed().isEmpty()) break;
            QStringList line(ImportColCount, QString());
            const int lineNo = r - firstRow + 1;
            line[ICNo] = QString::number(lineNo);
            // DItemCode is 0, so f serves as the distance from ICItemCode. This needs the import
            // columns from item code to batch to stand in the same order as the boxes. The texts
            // are taken over untrimmed.
            for (int f = DItemCode; f <= DBatch; ++f)
                if (cols[f]) line[ICItemCode + f] = sheet.text(r, cols[f]);
            // Builds the start of a message, so that the user can find the cell by line, sheet
            // row, item name and column.
            auto where = [&](int f) {
                return QStringLiteral("Line %1 (row %2, %3)").arg(lineNo).arg(r).arg(name.trimmed()) +
                       QStringLiteral(": the %1 ").arg(QString::fromLatin1(kDetailNames[f]));
            };
            if (cols[DExpiry]) {
                const QString text = sheet.text(r, cols[DExpiry]);
                // A blank expiry cell is allowed and leaves the column empty; text that cannot be
                // read as a date stops the import.
                if (!text.trimmed().isEmpty()) {
                    const QDate d = convertExpiry(text, expiryFormat);
                    if (!d.isValid())
                        throw Stop{where(DExpiry) + QStringLiteral("\"%1\" does not read as a date in the form %2.")
                                                        .arg(text.trimmed(), expiryFormat)};
                    line[ICExpiry] = shownDate(d);
                }
            }
            for (int f = DQty; f <= DRateIn; ++f) {
                // Here too both orders must agree: DFree is one after DQty and goes to ICQty + 1.
                const int col = ICQty + (f - DQty);
                const QString text = cols[f] ? sheet.text(r, cols[f]) : QString();
                // A column the template does not use and a blank cell both count as 0, for DRateIn
                // too.
                if (text.trimmed().isEmpty()) {
                    line[col] = QStringLiteral("0");
                } else if (f == DRateIn) {
                    line[col] = text.trimmed();   // shown only
                } else {
                    // Text that is not a number stops the import, so a misplaced column shows up
                    // as an error and not as a row of zeros.
                    const std::optional<double> v = readNumber(text);
                    if (!v)
                        throw Stop{where(f) + QStringLiteral("\"%1\" is not a number.").arg(text.trimmed())};
                    line[col] = numberText(*v);
                }
            }
            line[ICDummy] = QStringLiteral("0");
            out.lines.push_back(ImportLine(line));
        }
    } catch (const Stop& s) {
        out.error = s.message;
        out.lines.clear();
    }
    return out;
}

} // namespace purchase
