/*
 * Turns an accounts voucher into a text page and the ESC/P byte stream that carries it to a
 * dot-matrix printer. Loading the scheme gives columns, widths and page settings; filling the
 * voucher then puts its lines into a grid of rows and its other data into ready-made texts.
 * PlainPaperText lays both out as lines, and printStream puts the printer commands around them.
 * The scheme has to be loaded before the voucher, because the second step reads the column
 * headings and builds settings keys from the scheme name. The grid ends in a total row, which
 * building the page replaces and sums anew.
 */
#include "printing/VoucherPrint.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "printing/AmountInWords.h"
#include "printing/Cp437.h"
#include "printing/FitText.h"
#include "printing/EscP.h"
#include "printing/RawPrinter.h"

namespace printing {
namespace {
const QByteArray kCrLf("\r\n");
// ESC SO sets double width for the current line; the line feed ends it, so no closing command is
// sent.
const QByteArray kEscSo("\x1b\x0e", 2);

int whole(const QString& text) { return int(Numbers::CLng(Numbers::Val(text))); }
QString numberText(double v)
{
    // Whole numbers go through qint64 because QString::number keeps six significant digits of a
    // double: 1100000 would become 1.1e+06. Here 110.0 gives "110".
    return v == double(qint64(v)) ? QString::number(qint64(v)) : QString::number(v);
}
// A zero or negative count gives no blanks, so callers may pass a difference of widths without
// checking its sign.
QByteArray blanks(qint64 n) { return n > 0 ? QByteArray(n, ' ') : QByteArray(); }
// Text in the printer's character table (ESC t 1).
QByteArray enc(const QString& s) { return cp437::encode(s); }
// Room of an amount column: a wholesaler's figure and a blank before it.
constexpr int kAmountChars = 14;
// The registry application name: the company database's once logged in.
QString registryApp() { return gLogin().gApp.isEmpty() ? gLogin().gCompanyDb : gLogin().gApp; }
bool isBlank(const QString& s) { return s.trimmed().isEmpty(); }
QString cellOf(const QStringList& row, int j) { return j < row.size() ? row[j] : QString(); }

// "True"/"False" or a number, as the settings hold booleans; anything else
// leaves `current` as it is.
bool toBool(const QString& text, bool current)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // "-1" and "1" give true and "0" gives false; a text such as "yes" is no number and keeps the
    // current value.
    return ok ? v != 0 : current;
}
} // namespace

QStringList voucherkeys::all()
{
    // resetScheme builds the keys it deletes from this list, so a prefix left out here would
    // survive a reset.
    return {kPlainStationary, kInvCaption, kFormatString, kCondensed, kFixed, kTotalWidth,
            kNoOfLines, kRevFeed, kPaperFeed, kFont, kFontSize, kLeftMargin, kSignature,
            kFooterLines, kCompanyName, kCompanyAddress, kInvCondition, kNarration};
}

