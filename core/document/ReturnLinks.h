#pragma once
// The link between a bill and the returns drawn on it, kept from both ends.
//
// Each line of a sales or purchase return names the bill it takes its goods
// back from (tblStockJournalDetail.RetInvID: tblSales.InvId for a sales
// return, tblPurchase.InvId for a purchase return); the bill line is that
// bill's line of the return line's item and batch. The return checks its
// lines against those bill lines when it is saved (stock/ReturnBills); the
// bill checks its returns here when it is saved again, cancelled or deleted,
// under its own document lock, which a return's save takes as well.

#include "core/db/Database.h"

#include <QString>
#include <QStringList>

namespace document {

// Where the bills of one side are stored and how their returns are kept.
struct BillSide {
    QString lockKind;        // the bills' document lock ("Sales", "Purchase")
    QString bills, lines;    // header and line tables
    QString amount;          // the bill amount column of the header
    QString taxable;         // the taxable value column of a line
    QString cessPer;         // a line's cess % as SQL (alias si); empty: not stored
    QString floodCessPer;    // a line's flood cess % as SQL (alias si); empty: not stored
    QString kept;            // the bills a return may draw on, as SQL (alias s)
    QStringList returnKinds; // the kinds its returns are stored under
    QString returnName;      // how a message names one of its returns

    static const BillSide& sales();
    static const BillSide& purchase();
};

// Inside the save of a stored bill, after its rows were written again (its
// lock held): refuses the save (document::refuse, nothing stored) when a
// return drawn on it would take back more of a batch than the bill now
// holds (charged, with the free goods, or its value before tax), or when the
// bill moved to another party, took another number or a date after such a
// return. The message names the returns and what they took back.
void keepReturnsWithinBill(const db::Database& db, const BillSide& side, qint64 invId);

// Inside the delete or cancel of a bill, after its lock: refuses while a
// return is drawn on it, naming the returns. `doing` is "deleted" or
// "cancelled".
void refuseWhileReturned(const db::Database& db, const BillSide& side, qint64 invId, const QString& doing);

} // namespace document
