#pragma once
// Non-moving stock: items in stock that had no sales movement in a period,
// each with its batches in hand. Called as Filter.h describes.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// An item is non-moving when its whole stock is above 0 and no sales bill of
// any sales kind and no sales return of the period carries it.
struct NonMovingArgs {
    QDate from{}, to{};
    QString displayType{};      // also the caption
    qint64 manufacturer = 0;    // FillNon_Moving: the one manufacturer; else 0 or less: every one
    // FillNon_MovingFilterPdate only:
    QDate purchaseFrom{}, purchaseTo{};   // the batches' purchase dates, both days included
    QString categoryName{};     // "<ALL>" or blank: every category
};

// One manufacturer's non-moving items with the purchase bill of each batch
// and the days since it was bought; batches bought after the period are left out.
void FillNon_Moving(ReportState& s, const NonMovingArgs& a);
// Every manufacturer or one, every category or one, keeping only the
// batches bought within the purchase-date range.
void FillNon_MovingFilterPdate(ReportState& s, const NonMovingArgs& a);

} // namespace reports
