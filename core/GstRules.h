#pragma once
// GST rules shared by the bill windows and the GST returns.

#include <QDate>
#include <QString>

namespace gst {

// A party is registered when its GSTIN holds five or more characters
// (a box showing "0" or a short text is an unregistered buyer).
bool isRegistered(const QString& gstin);

// What a sales bill's type makes of its supply: an ordinary one (regular
// sales, e-commerce), a supply to a special economic zone, or an export with
// payment of IGST or under bond / letter of undertaking without it ("Export
// Withpout Pay" as the bill windows spell it, "EXPORT WITHOUT PAY" too).
// An export of older data ("EXPORT") counts as one with payment.
enum class SupplyKind { Regular, Sez, ExportWithPay, ExportWithoutPay };
SupplyKind supplyKindOf(const QString& billType);

// The GST state code of Kerala, whose flood cess the bills charge.
inline constexpr int kKeralaStateCode = 32;

// How the taxes fall on a sales line (a bill's or its return's).
struct Supply {
    bool interState = false;        // the place of supply lies outside the seller's state
    bool registeredBuyer = false;   // the buyer's GSTIN holds five or more characters
    SupplyKind kind = SupplyKind::Regular;
    bool sellerInKerala = true;
    // IGST, never CGST + SGST: a supply to another state, and every supply to
    // an SEZ or abroad, wherever the place of supply (both are inter-state
    // supplies by law).
    bool igst() const { return interState || kind != SupplyKind::Regular; }
    // No GST and no compensation cess: an export under bond or LUT.
    bool untaxed() const { return kind == SupplyKind::ExportWithoutPay; }
    // The Kerala flood cess: only on a supply within Kerala to an unregistered
    // buyer; never between states, to an SEZ or abroad.
    bool floodCess() const { return sellerInKerala && !registeredBuyer && !igst(); }
};
// The supply of a bill to `placeState` by a seller in `sellerState`.
Supply supplyOf(int placeState, int sellerState, const QString& buyerGstin, const QString& billType);

// Whether a stored document, at the place of supply it was stored with, is a
// supply to another state: the side of the border its lines were taxed on
// when they bear GST (IGST, or CGST and SGST), so that the company's own state
// set otherwise since moves no document already issued; `placeSays` (its
// place of supply against the company's state) when they bear none. A
// document moved to another place goes by that place.
bool storedInterState(bool placeSays, double cgstAndSgst, double igst);

// Whether a purchase (or its return) carries input tax: always outside GST;
// under GST the tax a registered supplier charged, or the IGST paid at
// customs on an import or a supply from an SEZ. An unregistered supplier
// (no GSTIN, stored empty or not stored at all) charges no GST: what such a
// bill shows as GST is part of the goods' cost, and its return gives it back
// as such.
bool claimsInputTax(const QString& taxType, const QString& supplierGstin, const QString& billType);

// A GSTIN as issued: 15 characters (letter case aside), the two digits of a
// state code (01-38, 97 or 99), a PAN (five letters, four digits, a letter),
// the entity number (1-9 or a letter), "Z", and the check character of the
// first fourteen (the base-36 checksum).
bool isValidGstin(const QString& gstin);
// "The GSTIN 32ABC is not valid."
QString invalidGstinText(const QString& gstin);

// The invoice value above which an inter-state supply to an unregistered buyer
// is reported invoice by invoice (B2CL): 2,50,000 for bills dated before
// 1 August 2024, 1,00,000 from that date on.
double b2clLimit(const QDate& billDate);
QDate b2clLimitChangeDate();   // 2024-08-01

// The GSTR-1 section of a bill: "GSTR1 B2B" for a registered party; otherwise
// "GSTR1 B2CL" when the supply is inter-state and the bill amount is above the
// limit for the bill date; otherwise "GSTR1 B2CS".
QString gstr1Section(const QString& partyGstin, bool interState, double billAmount,
                     const QDate& billDate);

// The value a line's GST was charged on: its taxable value (paid goods), or,
// where the GST was charged on the free goods too (with tax on free goods),
// the value of paid and free goods, to the paisa. Which of the two is told by
// the GST itself: the one whose tax at `rate` per cent comes nearer to it.
// Free goods alone that bore GST: the value that GST at `rate` was charged on.
// The GST returns apply the same rule in SQL.
double taxedValue(double taxable, double qty, double free, double gstAmount, double rate);

// The value of a line's free goods that its GST was charged on (taxedValue
// less the taxable value; 0 when the tax was charged on the billed goods
// alone). The printed bill's footer takes it off the taxed value ("Less Free
// Goods"), so that the value taxed and the taxes add up to what the buyer
// pays; the sales window shows it beside the taxable value it is not part of.
double freeGoodsValue(double taxable, double qty, double free, double gstAmount, double rate);

} // namespace gst
