#pragma once
// The lines of a period's delivery notes or receipt notes summed by item,
// batch and expiry. Called as Filter.h describes.

#include "reports/Filter.h"
#include "reportwindow/ReportState.h"

#include <QDate>
#include <QString>

namespace reports {

using reportwindow::ReportState;

// Quantities and free goods in and out, the average purchase rate and the
// value per item, batch and expiry, with a total row. Each row carries
// "OpenHistory" and the item's id in its hidden first columns.
struct NoteSummaryArgs {
    QDate from{}, to{};
    QString criteria{};         // the head of the caption
    bool receiptNotes = false;  // false: delivery notes
    qint64 item = -1;           // -1: every item
};
void DeliveryNoteItemSummary(ReportState& s, const NoteSummaryArgs& a);

} // namespace reports
