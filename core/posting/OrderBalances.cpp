#include "core/posting/OrderBalances.h"

#include "core/document/Figures.h"

#include <algorithm>
#include <map>

namespace posting {

namespace {

// A balance as a stored quantity: to the quantity's own decimals, so that
// 0.9 - 0.2 - 0.7 given back is 0.9 again, not 0.8999999999999999.
double quantity(double q) { return document::quantityOf(q); }

struct Taken { qint64 slNo, item; double qty; };

std::vector<Taken> move(const db::Database& db, qint64 orderId,
                        const std::vector<std::pair<qint64, double>>& quantities, int sign)
{
    std::vector<Taken> takes;
    struct OrderLine { qint64 slNo; double qty, bal, orig; };
    std::map<qint64, std::vector<OrderLine>> byItem;
    for (const auto& r : db.rows("SELECT SlNo, ItemId, Qty, BalQty FROM tblOrderItem WHERE InvID = ? "
                                 "ORDER BY SlNo",
                                 {orderId})) {
        const double bal = db::toDouble(r[3]);
        byItem[db::toInt(r[1])].push_back({db::toInt(r[0]), db::toDouble(r[2]), bal, bal});
    }
    for (const auto& [item, qty] : quantities) {
        auto it = byItem.find(item);
        if (it == byItem.end() || qty <= 0) continue;
        double left = qty;
        auto& lines = it->second;
        if (sign < 0) {
            for (OrderLine& ol : lines) {
                if (left <= 0) break;
                const double take = quantity(std::min(left, std::max(0.0, ol.bal)));
                ol.bal = quantity(ol.bal - take);
                left = quantity(left - take);
                if (take > 0) takes.push_back({ol.slNo, item, take});
            }
        } else {
            for (auto r = lines.rbegin(); r != lines.rend() && left > 0; ++r) {
                const double room = std::max(0.0, quantity(r->qty - r->bal));
                const double give = std::min(left, room);
                r->bal = quantity(r->bal + give);
                left = quantity(left - give);
            }
        }
    }
    for (const auto& [item, lines] : byItem)
        for (const OrderLine& ol : lines)
            if (ol.bal != ol.orig)
                db.exec("UPDATE tblOrderItem SET BalQty = ? WHERE InvID = ? AND SlNo = ? AND ItemId = ?",
                        {ol.bal, orderId, ol.slNo, item});
    return takes;
}

} // namespace

void moveOrderBalances(const db::Database& db, qint64 orderId,
                       const std::vector<std::pair<qint64, double>>& quantities, int sign)
{
    move(db, orderId, quantities, sign);
}

void takeFromOrder(const db::Database& db, const QString& billKind, qint64 billId, qint64 orderId,
                   const std::vector<std::pair<qint64, double>>& quantities)
{
    db.exec("DELETE FROM tblOrderTaken WHERE BillKind = ? AND BillId = ?", {billKind, billId});
    std::vector<Taken> takes = move(db, orderId, quantities, -1);
    // A bill that found nothing open is recorded too (line 0, nothing taken).
    if (takes.empty()) takes.push_back({0, 0, 0});
    for (const Taken& t : takes)
        db.exec("INSERT INTO tblOrderTaken (BillKind, BillId, OrderId, SlNo, ItemId, Qty) VALUES (?, ?, ?, ?, ?, ?)",
                {billKind, billId, orderId, t.slNo, t.item, t.qty});
}

void giveBackToOrder(const db::Database& db, const QString& billKind, qint64 billId, qint64 orderId,
                     const std::vector<std::pair<qint64, double>>& quantities)
{
    const auto rows = db.rows("SELECT SlNo, ItemId, Qty FROM tblOrderTaken WHERE BillKind = ? AND BillId = ? "
                              "AND OrderId = ? ORDER BY SlNo",
                              {billKind, billId, orderId});
    if (rows.empty()) {   // stored before takes were recorded
        move(db, orderId, quantities, +1);
        return;
    }
    // Each line's balance summed here in the quantity's decimals, never above
    // its ordered quantity.
    std::map<std::pair<qint64, qint64>, std::pair<double, double>> lines;   // (SlNo, ItemId) -> (Qty, BalQty)
    for (const auto& l : db.rows("SELECT SlNo, ItemId, Qty, BalQty FROM tblOrderItem WHERE InvID = ?", {orderId}))
        lines[{db::toInt(l[0]), db::toInt(l[1])}] = {db::toDouble(l[2]), db::toDouble(l[3])};
    for (const auto& r : rows) {
        auto it = lines.find({db::toInt(r[0]), db::toInt(r[1])});
        if (it == lines.end()) continue;
        auto& [ordered, balance] = it->second;
        const double now = std::min(ordered, quantity(balance + db::toDouble(r[2])));
        if (now == balance) continue;
        balance = now;
        db.exec("UPDATE tblOrderItem SET BalQty = ? WHERE InvID = ? AND SlNo = ? AND ItemId = ?",
                {now, orderId, it->first.first, it->first.second});
    }
    db.exec("DELETE FROM tblOrderTaken WHERE BillKind = ? AND BillId = ?", {billKind, billId});
}

} // namespace posting
