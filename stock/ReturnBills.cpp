#include "stock/ReturnBills.h"

#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"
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

// Goods of a batch: those charged for and those given free, and the value
// charged for them before tax.
struct Goods {
    double charged = 0, free = 0, value = 0;
    double all() const { return charged + free; }
    void add(const Goods& g)
    {
        charged = document::quantityOf(charged + g.charged);
        free = document::quantityOf(free + g.free);
        value += g.value;
    }
};

} // namespace

const ReturnSide& ReturnSide::of(int mode)
{
    // An estimate moved neither goods nor money: nothing comes back against it.
    static const ReturnSide sales{QStringLiteral("tblSales"),   QStringLiteral("tblSalesItem"),
                                  QStringLiteral("BillAmt"),    QStringLiteral("iTaxableAmt"),
                                  QStringLiteral("COALESCE(si.IcessPer, 0)"),
                                  QStringLiteral("COALESCE(si.IfloodCessPer, 0)"), QStringLiteral("Sales"),
                                  QStringLiteral("COALESCE(s.VchType, '') <> 'Estimate'"),
                                  gst::salesReturnKinds()};
    static const ReturnSide purchase{QStringLiteral("tblPurchase"), QStringLiteral("tblPurchaseItem"),
                                     QStringLiteral("BillAmount"),  QStringLiteral("itaxableamt"),
                                     // lines of older versions kept no cess %
                                     QStringLiteral("si.IcessPer"), QString(), QStringLiteral("Purchase"),
                                     QStringLiteral("1 = 1"),       {QStringLiteral("Purchase Return")}};
    return mode == PurchaseReturn ? purchase : sales;
}

namespace {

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
Sold soldOf(const db::Database& db, const ReturnSide& side, qint64 ledgerId, const std::set<qint64>& items)
{
    Sold s;
    db::Params p{ledgerId};
    const QString sql = QStringLiteral(
                            "SELECT si.InvID, si.ItemId, si.Batch, SUM(COALESCE(si.Qty, 0)), SUM(COALESCE(si.Free, 0)), "
                            "SUM(COALESCE(si.%5, 0)) FROM %1 si JOIN %2 s ON s.InvId = si.InvID "
                            "WHERE s.LedgerId = ? AND COALESCE(s.Cancelled, 0) = 0 AND %3 AND si.ItemId IN (%4) "
                            "GROUP BY si.InvID, si.ItemId, si.Batch")
                            .arg(side.lines, side.bills, side.kept, idMarks(items, p), side.taxable);
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4]), db::toDouble(r[5])};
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
Returned returnedOf(const db::Database& db, const ReturnSide& side, qint64 ledgerId, qint64 vchId,
                    const std::set<qint64>& items)
{
    Returned out;
    const QStringList& kinds = side.returnKinds;
    db::Params p{ledgerId, vchId};
    for (const QString& k : kinds) p << k;
    const QString sql = QStringLiteral(
                            "SELECT h.RetInvNo, d.ItemID, d.Batch, SUM(COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0)), "
                            "SUM(COALESCE(d.Free, 0)), SUM(COALESCE(d.ItaxableAmt, 0)) FROM tblStockJournal h "
                            "JOIN tblStockJournalDetail d ON d.VchID = h.VchID "
                            "WHERE h.LedgerID = ? AND h.VchID <> ? AND h.VchType IN (%1) AND d.ItemID IN (%2) "
                            "GROUP BY h.RetInvNo, d.ItemID, d.Batch")
                            .arg(gst::placeholders(kinds.size()), idMarks(items, p));
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4]), db::toDouble(r[5])};
        out.byBill[{db::toText(r[0]).trimmed().toUpper(), key}].add(g);
        out.byParty[key].add(g);
    }
    return out;
}

bool above(double taken, double limit) { return taken - limit >= document::kQuantityHalfUnit; }

Goods goodsOf(const StockLine& l) { return Goods{l.f.qtyIn + l.f.qtyOut, l.f.free, l.f.taxable}; }
bool takesGoods(const StockLine& l)
{
    return l.itemId > 0 && !l.batch.isEmpty() && goodsOf(l).all() > 0;
}

} // namespace

