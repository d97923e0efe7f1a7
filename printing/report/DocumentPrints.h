#pragma once
// The documents printed through printed reports, as their windows open them:
// stock vouchers and physical stock, orders and the order form, debit and
// credit notes, receipts and payments, and the item's purchase price list.
// Each reads the document as saved; false with *error (nothing opened) when
// its rows cannot be read.

#include "printing/report/ReportRequest.h"

namespace printing::report {

// The design a stock voucher kind prints on: "Purchase Return" rptExpiredStock,
// "Sales Return" rptReturns, any other kind (receipt and delivery notes) rptPurchaseBill.
QString stockJournalDesign(const QString& kind);
// The stock journal's print: heading = the kind; other expense, other discount and
// tax hide their caption and value when they are 0.
ReportRequest stockJournalRequest(db::Database& db, qint64 vchId, const QString& kind);
bool printStockJournal(db::Database& db, qint64 vchId, const QString& kind, QString* error = nullptr);
// The physical-stock window's print (rptPhysicalStock, heading "Physical
// Stock"): each line's stock on hand at save, the count, their difference
// and the count's value at the purchase rate, as the voucher stored them.
ReportRequest physicalStockRequest(qint64 vchId);

// An order: rptOrders with the order's kind looked up without blanks.
ReportRequest orderRequest(qint64 invId, const QString& kind);
// The blank order form: every manufacturer with its active items.
ReportRequest orderFormRequest();
// A debit or credit note: heading "DEBIT NOTE" / "CREDIT NOTE", the window's detail text.
ReportRequest creditNoteRequest(qint64 vchId, const QString& kind, const QString& detail);
// A receipt or payment: the heading and the composed text.
ReportRequest receiptPaymentRequest(const QString& heading, const QString& description);
// The outstanding statement of the delay-days kinds: per ledger of the open bills
// (tblOutStandingForReport, the rows of `station`) delayed more than `days`,
// its bills under it.
ReportRequest outstandingRequest(double days, const QString& heading, const QString& station);
// The item picker's F12: the item's purchases by supplier.
ReportRequest purchasePriceListRequest(qint64 itemId, const QString& itemText);

// Registers "rptPurchasePriceList" (item id in refId, item text in caption) and
// the other designs under their names with the shell's window registry.
void registerWindows();

} // namespace printing::report
