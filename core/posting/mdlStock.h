#pragma once
// Stock posting: every movement of goods goes through UpdateStock, which keeps
// the batch row in tblStock up to date and writes the stock ledger
// (tblStockHistory). Quantity on hand is the sum of the saleable stock-ledger
// rows (view VwStockQty); the batch row's Qty moves with every line by its
// quantity and free goods together, as the line's stock-ledger row does, so it
// is the batch's stock-ledger balance.
//
// The routines run on the caller's connection inside the caller's transaction
// and never commit or roll back it themselves. New ids are the highest plus
// one, read under the id locks of tblStockHistory and then tblStock, which are
// held to the end of the caller's transaction. A document posts its stock
// lines before its ledger postings (mdlAccounts::PostVoucher), so that every
// workstation takes the locks in the same order.
//
// Document saves post all their lines at once through posting::DocumentPosting
// (core/posting/DocumentPosting.h), which writes the same rows in a few
// statements; UpdateStock serves single lines.

#include "core/db/Database.h"
#include <QDate>
#include <QString>

namespace mdlStock {

// One line of a document that moves stock. A caller fills it before each
// UpdateStock call; a successful call resets most fields (see UpdateStock), so
// one record can serve every line of a document.
struct StockLine {
    qint32 ItemID = 0;
    double Qty = 0;            // without free goods; the mode gives the direction
    double PRate = 0;
    double SRate = 0;
    double SRateWOTax = 0;     // 0: use SRate
    double PTR = 0;
    double MRP = 0;
    QString Batch;
    double Free = 0;
    QDate Expiry;              // moved to the last day of its month by the posting
    QDate MfgDate;
    QString Spare = QStringLiteral("0");
    qint32 RateInclusive = 0;
    qint32 blnNonSaleable = 0;
    qint32 SupplierID = 0;
    QString SupplierName;
    QString PurchInvNo;
    QString PurchDate;         // text, as the purchase gave it
};

// Modes of UpdateStock.
enum Mode : int {
    StockIn = 1,          // batch row raised, one stock-ledger row on the in side, item rates set
    StockOut = 2,         // batch row lowered, one stock-ledger row on the out side
    BatchIn = 3,          // batch row only, as StockIn
    BatchOut = 4,         // batch row only, as StockOut
    RemoveDocument = 5,   // every stock-ledger row of the document deleted
};

// Posts one line (modes 1 to 4) or removes a document's stock-ledger rows
// (mode 5). Returns true on success. Refuses, with a warning and without
// writing anything: a call outside a transaction, item 0 ("Item id missing")
// and a blank batch ("Batch") in modes 1 to 4, an unreadable vchDate in modes
// 1 and 2. The batch text is posted and looked up trimmed. A database
// error is shown once (warning) and false is returned; the statements already
// run stay in the caller's transaction, which the caller rolls back.
// After success the record is reset: ItemID, Qty, PRate, SRate, SRateWOTax,
// MRP, Free, blnNonSaleable, SupplierID to 0; Batch, PurchInvNo, PurchDate
// empty; Spare "0". PTR, Expiry (now a month end), MfgDate, RateInclusive and
// SupplierName keep their values.
bool UpdateStock(const QString& vchType, int mode, qint64 refID, const QString& adnlRefID,
                 StockLine& line, const QDate& vchDate, bool blnHistoryCleared);
// The same on a given connection (the company connection above).
bool UpdateStock(const db::Database& db, const QString& vchType, int mode, qint64 refID,
                 const QString& adnlRefID, StockLine& line, const QDate& vchDate,
                 bool blnHistoryCleared);

// Number of days of the month of the date; 0 for a date that cannot be read.
int DaysInMonth(const QDate& date);

// Repair: recomputes batch quantities (free goods included) and stock-ledger
// quantities from the purchase and sales bill lines, in one transaction of the company connection.
// Each bill line is matched to the stock-ledger rows of its own item, batch and
// line; estimates and cancelled bills, which move no stock, are left out, so
// that correct stock stays as it is.
void RebuildStockFromBills();

// Repair for batches whose sales rate was stored equal to the purchase rate:
// after a question, takes the item's sales rate into the batches, the
// purchase stock-ledger values and the purchase lines, in one transaction.
void UpdateStockSalesRates();

} // namespace mdlStock
