#include "returns/Gstr1Data.h"

#include "core/Dates.h"

#include "core/GstRules.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "returns/GstTexts.h"
#include "returns/Gstr1Layout.h"

#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <tuple>

namespace returns {

using namespace detail;

SectionError::SectionError(const QString& section, const QString& text)
    : std::runtime_error(text.toStdString()), m_section(section), m_text(text)
{
}

Gstr1::Gstr1(const db::Database& db, const Gstr1Request& request) : d(std::make_unique<Data>())
{
    d->db = db;
    d->req = request;
    for (const QString& k : request.kinds) {
        if (k.trimmed().isEmpty()) continue;
        if (isReturnKind(k)) d->withNotes = true;
        else if (k.trimmed().compare(kEstimate, Qt::CaseInsensitive) != 0) d->billKinds << k.trimmed();
    }
}

Gstr1::~Gstr1() = default;

QStringList Gstr1::offeredKinds(const db::Database& db)
{
    QStringList kinds;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT DISTINCT VchType FROM tblSales WHERE VchType IS NOT NULL "
                                                   "ORDER BY VchType"))) {
        const QString k = db::toText(r[0]).trimmed();
        if (k.isEmpty() || k.compare(kEstimate, Qt::CaseInsensitive) == 0 || isReturnKind(k)) continue;
        if (!kinds.contains(k, Qt::CaseInsensitive)) kinds << k;
    }
    kinds << QString::fromLatin1(kSalesReturn);
    return kinds;
}

QVector<Section> Gstr1::layout(const QDate& to)
{
    QVector<Section> s{gstr1::b2b(),   gstr1::b2cl(), gstr1::b2cs(), gstr1::cdnr(),
                       gstr1::cdnur(), gstr1::exp(),  gstr1::exemp()};
    if (splitHsn(to)) {
        s << gstr1::hsn("hsn(b2b)", "msghsn") << gstr1::hsn("hsn(b2c)", "msghsnb2c");
    } else {
        s << gstr1::hsn("hsn", "msghsn");
    }
    s << gstr1::docs();
    return s;
}

namespace {

// A bill of the period that is not a small supply (see loadBills), as its
// rows need it.
struct BillOfPeriod {
    qint64 id = 0;
    QString no, dateText, place, billType, gstType, gstin, name, port, shippingNo, shippingDate, kind;
    QDate date;
    qint64 value = 0;
    int stateId = 0, storedState = 0;
    bool ecommerce = false;
};

// One rate of a bill that is not a small supply.
struct ListedRate {
    int bill = 0;           // index into the bills read
    double rate = 0;
    qint64 taxable = 0, cess = 0, tax = 0, igst = 0;
};

// The sums of a bill's lines at one rate.
struct RateSumsOfBill {
    double rate = 0;
    double taxable = 0, cess = 0, tax = 0, igst = 0;
};
// A bill's lines by rate (a bill has few rates).
struct BillLines {
    qint64 id = 0;
    std::vector<RateSumsOfBill> rates;
};

// An item's lines at one rate, for one kind of buyer (its place in the kinds
// met).
struct ItemRate {
    int kind = 0;
    bool hasItem = false;
    qint64 item = 0;
    double rate = 0;
    bool operator==(const ItemRate& o) const
    {
        return item == o.item && rate == o.rate && hasItem == o.hasItem && kind == o.kind;
    }
};
size_t qHash(const ItemRate& k, size_t seed = 0) { return qHashMulti(seed, k.item, k.rate, k.hasItem, k.kind); }

// A rate as the statements group it: a zero of either sign is one rate.
double groupedRate(double rate) { return rate == 0 ? 0.0 : rate; }

} // namespace

