#include "purchase/OrderStore.h"

#include "core/document/DocumentSave.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/DocumentLock.h"
#include "core/posting/DocumentStamp.h"
#include "core/ui/Prompt.h"

namespace purchase {

OrderStore::Numbers OrderStore::proposedNumbers(const QString& kind) const
{
    Numbers n;
    n.autoNumber = m_db.nextId("tblOrder", "AutoNumber", "VchType = ?", {storedOrderKind(kind)});
    n.invId = m_db.nextId("tblOrder", "InvId");
    return n;
}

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
    o.storedStamp = storedOrderStamp(m_db, o.invId);
    o.autoNumber = db::toInt(h[2]);
    o.date = db::toDate(h[3]);
    o.mop = db::toText(h[4]).toUpper() == QLatin1String("CASH") ? QStringLiteral("Cash")
                                                                : QStringLiteral("Credit");
    o.ledgerId = db::toInt(h[5]);
    o.party = db::toText(h[6]);
    o.advance = db::toDouble(h[7]);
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
    o.drawnOn = isDrawnOn(o.lines);
    return o;
}

bool OrderStore::check(Order& o, OrderSaveOutcome& out) const
{
    if (!mdlControlManager::CheckPermission(o.editMode ? 2 : 1, orderCaption(o.kind))) return false;
    if (o.invNo.trimmed().isEmpty()) {
        ui::msgBox("Please enter the VoucherNumber", ui::Ok, ui::Icon::Warning);
        out.focus = OrderSaveOutcome::Number;
        return false;
    }
    if (o.mop.isEmpty()) o.mop = QStringLiteral("Cash");
    if (o.salesManId < 0) {
        ui::msgBox("Please Select SalesMan", ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (o.ledgerId == 0) {
        if (o.mop.compare("Credit", Qt::CaseInsensitive) == 0) {
            ui::msgBox("Please select a party for the credit sale", ui::Ok, ui::Icon::Information);
            out.focus = OrderSaveOutcome::Party;
            return false;
        }
        o.ledgerId = 100;
    }
    // Lines with nothing in them are no lines.
    for (size_t i = o.lines.size(); i-- > 0;)
        if (o.lines[i].blank) o.lines.erase(o.lines.begin() + std::ptrdiff_t(i));
    for (size_t i = o.lines.size(); i-- > 0;) {
        const OrderLine& l = o.lines[i];
        if (l.itemId == 0) {
            ui::msgBox("Please Correct or remove this invalid Entry [Alt+Del to delete a row]", ui::Ok,
                       ui::Icon::Warning);
            out.focus = OrderSaveOutcome::GridLine;
            out.line = int(i);
            return false;
        }
        if (l.code.trimmed().isEmpty() || l.qty == 0 || l.rate == 0 || l.amount == 0)
            o.lines.erase(o.lines.begin() + std::ptrdiff_t(i));
    }
    // Every line's item must still be in the item list.
    for (size_t i = 0; i < o.lines.size(); ++i) {
        if (db::toInt(m_db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID = ?", {o.lines[i].itemId})) > 0)
            continue;
        ui::msgBox(QStringLiteral("The item of line %1 (%2) is no longer in the item list. Remove the line or "
                                  "choose the item again.")
                       .arg(i + 1)
                       .arg(o.lines[i].code.trimmed()),
                   ui::Ok, ui::Icon::Warning);
        out.focus = OrderSaveOutcome::GridLine;
        out.line = int(i);
        return false;
    }
    if (o.lines.empty()) {
        ui::msgBox("Please enter items to save the voucher", ui::Ok, ui::Icon::Information);
        out.focus = OrderSaveOutcome::NoLines;
        return false;
    }
    if (orderTotals(o).net == 0) {
        ui::msgBox("Required Fields are not filled properly. Can't Save Now", ui::Ok, ui::Icon::Warning);
        return false;
    }
    return true;
}

void OrderStore::write(Order& o) const
{
    const QString kind = storedOrderKind(o.kind);
    db::Transaction t(m_db);
    qint64 invId = o.invId, autoNumber = o.autoNumber;
    if (o.editMode) {
        lockStoredOrder(m_db, invId, kind, o.storedStamp);
        // A bill may have drawn on the order since it was opened: its balances stay.
        const QVariant drawn = m_db.scalar(
            "SELECT COUNT(*) FROM tblOrderItem WHERE InvID = ? AND COALESCE(BalQty, 0) <> COALESCE(Qty, 0)",
            {invId});
        if (db::toInt(drawn) > 0)
            throw db::DbError(QStringLiteral("This order has been drawn on by a bill and can no longer be changed."));
        posting::execOneRow(m_db, "DELETE FROM tblOrder WHERE InvId = ?", {invId}, QStringLiteral("order"));
        m_db.exec("DELETE FROM tblOrderItem WHERE InvID = ?", {invId});
    } else {
        invId = m_db.nextId("tblOrder", "InvId");
        autoNumber = m_db.nextId("tblOrder", "AutoNumber", "VchType = ?", {kind});
    }
    const OrderTotals tot = orderTotals(o);
    m_db.exec("INSERT INTO tblOrder (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId, "
              "OtherExpense, GrossAmt, BillAmount, OrderDate, OrderExecDate, AdvanceAmt, BlnProcessed, "
              "SalesManID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
              {invId, o.invNo, autoNumber, o.date, kind, o.mop, o.party, o.ledgerId, o.otherExpense,
               tot.gross, tot.shown, o.date, o.date, o.advance, o.salesManId});
    // The lines in blocks of one multi-row statement each.
    constexpr int kBlock = 100;
    for (size_t start = 0; start < o.lines.size(); start += kBlock) {
        const size_t end = std::min(o.lines.size(), start + kBlock);
        QString sql = QStringLiteral("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, BalQty, Rate, Amount) VALUES ");
        db::Params p;
        for (size_t i = start; i < end; ++i) {
            const OrderLine& l = o.lines[i];
            if (i > start) sql += QLatin1Char(',');
            sql += QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            p << qint64(i + 1) << invId << l.itemId << l.qty << l.qty << l.rate << l.amount;
        }
        m_db.exec(sql, p);
    }
    const QString log = o.editMode
                            ? "Existing " + o.kind + " with VoucherNo : " + o.invNo + " Updated"
                            : "New " + o.kind + " with VoucherNo : " + o.invNo + "  created";
    const bool sameConnection = companyDb().isOpen() &&
                                companyDb().qdb().connectionName() == m_db.qdb().connectionName();
    if (sameConnection) mdlMain::WriteUserLog(log);
    t.commit();
    if (!sameConnection) mdlMain::WriteUserLog(log);
    o.invId = invId;
    o.autoNumber = autoNumber;
    for (OrderLine& l : o.lines) l.balQty = l.qty;
    o.drawnOn = false;
}

OrderSaveOutcome OrderStore::save(Order& o)
{
    OrderSaveOutcome out;
    if (!check(o, out)) return out;
    try {
        posting::retryOnLockConflict(m_db, [&] { write(o); });
    } catch (const posting::ChangedElsewhere& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return out;
    } catch (const db::DbError& e) {
        // Nothing of the order is kept: the transaction has been rolled back.
        if (e.isUniqueViolation() || e.text().contains("PRIMARY KEY", Qt::CaseInsensitive) ||
            posting::isLockConflict(e))
            ui::msgBox(e.text() + "\n" + "Database server is busy. Please save again to  proceed", ui::Ok,
                       ui::Icon::Information);
        else
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return out;
    }
    out.saved = true;
    return out;
}

QString OrderStore::storedOrderStamp(const db::Database& db, qint64 invId)
{
    return posting::storedStamp(db,
                                {QStringLiteral("SELECT * FROM tblOrder WHERE InvId = ?"),
                                 QStringLiteral("SELECT * FROM tblOrderItem WHERE InvID = ? ORDER BY SlNo")},
                                invId);
}

void OrderStore::lockStoredOrder(const db::Database& db, qint64 invId, const QString& kind, const QString& stamp)
{
    const document::DocumentSave save(db, QStringLiteral("Order"), QStringLiteral("order"));
    save.lock(invId);
    const QVariant stored = db.scalar("SELECT VchType FROM tblOrder WHERE InvId = ?", {invId});
    if (!stored.isValid() || db::toText(stored).compare(storedOrderKind(kind), Qt::CaseInsensitive) != 0 ||
        (!stamp.isEmpty() && storedOrderStamp(db, invId) != stamp))
        save.changed();
}

bool OrderStore::deleteEntry(qint64 invId, const QString& kind, const QString& invNo, const QString& stamp)
{
    if (invId <= 0) return false;
    if (!mdlControlManager::CheckPermission(3, orderCaption(kind))) return false;
    try {
        posting::retryOnLockConflict(m_db, [&] {
            db::Transaction t(m_db);
            lockStoredOrder(m_db, invId, kind, stamp);
            posting::execOneRow(m_db, "DELETE FROM tblOrder WHERE InvId = ?", {invId}, QStringLiteral("order"));
            m_db.exec("DELETE FROM tblOrderItem WHERE InvID = ?", {invId});
            mdlMain::WriteUserLog("Deleted " + kind + " with VoucherNo : " + invNo);
            t.commit();
        });
    } catch (const posting::ChangedElsewhere& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    } catch (const db::DbError&) {
        ui::msgBox("Entry deletion terminated abnormally", ui::Ok, ui::Icon::Critical);
        return false;
    }
    return true;
}

} // namespace purchase