QByteArray FitColumnText(const QByteArray& text, int width, int alignment, bool doubleWidth)
{
    if (width < 0) width = 0;
    const qsizetype cr = text.indexOf('\r');
    QByteArray out;
    // A CR with nothing but white space after it does not make a text of several lines; such a
    // text takes the single-line path below.
    if (cr >= 0 && !text.mid(cr + 1).trimmed().isEmpty()) {
        const QList<QByteArray> parts = text.split('\r');
        for (int i = 0; i < parts.size(); ++i) {
            QByteArray p = parts[i];
            // Splitting at CR leaves the LF of a CR LF pair at the head of the next part, where it
            // would count towards the width.
            p.replace('\n', QByteArray());
            p.truncate(width);
            const qsizetype spare = width - p.size();
            if (alignment == 3) out += p;
            else if (alignment == 4) out += char(0xA0) + blanks(Numbers::CLng(spare / (doubleWidth ? 2.0 : 1.0))) + p;
            else if (alignment == 2) out += blanks(Numbers::CLng(spare / (doubleWidth ? 5.0 : 2.0))) + p;
            if (i + 1 < parts.size()) out += kCrLf;
            if (doubleWidth) out = kEscSo + out;
        }
        return out;
    }
    // Longer text is cut at the width. Shorter text set left is padded on the right, so that what
    // follows on the line keeps its place: "Vch No :0012" in a width of 55 gets 43 blanks after
    // it.
    const QByteArray t = text.left(width);
    const qsizetype spare = width - t.size();
    if (alignment == 3) out = t + blanks(Numbers::CLng(spare / (doubleWidth ? 2.0 : 1.0)));
    else if (alignment == 4) out = blanks(Numbers::CLng(spare / (doubleWidth ? 4.0 : 1.0))) + t;
    else if (alignment == 2) {
        qint64 lead = Numbers::CLng(spare / (doubleWidth ? 5.0 : 2.0));
        // At double width each blank before the text is two columns wide
        // too: no more of them than leave the text on the line.
        if (doubleWidth) lead = qMax<qint64>(0, qMin<qint64>(lead, (width - 2 * t.size()) / 2));
        out = blanks(lead) + t;
    }
    return doubleWidth ? kEscSo + out : out;
}

void VoucherPrinter::store(const char* prefix, const QString& value) const
{
    mdlMain::SystemSetting(QLatin1String(prefix) + scheme, true, value);
}

// Matches the parts to the columns by position: parts beyond the last column are dropped, and
// columns beyond the last part keep what they had. Widths are overwritten from the headings, so
// the built-in string gives 600, 1500 and 900 twips (3, 12 and 6 characters, plus 3 of margin).
// Widths worth keeping must be put back after the call.
void VoucherPrinter::applyFormatString(const QString& format)
{
    if (columns.size() < 3) columns.resize(3);
    const QStringList parts = format.split(QLatin1Char('|'));
    for (int i = 0; i < parts.size() && i < columns.size(); ++i) {
        QString h = parts[i];
        Align a = General;
        if (h.startsWith(QLatin1Char('<'))) a = Left;
        else if (h.startsWith(QLatin1Char('>'))) a = Right;
        else if (h.startsWith(QLatin1Char('^'))) a = Centre;
        if (a != General) h = h.mid(1);
        columns[i].heading = h;
        columns[i].align = a;
        // The grid's 8-point face: about a character per 100 twips, and three
        // characters of margin (room for "TOTAL" under "No.").
        columns[i].twips = 100 * (int(h.size()) + 3);
    }
    if (rows.isEmpty()) rows.append(QStringList());
    QStringList head;
    for (const Column& c : columns) head << c.heading;
    rows[0] = head;
}

QString VoucherPrinter::widthsKey() const
{
    return gLogin().gCompanyDb + scheme + QStringLiteral("msgDetails");
}

void VoucherPrinter::MemGridListColPos(bool blnSave)
{
    if (blnSave) {
        QString text;
        // The colon stands before each width, as in ":600:1500:900". Splitting therefore yields an
        // empty first part, and column i is read from part i + 1.
        for (const Column& c : columns) text += ':' + QString::number(c.twips);
        mdlMain::SystemSetting(widthsKey(), true, text);
        return;
    }
    // Widths in the registry are the default when the settings hold none. If both are empty, the
    // columns keep the widths they have.
    const QString fallback = ui::Registry::get(registryApp(), "WindowSettings\\" + scheme,
                                               QStringLiteral("msgDetails"));
    const QString text = mdlMain::SystemSetting(widthsKey(), false, fallback);
    if (text.isEmpty()) return;
    const QStringList parts = text.split(QLatin1Char(':'));
    for (int i = 0; i < columns.size() && i + 1 < parts.size(); ++i)
        columns[i].twips = qMax(0, whole(parts[i + 1]));
}

