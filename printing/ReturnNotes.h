#pragma once
// What a GST credit or debit note (a sales or a purchase return) names beside
// its own figures: the invoices it goes against, each with its number and
// date, and the footer of a stored stock voucher.

#include "core/db/Database.h"
#include "printing/BillFooter.h"

#include <QDate>
#include <QList>
#include <QString>

namespace printing {

// "Original Invoice No : 12 dated 05/Aug/2024", or for several bills
// "Original Invoices : 12 dated 05/Aug/2024, 15 dated 07/Aug/2024": the
// sales bills (purchase: the purchase bills) `invIds` in that order; the
// bill number and date the note itself holds when no id names a bill; ""
// when there is none.
QString originalInvoiceText(const db::Database& db, bool purchase, const QList<qint64>& invIds,
                            const QString& noteBillNo = {}, const QDate& noteBillDate = {});

// The party's GSTIN as a document's paper names it: the one the document
// carries, "Unregistered" when it carries none (as a bill's print says).
QString partyGstinText(const QString& gstin);

// A stored stock voucher as its print takes it.
struct StoredStockVoucher {
    QString partyGstin;        // partyGstinText of the voucher's own
    QString originalInvoice;   // originalInvoiceText of a return; "" otherwise
    BillFooter footer;         // stockVoucherFooter of its lines and charges
    bool found = false;
};
StoredStockVoucher storedStockVoucher(const db::Database& db, qint64 vchId);

} // namespace printing
