#include "vouchers/MergeRecords.h"

#include "core/Globals.h"
#include "core/document/RecordLock.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"

#include <map>

namespace vouchers {

namespace {

std::function<void(int)>& stepHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// Runs one update of a merge, counting the steps for the test hook.
class Steps {
public:
    explicit Steps(const db::Database& db) : m_db(db) {}
    void exec(const QString& sql, const db::Params& p)
    {
        ++m_step;
        if (stepHook()) stepHook()(m_step);
        m_db.exec(sql, p);
    }

private:
    const db::Database& m_db;
    int m_step = 0;
};

QString batchKey(const QString& batch) { return batch.trimmed().toCaseFolded(); }

} // namespace

void setMergeStepHook(std::function<void(int)> hook) { stepHook() = std::move(hook); }

void mergeLedgers(const db::Database& db, qint64 src, qint64 tgt)
{
    Steps s(db);
    struct Col { const char* table; const char* column; };
    static const Col cols[] = {
        {"tblVoucher", "DrLID"},     {"tblVoucher", "CrLID"},  {"tblPurchase", "LedgerID"}, {"tblSales", "LedgerID"},
        {"tblStockJournal", "LedgerID"}, {"tblOrder", "LedgerID"}, {"tblNotes", "DrLid"},   {"tblNotes", "CrLid"},
        {"tblNotes", "partyID"},     {"tblNotes", "CGSTLID"},  {"tblNotes", "SGSTLID"},   {"tblNotes", "IGSTLID"},
        {"tblStock", "SupplierID"}};
    for (const Col& c : cols)
        s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(QLatin1String(c.table), QLatin1String(c.column)),
               {tgt, src});
}

void mergeItems(const db::Database& db, qint64 src, qint64 tgt)
{
    Steps s(db);
    // The target's batches by their folded text.
    std::map<QString, std::pair<QString, double>> target;   // key -> (batch as stored, PRate)
    for (const db::Row& r : db.rows("SELECT Batch, Prate FROM tblStock WHERE ItemID = ?", {tgt}))
        target.emplace(batchKey(db::toText(r["Batch"])), std::make_pair(db::toText(r["Batch"]), db::toDouble(r["Prate"])));

    const auto sourceBatches = db.rows("SELECT StockId, Batch, Qty FROM tblStock WHERE ItemID = ?", {src});
    for (const db::Row& r : sourceBatches) {
        const QString batch = db::toText(r["Batch"]);
        const auto t = target.find(batchKey(batch));
        if (t == target.end()) continue;
        const QString into = t->second.first;
        const double prate = t->second.second;
        // The folded batch: the stock added to the target's row, the source row gone.
        s.exec("UPDATE tblStock SET Qty = COALESCE(Qty, 0) + ? WHERE ItemID = ? AND Batch = ?",
               {db::toDouble(r["Qty"]), tgt, into});
        s.exec("DELETE FROM tblStock WHERE StockId = ?", {db::toInt(r["StockId"])});
        // Its history and lines under the target's batch text.
        s.exec("UPDATE tblStockHistory SET ItemID = ?, Batch = ?, PvalueIN = COALESCE(QtyIN, 0) * ?, "
               "PvalueOut = COALESCE(QtyOut, 0) * ? WHERE ItemID = ? AND Batch = ?",
               {tgt, into, prate, prate, src, batch});
        for (const char* table : {"tblStockHistorySerialNo", "tblStockJournalDetail", "tblSalesItem", "tblPurchaseItem"})
            s.exec(QStringLiteral("UPDATE %1 SET ItemID = ?, Batch = ? WHERE ItemID = ? AND Batch = ?")
                       .arg(QLatin1String(table)),
                   {tgt, into, src, batch});
    }
    // Everything else moves as it is.
    for (const char* table : {"tblStock", "tblStockJournalDetail", "tblStockHistory", "tblStockHistorySerialNo",
                              "tblSalesItem", "tblPurchaseItem", "tblOrderItem"})
        s.exec(QStringLiteral("UPDATE %1 SET ItemID = ? WHERE ItemID = ?").arg(QLatin1String(table)), {tgt, src});
    s.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = ?", {src});
}

bool MergeRecords(const db::Database& db, const QString& kind, qint64 sourceID, qint64 targetID)
{
    if (sourceID == 0 || targetID == 0 || sourceID == targetID) return false;
    const bool ledger = kind == "Ledger" || kind == "Customer" || kind == "Supplier";
    if (!ledger && kind != "Items") {
        ui::msgBox("Merge feature is not available for this data", ui::Ok, ui::Icon::Critical);
        return false;
    }
    if (!gLogin().gBlnAdmin) {
        ui::msgBox(shell::adminOnlyText(), ui::Ok, ui::Icon::Critical);
        return false;
    }
    ui::PromptRequest req;
    req.text = ledger ? QStringLiteral("You opted to merge the Ledger, all transactions of Source ledger will be "
                                       "transfered to Destination Ledger")
                      : QStringLiteral("You opted to merge the Items, all transactions of Source Item will be "
                                       "transfered to Destination Item");
    req.buttons = ui::YesNo;
    req.icon = ui::Icon::Question;
    req.defaultButton = ui::No;
    if (ui::prompter().ask(req) != ui::Yes) return false;
    try {
        db::Transaction t(db);
        // Both records must still be there.
        const QString exists = ledger ? "SELECT COUNT(*) FROM tblLedger WHERE LID IN (?, ?)"
                                      : "SELECT COUNT(*) FROM tblItemMaster WHERE ItemID IN (?, ?)";
        if (db::toInt(db.scalar(exists, {sourceID, targetID})) != 2)
            throw db::DbError(QStringLiteral("One of the two entries is no longer stored. Please refresh the list."));
        // The source as for a delete: a document being saved with it is stored
        // first and moved with the rest; none names it until the merge is done.
        if (!document::lockForDelete(db, ledger ? document::Master::Ledger : document::Master::Item, sourceID))
            throw db::DbError(QStringLiteral("One of the two entries is no longer stored. Please refresh the list."));
        if (ledger) mergeLedgers(db, sourceID, targetID);
        else mergeItems(db, sourceID, targetID);
        t.commit();
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    } catch (const std::exception& e) {
        ui::msgBox(QString::fromUtf8(e.what()), ui::Ok, ui::Icon::Warning);
        return false;
    }
    ui::msgBox(ledger ? QStringLiteral("Transfered Data to Destination Ledger")
                      : QStringLiteral("Transfered Transactions to Destination Item"),
               ui::Ok, ui::Icon::Information);
    return true;
}

} // namespace vouchers
