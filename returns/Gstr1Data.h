#pragma once
// What the GSTR-1 tables are made of: the period's bills and notes, one entry
// per document and rate, as loaded once by Gstr1 and shared by its tables.

#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1.h"

#include <QDate>
#include <map>
#include <tuple>
#include <vector>

namespace returns {

namespace detail {
inline const QStringList& kReturnKinds = gst::salesReturnKinds();
inline const QString kEstimate = QStringLiteral("Estimate");

using gst::placeholders;

// A line's GST rate and GST amount; `a` is the alias of the line table.
inline QString rateExpr(const QString& a = QStringLiteral("si")) { return gst::gstRateSql(a); }
inline QString gstExpr(const QString& a = QStringLiteral("si")) { return gst::gstAmountSql(a); }

// The value a line's tax was charged on (see gst::taxedValueSql); `taxable`
// and `qty` name the line's columns, `a` is the alias of the line table.
inline QString taxBaseExpr(const QString& taxable, const QString& qty, const QString& a = QStringLiteral("si"))
{
    return gst::taxedValueSql(taxable, qty, a);
}

// The value a return line's tax was charged on: its own taxable value, and,
// where the bill it returns taxed its free goods, the free units it takes
// back at their share of the free goods' value on that bill (the goods' lines
// of the bill, by item and batch), so that a bill and all its returns come to
// nothing. A line that names no bill line with paid goods is read as the
// bills are (taxBaseExpr). `qty` names the line's quantity column, `billItems`
// the bill's line table, `a` the alias of the return's line table.
inline QString noteTaxBaseExpr(const QString& qty, const QString& billItems, const QString& a = QStringLiteral("si"))
{
    const QString t = "COALESCE(" + a + ".ItaxableAmt, 0)";
    const QString free = "COALESCE(" + a + ".Free, 0)";
    // The bill's free goods' value a unit: what its tax was charged on less
    // its paid goods' value, over its free units.
    const QString unit = "(SELECT (ROUND(CAST(SUM(COALESCE(b.iTaxableAmt, 0)) * (SUM(b.Qty) + SUM(COALESCE(b.Free, 0))) "
                         "/ SUM(b.Qty) AS NUMERIC), 2) - SUM(COALESCE(b.iTaxableAmt, 0))) / "
                         "NULLIF(SUM(COALESCE(b.Free, 0)), 0) FROM " + billItems + " b WHERE b.InvID = " + a +
                         ".RetInvID AND b.ItemId = " + a + ".ItemID AND b.Batch = " + a + ".Batch AND b.Qty > 0)";
    const QString freeValue = "ROUND(CAST(" + unit + " * " + free + " AS NUMERIC), 2)";
    const QString rate = gst::gstRateSql(a);
    const QString gst = gst::gstAmountSql(a);
    return "CASE WHEN " + free + " > 0 AND " + rate + " > 0 AND " + unit + " IS NOT NULL THEN CASE WHEN ABS(" + gst +
           " - (" + t + " + " + freeValue + ") * " + rate + " / 100) < ABS(" + gst + " - " + t + " * " + rate +
           " / 100) THEN " + t + " + " + freeValue + " ELSE " + t + " END ELSE " +
           gst::taxedValueSql(QStringLiteral("ItaxableAmt"), qty, a) + " END";
}

// The bill lines the hsn tables count: those that send goods out, paid goods
// or free goods alone (which may bear tax on their value), and the quantity
// they send out, the free goods with it. `a` is the alias of the line table.
inline QString hsnBillLine(const QString& a = QStringLiteral("si"))
{
    return "(" + a + ".Qty > 0 OR (COALESCE(" + a + ".Qty, 0) = 0 AND COALESCE(" + a + ".Free, 0) > 0))";
}
inline QString hsnBillQty(const QString& a = QStringLiteral("si"))
{
    return "COALESCE(" + a + ".Qty, 0) + COALESCE(" + a + ".Free, 0)";
}

// Only documents under GST are supplies of the return: bills in the GST tax
// mode and bills without tax (exports and supplies to special economic zones
// without payment); bills in the modes of the earlier taxes (VAT …) are not.
inline QString gstOnly(const QString& alias)
{
    return gst::gstTaxModeSql(alias + ".TaxType");
}

// Bill types whose goods go out without tax at the goods' own rate: exports
// and supplies to special economic zones. `billType` is an SQL expression.
inline QString zeroRatedType(const QString& billType)
{
    return "(UPPER(COALESCE(" + billType + ", '')) LIKE 'EXPORT%' OR UPPER(COALESCE(" + billType +
           ", '')) = 'SPECIAL ECONOMIC ZONE')";
}
inline QString zeroRatedBill(const QString& alias) { return zeroRatedType(alias + ".BillType"); }

// The invoice a line (alias si) of a sales-return note (alias s) returns,
// joined as o: the bill the line is stored against, unless it is of the kind
// bound to the one placeholder (kEstimate). A note of two invoices has lines
// of each; a line of goods from before the books has none.
inline QString noteOriginalJoin()
{
    return QStringLiteral("LEFT JOIN tblSales o ON o.InvId = si.RetInvID AND o.VchType <> ? ");
}
// A note line's bill type: its invoice's where it returns one (with
// noteOriginalJoin), else the note's own.
inline QString noteBillTypeExpr() { return QStringLiteral("CASE WHEN o.InvId IS NULL THEN s.BillType ELSE o.BillType END"); }
// Likewise the kind of its buyer (which parts the hsn tables).
inline QString noteGstTypeExpr() { return QStringLiteral("CASE WHEN o.InvId IS NULL THEN s.GSTType ELSE o.GSTType END"); }

// A line's rate as the return shows it: the line's own, or, for a line of an
// export or SEZ supply without tax, the GST rate of the line's item.
// `billType` is the document's bill type as SQL.
inline QString billRateExpr(const QString& billType = QStringLiteral("s.BillType"))
{
    // The item's rate is looked up only for such a line (no join of every
    // line with the item master); an item not found gives 0.
    return "CASE WHEN " + rateExpr() + " = 0 AND " + zeroRatedType(billType) +
           " THEN COALESCE((SELECT CASE WHEN COALESCE(im.IGSTTaxPer, 0) > 0 THEN im.IGSTTaxPer "
           "ELSE COALESCE(im.CGSTTaxPer, 0) + COALESCE(im.SGSTTaxPer, 0) END FROM tblItemMaster im "
           "WHERE im.ItemID = si.ItemID), 0) ELSE " + rateExpr() + " END";
}

// A line's rate in the hsn tables: a line on which no tax was charged (but an
// export's or SEZ supply's) is a supply at rate 0, whatever rate it names, so
// that a rate's row holds only what was taxed at that rate; else the rate as
// billRateExpr gives it. `billType` is the document's bill type as SQL.
inline QString hsnRateExpr(const QString& billType = QStringLiteral("s.BillType"))
{
    return "CASE WHEN " + gstExpr() + " = 0 AND NOT " + zeroRatedType(billType) + " THEN 0 ELSE " +
           billRateExpr(billType) + " END";
}

inline QString taxExpr()
{
    return QStringLiteral("COALESCE(si.SGSTTaxAmt, 0) + COALESCE(si.CGSTTaxAmt, 0) + COALESCE(si.IGSTTaxAmt, 0) + "
                          "COALESCE(si.Icessamt, 0)");
}

// A rate in hundredths of a per cent ("5.00" is 500).
inline qint64 rateKey(double rate) { return toPaise(rate); }

inline bool isReturnKind(const QString& kind)
{
    for (const QString& k : kReturnKinds)
        if (k.compare(kind.trimmed(), Qt::CaseInsensitive) == 0) return true;
    return false;
}

inline bool isB2bType(const QString& gstType) { return gstType.trimmed().toUpper().startsWith(QLatin1String("GSTR1 B2B")); }

inline bool registered(const QString& gstin) { return gst::isRegistered(gstin.trimmed()); }

// Runs the making of a section; a failed statement becomes the section's error.
template <typename F>
auto guardedSection(const QString& section, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const db::DbError& e) {
        throw SectionError(section, e.text());
    }
}

// The same for a table of GSTR-1, whose error names a missing table or column
// in the database's own words.
template <typename F>
auto gstr1Section(const QString& section, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const db::MissingObject& e) {
        throw SectionError(section, e.driverText());
    } catch (const db::DbError& e) {
        throw SectionError(section, e.text());
    }
}

} // namespace detail

