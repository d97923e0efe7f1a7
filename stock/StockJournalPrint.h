#pragma once
// Filling the bill print record from a stock voucher, for the text and the
// graphic printers.

#include "core/db/Database.h"
#include "printing/BillPrintRecord.h"
#include "stock/StockJournal.h"

namespace stock {

// What the window shows beside the voucher itself.
struct PrintTexts {
    QString caption;       // the window's caption (the kind)
    QString placeOfSale;   // the place of sale's text
    QString salesMan;      // the salesman's text
};

void FillPrintRecord(const db::Database& db, const Voucher& v, const PrintTexts& texts,
                     printing::BillPrintRecord& out);

// The printed report of a kind ("rptPurchaseBill", "rptReturns", "rptExpiredStock").
QString printedReportOf(int mode);
// The print name of a scheme for a kind: "FLEXI-PRINT-Purchase Return".
QString printName(const QString& scheme, const QString& kind);

} // namespace stock