std::optional<PartyBill> partyBill(const db::Database& db, qint64 ledgerId, const QString& billNo, int mode)
{
    if (billNo.trimmed().isEmpty()) return std::nullopt;
    const ReturnSide& side = ReturnSide::of(mode);
    const auto rows = db.rows(QStringLiteral("SELECT InvId, InvNo, InvDate, %1, BillType, StateID FROM %2 s WHERE LedgerId = ? "
                                             "AND InvNo = ? AND COALESCE(Cancelled, 0) = 0 AND %3 "
                                             "ORDER BY InvDate DESC, InvId DESC LIMIT 1")
                                  .arg(side.amount, side.bills, side.kept),
                              {ledgerId, billNo.trimmed()});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    return PartyBill{db::toInt(r[0]), db::toText(r[1]).trimmed(), db::toDate(r[2]), db::toDouble(r[3]),
                     db::toText(r[4]).trimmed(), db::toInt(r[5])};
}

std::optional<BilledLine> returnedFromLine(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                           const QString& batch, const QString& billNo)
{
    if (itemId <= 0 || batch.trimmed().isEmpty()) return std::nullopt;
    const ReturnSide& side = ReturnSide::of(mode);
    QString sql = QStringLiteral(
                      "SELECT s.InvNo, s.InvDate, s.%1, si.Qty, si.%2, si.CGSTTaxPer, si.SGSTTaxPer, si.IGSTTaxPer, "
                      "%3, s.InvId, %7, s.BillType, s.StateID FROM %4 si INNER JOIN %5 s ON s.InvId = si.InvID "
                      "WHERE s.LedgerId = ? AND "
                      "si.ItemId = ? AND si.Batch = ? AND COALESCE(s.Cancelled, 0) = 0 AND %6 AND si.Qty > 0")
                      .arg(side.amount, side.taxable, side.cessPer.isEmpty() ? QStringLiteral("NULL") : side.cessPer,
                           side.lines, side.bills, side.kept,
                           side.floodCessPer.isEmpty() ? QStringLiteral("NULL") : side.floodCessPer);
    db::Params p{ledgerId, itemId, batch.trimmed()};
    if (!billNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND s.InvNo = ?");
        p << billNo.trimmed();
    }
    sql += QStringLiteral(" ORDER BY s.InvDate DESC, s.InvId DESC, si.SlNo LIMIT 1");
    const auto rows = db.rows(sql, p);
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    BilledLine b;
    b.invNo = db::toText(r[0]);
    b.invDate = db::toDate(r[1]);
    b.billAmount = db::toDouble(r[2]);
    b.qty = db::toDouble(r[3]);
    b.taxable = db::toDouble(r[4]);
    b.cgstPer = db::toDouble(r[5]);
    b.sgstPer = db::toDouble(r[6]);
    b.igstPer = db::toDouble(r[7]);
    b.cessPer = r[8].isNull() ? -1 : db::toDouble(r[8]);
    b.invId = db::toInt(r[9]);
    b.floodCessPer = r[10].isNull() ? -1 : db::toDouble(r[10]);
    b.billType = db::toText(r[11]).trimmed();
    b.stateId = db::toInt(r[12]);
    return b;
}

void lockReturnedBills(const db::Database& db, const StockDocument& v)
{
    if (v.mode != SalesReturn && v.mode != PurchaseReturn) return;
    // The one named, else each line's latest bill of its batch.
    std::set<qint64> bills;
    if (!v.retInvNo.trimmed().isEmpty()) {
        if (const auto b = partyBill(db, v.ledgerId, v.retInvNo, v.mode)) bills.insert(b->invId);
    } else {
        for (const StockLine& l : v.lines)
            if (takesGoods(l))
                if (const auto b = returnedFromLine(db, v.mode, v.ledgerId, l.itemId, l.batch))
                    bills.insert(b->invId);
    }
    for (qint64 id : bills) posting::lockDocument(db, ReturnSide::of(v.mode).lockKind, id);
}

