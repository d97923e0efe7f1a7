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

QString marks(const db::Params& list)
{
    QStringList m;
    for (int k = 0; k < list.size(); ++k) m << QStringLiteral("?");
    return "(" + m.join(", ") + ")";
}

} // namespace reports::kinds
