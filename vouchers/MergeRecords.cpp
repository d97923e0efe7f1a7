#include "vouchers/MergeRecords.h"

#include "core/Globals.h"
#include "core/document/RecordLock.h"
#include "core/posting/DocumentLock.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"

#include <QHash>
#include <QSet>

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

// The merge kept by the lasting identities of the two records (none where
// either has none): a later merge of the same record replaces it. A record
// merged back into one that had been merged into it (or into one that went on
// into it) is the one kept again: its own merge away goes, so that no chain of
// merges leads round in a circle.
void recordMerge(Steps& s, const db::Database& db, const QString& table, const QString& from, const QString& into)
{
    if (from.isEmpty() || into.isEmpty() || from == into) return;
    QHash<QString, QString> merged;
    for (const db::Row& r : db.rows("SELECT FromGuid, IntoGuid FROM tblMergedRecord WHERE TableName = ?", {table}))
        merged.insert(db::toText(r[0]), db::toText(r[1]));
    QSet<QString> seen{into};
    for (QString at = merged.value(into); !at.isEmpty() && !seen.contains(at); at = merged.value(at)) {
        if (at == from) {
            s.exec("DELETE FROM tblMergedRecord WHERE TableName = ? AND FromGuid = ?", {table, into});
            break;
        }
        seen.insert(at);
    }
    s.exec("DELETE FROM tblMergedRecord WHERE TableName = ? AND FromGuid = ?", {table, from});
    s.exec("INSERT INTO tblMergedRecord (TableName, FromGuid, IntoGuid, MergedOn) VALUES (?, ?, ?, CURRENT_TIMESTAMP)",
           {table, from, into});
}

QString guidOf(const db::Database& db, const char* table, const char* key, qint64 id)
{
    return db::toText(db.scalar(QStringLiteral("SELECT RowGuid FROM %1 WHERE %2 = ?")
                                    .arg(QLatin1String(table), QLatin1String(key)),
                                {id}));
}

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
    recordMerge(s, db, QStringLiteral("tblLedger"), guidOf(db, "tblLedger", "LID", src), guidOf(db, "tblLedger", "LID", tgt));
}

void mergeItems(const db::Database& db, qint64 src, qint64 tgt)
{
    Steps s(db);
    // The target's batches by their folded text.
    struct Target { QString batch; double prate = 0; QString guid; };
    std::map<QString, Target> target;
    for (const db::Row& r : db.rows("SELECT Batch, Prate, RowGuid FROM tblStock WHERE ItemID = ? ORDER BY StockId", {tgt}))
        target.emplace(batchKey(db::toText(r["Batch"])),
                       Target{db::toText(r["Batch"]), db::toDouble(r["Prate"]), db::toText(r["RowGuid"])});
    recordMerge(s, db, QStringLiteral("tblItemMaster"), guidOf(db, "tblItemMaster", "ItemID", src),
                guidOf(db, "tblItemMaster", "ItemID", tgt));

    // The source's batch rows the target has a batch of: the stock added to
    // the target's row, the source row gone (its identity now the target's).
    const auto sourceBatches = db.rows("SELECT StockId, Batch, Qty, RowGuid FROM tblStock WHERE ItemID = ?", {src});
    for (const db::Row& r : sourceBatches) {
        const auto t = target.find(batchKey(db::toText(r["Batch"])));
        if (t == target.end()) continue;
        s.exec("UPDATE tblStock SET Qty = COALESCE(Qty, 0) + ? WHERE ItemID = ? AND Batch = ?",
               {db::toDouble(r["Qty"]), tgt, t->second.batch});
        s.exec("DELETE FROM tblStock WHERE StockId = ?", {db::toInt(r["StockId"])});
        recordMerge(s, db, QStringLiteral("tblStock"), db::toText(r["RowGuid"]), t->second.guid);
    }
    // Every text the source's stock ledger and lines name a batch by that
    // the target has a batch of (letter case and blanks aside, as the batch
    // rows were folded): its rows and lines under the target's batch text,
    // the stock-ledger rows valued at its purchase rate.
    QStringList texts;
    for (const char* table : {"tblStockHistory", "tblStockJournalDetail", "tblSalesItem", "tblPurchaseItem",
                              "tblStockHistorySerialNo"})
        for (const db::Row& r : db.rows(QStringLiteral("SELECT DISTINCT Batch FROM %1 WHERE ItemID = ? AND Batch IS NOT "
                                                       "NULL").arg(QLatin1String(table)),
                                        {src}))
            if (!texts.contains(db::toText(r[0]))) texts << db::toText(r[0]);
    for (const QString& batch : texts) {
        const auto t = target.find(batchKey(batch));
        if (t == target.end()) continue;
        const QString into = t->second.batch;
        const double prate = t->second.prate;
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
        // A merge moves postings and stock: refused, as every save is, while
        // another station closes the year or carries balances into it.
        posting::lockDocument(db, ledger ? QStringLiteral("MergeLedger") : QStringLiteral("MergeItem"), sourceID);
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
