/*
 * Holds a sales or purchase return against the bills its party was given: which bill each line
 * draws on, what is left to take back there, and at which price and tax. soldOf and returnedOf sum
 * the two sides per bill and batch, and checkReturnAgainstBills walks the lines with those sums,
 * writes the bill, price and taxes into them and refuses through the SaveOutcome. The document is
 * changed on the way, so a refused return may already carry some of the bills' figures. The bills
 * have to be locked before they are read for the check, while the lookups for filling a line read
 * without locks.
 */
#include "stock/ReturnBills.h"

#include "core/Dates.h"
#include "core/GstBills.h"
#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"
#include "core/document/LockOrder.h"
#include "core/posting/DocumentLock.h"
#include "stock/StockJournalFills.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace stock {

namespace {

// An item's batch as bills and returns name it (any letter case).
using BatchKey = std::pair<qint64, QString>;
// Trimmed and upper-cased, so that " ab1" and "AB1" of one item meet under one key; a map asked
// with the raw batch text could miss its goods.
BatchKey batchKeyOf(qint64 item, const QString& batch) { return {item, batch.trimmed().toUpper()}; }

// Goods of a batch: those charged for and those given free, and the value
// charged for them before tax.
struct Goods {
    double charged = 0, free = 0, value = 0;
    double all() const { return charged + free; }
    void add(const Goods& g)
    {
        // Both quantities go through quantityOf at each sum while the value stays a plain sum; the
        // value is compared later with a money margin of its own.
        charged = document::quantityOf(charged + g.charged);
        free = document::quantityOf(free + g.free);
        value += g.value;
    }
};

} // namespace

// Any mode other than PurchaseReturn gets the sales side, so a caller that may hold another kind
// of journal tests the mode first, as lockReturnedBills and checkReturnAgainstBills do.
const ReturnSide& returnSideOf(int mode)
{
    return mode == PurchaseReturn ? document::BillSide::purchase() : document::BillSide::sales();
}

namespace {

// Binds the ids and returns their marks in one go: call it when p already holds the values of all
// earlier marks of the statement, and before p is used.
QString idMarks(const std::set<qint64>& ids, db::Params& p)
{
    for (qint64 id : ids) p << id;
    return gst::placeholders(qsizetype(ids.size()));
}

// A bill of the party as the sold goods name it.
struct BillOf {
    qint64 invId = 0;
    QString invNo;
    QDate invDate;
};

// What the party's bills sold of the items: per bill and batch, per batch
// over all the party's bills, and the bills holding each batch (latest
// first).
struct Sold {
    std::map<std::pair<qint64, BatchKey>, Goods> byBill;
    std::map<BatchKey, Goods> byParty;
    std::map<BatchKey, std::vector<BillOf>> bills;
};
// One query fills all three maps, so the figures per bill and per party come from the same
// reading. Cancelled bills and those the side's kept condition leaves out count for nothing. The
// IN list is built from items, and the callers here pass at least one.
Sold soldOf(const db::Database& db, const ReturnSide& side, qint64 ledgerId, const std::set<qint64>& items)
{
    Sold s;
    // The ledger is the first mark of the statement; the item ids join behind it when idMarks runs
    // inside the arg call below.
    db::Params p{ledgerId};
    const QString sql = QStringLiteral(
                            "SELECT si.InvID, si.ItemId, si.Batch, SUM(COALESCE(si.Qty, 0)), SUM(COALESCE(si.Free, 0)), "
                            "SUM(COALESCE(si.%5, 0)), s.InvNo, s.InvDate FROM %1 si JOIN %2 s ON s.InvId = si.InvID "
                            "WHERE s.LedgerId = ? AND COALESCE(s.Cancelled, 0) = 0 AND %3 AND si.ItemId IN (%4) "
                            "GROUP BY si.InvID, si.ItemId, si.Batch, s.InvNo, s.InvDate")
                            .arg(side.lines, side.bills, side.kept, idMarks(items, p), side.taxable);
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4]), db::toDouble(r[5])};
        const qint64 invId = db::toInt(r[0]);
        // The statement groups by the batch as stored, so "ab1" and "AB1" on one bill may come as
        // two rows of one key: their goods add up, but only the first is fresh, and the bill is
        // listed once.
        auto [at, fresh] = s.byBill.try_emplace({invId, key});
        at->second.add(g);
        s.byParty[key].add(g);
        if (fresh) s.bills[key].push_back({invId, db::toText(r[6]).trimmed(), db::toDate(r[7])});
    }
    for (auto& [key, bills] : s.bills)
        std::sort(bills.begin(), bills.end(), [](const BillOf& a, const BillOf& b) {
            // Latest date first and, on one day, the higher id first. checkReturnAgainstBills
            // relies on this order when it takes front() as the latest bill and back() as the
            // earliest.
            return a.invDate != b.invDate ? a.invDate > b.invDate : a.invId > b.invId;
        });
    return s;
}