void Gstr1::sumLines(const QString& bills, const db::Params& params, const RateSums& rate)
{
    // Each line once, with what both groupings need of it: its bill and rate,
    // its item and rate in the hsn tables, its values; the quantity only of a
    // line that sends goods out (the hsn tables count no other), and the kind
    // of buyer only where the hsn tables are split by it. The sums run in the
    // order the lines come, as the statements' own sums would.
    const bool split = splitHsn(d->req.to);
    const QString sql =
        "SELECT si.InvID, " + billRateExpr() + ", " + hsnRateExpr() + ", si.ItemId, " +
        taxBaseExpr("iTaxableAmt", "Qty") + ", COALESCE(si.Icessamt, 0), " + taxExpr() +
        ", COALESCE(si.IGSTTaxAmt, 0), COALESCE(si.CGSTTaxAmt, 0), COALESCE(si.SGSTTaxAmt, 0), "
        "CASE WHEN " + hsnBillLine() + " THEN " + hsnBillQty() + " END, " +
        (split ? QStringLiteral("s.GSTType") : QStringLiteral("''")) +
        " FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId " + bills;
    // The lines come bill by bill: a bill is looked up once for its lines.
    std::vector<BillLines> byBill;
    QHash<qint64, size_t> billAt;
    size_t bill = 0;
    QHash<ItemRate, size_t> itemAt;
    std::vector<HsnGroup> byItem;
    QStringList kinds{QString()};
    d->db.eachRow(sql, params, [&](const db::Row& row) {
        const QVariantList& q = row.values;
        const qint64 id = db::toInt(q[0]);
        if (byBill.empty() || byBill[bill].id != id) {
            auto at = billAt.find(id);
            if (at == billAt.end()) {
                at = billAt.insert(id, byBill.size());
                byBill.push_back({id, {}});
            }
            bill = *at;
        }
        const double taxable = db::toDouble(q[4]), cess = db::toDouble(q[5]), igst = db::toDouble(q[7]);
        const double lineRate = groupedRate(db::toDouble(q[1]));
        std::vector<RateSumsOfBill>& rates = byBill[bill].rates;
        auto r = std::find_if(rates.begin(), rates.end(), [&](const RateSumsOfBill& x) { return x.rate == lineRate; });
        if (r == rates.end()) r = rates.insert(rates.end(), {lineRate});
        r->taxable += taxable;
        r->cess += cess;
        r->tax += db::toDouble(q[6]);
        r->igst += igst;
        if (q[10].isNull()) return;
        int kind = 0;
        if (split) {
            const QString k = db::toText(q[11]).toLower();
            kind = int(kinds.indexOf(k));
            if (kind < 0) {
                kind = int(kinds.size());
                kinds << k;
            }
        }
        const ItemRate key{kind, !q[3].isNull(), db::toInt(q[3]), groupedRate(db::toDouble(q[2]))};
        auto at = itemAt.find(key);
        if (at == itemAt.end()) {
            at = itemAt.insert(key, byItem.size());
            HsnGroup& g = byItem.emplace_back();
            g.gstType = kinds[kind];
            g.hasItem = key.hasItem;
            g.itemId = key.item;
            g.rate = key.rate;
        }
        HsnGroup& g = byItem[*at];
        g.qty += db::toDouble(q[10]);
        g.taxable += taxable;
        g.igst += igst;
        g.cgst += db::toDouble(q[8]);
        g.sgst += db::toDouble(q[9]);
        g.cess += cess;
    });
    for (const BillLines& b : byBill)
        for (const RateSumsOfBill& r : b.rates) rate(b.id, r.rate, r.taxable, r.cess, r.tax, r.igst);
    // In the order the grouped statement gives them: buyer's kind, item, rate.
    std::sort(byItem.begin(), byItem.end(), [](const HsnGroup& a, const HsnGroup& b) {
        return std::tie(a.gstType, a.hasItem, a.itemId, a.rate) < std::tie(b.gstType, b.hasItem, b.itemId, b.rate);
    });
    d->hsnOfBills = std::move(byItem);
    d->hsnOfBillsRead = true;
}

