/*
 * Turns the units, bill types, states and dates stored with the documents into the texts the
 * return's sections print. Bill types pass through billTypeKey first, because the tests on them
 * and supplyType compare with upper-case literals. Units and state ids are looked up in tables
 * built on the first call and only read afterwards, while text missing from them falls back to a
 * general code or to what was stored. Gstr1 relies on the zero-rated test and on splitHsn to
 * choose the table a row goes to.
 */
#include "returns/GstTexts.h"

#include "core/Dates.h"

#include <QHash>

namespace returns {

// The reference is to a function-local static, so callers may keep it. uqcFor takes the text
// before the first hyphen as the short code, so each entry needs that form.
const QStringList& officialUqcCodes()
{
    static const QStringList codes{
        "BAG-BAGS", "BAL-BALE", "BDL-BUNDLES", "BKL-BUCKLES", "BOU-BILLION OF UNITS", "BOX-BOX", "BTL-BOTTLES",
        "BUN-BUNCHES", "CAN-CANS", "CBM-CUBIC METERS", "CCM-CUBIC CENTIMETERS", "CMS-CENTIMETERS", "CTN-CARTONS",
        "DOZ-DOZENS", "DRM-DRUMS", "GGK-GREAT GROSS", "GMS-GRAMMES", "GRS-GROSS", "GYD-GROSS YARDS",
        "KGS-KILOGRAMS", "KLR-KILOLITRE", "KME-KILOMETRE", "LTR-LITRES", "MLT-MILILITRE", "MTR-METERS",
        "MTS-METRIC TON", "NOS-NUMBERS", "OTH-OTHERS", "PAC-PACKS", "PCS-PIECES", "PRS-PAIRS", "QTL-QUINTAL",
        "ROL-ROLLS", "SET-SETS", "SQF-SQUARE FEET", "SQM-SQUARE METERS", "SQY-SQUARE YARDS", "TBS-TABLETS",
        "TGM-TEN GROSS", "THD-THOUSANDS", "TON-TONNES", "TUB-TUBES", "UGS-US GALLONS", "UNT-UNITS", "YDS-YARDS"};
    return codes;
}

QString uqcFor(const QString& unit)
{
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> h;
        // Every official code answers to its three letters and to its whole text.
        for (const QString& code : officialUqcCodes()) {
            h.insert(code.section('-', 0, 0), code);
            h.insert(code, code);
        }
        // The units shops write; a unit counted in pieces without a code of its
        // own (vials, ampoules) is counted in numbers.
        auto add = [&h](const QString& code, std::initializer_list<const char*> names) {
            // Checked in debug builds only, so the code of a new group must be spelled exactly as
            // in the list.
            Q_ASSERT(officialUqcCodes().contains(code));
            // Names must be in upper case, since the lookup upper-cases the unit. An insert
            // replaces an equal key, so a name given twice ends with the later code.
            for (const char* n : names) h.insert(QString::fromLatin1(n), code);
        };
        add("NOS-NUMBERS", {"NO", "NOS.", "NUMBER", "NUMBERS", "NUM", "VIA", "VIAL", "VIALS", "AMP", "AMPOULE",
                            "AMPOULES", "AMPULE"});
        add("BTL-BOTTLES", {"BOTTLE", "BOTTLES", "BOT"});
        add("BOX-BOX", {"BOXES", "BX"});
        add("TBS-TABLETS", {"TAB", "TABS", "TABLET", "TABLETS"});
        add("PCS-PIECES", {"PC", "PIECE", "PIECES"});
        add("PAC-PACKS", {"PACK", "PACKS", "PKT", "PACKET", "PACKETS"});
        add("TUB-TUBES", {"TUBE", "TUBES"});
        add("CTN-CARTONS", {"CARTON", "CARTONS"});
        add("DOZ-DOZENS", {"DOZEN", "DOZENS"});
        add("SET-SETS", {"SETS"});
        add("UNT-UNITS", {"UNIT", "UNITS"});
        add("BAG-BAGS", {"BAGS"});
        add("CAN-CANS", {"CANS"});
        add("ROL-ROLLS", {"ROLL", "ROLLS"});
        add("PRS-PAIRS", {"PAIR", "PAIRS"});
        add("KGS-KILOGRAMS", {"KG", "KGS.", "KILOGRAM", "KILOGRAMS"});
        add("GMS-GRAMMES", {"GM", "G", "GRAM", "GRAMS", "GMS."});
        add("LTR-LITRES", {"L", "LITRE", "LITRES", "LITER", "LITERS"});
        add("MLT-MILILITRE", {"ML", "MILLILITRE", "MILLILITRES"});
        add("MTR-METERS", {"M", "METER", "METERS", "METRE", "METRES"});
        add("OTH-OTHERS", {"OTHERS", "OTHER"});
        return h;
    }();
    // Only outer spaces and case are evened out: " kgs. " becomes "KGS." and finds
    // "KGS-KILOGRAMS", which is why dotted spellings have entries of their own.
    const QString key = unit.trimmed().toUpper();
    // Without this test a blank unit would miss the table and come out as "OTH-OTHERS".
    if (key.isEmpty()) return QStringLiteral("NOS-NUMBERS");
    return codes.value(key, QStringLiteral("OTH-OTHERS"));
}