// What the party's other returns took back of the items: per bill their
// lines name and per batch over all of them.
struct Returned {
    std::map<std::pair<qint64, BatchKey>, Goods> byBill;
    std::map<BatchKey, Goods> byParty;
};
// The voucher vchId is left out, so that a stored return saved again does not count against
// itself. Goods in and out are added together, which lets one statement serve sales returns and
// purchase returns alike.
Returned returnedOf(const db::Database& db, const ReturnSide& side, qint64 ledgerId, qint64 vchId,
                    const std::set<qint64>& items)
{
    Returned out;
    const QStringList& kinds = side.returnKinds;
    // The values follow the marks: ledger, the voucher left out, the return kinds, then the item
    // ids that idMarks appends.
    db::Params p{ledgerId, vchId};
    for (const QString& k : kinds) p << k;
    const QString sql = QStringLiteral(
                            "SELECT d.RetInvID, d.ItemID, d.Batch, SUM(COALESCE(d.QtyIN, 0) + COALESCE(d.QtyOut, 0)), "
                            "SUM(COALESCE(d.Free, 0)), SUM(COALESCE(d.ItaxableAmt, 0)) FROM tblStockJournal h "
                            "JOIN tblStockJournalDetail d ON d.VchID = h.VchID "
                            "WHERE h.LedgerID = ? AND h.VchID <> ? AND h.VchType IN (%1) AND d.ItemID IN (%2) "
                            "GROUP BY d.RetInvID, d.ItemID, d.Batch")
                            .arg(gst::placeholders(kinds.size()), idMarks(items, p));
    for (const db::Row& r : db.rows(sql, p)) {
        const BatchKey key = batchKeyOf(db::toInt(r[1]), db::toText(r[2]));
        const Goods g{db::toDouble(r[3]), db::toDouble(r[4]), db::toDouble(r[5])};
        // A returned line that names no bill uses up no bill's goods; it counts only in the
        // party's total, where the second limit of checkReturnAgainstBills still sees it.
        if (const qint64 bill = db::toInt(r[0]); bill > 0) out.byBill[{bill, key}].add(g);
        out.byParty[key].add(g);
    }
    return out;
}

// A key that is not there reads as no goods and, unlike operator[], leaves no empty entry in the
// map.
template <typename Map, typename Key>
Goods goodsAt(const Map& m, const Key& key)
{
    const auto at = m.find(key);
    return at == m.end() ? Goods{} : at->second;
}

// Passing the limit by less than kQuantityHalfUnit does not count, so that the tail of a
// floating-point sum, such as 0.1 + 0.2 against 0.3, does not refuse a full return.
bool above(double taken, double limit) { return taken - limit >= document::kQuantityHalfUnit; }

// Adds both directions, as returnedOf does, so its users need not ask for the mode.
Goods goodsOf(const StockLine& l) { return Goods{l.f.qtyIn + l.f.qtyOut, l.f.free, l.f.taxable}; }
// The one test of which lines are held against bills. A line without an item, batch or goods is
// neither checked nor repriced; a line with free goods alone does count.
bool takesGoods(const StockLine& l)
{
    return l.itemId > 0 && !l.batch.isEmpty() && goodsOf(l).all() > 0;
}

std::set<qint64> itemsOf(const StockDocument& v)
{
    std::set<qint64> items;
    for (const StockLine& l : v.lines)
        if (takesGoods(l)) items.insert(l.itemId);
    return items;
}

QString dayOf(const QDate& d) { return Dates::format(d, QStringLiteral("dd-MMM-yyyy")); }

// Reads by id alone, without testing the party or whether the bill is cancelled: the caller has
// already matched the id through soldOf. An id that is not found gives an empty PartyBill.
PartyBill partyBillById(const db::Database& db, int mode, qint64 invId)
{
    const ReturnSide& side = returnSideOf(mode);
    const auto rows = db.rows(
        QStringLiteral("SELECT InvId, InvNo, InvDate, %1, BillType, StateID FROM %2 WHERE InvId = ?")
            .arg(side.amount, side.bills),
        {invId});
    if (rows.empty()) return PartyBill{};
    const db::Row& r = rows.front();
    return PartyBill{db::toInt(r[0]), db::toText(r[1]).trimmed(), db::toDate(r[2]), db::toDouble(r[3]),
                     db::toText(r[4]).trimmed(), db::toInt(r[5])};
}

using document::StoredBillLink;

// A return line as the link's rules read it.
document::LinkLine drawnLine(const StockLine& l)
{
    document::LinkLine d;
    d.itemId = l.itemId;
    d.batch = l.batch.trimmed();
    d.item = l.item;
    d.charged = l.f.qtyIn + l.f.qtyOut;
    d.free = l.f.free;
    d.taxable = l.f.taxable;
    // Rates and amounts are filled by position and all are doubles, so a swapped pair would
    // compile and put one tax under another's name.
    d.rates = document::TaxRates{l.f.cgstPer, l.f.sgstPer, l.f.igstPer, l.f.cessPer, l.f.floodCessPer};
    d.tax = document::TaxAmounts{l.f.cgstAmt, l.f.sgstAmt, l.f.igstAmt, l.f.cessAmt, l.f.floodCessAmt};
    return d;
}

