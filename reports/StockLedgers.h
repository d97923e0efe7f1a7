#pragma once
// Following an item through its stock movements, called as Filter.h describes.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// One item's (or one batch's) movements of a period with the party and the
// document behind each, a running balance from the balance brought forward,
// and the closing balance. Each movement row carries its document's id as
// row data, so that the window opens the document on a double-click.
struct ProductLedgerArgs {
    QDate from{}, to{};
    qint64 item = 0;
    QString batch{};            // blank: every batch
    QString productName{};
    QString displayType{};
};
void ProductLedger(ReportState& s, const ProductLedgerArgs& a);

// The purchase bills and then the live sales bills of a period that carry
// the item (or the batch): one row per bill and batch with its quantity and
// free goods. Takes the arguments of the product ledger.
void ShowItemBatch(ReportState& s, const ProductLedgerArgs& a);

} // namespace reports

namespace reports {

// Items whose stock is below (re-order) or above (excess) what the average
// daily sale of the period needs for the number of days the user enters.
struct ReOrderArgs {
    QDate from{}, to{};
    bool reorder = true;        // false: excess stock
};
void ReOrderStockReport(ReportState& s, const ReOrderArgs& a);

} // namespace reports
