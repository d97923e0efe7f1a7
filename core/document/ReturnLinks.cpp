#include "core/document/ReturnLinks.h"

#include "core/Dates.h"
#include "core/GstBills.h"
#include "core/document/Figures.h"
#include "core/document/Refusal.h"

#include <algorithm>
#include <map>
#include <vector>

namespace document {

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
                               QStringLiteral("Sales Return")};
    return side;
}

const BillSide& BillSide::purchase()
{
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
                               QStringLiteral("Purchase Return")};
    return side;
}

namespace {

QString plain(double v) { return plainNumber(quantityOf(v)); }

QString money(double v) { return QString::number(v, 'f', 2); }

struct Goods {
    double charged = 0, free = 0, value = 0;
    double all() const { return charged + free; }
};

using BatchKey = std::pair<qint64, QString>;

// One return drawn on the bill, with what its lines take back per batch.
struct DrawnReturn {
    qint64 vchId = 0;
    QString no, retInvNo;
    QDate date;
    qint64 ledgerId = 0;
    QString name(const BillSide& side) const
    {
        return QStringLiteral("%1 No %2 of %3").arg(side.returnName, no.trimmed(), Dates::shortDate(date));
    }
};

struct Drawn {
    std::vector<DrawnReturn> returns;                 // in date order
    std::map<BatchKey, Goods> byBatch;                // over all of them
    std::map<BatchKey, std::vector<size_t>> takers;   // the returns of each batch
    std::map<BatchKey, QString> itemNames;
};

Drawn drawnOn(const db::Database& db, const BillSide& side, qint64 invId)
{
    Drawn out;
    db::Params p{invId};
    for (const QString& k : side.returnKinds) p << k;
    const auto rows = db.rows(
        QStringLiteral("SELECT h.VchID, h.VchNo, h.VchDate, h.LedgerID, h.RetInvNo, d.ItemID, d.Batch, "
                       "SUM(COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0)), SUM(COALESCE(d.Free, 0)), "
                       "SUM(COALESCE(d.ItaxableAmt, 0)), MAX(i.ItemName) FROM tblStockJournalDetail d "
                       "JOIN tblStockJournal h ON h.VchID = d.VchID LEFT JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                       "WHERE d.RetInvID = ? AND h.VchType IN (%1) "
                       "GROUP BY h.VchID, h.VchNo, h.VchDate, h.LedgerID, h.RetInvNo, d.ItemID, d.Batch "
                       "ORDER BY h.VchDate, h.VchID")
            .arg(gst::placeholders(side.returnKinds.size())),
        p);
    std::map<qint64, size_t> index;
    for (const db::Row& r : rows) {
        const qint64 vchId = db::toInt(r[0]);
        auto at = index.find(vchId);
        if (at == index.end()) {
            at = index.emplace(vchId, out.returns.size()).first;
            out.returns.push_back({vchId, db::toText(r[1]), db::toText(r[4]).trimmed(), db::toDate(r[2]),
                                   db::toInt(r[3])});
        }
        const BatchKey key{db::toInt(r[5]), db::toText(r[6]).trimmed().toUpper()};
        Goods& g = out.byBatch[key];
        g.charged = quantityOf(g.charged + db::toDouble(r[7]));
        g.free = quantityOf(g.free + db::toDouble(r[8]));
        g.value += db::toDouble(r[9]);
        std::vector<size_t>& t = out.takers[key];
        if (t.empty() || t.back() != at->second) t.push_back(at->second);
        if (!out.itemNames.count(key)) out.itemNames[key] = db::toText(r[10]).trimmed();
    }
    return out;
}

QString namesOf(const Drawn& d, const std::vector<size_t>& which, const BillSide& side)
{
    QStringList names;
    for (size_t i : which) names << d.returns[i].name(side);
    return names.join(QStringLiteral(", "));
}

QString verbOf(const BillSide& side)
{
    return side.lockKind == QLatin1String("Purchase") ? QStringLiteral("bought") : QStringLiteral("sold");
}

} // namespace