void Gstr1::loadBills()
{
    if (d->billsLoaded) return;
    d->billsLoaded = true;
    d->b2b = gstr1::b2b();
    d->b2cl = gstr1::b2cl();
    d->exp = gstr1::exp();
    if (d->billKinds.isEmpty()) return;
    const QString dp = d->dateParam();
    // Bills not cancelled are asked for by the column itself (not through
    // COALESCE): the server then counts them from the column's statistics,
    // where it would count on a handful and look each bill's lines up one by one.
    const QString bills =
        "WHERE s.InvDate BETWEEN " + dp + " AND " + dp + " AND (s.Cancelled = 0 OR s.Cancelled IS NULL) AND " + gstOnly("s") + " "
        "AND s.VchType IN (" + placeholders(d->billKinds.size()) + ") "
        "AND s.VchType NOT IN (" + placeholders(kReturnKinds.size() + 1) + ") ";
    db::Params p{d->req.from, d->req.to};
    for (const QString& k : d->billKinds) p << k;
    for (const QString& k : kReturnKinds) p << k;
    p << kEstimate;
    // The bills and their rates come apart: each bill's texts once, and the
    // rates as figures (which the server need not join with the bills' texts
    // nor sort: they are put in the tables' order here).
    // Most bills of a shop are small supplies within its own state: neither of
    // a registered buyer's kind nor exports, at the company's state (which
    // places them there). Their rates are only summed into the b2cs and exemp
    // tables, so only their kind (e-commerce, zero-rated) is kept; each bill's
    // rate still comes to the paisa on its own before it is summed, as the
    // bill shows it. The server's test is kept on the safe side of the tables'
    // own rules (a kind or bill type merely naming B2B or EXPORT is read whole
    // and placed here).
    const QString small =
        Data::knownState(d->req.companyState)
            ? QStringLiteral("CASE WHEN COALESCE(s.StateID, -1) = ? AND UPPER(COALESCE(s.GSTType, '')) NOT LIKE "
                             "'%GSTR1 B2B%' AND UPPER(COALESCE(s.BillType, '')) NOT LIKE '%EXPORT%' THEN 1 ELSE 0 END")
            : QStringLiteral("0");
    const QString billsSql =
        "SELECT s.InvId, " + small + ", s.InvNo, s.InvDate, s.BillAmt, s.StateID, st.StateCode, st.State, "
        "COALESCE(s.BillType, 'Regular Sales') AS BillType, s.GSTType, s.PARTYGSTIN, l.Fax, "
        "COALESCE(NULLIF(l.LAliasName, ''), l.LName) AS ReceiverName, s.Portcode, s.ShippingBillNo, "
        "s.ShippingBillDate, s.VchType "
        "FROM tblSales s LEFT JOIN tblStates st ON st.StateId = s.StateID LEFT JOIN tblLedger l ON l.LID = s.LedgerId " +
        bills;
    db::Params billsParams;
    if (small != QLatin1String("0")) billsParams << d->req.companyState;
    billsParams += p;
    // The year's lines are read on the bills' snapshot, tuned for a large
    // pass (see db::LargePass).
    db::Transaction read(d->db, db::TxMode::ReadSnapshot);
    const db::LargePass pass(d->db, db::LargePass::Reads::Sorted);
    // Each bill's place in billsRead, or for a small supply -1 less its kind:
    // kE (e-commerce) and kZero (a zero-rated type) added.
    enum { kE = 1, kZero = 2 };
    std::deque<BillOfPeriod> billsRead;
    QHash<qint64, int> billIndex;
    {
        d->db.eachRow(billsSql, billsParams, [&](const db::Row& row) {
            const QVariantList& q = row.values;
            const qint64 id = db::toInt(q[0]);
            const QString billType = billTypeKey(db::toText(q[8]));
            if (db::toInt(q[1]) != 0) {
                billIndex.insert(id, -1 - ((isECommerce(billType) ? kE : 0) + (isZeroRatedType(billType) ? kZero : 0)));
                return;
            }
            billIndex.insert(id, int(billsRead.size()));
            BillOfPeriod& b = billsRead.emplace_back();
            b.id = id;
            b.billType = billType;
            b.no = db::toText(q[2]).trimmed();
            b.date = db::toDate(q[3]);
            b.value = toPaise(db::toDouble(q[4]));
            const QString billGstin = db::toText(q[10]).trimmed();
            b.gstin = registered(billGstin) ? billGstin : db::toText(q[11]).trimmed();
            b.name = db::toText(q[12]).trimmed();
            b.storedState = int(db::toInt(q[5]));
            b.stateId = d->supplyState(b.billType, b.storedState, b.gstin);
            b.place = d->place(b.billType, b.stateId, b.storedState, db::toText(q[6]),
                               db::toText(q[7]));
            b.gstType = db::toText(q[9]);
            b.port = db::toText(q[13]).trimmed();
            b.shippingNo = db::toText(q[14]).trimmed();
            b.shippingDate = toolDateText(db::toText(q[15]));
            b.kind = db::toText(q[16]).trimmed();
            b.ecommerce = isECommerce(b.billType);
        });
    }
    // The place of the small supplies: the company's state.
    QString smallPlace;
    if (small != QLatin1String("0")) {
        const std::vector<db::Row> state =
            d->db.rows(QStringLiteral("SELECT StateCode, State FROM tblStates WHERE StateId = ?"), {d->req.companyState});
        const int company = d->req.companyState;
        smallPlace = d->place(QString(), company, company, state.empty() ? QString() : db::toText(state[0][0]),
                              state.empty() ? QString() : db::toText(state[0][1]));
    }
    // The small supplies summed by e-commerce or not and rate; their
    // nil-rated lines apart.
    std::map<std::pair<int, qint64>, std::pair<qint64, qint64>> smallSums;
    qint64 smallNil = 0;
    bool anySmallNil = false;
    std::vector<ListedRate> rates;
    // One rate of one bill, summed: into the small supplies' sums, or kept
    // for the tables of the bill.
    const auto takeRate = [&](qint64 id, double rate, double taxableSum, double cessSum, double taxSum,
                              double igstSum) {
        // Every bill of the rates was read above, on the same snapshot.
        const auto it = billIndex.constFind(id);
        if (it == billIndex.cend()) return;
        const int bill = it.value();
        const qint64 taxable = toPaise(taxableSum);
        const qint64 cess = toPaise(cessSum);
        if (bill >= 0) {
            rates.push_back({bill, rate, taxable, cess, toPaise(taxSum), toPaise(igstSum)});
            return;
        }
        const int kind = -1 - bill;
        const qint64 key = rateKey(rate);
        if (key == 0 && !(kind & kZero)) {
            // Nil-rated goods: the exemp table.
            smallNil += taxable;
            anySmallNil = true;
            return;
        }
        auto& v = smallSums[{kind & kE ? 0 : 1, key}];
        v.first += taxable;
        v.second += cess;
    };
    if (d->db.dialect().groupsBySorting()) {
        sumLines(bills, p, takeRate);
    } else {
        // Grouped by the rate's place in the list (the rate worked out once a line).
        const QString ratesSql =
            "SELECT si.InvID, " + billRateExpr() + ", SUM(" + taxBaseExpr("iTaxableAmt", "Qty") + "), "
            "SUM(COALESCE(si.Icessamt, 0)), SUM(" + taxExpr() + "), SUM(COALESCE(si.IGSTTaxAmt, 0)) "
            "FROM tblSales s JOIN tblSalesItem si ON si.InvID = s.InvId " + bills +
            "GROUP BY si.InvID, 2";
        d->db.eachRow(ratesSql, p, [&](const db::Row& row) {
            const QVariantList& q = row.values;
            takeRate(db::toInt(q[0]), db::toDouble(q[1]), db::toDouble(q[2]), db::toDouble(q[3]), db::toDouble(q[4]),
                     db::toDouble(q[5]));
        });
    }
    read.commit();
    if (anySmallNil) d->nilRated[Data::exemptRow(false, false)] += smallNil;
    for (const auto& [key, v] : smallSums) {
        auto& sum = d->smallBills[{key.first, smallPlace, key.second}];
        sum.first += v.first;
        sum.second += v.second;
    }

    // The tables' order: by date, bill and rate.
    std::sort(rates.begin(), rates.end(), [&billsRead](const ListedRate& a, const ListedRate& b) {
        const BillOfPeriod& x = billsRead[size_t(a.bill)];
        const BillOfPeriod& y = billsRead[size_t(b.bill)];
        if (x.date != y.date) return x.date < y.date;
        if (x.id != y.id) return x.id < y.id;
        return a.rate < b.rate;
    });
    const QString ecom = d->req.ecommerceGstin.trimmed();
    const QString kN = QStringLiteral("N");
    QDate date;
    QString dateText;
    for (const ListedRate& r : rates) {
        BillOfPeriod& b = billsRead[size_t(r.bill)];
        if (b.dateText.isNull()) {
            // The rows come by date, so a date's text is made once.
            if (b.date != date || dateText.isNull()) {
                date = b.date;
                dateText = toolDate(date);
            }
            b.dateText = dateText;
        }
        const qint64 rate = rateKey(r.rate);
        if (d->unplaceable(b.billType, b.storedState, b.gstin, r.igst)) {
            const QString entry = QStringLiteral("%1 %2 of %3 (%4)").arg(b.kind, b.no, b.dateText, b.name);
            if (d->unplaced.isEmpty() || d->unplaced.last() != entry) d->unplaced << entry;
        }
        using P = CellValue;
        const BillClass c = d->classOf(b.billType, b.gstType, b.stateId, b.value, b.date);
        if (rate == 0 && c != BillClass::Export && !isZeroRatedType(b.billType)) {
            // Nil-rated goods: the exemp table, not the invoice tables.
            d->nilRated[Data::exemptRow(c == BillClass::B2B, d->interState(b.stateId))] += r.taxable;
            continue;
        }
        const QString ecomOfBill = b.ecommerce ? ecom : QString();
        switch (c) {
        case BillClass::B2CS: {
            auto& v = d->smallBills[{b.ecommerce ? 0 : 1, b.place, rate}];
            v.first += r.taxable;
            v.second += r.cess;
            break;
        }
        case BillClass::B2B:
            d->b2b.rows.append({b.gstin, b.name, b.no, b.dateText, P::paise(b.value), b.place, kN, QString(),
                                supplyType(b.billType, r.tax != 0), ecomOfBill, P::paise(rate), P::paise(r.taxable),
                                P::paise(r.cess)});
            break;
        case BillClass::B2CL:
            d->b2cl.rows.append({b.no, b.dateText, P::paise(b.value), b.place, QString(), P::paise(rate),
                                 P::paise(r.taxable), P::paise(r.cess), ecomOfBill});
            break;
        case BillClass::Export:
            d->exp.rows.append({r.tax > 0 ? QStringLiteral("WPAY") : QStringLiteral("WOPAY"), b.no, b.dateText,
                                P::paise(b.value), b.port, b.shippingNo, b.shippingDate, P::paise(rate),
                                P::paise(r.taxable), P::paise(r.cess)});
            break;
        }
    }
}

