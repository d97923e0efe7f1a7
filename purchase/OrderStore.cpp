/*
 * Loads, checks, saves and deletes orders, each header row in tblOrder with its lines in
 * tblOrderItem. A save goes through trySave: check() tidies and tests the order before the
 * transaction, then write() runs inside it and draws the final numbers. Changing an order means
 * locking it, proving that it is still the one that was opened, and replacing its rows under the
 * same InvId. The stamp taken in load() ties these steps together, as both saving and deleting
 * compare it in lockStoredOrder(). Refusals travel back as values, and deleteEntry() is the one
 * place that shows them.
 */
#include "purchase/OrderStore.h"

#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/RecordLock.h"
#include "core/document/Rows.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"

namespace purchase {

namespace {

// The activity log line of a save.
QString logLine(const Order& o) { return document::savedLogLine(o.editMode, o.kind, o.invNo); }

} // namespace

// Nothing is reserved here: for a new order write() draws both ids again inside its transaction.
// AutoNumber runs separately for each kind, while InvId is shared by all kinds.
OrderStore::Numbers OrderStore::proposedNumbers(const QString& kind) const
{
    Numbers n;
    n.autoNumber = m_db.nextId("tblOrder", "AutoNumber", "VchType = ?", {storedOrderKind(kind)});
    n.invId = m_db.nextId("tblOrder", "InvId");
    return n;
}

// The kind is part of the search, so an InvId that belongs to another kind gives nullopt. The
// order keeps the kind as the caller spelled it; storedOrderKind() is applied again wherever a
// query needs it.
std::optional<Order> OrderStore::load(qint64 invId, const QString& kind) const
{
    const auto head = m_db.rows(
        "SELECT InvNo, InvId, AutoNumber, InvDate, MOP, LedgerId, Party, AdvanceAmt, SalesManID, "
        "OtherExpense FROM tblOrder WHERE VchType = ? AND InvId = ?",
        {storedOrderKind(kind), invId});
    if (head.empty()) return std::nullopt;
    const db::Row& h = head.front();
    Order o;
    o.kind = kind;
    o.editMode = true;
    o.invNo = db::toText(h[0]);
    o.invId = db::toInt(h[1]);
    // Remembers the state the order was opened in. write() passes it to lockStoredOrder(), which
    // refuses the save when the stored order has changed since.
    o.storedStamp = posting::orderStamp(m_db, o.invId);
    o.autoNumber = db::toInt(h[2]);
    o.date = db::toDate(h[3]);
    // Anything other than "cash" in whatever case, an empty value included, is read as Credit.
    o.mop = db::toText(h[4]).toUpper() == QLatin1String("CASH") ? QStringLiteral("Cash")
                                                                : QStringLiteral("Credit");
    o.ledgerId = db::toInt(h[5]);
    o.party = db::toText(h[6]);
    o.advance = db::toDouble(h[7]);
    // A missing salesman becomes -1, which check() refuses, so such an order needs one chosen
    // before it can be saved again.
    o.salesManId = h[8].isNull() ? -1 : db::toInt(h[8]);
    o.otherExpense = db::toDouble(h[9]);
    for (const db::Row& r : m_db.rows(
             "SELECT SI.ItemId, I.ItemCode, SI.Qty, SI.BalQty, SI.Rate, SI.Amount FROM tblOrderItem SI "
             "LEFT JOIN tblItemMaster I ON I.ItemID = SI.ItemId WHERE SI.InvID = ? ORDER BY SI.SlNo",
             {invId})) {
        OrderLine l;
        l.itemId = db::toInt(r[0]);
        l.code = db::toText(r[1]);
        // A line whose item row is gone is shown too; the save refuses it by name.
        if (r[1].isNull()) l.code = QStringLiteral("(item %1 missing)").arg(l.itemId);
        l.qty = db::toDouble(r[2]);
        l.balQty = db::toDouble(r[3]);
        l.rate = db::toDouble(r[4]);
        l.amount = db::toDouble(r[5]);
        o.lines.push_back(l);
    }
    // Worked out from the lines, so it has to follow the loop that fills them.
    o.drawnOn = isDrawnOn(o.lines);
    return o;
}

// The first test that fails decides the message and the focus. The order is changed in place as
// the tests go: defaults are filled in and lines dropped, and those changes remain if a later test
// refuses.
bool OrderStore::check(Order& o, OrderSaveOutcome& out) const
{
    auto refused = [&](const QString& message, ui::Icon icon, OrderFocus::Where focus = OrderFocus::NoFocus,
                       int line = -1) { return out.refuse(message, icon, focus, line); };
    // Right 1 is asked for a new order and 2 for a change; tryDelete() asks for 3.
    const QString denied = mdlControlManager::permissionRefusal(o.editMode ? 2 : 1, orderCaption(o.kind));
    if (!denied.isEmpty()) return refused(denied, ui::Icon::Critical);
    if (o.invNo.trimmed().isEmpty())
        return refused("Please enter the VoucherNumber", ui::Icon::Warning, OrderFocus::Number);
    // Set before the party test, so an order with neither mode nor party is treated as a cash
    // order and gets ledger 100 below.
    if (o.mop.isEmpty()) o.mop = QStringLiteral("Cash");
    if (o.salesManId < 0) return refused("Please Select SalesMan", ui::Icon::Warning);
    if (o.ledgerId == 0) {
        if (o.mop.compare("Credit", Qt::CaseInsensitive) == 0)
            return refused("Please select a party for the credit sale", ui::Icon::Information, OrderFocus::Party);
        o.ledgerId = 100;
    }
    // Lines with nothing in them are no lines.
    for (size_t i = o.lines.size(); i-- > 0;)
        if (o.lines[i].blank) o.lines.erase(o.lines.begin() + std::ptrdiff_t(i));
    // Runs from the end so that erasing a line does not shift those still to be visited, and i
    // stays a valid index for the focus. Of several invalid lines the last one is therefore
    // reported first. The missing item is tested before the missing figures, so a line without an
    // item is refused even when its quantity is 0, while one with an item, quantity 10 and rate 0
    // is silently dropped.
    for (size_t i = o.lines.size(); i-- > 0;) {
        const OrderLine& l = o.lines[i];
        if (l.itemId == 0)
            return refused("Please Correct or remove this invalid Entry [Alt+Del to delete a row]", ui::Icon::Warning,
                           OrderFocus::GridLine, int(i));
        if (l.code.trimmed().isEmpty() || l.qty == 0 || l.rate == 0 || l.amount == 0)
            o.lines.erase(o.lines.begin() + std::ptrdiff_t(i));
    }
    // Every figure is one an order can hold; nothing negative.
    document::FigureReader figures(document::Formats::asTyped());
    // Stops at the first figure that is refused, so its message and line are the ones shown.
    for (size_t i = 0; i < o.lines.size() && figures.ok(); ++i) {
        const OrderLine& l = o.lines[i];
        const QString line = document::lineName(int(i), l.code);
        figures.check(l.qty, document::Figure::Quantity, QStringLiteral("the quantity of %1").arg(line), int(i));
        figures.check(l.rate, document::Figure::Amount, QStringLiteral("the rate of %1").arg(line), int(i));
        figures.check(l.amount, document::Figure::Amount, QStringLiteral("the amount of %1").arg(line), int(i));
    }
    if (!figures.ok())
        return refused(figures.refusal().message, ui::Icon::Warning, OrderFocus::GridLine,
                       figures.refusal().line);
    // Tested after the dropping above, since an order that came in with lines may have none left.
    if (o.lines.empty())
        return refused("Please enter items to save the voucher", ui::Icon::Information, OrderFocus::NoLines);
    // Totals are taken from the lines that survived, the same ones write() stores.
    const OrderTotals totals = orderTotals(o);
    figures.check(totals.net, document::Figure::Amount, QStringLiteral("the order's total"), -1, -1, true);
    if (!figures.ok()) return refused(figures.refusal().message, ui::Icon::Warning);
    if (totals.net == 0) return refused("Required Fields are not filled properly. Can't Save Now", ui::Icon::Warning);
    return true;
}

// Inside the save's transaction.
void OrderStore::write(Order& o) const
{
    const QString kind = storedOrderKind(o.kind);
    const document::DocumentSave save(m_db, QStringLiteral("Order"), QStringLiteral("order"));
    qint64 invId = o.invId, autoNumber = o.autoNumber;
    if (o.editMode) {
        // Locked before the balances are read, so the answer of the query below is about the order
        // as it stands under the lock.
        lockStoredOrder(m_db, invId, kind, o.storedStamp);
        // A bill may have drawn on the order since it was opened: its balances
        // stay. Compared in the quantity's own decimals: a balance given back
        // whole is the ordered quantity again.
        const QVariant drawn = m_db.scalar(
            "SELECT COUNT(*) FROM tblOrderItem WHERE InvID = ? AND ABS(COALESCE(BalQty, 0) - COALESCE(Qty, 0)) >= ?",
            {invId, document::kQuantityHalfUnit});
        if (db::toInt(drawn) > 0)
            document::refuse(QStringLiteral("This order has been drawn on by a bill and can no longer be changed."));
    } else {
        invId = save.newDocument(QStringLiteral("tblOrder"), [&] { return m_db.nextId("tblOrder", "InvId"); });
        // Needed before the number is settled, because the fallback turns it into the InvNo: if
        // "12" is taken and the kind's highest AutoNumber is 12, the order becomes "13".
        autoNumber = m_db.nextId("tblOrder", "AutoNumber", "VchType = ?", {kind});
        // The number the window proposed may have been given to another
        // station's order meanwhile: then the kind's next one.
        o.invNo = save.number(
            o.invNo,
            [&](const QString& no) {
                return m_db.scalar("SELECT 1 FROM tblOrder WHERE VchType = ? AND InvNo = ? LIMIT 1", {kind, no})
                    .isValid();
            },
            [&] { return QString::number(autoNumber); });
    }
    // The party and the items, held until the order is stored: a delete of
    // one waits for this save and then sees the order.
    QList<qint64> itemIds;
    for (const OrderLine& l : o.lines) itemIds.append(l.itemId);
    const QList<qint64> missing = document::useLedgerAndItems(
        m_db, o.ledgerId,
        o.kind.startsWith(QLatin1String("Purchase"), Qt::CaseInsensitive) ? QStringLiteral("The supplier")
                                                                           : QStringLiteral("The customer"),
        itemIds);
    for (size_t i = 0; i < o.lines.size() && !missing.isEmpty(); ++i)
        if (missing.contains(o.lines[i].itemId))
            document::refuse(QStringLiteral("The item of line %1 (%2) is no longer in the item list. Remove the line or "
                                            "choose the item again.")
                                 .arg(i + 1)
                                 .arg(o.lines[i].code.trimmed()),
                             ui::Icon::Warning, OrderFocus::GridLine, int(i));
    // The old rows go before the new ones are inserted, or the order would hold its lines twice.
    // Lines removed in the window disappear this way too.
    if (o.editMode) {
        posting::execOneRow(m_db, "DELETE FROM tblOrder WHERE InvId = ?", {invId}, QStringLiteral("order"));
        m_db.exec("DELETE FROM tblOrderItem WHERE InvID = ?", {invId});
    }
    const OrderTotals tot = orderTotals(o);
    // BillAmount takes the shown total, which the order report prints as "Bill Amount". The one
    // order date fills all three date columns, and BlnProcessed is 0 for a changed order as well.
    m_db.exec("INSERT INTO tblOrder (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId, "
              "OtherExpense, GrossAmt, BillAmount, OrderDate, OrderExecDate, AdvanceAmt, BlnProcessed, "
              "SalesManID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
              {invId, o.invNo, autoNumber, document::dateOrNull(o.date), kind, o.mop, o.party, o.ledgerId,
               o.otherExpense, tot.gross, tot.shown, document::dateOrNull(o.date), document::dateOrNull(o.date),
               o.advance, o.salesManId});
    std::vector<db::Params> rows;
    rows.reserve(o.lines.size());
    for (size_t i = 0; i < o.lines.size(); ++i) {
        const OrderLine& l = o.lines[i];
        // SlNo is numbered afresh from 1 in the order of the lines. The quantity appears twice
        // because the second is BalQty; resetting it is right for a changed order since one
        // already drawn on was refused above.
        rows.push_back({qint64(i + 1), invId, l.itemId, l.qty, l.qty, l.rate, l.amount});
    }
    document::insertRows(m_db, QStringLiteral("tblOrderItem"),
                         QStringLiteral("SlNo, InvID, ItemId, Qty, BalQty, Rate, Amount"), rows);
    // Written here or in trySave(), depending on the same test, so a save is logged once. By now
    // the order carries its final number.
    if (document::logsWithSave(m_db)) mdlMain::WriteUserLog(logLine(o));
    o.invId = invId;
    o.autoNumber = autoNumber;
}

OrderSaveOutcome OrderStore::trySave(Order& o)
{
    OrderSaveOutcome out;
    try {
        // A database error raised during the checks comes back as a refusal like any other, so the
        // caller has no exception to handle from them.
        if (!check(o, out)) return out;
    } catch (const db::DbError& e) {
        out.refusal = document::Refusal{e.text(), ui::Icon::Critical};
        return out;
    }
    const document::DocumentSave save(m_db, QStringLiteral("Order"), QStringLiteral("order"));
    // Nothing of the order is kept on a refusal: the transaction is rolled
    // back and the order stays as the window gave it.
    const std::optional<document::Refusal> r = save.runOn(o, [&](Order& written) { write(written); });
    if (r) {
        out.refusal = *r;
        return out;
    }
    if (!document::logsWithSave(m_db)) mdlMain::WriteUserLog(logLine(o));
    // Brings the order in memory in line with what write() stored, where each balance equals its
    // quantity.
    for (OrderLine& l : o.lines) l.balQty = l.qty;
    o.drawnOn = false;
    out.saved = true;
    return out;
}

// The lock comes before the reads; the other way round, the order could change between the
// comparison and the lock. An order that is gone, of another kind or with a different stamp ends
// in changed(). With an empty stamp the comparison of contents is skipped.
void OrderStore::lockStoredOrder(const db::Database& db, qint64 invId, const QString& kind, const QString& stamp)
{
    const document::DocumentSave save(db, QStringLiteral("Order"), QStringLiteral("order"));
    save.lock(invId);
    const QVariant stored = db.scalar("SELECT VchType FROM tblOrder WHERE InvId = ?", {invId});
    if (!stored.isValid() || db::toText(stored).compare(storedOrderKind(kind), Qt::CaseInsensitive) != 0 ||
        (!stamp.isEmpty() && posting::orderStamp(db, invId) != stamp))
        save.changed();
}

std::optional<document::Refusal> OrderStore::tryDelete(qint64 invId, const QString& kind, const QString& invNo,
                                                       const QString& stamp)
{
    // An id of 0 or less is answered with a refusal without text, not with nullopt, so
    // deleteEntry() returns false for it.
    if (invId <= 0) return document::Refusal{};
    const QString denied = mdlControlManager::permissionRefusal(3, orderCaption(kind));
    if (!denied.isEmpty()) return document::Refusal{denied, ui::Icon::Critical};
    const document::DocumentSave save(m_db, QStringLiteral("Order"), QStringLiteral("order"));
    // The lock and comparison run first, so an order changed since it was opened is not removed.
    // The log line comes last, after both deletes have gone through, and uses the number passed by
    // the caller.
    return save.runDelete([&] {
        lockStoredOrder(m_db, invId, kind, stamp);
        posting::execOneRow(m_db, "DELETE FROM tblOrder WHERE InvId = ?", {invId}, QStringLiteral("order"));
        m_db.exec("DELETE FROM tblOrderItem WHERE InvID = ?", {invId});
        mdlMain::WriteUserLog("Deleted " + kind + " with VoucherNo : " + invNo);
    });
}

bool OrderStore::deleteEntry(qint64 invId, const QString& kind, const QString& invNo, const QString& stamp)
{
    const std::optional<document::Refusal> r = tryDelete(invId, kind, invNo, stamp);
    if (r) r->show();
    return !r;
}

} // namespace purchase
