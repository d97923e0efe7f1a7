#include "returns/GstTexts.h"

#include "core/Dates.h"

#include <QHash>

namespace returns {

QString uqcFor(const QString& unit)
{
    static const QHash<QString, QString> codes = [] {
        QHash<QString, QString> h;
        auto add = [&h](const QString& code, std::initializer_list<const char*> names) {
            h.insert(code.section('-', 0, 0), code);
            for (const char* n : names) h.insert(QString::fromLatin1(n), code);
        };
        add("NOS-NUMBERS", {"NO", "NOS.", "NUMBER", "NUMBERS", "NUM"});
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
        add("GMS-GRAMMES", {"GM", "G", "GRAM", "GRAMS"});
        add("LTR-LITRES", {"L", "LITRE", "LITRES", "LITER", "LITERS"});
        add("MLT-MILILITRE", {"ML", "MILLILITRE", "MILLILITRES"});
        add("VIA-VIALS", {"VIAL", "VIALS"});
        add("OTH-OTHERS", {"OTHERS"});
        return h;
    }();
    const QString key = unit.trimmed().toUpper();
    if (key.isEmpty()) return QStringLiteral("NOS-NUMBERS");
    return codes.value(key, QStringLiteral("OTH-OTHERS"));
}

QString billTypeKey(const QString& stored)
{
    const QString t = stored.trimmed().toUpper();
    return t.isEmpty() && stored.isNull() ? QStringLiteral("REGULAR SALES") : t;
}

bool isExportType(const QString& key)
{
    // The bill windows store "Export With pay" and "Export Withpout Pay"; older
    // data "EXPORT" and "EXPORT WITHOUT PAY".
    return key.startsWith(QLatin1String("EXPORT"));
}

bool isECommerce(const QString& key) { return key == QLatin1String("E COMMERCE"); }

QString supplyType(const QString& key, bool taxed)
{
    if (key == QLatin1String("SPECIAL ECONOMIC ZONE"))
        return taxed ? QStringLiteral("SEZ supplies with payment") : QStringLiteral("SEZ supplies without payment");
    if (key == QLatin1String("DEEMED EXP")) return QStringLiteral("Deemed Exp");
    return QStringLiteral("Regular B2B");
}

QString placeOfSupply(const QString& stateCode, const QString& state)
{
    if (stateCode.trimmed().isEmpty() && state.trimmed().isEmpty()) return {};
    return stateCode.trimmed() + '-' + state.trimmed();
}

QString toolDate(const QDate& d) { return d.isValid() ? Dates::format(d, "dd-MMM-yyyy") : QString(); }

QString toolDateText(const QString& stored)
{
    const QString t = stored.trimmed();
    if (t.isEmpty()) return {};
    const QDate d = Dates::parse(t);
    return d.isValid() ? toolDate(d) : t;
}

bool splitHsn(const QDate& periodEnd) { return periodEnd >= QDate(2025, 5, 1); }

} // namespace returns
