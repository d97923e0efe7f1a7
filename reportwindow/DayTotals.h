#pragma once
// Period balances of the ledgers, read from the day totals that the triggers
// on tblVoucher keep (tblLedgerDayTotal): one row per ledger, not pending.

#include "core/db/Database.h"
#include "core/db/Dialect.h"

namespace reportwindow {

// "(SELECT LID, SUM(AmountD) AS D, SUM(AmountC) AS C FROM tblLedgerDayTotal
// WHERE Optional = 0 AND TrDate BETWEEN ? AND ? GROUP BY LID)": binds from, to.
inline QString periodTotals(const db::Database& db)
{
    const QString d = db.dialect().dateParam();
    return "(SELECT LID, SUM(AmountD) AS D, SUM(AmountC) AS C FROM tblLedgerDayTotal WHERE Optional = 0 "
           "AND TrDate BETWEEN " + d + " AND " + d + " GROUP BY LID)";
}
// The same up to a date (opening balances included): binds to.
inline QString totalsUpTo(const db::Database& db)
{
    return "(SELECT LID, SUM(AmountD) AS D, SUM(AmountC) AS C FROM tblLedgerDayTotal WHERE Optional = 0 "
           "AND TrDate <= " + db.dialect().dateParam() + " GROUP BY LID)";
}

} // namespace reportwindow
