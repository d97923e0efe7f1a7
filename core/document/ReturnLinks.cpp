/*
 * Ties a return to the bill it was made against: what the bill charged, what came back, and what a
 * further return gives back. BillSide supplies the table names, SQL pieces and kinds that let the
 * same code serve sales and purchases. readBillLink loads the bill and readBillReturns adds its
 * returns in date order; the BillReturns methods then work on that loaded picture without reading
 * the database again. linkBreaches compares the particulars of a bill and a return.
 * keepReturnsWithinBill uses all of this on a changed bill, and refuseWhileReturned blocks an
 * action while any return stands; both stop by throwing through refuse.
 */
#include "core/document/ReturnLinks.h"

#include "core/Dates.h"
#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/document/Figures.h"
#include "core/document/Refusal.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace document {

// The values fill BillSide by position, so their order must follow its members. The two cess
// expressions go into readBillLink's SELECT as they stand and rely on its alias si for the bill's
// lines; with COALESCE a null percentage reads as 0 and is compared like any other rate.
const BillSide& BillSide::sales()
{
    // An estimate moved neither goods nor money: nothing comes back against it.
    static const BillSide side{QStringLiteral("Sales"),
                               QStringLiteral("tblSales"),
                               QStringLiteral("tblSalesItem"),
                               QStringLiteral("BillAmt"),
                               QStringLiteral("iTaxableAmt"),
                               QStringLiteral("COALESCE(si.IcessPer, 0)"),
                               QStringLiteral("COALESCE(si.IfloodCessPer, 0)"),
                               QStringLiteral("COALESCE(s.VchType, '') <> 'Estimate'"),
                               gst::salesReturnKinds(),
                               QStringLiteral("Sales Return"),
                               true,
                               false};
    return side;
}

const BillSide& BillSide::purchase()
{
    // The cess percentage is left without COALESCE so that a null survives and readBillLink can
    // mark it as not stored. The empty flood cess expression has the same effect for the whole
    // side: its rate is read as NULL and its amount as 0.
    static const BillSide side{QStringLiteral("Purchase"),
                               QStringLiteral("tblPurchase"),
                               QStringLiteral("tblPurchaseItem"),
                               QStringLiteral("BillAmount"),
                               QStringLiteral("itaxableamt"),
                               // lines of older versions kept no cess %
                               QStringLiteral("si.IcessPer"),
                               QString(),
                               QStringLiteral("1 = 1"),
                               {QStringLiteral("Purchase Return")},
                               QStringLiteral("Purchase Return"),
                               false,
                               true};
    return side;
}

namespace {

QString plain(double v) { return plainNumber(quantityOf(v)); }

QString money(double v) { return QString::number(v, 'f', 2); }

bool sameBatch(const LinkLine& l, qint64 itemId, const QString& batch)
{
    // Batch "b1 " and batch "B1" of the same item are one batch; the same batch text under another
    // item is not.
    return l.itemId == itemId && l.batch.trimmed().compare(batch.trimmed(), Qt::CaseInsensitive) == 0;
}

// Whether a bill line kept the tax amounts it charged (a line of an older
// program kept its rates only).
bool keptTaxes(const LinkLine& l)
{
    // Zero taxes are believed only on a line that charges none. A line at 18 % with no tax amounts
    // gives false, while one without any rate gives true. A cess of -1, which stands for not
    // stored, counts as no rate here.
    return l.tax.all() != 0 || (l.rates.gst() == 0 && l.rates.cess <= 0 && l.rates.floodCess <= 0);
}

QString verbOf(const BillSide& side)
{
    return side.lockKind == QLatin1String("Purchase") ? QStringLiteral("bought") : QStringLiteral("sold");
}

} // namespace


QString taxModeKey(const QString& stored)
{
    // Spacing and case drop out first, then only the first word counts: "gst  extra" gives "GST".
    // A mode starting with "TaxOnMRP" gives "VAT", the same key as "Vat 5", so those two do not
    // break the tax mode rule. An empty mode gives an empty key.
    const QString t = stored.simplified().toUpper();
    if (t.startsWith(QLatin1Char('<'))) return QStringLiteral("<NONE>");
    if (t.startsWith(QLatin1String("TAXONMRP"))) return QStringLiteral("VAT");
    return t.section(QLatin1Char(' '), 0, 0);
}

