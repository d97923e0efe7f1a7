#pragma once
// The offline tool's words for what the documents store: units as UQC codes,
// the kind of supply, export types, dates.

#include <QDate>
#include <QString>
#include <QStringList>

namespace returns {

// The unit quantity codes of the GST list, as the tool writes them
// ("BAG-BAGS" ... "YDS-YARDS").
const QStringList& officialUqcCodes();

// A unit of the item catalogue as a code of that list: "NOS-NUMBERS",
// "BTL-BOTTLES", "BOX-BOX", "TBS-TABLETS" ...; an empty unit and units
// counted in pieces without a code of their own (vials, ampoules)
// "NOS-NUMBERS"; any other unit "OTH-OTHERS". Never a code outside the list;
// every hsn table of the returns names its units through this.
QString uqcFor(const QString& unit);

// The bill type as stored ("Regular Sales" when missing), upper-cased.
QString billTypeKey(const QString& stored);
// An export bill type ("Export With pay", "Export Withpout Pay", "EXPORT" ...).
bool isExportType(const QString& billTypeKey);
bool isECommerce(const QString& billTypeKey);
// Exports and supplies to special economic zones: zero-rated supplies.
bool isZeroRatedType(const QString& billTypeKey);
// "Regular B2B"; "SEZ supplies with payment" / "SEZ supplies without payment"
// by the tax of the row; "Deemed Exp".
QString supplyType(const QString& billTypeKey, bool taxed);

// A place of supply as the tool's list spells it, by GST state code
// ("32-Kerala", "21-Odisha", "97-Other Territory"); a code outside that list
// as stored ("code-name"); empty for no state (0 or unknown without a name).
QString placeOfSupply(int stateId, const QString& storedCode, const QString& storedName);
// "32-Kerala" from a stored code and name; empty when neither is known.
QString placeOfSupply(const QString& stateCode, const QString& state);
// "96-Foreign Country": exports and their notes.
QString foreignPlaceOfSupply();

// The tool's date form "dd-MMM-yyyy"; empty for an invalid date.
QString toolDate(const QDate& d);
// A date kept as text by the documents ("05/Aug/24", "2024-08-05", ...):
// the tool's form, or the text itself when it is no date.
QString toolDateText(const QString& stored);

// The hsn tables: one ("hsn") for a return period ending before 1 May 2025,
// then two ("hsn(b2b)" and "hsn(b2c)").
bool splitHsn(const QDate& periodEnd);

} // namespace returns
