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
#include "core/document/LineTax.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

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
    bool returnsKeepBillType = false;   // a return is filed as its bill's type (export, SEZ) was
    bool claimsInputTax = false;        // the bills' GST may be claimed back as input tax

    static const BillSide& sales();
    static const BillSide& purchase();
};

// The particulars a return keeps of the bill it takes goods back from, as
// either end stores them: the bill's own, or what the return was made with.
struct LinkHead {
    qint64 party = 0;
    QString number;     // the bill's number (a return: the number it names; empty: none named)
    QDate date;
    QString taxMode;    // as stored ("GST", "<None>", "KGST (Intra)" ...)
    QString billType;   // the bill's type; a return of a side that keeps none: empty
    QString gstin;      // the party's registration the supply was made to (or from)
};

// One line's goods and taxes: a bill line, or a return line with what it
// gives back. A flood cess (or cess) rate below 0: not stored by that side.
struct LinkLine {
    qint64 itemId = 0;
    QString batch, item;
    double charged = 0, free = 0, taxable = 0;
    TaxRates rates;
    TaxAmounts tax;
};

// The rules a return keeps against the bill it draws on, each one broken
// naming what the bill holds and what the return was made with.
enum class LinkRule { Party, Number, Date, TaxMode, BillKind, Registration, InputTax, Rates };
struct LinkBreach {
    LinkRule rule;
    QString billHas, returnHas;   // as a message shows them
    QString batch, item;          // Rates: the batch (and its item) the rates differ on
};

// The one list of rules, for a bill's particulars and lines and those of a
// return (its lines drawn on that bill only): every breach, in the order
// above. A return's line keeps the party, the bill's number and a date on or
// after the bill's, the tax mode, the kind of supply (export with or without
// payment, SEZ: where the side keeps it), the party's registration (and for
// purchases the claim of input tax), and each tax rate and head, cess and
// flood cess of a bill line of its batch.
std::vector<LinkBreach> linkBreaches(const BillSide& side, const LinkHead& bill, const std::vector<LinkLine>& billLines,
                                     const LinkHead& drawn, const std::vector<LinkLine>& drawnLines);

// What the bill `invId` of the side holds now: its particulars and lines
// (nullopt head when the bill is not stored).
struct StoredBillLink {
    bool found = false;
    bool cancelled = false;
    double amount = 0;   // its Bill Amount
    LinkHead head;
    std::vector<LinkLine> lines;
};
StoredBillLink readBillLink(const db::Database& db, const BillSide& side, qint64 invId);

// A tax mode as the rules compare it ("GST", "<NONE>", "VAT", "KGST", "CST";
// empty where none was stored, which the rules do not compare).
QString taxModeKey(const QString& stored);

// What a return line of `qty` charged and `free` goods gives back of the bill
// line `source`, when returns took back `priorQty` and `priorFree` of it
// before: its share of the bill line's taxable value and of each tax, worked
// out so that the returns of every unit give back exactly what the line
// charged, to the paisa. The free goods bear a share of the tax only when the
// bill line taxed them.
struct ReturnedShare {
    double taxable = 0;
    TaxAmounts tax;
};
ReturnedShare returnedShare(const LinkLine& source, double priorQty, double priorFree, double qty, double free,
                            int decimals = 2);
// Whether the bill line taxed its free goods (its taxes were worked out on
// the value of the charged and the free goods together).
bool taxedFreeGoods(const LinkLine& source, int decimals = 2);

// Adds a line's goods, value and taxes to a sum (its rates stay).
void addTo(LinkLine& sum, const LinkLine& l);

// One return drawn on a bill: its particulars and its lines that name the
// bill, with what they gave back.
struct BillReturn {
    qint64 vchId = 0;
    QString no;
    LinkHead head;                 // its party, the bill number it names, its date ...
    std::vector<LinkLine> lines;   // its lines drawn on the bill
    // What it credited beyond its lines and charges (its share of the bill's
    // cash discount and round-off), where it draws on this bill alone.
    std::optional<double> beyondLines;
    QString name(const BillSide& side) const;
};

// A bill and the returns drawn on it, read once (under the bill's lock)
// and asked by the return being saved and by the bill saved again. The
// returns come in the order they were made (date, then number): each gives
// back its share of what a bill line charged for its units, the share of
// everything returned up to and with it less the share of what came back
// before it, so that saving one again changes nothing and all the units give
// back all the line charged; the last of them gives back what is left.
class BillReturns {
public:
    StoredBillLink bill;
    std::vector<BillReturn> returns;   // in their order

    // Where a return stands in the order: its date and id (0: a new one,
    // after every return of its date).
    struct Place {
        QDate date;
        qint64 vchId = 0;
    };

    // The bill's lines of a batch as one line (goods, value and taxes
    // together, at the rates of the first); nullopt when it holds none.
    std::optional<LinkLine> line(qint64 itemId, const QString& batch) const;
    // What the returns took back of a batch (charged, free goods, value and
    // taxes): all of them, or those before `at` in the order.
    LinkLine taken(qint64 itemId, const QString& batch) const;
    LinkLine takenBefore(qint64 itemId, const QString& batch, const Place& at) const;
    // What is left of a batch to take back (with the free goods).
    double left(qint64 itemId, const QString& batch) const;

    // The share of a return at `at` of `qty` charged and `free` goods of a
    // batch, `alsoBefore` of it already taken by that return's earlier
    // lines; nullopt when the bill holds none of the batch. When every unit
    // of the batch is back with it, it gives back what the others left.
    std::optional<ReturnedShare> share(qint64 itemId, const QString& batch, const Place& at, double qty, double free,
                                       const LinkLine& alsoBefore = {}, int decimals = 2) const;

    // What the bill charged beyond its lines' value and tax (its cash
    // discount taken off, its round-off and other expense added): 0 where
    // its lines kept no tax amounts (written by an older program).
    double beyondLines(int decimals = 2) const;
    // The share of that of a return at `at` whose lines give back `value`
    // (their value and tax) of the bill: in the returns' order by what their
    // lines gave back, so that returns of every unit give back the bill's
    // Bill Amount; the one that brings the last of it back gives back what
    // the others left.
    double beyondLinesShare(const Place& at, double value, int decimals = 2) const;

    // The returns' names, joined.
    QString namesOf(const std::vector<size_t>& which, const BillSide& side) const;

private:
    bool isBefore(const BillReturn& r, const Place& at) const;
};

// The bill `invId` of the side and the returns drawn on it; `exceptVchId`
// (a return being saved again) left out. A bill not stored: bill.found false.
BillReturns readBillReturns(const db::Database& db, const BillSide& side, qint64 invId, qint64 exceptVchId = 0);

// Inside the save of a stored bill, after its rows were written again (its
// lock held): refuses the save (document::refuse, nothing stored) when a
// return drawn on it would take back more of a batch than the bill now
// holds (charged, with the free goods), when it charges another price a unit
// for a batch a return took back (more or less than the return gave back),
// or when the bill breaks a rule of linkBreaches against such a return
// (another party, number, a date after it, another tax mode, kind of supply,
// registration, rate). The message names the returns and what they took back.
void keepReturnsWithinBill(const db::Database& db, const BillSide& side, qint64 invId);

// Inside the delete or cancel of a bill, after its lock: refuses while a
// return is drawn on it, naming the returns. `doing` is "deleted" or
// "cancelled".
void refuseWhileReturned(const db::Database& db, const BillSide& side, qint64 invId, const QString& doing);

} // namespace document
