#include "core/posting/OrderBalances.h"

#include <algorithm>
#include <map>

namespace posting {

void moveOrderBalances(const db::Database& db, qint64 orderId,
                       const std::vector<std::pair<qint64, double>>& quantities, int sign)
{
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
                const double take = std::min(left, std::max(0.0, ol.bal));
                ol.bal -= take;
                left -= take;
            }
        } else {
            for (auto r = lines.rbegin(); r != lines.rend() && left > 0; ++r) {
                const double room = std::max(0.0, r->qty - r->bal);
                const double give = std::min(left, room);
                r->bal += give;
                left -= give;
            }
        }
    }
    for (const auto& [item, lines] : byItem)
        for (const OrderLine& ol : lines)
            if (ol.bal != ol.orig)
                db.exec("UPDATE tblOrderItem SET BalQty = ? WHERE InvID = ? AND SlNo = ? AND ItemId = ?",
                        {ol.bal, orderId, ol.slNo, item});
}

} // namespace posting
