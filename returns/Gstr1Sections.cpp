// The GSTR-1 tables from the period's bills and notes (loaded by Gstr1.cpp).

#include "returns/Gstr1Data.h"

#include "core/GstRules.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1Layout.h"

#include <functional>
#include <map>
#include <tuple>

namespace returns {

using namespace detail;

namespace {

const QString kN = QStringLiteral("N");
const QString kC = QStringLiteral("C");

// A note line at rate 0 that is no export's: nil-rated goods returned.
bool isNilRatedNote(const DocRate& n) { return n.rate == 0 && !isZeroRatedType(n.billType); }

// A note as one table shows it: the lines of the invoices it returns that the
// table shows alike (the same kind of note, recipient and place), by rate. A
// note of two invoices the table tells apart (an export with payment and one
// without) is split in parts, each with its own lines' value.
struct NotePart {
    const DocRate* first = nullptr;
    bool taxed = false;        // whether the part's lines give back tax
    qint64 value = 0;          // paise
    int rows = 0;              // of the note's rate rows
    std::map<qint64, std::pair<qint64, qint64>> rates;   // rate -> taxable, cess
};

// `look` gives what a row of the table shows of the note's invoice ("" when
// the row is not the table's), from the row and whether its invoice's lines
// give back tax.
std::vector<NotePart> noteParts(const std::vector<DocRate>& notes,
                                const std::function<QString(const DocRate&, bool)>& look)
{
    // The tax of each note's lines by invoice, and the rows of each note.
    std::map<std::pair<qint64, qint64>, qint64> tax;
    std::map<qint64, int> noteRows;
    for (const DocRate& n : notes) {
        tax[{n.id, n.invoiceId}] += n.tax;
        ++noteRows[n.id];
    }
    std::vector<NotePart> parts;
    std::map<std::pair<qint64, QString>, size_t> index;
    for (const DocRate& n : notes) {
        const bool taxed = tax[{n.id, n.invoiceId}] != 0;
        const QString key = look(n, taxed);
        if (key.isEmpty()) continue;
        const std::pair<qint64, QString> at{n.id, key};
        const auto [it, added] = index.try_emplace(at, parts.size());
        if (added) {
            NotePart& part = parts.emplace_back();
            part.first = &n;
            part.taxed = taxed;
        }
        NotePart& part = parts[it->second];
        part.value += n.partValue;
        ++part.rows;
        auto& r = part.rates[n.rate];
        r.first += n.taxable;
        r.second += n.cess;
    }
    // A part that holds all of its note is the note, at the note's value.
    for (NotePart& part : parts)
        if (part.rows == noteRows[part.first->id]) part.value = part.first->value;
    return parts;
}

} // namespace

Section Gstr1::b2b()
{
    return gstr1Section("b2b,sez,de", [&] {
        loadBills();
        return d->b2b;
    });
}

Section Gstr1::b2cl()
{
    return gstr1Section("b2cl", [&] {
        loadBills();
        return d->b2cl;
    });
}

Section Gstr1::b2cs()
{
    return gstr1Section("b2cs", [&] {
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
    return gstr1Section("exp", [&] {
        loadBills();
        return d->exp;
    });
}

Section Gstr1::exemp()
{
    return gstr1Section("exemp", [&] {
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
    return gstr1Section("cdnr", [&] {
        loadNotes();
        Section s = gstr1::cdnr();
        const auto parts = noteParts(d->notes, [&](const DocRate& n, bool taxed) {
            if (d->classOf(n, true) != NoteClass::Registered) return QString();
            return QStringList{n.gstin, n.place, supplyType(n.billType, taxed)}.join(QLatin1Char('\n'));
        });
        for (const NotePart& part : parts) {
            const DocRate& n = *part.first;
            for (const auto& [rate, v] : part.rates)
                s.rows.append({n.gstin, n.name, n.no, toolDate(n.date), kC, n.place, kN,
                               supplyType(n.billType, part.taxed), CellValue::paise(part.value), QString(),
                               CellValue::paise(rate), CellValue::paise(v.first), CellValue::paise(v.second)});
        }
        return s;
    });
}

Section Gstr1::cdnur()
{
    return gstr1Section("cdnur", [&] {
        loadNotes();
        Section s = gstr1::cdnur();
        const auto typeOf = [&](const DocRate& n, bool taxed) {
            const NoteClass c = d->classOf(n, true);
            if (c == NoteClass::Export) return taxed ? QStringLiteral("EXPWP") : QStringLiteral("EXPWOP");
            if (c == NoteClass::UnregisteredLarge) return QStringLiteral("B2CL");
            return QString();
        };
        const auto parts = noteParts(d->notes, [&](const DocRate& n, bool taxed) {
            const QString type = typeOf(n, taxed);
            return type.isEmpty() ? type : type + QLatin1Char('\n') + n.place;
        });
        for (const NotePart& part : parts) {
            const DocRate& n = *part.first;
            for (const auto& [rate, v] : part.rates)
                s.rows.append({typeOf(n, part.taxed), n.no, toolDate(n.date), kC, n.place, CellValue::paise(part.value),
                               QString(), CellValue::paise(rate), CellValue::paise(v.first), CellValue::paise(v.second)});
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