void keepReturnsWithinBill(const db::Database& db, const BillSide& side, qint64 invId)
{
    const Drawn drawn = drawnOn(db, side, invId);
    if (drawn.returns.empty()) return;
    const auto head = db.rows(QStringLiteral("SELECT InvNo, InvDate, LedgerId FROM %1 WHERE InvId = ?").arg(side.bills),
                              {invId});
    if (head.empty()) return;
    const QString billNo = db::toText(head.front()[0]).trimmed();
    const QDate billDate = db::toDate(head.front()[1]);
    const qint64 party = db::toInt(head.front()[2]);
    const QString bill = QStringLiteral("Bill No %1").arg(billNo);
    const QString goods = QStringLiteral("takes back goods %1 on it").arg(verbOf(side));

    // The bill's own particulars the returns were made against.
    for (const DrawnReturn& r : drawn.returns) {
        if (r.ledgerId != party)
            refuse(QStringLiteral("%1 cannot move to another party: %2 of its party %3. Nothing was saved: keep the "
                                  "party, or delete that return first.")
                       .arg(bill, r.name(side), goods));
        if (billDate.isValid() && r.date.isValid() && r.date < billDate)
            refuse(QStringLiteral("%1 cannot be dated %2, after %3 that %4. Nothing was saved: date the bill on or "
                                  "before %5, or change that return first.")
                       .arg(bill, Dates::shortDate(billDate), r.name(side), goods, Dates::shortDate(r.date)));
        if (!r.retInvNo.isEmpty() && r.retInvNo.compare(billNo, Qt::CaseInsensitive) != 0)
            refuse(QStringLiteral("This bill cannot take the number %1: %2 names it as Bill No %3. Nothing was "
                                  "saved: keep the number %3, or change that return first.")
                       .arg(billNo, r.name(side), r.retInvNo));
    }

    // What the bill now holds of each batch the returns took back.
    std::map<BatchKey, Goods> held;
    for (const db::Row& r :
         db.rows(QStringLiteral("SELECT ItemId, Batch, SUM(COALESCE(Qty, 0)), SUM(COALESCE(Free, 0)), "
                                "SUM(COALESCE(%1, 0)) FROM %2 WHERE InvID = ? GROUP BY ItemId, Batch")
                     .arg(side.taxable, side.lines),
                 {invId})) {
        Goods& g = held[{db::toInt(r[0]), db::toText(r[1]).trimmed().toUpper()}];
        g.charged = quantityOf(g.charged + db::toDouble(r[2]));
        g.free = quantityOf(g.free + db::toDouble(r[3]));
        g.value += db::toDouble(r[4]);
    }
    auto above = [](double taken, double limit) { return taken - limit >= kQuantityHalfUnit; };
    for (const auto& [key, back] : drawn.byBatch) {
        const auto at = held.find(key);
        const Goods now = at == held.end() ? Goods{} : at->second;
        const QString batch = QStringLiteral("batch %1 (%2)").arg(key.second, drawn.itemNames.at(key));
        const QString by = namesOf(drawn, drawn.takers.at(key), side);
        const QString change = drawn.takers.at(key).size() > 1 ? QStringLiteral("those returns")
                                                               : QStringLiteral("that return");
        if (above(back.charged, now.charged))
            refuse(QStringLiteral("%1 cannot hold less than its returns took back: it now charges %2 of %3, and %4 "
                                  "took back %5 of it. Nothing was saved: keep at least %5, or change %6 first.")
                       .arg(bill, plain(now.charged), batch, by, plain(back.charged), change));
        if (above(back.all(), now.all()))
            refuse(QStringLiteral("%1 cannot hold less than its returns took back: it now gives %2 of %3 with the "
                                  "free goods, and %4 took back %5 of them. Nothing was saved: keep at least %5, "
                                  "or change %6 first.")
                       .arg(bill, plain(now.all()), batch, by, plain(back.all()), change));
        // A unit returned is credited no more than the bill now charges for
        // one (a return's unit price rounds by part of a paisa at most).
        const double unitNow = now.charged > 0 ? now.value / now.charged : now.value;
        const double allowed = now.charged > 0 ? unitNow * back.charged : now.value;
        if (back.value - allowed >= 0.005 * std::max(1.0, back.charged) + 1e-9)
            refuse(QStringLiteral("%1 cannot charge less than its returns credited: it now charges %2 a unit before "
                                  "tax for %3, and %4 credited %5 a unit for it. Nothing was saved: keep the bill's "
                                  "rate, or change %6 first.")
                       .arg(bill, money(unitNow), batch, by,
                            money(back.charged > 0 ? back.value / back.charged : back.value), change));
    }
}

void refuseWhileReturned(const db::Database& db, const BillSide& side, qint64 invId, const QString& doing)
{
    const Drawn drawn = drawnOn(db, side, invId);
    if (drawn.returns.empty()) return;
    const QString billNo =
        db::toText(db.scalar(QStringLiteral("SELECT InvNo FROM %1 WHERE InvId = ?").arg(side.bills), {invId})).trimmed();
    std::vector<size_t> all;
    for (size_t i = 0; i < drawn.returns.size(); ++i) all.push_back(i);
    const bool several = all.size() > 1;
    refuse(QStringLiteral("Bill No %1 cannot be %2: %3 %4 back goods %5 on it. Nothing was changed: delete %6 "
                          "first.")
               .arg(billNo, doing, namesOf(drawn, all, side), several ? QStringLiteral("take") : QStringLiteral("takes"),
                    verbOf(side), several ? QStringLiteral("those returns") : QStringLiteral("that return")),
           ui::Icon::Warning);
}

} // namespace document