// One rate of one note's lines that return one invoice (or none): a note of
// goods from two invoices has rates of each.
struct DocRate {
    qint64 id = 0;
    qint64 invoiceId = 0;   // the invoice the lines return; 0 for none
    qint64 partValue = 0;   // the lines' amount, paise
    QString no;
    QDate date;
    qint64 value = 0;       // the document's whole amount, paise
    int stateId = 0;
    QString place;
    QString billType;       // upper-cased, "REGULAR SALES" when not stored
    QString gstType;
    QString gstin;
    QString name;
    qint64 retValue = 0;    // notes: the returned invoice's value
    QDate retDate;          // notes: the returned invoice's date
    qint64 rate = 0;        // hundredths of a per cent
    qint64 taxable = 0, cess = 0, tax = 0;
    // notes: the table of the original invoice as stored, when the lines
    // return one of the party's bills
    bool hasOriginal = false;
    int originalClass = 0;  // a BillClass
};

enum class BillClass { B2B, B2CL, B2CS, Export };

// The bills' lines of one item at one rate, summed (Gstr1::sumLines).
struct HsnGroup {
    QString gstType;        // the bill's kind of buyer, lower-cased (split hsn tables only)
    bool hasItem = false;   // false: lines without an item
    qint64 itemId = 0;
    double rate = 0;
    double qty = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// The rows of the exemp table, in the tool's order.
enum class ExemptRow { InterRegistered, IntraRegistered, InterUnregistered, IntraUnregistered };
enum class NoteClass { Registered, UnregisteredLarge, Export, Small };

struct Gstr1::Data {
    db::Database db;
    Gstr1Request req;
    bool withNotes = false;
    QStringList billKinds;
    bool billsLoaded = false, notesLoaded = false;
    // The bills' tables (b2b, b2cl, exp) are filled as the bills are read;
    // the small supplies to unregistered buyers are summed: type ("E" 0,
    // "OE" 1), place of supply, rate -> taxable value and cess, paise.
    Section b2b, b2cl, exp;
    std::map<std::tuple<int, QString, qint64>, std::pair<qint64, qint64>> smallBills;
    // Nil-rated lines (rate 0) of bills that are no exports or SEZ supplies,
    // by row of the exemp table, paise.
    std::map<ExemptRow, qint64> nilRated;
    std::vector<DocRate> notes;
    // The bills' lines by item and rate, in that order, when sumLines read them.
    std::vector<HsnGroup> hsnOfBills;
    bool hsnOfBillsRead = false;

