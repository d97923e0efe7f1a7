#pragma once
// The stock registers with free quantities, called as Filter.h describes.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// Every active item of every manufacturer (or of one) with its opening
// stock, purchases, returns, sales, adjustments, closing stock and values;
// a subtotal per manufacturer and a grand total, or one line per
// manufacturer when condensed.
struct StockValueArgs {
    QDate from{}, to{};
    qint64 manufacturer = -1;   // below 0: every manufacturer
    bool condensed = false;
    QString displayType{};
    qint64 category = 0;        // above 0: only items of this category
    QString categoryName{};     // shown in the caption; "<ALL>" counts as empty
};
void StockValueQtyFree(ReportState& s, const StockValueArgs& a);

// The same register grouped by the marketing company named on each item,
// without the free-goods value and the 30-day columns. A null and an empty
// marketing name are one group.
struct MarketedByArgs {
    QDate from{}, to{};
    QString marketing{};        // blank: every marketing name
    bool condensed = false;
    QString displayType{};
    qint64 category = 0;        // above 0: only items of this category
    QString categoryName{};     // shown in the caption; "<ALL>" counts as empty
};
void StockValueQtyFreeMarketedBy(ReportState& s, const MarketedByArgs& a);

// Per category: opening stock, purchases and sales with their free goods,
// other movements in and out, closing stock and the stock's values at sales
// and purchase rates; a TOTAL per category and a grand TOTAL.
struct CategoryStockArgs {
    QDate from{}, to{};
    qint64 category = -1;       // below 0: every category
    bool condensed = false;     // item rows hidden
    QString displayType{};
};
void StockValueQtyFreeCategory(ReportState& s, const CategoryStockArgs& a);

} // namespace reports