// A return line priced as its bill line charged it: the bill line's price a
// unit before tax (rounded down to the paisa, not inclusive of tax), each
// tax rate, cess and flood cess, and its share of the line's value and
// taxes (a line of an older program that kept its rates but no tax amounts:
// as its rates give).
void takeBillLine(StockLine& l, const document::LinkLine& source, const std::optional<document::ReturnedShare>& share,
                  int mode, const StockJournalCalc& calc)
{
    LineFigures& f = l.f;
    const int decimals = document::decimalsOf(calc.amtFormat());
    const double paise = std::pow(10.0, decimals);
    // A bill line that gave only free goods has no price a unit: the line's rate stays as it
    // stood, and nothing is divided by zero.
    if (source.charged > 0) {
        // A bill line of 100.00 for 3 gives 33.33. The 1e-6 is for prices whose product falls just
        // short of a whole number: 0.29 × 100 is 28.999999999999996 in a double and would
        // otherwise become 0.28.
        const double unit = std::floor(source.taxable / source.charged * paise + 1e-6) / paise;
        if (mode == SalesReturn) f.srate = unit;
        else f.prate = unit;
    }
    // The price taken from the bill is before tax, so the inclusive mark has to go with it. It is
    // cleared for a line of free goods alone as well.
    if (mode == SalesReturn) f.salesRateIncl = false;
    else f.purchRateIncl = false;
    f.addTax = false;
    f.cgstPer = source.rates.cgst;
    f.sgstPer = source.rates.sgst;
    f.igstPer = source.rates.igst;
    // A negative rate is no figure to copy: the line then keeps its own cess, while the GST rates
    // above are taken as they come.
    if (source.rates.cess >= 0) f.cessPer = source.rates.cess;
    if (source.rates.floodCess >= 0) f.floodCessPer = source.rates.floodCess;
    // False only for a bill line with a rate but no tax amounts: 9 + 9 per cent with all amounts 0
    // is worked out anew from the rates. At 0 per cent without cess the zeros are what the bill
    // charged, and they are kept.
    const bool keptTaxes = source.tax.all() != 0 ||
                           (source.rates.gst() == 0 && source.rates.cess <= 0 && source.rates.floodCess <= 0);
    if (!keptTaxes || !share) {
        // Works from the price and rates set above, which is why those are set before this branch;
        // with no share to take, the line's value comes from here too.
        calc.computeLine(f, mode, StockJournalCalc::rateColumn(mode));
        return;
    }
    // The share is taken as given and not worked out from the price rounded down: 3 × 33.33 makes
    // 99.99 where the bill line charged 100.00.
    f.taxable = share->taxable;
    f.cgstAmt = share->tax.cgst;
    f.sgstAmt = share->tax.sgst;
    f.igstAmt = share->tax.igst;
    f.cessAmt = share->tax.cess;
    f.floodCessAmt = share->tax.floodCess;
    // Comes after the value and the five taxes are in place, since taxes() reads them; here only
    // their sum is rounded.
    f.amount = document::roundAmount(f.taxable + f.taxes(), decimals);
}

// A credit or debit note follows its invoice: never dated before it.
bool refuseDatedBefore(const StockDocument& v, const QString& bill, const QDate& billDate, const QString& how,
                       SaveOutcome& out)
{
    return out.refuse(QStringLiteral("This %1 is dated %2, before %3 of %4 %5. A return cannot be dated before "
                                     "the bill it takes goods back from: please correct the date.")
                          .arg(v.kind(), dayOf(v.vchDate), bill, dayOf(billDate), how),
                      ui::Icon::Warning, StockFocus::VoucherDate);
}

// The particulars the bills a return draws on gave it: it takes the party's
// registration (and a sales return the kind of supply) they were made with;
// bills that differ in them, or a tax mode other than theirs, refuse it.
bool takeBillsParticulars(StockDocument& v, const ReturnSide& side, const std::vector<const StoredBillLink*>& bills,
                          const QString& party, SaveOutcome& out)
{
    const bool sales = v.mode == SalesReturn;
    // A return whose lines found no bill has nothing to take over and keeps the particulars it was
    // entered with.
    if (bills.empty()) return true;
    const document::LinkHead& first = bills.front()->head;
    // Bills of an older program recorded no tax particulars to take.
    bool oneGstin = !first.taxMode.trimmed().isEmpty(), oneKind = oneGstin;
    // Each mark falls at the first bill that differs from the front one and stays down. Bill types
    // are compared by their kind of supply, so two wordings of one kind agree; registrations are
    // compared trimmed and in any letter case.
    for (const StoredBillLink* link : bills) {
        const document::LinkHead& h = link->head;
        oneGstin = oneGstin && h.gstin.trimmed().compare(first.gstin.trimmed(), Qt::CaseInsensitive) == 0;
        oneKind = oneKind && gst::supplyKindOf(h.billType) == gst::supplyKindOf(first.billType);
    }
    if (sales && !oneKind && !first.taxMode.trimmed().isEmpty()) {
        // Name two bills that differ, each with its own kind.
        for (const StoredBillLink* link : bills) {
            const document::LinkHead& h = link->head;
            // Bills without a tax mode are not named as the differing one. If they are the only
            // ones that differ, the loop runs out and the return goes on with its own bill type.
            if (h.taxMode.trimmed().isEmpty() || gst::supplyKindOf(h.billType) == gst::supplyKindOf(first.billType))
                continue;
            return out.refuse(QStringLiteral("The bills this %1 takes goods back from are not of one kind: Bill "
                                             "No %2 is %3, Bill No %4 %5. Please make one return for the goods "
                                             "of each kind of bill.")
                                  .arg(v.kind(), first.number, first.billType.trimmed(), h.number,
                                       h.billType.trimmed()));
        }
    }
    // Only bills that agree replace the return's registration; otherwise it stays, and the
    // comparison below holds it against each bill in turn.
    if (oneGstin) v.partyGstin = first.gstin.trimmed();
    // A bill type of the same kind keeps its wording here; only one of another kind is replaced.
    if (sales && oneKind && gst::supplyKindOf(v.billType) != gst::supplyKindOf(first.billType))
        v.billType = first.billType.trimmed();
    // Built after the two assignments above, so that it carries what was just taken over. Built
    // earlier, the return would be compared with its former registration and kind and refused for
    // a difference already settled.
    const document::LinkHead drawn{v.ledgerId, {}, v.vchDate, taxModeTexts().value(v.taxMode), v.billType,
                                   v.partyGstin};
    for (const StoredBillLink* bill : bills) {
        const StoredBillLink& link = *bill;
        // Only the heads are compared, both line arguments being empty: quantities and values were
        // held against the bill line by line before this is called.
        const std::vector<document::LinkBreach> broken = document::linkBreaches(side, link.head, {}, drawn, {});
        if (broken.empty()) continue;
        // Only the first broken rule of the first bill that breaks one is told; the user meets a
        // further one at the next save.
        const document::LinkBreach& b = broken.front();
        const QString billName = QStringLiteral("Bill No ") + link.head.number;
        switch (b.rule) {
        case document::LinkRule::Date:
            return refuseDatedBefore(v, billName, link.head.date, QStringLiteral("it takes goods back from"), out);
        case document::LinkRule::TaxMode:
            return out.refuse(QStringLiteral("This %1 is in tax mode %2, but %3 it takes goods back from was made "
                                             "in %4. A return gives back the tax its bill charged: please choose "
                                             "the tax mode %4.")
                                  .arg(v.kind(), b.returnHas, billName, b.billHas));
        case document::LinkRule::BillKind:
            return out.refuse(QStringLiteral("The bills this %1 takes goods back from are not of one kind: %2 is "
                                             "%3, another %4. Please make one return for the goods of each kind "
                                             "of bill.")
                                  .arg(v.kind(), billName, b.billHas, b.returnHas));
        case document::LinkRule::Registration:
        case document::LinkRule::InputTax:
            return out.refuse(QStringLiteral("The bills this %1 takes goods back from were not made with one "
                                             "registration of the party: %2 with %3, another with %4. Please make "
                                             "one return for the goods of each bill.")
                                  .arg(v.kind(), billName, b.billHas, b.returnHas));
        default:
            return out.refuse(QStringLiteral("%1 is not a bill of %2. Please choose the batch again.")
                                  .arg(billName, party),
                              ui::Icon::Warning, StockFocus::BillNo);
        }
    }
    return true;
}