void VoucherPrinter::FillInvoiceScheme(const QString& schemeName)
{
    using namespace voucherkeys;
    auto setting = [&](const char* prefix, const QString& def) {
        return mdlMain::SystemSetting(QLatin1String(prefix) + schemeName, false, def);
    };
    scheme = schemeName;
    columns = {Column{"", General, 500}, Column{"", General, 2200}, Column{"", General, 700}};
    if (rows.isEmpty()) rows = {QStringList(), QStringList()};
    setting(kPlainStationary, "1");   // plain stationery is used whatever it holds
    invCaption = setting(kInvCaption, invCaption);
    // The built-in string goes first, so that a blank stored string still leaves usable headings,
    // and a stored string of two parts leaves the third column as "Amount", set right.
    applyFormatString(QString::fromLatin1(kVoucherFormatString));
    formatString = setting(kFormatString, QString::fromLatin1(kVoucherFormatString));
    if (!isBlank(formatString)) applyFormatString(formatString);
    // Must follow the format strings, which would otherwise overwrite the remembered widths.
    MemGridListColPos(false);
    condensed = toBool(setting(kCondensed, "True"), condensed);
    fixed = toBool(setting(kFixed, "False"), fixed);
    // 110 characters and a margin of 5 at 15 characters an inch fit 8 inches.
    totalWidth = numberText(Numbers::Val(setting(kTotalWidth, "110")));
    noOfLines = setting(kNoOfLines, "5");
    revFeed = numberText(Numbers::Val(setting(kRevFeed, "10")));
    paperFeed = numberText(Numbers::Val(setting(kPaperFeed, "10")));
    const int f = whole(setting(kFont, ""));
    // A position outside 0 to 3 leaves the font as it was; the size below is treated alike with 0
    // to 2.
    if (f >= 0 && f < 4) font = f;
    const int fs = whole(setting(kFontSize, "2"));
    if (fs >= 0 && fs < 3) fontSize = fs;
    leftMargin = numberText(Numbers::Val(setting(kLeftMargin, numberText(Numbers::Val(leftMargin)))));
    signature = setting(kSignature, "Authorised Signatory");
}

void VoucherPrinter::FillSalesDetails(const VoucherPrintRecord& v)
{
    using namespace voucherkeys;
    auto setting = [&](const char* prefix, const QString& def) {
        return mdlMain::SystemSetting(QLatin1String(prefix) + scheme, false, def);
    };
    QStringList head;
    for (const Column& c : columns) head << c.heading;
    rows = {head, QStringList{"", "", ""}};
    int count = 0;
    for (const VoucherPrintRecord::Line& l : v.lines) {
        if (l.ledgerId <= 0) continue;
        // The number is raised after the ledger test, so skipped lines leave no gap in the
        // numbering.
        rows.last() = QStringList{QString::number(++count), l.name.trimmed(), l.amount.trimmed()};
        rows.append(QStringList{"", "", ""});
    }
    rows.append(QStringList{"TOTAL", "", ""});

    footerLines = numberText(Numbers::Val(setting(kFooterLines, "3")));
    companyName = setting(kCompanyName, gLogin().gCompanyName);
    companyAddress = setting(kCompanyAddress, gLogin().gCompanyAddress);
    conditions = setting(kInvCondition, conditions);

    heading = v.caption;
    bool numeric = false;
    const double n = v.vchNo.trimmed().toDouble(&numeric);
    // A numeric voucher number is padded to four digits: "12" prints as 0012, and 12345 stays
    // whole. A number with letters in it is printed as given.
    vchNoText = numeric ? QStringLiteral("%1").arg(Numbers::CLng(n), 4, 10, QLatin1Char('0')) : v.vchNo;
    dateText = QStringLiteral("Date : ") + Dates::format(v.vchDate, QStringLiteral("dd/MMM/yy"));
    narrationText = isBlank(v.narration) ? QString() : QStringLiteral("Narration : ") + v.narration;
    const double total = Numbers::Val(v.balance);
    totalText = QStringLiteral("Total : ") + Numbers::Format(total, gSettings().gAmtFormat);
    inWords = BillAmountInWords(total);
    const int f = whole(setting(kFont, "0"));
    if (f >= 0 && f < 4) font = f;
}

