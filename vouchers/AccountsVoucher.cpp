/*
 * Works out the figures and texts of an accounts voucher from the record alone, without touching a
 * window or the database. calcTotal builds on linesTotal, adds the taxes and rounds again, so the
 * bill amount is made of figures already rounded. The kind is free text: normalKind settles the
 * spelling of the two note kinds, and the functions that must recognise notes go through it before
 * comparing. The cheque and GST functions supply lists of choices, some of whose texts are also
 * compared here, so both places must change together.
 */
#include "vouchers/AccountsVoucher.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"

namespace vouchers {

bool AccountsVoucher::isNote() const
{
    // Normalised first, so "Debit Note", "DebitNote" and "debit note" all count as a note.
    const QString k = normalKind(kind).toUpper();
    return k == QLatin1String("DEBITNOTE") || k == QLatin1String("CREDITNOTE");
}

bool AccountsVoucher::isReceiptOrPayment() const
{
    const QString k = kind.toUpper();
    return k == QLatin1String("RECEIPT") || k == QLatin1String("PAYMENT");
}

double linesTotal(const AccountsVoucher& v)
{
    // Summed unrounded and rounded once at the end, so that rounding differences do not add up
    // line by line. No lines give 0.
    double total = 0;
    for (const VoucherLine& l : v.lines)
        if (l.ledgerId != 0) total += l.amount;
    // The total as shown, to the paisa.
    return document::roundAmount(total, document::Formats::current().amtDecimals);
}

QString shownAmount(double amount)
{
    const QString format = gSettings().gAmtFormat;
    return Numbers::Format(amount, format.isEmpty() ? QStringLiteral("#0.00") : format);
}

VoucherTotals calcTotal(const AccountsVoucher& v, qint64 companyStateCode)
{
    VoucherTotals t;
    const int decimals = document::Formats::current().amtDecimals;
    t.lines = linesTotal(v);
    t.interState = v.stateId != companyStateCode;
    // Below the first party LID, or with type "NONE" in any case, the three taxes stay 0 and the
    // bill amount equals the lines' total.
    if (v.partyId >= kFirstPartyLid && v.gstType.trimmed().toUpper() != QLatin1String("NONE")) {
        document::TaxRates rates;
        // Either the two halves or the single rate is filled in, never both. With the record's
        // default rates the same state passes 9 and 9, another state passes 18 alone.
        if (!t.interState) {
            rates.sgst = v.sgstPer;
            rates.cgst = v.cgstPer;
        } else {
            rates.igst = v.igstPer;
        }
        const document::TaxAmounts tax = document::taxesOn(t.lines, rates, decimals);
        t.sgst = tax.sgst;
        t.cgst = tax.cgst;
        t.igst = tax.igst;
    }
    t.billAmount = document::roundAmount(t.lines + t.sgst + t.cgst + t.igst, decimals);
    return t;
}

QString entrySignature(const AccountsVoucher& v)
{
    // Texts are trimmed, so blanks added at either end do not count as a change. A new field of
    // the record counts as one only once it is added here.
    QStringList parts{v.vchDate.toString(Qt::ISODate), v.vchNo.trimmed(), v.drCr, QString::number(v.headerLedger),
                      QString::number(v.noteParty), v.partyText.trimmed(), v.narration.trimmed(), v.refNo.trimmed(),
                      v.notes.trimmed(), v.details.trimmed(), v.chequeNo.trimmed()};
    // An empty amount box gives no text while a typed zero gives "0", so the two differ. 17
    // significant digits are enough to tell any two doubles apart.
    for (const VoucherLine& l : v.lines)
        parts << QString::number(l.ledgerId) + '|' + l.ledger.trimmed() + '|' +
                     (l.noAmount ? QString() : QString::number(l.amount, 'g', 17));
    // The unit separator is a control character not normally typed, which keeps text moved from
    // one field to the next from giving the same signature.
    return parts.join(QChar(0x1f));
}

QString startingNumberQuestion(const QString& kind)
{
    const QString k = normalKind(kind).toUpper();
    const char* word = k == QLatin1String("RECEIPT")      ? "receipt"
                       : k == QLatin1String("PAYMENT")    ? "payment"
                       : k == QLatin1String("JOURNAL")    ? "journal"
                       : k == QLatin1String("CONTRA")     ? "contra"
                       : k == QLatin1String("CREDITNOTE") ? "credit note"
                       : k == QLatin1String("DEBITNOTE")  ? "debit note"
                                                          : "voucher";
    return QStringLiteral("Please enter the starting %1 no").arg(QLatin1String(word));
}

QString voucherRightsName(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("RECEIPT")) return QStringLiteral("Receipt");
    if (k == QLatin1String("PAYMENT")) return QStringLiteral("Payment");
    if (k == QLatin1String("JOURNAL")) return QStringLiteral("Journal");
    if (k == QLatin1String("CONTRA")) return QStringLiteral("Contra");
    return {};
}

