// The GSTR-1 tables from the period's bills and notes (loaded by Gstr1.cpp).

#include "returns/Gstr1Data.h"

#include "core/GstRules.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1Layout.h"

#include <map>
#include <tuple>

namespace returns {

using namespace detail;

namespace {

const QString kN = QStringLiteral("N");
const QString kC = QStringLiteral("C");

// A note line at rate 0 that is no export's: nil-rated goods returned.
bool isNilRatedNote(const DocRate& n) { return n.rate == 0 && !isZeroRatedType(n.billType); }

} // namespace

Section Gstr1::b2b()
{
    return guardedSection("b2b,sez,de", [&] {
        loadBills();
        return d->b2b;
    });
}

Section Gstr1::b2cl()
{
    return guardedSection("b2cl", [&] {
        loadBills();
        return d->b2cl;
    });
}

Section Gstr1::b2cs()
{
    return guardedSection("b2cs", [&] {
        loadBills();
        loadNotes();
        // One row per type ("E" before "OE"), place of supply and rate; the
        // small notes to unregistered buyers take their value off that row.
        auto sums = d->smallBills;
        for (const DocRate& n : d->notes) {
            if (d->classOf(n, true) != NoteClass::Small || isNilRatedNote(n)) continue;
            auto& v = sums[{isECommerce(n.billType) ? 0 : 1, n.place, n.rate}];
            v.first -= n.taxable;
            v.second -= n.cess;
        }
        Section s = gstr1::b2cs();
        const QString ecom = d->req.ecommerceGstin.trimmed();
        for (const auto& [key, v] : sums) {
            // A row its notes took back whole has nothing left to report.
            if (v.first == 0 && v.second == 0) continue;
            const bool e = std::get<0>(key) == 0;
            s.rows.append({e ? QStringLiteral("E") : QStringLiteral("OE"), std::get<1>(key), QString(),
                           CellValue::paise(std::get<2>(key)), CellValue::paise(v.first),
                           CellValue::paise(v.second), e ? ecom : QString()});
        }
        return s;
    });
}

Section Gstr1::exp()
{
    return guardedSection("exp", [&] {
        loadBills();
        return d->exp;
    });
}

Section Gstr1::exemp()
{
    return guardedSection("exemp", [&] {
        loadBills();
        loadNotes();
        // The nil-rated lines of the bills, less those of the small notes to
        // unregistered buyers (the notes of the other tables keep their lines).
        auto sums = d->nilRated;
        for (const DocRate& n : d->notes)
            if (d->classOf(n, true) == NoteClass::Small && isNilRatedNote(n))
                sums[Data::exemptRow(false, d->interState(n.stateId))] -= n.taxable;
        static const char* const descriptions[] = {
            "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
            "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
        Section s = gstr1::exemp();
        for (const auto& [row, value] : sums) {
            if (value == 0) continue;
            s.rows.append({descriptions[int(row)], CellValue::paise(value), CellValue::paise(0), CellValue::paise(0)});
        }
        return s;
    });
}

Section Gstr1::cdnr()
{
    return guardedSection("cdnr", [&] {
        loadNotes();
        Section s = gstr1::cdnr();
        for (const DocRate& n : d->notes) {
            if (d->classOf(n, true) != NoteClass::Registered) continue;
            s.rows.append({n.gstin, n.name, n.no, toolDate(n.date), kC, n.place, kN,
                           supplyType(n.billType, n.tax != 0), CellValue::paise(n.value), QString(),
                           CellValue::paise(n.rate), CellValue::paise(n.taxable), CellValue::paise(n.cess)});
        }
        return s;
    });
}

Section Gstr1::cdnur()
{
    return guardedSection("cdnur", [&] {
        loadNotes();
        Section s = gstr1::cdnur();
        for (const DocRate& n : d->notes) {
            const NoteClass c = d->classOf(n, true);
            QString type;
            if (c == NoteClass::Export) type = n.tax > 0 ? QStringLiteral("EXPWP") : QStringLiteral("EXPWOP");
            else if (c == NoteClass::UnregisteredLarge) type = QStringLiteral("B2CL");
            else continue;
            s.rows.append({type, n.no, toolDate(n.date), kC, n.place, CellValue::paise(n.value), QString(),
                           CellValue::paise(n.rate), CellValue::paise(n.taxable), CellValue::paise(n.cess)});
        }
        return s;
    });
}

QVector<Section> Gstr1::sections()
{
    QVector<Section> out{b2b(), b2cl(), b2cs(), cdnr(), cdnur(), exp(), exemp()};
    out << hsn();
    out << docs();
    return out;
}

} // namespace returns