int VoucherPrinter::totalChars() const
{
    double twips = 0;
    for (const Column& c : columns) twips += c.twips;
    // Twips are summed before the division, so rounding happens once: 600 + 1500 + 900 gives 30
    // characters.
    return int(Numbers::CLng(twips / 100.0));
}

bool VoucherPrinter::checkWidth() const
{
    const int total = totalChars();
    const double avail = Numbers::Val(totalWidth);
    // Equal widths pass: 11000 twips make 110 characters and fit a width of 110.
    if (total <= avail) return true;
    ui::msgBox(QStringLiteral(" Total Width is %1 and available width is %2").arg(total).arg(numberText(avail)),
               ui::Ok, ui::Icon::Critical);
    return false;
}

QByteArray VoucherPrinter::drawLine(char code) const
{
    const int w = whole(totalWidth);
    return w > 0 ? QByteArray(w, code) : QByteArray();
}

// Works out the printed column widths, builds the page head once, then goes through the rows
// collecting headings, body and total line apart, and joins them at the end. It changes the grid:
// the total row is replaced and filled with the sums, which the window shows afterwards.
QByteArray VoucherPrinter::PlainPaperText()
{
    int W = whole(totalWidth);
    if (W == 0) W = 80;
    // ESC E and ESC F switch bold on and off. The literal is split because E and F are hexadecimal
    // digits and would be read as part of the \x1b escape.
    const QByteArray b1 = condensed ? QByteArray() : QByteArray("\x1b" "E");
    const QByteArray b0 = condensed ? QByteArray() : QByteArray("\x1b" "F");
    auto L = [](const QString& t, int w) { return FitColumnText(enc(t), w, 3, false); };
    auto R = [](const QString& t, int w) { return FitColumnText(enc(t), w, 4, false); };
    auto C = [](const QString& t, int w, bool dbl = false) { return FitColumnText(enc(t), w, 2, dbl); };
    // Codes 196 and 205 are the single and double horizontal lines of code page 437.
    const QByteArray rule196(W, char(196));

    // The answer is not used: the user sees the message, and the page is built all the same.
    checkWidth();
    QVector<int> printWidth;
    for (const Column& c : columns) printWidth << int(Numbers::CLng(c.twips / 100.0));
    // Amount columns hold a wholesaler's figure; the particulars take the rest
    // of the line.
    int used = 0;
    for (int j = 0; j < columns.size(); ++j) {
        // A column narrower than 21 twips counts as hidden: it takes no room here and rowText
        // leaves it out.
        if (columns[j].twips < 21) continue;
        if (columns[j].align == Right) printWidth[j] = qMax(printWidth[j], kAmountChars);
        used += printWidth[j];
    }
    // With the built-in widths of 6, 15 and 9 characters, Amount is raised to 14, which makes 35
    // used; at a width of 110 the particulars gain 75 and become 90. When the columns already
    // exceed the line, nothing is shrunk.
    if (columns.size() > 1 && columns[1].twips >= 21 && used < W) printWidth[1] += W - used;
    // A cell's lines: a figure never cut, particulars wrapped at the column.
    auto cellLines = [&](const QString& text, int j) {
        const int w = printWidth[j];
        const int align = (columns[j].align == Left || columns[j].align == General) ? 3 : 4;
        const QByteArray t = enc(text);
        QList<QByteArray> out;
        if (t.size() > w && align == 3 && !isFigure(t)) {
            for (const QByteArray& piece : wrapWords(t, w)) out << FitColumnText(piece, w, 3, false);
        } else {
            out << FitColumnText(fitCell(t, w), w, align, false);
        }
        return out;
    };
    auto rowText = [&](int r) {
        QVector<QList<QByteArray>> cells;
        int height = 1;
        for (int j = 0; j < columns.size(); ++j) {
            if (columns[j].twips < 21) continue;
            cells << cellLines(cellOf(rows[r], j), j);
            // The tallest cell sets the height of the row; shorter cells are filled with blanks
            // below, so the columns to their right stay in line.
            height = qMax(height, int(cells.last().size()));
        }
        QByteArray out;
        for (int k = 0; k < height; ++k) {
            if (k) out += kCrLf;
            for (const QList<QByteArray>& c : cells)
                out += k < c.size() ? c[k] : blanks(c.first().size());
        }
        return out;
    };

    const int half = int(Numbers::CLng(W / 2.0));
    // The company's name is never cut: double width where it fits the line.
    const int nameLength = int(enc(companyName).size());
    // At a width of 110, a name of up to 55 characters prints at double width, one of 56 to 110 at
    // normal width, and a longer one goes out unfitted.
    const QByteArray name = 2 * nameLength <= W ? C(companyName, W, true)
        : nameLength <= W                        ? C(companyName, W)
                                                 : enc(companyName);
    const QByteArray H = kCrLf + b1 + name + b0 + kCrLf + C(companyAddress, W)
                         + kCrLf + L(invCaption + vchNoText, half) + R(dateText, half);

    // A fresh total row, so that a second print sums from nothing again.
    if (!rows.isEmpty()) rows.removeLast();
    // The row just removed was simply the last one, so the grid must end in a total row, as
    // FillSalesDetails leaves it.
    rows.append(QStringList{"TOTAL", "", ""});
    const int last = int(rows.size()) - 1;
    // Headings, the empty row and the total row are taken off: two voucher lines make five rows,
    // so last is 4 and n is 2.
    const int n = qMax(0, last - 2);   // voucher lines
    const int perPage = whole(noOfLines);
    // Requiring at least one line a page also keeps the remainder by perPage below from dividing
    // by zero.
    const bool paging = fixed && perPage >= 1;

    QByteArray headings, body, totalLine;
    int page = 1;
    for (int r = 0; r <= last; ++r) {
        const QStringList& row = rows[r];
        // Drops the empty row before the total, which has neither a number nor an amount.
        if (isBlank(cellOf(row, 0)) && isBlank(cellOf(row, 2))) continue;
        // The break goes before a line, from the second one on, so body neither starts nor ends
        // with one.
        if (r >= 2 && r < last) body += kCrLf;
        for (int j = 2; j < columns.size(); ++j) {
            if (r != 0 && r != last) {
                QStringList& total = rows[last];
                while (total.size() <= j) total << QString();
                // The running sum lives as text in the total row itself. Since that row is the
                // last one visited, rowText finds the finished sums in it.
                total[j] = Numbers::Format(Numbers::Val(total[j]) + Numbers::Val(cellOf(rows[r], j)),
                                           gSettings().gAmtFormat);
            }
        }
        if (r == 0) headings += rowText(r);
        else if (r == last) totalLine += rowText(r);
        else body += rowText(r);
        if (paging && r >= 1 && r < last && r % perPage == 0 && qint64(perPage) * page < n) {
            body += kCrLf + drawLine(char(196)) + kCrLf + " Continued to next page ...." + kCrLf;
            body += mdlReports::LineFeeds(whole(footerLines));
            // The new page repeats the page head and the headings. No line break closes it, since
            // the next line brings its own.
            body += kCrLf + H + kCrLf + drawLine(char(196)) + kCrLf + headings + kCrLf + drawLine(char(196));
            ++page;
        }
    }
    QByteArray filler;
    if (paging) {
        const int k = n + 1;
        filler = mdlReports::LineFeeds(perPage > k ? perPage - k : k % perPage);
    }

    // The amount in words is never cut: it goes on over as many lines as it needs.
    QByteArray spoken = enc(inWords);
    spoken.replace("  ", " ");
    QByteArray words = kCrLf;
    for (const QByteArray& piece : wrapWords(spoken, W)) words += piece + kCrLf;
    QString footer = QString::fromLatin1(kFooter);
    // The constant holds a doubled ampersand; the page prints a single one, "E & OE ".
    footer.replace(QLatin1String("&&"), QLatin1String("&"));

    QByteArray page_;
    page_ += H + kCrLf + C(heading, W) + kCrLf + rule196 + kCrLf + headings + kCrLf + rule196 + kCrLf;
    page_ += body + filler + kCrLf + rule196 + kCrLf + totalLine + kCrLf + QByteArray(W, char(205)) + kCrLf;
    // The ten blanks are part of the text set to the right, so the total ends ten columns short of
    // the edge.
    page_ += b1 + R(totalText + QString(10, ' '), W) + b0 + kCrLf;
    page_ += words;
    page_ += kCrLf + L(narrationText, W);
    page_ += kCrLf + enc(conditions);
    page_ += kCrLf + enc(signature);
    page_ += kCrLf + C(footer, W) + kCrLf;
    // The margin is added to the finished page, so the widths above do not include it.
    return mdlReports::AddLeftMargin(page_, whole(leftMargin));
}