    static ExemptRow exemptRow(bool registeredBuyer, bool interState)
    {
        if (registeredBuyer) return interState ? ExemptRow::InterRegistered : ExemptRow::IntraRegistered;
        return interState ? ExemptRow::InterUnregistered : ExemptRow::IntraUnregistered;
    }
    // Bills of IGST whose state is none of the GST states and whose party has
    // no GSTIN to tell it: reported at the company's state, listed here.
    QStringList unplaced;

    // Whether a document's place of supply lies outside the company's state.
    bool interState(int stateId) const { return stateId != req.companyState; }
    static bool knownState(int stateId)
    {
        return stateId > 0 && stateId < 96 && !placeOfSupply(stateId, QString(), QString()).isEmpty();
    }
    // The state of a GSTIN (its first two digits); 0 when it tells none.
    static int gstinState(const QString& gstin)
    {
        const QString g = gstin.trimmed();
        if (g.size() < 2 || !g[0].isDigit() || !g[1].isDigit()) return 0;
        const int state = g.left(2).toInt();
        return knownState(state) ? state : 0;
    }
    // The state a document's goods were supplied in: its own, or, for a supply
    // within India whose state is none of the GST states (state 0 "Other" of
    // older versions, none, a place outside the states), the state of the
    // party's GSTIN, else the company's.
    int supplyState(const QString& billType, int stateId, const QString& gstin) const
    {
        if (isExportType(billType) || knownState(stateId)) return stateId;
        const int ofGstin = gstinState(gstin);
        return ofGstin > 0 ? ofGstin : req.companyState;
    }
    // Whether such a document still cannot be placed: taxed as a supply to
    // another state (IGST) with no state of its own nor of a GSTIN.
    bool unplaceable(const QString& billType, int stateId, const QString& gstin, qint64 igst) const
    {
        return igst != 0 && !isExportType(billType) && !knownState(stateId) && gstinState(gstin) == 0;
    }
    // The place of supply of a row: abroad for exports, else the state's (as
    // supplyState() gives it; the stored code and name are those of `stored`).
    QString place(const QString& billType, int stateId, int stored, const QString& code, const QString& state) const
    {
        if (isExportType(billType)) return foreignPlaceOfSupply();
        const QString p = stateId == stored ? placeOfSupply(stateId, code, state)
                                            : placeOfSupply(stateId, QString(), QString());
        return p.isEmpty() ? foreignPlaceOfSupply() : p;
    }

    BillClass classOf(const QString& billType, const QString& gstType, int stateId, qint64 value,
                      const QDate& date) const
    {
        if (isExportType(billType)) return BillClass::Export;
        if (detail::isB2bType(gstType)) return BillClass::B2B;
        if (stateId != req.companyState && double(value) / 100.0 > gst::b2clLimit(date)) return BillClass::B2CL;
        return BillClass::B2CS;
    }
    NoteClass classOf(const DocRate& n, bool) const
    {
        // The table of the invoice the note was issued against, as stored.
        if (n.hasOriginal) {
            switch (BillClass(n.originalClass)) {
            case BillClass::Export: return NoteClass::Export;
            case BillClass::B2B: return NoteClass::Registered;
            case BillClass::B2CL: return NoteClass::UnregisteredLarge;
            case BillClass::B2CS: return NoteClass::Small;
            }
        }
        if (isExportType(n.billType)) return NoteClass::Export;
        if (detail::registered(n.gstin)) return NoteClass::Registered;
        const QDate limitDate = n.retDate.isValid() ? n.retDate : n.date;
        if (n.stateId != req.companyState && double(n.retValue) / 100.0 > gst::b2clLimit(limitDate))
            return NoteClass::UnregisteredLarge;
        return NoteClass::Small;
    }
    QString dateParam() const { return db.dialect().dateParam(); }
};

} // namespace returns
