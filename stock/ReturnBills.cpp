#include "stock/ReturnBills.h"

#include "core/GstBills.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/posting/DocumentLock.h"
#include "stock/StockJournalFills.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace stock {

namespace {

// An item's batch as bills and returns name it (any letter case).
using BatchKey = std::pair<qint64, QString>;
BatchKey batchKeyOf(qint64 item, const QString& batch) { return {item, batch.trimmed().toUpper()}; }

// Goods of a batch: those charged for and those given free.
struct Goods {
    double charged = 0, free = 0;
    double all() const { return charged + free; }
    void add(const Goods& g)
    {
        charged = document::quantityOf(charged + g.charged);
        free = document::quantityOf(free + g.free);
    }
};

QString idMarks(const std::set<qint64>& ids, db::Params& p)
{
    for (qint64 id : ids) p << id;
    return gst::placeholders(qsizetype(ids.size()));
}

// What the party's bills sold of the voucher's items: per bill drawn on and
// per batch over all the party's bills.
struct Sold {
    std::map<std::pair<qint64, BatchKey>, Goods> byBill;
    std::map<BatchKey, Goods> byParty;
};
Sold soldOf(const db::Database& db, qint64 ledgerId, const std::set<qint64>& items)
{
    Sold s;
    db::Params p{ledgerId};
    const QString sql = QStringLiteral(
                            "SELECT si.InvID, si.ItemId, si.Batch, SUM(COALESCE(si.Qty, 0)), SUM(COALESCE(si.Free, 0)) "
                            "FROM tblSalesItem si JOIN tblSales s ON s.InvId = si.InvID "
                            "WHERE s.LedgerId = ? AND COALESCE(s.Cancelled, 0) = 0 AND si.ItemId IN (%1) "
                            "GROUP BY si.InvID, si.ItemId, si.Batch")
                            .arg(idMarks(items, p));
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4])};
        s.byBill[{db::toInt(r[0]), key}].add(g);
        s.byParty[key].add(g);
    }
    return s;
}

// What the party's other returns took back of the voucher's items: per bill
// number they name and per batch over all of them.
struct Returned {
    std::map<std::pair<QString, BatchKey>, Goods> byBill;
    std::map<BatchKey, Goods> byParty;
};
Returned returnedOf(const db::Database& db, qint64 ledgerId, qint64 vchId, const std::set<qint64>& items)
{
    Returned out;
    const QStringList& kinds = gst::salesReturnKinds();
    db::Params p{ledgerId, vchId};
    for (const QString& k : kinds) p << k;
    const QString sql = QStringLiteral(
                            "SELECT h.RetInvNo, d.ItemID, d.Batch, SUM(COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0)), "
                            "SUM(COALESCE(d.Free, 0)) FROM tblStockJournal h "
                            "JOIN tblStockJournalDetail d ON d.VchID = h.VchID "
                            "WHERE h.LedgerID = ? AND h.VchID <> ? AND h.VchType IN (%1) AND d.ItemID IN (%2) "
                            "GROUP BY h.RetInvNo, d.ItemID, d.Batch")
                            .arg(gst::placeholders(kinds.size()), idMarks(items, p));
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4])};
        out.byBill[{db::toText(r[0]).trimmed().toUpper(), key}].add(g);
        out.byParty[key].add(g);
    }
    return out;
}

bool above(double taken, double limit) { return taken - limit >= document::kQuantityHalfUnit; }

} // namespace

std::optional<PartyBill> partyBill(const db::Database& db, qint64 ledgerId, const QString& billNo)
{
    if (billNo.trimmed().isEmpty()) return std::nullopt;
    const auto rows = db.rows(QStringLiteral("SELECT InvId, InvNo, InvDate, BillAmt FROM tblSales WHERE LedgerId = ? "
                                             "AND InvNo = ? AND COALESCE(Cancelled, 0) = 0 "
                                             "ORDER BY InvDate DESC, InvId DESC LIMIT 1"),
                              {ledgerId, billNo.trimmed()});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    return PartyBill{db::toInt(r[0]), db::toText(r[1]).trimmed(), db::toDate(r[2]), db::toDouble(r[3])};
}