// The reset command ESC @ has to come first, as it would undo settings sent before it. ESC t 1
// then selects the table the page was encoded for.
QByteArray VoucherPrinter::printStream()
{
    const QByteArray page = PlainPaperText();
    QByteArray out("\x1b@", 2);
    out += mdlReports::ReverseFeed(whole(mdlMain::SystemSetting(
        QLatin1String(voucherkeys::kRevFeed) + scheme, false, QStringLiteral("10"))));
    out += QByteArray("\x1bt\x01", 3);
    const int size = fontSize == 1 ? 10 : fontSize == 2 ? 12 : 8;
    // ESC P, ESC M and ESC g set 10, 12 and 15 characters an inch. The default scheme, condensed
    // with size position 2, takes ESC g, the pitch its width of 110 is reckoned for.
    if (size == 8) out += condensed ? "\x1bM" : "\x1bg";
    else if (size == 10) out += condensed ? "\x1bP" : "\x1bM";
    else out += condensed ? "\x1bg" : "\x1bP";
    // The lengths are given because some of these commands contain zero bytes, at which a plain C
    // string would end. Position 3 sends no typeface command at all.
    if (font == 0) out += QByteArray("\x1bx\0\x1bx\0", 6);
    else if (font == 1) out += QByteArray("\x1bx\1\x1bk\1", 6);
    else if (font != 3) out += QByteArray("\x1bx\1\x1bk\0", 6);
    // SI (15) switches condensed print on and DC2 (18) switches it off.
    out += char(condensed ? 15 : 18);
    out += page;
    out += mdlReports::LineFeeds(whole(paperFeed));
    return out;
}

bool VoucherPrinter::cmdPrint_Click()
{
    return mdlSalesPrint::PrintRawText(printStream(), QString());
}

void VoucherPrinter::resetScheme()
{
    db::Database& d = companyDb();
    const QString system = gLogin().gSystemName;
    QStringList keys;
    for (const QString& prefix : voucherkeys::all()) keys << prefix + scheme;
    keys << widthsKey();
    for (const QString& key : keys) {
        try {
            d.exec(QStringLiteral("delete from tblSettings where KeyName = ? and SystemName = ?"),
                   {key, system});
        } catch (const db::DbError&) {
            // A failing delete leaves that key; the others still go.
        }
    }
    // MemGridListColPos falls back to this registry value, so leaving it would bring the old
    // widths back.
    ui::Registry::remove(registryApp(), "WindowSettings\\" + scheme, QStringLiteral("msgDetails"));
}

} // namespace printing