namespace {

// "0" is what a bill shows for a party without a GSTIN.
QString linkGstinKey(const QString& g)
{
    const QString k = g.simplified().toUpper();
    return k == QLatin1String("0") ? QString() : k;
}

QString linkPercent(double v) { return QString::number(v, 'f', 2) + QStringLiteral(" %"); }

// The tolerance is in percentage points: 2.5 and 2.5005 are the same rate, 2.5 and 2.51 are not.
bool linkSameRate(double a, double b) { return std::abs(a - b) <= 0.001; }

// A line's rates as a message shows them: the heads it charges, cess and
// flood cess where charged; "no tax" for none.
QString linkRatesText(const TaxRates& r)
{
    QStringList parts;
    // CGST and SGST are shown as a pair when either is charged, so a line with one half at zero
    // shows that zero in the message.
    if (r.cgst != 0 || r.sgst != 0) parts << QStringLiteral("CGST ") + linkPercent(r.cgst) << QStringLiteral("SGST ") + linkPercent(r.sgst);
    if (r.igst != 0) parts << QStringLiteral("IGST ") + linkPercent(r.igst);
    if (r.cess > 0) parts << QStringLiteral("cess ") + linkPercent(r.cess);
    if (r.floodCess > 0) parts << QStringLiteral("flood cess ") + linkPercent(r.floodCess);
    return parts.isEmpty() ? QStringLiteral("no tax") : parts.join(QStringLiteral(", "));
}

// Whether a return line's rates are a bill line's: each head, cess and flood
// cess (those the bill side does not store are not compared).
bool linkSameRates(const TaxRates& bill, const TaxRates& drawn)
{
    // A negative cess on the bill means not stored and matches whatever the return has; a stored 0
    // does not match a return at 12. On the return's side a negative value is taken as 0.
    return linkSameRate(bill.cgst, drawn.cgst) && linkSameRate(bill.sgst, drawn.sgst) && linkSameRate(bill.igst, drawn.igst) &&
           (bill.cess < 0 || linkSameRate(bill.cess, std::max(0.0, drawn.cess))) &&
           (bill.floodCess < 0 || linkSameRate(bill.floodCess, std::max(0.0, drawn.floodCess)));
}

QString linkKindText(const QString& billType)
{
    // This text is for messages; whether two bill types agree is decided on gst::supplyKindOf.
    const QString t = billType.simplified();
    return t.isEmpty() ? QStringLiteral("Regular Sales") : t;
}

QString linkRegistrationText(const QString& gstin)
{
    const QString g = linkGstinKey(gstin);
    return g.isEmpty() ? QStringLiteral("no GSTIN") : QStringLiteral("GSTIN ") + g;
}

bool linkSameBatch(const LinkLine& a, const LinkLine& b)
{
    return a.itemId == b.itemId && a.batch.trimmed().compare(b.batch.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<LinkBreach> linkBreaches(const BillSide& side, const LinkHead& bill, const std::vector<LinkLine>& billLines,
                                     const LinkHead& drawn, const std::vector<LinkLine>& drawnLines)
{
    // Breaches are collected and not thrown, in a fixed order from the party down to the line
    // rates, so a caller that shows just the first one shows the earliest in this order. An empty
    // list means the particulars agree. Quantities and values are not looked at here.
    std::vector<LinkBreach> out;
    auto breach = [&](LinkRule rule, const QString& billHas, const QString& returnHas) {
        out.push_back({rule, billHas, returnHas, {}, {}});
    };
    if (drawn.party != bill.party) breach(LinkRule::Party, QString::number(bill.party), QString::number(drawn.party));
    // A return that carries no bill number breaks nothing, since there is nothing to compare.
    if (!drawn.number.trimmed().isEmpty() && drawn.number.trimmed().compare(bill.number.trimmed(), Qt::CaseInsensitive) != 0)
        breach(LinkRule::Number, bill.number.trimmed(), drawn.number.trimmed());
    // A return on the bill's own day is allowed. A date that is not valid on either side leaves
    // the rule out.
    if (bill.date.isValid() && drawn.date.isValid() && drawn.date < bill.date)
        breach(LinkRule::Date, Dates::shortDate(bill.date), Dates::shortDate(drawn.date));
    // A bill written without its tax mode (by an older program) recorded
    // none of its tax particulars: only its lines' rates are held.
    const bool recorded = !bill.taxMode.trimmed().isEmpty() && !drawn.taxMode.trimmed().isEmpty();
    if (recorded && taxModeKey(bill.taxMode) != taxModeKey(drawn.taxMode))
        breach(LinkRule::TaxMode, bill.taxMode.simplified().isEmpty() ? QStringLiteral("<None>") : bill.taxMode.simplified(),
               drawn.taxMode.simplified().isEmpty() ? QStringLiteral("<None>") : drawn.taxMode.simplified());
    // The comparison is between supply kinds and not texts, so two different bill types of one
    // kind pass.
    if (recorded && side.returnsKeepBillType && gst::supplyKindOf(bill.billType) != gst::supplyKindOf(drawn.billType))
        breach(LinkRule::BillKind, linkKindText(bill.billType), linkKindText(drawn.billType));
    if (recorded && linkGstinKey(bill.gstin) != linkGstinKey(drawn.gstin))
        breach(LinkRule::Registration, linkRegistrationText(bill.gstin), linkRegistrationText(drawn.gstin));
    if (recorded && side.claimsInputTax) {
        const bool billClaims = gst::claimsInputTax(bill.taxMode, bill.gstin, bill.billType);
        // The return is tried with the bill's own type, so a difference in claim can come only
        // from the tax mode or the GSTIN.
        const bool drawnClaims = gst::claimsInputTax(drawn.taxMode, drawn.gstin, bill.billType);
        if (billClaims != drawnClaims) {
            auto claim = [](bool c) { return c ? QStringLiteral("input tax claimed") : QStringLiteral("no input tax claimed"); };
            breach(LinkRule::InputTax, claim(billClaims), claim(drawnClaims));
        }
    }
    // Each return line at the rates of a line of its batch on the bill.
    for (const LinkLine& d : drawnLines) {
        // A bill may hold one batch on several lines at different rates, and a match with any of
        // them is enough. For a batch at 5 % and at 12 %, a return at 12 % passes on the second
        // line; a return at 18 % is reported against the 5 % of the first.
        const LinkLine* first = nullptr;
        bool matched = false;
        for (const LinkLine& b : billLines) {
            if (!linkSameBatch(b, d)) continue;
            if (!first) first = &b;
            if (linkSameRates(b.rates, d.rates)) {
                matched = true;
                break;
            }
        }
        // A batch the bill no longer holds is the quantity rules' to refuse.
        if (!first || matched) continue;
        out.push_back({LinkRule::Rates, linkRatesText(first->rates), linkRatesText(d.rates), d.batch.trimmed(),
                       first->item.isEmpty() ? d.item : first->item});
    }
    return out;
}

StoredBillLink readBillLink(const db::Database& db, const BillSide& side, qint64 invId)
{
    StoredBillLink out;
    const auto head = db.rows(QStringLiteral("SELECT InvNo, InvDate, LedgerId, TaxType, BillType, PARTYGSTIN, "
                                             "COALESCE(Cancelled, 0), COALESCE(%2, 0) FROM %1 WHERE InvId = ?")
                                  .arg(side.bills, side.amount),
                              {invId});
    // A bill that is not stored comes back with found false and no lines, and it is for the caller
    // to test this. A cancelled bill is read like any other, with its flag set.
    if (head.empty()) return out;
    const db::Row& h = head.front();
    out.found = true;
    out.head = LinkHead{db::toInt(h[2]), db::toText(h[0]).trimmed(), db::toDate(h[1]), db::toText(h[3]),
                        db::toText(h[4]), db::toText(h[5])};
    out.cancelled = db::toInt(h[6]) != 0;
    out.amount = db::toDouble(h[7]);
    // A side without the column puts NULL in its place, which keeps the later columns at the
    // positions read below.
    const QString cess = side.cessPer.isEmpty() ? QStringLiteral("NULL") : side.cessPer;
    const QString flood = side.floodCessPer.isEmpty() ? QStringLiteral("NULL") : side.floodCessPer;
    const QString floodAmt = side.floodCessPer.isEmpty() ? QStringLiteral("0") : QStringLiteral("COALESCE(si.IFloodCessAmt, 0)");
    for (const db::Row& r : db.rows(
             QStringLiteral("SELECT si.ItemId, si.Batch, COALESCE(si.Qty, 0), COALESCE(si.Free, 0), "
                            "COALESCE(si.%1, 0), COALESCE(si.CGSTTaxPer, 0), COALESCE(si.SGSTTaxPer, 0), "
                            "COALESCE(si.IGSTTaxPer, 0), %2, %3, COALESCE(si.CGSTTaxAmt, 0), COALESCE(si.SGSTTaxAmt, 0), "
                            "COALESCE(si.IGSTTaxAmt, 0), COALESCE(si.Icessamt, 0), %4, i.ItemName FROM %5 si "
                            "LEFT JOIN tblItemMaster i ON i.ItemID = si.ItemId WHERE si.InvID = ? ORDER BY si.SlNo")
                 .arg(side.taxable, cess, flood, floodAmt, side.lines),
             {invId})) {
        LinkLine l;
        l.itemId = db::toInt(r[0]);
        l.batch = db::toText(r[1]).trimmed();
        l.charged = db::toDouble(r[2]);
        l.free = db::toDouble(r[3]);
        l.taxable = db::toDouble(r[4]);
        // A null percentage becomes -1, so that linkSameRates can tell a rate that was not stored
        // from a rate of zero.
        l.rates = TaxRates{db::toDouble(r[5]), db::toDouble(r[6]), db::toDouble(r[7]),
                           r[8].isNull() ? -1 : db::toDouble(r[8]), r[9].isNull() ? -1 : db::toDouble(r[9])};
        l.tax = TaxAmounts{db::toDouble(r[10]), db::toDouble(r[11]), db::toDouble(r[12]), db::toDouble(r[13]),
                           db::toDouble(r[14])};
        // The item is joined from the left, so a line whose item is no longer stored still counts,
        // with an empty name.
        l.item = db::toText(r[15]).trimmed();
        out.lines.push_back(std::move(l));
    }
    return out;
}

bool taxedFreeGoods(const LinkLine& source, int decimals)
{
    // Without free goods, or without charged ones to set a price, there is nothing to tell apart
    // and the answer is no.
    if (source.free <= 0 || source.charged <= 0) return false;
    TaxRates r = source.rates;
    // A rate marked -1 has to become 0 first, or it would lower the sum of the rates and the taxes
    // worked out below.
    r.cess = std::max(0.0, r.cess);
    r.floodCess = std::max(0.0, r.floodCess);
    if (r.all() <= 0) return false;
    const double withFree = taxBase(source.taxable, source.charged, source.free, true, decimals);
    const double onFree = taxesOn(withFree, r, decimals).all();
    // The line does not say how its free goods were taxed, so both ways are worked out and
    // compared with what was stored. With onFree at 216.00 and onCharged at 180.00, stored taxes
    // of 215.98 give true. At equal distance the answer is false.
    const double onCharged = taxesOn(source.taxable, r, decimals).all();
    // Whichever the stored taxes are nearer to.
    return std::abs(source.tax.all() - onFree) < std::abs(source.tax.all() - onCharged);
}

ReturnedShare returnedShare(const LinkLine& source, double priorQty, double priorFree, double qty, double free,
                            int decimals)
{
    ReturnedShare out;
    // The share of everything up to and with this return, less the share of
    // what came back before: all the line's units give back all it charged.
    auto part = [&](double whole, double before, double now, double of) {
        if (of <= 0) return 0.0;
        // Units beyond those on the line are cut off, so a return of more than was left gets no
        // more than the rest of the amount.
        const double upTo = std::min(of, before + now);
        // Rounding the running totals, and not each share, keeps the pieces adding up. For 100.00
        // over 3 units returned singly the totals are 33.33, 66.67 and 100.00, so the shares are
        // 33.33, 33.34 and 33.33.
        return roundAmount(roundAmount(whole * upTo / of, decimals) - roundAmount(whole * std::min(of, before) / of, decimals),
                           decimals);
    };
    // The value is spread over the charged units alone, so free goods coming back carry no value
    // of their own.
    out.taxable = part(source.taxable, priorQty, qty, source.charged);
    const bool onFree = taxedFreeGoods(source, decimals);
    // The taxes are spread over the units they were charged on. For 10 charged and 2 free with
    // taxes of 216.00, returning 5 and 1 gives 216.00 * 6 / 12 = 108.00 when the free goods were
    // taxed; when they were not, the 5 are set against the 10.
    const double units = source.charged + (onFree ? source.free : 0);
    const double before = priorQty + (onFree ? priorFree : 0);
    const double now = qty + (onFree ? free : 0);
    out.tax.cgst = part(source.tax.cgst, before, now, units);
    out.tax.sgst = part(source.tax.sgst, before, now, units);
    out.tax.igst = part(source.tax.igst, before, now, units);
    out.tax.cess = part(source.tax.cess, before, now, units);
    out.tax.floodCess = part(source.tax.floodCess, before, now, units);
    return out;
}

// Adds a line's goods, value and taxes to a sum.
void addTo(LinkLine& sum, const LinkLine& l)
{
    // Quantities are brought back to their precision at each step so that noise does not build up,
    // while money is added unrounded. The item, batch, name and rates of the sum stay as they
    // were, so a sum started from a line keeps that line's rates.
    sum.charged = quantityOf(sum.charged + l.charged);
    sum.free = quantityOf(sum.free + l.free);
    sum.taxable += l.taxable;
    sum.tax.cgst += l.tax.cgst;
    sum.tax.sgst += l.tax.sgst;
    sum.tax.igst += l.tax.igst;
    sum.tax.cess += l.tax.cess;
    sum.tax.floodCess += l.tax.floodCess;
}

QString BillReturn::name(const BillSide& side) const
{
    return QStringLiteral("%1 No %2 of %3").arg(side.returnName, no.trimmed(), Dates::shortDate(head.date));
}

BillReturns readBillReturns(const db::Database& db, const BillSide& side, qint64 invId, qint64 exceptVchId)
{
    BillReturns out;
    // The bill is read before the returns are looked for, so a caller gets its head and lines even
    // when nothing came back.
    out.bill = readBillLink(db, side, invId);
    // The vouchers that name the bill are found through the index on the
    // lines' bill id, and then read by their own ids: the server never
    // starts from the vouchers of a kind, whatever its statistics say.
    db::Params vouchers;
    // exceptVchId keeps one voucher out of the picture, so that a return being changed is not
    // counted against itself; 0 leaves none out.
    for (const db::Row& r :
         db.rows(QStringLiteral("SELECT DISTINCT VchID FROM tblStockJournalDetail WHERE RetInvID = ?"), {invId}))
        if (db::toInt(r[0]) != exceptVchId || exceptVchId == 0) vouchers << db::toInt(r[0]);
    if (vouchers.isEmpty()) return out;
    const QString ids = gst::placeholders(int(vouchers.size()));
    // The parameters follow the marks as they stand in the text. The bill id comes first, for the
    // COUNT in the column list; the voucher ids go in twice because %1 is used twice; then come
    // the bill id for the lines and the voucher kinds.
    db::Params p{invId};
    p << vouchers << vouchers << invId;
    for (const QString& k : side.returnKinds) p << k;
    // In the order the returns were made: date, then number (a voucher's
    // number follows its id).
    const auto rows = db.rows(
        QStringLiteral("SELECT h.VchID, h.VchNo, h.VchDate, h.LedgerID, h.RetInvNo, d.ItemID, d.Batch, "
                       "COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0), COALESCE(d.Free, 0), "
                       "COALESCE(d.ItaxableAmt, 0), i.ItemName, h.TaxType, h.BillType, h.PARTYGSTIN, "
                       "COALESCE(d.CGSTTaxPer, 0), COALESCE(d.SGSTTaxPer, 0), COALESCE(d.IGSTTaxPer, 0), "
                       "COALESCE(d.IcessPer, 0), COALESCE(d.IfloodCessPer, 0), COALESCE(d.CGSTTaxAmt, 0), "
                       "COALESCE(d.SGSTTaxAmt, 0), COALESCE(d.IGSTTaxAmt, 0), COALESCE(d.IcessAmt, 0), "
                       "COALESCE(d.IFloodCessAmt, 0), COALESCE(h.Amount, 0) - COALESCE(h.OtherExp, 0) + "
                       "COALESCE(h.OtherDisc, 0) - (SELECT COALESCE(SUM(x.Amount), 0) FROM tblStockJournalDetail x "
                       "WHERE x.VchID = h.VchID), (SELECT COUNT(*) FROM tblStockJournalDetail x WHERE x.VchID = "
                       "h.VchID AND COALESCE(x.RetInvID, 0) <> ?) FROM tblStockJournalDetail d "
                       "JOIN tblStockJournal h ON h.VchID = d.VchID LEFT JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                       "WHERE h.VchID IN (%1) AND d.VchID IN (%1) AND d.RetInvID = ? AND h.VchType IN (%2) "
                       "ORDER BY h.VchDate, h.VchID, d.SlNo")
            .arg(ids, gst::placeholders(side.returnKinds.size())),
        p);
    // Maps a voucher to its position in out.returns. A position stays right when the vector grows,
    // where a pointer to the element would not. The head is taken from the voucher's first row,
    // and later rows only add lines.
    std::map<qint64, size_t> index;
    for (const db::Row& r : rows) {
        const qint64 vchId = db::toInt(r[0]);
        auto at = index.find(vchId);
        if (at == index.end()) {
            at = index.emplace(vchId, out.returns.size()).first;
            BillReturn d;
            d.vchId = vchId;
            d.no = db::toText(r[1]);
            d.head = LinkHead{db::toInt(r[3]), db::toText(r[4]).trimmed(), db::toDate(r[2]), db::toText(r[11]),
                              db::toText(r[12]), db::toText(r[13])};
            // Column 25 counts the voucher's lines that name another bill or none. Only when there
            // are none does the amount beyond the lines belong to this bill alone. A voucher of
            // 1180.00 without other expense or discount, whose lines come to 1179.60, leaves 0.40.
            // Otherwise the field stays unset and beyondLinesShare works out a figure instead.
            if (db::toInt(r[25]) == 0) d.beyondLines = roundAmount(db::toDouble(r[24]), 2);
            out.returns.push_back(std::move(d));
        }
        LinkLine line;
        line.itemId = db::toInt(r[5]);
        line.batch = db::toText(r[6]).trimmed();
        line.item = db::toText(r[10]).trimmed();
        // The query adds the quantities in and out, so the same reading serves goods that came in
        // and goods that went out.
        line.charged = db::toDouble(r[7]);
        line.free = db::toDouble(r[8]);
        line.taxable = db::toDouble(r[9]);
        // Null rates of a return are read as 0, so a return has no rate marked as not stored; that
        // mark occurs on the bill's side.
        line.rates = TaxRates{db::toDouble(r[14]), db::toDouble(r[15]), db::toDouble(r[16]), db::toDouble(r[17]),
                              db::toDouble(r[18])};
        line.tax = TaxAmounts{db::toDouble(r[19]), db::toDouble(r[20]), db::toDouble(r[21]), db::toDouble(r[22]),
                              db::toDouble(r[23])};
        out.returns[at->second].lines.push_back(std::move(line));
    }
    return out;
}

bool BillReturns::isBefore(const BillReturn& r, const Place& at) const
{
    // Settles the cases where the date alone decides. A place without a valid date lies after
    // every return; a return without a valid date does not come before a dated place.
    if (!at.date.isValid() || !r.head.date.isValid() || r.head.date != at.date)
        return !at.date.isValid() || (r.head.date.isValid() && r.head.date < at.date);
    // On the same day the voucher id decides. Id 0, a return without an id yet, comes after the
    // others of that day.
    return at.vchId == 0 || r.vchId < at.vchId;
}

std::optional<LinkLine> BillReturns::line(qint64 itemId, const QString& batch) const
{
    std::optional<LinkLine> out;
    // Lines of the same batch are added together, with the rates and the name of the first. No
    // value means that the bill does not hold the batch, which differs from holding it at zero.
    for (const LinkLine& l : bill.lines) {
        if (!sameBatch(l, itemId, batch)) continue;
        if (!out) out = l;
        else addTo(*out, l);
    }
    return out;
}

LinkLine BillReturns::taken(qint64 itemId, const QString& batch) const
{
    LinkLine sum;
    // Counts the returns on either side of a given place, later ones included; takenBefore is the
    // one that respects the order.
    for (const BillReturn& r : returns)
        for (const LinkLine& l : r.lines)
            if (sameBatch(l, itemId, batch)) addTo(sum, l);
    return sum;
}

LinkLine BillReturns::takenBefore(qint64 itemId, const QString& batch, const Place& at) const
{
    LinkLine sum;
    for (const BillReturn& r : returns)
        if (isBefore(r, at))
            for (const LinkLine& l : r.lines)
                if (sameBatch(l, itemId, batch)) addTo(sum, l);
    return sum;
}

double BillReturns::left(qint64 itemId, const QString& batch) const
{
    const std::optional<LinkLine> held = line(itemId, batch);
    if (!held) return 0;
    const LinkLine back = taken(itemId, batch);
    // Charged and free units are counted together, and the result is not held at zero: 10 sold and
    // 12 back gives -2. A voucher left out when the returns were read is not counted as back.
    return quantityOf(held->charged + held->free - back.charged - back.free);
}

std::optional<ReturnedShare> BillReturns::share(qint64 itemId, const QString& batch, const Place& at, double qty,
                                                double free, const LinkLine& alsoBefore, int decimals) const
{
    const std::optional<LinkLine> source = line(itemId, batch);
    if (!source) return std::nullopt;
    LinkLine prior = takenBefore(itemId, batch, at);
    // alsoBefore joins the stored returns twice, here as goods back before this one and below as
    // goods the others took. Leaving it out of either would hand out the same share again.
    addTo(prior, alsoBefore);
    ReturnedShare out = returnedShare(*source, prior.charged, prior.free, qty, free, decimals);
    // Every unit back with this one: it gives back what the others left, so
    // that the line's returns together give back exactly what it charged.
    LinkLine others = taken(itemId, batch);
    addTo(others, alsoBefore);
    // The match is within half the smallest quantity step, so noise in the sums does not hide a
    // full return. The test for a positive quantity keeps an empty line from counting as complete.
    auto complete = [](double back, double of) { return of > 0 && std::abs(back - of) < kQuantityHalfUnit; };
    auto rest = [&](double whole, double gone) { return roundAmount(whole - gone, decimals); };
    // Here the others include returns dated later, so the one that fills the line takes the
    // remainder wherever it stands in the order. With 3 units at 100.00 and 66.66 credited by the
    // others for 2, the third unit gives 33.34.
    if (complete(others.charged + qty, source->charged)) out.taxable = rest(source->taxable, others.taxable);
    const bool onFree = taxedFreeGoods(*source, decimals);
    // The taxes are completed on their own count of units. On a line of 10 with 2 taxed free
    // units, having the 10 back completes the value, but the taxes stay open until the 2 are back
    // as well.
    const double units = source->charged + (onFree ? source->free : 0);
    if (complete(others.charged + qty + (onFree ? others.free + free : 0), units)) {
        out.tax.cgst = rest(source->tax.cgst, others.tax.cgst);
        out.tax.sgst = rest(source->tax.sgst, others.tax.sgst);
        out.tax.igst = rest(source->tax.igst, others.tax.igst);
        out.tax.cess = rest(source->tax.cess, others.tax.cess);
        out.tax.floodCess = rest(source->tax.floodCess, others.tax.floodCess);
    }
    return out;
}

double BillReturns::beyondLines(int decimals) const
{
    if (!bill.found || bill.lines.empty()) return 0;
    double lines = 0;
    for (const LinkLine& l : bill.lines) {
        // One line without its tax amounts makes the difference meaningless, because its taxes
        // would look like an amount beyond the lines; the answer is then 0 for the whole bill.
        if (!keptTaxes(l)) return 0;
        lines += l.taxable + l.tax.all();
    }
    // What the bill's amount holds besides its lines and their taxes: 1200.00 against lines of
    // 1000.00 with taxes of 180.00 gives 20.00. It is negative when the bill came to less than its
    // lines.
    return roundAmount(bill.amount - lines, decimals);
}

double BillReturns::beyondLinesShare(const Place& at, double value, int decimals) const
{
    const double beyond = beyondLines(decimals);
    if (beyond == 0) return 0;
    double whole = 0;
    for (const LinkLine& l : bill.lines) whole += l.taxable + l.tax.all();
    // Shares are measured against this sum, so without a positive one there is nothing to divide
    // by.
    if (whole <= 0) return 0;
    // before holds the returns placed ahead of this one and sets its ordinary share; others holds
    // the whole list and shows whether the bill is now fully returned.
    double before = 0, others = 0;
    for (const BillReturn& r : returns)
        for (const LinkLine& l : r.lines) {
            others += l.taxable + l.tax.all();
            if (isBefore(r, at)) before += l.taxable + l.tax.all();
        }
    // The share of everything given back up to and with this return, less
    // that of what came back before it; all of it back: all of it.
    const double half = 0.5 / std::pow(10.0, decimals);
    // With 20.00 beyond lines worth 1180.00, a first return of 590.00 gives 20.00 * 590 / 1180 =
    // 10.00. Within half of the last decimal of the whole, the full amount is given, so rounding
    // in the returned lines leaves no remainder.
    auto upTo = [&](double back) {
        return back >= whole - half ? beyond : roundAmount(beyond * back / whole, decimals);
    };
    // Everything back with this one: what the others left (each as it
    // credited it, where it drew on this bill alone).
    if (others + value >= whole - half) {
        double left = beyond;
        double sofar = 0;
        for (const BillReturn& r : returns) {
            double mine = 0;
            for (const LinkLine& l : r.lines) mine += l.taxable + l.tax.all();
            // A return with a recorded figure is taken at what it credited; for the rest the share
            // is worked out again from its place in the list. sofar must grow for both sorts,
            // since the next share starts from it.
            left -= r.beyondLines ? *r.beyondLines : upTo(sofar + mine) - upTo(sofar);
            sofar += mine;
        }
        // Never more than its own lines: a return never charges the party.
        return roundAmount(std::max(left, -value), decimals);
    }
    return roundAmount(upTo(before + value) - upTo(before), decimals);
}

QString BillReturns::namesOf(const std::vector<size_t>& which, const BillSide& side) const
{
    QStringList names;
    // The numbers are positions in returns, so they must come from this same object.
    for (size_t i : which) names << returns[i].name(side);
    return names.join(QStringLiteral(", "));
}

void keepReturnsWithinBill(const db::Database& db, const BillSide& side, qint64 invId)
{
    // The bill is read from the database, so the changed bill has to be written before this call,
    // in the same transaction; the refusal thrown below then undoes the writing. No voucher is
    // left out, since the bill is what changes here.
    const BillReturns drawn = readBillReturns(db, side, invId);
    if (drawn.returns.empty()) return;
    const StoredBillLink& now = drawn.bill;
    if (!now.found) return;
    const QString billNo = now.head.number;
    const QString bill = QStringLiteral("Bill No %1").arg(billNo);
    const QString goods = QStringLiteral("takes back goods %1 on it").arg(verbOf(side));

    // The bill's own particulars the returns were made against: the one list
    // of rules, broken by the bill as it now stands.
    for (const BillReturn& r : drawn.returns) {
        const std::vector<LinkBreach> broken = linkBreaches(side, now.head, now.lines, r.head, r.lines);
        if (broken.empty()) continue;
        // Only the first breach is told, for the earliest return that has one; the others come up
        // at the next attempt if they still stand.
        const LinkBreach& b = broken.front();
        const QString ret = r.name(side);
        // The cases need no break because refuse throws and does not return.
        switch (b.rule) {
        // For this rule the breach holds ledger ids, which would mean nothing to the user, so the
        // message leaves both out.
        case LinkRule::Party:
            refuse(QStringLiteral("%1 cannot move to another party: %2 of its party %3. Nothing was saved: keep the "
                                  "party, or delete that return first.")
                       .arg(bill, ret, goods));
        case LinkRule::Date:
            refuse(QStringLiteral("%1 cannot be dated %2, after %3 that %4. Nothing was saved: date the bill on or "
                                  "before %5, or change that return first.")
                       .arg(bill, b.billHas, ret, goods, b.returnHas));
        case LinkRule::Number:
            refuse(QStringLiteral("This bill cannot take the number %1: %2 names it as Bill No %3. Nothing was "
                                  "saved: keep the number %3, or change that return first.")
                       .arg(billNo, ret, b.returnHas));
        case LinkRule::TaxMode:
            refuse(QStringLiteral("%1 cannot take the tax mode %2: %3 that %4 gave back their tax at %5. Nothing was "
                                  "saved: keep the tax mode %5, or change that return first.")
                       .arg(bill, b.billHas, ret, goods, b.returnHas));
        case LinkRule::BillKind:
            refuse(QStringLiteral("%1 cannot be made %2: %3 that %4 was made against it as %5. Nothing was saved: "
                                  "keep the bill type %5, or change that return first.")
                       .arg(bill, b.billHas, ret, goods, b.returnHas));
        case LinkRule::Registration:
            refuse(QStringLiteral("%1 cannot be saved with %2 for the party: %3 that %4 was made with %5. Nothing "
                                  "was saved: keep %5 on the bill, or change that return first.")
                       .arg(bill, b.billHas, ret, goods, b.returnHas));
        case LinkRule::InputTax:
            refuse(QStringLiteral("%1 cannot be saved with %2: %3 that %4 was made with %5. Nothing was saved: keep "
                                  "the bill's tax mode, type and GSTIN, or change that return first.")
                       .arg(bill, b.billHas, ret, goods, b.returnHas));
        case LinkRule::Rates:
            refuse(QStringLiteral("%1 cannot charge %2 on batch %3 (%4): %5 that %6 gave back %7 on it. Nothing was "
                                  "saved: keep %7 on that batch, or change that return first.")
                       .arg(bill, b.billHas, b.batch, b.item, ret, goods, b.returnHas));
        }
    }

    // The batches the returns took back, each with the returns that took it
    // (in their order).
    struct Batch {
        // Item and batch identify an entry; the item's name is kept from the first return line
        // met, for the messages.
        qint64 itemId = 0;
        QString batch, item;
        std::vector<size_t> takers;
    };
    std::vector<Batch> batches;
    for (size_t i = 0; i < drawn.returns.size(); ++i)
        for (const LinkLine& l : drawn.returns[i].lines) {
            auto at = std::find_if(batches.begin(), batches.end(),
                                   [&](const Batch& b) { return sameBatch(l, b.itemId, b.batch); });
            if (at == batches.end()) at = batches.insert(batches.end(), Batch{l.itemId, l.batch, l.item, {}});
            // The returns are walked in order, so comparing with the last taker is enough to list
            // a return once, even when several of its lines took the batch.
            if (at->takers.empty() || at->takers.back() != i) at->takers.push_back(i);
        }
    // A difference below half the smallest quantity step is noise from adding and does not refuse
    // the bill.
    auto above = [](double taken, double limit) { return taken - limit >= kQuantityHalfUnit; };
    for (const Batch& k : batches) {
        // A batch that is gone from the bill counts as zero held, so goods taken back from it are
        // refused below. linkBreaches passes over such a batch and leaves it to this check.
        const LinkLine held = drawn.line(k.itemId, k.batch).value_or(LinkLine{});
        const LinkLine back = drawn.taken(k.itemId, k.batch);
        const QString batch = QStringLiteral("batch %1 (%2)").arg(k.batch, k.item);
        const QString by = drawn.namesOf(k.takers, side);
        const QString change = k.takers.size() > 1 ? QStringLiteral("those returns") : QStringLiteral("that return");
        if (above(back.charged, held.charged))
            refuse(QStringLiteral("%1 cannot hold less than its returns took back: it now charges %2 of %3, and %4 "
                                  "took back %5 of it. Nothing was saved: keep at least %5, or change %6 first.")
                       .arg(bill, plain(held.charged), batch, by, plain(back.charged), change));
        // Free goods are checked only together with the charged ones. Against 10 charged and 2
        // free, returns of 8 and 3 pass with 11 of 12, while 9 and 4 are refused with 13.
        if (above(back.charged + back.free, held.charged + held.free))
            refuse(QStringLiteral("%1 cannot hold less than its returns took back: it now gives %2 of %3 with the "
                                  "free goods, and %4 took back %5 of them. Nothing was saved: keep at least %5, "
                                  "or change %6 first.")
                       .arg(bill, plain(held.charged + held.free), batch, by, plain(back.charged + back.free), change));
    }
    // Each return gave back the bill's price a unit for what it took: the
    // bill keeps that price, neither more nor less (what a return gives back
    // differs from its units at that price by less than a paisa). A line of
    // an older program that kept no tax amounts: never charged less than was
    // credited.
    for (const Batch& k : batches) {
        const LinkLine held = drawn.line(k.itemId, k.batch).value_or(LinkLine{});
        // The other branch only avoids a division by zero when the bill charges no units of the
        // batch.
        const double unitNow = held.charged > 0 ? held.taxable / held.charged : held.taxable;
        const bool exact = keptTaxes(held);
        for (size_t i : k.takers) {
            // Each return is priced by itself, with its lines of the batch added up, so the
            // message can name the one that disagrees.
            LinkLine back;
            for (const LinkLine& l : drawn.returns[i].lines)
                if (sameBatch(l, k.itemId, k.batch)) addTo(back, l);
            if (back.charged <= 0) continue;   // free goods alone credit no value
            const double asNow = unitNow * back.charged;
            const double credited = back.taxable / back.charged;
            // For 3 units credited at 300.00, a bill lowered from 100.00 to 99.00 a unit now makes
            // 297.00, and the gap of 3.00 refuses it. The tiny addition lets a gap of just 0.01
            // pass in spite of floating point error.
            const bool lower = back.taxable - asNow > 0.01 + 1e-9;
            // A bill raised above what was credited is refused only where its line kept its taxes
            // or charges none.
            const bool higher = exact && asNow - back.taxable > 0.01 + 1e-9;
            if (!lower && !higher) continue;
            refuse(QStringLiteral("%1 cannot charge %2 than its returns credited: it now charges %3 a unit before "
                                  "tax for batch %4 (%5), and %6 credited %7 a unit for it. Nothing was saved: keep "
                                  "the bill's rate, or change that return first.")
                       .arg(bill, lower ? QStringLiteral("less") : QStringLiteral("more"), money(unitNow), k.batch,
                            k.item, drawn.returns[i].name(side), money(credited)));
        }
    }
}

void refuseWhileReturned(const db::Database& db, const BillSide& side, qint64 invId, const QString& doing)
{
    const BillReturns drawn = readBillReturns(db, side, invId);
    // Any return at all is enough, whatever its quantity or value.
    if (drawn.returns.empty()) return;
    std::vector<size_t> all;
    // Lists the positions of all the returns for namesOf, so the user sees in one message what has
    // to be deleted first.
    for (size_t i = 0; i < drawn.returns.size(); ++i) all.push_back(i);
    const bool several = all.size() > 1;
    refuse(QStringLiteral("Bill No %1 cannot be %2: %3 %4 back goods %5 on it. Nothing was changed: delete %6 "
                          "first.")
               .arg(drawn.bill.head.number, doing, drawn.namesOf(all, side),
                    several ? QStringLiteral("take") : QStringLiteral("takes"), verbOf(side),
                    several ? QStringLiteral("those returns") : QStringLiteral("that return")),
           ui::Icon::Warning);
}

} // namespace document