QString noteRightsName(const QString& kind)
{
    const QString k = normalKind(kind).toUpper();
    if (k == QLatin1String("DEBITNOTE")) return QStringLiteral("Debit Note");
    if (k == QLatin1String("CREDITNOTE")) return QStringLiteral("Credit Note");
    return {};
}

QString normalKind(const QString& kind)
{
    // Kinds other than the notes are only trimmed and keep their letter case, so callers still
    // compare them case-insensitively: " receipt " gives "receipt", "DEBIT NOTE" gives
    // "DebitNote".
    const QString k = kind.trimmed();
    if (k.compare(QLatin1String("Debit Note"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("DebitNote"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DebitNote");
    if (k.compare(QLatin1String("Credit Note"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("CreditNote"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CreditNote");
    return k;
}

QString otherSpelling(const QString& kind)
{
    const QString k = normalKind(kind);
    if (k == QLatin1String("DebitNote")) return QStringLiteral("Debit Note");
    if (k == QLatin1String("CreditNote")) return QStringLiteral("Credit Note");
    return {};
}

QStringList chequeStatuses(const QString& kind)
{
    // "Collected" and "Paid" are the texts isPendingCheque looks for; renaming one here would make
    // such cheques count as pending.
    QStringList l{QStringLiteral("<UNKNOWN>")};
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("RECEIPT"))
        l << "Collected" << "Discounted" << "ReSubmitted" << "Holding" << "Presented to Bank" << "Bounced";
    else if (k == QLatin1String("PAYMENT"))
        l << "Paid" << "Discounted" << "ReSubmitted" << "Holding" << "Presented to Bank" << "Bounced" << "Cancelled";
    else
        l << "Paid" << "Discounted" << "Collected" << "ReSubmitted" << "Holding" << "Presented to Bank" << "Bounced"
          << "Cancelled";
    return l;
}

QString chequeHint(const QString& kind)
{
    const QString k = kind.trimmed().toUpper();
    if (k == QLatin1String("RECEIPT"))
        return QStringLiteral("Cheques with Collected status will only appear in the books of accounts.");
    if (k == QLatin1String("PAYMENT"))
        return QStringLiteral("Cheques with Paid status will only appear in the books of accounts.");
    return QStringLiteral("Cheques with Collected / Paid status will only appear in the books of accounts.");
}

bool isPendingCheque(const QString& chequeNo, const QString& status)
{
    // Without a cheque number nothing can be pending, whatever the status says. With one, an empty
    // status or "<UNKNOWN>" counts as pending.
    if (chequeNo.trimmed().isEmpty()) return false;
    const QString s = status.trimmed().toUpper();
    return s != QLatin1String("COLLECTED") && s != QLatin1String("PAID");
}

QStringList gstTypes()
{
    // "NONE" is the text calcTotal compares to leave out the taxes, and also the record's default.
    return {"NONE", "B2B", "B2BUR (B2B Unregd)", "IMPS (IMPORT of Service)", "IMPG  (IMPORT of Goods)",
            "CDNR (Credit/Debit Note)", "CDNUR (Credit/Debit Note Unregistered)", "AT (Advance Tax)", "ATADJ",
            "EXEMP", "ITCR"};
}

QStringList billTypes()
{
    return {"Regular Sales", "E commerce", "Export", "Deemed Export", "Special Economic Zone"};
}

QStringList transTypes() { return {"Inputs", "Capital goods", "Input services", "Ineligible", ""}; }

} // namespace vouchers