void Gstr1::loadNotes()
{
    if (d->notesLoaded) return;
    d->notesLoaded = true;
    if (!d->withNotes) return;
    const QString dp = d->dateParam();
    // Each note's lines by the invoice each returns (the bill the line is
    // stored against) and rate: the invoice decides the table, place and rate
    // of its lines, never the bill number typed on the note.
    const QString sql =
        "SELECT s.VchID, s.VchNo, s.VchDate, s.Amount, s.StateID, st.StateCode, st.State, "
        "COALESCE(s.BillType, 'Regular Sales') AS BillType, s.GSTType, s.PARTYGSTIN, COALESCE(NULLIF(l.LAliasName, ''), l.LName) AS ReceiverName, "
        "s.RetInvValue, s.RetInvDate, g.Rate, g.Taxable, g.Cess, g.Tax, l.Fax, "
        "o.InvId, o.BillAmt, o.InvDate, o.StateID, o.GSTType, o.PARTYGSTIN, COALESCE(o.BillType, 'Regular Sales'), "
        "g.Value "
        // A line's rate is its invoice's: an export's or SEZ supply's goods at
        // their own rate where the invoice charged none.
        "FROM (SELECT si.VchID AS VchID, o.InvId AS InvId, " + billRateExpr(noteBillTypeExpr()) + " AS Rate, SUM(" +
        noteTaxBaseExpr(QStringLiteral("QtyIN"), QStringLiteral("tblSalesItem")) +
        ") AS Taxable, SUM(COALESCE(si.IcessAmt, 0)) AS Cess, SUM(" + taxExpr() + ") AS Tax, "
        "SUM(COALESCE(si.Amount, 0)) AS Value "
        "FROM tblStockJournal s JOIN tblStockJournalDetail si ON si.VchID = s.VchID "
        + noteOriginalJoin() +
        "WHERE s.VchDate BETWEEN " + dp + " AND " + dp + " AND " + gstOnly("s") + " AND s.VchType IN (" +
        placeholders(kReturnKinds.size()) + ") "
        "GROUP BY si.VchID, o.InvId, " + billRateExpr(noteBillTypeExpr()) + ") g "
        "JOIN tblStockJournal s ON s.VchID = g.VchID "
        "LEFT JOIN tblStates st ON st.StateId = s.StateID "
        "LEFT JOIN tblLedger l ON l.LID = s.LedgerID "
        "LEFT JOIN tblSales o ON o.InvId = g.InvId "
        "ORDER BY s.VchDate, s.VchID, g.InvId, g.Rate";
    db::Params p{kEstimate, d->req.from, d->req.to};
    for (const QString& k : kReturnKinds) p << k;
    d->db.eachRow(sql, p, [&](const db::Row& row) {
        const QVariantList& q = row.values;
        DocRate n;
        n.id = db::toInt(q[0]);
        n.no = db::toText(q[1]).trimmed();
        n.date = db::toDate(q[2]);
        n.value = toPaise(db::toDouble(q[3]));
        n.billType = billTypeKey(db::toText(q[7]));
        n.gstin = db::toText(q[9]).trimmed();   // NULL reads as empty
        const QString ledgerGstin = db::toText(q[17]).trimmed();
        const int storedState = int(db::toInt(q[4]));
        n.stateId = d->supplyState(n.billType, storedState, registered(n.gstin) ? n.gstin : ledgerGstin);
        n.gstType = db::toText(q[8]);
        n.partValue = toPaise(db::toDouble(q[25]));
        if (!q[18].isNull()) {
            n.invoiceId = db::toInt(q[18]);
            // The original invoice decides the note's table, its kind of supply
            // and its place of supply, as they decided the invoice's own.
            const QString billType = billTypeKey(db::toText(q[24]));
            const QString billGstin = db::toText(q[23]).trimmed();
            const QString gstin = registered(billGstin) ? billGstin : ledgerGstin;
            const int state = d->supplyState(billType, int(db::toInt(q[21])), gstin);
            const BillClass c = d->classOf(billType, db::toText(q[22]), state,
                                           toPaise(db::toDouble(q[19])), db::toDate(q[20]));
            n.hasOriginal = true;
            n.originalClass = int(c);
            n.billType = billType;
            n.stateId = state;
            if (c == BillClass::B2B && !registered(n.gstin)) n.gstin = gstin;
        }
        n.place = d->place(n.billType, n.stateId, storedState, db::toText(q[5]), db::toText(q[6]));
        n.name = db::toText(q[10]).trimmed();
        n.retValue = toPaise(db::toDouble(q[11]));
        const QString retDate = db::toText(q[12]).trimmed();
        n.retDate = retDate.isEmpty() ? QDate() : Dates::parse(retDate);
        n.rate = rateKey(db::toDouble(q[13]));
        n.taxable = toPaise(db::toDouble(q[14]));
        n.cess = toPaise(db::toDouble(q[15]));
        n.tax = toPaise(db::toDouble(q[16]));
        d->notes.push_back(std::move(n));
    });
}

} // namespace returns
