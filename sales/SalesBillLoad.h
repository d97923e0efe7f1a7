#pragma once
// Opening a stored sales bill: its header as the window shows it, its lines
// into the line grid, its sales order and its delivery notes. Lines whose item
// or manufacturer row is missing are shown too, so that a re-save keeps them.

#include "core/db/Database.h"
#include "sales/SalesBill.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesLineTable.h"

#include <QVector>
#include <vector>

namespace sales {

struct DeliveryNoteEntry { qint64 id = 0; QString text; };   // "17 - 5 / 3 / 2019"

struct LoadedBill {
    bool found = false;
    SalesBillHeader h;              // vchType is the bill's own kind
    bool cancelled = false;
    bool hasSalesMan = false, hasPriceList = false, hasCashDisc = false, hasCashDiscPer = false;
    QString dlNos, phone;           // from the party's ledger row
    QString orderNo;                // the order's number when the bill came from one
    QVector<DeliveryNoteEntry> notes;   // the bill's delivery notes, all ticked
    // The boxes as the window shows the stored figures ("" for one never stored).
    QString discPerText, discountText, cashDiscPerText, cashDiscText, otherExpText, roundOffText, creditNoteText;
    QString netAmtText, balanceText, taxableText, nonTaxableText, taxAmountText, cessOnTaxText, cessCaptionText,
        floodCessText;
    // The bill's line rows as stored (every column, in line order), read with
    // the header: its stamp is taken from them and its lines shown from them.
    std::vector<db::Row> lineRows;
};

// Reads the bill with internal id refID: first as a bill of `kind`, else of any
// kind. Throws db::DbError.
LoadedBill loadBillHeader(const db::Database& db, const QString& kind, qint64 refID,
                          const CalcSettings& settings);
// Puts the stored lines below the heading row of `lines` (which keeps one empty
// entry row at the end): the line rows given (LoadedBill::lineRows), else
// those read. Returns the number of lines. Throws db::DbError.
int loadBillLines(const db::Database& db, qint64 refID, LineTable& lines, const CalcSettings& settings,
                  const std::vector<db::Row>* lineRows = nullptr);
// A stored bill shows what it holds. `lines` and `boxes` are its lines as
// put there by loadBillLines and worked out by CalcAmounts; where that comes
// to other rates or figures than the bill holds (a rounding of an earlier
// release, a line taxed otherwise when it was saved), each line takes its
// stored rates, taxable value, taxes and amount again and the totals are
// the stored ones, until the user changes the bill. True when anything was
// put back.
bool keepStoredFigures(const LoadedBill& b, LineTable& lines, BillBoxes& boxes, const CalcSettings& settings);
// A whole bill: header and lines, recomputed as the window shows it.
LoadedBill loadBill(const db::Database& db, const QString& kind, qint64 refID, LineTable& lines,
                    const CalcSettings& settings);

// Delivery notes by id, oldest first ("number - d / m / yyyy").
QVector<DeliveryNoteEntry> deliveryNotesById(const db::Database& db, const QVector<qint64>& ids);

// The grid's date form "dd/MMM/yy" ("" for an invalid date).
QString gridDate(const QDate& d);

} // namespace sales
