/*
 * Holds the lists of document kinds and turns a list into placeholders, so that a report can put
 * marks() in its SQL and bind the same list in the same order. The lists are built on first use
 * and shared by reference.
 */
#include "reports/StockKinds.h"

namespace reports::kinds {

const db::Params& sales()
{
    static const db::Params k{QStringLiteral("Sales"), QStringLiteral("PettySales"), QStringLiteral("SalesCash"),
                              QStringLiteral("SalesCredit")};
    return k;
}

const db::Params& salesReturn()
{
    static const db::Params k{QStringLiteral("Sales Return"), QStringLiteral("SalesReturn")};
    return k;
}

const db::Params& opening()
{
    static const db::Params k{QStringLiteral("Opening Stock"), QStringLiteral("OpeningStock")};
    return k;
}

const db::Params& purchase()
{
    static const db::Params k{QStringLiteral("Purchase")};
    return k;
}

const db::Params& purchaseReturn()
{
    static const db::Params k{QStringLiteral("Purchase Return")};
    return k;
}

db::Params named()
{
    return sales() + salesReturn() + opening() + purchase() + purchaseReturn();
}

// The recursion ends when no greater kind exists: the subselect then gives null, which stops the
// next step and is left out of the result. An empty ledger gives no rows.
QString ledgerKindsList()
{
    // n numbers the steps, which come in the kinds' own order.
    return QStringLiteral(
        "WITH RECURSIVE k(n, v) AS (SELECT 0, (SELECT VchType FROM tblStockHistory WHERE VchType IS NOT NULL "
        "ORDER BY VchType LIMIT 1) UNION ALL SELECT k.n + 1, (SELECT h.VchType FROM tblStockHistory h "
        "WHERE h.VchType > k.v ORDER BY h.VchType LIMIT 1) FROM k WHERE k.v IS NOT NULL) "
        "SELECT 0, v FROM k WHERE v IS NOT NULL ORDER BY n");
}

// Three kinds give "(?, ?, ?)".
QString marks(const db::Params& list)
{
    QStringList m;
    for (int k = 0; k < list.size(); ++k) m << QStringLiteral("?");
    return "(" + m.join(", ") + ")";
}

} // namespace reports::kinds
