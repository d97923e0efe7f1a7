// The hsn tables (sales lines by HSN code, unit and rate, less the returned
// lines) and the docs table (the documents issued in the period).

#include "returns/Gstr1Data.h"

#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "returns/Gstr1Layout.h"

#include <QHash>
#include <map>
#include <tuple>

namespace returns {

using namespace detail;

namespace {

struct HsnSums {
    double qty = 0;
    qint64 taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
};

// b2b flag (when the table is split), HSN code, UQC, rate.
using HsnKey = std::tuple<int, QString, QString, qint64>;

// Adds the sums of one item at one rate, as the item's code and unit name
// them, to their row.
void addSums(std::map<HsnKey, HsnSums>& sums, const QString& gstType, const QString& code, const QString& unit,
             double rate, const double (&v)[6], int sign, bool split)
{
    const int b2b = split && isB2bType(gstType) ? 0 : 1;
    HsnSums& s = sums[{split ? b2b : 0, code.trimmed(), uqcFor(unit), rateKey(rate)}];
    s.qty += sign * v[0];
    s.taxable += sign * toPaise(v[1]);
    s.igst += sign * toPaise(v[2]);
    s.cgst += sign * toPaise(v[3]);
    s.sgst += sign * toPaise(v[4]);
    s.cess += sign * toPaise(v[5]);
}

// The rows of a grouped statement: GSTType, HSNCODE, Unit, Rate, Qty,
// Taxable, IGST, CGST, SGST, Cess.
void addRows(std::map<HsnKey, HsnSums>& sums, const db::Database& db, const QString& sql, const db::Params& params,
             int sign, bool split)
{
    db.eachRow(sql, params, [&](const db::Row& row) {
        const QVariantList& q = row.values;
        const double v[6] = {db::toDouble(q[4]), db::toDouble(q[5]), db::toDouble(q[6]),
                             db::toDouble(q[7]), db::toDouble(q[8]), db::toDouble(q[9])};
        addSums(sums, db::toText(q[0]), db::toText(q[1]), db::toText(q[2]), db::toDouble(q[3]), v, sign, split);
    });
}

// The bills' lines summed by Gstr1::sumLines, each item named by its code
// and unit.
void addGroups(std::map<HsnKey, HsnSums>& sums, const db::Database& db, const std::vector<HsnGroup>& groups,
               bool split)
{
    qint64 lo = 0, hi = -1;
    for (const HsnGroup& g : groups) {
        if (!g.hasItem) continue;
        if (hi < lo) lo = hi = g.itemId;
        lo = std::min(lo, g.itemId);
        hi = std::max(hi, g.itemId);
    }
    QHash<qint64, std::pair<QString, QString>> items;
    if (hi >= lo) {
        db.eachRow(QStringLiteral("SELECT ItemID, HSNCODE, Unit FROM tblItemMaster WHERE ItemID BETWEEN ? AND ?"),
                   {lo, hi}, [&](const db::Row& row) {
                       items.insert(db::toInt(row.values[0]),
                                    {db::toText(row.values[1]), db::toText(row.values[2])});
                   });
    }
    for (const HsnGroup& g : groups) {
        const auto it = g.hasItem ? items.constFind(g.itemId) : items.cend();
        const bool named = it != items.cend();
        const double v[6] = {g.qty, g.taxable, g.igst, g.cgst, g.sgst, g.cess};
        addSums(sums, g.gstType, named ? it->first : QString(), named ? it->second : QString(), g.rate, v, 1, split);
    }
}

CellValue quantityCell(double qty)
{
    // Quantities keep up to three decimals; most are whole numbers.
    const qint64 thousandths = qint64(std::llround(qty * 1000.0));
    if (thousandths % 10 == 0) return CellValue::paise(thousandths / 10);
    return QString::number(double(thousandths) / 1000.0, 'f', 3);
}

} // namespace

QVector<Section> Gstr1::hsn()
{
    const bool split = splitHsn(d->req.to);
    const QString first = split ? QStringLiteral("hsn(b2b)") : QStringLiteral("hsn");
    return gstr1Section(first, [&] {
        std::map<HsnKey, HsnSums> sums;
        const QString dp = d->dateParam();
        // Summed by item first (a whole number), then named by the item's code
        // and unit: far quicker than grouping the lines by those texts.
        // The taxable value is the one the tax was charged on; the quantity
        // counts the free goods too; the rate is the bill's (the goods' own
        // for exports and SEZ supplies without tax), as in the invoice tables.
        const auto sums6 = [](const QString& taxedValue) {
            return "SUM(" + taxedValue + ") AS Taxable, SUM(COALESCE(si.IGSTTaxAmt, 0)) AS IGST, "
            "SUM(COALESCE(si.CGSTTaxAmt, 0)) AS CGST, SUM(COALESCE(si.SGSTTaxAmt, 0)) AS SGST, "
            "SUM(COALESCE(si.Icessamt, 0)) AS Cess ";
        };
        // A note's lines at its invoice's rate: an export's or SEZ supply's
        // goods returned at their own rate where the invoice charged none.
        const QString noteRate = hsnRateExpr(noteBillTypeExpr());
        const QString outer = "SELECT g.GSTType, i.HSNCODE, i.Unit, g.Rate, g.Qty, g.Taxable, g.IGST, g.CGST, g.SGST, "
                              "g.Cess FROM (";
        const QString byItem = ") g LEFT JOIN tblItemMaster i ON i.ItemID = g.ItemID";
        // The kind of the buyer only parts the rows of a split table.
        const QString gstType = split ? QStringLiteral("s.GSTType") : QStringLiteral("''");
        // Grouped by the places of the kind and the rate in the list (SQLite
        // then works the rate out once a line, see Gstr1::loadBills).
        const QString groups = split ? QStringLiteral("GROUP BY 1, 2, 3") : QStringLiteral("GROUP BY 2, 3");
        // Where the engine groups by sorting, the bills' lines are summed by
        // item as they are read for the bills' tables.
        if (!d->billKinds.isEmpty() && d->db.dialect().groupsBySorting()) loadBills();
        // The lines are sorted into their item and rate groups: a pass tuned
        // for it (see db::LargePass), both statements on one snapshot.
        db::Transaction read(d->db, db::TxMode::ReadSnapshot);
        const db::LargePass pass(d->db, db::LargePass::Reads::Sorted);
        if (d->hsnOfBillsRead) {
            addGroups(sums, d->db, d->hsnOfBills, split);
        } else if (!d->billKinds.isEmpty()) {
            // Bills not cancelled by the column itself, which the server
            // counts from its statistics (as the bills of loadBills).
            const QString sql =
                outer + "SELECT " + gstType + " AS GSTType, si.ItemId AS ItemID, " + hsnRateExpr() + " AS Rate, "
                "SUM(" + hsnBillQty() + ") AS Qty, " +
                sums6(taxBaseExpr(QStringLiteral("iTaxableAmt"), QStringLiteral("Qty"))) +
                "FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId "
                "WHERE s.InvDate BETWEEN " + dp + " AND " + dp + " AND (s.Cancelled = 0 OR s.Cancelled IS NULL) AND " +
                hsnBillLine() + " AND " + gstOnly("s") + " "
                "AND s.VchType IN (" + placeholders(d->billKinds.size()) + ") "
                "AND s.VchType NOT IN (" + placeholders(kReturnKinds.size() + 1) + ") "
                + groups + byItem;
            db::Params p{d->req.from, d->req.to};
            for (const QString& k : d->billKinds) p << k;
            for (const QString& k : kReturnKinds) p << k;
            p << kEstimate;
            addRows(sums, d->db, sql, p, 1, split);
        }
        if (d->withNotes) {
            // Bills not cancelled by the column itself, which the server
            // counts from its statistics (as the bills of loadBills).
            const QString noteKind = split ? noteGstTypeExpr() : QStringLiteral("''");
            const QString sql =
                outer + "SELECT " + noteKind + " AS GSTType, si.ItemID AS ItemID, " + noteRate + " AS Rate, "
                "SUM(COALESCE(si.QtyIN, 0) + COALESCE(si.Free, 0)) AS Qty, " +
                sums6(noteTaxBaseExpr(QStringLiteral("QtyIN"), QStringLiteral("tblSalesItem"))) +
                "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID "
                + noteOriginalJoin() +
                "WHERE s.VchDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("s") + " AND s.VchType IN (" +
                placeholders(kReturnKinds.size()) + ") "
                + groups + byItem;
            db::Params p{kEstimate, d->req.from, d->req.to};
            for (const QString& k : kReturnKinds) p << k;
            addRows(sums, d->db, sql, p, -1, split);
        }
        read.commit();

        QVector<Section> out;
        out << gstr1::hsn(split ? "hsn(b2b)" : "hsn", "msghsn");
        if (split) out << gstr1::hsn("hsn(b2c)", "msghsnb2c");
        for (const auto& [key, s] : sums) {
            Section& sec = out[std::get<0>(key)];
            const QString& code = std::get<1>(key);
            const qint64 value = s.taxable + s.igst + s.cgst + s.sgst + s.cess;
            if (code.size() < d->req.hsnDigits) sec.marked << int(sec.rows.size());
            using P = CellValue;
            sec.rows.append({code, code, std::get<2>(key), quantityCell(s.qty), P::paise(value),
                             P::paise(std::get<3>(key)), P::paise(s.taxable), P::paise(s.igst), P::paise(s.cgst),
                             P::paise(s.sgst), P::paise(s.cess)});
        }
        return out;
    });
}

Section Gstr1::docs()
{
    return gstr1Section(QStringLiteral("docs"), [&] {
        Section s = gstr1::docs();
        const QString dp = d->dateParam();
        // Every sales kind but estimates, ticked or not: each kind has its own
        // number series. A number given out and then deleted counts as
        // cancelled, unless a standing bill of the kind carries it again.
        // First and last numbers follow the internal id.
        const QString kinds = "NOT IN (" + placeholders(kReturnKinds.size() + 1) + ")";
        const QString sql =
            "WITH d AS (SELECT s.VchType AS VchType, s.InvId AS InvId, s.InvNo AS InvNo, "
            "CASE WHEN COALESCE(s.Cancelled, 0) <> 0 THEN 1 ELSE 0 END AS C FROM tblSales s "
            "WHERE s.InvDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("s") + " AND s.VchType " + kinds +
            " UNION ALL SELECT x.VchType, MIN(x.InvId), MIN(x.InvNo), 1 FROM tblSalesDeleted x "
            "WHERE x.InvDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("x") + " AND x.VchType " + kinds +
            " AND NOT EXISTS (SELECT 1 FROM tblSales b WHERE b.VchType = x.VchType AND b.InvNo = x.InvNo "
            "AND b.InvDate BETWEEN " + dp + " AND " + dp + ") GROUP BY x.VchType, UPPER(x.InvNo)), "
            "g AS (SELECT VchType, COUNT(*) AS N, SUM(C) AS C, MIN(InvId) AS Lo, MAX(InvId) AS Hi FROM d "
            "GROUP BY VchType) "
            "SELECT g.VchType, g.N, g.C, (SELECT MIN(a.InvNo) FROM d a WHERE a.VchType = g.VchType AND "
            "a.InvId = g.Lo), (SELECT MAX(b.InvNo) FROM d b WHERE b.VchType = g.VchType AND b.InvId = g.Hi) "
            "FROM g ORDER BY g.VchType";
        db::Params p{d->req.from, d->req.to};
        for (const QString& k : kReturnKinds) p << k;
        p << kEstimate << d->req.from << d->req.to;
        for (const QString& k : kReturnKinds) p << k;
        p << kEstimate << d->req.from << d->req.to;
        auto row = [&s](const QString& nature, const db::Row& r) {
            const qint64 n = db::toInt(r[1]), c = db::toInt(r[2]);
            if (n <= 0) return;
            s.rows << QStringList{nature, db::toText(r[3]).trimmed(), db::toText(r[4]).trimmed(), QString::number(n),
                                  c > 0 ? QString::number(c) : QString()};
        };
        for (const db::Row& r : d->db.rows(sql, p)) row(QStringLiteral("Invoices for outward supply"), r);
        if (d->withNotes) {
            // The notes as the bills: a deleted note's number went out and
            // counts as cancelled.
            const QString returnKinds = "IN (" + placeholders(kReturnKinds.size()) + ")";
            const QString notes =
                "WITH d AS (SELECT s.VchID AS VchID, s.VchNo AS VchNo, 0 AS C FROM tblStockJournal s "
                "WHERE s.VchDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("s") + " AND s.VchType " +
                returnKinds +
                " UNION ALL SELECT MIN(x.VchID), MIN(x.VchNo), 1 FROM tblStockJournalDeleted x "
                "WHERE x.VchDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("x") + " AND x.VchType " +
                returnKinds +
                " AND NOT EXISTS (SELECT 1 FROM tblStockJournal b WHERE b.VchType = x.VchType AND b.VchNo = x.VchNo "
                "AND b.VchDate BETWEEN " + dp + " AND " + dp + ") GROUP BY x.VchType, UPPER(x.VchNo)), "
                "g AS (SELECT COUNT(*) AS N, SUM(C) AS C, MIN(VchID) AS Lo, MAX(VchID) AS Hi FROM d) "
                "SELECT g.N, g.N, g.C, (SELECT MIN(a.VchNo) FROM d a WHERE a.VchID = g.Lo), "
                "(SELECT MAX(b.VchNo) FROM d b WHERE b.VchID = g.Hi) FROM g";
            db::Params np{d->req.from, d->req.to};
            for (const QString& k : kReturnKinds) np << k;
            np << d->req.from << d->req.to;
            for (const QString& k : kReturnKinds) np << k;
            np << d->req.from << d->req.to;
            for (const db::Row& r : d->db.rows(notes, np)) row(QStringLiteral("Credit Note"), r);
        }
        return s;
    });
}

QStringList Gstr1::shortHsnCodes(const QVector<Section>& sections)
{
    QStringList out;
    for (const Section& s : sections) {
        if (!s.name.startsWith(QLatin1String("hsn"))) continue;
        for (int r : s.marked) {
            const QString code = s.text(r, 0);
            if (!out.contains(code)) out << code;
        }
    }
    return out;
}

} // namespace returns
