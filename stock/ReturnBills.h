#pragma once
// A return against the bills it takes goods back from (a sales return
// against the customer's sales bills, a purchase return against the
// supplier's purchase bills): the bill the user names must be one of the
// party's; each line is priced no higher a unit than that bill (or the
// party's latest bill of the batch) charged, at its tax; and per bill line
// (item and batch) what all the party's returns take back never exceeds what
// was sold, the free goods crediting nothing. The return then carries the
// original bill's number, date and amount.

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <optional>

namespace stock {

// Where the bills a return of a kind draws on are stored.
struct ReturnSide {
    QString bills, lines;    // header and line tables
    QString amount;          // the bill amount column of the header
    QString taxable;         // the taxable value column of a line
    QString cessPer;         // a line's cess % as SQL (alias si); empty: not stored
    QString floodCessPer;    // a line's flood cess % as SQL (alias si); empty: not stored
    QString lockKind;        // the bills' document lock
    QString kept;            // the bills a return may draw on, as SQL (alias s)
    QStringList returnKinds; // the kinds the returns are stored under
    static const ReturnSide& of(int mode);   // PurchaseReturn, else the sales side
};

// The party's bill of that number (the latest when the number was used twice);
// nullopt when the party has no bill, not cancelled, of that number. `mode`
// picks purchase bills for a purchase return, else sales bills.
struct PartyBill {
    qint64 invId = 0;
    QString invNo;
    QDate invDate;
    double billAmount = 0;
    QString billType;        // what decides the note's GSTR-1 table, place and rate
    qint64 stateId = 0;
};
std::optional<PartyBill> partyBill(const db::Database& db, qint64 ledgerId, const QString& billNo,
                                   int mode = SalesReturn);

// The line of the latest bill of that batch to (or from) the party, or of the
// bill named by its number (billedLine for either side; a cess % the bills do
// not store reads -1).
std::optional<BilledLine> returnedFromLine(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                           const QString& batch, const QString& billNo = {});

// Inside a return's save, right after its own lock (or new id) and before
// it takes back its stock or touches any row: the document locks of the bills
// it draws on (the one named, else each line's latest bill of its batch), in
// ascending order, as a change of those bills takes them.
void lockReturnedBills(const db::Database& db, const StockDocument& v);

// Inside a return's save, after its own lock and after the stored
// voucher `vchId` (0: a new one) gave back its lines: the bills drawn on are
// locked and read again, the lines checked against them. Fills the voucher's
// bill number, date and amount from the original bill (named, or the one
// bill all its lines came from), and a sales return's bill type and place of
// supply: a note is reported as its invoice was. False with out set (the line
// and box named) when refused.
bool checkReturnAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out);

// Whether a purchase return gives back input tax: as the bill it draws on
// (v.retInvNo, filled by checkReturnAgainstBills) claimed it, whatever the
// return's own GSTIN box holds; by the return's own figures where no bill is
// known.
bool returnClaimsInputTax(const db::Database& db, const StockDocument& v);

} // namespace stock