// Why a line filled from the bill `invId` finds no goods on it now.
QString lineBillGone(const db::Database& db, const ReturnSide& side, qint64 invId, const QString& line,
                     const QString& batch, const QString& soldWord)
{
    // soldOf passes over a deleted bill and a cancelled one alike, so the bill is read again by
    // its id to tell three cases apart: gone, cancelled, or standing but without this batch.
    const StoredBillLink link = document::readBillLink(db, side, invId);
    if (!link.found)
        return QStringLiteral("The bill the goods of %1 were %2 on was deleted at another computer after this return "
                              "was filled. Nothing was saved: choose the batch of %1 again to take it back from a "
                              "bill that stands.")
            .arg(line, soldWord);
    if (link.cancelled)
        return QStringLiteral("Bill No %1, which the goods of %2 were %3 on, was cancelled at another computer after "
                              "this return was filled. Nothing was saved: choose the batch of %2 again to take it back "
                              "from a bill that stands.")
            .arg(link.head.number, line, soldWord);
    return QStringLiteral("Bill No %1 no longer holds batch %2 of %3: it was changed at another computer after this "
                          "return was filled. Nothing was saved: choose the batch of %3 again.")
        .arg(link.head.number, batch, line);
}

} // namespace

// Looks the number up among the party's bills that stand. A number used more than once gives the
// latest dated, then the highest id; an empty number gives nullopt without asking the database.
std::optional<PartyBill> partyBill(const db::Database& db, qint64 ledgerId, const QString& billNo, int mode)
{
    if (billNo.trimmed().isEmpty()) return std::nullopt;
    const ReturnSide& side = returnSideOf(mode);
    const auto rows = db.rows(QStringLiteral("SELECT InvId, InvNo, InvDate, %1, BillType, StateID FROM %2 s "
                                             "WHERE LedgerId = ? "
                                             "AND InvNo = ? AND COALESCE(Cancelled, 0) = 0 AND %3 "
                                             "ORDER BY InvDate DESC, InvId DESC LIMIT 1")
                                  .arg(side.amount, side.bills, side.kept),
                              {ledgerId, billNo.trimmed()});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    return PartyBill{db::toInt(r[0]), db::toText(r[1]).trimmed(), db::toDate(r[2]), db::toDouble(r[3]),
                     db::toText(r[4]).trimmed(), db::toInt(r[5])};
}

// The latest bill line that charged this batch to the party, narrowed to one bill by number, by id
// or by both. Lines with free goods alone are left out by Qty > 0, since they have no price to
// return. The batch is compared by the database and not through batchKeyOf, so whether letter case
// matters rests with its collation.
std::optional<BilledLine> returnedFromLine(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                           const QString& batch, const QString& billNo, qint64 invId)
{
    if (itemId <= 0 || batch.trimmed().isEmpty()) return std::nullopt;
    const ReturnSide& side = returnSideOf(mode);
    // A side that names no cess column gets NULL in its place, so the columns keep their positions
    // for the reads by index below.
    QString sql = QStringLiteral(
                      "SELECT s.InvNo, s.InvDate, s.%1, si.Qty, si.%2, si.CGSTTaxPer, si.SGSTTaxPer, si.IGSTTaxPer, "
                      "%3, s.InvId, %7, s.BillType, s.StateID FROM %4 si INNER JOIN %5 s ON s.InvId = si.InvID "
                      "WHERE s.LedgerId = ? AND "
                      "si.ItemId = ? AND si.Batch = ? AND COALESCE(s.Cancelled, 0) = 0 AND %6 AND si.Qty > 0")
                      .arg(side.amount, side.taxable, side.cessPer.isEmpty() ? QStringLiteral("NULL") : side.cessPer,
                           side.lines, side.bills, side.kept,
                           side.floodCessPer.isEmpty() ? QStringLiteral("NULL") : side.floodCessPer);
    db::Params p{ledgerId, itemId, batch.trimmed()};
    // Each optional condition adds its text and its value together, which keeps marks and
    // parameters in step; the ORDER BY can only follow once both have had their turn.
    if (!billNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND s.InvNo = ?");
        p << billNo.trimmed();
    }
    if (invId > 0) {
        sql += QStringLiteral(" AND s.InvId = ?");
        p << invId;
    }
    sql += QStringLiteral(" ORDER BY s.InvDate DESC, s.InvId DESC, si.SlNo LIMIT 1");
    const auto rows = db.rows(sql, p);
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    BilledLine b;
    b.invNo = db::toText(r[0]);
    b.invDate = db::toDate(r[1]);
    b.billAmount = db::toDouble(r[2]);
    b.qty = db::toDouble(r[3]);
    b.taxable = db::toDouble(r[4]);
    b.cgstPer = db::toDouble(r[5]);
    b.sgstPer = db::toDouble(r[6]);
    b.igstPer = db::toDouble(r[7]);
    // NULL reads as -1, which keeps a rate that was not recorded apart from a recorded rate of 0.
    b.cessPer = r[8].isNull() ? -1 : db::toDouble(r[8]);
    b.invId = db::toInt(r[9]);
    b.floodCessPer = r[10].isNull() ? -1 : db::toDouble(r[10]);
    b.billType = db::toText(r[11]).trimmed();
    b.stateId = db::toInt(r[12]);
    return b;
}

