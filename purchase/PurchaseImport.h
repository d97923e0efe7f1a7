#pragma once
// Writing a supplier's invoice, as read into the import grid, as a purchase
// bill. The bill goes through the purchase save itself (its checks, its one
// transaction, stock in, the items' last rates and the ledger postings), so an
// imported bill books exactly as the same bill keyed in the purchase window.
// Every line's item must be known first: the first unknown one stops the
// import before anything is written.

#include "core/db/Database.h"
#include "purchase/InvoiceReading.h"
#include "purchase/PurchaseCalc.h"

namespace purchase {

struct ImportChoice {
    QString vchType = QStringLiteral("Purchase");   // the voucher-type list's text
    qint64 vchTypeId = 0;
    qint64 costCentreId = 1;
};

struct ImportResult {
    enum Status { Imported, NothingToImport, AlreadyImported, UnknownItem, Refused };
    Status status = Refused;
    int line = -1;              // UnknownItem: the line's index in the grid lines
    QString itemName, itemCode; // UnknownItem: the line's texts
    qint64 invId = 0;           // Imported: the new bill
};

class PurchaseImporter {
public:
    PurchaseImporter(const db::Database& db, CalcSettings settings) : m_db(db), m_settings(settings) {}

    // Imports the lines not yet marked (column Dummy "0") with the header.
    // On success every line is marked "1". A refusal has shown its message;
    // an unknown item shows none (the caller opens the item master).
    ImportResult run(const InvoiceHeader& header, ImportLines& lines, const ImportChoice& choice);
    // The same for lines given as lists of texts.
    ImportResult run(const InvoiceHeader& header, std::vector<QStringList>& lines, const ImportChoice& choice);

private:
    db::Database m_db;
    CalcSettings m_settings;
};

// The general supplier a bill from an unknown supplier is booked to, and the
// state of a supplier whose state is not found.
inline constexpr qint64 kUnknownSupplierLedger = 100;
inline constexpr int kDefaultStateId = 32;
// The largest difference between the invoice's own total and the bill that
// the import books as round-off without asking.
inline constexpr double kImportRoundOff = 0.5;

} // namespace purchase