bool checkReturnAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out)
{
    if (v.mode != SalesReturn && v.mode != PurchaseReturn) return true;
    const ReturnSide& side = ReturnSide::of(v.mode);
    const bool sales = v.mode == SalesReturn;
    // The box of the quantity taken back and of the rate it is priced at.
    const int qtyCol = sales ? ColQtyIn : ColQtyOut;
    const QString qtyName = sales ? QStringLiteral("Qty+") : QStringLiteral("Qty-");
    const int rateCol = sales ? ColSRate : ColPRate;
    const QString rateName = sales ? QStringLiteral("S.Rate") : QStringLiteral("PRate");
    const QString billNo = v.retInvNo.trimmed();
    const QString party = v.party.trimmed().isEmpty() ? QStringLiteral("this party") : v.party.trimmed();
    auto lineName = [&](size_t i) {
        const StockLine& l = v.lines[i];
        return QStringLiteral("line %1 (%2)").arg(l.row > 0 ? l.row : int(i) + 1).arg(l.item);
    };

    // The bills drawn on, locked (again: the save took them first), then read.
    lockReturnedBills(db, v);
    std::optional<PartyBill> named;
    if (!billNo.isEmpty()) {
        named = partyBill(db, v.ledgerId, billNo, v.mode);
        if (!named)
            return out.refuse(QStringLiteral("Bill No %1 is not a bill of %2. Please enter the number of the bill the "
                                             "goods were %3 on, or leave the Bill No empty.")
                                  .arg(billNo, party, sales ? QStringLiteral("sold") : QStringLiteral("bought")),
                              ui::Icon::Warning, StockFocus::BillNo);
    }

    // Each line's bill: the price a unit and the tax it was charged.
    const QString amt = calc.amtFormat();
    auto money = [&](double x) { return Numbers::Format(x, amt); };
    const double half = 0.5 / std::pow(10.0, document::decimalsOf(amt));
    std::vector<std::optional<BilledLine>> billed(v.lines.size());
    std::set<qint64> items;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const StockLine& l = v.lines[i];
        if (!takesGoods(l)) continue;
        items.insert(l.itemId);
        billed[i] = returnedFromLine(db, v.mode, v.ledgerId, l.itemId, l.batch, billNo);
        const double qty = l.f.qtyIn + l.f.qtyOut;
        const auto& b = billed[i];
        if (!b || qty <= 0) continue;
        const double unit = l.f.taxable / qty;
        if (unit > b->unitTaxable() + half)
            return out.refuse(QStringLiteral("The %1 of %2 %3 %4 a unit before tax, more than the %5 charged in "
                                             "bill %6. Please correct the %1.")
                                  .arg(rateName, lineName(i),
                                       sales ? QStringLiteral("credits") : QStringLiteral("debits the supplier"),
                                       money(unit), money(b->unitTaxable()), b->invNo),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), rateCol);
        // Every tax the bill line charged comes back at its rate, the flood
        // cess too (where the bills keep one).
        const struct { int col; double billed; } taxes[] = {{ColCgstPer, b->cgstPer}, {ColSgstPer, b->sgstPer},
                                                           {ColIgstPer, b->igstPer}, {ColCessPer, b->cessPer},
                                                           {ColFcPer, b->floodCessPer}};
        for (const auto& t : taxes)
            if (t.billed >= 0 && std::abs(l.f.value(t.col) - t.billed) > 0.001)
                return out.refuse(QStringLiteral("The tax of %1 is not the tax of bill %2 (CGST %3 %, SGST %4 %, "
                                                 "IGST %5 %, cess %6 %%7). Please choose its batch again.")
                                      .arg(lineName(i), b->invNo, money(b->cgstPer), money(b->sgstPer),
                                           money(b->igstPer), money(b->cessPer),
                                           b->floodCessPer > 0
                                               ? QStringLiteral(", flood cess %1 %").arg(money(b->floodCessPer))
                                               : QString()),
                                  ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
    }
    if (items.empty()) return true;

    // What was sold against what all the party's returns take back, this one
    // with them: per line of the bill drawn on, and per batch over all the
    // party's bills. Free goods come back under Free and credit nothing.
    const Sold sold = soldOf(db, side, v.ledgerId, items);
    const Returned returned = returnedOf(db, side, v.ledgerId, vchId, items);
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
            return out.refuse(QStringLiteral("The %1 of %2 takes back more than was charged: %3 charged %4 of batch "
                                             "%5%6, so %7 more at most. Free goods go back under Free and credit "
                                             "nothing. Please correct the %1.")
                                  .arg(qtyName, lineName(i), soldBy, plainNumber(was.charged), batch,
                                       tookBack(before.charged, "it"), left(was.charged, before.charged)),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), qtyCol);
        if (above(now.all(), was.all()))
            return out.refuse(QStringLiteral("%1 takes back more goods than were sold: %2 gave %3 of batch %4 with "
                                             "the free goods%5, so %6 more at most. Please correct the Free.")
                                  .arg(lineName(i), soldBy, plainNumber(was.all()), batch,
                                       tookBack(before.all(), "them"), left(was.all(), before.all())),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), ColFree);
        return true;
    };
    std::set<qint64> linesBills;
    bool everyLineBilled = true;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const StockLine& l = v.lines[i];
        if (!takesGoods(l)) continue;
        const QString batch = l.batch;
        const BatchKey key = batchKeyOf(l.itemId, batch);
        const qint64 billId = named ? named->invId : billed[i] ? billed[i]->invId : 0;
        const QString no = named ? named->invNo : billed[i] ? billed[i]->invNo : QString();
        if (billId > 0) {
            const auto was = sold.byBill.find({billId, key});
            if (was == sold.byBill.end())
                return out.refuse(QStringLiteral("The batch %1 of %2 was not %3 on bill %4. Please choose the "
                                                 "batch of that bill, or correct the Bill No.")
                                      .arg(batch, lineName(i), sales ? QStringLiteral("sold") : QStringLiteral("bought"),
                                           no),
                                  ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
            const auto before = returned.byBill.find({no.trimmed().toUpper(), key});
            const Goods prior = before == returned.byBill.end() ? Goods{} : before->second;
            Goods& now = takenByBill.try_emplace({billId, key}, prior).first->second;
            now.add(goodsOf(l));
            if (!tooMuch(i, QStringLiteral("bill ") + no, batch, was->second, prior, now)) return false;
            // Each unit's price may round up by part of a paisa: together the
            // returns credit no more than the bill charged for the batch.
            if (now.value - was->second.value >= half)
                return out.refuse(QStringLiteral("The %1 of %2 %3 more than bill %4 charged for batch %5 before "
                                                 "tax (%6), with what returns took back before. Please correct the "
                                                 "%1.")
                                      .arg(rateName, lineName(i),
                                           sales ? QStringLiteral("credits") : QStringLiteral("debits the supplier"),
                                           no, batch, money(was->second.value)),
                                  ui::Icon::Warning, StockFocus::GridCell, int(i), rateCol);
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
            if (b && b->invId == *linesBills.begin())
                original = PartyBill{b->invId, b->invNo, b->invDate, b->billAmount, b->billType, b->stateId};
    }
    if (original) {
        v.retInvNo = original->invNo.trimmed();
        v.retInvDate = original->invDate;
        v.retInvValue = document::roundAmount(original->billAmount, document::decimalsOf(amt));
        // A credit note is reported as its invoice was: an export's or SEZ
        // supply's note with its bill type, at its place of supply.
        if (sales) {
            if (!original->billType.isEmpty()) v.billType = original->billType;
            if (original->stateId > 0) v.stateId = original->stateId;
        }
    }
    return true;
}

bool returnClaimsInputTax(const db::Database& db, const StockDocument& v)
{
    if (const std::optional<PartyBill> b = partyBill(db, v.ledgerId, v.retInvNo, PurchaseReturn)) {
        const auto r = db.rows(QStringLiteral("SELECT TaxType, PARTYGSTIN, BillType FROM tblPurchase WHERE InvId = ?"),
                               {b->invId});
        if (!r.empty())
            return gst::claimsInputTax(db::toText(r[0][0]), db::toText(r[0][1]), db::toText(r[0][2]));
    }
    return gst::claimsInputTax(taxModeTexts().value(v.taxMode), v.partyGstin, v.billType);
}

} // namespace stock
