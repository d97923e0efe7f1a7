#pragma once
// Bills made from a sales order's open lines or from a customer's delivery
// notes: the lists the window offers, and the lines they turn into.

#include "core/db/Database.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesLineTable.h"

#include <QDate>
#include <QVector>

namespace sales {

struct OrderEntry { qint64 id = 0; QString invNo; };
// Sales orders with at least one line whose balance is above 0.
QVector<OrderEntry> openOrders(const db::Database& db);
// Whether the sales order still has a line whose balance is above 0.
bool orderIsOpen(const db::Database& db, qint64 orderId);

struct OrderHeader {
    bool found = false;
    int mop = 0;                    // 0 Cash, 1 Credit
    qint64 ledgerId = 0, salesManId = 0;
    QString partyName, address;     // the ledger's name; its address, a line break and its DLNos
};
OrderHeader readOrderHeader(const db::Database& db, qint64 orderId);

// The order's lines with a balance, one grid line each below the heading row
// (the grid is emptied first): balance quantity, item, tax percentages by the
// tax mode and place of supply, and the first batch the item offers on the
// working date (soonest expiry with stock), whose rates the line takes.
// Returns the number of lines.
int loadOrderLines(const db::Database& db, qint64 orderId, TaxMode mode, int stateCode, int companyStateCode,
                   const QDate& workingDate, LineTable& lines, const CalcSettings& settings);

// A customer's delivery notes not yet billed, oldest first.
QVector<DeliveryNoteEntry> openDeliveryNotes(const db::Database& db, qint64 ledgerId);

// The lines of the ticked notes, ordered by item code (the grid is emptied
// first). Returns the number of lines; a bill made so posts no stock.
int loadDeliveryNoteLines(const db::Database& db, const QVector<qint64>& noteIds, LineTable& lines,
                          const CalcSettings& settings);

// What a bill drawing on a delivery note checks at its save: the stamp of the
// stored note (empty when there is none); an order's is posting::orderStamp.
QString deliveryNoteStamp(const db::Database& db, qint64 noteId);

} // namespace sales
