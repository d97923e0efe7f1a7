/*
 * Works out the text one layout object prints for a bill, from its key and caption, and holds
 * small helpers for titles, page numbers and the seller's GSTIN. GetVariableString() tries plain
 * record fields first, then BOT-prefixed ones, then the few keys that need their own rule; a key
 * it doesn't know prints its caption alone. What counts as a GSTIN is decided in sellerGstin(),
 * which both the printed value and the question before a tax invoice go through.
 */
#include "printing/TemplateVariables.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QRegularExpression>

#include <QSet>

namespace printing {

QString shortestNumber(double v)
{
    // Ten fixed decimals give a form without an exponent, so zeros can be cut from the end: 112.56
    // becomes "112.5600000000", then "112.56"; 5 is cut to "5." and loses its point in the next
    // step.
    QString s = QString::number(Numbers::Round(v, 10), 'f', 10);
    while (s.contains('.') && s.endsWith('0')) s.chop(1);
    if (s.endsWith('.')) s.chop(1);
    // A tiny negative value can leave a signed zero.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

QString sellerGstin()
{
    // Two digits and thirteen letters or digits, 15 characters in all, so a bare "32" counts as no
    // GSTIN.
    static const QRegularExpression gstin(QStringLiteral("^[0-9]{2}[A-Z0-9]{13}$"));
    const QString g = gSettings().gMyGstin.trimmed().toUpper();
    return gstin.match(g).hasMatch() ? g : QString();
}

bool confirmTaxInvoiceWithoutGstin(const QString& layoutText)
{
    if (!sellerGstin().isEmpty() || !layoutText.contains(QLatin1String("Tax Invoice"), Qt::CaseInsensitive))
        return true;
    return ui::askYesNo(QStringLiteral("This company has no GSTIN. A tax invoice without the seller's GSTIN "
                                       "is not a valid tax invoice.\nDo you want to print it anyway?"));
}

QString pageNoText(int page, int count)
{
    return QStringLiteral("Page %1 of %2").arg(page).arg(count);
}

bool isReplaceableTitle(const QString& caption)
{
    QString t = caption.simplified().toUpper();
    // The whole caption has to match, whatever its case and blanks: "Tax  Invoice" does, "Invoice
    // No" does not.
    t.remove(QLatin1Char(' '));
    return t == QLatin1String("TAXINVOICE") || t == QLatin1String("SALESRETURN") || t == QLatin1String("PURCHASERETURN")
           || t == QLatin1String("INVOICE");
}

QString GetVariableString(const BillPrintRecord& bill, const QString& key, const QString& caption)
{
    static const QSet<QString> kMembers = {
        "PartyName", "PartyAddress", "PartyPhNo", "PartyTinNo", "PartyDlNos", "TaxType",
        "PlaceOfSale", "PartyGSTIN", "OrderDetails", "DespatchDetails", "InvDate", "InvNo",
        "InvTime", "CashBill", "PtrTotal", "NonTaxable", "TaxableAmount", "RateTotal",
        "MRPTotal", "TaxOnMRP", "Items_Qty", "TaxExemptedSales", "DebitNote", "RoundOff",
        "CessOnTax", "BillAmount", "PayableAmount", "Discount", "OtherExpense", "GrossAmount",
        "NetValAmt", "TaxAmount", "FreeTaxAmt", "CashDiscount", "CashDisPer", "SGSTTotal",
        "CGSTTotal", "IGSTTotal", "FloodCessTot", "ServiceTax", "TotalAmount", "Inwords",
        "SalesMan", "OutstandingAmt", "Narration", "TaxSplit", "CreditNote", "TQty", "TFQty",
        "TGVal", "TDAmt", "TIDAmt", "TNetVal", "TTAmt", "TTAmtFree", "TITot"};
    if (kMembers.contains(key)) {
        const QString* v = bill.textField(key);
        return caption + (v ? *v : QString());
    }
    // The prefix is cut before the lookup, so "BOTTQty" reads TQty. A key starting with "BOTDet"
    // falls through to the caption.
    if (key.startsWith(QLatin1String("BOT")) && !key.startsWith(QLatin1String("BOTDet"))) {
        const QString* v = bill.textField(key.mid(3));
        return caption + (v ? *v : QString());
    }
    if (key == QLatin1String("ItemDiscountTot")) return caption + bill.TIDAmt;
    // A document is titled as what it is: a bill of nil-rated or exempt
    // goods only is a bill of supply, a sales return the credit note, a
    // purchase return the debit note, whatever a layout's title says.
    if (key == QLatin1String("InvoiceHeader") && !bill.DocumentTitle.isEmpty() && isReplaceableTitle(caption))
        return bill.DocumentTitle;
    if (key == QLatin1String("CompanyGSTIN")) {
        // No GSTIN: nothing, not even the caption.
        const QString g = sellerGstin();
        return g.isEmpty() ? QString() : caption + g;
    }
    if (key == QLatin1String("TTAmt2"))
        return caption + Numbers::Format(Numbers::Val(bill.TTAmt) + Numbers::Val(bill.TaxAmount),
                                         gSettings().gAmtFormat);
    if (key == QLatin1String("DLNO"))
        return caption + ui::Registry::get(gLogin().gApp, QStringLiteral("Settings"),
                                           QStringLiteral("LICENCENO"));
    return caption;
}

} // namespace printing