bool checkReturnAgainstBills(const db::Database& db, Voucher& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out)
{
    if (v.mode != SalesReturn) return true;
    const QString billNo = v.retInvNo.trimmed();
    const QString party = v.party.trimmed().isEmpty() ? QStringLiteral("this party") : v.party.trimmed();
    auto lineName = [&](size_t i) {
        const JournalLine& l = v.lines[i];
        return QStringLiteral("line %1 (%2)").arg(l.row > 0 ? l.row : int(i) + 1).arg(l.at(ColItem).trimmed());
    };
    auto goodsOf = [](const JournalLine& l) { return Goods{l.num(ColQtyIn) + l.num(ColQtyOut), l.num(ColFree)}; };
    auto takesGoods = [&](const JournalLine& l) {
        return l.itemId > 0 && !l.at(ColBatch).trimmed().isEmpty() && goodsOf(l).all() > 0;
    };

    // The bills drawn on (the one named, else each line's latest bill of its
    // batch), locked as a change of those bills locks them, then read again.
    std::set<qint64> bills;
    std::optional<PartyBill> named;
    if (!billNo.isEmpty()) {
        named = partyBill(db, v.ledgerId, billNo);
        if (!named)
            return out.refuse(QStringLiteral("Bill No %1 is not a bill of %2. Please enter the number of the bill the "
                                             "goods were sold on, or leave the Bill No empty.")
                                  .arg(billNo, party),
                              ui::Icon::Warning, SaveOutcome::BillNo);
        bills.insert(named->invId);
    } else {
        for (const JournalLine& l : v.lines)
            if (takesGoods(l))
                if (const auto b = billedLine(db, v.ledgerId, l.itemId, l.at(ColBatch))) bills.insert(b->invId);
    }
    for (qint64 id : bills) posting::lockDocument(db, QStringLiteral("Sales"), id);
    if (named) {
        named = partyBill(db, v.ledgerId, billNo);
        if (!named)
            return out.refuse(QStringLiteral("Bill No %1 was cancelled or deleted at another computer. Please enter "
                                             "the number of the bill the goods were sold on, or leave the Bill No "
                                             "empty.")
                                  .arg(billNo),
                              ui::Icon::Warning, SaveOutcome::BillNo);
    }

    // Each line's bill: the price a unit and the tax it was charged.
    const QString amt = calc.amtFormat();
    auto money = [&](double x) { return Numbers::Format(x, amt); };
    const double half = 0.5 / std::pow(10.0, document::decimalsOf(amt));
    std::vector<std::optional<BilledLine>> billed(v.lines.size());
    std::set<qint64> items;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const JournalLine& l = v.lines[i];
        if (!takesGoods(l)) continue;
        items.insert(l.itemId);
        billed[i] = billedLine(db, v.ledgerId, l.itemId, l.at(ColBatch), billNo);
        const double qty = l.num(ColQtyIn) + l.num(ColQtyOut);
        const auto& b = billed[i];
        if (!b || qty <= 0) continue;
        const double unit = l.num(ColTaxable) / qty;
        if (unit > b->unitTaxable() + half)
            return out.refuse(QStringLiteral("The S.Rate of %1 credits %2 a unit before tax, more than the %3 "
                                             "charged in bill %4. Please correct the S.Rate.")
                                  .arg(lineName(i), money(unit), money(b->unitTaxable()), b->invNo),
                              ui::Icon::Warning, SaveOutcome::GridCell, int(i), ColSRate);
        const struct { int col; double billed; } taxes[] = {{ColCgstPer, b->cgstPer}, {ColSgstPer, b->sgstPer},
                                                           {ColIgstPer, b->igstPer}, {ColCessPer, b->cessPer}};
        for (const auto& t : taxes)
            if (std::abs(l.num(t.col) - t.billed) > 0.001)
                return out.refuse(QStringLiteral("The tax of %1 is not the tax of bill %2 (CGST %3 %, SGST %4 %, "
                                                 "IGST %5 %, cess %6 %). Please choose its batch again.")
                                      .arg(lineName(i), b->invNo, money(b->cgstPer), money(b->sgstPer),
                                           money(b->igstPer), money(b->cessPer)),
                                  ui::Icon::Warning, SaveOutcome::GridCell, int(i), ColBatch);
    }
    if (items.empty()) return true;

    // What was sold against what all the party's returns take back, this one
    // with them: per line of the bill drawn on, and per batch over all the
    // party's bills. Free goods come back under Free and credit nothing.
    const Sold sold = soldOf(db, v.ledgerId, items);
    const Returned returned = returnedOf(db, v.ledgerId, vchId, items);
    std::map<std::pair<qint64, BatchKey>, Goods> takenByBill;
    std::map<BatchKey, Goods> takenByParty;
    auto tooMuch = [&](size_t i, const QString& soldBy, const QString& batch, const Goods& was, const Goods& before,
                       const Goods& now) {
        auto tookBack = [](double q, const char* of) {
            return q > 0 ? QStringLiteral(" and returns took back %1 of %2 before").arg(plainNumber(q), QLatin1String(of))
                         : QString();
        };
        auto left = [](double sold, double back) {
            return plainNumber(std::max(0.0, document::quantityOf(sold - back)));
        };
        if (above(now.charged, was.charged))
            return out.refuse(QStringLiteral("The Qty+ of %1 takes back more than was charged: %2 charged %3 of batch "
                                             "%4%5, so %6 more at most. Free goods come back under Free and credit "
                                             "nothing. Please correct the Qty+.")
                                  .arg(lineName(i), soldBy, plainNumber(was.charged), batch,
                                       tookBack(before.charged, "it"), left(was.charged, before.charged)),
                              ui::Icon::Warning, SaveOutcome::GridCell, int(i), ColQtyIn);
        if (above(now.all(), was.all()))
            return out.refuse(QStringLiteral("%1 takes back more goods than were sold: %2 gave %3 of batch %4 with "
                                             "the free goods%5, so %6 more at most. Please correct the Free.")
                                  .arg(lineName(i), soldBy, plainNumber(was.all()), batch,
                                       tookBack(before.all(), "them"), left(was.all(), before.all())),
                              ui::Icon::Warning, SaveOutcome::GridCell, int(i), ColFree);
        return true;
    };
    std::set<qint64> linesBills;
    bool everyLineBilled = true;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const JournalLine& l = v.lines[i];
        if (!takesGoods(l)) continue;
        const QString batch = l.at(ColBatch).trimmed();
        const BatchKey key = batchKeyOf(l.itemId, batch);
        const qint64 billId = named ? named->invId : billed[i] ? billed[i]->invId : 0;
        const QString no = named ? named->invNo : billed[i] ? billed[i]->invNo : QString();
        if (billId > 0) {
            const auto was = sold.byBill.find({billId, key});
            if (was == sold.byBill.end())
                return out.refuse(QStringLiteral("The batch %1 of %2 was not sold on bill %3. Please choose the "
                                                 "batch of that bill, or correct the Bill No.")
                                      .arg(batch, lineName(i), no),
                                  ui::Icon::Warning, SaveOutcome::GridCell, int(i), ColBatch);
            const auto before = returned.byBill.find({no.trimmed().toUpper(), key});
            const Goods prior = before == returned.byBill.end() ? Goods{} : before->second;
            Goods& now = takenByBill.try_emplace({billId, key}, prior).first->second;
            now.add(goodsOf(l));
            if (!tooMuch(i, QStringLiteral("bill ") + no, batch, was->second, prior, now)) return false;
            linesBills.insert(billId);
        } else {
            everyLineBilled = false;
        }
        const auto wasAll = sold.byParty.find(key);
        if (wasAll == sold.byParty.end()) continue;   // never billed to the party here: sold before the books
        const auto beforeAll = returned.byParty.find(key);
        const Goods priorAll = beforeAll == returned.byParty.end() ? Goods{} : beforeAll->second;
        Goods& nowAll = takenByParty.try_emplace(key, priorAll).first->second;
        nowAll.add(goodsOf(l));
        if (!tooMuch(i, QStringLiteral("the bills of ") + party, batch, wasAll->second, priorAll, nowAll))
            return false;
    }

    // The return carries its original bill: the one named, or the one bill
    // every line came from.
    std::optional<PartyBill> original = named;
    if (!original && everyLineBilled && linesBills.size() == 1) {
        for (const auto& b : billed)
            if (b && b->invId == *linesBills.begin()) original = PartyBill{b->invId, b->invNo, b->invDate, b->billAmount};
    }
    if (original) {
        v.retInvNo = original->invNo.trimmed();
        v.retInvDate = original->invDate;
        v.retInvValue = plainNumber(original->billAmount);
    }
    return true;
}

} // namespace stock
