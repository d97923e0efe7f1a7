/*
 * Classifies supplies and bills for GST from plain values, with no database access or stored
 * state. Bill type, buyer number and the two states are combined into one Supply record, whose
 * methods tell which taxes apply. The registration test is shared by the supply, input-tax and
 * return-section rules, so changing it moves all three. Separate functions check a GSTIN and work
 * back from the tax charged to the value it was charged on.
 */
#include "core/GstRules.h"

#include "core/Numbers.h"

#include <cmath>

namespace gst {

bool isRegistered(const QString& gstin) { return gstin.size() >= 5; }

SupplyKind supplyKindOf(const QString& billType)
{
    // Inner runs of blanks are collapsed as well, so "Special  Economic Zone" still matches the
    // exact comparison.
    const QString t = billType.simplified().toUpper();
    if (t == QLatin1String("SPECIAL ECONOMIC ZONE")) return SupplyKind::Sez;
    if (!t.startsWith(QLatin1String("EXPORT"))) return SupplyKind::Regular;
    return t.contains(QLatin1String("WITHOUT")) || t.contains(QLatin1String("WITHPOUT")) ? SupplyKind::ExportWithoutPay
                                                                                       : SupplyKind::ExportWithPay;
}

Supply supplyOf(int placeState, int sellerState, const QString& buyerGstin, const QString& billType)
{
    Supply s;
    s.interState = placeState != sellerState;
    s.registeredBuyer = isRegistered(buyerGstin);
    s.kind = supplyKindOf(billType);
    s.sellerInKerala = sellerState == kKeralaStateCode;
    return s;
}

bool storedInterState(bool placeSays, double cgstAndSgst, double igst)
{
    // The amounts on the lines outrank the place of supply, and IGST is looked at first, so a
    // document carrying both kinds counts as inter-state.
    if (igst != 0) return true;
    if (cgstAndSgst != 0) return false;
    return placeSays;
}

bool claimsInputTax(const QString& taxType, const QString& supplierGstin, const QString& billType)
{
    if (taxType.trimmed().compare(QLatin1String("GST"), Qt::CaseInsensitive) != 0) return true;
    const QString kind = billType.trimmed().toUpper();
    // isRegistered counts blanks as characters, hence the trim first: five spaces would otherwise
    // pass as a registered supplier.
    return isRegistered(supplierGstin.trimmed()) || kind.startsWith(QLatin1String("IMPORT")) ||
           kind == QLatin1String("SPECIAL ECONOMIC ZONE");
}

bool isValidGstin(const QString& text)
{
    const QString g = text.trimmed().toUpper();
    if (g.size() != 15) return false;
    static const QString digits = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    auto isDigit = [](QChar c) { return c >= '0' && c <= '9'; };
    auto isLetter = [](QChar c) { return c >= 'A' && c <= 'Z'; };
    if (!isDigit(g[0]) || !isDigit(g[1])) return false;
    const int state = g.left(2).toInt();
    if (!((state >= 1 && state <= 38) || state == 97 || state == 99)) return false;
    for (int i = 2; i < 7; ++i)
        if (!isLetter(g[i])) return false;
    for (int i = 7; i < 11; ++i)
        if (!isDigit(g[i])) return false;
    if (!isLetter(g[11])) return false;
    if (!(isLetter(g[12]) || (isDigit(g[12]) && g[12] != '0'))) return false;
    if (g[13] != 'Z') return false;
    int sum = 0;
    for (int i = 0; i < 14; ++i) {
        // Characters count 0 to 35 by their place in the list, and every second one is doubled.
        // Quotient and remainder by 36 are then added: "Z" in a doubled place gives 70, which adds
        // 1 + 34 = 35.
        const int v = int(digits.indexOf(g[i])) * (i % 2 == 0 ? 1 : 2);
        sum += v / 36 + v % 36;
    }
    // The outer remainder covers a sum divisible by 36, where 36 - 0 would point past the last
    // character; the check character is then "0".
    return g[14] == digits[(36 - sum % 36) % 36];
}

QString invalidGstinText(const QString& gstin)
{
    return QStringLiteral("The GSTIN %1 is not valid.").arg(gstin.trimmed());
}

QDate b2clLimitChangeDate() { return QDate(2024, 8, 1); }

double b2clLimit(const QDate& billDate)
{
    // A bill without a date is taken as a current one.
    if (billDate.isValid() && billDate < b2clLimitChangeDate()) return 250000.0;
    return 100000.0;
}

QString gstr1Section(const QString& partyGstin, bool interState, double billAmount,
                     const QDate& billDate)
{
    if (isRegistered(partyGstin)) return QStringLiteral("GSTR1 B2B");
    // The limit itself is not above the limit: an inter-state bill of exactly 100000 dated in 2025
    // goes to B2CS.
    if (interState && billAmount > b2clLimit(billDate)) return QStringLiteral("GSTR1 B2CL");
    return QStringLiteral("GSTR1 B2CS");
}

double taxedValue(double taxable, double qty, double free, double gstAmount, double rate)
{
    // Free goods alone that bore tax (a return of them gives back the tax
    // their bill charged): the value that tax was charged on.
    if (free > 0 && qty <= 0 && rate > 0 && gstAmount != 0) return Numbers::RoundHalfUp(gstAmount * 100 / rate, 2);
    // Without free goods, a billed quantity or a rate there is nothing to compare, and this also
    // keeps the division below from a zero quantity.
    if (free <= 0 || qty <= 0 || rate <= 0) return taxable;
    const double withFree = taxable * (qty + free) / qty;
    // A tie stays with the taxable value. With taxable 500, quantity 5, free 1 and rate 18 the
    // candidates are 500 (tax 90) and 600 (tax 108): GST of 108 gives 600, while 98 is nearer to
    // 90 and gives 500.
    if (std::fabs(gstAmount - withFree * rate / 100) >= std::fabs(gstAmount - taxable * rate / 100)) return taxable;
    return Numbers::RoundHalfUp(withFree, 2);
}

double freeGoodsValue(double taxable, double qty, double free, double gstAmount, double rate)
{
    // In that example GST of 108 gives 100 here, and GST of 90 gives 0.
    return taxedValue(taxable, qty, free, gstAmount, rate) - taxable;
}

} // namespace gst
