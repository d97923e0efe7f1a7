#pragma once
// A sales return against the bills it takes goods back from: the bill the
// user names must be one of the party's; each line is credited no more a unit
// than that bill (or the party's latest bill of the batch) charged, at its
// tax; and per bill line (item and batch) what all the party's returns take
// back never exceeds what was sold, the free goods crediting nothing. The
// return then carries the original bill's number, date and amount.

#include "core/db/Database.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalStore.h"

#include <QDate>
#include <optional>

namespace stock {

// The party's bill of that number (the latest when the number was used twice);
// nullopt when the party has no bill, not cancelled, of that number.
struct PartyBill {
    qint64 invId = 0;
    QString invNo;
    QDate invDate;
    double billAmount = 0;
};
std::optional<PartyBill> partyBill(const db::Database& db, qint64 ledgerId, const QString& billNo);

// Inside a sales return's save, after its own lock and after the stored
// voucher `vchId` (0: a new one) gave back its lines: the bills drawn on are
// locked and read again, the lines checked against them. Fills the voucher's
// bill number, date and amount from the original bill (named, or the one
// bill all its lines came from). False with out set (the line and box named)
// when refused.
bool checkReturnAgainstBills(const db::Database& db, Voucher& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out);

} // namespace stock
