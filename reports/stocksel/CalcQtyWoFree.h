#pragma once
// An item's stock over a period with paid and free quantities apart: one row
// per item with stock history (ItemCode, ItemName, OPQTY, OpFree, QtyInwards,
// FreeInwards, QtyOutwards, FreeOutwards, BalanceqTY, BalFree, PRate, SRate,
// MRP). Movements are netted per item, voucher type and day first; a day's net
// of one voucher type counts as inward when above 0 and as outward when below
// 0, the free quantity by its own sign. A sum over no rows is NULL.
//
// One statement with the period bound: nothing is created in the database,
// so two workstations asking for two periods each get their own.

#include "core/db/Dialect.h"
#include "reports/Filter.h"

#include <QDate>

namespace reports::stocksel {

// mnfId 0: every manufacturer. Rows ordered by item code.
Query CalcQTYWOFREE(const db::Dialect& d, const QDate& FromDate, const QDate& Todate, qint64 mnfId = 0);

} // namespace reports::stocksel
