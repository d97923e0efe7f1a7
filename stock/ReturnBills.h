#pragma once
// A return against the bills it takes goods back from (a sales return
// against the customer's sales bills, a purchase return against the
// supplier's purchase bills): the bill the user names must be one of the
// party's; each line is held against one bill (stored with the line), is
// priced no higher a unit than that bill charged, at its tax, and is dated
// on or after it; and per bill line (the bill's item and batch) what all the
// party's returns take back never exceeds what was sold, the free goods
// crediting nothing. The return then carries the original bill's number,
// date and amount when its lines come from one bill. The bill's own end of
// the link is core/document/ReturnLinks.

#include "core/db/Database.h"
#include "core/document/ReturnLinks.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <optional>
#include <vector>

namespace stock {

// Where the bills a return of a kind draws on are stored: the purchase bills
// for a purchase return, else the sales bills.
using ReturnSide = document::BillSide;
const ReturnSide& returnSideOf(int mode);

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
// bill named by its number, or of the bill `invId` (billedLine for either
// side; a cess % the bills do not store reads -1).
std::optional<BilledLine> returnedFromLine(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                           const QString& batch, const QString& billNo = {}, qint64 invId = 0);

// A bill of the party that holds a batch, as a return line may take it back
// from: what is left to take back of it (charged and free goods, less what
// the party's other returns took back from that bill).
struct BatchBill {
    qint64 invId = 0;
    QString invNo;
    QDate invDate;
    double left = 0;
};
// The party's bills holding the batch, dated on or before `on`, latest
// first; the return `exceptVchId` (a stored one being changed) is not
// counted among the others.
std::vector<BatchBill> billsOfBatch(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                    const QString& batch, const QDate& on, qint64 exceptVchId = 0);

// Inside a return's save, right after its own lock (or new id) and before
// it takes back its stock or touches any row: the document locks of the bills
// it draws on (the one named, else the bill each line names and every bill of
// the party holding a batch of a line that names none), in ascending order,
// as a change of those bills takes them.
void lockReturnedBills(const db::Database& db, const StockDocument& v);

// Inside a return's save, after its own lock and after the stored
// voucher `vchId` (0: a new one) gave back its lines: the bills drawn on are
// locked and read again, the lines checked against them. Each line is held
// against one bill: the one named in Bill No, else the one the line names,
// else the one bill of the party that holds its batch with goods left to take
// back; where several could, the user chooses (refused, naming them). The
// line keeps its bill (retInvId) and takes its bill line's price a unit,
// rates, cess and flood cess, giving back its share of what that line
// charged in the returns' order (a price typed above the bill's is
// refused); the voucher takes its share of its bills' cash discount and
// round-off (billShare). A return is dated on or after each bill it draws
// on. Fills the voucher's bill number, date and amount from the
// original bill (named, or the one bill all its lines came from), and a sales
// return's bill type and place of supply: a note is reported as its invoice
// was. False with out set (the line and box named) when refused.
bool checkReturnAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out);

// Whether a purchase return gives back input tax: as the bill it draws on
// (v.retInvNo, filled by checkReturnAgainstBills) claimed it, whatever the
// return's own GSTIN box holds; by the return's own figures where no bill is
// known.
bool returnClaimsInputTax(const db::Database& db, const StockDocument& v);

} // namespace stock