// Lists the party's bills that hold the batch, latest first, for a return dated `on`. A bill with
// nothing left stays in the list with 0. exceptVchId is the return being edited, whose own stored
// lines must not lessen what is left.
std::vector<BatchBill> billsOfBatch(const db::Database& db, int mode, qint64 ledgerId, qint64 itemId,
                                    const QString& batch, const QDate& on, qint64 exceptVchId)
{
    std::vector<BatchBill> out;
    if (itemId <= 0 || batch.trimmed().isEmpty()) return out;
    const ReturnSide& side = returnSideOf(mode);
    const Sold sold = soldOf(db, side, ledgerId, {itemId});
    const BatchKey key = batchKeyOf(itemId, batch);
    const auto bills = sold.bills.find(key);
    if (bills == sold.bills.end()) return out;
    const Returned returned = returnedOf(db, side, ledgerId, exceptVchId, {itemId});
    for (const BillOf& b : bills->second) {
        // Only two valid dates can pass a bill over: without a return date, or for a bill without
        // one, the bill is listed.
        if (on.isValid() && b.invDate.isValid() && b.invDate > on) continue;
        // Free goods count along: 10 charged and 2 free less 4 taken back leave 8. Returned lines
        // that name no bill are not taken off, and more taken back than sold shows as 0.
        const double left = goodsAt(sold.byBill, std::pair{b.invId, key}).all() -
                            goodsAt(returned.byBill, std::pair{b.invId, key}).all();
        out.push_back({b.invId, b.invNo, b.invDate, std::max(0.0, document::quantityOf(left))});
    }
    return out;
}

// Locks before the goods are counted, so that two returns saved at the same time do not both find
// the same goods left. The bills are looked up before any lock is held, so the set is kept wide
// and the choice among them is left to checkReturnAgainstBills.
void lockReturnedBills(const db::Database& db, const StockDocument& v)
{
    if (v.mode != SalesReturn && v.mode != PurchaseReturn) return;
    // The one named, else the bill each line names and every bill of the
    // party holding the batch of a line (any of them may be the line's).
    std::set<qint64> bills;
    if (!v.retInvNo.trimmed().isEmpty()) {
        // A number that finds no bill locks nothing here; checkReturnAgainstBills refuses it.
        if (const auto b = partyBill(db, v.ledgerId, v.retInvNo, v.mode)) bills.insert(b->invId);
    } else if (const std::set<qint64> items = itemsOf(v); !items.empty()) {
        const Sold sold = soldOf(db, returnSideOf(v.mode), v.ledgerId, items);
        for (const StockLine& l : v.lines) {
            if (!takesGoods(l)) continue;
            // Added by its id even when soldOf no longer lists it for the batch, as after the bill
            // was cancelled.
            if (l.retInvId > 0) bills.insert(l.retInvId);
            if (const auto at = sold.bills.find(batchKeyOf(l.itemId, l.batch)); at != sold.bills.end())
                for (const BillOf& b : at->second) bills.insert(b.invId);
        }
    }
    // The set gives each bill once and in ascending order of id, the same order for every return.
    document::lockDrawnOn(db, returnSideOf(v.mode).lockKind, {bills.begin(), bills.end()});
}

