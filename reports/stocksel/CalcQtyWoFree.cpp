/*
 * Builds one SELECT in two stages: the inner g nets the stock history per item, voucher type and
 * day, and the outer sums sort those nets into opening, inward, outward and balance by date and
 * sign. CalcQTYWOFREE only composes the text and its bound values; running it is left to the
 * caller.
 */
#include "reports/stocksel/CalcQtyWoFree.h"

namespace reports::stocksel {

Query CalcQTYWOFREE(const db::Dialect& d, const QDate& FromDate, const QDate& Todate, qint64 mnfId)
{
    const QString p = d.dateParam();
    const QString inPeriod = "g.VchDate BETWEEN " + p + " AND " + p;
    Query q;
    // Free units are taken out of the total, so 12 in with 2 of them free nets to qty 10 and free
    // 2. The values follow the placeholders' order: two for the opening, four pairs for the
    // movements, two for the balance.
    q.add("WITH g AS (SELECT h.VchDate, h.VchType, h.ItemID, "
          "SUM((COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) - (COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0))) "
          "AS qty, SUM(COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)) AS free "
          "FROM tblStockHistory h GROUP BY h.VchType, h.ItemID, h.VchDate) "
          "SELECT i.ItemCode AS \"ItemCode\", i.ItemName AS \"ItemName\", "
          "SUM(CASE WHEN g.VchDate < " + p + " THEN g.qty END) AS \"OPQTY\", "
          "SUM(CASE WHEN g.VchDate < " + p + " THEN g.free END) AS \"OpFree\", "
          "SUM(CASE WHEN g.qty > 0 AND " + inPeriod + " THEN g.qty END) AS \"QtyInwards\", "
          "SUM(CASE WHEN g.free > 0 AND " + inPeriod + " THEN g.free END) AS \"FreeInwards\", "
          "SUM(CASE WHEN g.qty < 0 AND " + inPeriod + " THEN g.qty END) AS \"QtyOutwards\", "
          "SUM(CASE WHEN g.free < 0 AND " + inPeriod + " THEN g.free END) AS \"FreeOutwards\", "
          "SUM(CASE WHEN g.VchDate <= " + p + " THEN g.qty END) AS \"BalanceqTY\", "
          "SUM(CASE WHEN g.VchDate <= " + p + " THEN g.free END) AS \"BalFree\", "
          "i.PRate AS \"PRate\", i.SRate AS \"SRate\", i.MRP AS \"MRP\" "
          "FROM g INNER JOIN tblItemMaster i ON i.ItemID = g.ItemID WHERE 1 = 1",
          {FromDate, FromDate, FromDate, Todate, FromDate, Todate, FromDate, Todate, FromDate, Todate, Todate, Todate});
    if (mnfId != 0) q.add(" AND i.MnfID = ?", {mnfId});
    q.add(" GROUP BY i.ItemID, i.ItemCode, i.ItemName, i.PRate, i.SRate, i.MRP ORDER BY i.ItemCode, i.ItemID");
    return q;
}

} // namespace reports::stocksel