QString billTypeKey(const QString& stored)
{
    const QString t = stored.trimmed().toUpper();
    // Only a null string becomes regular sales; a stored blank stays an empty key, which matches
    // none of the special types.
    return t.isEmpty() && stored.isNull() ? QStringLiteral("REGULAR SALES") : t;
}

bool isExportType(const QString& key)
{
    // The bill windows store "Export With pay" and "Export Withpout Pay"; older
    // data "EXPORT" and "EXPORT WITHOUT PAY".
    return key.startsWith(QLatin1String("EXPORT"));
}

bool isECommerce(const QString& key) { return key == QLatin1String("E COMMERCE"); }

bool isZeroRatedType(const QString& key)
{
    // loadBills keeps rate 0 rows of these types out of the nil-rated sums.
    return isExportType(key) || key == QLatin1String("SPECIAL ECONOMIC ZONE");
}

// The tax matters only for economic zones. loadBills asks once per rate, so one bill can carry
// both texts.
QString supplyType(const QString& key, bool taxed)
{
    if (key == QLatin1String("SPECIAL ECONOMIC ZONE"))
        return taxed ? QStringLiteral("SEZ supplies with payment") : QStringLiteral("SEZ supplies without payment");
    if (key == QLatin1String("DEEMED EXP")) return QStringLiteral("Deemed Exp");
    return QStringLiteral("Regular B2B");
}

QString placeOfSupply(int stateId, const QString& storedCode, const QString& storedName)
{
    static const QHash<int, QString> places = [] {
        QHash<int, QString> h;
        const char* const names[] = {
            "01-Jammu & Kashmir", "02-Himachal Pradesh", "03-Punjab", "04-Chandigarh", "05-Uttarakhand",
            "06-Haryana", "07-Delhi", "08-Rajasthan", "09-Uttar Pradesh", "10-Bihar", "11-Sikkim",
            "12-Arunachal Pradesh", "13-Nagaland", "14-Manipur", "15-Mizoram", "16-Tripura", "17-Meghalaya",
            "18-Assam", "19-West Bengal", "20-Jharkhand", "21-Odisha", "22-Chhattisgarh", "23-Madhya Pradesh",
            "24-Gujarat", "25-Daman & Diu", "26-Dadra & Nagar Haveli & Daman & Diu", "27-Maharashtra",
            "28-Andhra Pradesh (Before Division)", "29-Karnataka", "30-Goa", "31-Lakshdweep", "32-Kerala",
            "33-Tamil Nadu", "34-Puducherry", "35-Andaman & Nicobar Islands", "36-Telangana",
            "37-Andhra Pradesh", "38-Ladakh", "96-Foreign Country", "97-Other Territory"};
        // The first two characters are the key, "07-Delhi" going under 7, so single-digit codes
        // need their leading zero.
        for (const char* n : names) h.insert(QString::fromLatin1(n).left(2).toInt(), QString::fromLatin1(n));
        return h;
    }();
    const auto it = places.constFind(stateId);
    // A listed id wins over the stored texts: 21 gives "21-Odisha" however the state was spelled.
    if (it != places.constEnd()) return *it;
    if (stateId <= 0 || storedName.trimmed().isEmpty()) return {};
    const QString code = storedCode.trimmed().isEmpty() ? QString::number(stateId) : storedCode.trimmed();
    return code + '-' + storedName.trimmed();
}

QString placeOfSupply(const QString& stateCode, const QString& state)
{
    if (stateCode.trimmed().isEmpty() && state.trimmed().isEmpty()) return {};
    return stateCode.trimmed() + '-' + state.trimmed();
}

QString foreignPlaceOfSupply() { return QStringLiteral("96-Foreign Country"); }

QString toolDate(const QDate& d) { return d.isValid() ? Dates::format(d, "dd-MMM-yyyy") : QString(); }

QString toolDateText(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty()) return {};
    const QDate d = Dates::parse(t);
    // Text that does not parse comes back trimmed.
    return d.isValid() ? toolDate(d) : t;
}

// Only the period's end counts: 30 April 2025 gives one table, 1 May two. Gstr1::layout and
// sumLines must pass the same date, or the groups would not fit the sections.
bool splitHsn(const QDate& periodEnd) { return periodEnd >= QDate(2025, 5, 1); }

} // namespace returns