// True when the return may be saved, false with the refusal in out. The order matters: the bill of
// each line first, then the test of its typed price, the repricing, the limits of the bill and of
// the party, and only after all lines the head. vchId is the return's own id, left out of what
// other returns took back.
bool checkReturnAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                             SaveOutcome& out)
{
    if (v.mode != SalesReturn && v.mode != PurchaseReturn) return true;
    // The bills' shares are added up onto this below, so a voucher checked a second time has to
    // start from 0 again.
    v.billShare = 0;
    const ReturnSide& side = returnSideOf(v.mode);
    const bool sales = v.mode == SalesReturn;
    // The box of the quantity taken back and of the rate it is priced at.
    const int qtyCol = sales ? ColQtyIn : ColQtyOut;
    const QString qtyName = sales ? QStringLiteral("Qty+") : QStringLiteral("Qty-");
    const int rateCol = sales ? ColSRate : ColPRate;
    const QString rateName = sales ? QStringLiteral("S.Rate") : QStringLiteral("PRate");
    const QString soldWord = sales ? QStringLiteral("sold") : QStringLiteral("bought");
    const QString billNo = v.retInvNo.trimmed();
    const QString party = v.party.trimmed().isEmpty() ? QStringLiteral("this party") : v.party.trimmed();
    // The window's row where the line has one, else its position counted from 1.
    auto lineName = [&](size_t i) {
        const StockLine& l = v.lines[i];
        return QStringLiteral("line %1 (%2)").arg(l.row > 0 ? l.row : int(i) + 1).arg(l.item);
    };
    auto datedBefore = [&](const QString& bill, const QDate& billDate, const QString& how) {
        return refuseDatedBefore(v, bill, billDate, how, out);
    };
    // A missing date on either side is not before, so a bill without a date does not refuse the
    // return.
    auto before = [&](const QDate& billDate) {
        return v.vchDate.isValid() && billDate.isValid() && v.vchDate < billDate;
    };

    // The bills drawn on, locked (again: the save took them first), then read.
    lockReturnedBills(db, v);
    std::optional<PartyBill> named;
    if (!billNo.isEmpty()) {
        named = partyBill(db, v.ledgerId, billNo, v.mode);
        // A line filled from that bill, which another station deleted or
        // cancelled meanwhile, says so.
        if (!named)
            for (size_t i = 0; i < v.lines.size(); ++i)
                if (v.lines[i].retInvId > 0 && takesGoods(v.lines[i]))
                    if (const StoredBillLink link = document::readBillLink(db, side, v.lines[i].retInvId);
                        !link.found || link.cancelled)
                        return out.refuse(lineBillGone(db, side, v.lines[i].retInvId, lineName(i), v.lines[i].batch,
                                                       soldWord),
                                          ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
        if (!named)
            return out.refuse(QStringLiteral("Bill No %1 is not a bill of %2. Please enter the number of the bill the "
                                             "goods were %3 on, or leave the Bill No empty.")
                                  .arg(billNo, party, soldWord),
                              ui::Icon::Warning, StockFocus::BillNo);
        if (before(named->invDate))
            return datedBefore(QStringLiteral("Bill No ") + named->invNo, named->invDate,
                               QStringLiteral("it takes goods back from"));
    }
    const std::set<qint64> items = itemsOf(v);
    // A return without goods ends here: its Bill No has been tested, but the head takes nothing
    // over from that bill.
    if (items.empty()) return true;

    const QString amt = calc.amtFormat();
    auto money = [&](double x) { return Numbers::Format(x, amt); };
    const int decimals = document::decimalsOf(amt);
    // Half the smallest step of money, 0.005 with two decimals: smaller differences are taken as
    // rounding.
    const double half = 0.5 / std::pow(10.0, decimals);
    // Each bill drawn on with the returns drawn on it, read once under its
    // lock (this return, stored before, left out).
    std::map<qint64, document::BillReturns> onBills;
    // Reads a bill at its first use and keeps it. The references handed out stay valid while more
    // bills are added, because std::map does not move its entries; linkOf and the pointers
    // gathered after the loop depend on that.
    auto onBill = [&](qint64 invId) -> const document::BillReturns& {
        auto at = onBills.find(invId);
        if (at == onBills.end()) at = onBills.emplace(invId, document::readBillReturns(db, side, invId, vchId)).first;
        return at->second;
    };
    auto linkOf = [&](qint64 invId) -> const StoredBillLink& { return onBill(invId).bill; };
    // Where this return stands among the returns of its bills.
    const document::BillReturns::Place place{v.vchDate, vchId};
    // What was sold against what all the party's returns take back, this one
    // with them: per line of the bill each line is held against, and per
    // batch over all the party's bills. Free goods come back under Free and
    // credit nothing.
    const Sold sold = soldOf(db, side, v.ledgerId, items);
    const Returned returned = returnedOf(db, side, v.ledgerId, vchId, items);
    // This return's lines so far, per bill and batch (goods, value, taxes).
    std::map<std::pair<qint64, BatchKey>, document::LinkLine> mine;
    // Hands out a copy, empty when no earlier line of this return drew on the bill for this batch.
    auto mineOn = [&](qint64 invId, const BatchKey& key) {
        const auto at = mine.find({invId, key});
        return at == mine.end() ? document::LinkLine{} : at->second;
    };
    auto goodsOfLink = [](const document::LinkLine& l) { return Goods{l.charged, l.free, l.taxable}; };
    std::map<BatchKey, Goods> takenByParty;
    // Tests charged goods, then all goods, then value. was is what was billed, prior what other
    // returns took, now the same with this return's lines added. With 10 charged, 4 taken before
    // and 7 here, now is 11: refused, naming 6 as the most. It runs twice for a line, against its
    // bill and against all bills of the party, with soldBy saying which.
    auto tooMuch = [&](size_t i, const QString& soldBy, const QString& batch, const Goods& was, const Goods& prior,
                       const Goods& now) {
        auto tookBack = [](double q, const char* of) {
            return q > 0 ? QStringLiteral(" and returns took back %1 of %2 before").arg(plainNumber(q), QLatin1String(of))
                         : QString();
        };
        auto left = [](double sold, double back) {
            return plainNumber(std::max(0.0, document::quantityOf(sold - back)));
        };
        if (above(now.charged, was.charged))
            return out.refuse(QStringLiteral("The %1 of %2 takes back more than was charged: %3 charged %4 of batch "
                                             "%5%6, so %7 more at most. Free goods go back under Free and credit "
                                             "nothing. Please correct the %1.")
                                  .arg(qtyName, lineName(i), soldBy, plainNumber(was.charged), batch,
                                       tookBack(prior.charged, "it"), left(was.charged, prior.charged)),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), qtyCol);
        // Reached once the charged goods are within their limit. Against 10 charged and 2 free, a
        // return of 10 and 3 fails here with 13 of 12, while 8 and 4 pass.
        if (above(now.all(), was.all()))
            return out.refuse(QStringLiteral("%1 takes back more goods than were sold: %2 gave %3 of batch %4 with "
                                             "the free goods%5, so %6 more at most. Please correct the Free.")
                                  .arg(lineName(i), soldBy, plainNumber(was.all()), batch,
                                       tookBack(prior.all(), "them"), left(was.all(), prior.all())),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), ColFree);
        // Each unit's price may round up by part of a paisa: together the
        // returns credit no more than was charged for the batch.
        if (now.value - was.value >= half)
            return out.refuse(QStringLiteral("The %1 of %2 %3 more than %4 charged for batch %5 before tax (%6), "
                                             "with what returns took back before. Please correct the %1.")
                                  .arg(rateName, lineName(i),
                                       sales ? QStringLiteral("credits") : QStringLiteral("debits the supplier"),
                                       soldBy, batch, money(was.value)),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), rateCol);
        return true;
    };
    // What is left to take back from a bill of a batch, with this return's
    // lines so far.
    auto leftOn = [&](qint64 invId, const BatchKey& key) {
        const document::LinkLine taken = mineOn(invId, key);
        // The goods other returns took are already off in left(); this return's own lines stand
        // only in `mine` and are taken off here.
        return document::quantityOf(onBill(invId).left(key.first, key.second) - taken.charged - taken.free);
    };

    std::set<qint64> linesBills;
    // One line without a bill turns this false, and the return then gets no original bill from its
    // lines.
    bool everyLineBilled = true;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        StockLine& l = v.lines[i];
        if (!takesGoods(l)) continue;
        const QString batch = l.batch;
        const BatchKey key = batchKeyOf(l.itemId, batch);
        const auto holders = sold.bills.find(key);
        // Searches only the bills that hold this batch, so an invId of 0 means that the bill lacks
        // the batch, is cancelled or is not the party's.
        auto billOf = [&](qint64 id) {
            if (holders != sold.bills.end())
                for (const BillOf& b : holders->second)
                    if (b.invId == id) return b;
            return BillOf{};
        };

        // The bill this line is held against.
        BillOf bill;
        // The bill is settled in this order: the one in Bill No, which overrides a line's own,
        // then the line's own, then the one bill with goods left. A batch on no bill of the party
        // leaves the line without one.
        if (named) {
            bill = billOf(named->invId);
            if (bill.invId == 0)
                return out.refuse(QStringLiteral("The batch %1 of %2 was not %3 on bill %4. Please choose the "
                                                 "batch of that bill, or correct the Bill No.")
                                      .arg(batch, lineName(i), soldWord, named->invNo),
                                  ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
        } else if (l.retInvId > 0 && billOf(l.retInvId).invId > 0) {
            bill = billOf(l.retInvId);   // the bill chosen for the line
        } else if (l.retInvId > 0) {
            // The line was filled from a bill that another station deleted,
            // cancelled or changed meanwhile: its goods come back from no bill.
            return out.refuse(lineBillGone(db, side, l.retInvId, lineName(i), batch, soldWord), ui::Icon::Warning,
                              StockFocus::GridCell, int(i), ColBatch);
        } else if (holders != sold.bills.end()) {
            // The one bill of the batch dated by the return with goods left
            // to take back; several: the user chooses.
            std::vector<BillOf> dated, open;
            for (const BillOf& b : holders->second)
                if (!before(b.invDate)) dated.push_back(b);
            if (dated.empty()) {
                // back() is the earliest bill, so the message names the one nearest to a date the
                // return could have.
                const BillOf& first = holders->second.back();
                return datedBefore(QStringLiteral("bill ") + first.invNo, first.invDate,
                                   QStringLiteral("that %1 takes goods back from").arg(lineName(i)));
            }
            for (const BillOf& b : dated)
                if (leftOn(b.invId, key) >= document::kQuantityHalfUnit) open.push_back(b);
            // Bills with 5 and 0 left leave one open, which is taken without asking; bills with 5
            // and 2 left have to be chosen between.
            if (open.size() > 1) {
                QStringList names;
                for (const BillOf& b : open)
                    names << QStringLiteral("%1 of %2 (%3 left to take back)")
                                 .arg(b.invNo, dayOf(b.invDate), plainNumber(leftOn(b.invId, key)));
                return out.refuse(QStringLiteral("The batch %1 of %2 was %3 on more than one bill of %4: %5. Please "
                                                 "choose the bill it comes back from: choose its batch again, or "
                                                 "type that bill's number in Bill No.")
                                      .arg(batch, lineName(i), soldWord, party, names.join(QStringLiteral(", "))),
                                  ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
            }
            // None left: the latest, whose limit refuses the line below.
            bill = open.empty() ? dated.front() : open.front();
        }
        // Written back even when it is 0: the sum for billShare below picks a bill's lines by this
        // id.
        l.retInvId = bill.invId;

        if (bill.invId > 0) {
            if (before(bill.invDate))
                return datedBefore(QStringLiteral("bill ") + bill.invNo, bill.invDate,
                                   QStringLiteral("that %1 takes goods back from").arg(lineName(i)));
            // The price a unit and the tax the bill line charged.
            const document::BillReturns& drawnOn = onBill(bill.invId);
            const std::optional<document::LinkLine> source = drawnOn.line(l.itemId, batch);
            const double qty = l.f.qtyIn + l.f.qtyOut;
            // Has to come before takeBillLine, which overwrites the typed price: afterwards a rate
            // typed too high could no longer be noticed.
            if (source && source->charged > 0 && qty > 0) {
                const double unit = l.f.taxable / qty;
                const double billed = source->taxable / source->charged;
                // For 3 billed at 100.00 the unit is 33.333: 33.33 passes and 33.34, which is
                // 0.0067 above, is refused. A lower price passes too and is then replaced by the
                // bill's.
                if (unit > billed + half)
                    return out.refuse(QStringLiteral("The %1 of %2 %3 %4 a unit before tax, more than the %5 charged "
                                                     "in bill %6. Please correct the %1.")
                                          .arg(rateName, lineName(i),
                                               sales ? QStringLiteral("credits") : QStringLiteral("debits the supplier"),
                                               money(unit), money(billed), bill.invNo),
                                      ui::Icon::Warning, StockFocus::GridCell, int(i), rateCol);
            }
            // What earlier lines of this return drew on the same bill and batch. It goes to
            // share(), so that a second line of the batch can be worked out with the first in
            // view.
            const document::LinkLine taken = mineOn(bill.invId, key);
            if (source) takeBillLine(l, *source, drawnOn.share(l.itemId, batch, place, qty, l.f.free, taken, decimals),
                                     v.mode, calc);
            document::LinkLine& now = mine[{bill.invId, key}];
            now = taken;
            // Added after the repricing, so the totals hold the figures the line now carries and
            // not those typed.
            document::addTo(now, drawnLine(l));
            const Goods prior = goodsOfLink(drawnOn.taken(l.itemId, batch));
            Goods all = prior;
            all.add(goodsOfLink(now));
            // Without a bill line for the batch the limits are 0, and any goods are refused.
            if (!tooMuch(i, QStringLiteral("bill ") + bill.invNo, batch,
                         source ? goodsOfLink(*source) : Goods{}, prior, all))
                return false;
            linesBills.insert(bill.invId);
        } else {
            everyLineBilled = false;
        }
        // The second limit spans all the party's bills and catches goods that came back without
        // naming a bill. With two bills of 5 and 6 taken back on no bill, 5 more can be within one
        // bill's limit, yet 11 of 10 is refused here.
        const auto wasAll = sold.byParty.find(key);
        if (wasAll == sold.byParty.end()) continue;   // never billed to the party here: sold before the books
        const Goods priorAll = goodsAt(returned.byParty, key);
        // The first line of a batch starts from what other returns took; later lines find that
        // entry and add to it, so the earlier returns are counted once.
        Goods& nowAll = takenByParty.try_emplace(key, priorAll).first->second;
        nowAll.add(goodsOf(l));
        if (!tooMuch(i, QStringLiteral("the bills of ") + party, batch, wasAll->second, priorAll, nowAll))
            return false;
    }

    // The particulars its bills gave the return.
    std::vector<const StoredBillLink*> bills;
    for (qint64 id : linesBills) bills.push_back(&linkOf(id));
    // Waits for the end of the loop because the bills of all lines have to agree with one another,
    // not just with the return.
    if (!takeBillsParticulars(v, side, bills, party, out)) return false;

    // The returns of a bill together give back its Bill Amount: this one
    // its share of what the bill charged beyond its lines (cash discount
    // taken off, round-off), by what its lines give back, in the returns'
    // order.
    for (qint64 id : linesBills) {
        // Summed after the repricing and with taxes: a line of 100.00 with 18.00 tax weighs 118.00
        // in the bill's share.
        double value = 0;
        for (const StockLine& l : v.lines)
            if (takesGoods(l) && l.retInvId == id) value += l.f.taxable + l.f.taxes();
        v.billShare += onBill(id).beyondLinesShare(place, value, decimals);
    }
    // Rounded again as a whole, because adding the shares of several bills can leave a
    // floating-point tail.
    v.billShare = document::roundAmount(v.billShare, decimals);

    // The return carries its original bill: the one named, or the one bill
    // every line came from.
    std::optional<PartyBill> original = named;
    // Without a Bill No, lines from two bills, or one line without a bill, leave the head's bill
    // fields as they are.
    if (!original && everyLineBilled && linesBills.size() == 1)
        original = partyBillById(db, v.mode, *linesBills.begin());
    if (original) {
        v.retInvNo = original->invNo.trimmed();
        v.retInvDate = original->invDate;
        v.retInvValue = document::roundAmount(original->billAmount, document::decimalsOf(amt));
        // A credit note is reported as its invoice was: an export's or SEZ
        // supply's note with its bill type, at its place of supply.
        if (sales) {
            // An empty bill type or a state of 0 is taken as not recorded on the bill, and the
            // return keeps its own.
            if (!original->billType.isEmpty()) v.billType = original->billType;
            if (original->stateId > 0) v.stateId = original->stateId;
        }
    }
    return true;
}

// The purchase bill decides by its own tax type, registration and bill type; the return's
// particulars decide only when its number finds no bill of the party. checkReturnAgainstBills may
// fill in that number and the registration, so asking before it has run can give another answer.
bool returnClaimsInputTax(const db::Database& db, const StockDocument& v)
{
    if (const std::optional<PartyBill> b = partyBill(db, v.ledgerId, v.retInvNo, PurchaseReturn)) {
        const auto r = db.rows(QStringLiteral("SELECT TaxType, PARTYGSTIN, BillType FROM tblPurchase WHERE InvId = ?"),
                               {b->invId});
        if (!r.empty())
            return gst::claimsInputTax(db::toText(r[0][0]), db::toText(r[0][1]), db::toText(r[0][2]));
    }
    return gst::claimsInputTax(taxModeTexts().value(v.taxMode), v.partyGstin, v.billType);
}

} // namespace stock
