/*
 * Turns a voucher held in memory into what a printer needs, in three forms that don't call one
 * another. composeVoucherText lays out a plain text receipt or payment by padding with blanks, so
 * its columns line up only in a fixed-width font. voucherPrintRecord returns a record of its own,
 * while BuildNoteText fills the shared record behind printing::gBillPrint(), so the next call
 * replaces what the last one left. The voucher is only read, and the total comes from linesTotal
 * in each form.
 */
#include "vouchers/VoucherText.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "printing/AmountInWords.h"
#include "printing/BillPrintRecord.h"

#include <QTime>

namespace vouchers {

namespace {

// Right-aligned in `width`; a longer text is kept whole (a figure or a name is never cut).
QString rightAlign(const QString& text, int width)
{
    return text.rightJustified(width, QLatin1Char(' '));
}

// A name in lines of at most `width` characters, broken at blanks (a word
// longer than a line is broken where the line ends).
QStringList wrapName(const QString& text, int width)
{
    // The width must be at least 1: with 0 the inner loop would take nothing off the word and
    // never end.
    QStringList lines;
    QString line;
    for (QString word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        while (word.size() > width) {
            // The line begun so far goes out first, or the pieces of the long word would stand
            // before the words that precede it. With width 10, a word of 25 characters gives
            // pieces of 10 and 10, and the last 5 start a line that later words may join.
            if (!line.isEmpty()) {
                lines << line;
                line.clear();
            }
            lines << word.left(width);
            word = word.mid(width);
        }
        if (line.isEmpty()) line = word;
        else if (line.size() + 1 + word.size() <= width) line += QLatin1Char(' ') + word;
        else {
            lines << line;
            line = word;
        }
    }
    // A blank name still gives one empty line, so the caller may use last() without a check.
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

// Unlike rightAlign this cuts a longer text, so a name has to be wrapped to the same width first.
QString leftAlign(const QString& text, int width) { return text.left(width).leftJustified(width, QLatin1Char(' ')); }

QString collapse(QString s)
{
    s.replace(QStringLiteral("  "), QStringLiteral(" "));
    s.replace(QStringLiteral("   "), QStringLiteral(" "));
    return s;
}

} // namespace

QString composeVoucherText(const AccountsVoucher& v, const QString& companyName)
{
    const double total = linesTotal(v);
    QStringList out;
    out << QStringLiteral("VCh No : ") + v.vchNo + rightAlign(QStringLiteral("Date  : ") + Dates::shortDate(v.vchDate), 50);
    out << QString();
    // Case and outer blanks are ignored, and whatever is not CR, an empty side included, reads as
    // received.
    if (v.drCr.trimmed().toUpper() == QLatin1String("CR"))
        out << QStringLiteral("Paid  ") + v.headerText + QStringLiteral(" to  ");
    else
        out << QStringLiteral("Received ") + v.headerText + QStringLiteral(" with thanks  from  ");
    out << QString();
    for (const VoucherLine& l : v.lines) {
        if (l.ledger.trimmed().isEmpty()) continue;
        // A long name wraps; its amount stands on the name's last line.
        const QStringList name = wrapName(l.ledger, 47);
        // All but the last piece are printed without an amount: a name wrapped into three lines
        // gives two here and the third below. A name that fits skips this loop.
        for (int i = 0; i + 1 < name.size(); ++i) out << QStringLiteral("     ") + name[i];
        // 5 blanks, 47 for the name, 3 for the colon and 11 for the figure make 66 characters; a
        // figure longer than 11 widens the line.
        out << QStringLiteral("     ") + leftAlign(name.last(), 47) + QStringLiteral(" : ") +
                   rightAlign(Numbers::Format(l.amount, QStringLiteral("##0.00")), 11);
    }
    out << QString();
    out << QStringLiteral("Total :") + rightAlign(shownAmount(total), 60);
    out << printing::AmountInWords(total, true, gSettings().gMajorCurrency, gSettings().gMinorCurrency,
                                   gSettings().gBlnArabCurrency);
    out << QStringLiteral("Ref No : ") + v.refNo;
    // The cheque part brings its own line break, the same one join() uses below, so it prints as a
    // separate line. Without a cheque number the cheque date is left out too.
    QString narr = QStringLiteral("Narration : ") + v.narration;
    if (!v.chequeNo.trimmed().isEmpty())
        narr += QStringLiteral("\r\nChequeNo :") + v.chequeNo + QStringLiteral("     Dated : ") +
                Dates::shortDate(v.chequeDate);
    out << narr;
    out << QString();
    out << rightAlign(QStringLiteral("For ") + companyName, 35);
    return out.join(QStringLiteral("\r\n"));
}

printing::VoucherPrintRecord voucherPrintRecord(const AccountsVoucher& v, const QString& caption)
{
    printing::VoucherPrintRecord r;
    const int decimals = document::Formats::current().amtDecimals;
    // A line marked noAmount keeps its place with an empty text, so it doesn't print as a zero.
    for (const VoucherLine& l : v.lines)
        r.lines.push_back({l.ledgerId, l.ledger, l.noAmount ? QString() : Numbers::Fixed(l.amount, decimals)});
    r.narration = v.narration;
    r.vchNo = v.vchNo;
    r.vchDate = v.vchDate;
    r.balance = shownAmount(linesTotal(v));
    r.caption = caption;
    return r;
}

void BuildNoteText(const AccountsVoucher& v, const QString& caption)
{
    printing::BillPrintRecord& b = printing::gBillPrint();
    const int n = int(v.lines.size());
    // The record starts empty: the party's address, GSTIN, the HSN of a line
    // or any figure the last bill printed never reach a note's paper.
    b.reset(n + 200);
    const QString fmt = gSettings().gAmtFormat;
    b.ItemCount = n;
    // The record's arrays are filled from 1 while v.lines counts from 0, hence the i - 1: the
    // first line goes to slot 1.
    for (int i = 1; i <= n; ++i) {
        const VoucherLine& l = v.lines[size_t(i - 1)];
        const QString amount = Numbers::Format(l.amount, fmt);
        b.SlNo[i] = Numbers::Format(i, QStringLiteral("#0"));
        b.ItemName[i] = b.ItemCode[i] = b.BatchCode[i] = l.ledger;
        // A note line has just one figure, so each of these columns gets it, whichever of them a
        // layout prints. The names are looked up as text and the result is used unchecked, so each
        // must be one that lineArray knows.
        for (const char* name : {"MRP", "UNIT", "TaxPer", "Rate", "RateINC", "Qty", "GrossVal", "DiscAmt", "NetVal",
                                 "TaxAmt", "Total", "DAmt"})
            (*b.lineArray(QLatin1String(name)))[i] = amount;
    }
    b.InvDate = Dates::format(v.vchDate, QStringLiteral("dd/MMM/yy"));
    b.InvNo = v.vchNo;
    // The time at which the record is built, not one kept with the voucher; SalesMan below is
    // likewise the user logged in now.
    b.InvTime = QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
    b.VchTitle = caption.toUpper();
    b.PartyName = v.partyText;
    // A note has no expense, discount or tax of its own: its gross is its total.
    const double bill = linesTotal(v);
    b.BillAmount = Numbers::Format(bill, fmt);
    b.TotalAmount = b.BillAmount;
    b.GrossAmount = b.BillAmount;
    b.NetValAmt = b.BillAmount;
    b.Inwords = collapse(printing::AmountInWords(bill, gSettings().gBlnAmountInWords,
                                                  gSettings().gMajorCurrency, gSettings().gMinorCurrency,
                                                  gSettings().gBlnArabCurrency));
    b.SalesMan = gLogin().gUserName;
    // The reference, narration and details travel as one text of several lines in this field,
    // parted by \n.
    b.OutstandingAmt = QStringLiteral("Ref No : ") + v.refNo + QStringLiteral("\n") + QStringLiteral("Narration : ") +
                       v.narration + QStringLiteral("\n") + v.details;
}

} // namespace vouchers
