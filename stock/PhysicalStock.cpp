/*
 * Loads stock sheets by rack or item, and saves, reloads and deletes the counts made on them. A
 * save reads the window's voucher into a document, checks it, then measures each count against the
 * stock on hand at that moment; only the difference is posted, as stock coming in or going out.
 * Saving a stored voucher again first takes back its earlier posting, so the order of steps in the
 * write matters. Refusals and questions travel back to the caller in a SaveOutcome, and a question
 * is settled by calling again with its answer. The stamp read at load or save goes along with the
 * next save or delete of that voucher.
 */
#include "stock/PhysicalStock.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "stock/CorrectedBatches.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace stock {

namespace {

// The placeholders of an IN list: 3 gives "?, ?, ?". The caller must bind exactly n values at that
// place, and n must not be 0, since that would leave an empty IN ().
QString marks(size_t n)
{
    QStringList m;
    for (size_t i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

// The stock on hand of every line's batch as it stands now, without the
// voucher's own stock-ledger rows (a count saved again is counted against the
// stock without its earlier adjustment): the count is applied to the stock at
// save, whatever moved since the sheet was loaded. Run under the stock tables'
// id locks, so that no posting moves the batches until the count is written.
void readStockAtSave(const db::Database& db, std::vector<PhysicalCount>& lines, const QString& kind, qint64 ownId)
{
    if (lines.empty()) return;
    db.lockForNewId(QStringLiteral("tblStockHistory"));
    db.lockForNewId(QStringLiteral("tblStock"));
    // Each item is listed once. A repeated item could fall into two blocks of the query below, and
    // its stock would then be added twice.
    std::vector<qint64> items;
    for (const PhysicalCount& l : lines)
        if (std::find(items.begin(), items.end(), l.itemId) == items.end()) items.push_back(l.itemId);
    // Batches match whatever their case or outer blanks: item 7 with batch " ab1 " gives "7|AB1".
    // The rows of the ledger and the counted lines must both go through this key.
    auto key = [](qint64 item, const QString& batch) {
        return QString::number(item) + QLatin1Char('|') + batch.trimmed().toUpper();
    };
    QHash<QString, double> onHand;
    // Blocks of 500 limit the values bound to one statement: 1200 items run as 500, 500 and 200.
    const size_t per = 500;
    for (size_t at = 0; at < items.size(); at += per) {
        const size_t n = std::min(per, items.size() - at);
        db::Params p;
        for (size_t k = 0; k < n; ++k) p << items[at + k];
        // Bound after the item ids, in the order of the placeholders: first the IN list, then the
        // voucher's kind and id.
        p << kind << ownId;
        // The stock is the sum of the ledger's movements, without the non-saleable ones. Rows
        // whose batch text differs just in case or outer blanks are added together under one key.
        for (const db::Row& r : db.rows(
                 QStringLiteral("SELECT ItemID, Batch, SUM(QtyIN - QtyOut) FROM tblStockHistory "
                                "WHERE blnNonSaleable = 0 AND ItemID IN (") + marks(n) +
                     QStringLiteral(") AND NOT (VchType = ? AND RefId = ?) GROUP BY ItemID, Batch"),
                 p))
            onHand[key(db::toInt(r[0]), db::toText(r[1]))] += db::toDouble(r[2]);
    }
    // A batch with no movements gets 0, so its whole count becomes a difference: 5 counted posts 5
    // in.
    for (PhysicalCount& l : lines) l.qoh = onHand.value(key(l.itemId, l.batch), 0.0);
}

std::optional<document::Refusal> adminRefusal()
{
    if (gLogin().gBlnAdmin) return std::nullopt;
    return document::Refusal{QStringLiteral("Permission Denied"), ui::Icon::Critical};
}

} // namespace

PhysicalStockStore::PhysicalStockStore(const db::Database& db, QString amtFormat)
    : m_db(db), m_amtFormat(std::move(amtFormat))
{
}

qint64 PhysicalStockStore::nextVchId() const { return StockJournalStore(m_db, {}).nextVchId(); }
QString PhysicalStockStore::nextVchNo(const QString& kind) const { return StockJournalStore(m_db, {}).nextVchNo(kind); }

// The one query behind rackLines and itemLines. The condition is placed in the SQL as text, so it
// has to be a fixed expression with placeholders, and its values must come through params.
std::vector<PhysicalLine> PhysicalStockStore::fill(const QString& where, const db::Params& params) const
{
    // Within an item, batches with the largest stock come first, and those with no stock figure
    // come last.
    const auto rows = m_db.rows(
        QStringLiteral("SELECT v.ItemID, i.ItemName, v.Batch, v.Expiry, v.QOH, v.Prate, v.PTR, v.SRate, v.Mrp, "
                       "i.Conversion, s.RateInclusive, i.SRatePercentage "
                       "FROM VwStockQty v INNER JOIN tblItemMaster i ON i.ItemID = v.ItemID "
                       "INNER JOIN tblStock s ON s.StockId = v.StockId WHERE ") +
            where + QStringLiteral(" ORDER BY i.ItemName, CASE WHEN v.QOH IS NULL THEN 1 ELSE 0 END, v.QOH DESC, v.Batch"),
        params);
    std::vector<PhysicalLine> out;
    out.reserve(rows.size());
    const QString f = QStringLiteral("#0.00");
    for (const db::Row& r : rows) {
        PhysicalLine l;
        l.itemId = db::toInt(r[0]);
        l.set(PColItem, db::toText(r[1]));
        // An empty batch is shown as "-", the text that save asks for; left empty, the line would
        // be refused.
        const QString b = db::toText(r[2]).trimmed();
        l.set(PColBatch, b.isEmpty() ? QStringLiteral("-") : b);
        l.expiry = db::toDate(r[3]);
        l.set(PColExpiry, cellDate(l.expiry));
        // Actual starts out equal to the stock, so a line nobody touches has no difference and
        // drops out when the voucher is read. Without a stock figure both cells stay empty.
        if (!r[4].isNull()) {
            l.qoh = db::toDouble(r[4]);
            l.set(PColQty, plainNumber(l.qoh));
            l.set(PColActual, plainNumber(l.qoh));
        }
        l.set(PColDiff, QStringLiteral("0"));
        l.set(PColPRate, Numbers::Format(db::toDouble(r[5]), f));
        l.set(PColPtr, Numbers::Format(db::toDouble(r[6]), f));
        l.set(PColRate, Numbers::Format(db::toDouble(r[7]), f));
        l.set(PColMrp, Numbers::Format(db::toDouble(r[8]), f));
        l.set(PColPack, r[9].isNull() ? QString() : plainNumber(db::toDouble(r[9])));
        l.set(PColRateIncl, db::toInt(r[10]) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
        l.set(PColSratePer, plainNumber(db::toDouble(r[11])));
        // The amount of the count as the sheet shows it: the rate shown times the stock.
        l.set(PColAmount, Numbers::Format(Numbers::RoundHalfUp(db::toDouble(r[5]), 2) * l.qoh, m_amtFormat));
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<PhysicalLine> PhysicalStockStore::rackLines(const QString& rack) const
{
    return fill(QStringLiteral("i.Rack = ?"), {rack});
}

std::vector<PhysicalLine> PhysicalStockStore::itemLines(qint64 itemId) const
{
    return fill(QStringLiteral("v.ItemID = ?"), {itemId});
}

QString PhysicalStockStore::itemRack(qint64 itemId) const
{
    return db::toText(m_db.scalar(QStringLiteral("SELECT Rack FROM tblItemMaster WHERE ItemID = ?"), {itemId}));
}

QStringList PhysicalStockStore::racks() const
{
    QStringList out;
    for (const db::Row& r : m_db.rows(QStringLiteral("SELECT DISTINCT Rack FROM tblItemMaster WHERE Rack IS NOT NULL "
                                                     "AND TRIM(Rack) <> '' ORDER BY Rack")))
        out << db::toText(r[0]);
    return out;
}

// Moves the items to a rack in one transaction, so a failure in a later block also undoes the
// earlier ones. An empty list succeeds and changes nothing; on failure the database's text goes to
// *problem, if given.
bool PhysicalStockStore::transfer(const std::vector<qint64>& itemIds, const QString& rack, QString* problem)
{
    try {
        db::Transaction t(m_db);
        const size_t per = 500;
        for (size_t at = 0; at < itemIds.size(); at += per) {
            const size_t n = std::min(per, itemIds.size() - at);
            // The rack is bound first, because SET stands before the IN list in the statement.
            db::Params p{rack.trimmed()};
            for (size_t k = 0; k < n; ++k) p << itemIds[at + k];
            m_db.exec(QStringLiteral("UPDATE tblItemMaster SET Rack = ? WHERE ItemID IN (") + marks(n) +
                          QStringLiteral(")"),
                      p);
        }
        t.commit();
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        return false;
    }
    return true;
}

// Opens no transaction of its own; save wraps it in one when the rack change is all there is to
// store.
void PhysicalStockStore::writeRack(const RackChange& r) const
{
    m_db.exec(QStringLiteral("UPDATE tblItemMaster SET Rack = ? WHERE ItemID = ?"), {r.rack, r.itemId});
}

QString PhysicalStockStore::updateQuestion()
{
    return QStringLiteral("You are trying to update a Physical stock Voucher. Updation may affect stock balances if "
                          "not done properly.Do you want to proceed now");
}

// Needs an admin login and also the window's own right, asked with 2 for a stored voucher and 1
// for a new one. An empty refusal text means the right is there.
std::optional<document::Refusal> PhysicalStockStore::saveRight(const PhysicalVoucher& v) const
{
    if (auto no = adminRefusal()) return no;
    const QString right = mdlControlManager::permissionRefusal(v.editMode ? 2 : 1, QStringLiteral("Physical Stock"));
    if (right.isEmpty()) return std::nullopt;
    return document::Refusal{right, ui::Icon::Critical};
}

// Runs in up to two passes: without an answer it hands the update question back and stores
// nothing, and the caller calls again with the answer added. Any answer but Yes ends with an empty
// outcome. The right is checked first, so nobody is asked about a save they may not make.
SaveOutcome PhysicalStockStore::saveAsked(PhysicalVoucher& v, const document::Answers& answers)
{
    if (const auto no = saveRight(v)) return SaveOutcome::refused(*no);
    if (v.editMode) {
        const int update = document::answer(answers, kUpdateQuestion);
        if (!update) return SaveOutcome::asking({kUpdateQuestion, updateQuestion()});
        if (update != ui::Yes) return {};
    }
    return save(v, answers);
}

// Checks in a fixed order: the right, the voucher number, the batches, the figures, then whether
// anything is left to save. It checks the right itself because it can be called without saveAsked.
SaveOutcome PhysicalStockStore::save(PhysicalVoucher& v, const document::Answers& answers)
{
    SaveOutcome out;
    if (const auto no = saveRight(v)) {
        out.refusal = *no;
        return out;
    }
    if (v.vchNo.trimmed().isEmpty()) {
        out.refuse(QStringLiteral("Please enter the VoucherNumber"), ui::Icon::Warning, StockFocus::VoucherNumber);
        return out;
    }
    document::FigureReader read;
    // This also shortens v.lines, so the window's voucher has lost its unchanged lines even when a
    // later check refuses the save.
    PhysicalDocument d = readPhysical(v, read);
    // Goes from the last line up, so of several lines without a batch the lowest one is reported.
    // An empty batch is reported before any figure that did not read.
    for (size_t k = d.lines.size(); k-- > 0;) {
        if (d.lines[k].batch.isEmpty()) {
            out.refuse(QStringLiteral("Batch is not entered properly. Please enter '-' as batch. if no batch available."),
                       ui::Icon::Warning, StockFocus::GridCell, int(k), PColBatch);
            return out;
        }
    }
    if (!read.ok()) {
        out.refuse(read.refusal().message, ui::Icon::Warning, StockFocus::GridCell, read.refusal().line,
                   read.refusal().column);
        return out;
    }
    // A count read may now equal the stock: it leaves the document and the window's voucher.
    for (size_t i = d.lines.size(); i-- > 0;) {
        if (d.lines[i].difference() != 0) continue;
        d.lines.erase(d.lines.begin() + qsizetype(i));
        v.lines.erase(v.lines.begin() + qsizetype(i));
    }
    if (d.lines.empty()) {
        if (v.rackChange && v.rackChange->itemId > 0) {
            // The rack change alone, when the window's question is answered Yes.
            const int rack = document::answer(answers, kRackQuestion);
            if (!rack)
                return SaveOutcome::asking({kRackQuestion, QStringLiteral("Update the rack of %1 to %2?")
                                                               .arg(v.rackChange->itemName, v.rackChange->rack)});
            if (rack != ui::Yes) return out;
            try {
                db::Transaction t(m_db);
                writeRack(*v.rackChange);
                t.commit();
                // Cleared after the commit, so a failed write keeps the rack change for another
                // attempt.
                v.rackChange.reset();
            } catch (const db::DbError& e) {
                out.refusal = document::Refusal{e.text()};
            }
            return out;
        }
        out.refuse(QStringLiteral("Please enter items to save the voucher"), ui::Icon::Information,
                   StockFocus::GridCell, 0, PColItem);
        return out;
    }
    // The write works on the document, so the window's voucher takes over the new header after a
    // successful save and keeps its own when the save fails.
    if (!saveStockVoucher(m_db, out, d, [&](PhysicalDocument& s) { write(s); })) return out;
    static_cast<PhysicalHeader&>(v) = d;   // the stored id, number and stamp
    // Has to follow the header copy, which would bring the stored rack change back and have it
    // written again at the next save.
    v.rackChange.reset();
    return out;
}

// Stores the header, measures the counts against the current stock, then writes the detail rows
// and posts the differences. For a stored voucher the old posting is taken back before any of the
// new lines are written. The document's id, number, edit mode and stamp are set at the very end,
// when every step has gone through.
void PhysicalStockStore::write(PhysicalDocument& v) const
{
    const QString kind = v.kind;
    // Kept apart because editMode is set to true below, before the log line that still has to tell
    // a new count from an updated one.
    const bool wasStored = v.editMode;
    const document::DocumentSave save = stockSave(m_db);
    posting::DocumentPosting post(m_db);
    qint64 id = v.vchId;
    QString no = v.vchNo.trimmed();
    if (v.rackChange && v.rackChange->itemId > 0) writeRack(*v.rackChange);
    // Shared by the UPDATE and the INSERT, so both must name kind, date, rack and narration in
    // this order. The narration is cut to 500 characters.
    const db::Params head{kind, document::dateOrNull(v.vchDate), v.rack.trimmed(), v.narration.left(500)};
    ItemBatches stored;
    if (v.editMode) {
        save.reopen(id, v.stamp, [&] { return StockJournalStore::readStamp(m_db, id, kind); });
        // Read before the old voucher is taken back; the rename further down compares these
        // batches with the new ones.
        stored = storedBatches(m_db, id);
        takeBackStored(m_db, save, post, kind, kind, id);
        if (!post.write()) post.refuse();   // the count's stock goes before a batch is renamed
        db::Params p{no};
        p << head << id << kind;
        const int n = m_db.execAffected(
            QStringLiteral("UPDATE tblStockJournal SET VchNo = ?, VchType = ?, VchDate = ?, Rack = ?, Narration = ?, "
                           "LedgerID = 101, OtherExp = 0, OtherDisc = 0, Amount = 0, TaxAmt = 0, MOP = 'CASH', "
                           "SalesManID = 0, TaxType = '<None>' WHERE VchID = ? AND VchType = ?"),
            p);
        // Without this check, lines and stock could be written for a voucher whose header is not
        // there.
        if (n != 1) throw db::DbError(QStringLiteral("The voucher's header was not stored (%1 rows changed).").arg(n));
    } else {
        id = save.newDocument(QStringLiteral("tblStockJournal"), [&] { return nextVchId(); });
        no = nextVchNo(kind);   // a new count always takes the kind's next number
        db::Params p{id, no};
        p << head;
        m_db.exec(QStringLiteral("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, Rack, Narration, "
                                 "LedgerID, OtherExp, OtherDisc, Amount, TaxAmt, MOP, SalesManID, TaxType) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 101, 0, 0, 0, 0, 'CASH', 0, '<None>')"),
                  p);
    }
    useLineItems(m_db, v.lines);

    // Each count against the stock on hand now; a count that now matches it
    // moves nothing.
    readStockAtSave(m_db, v.lines, kind, wasStored ? id : 0);
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(), [](const PhysicalCount& l) { return l.difference() == 0; }),
                  v.lines.end());
    if (v.lines.empty()) {
        document::refuse(QStringLiteral("The stock moved since the sheet was loaded: every count now matches the "
                                        "stock on hand. Nothing was saved."),
                         ui::Icon::Information);
    }

    std::vector<db::Params> rows;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const PhysicalCount& l = v.lines[i];
        // The sign decides the column: 8 counted against 10 gives -2, stored as QtyIN 0 and QtyOut
        // 2. The amount values the whole count, not the difference: 8 at 12.5 is 100. The values
        // must stay in the order of the column list below.
        const double d = l.difference();
        rows.push_back({id, l.slNo > 0 ? l.slNo : qint64(i + 1), l.itemId, l.batch, document::dateOrNull(l.expiry),
                        l.qoh, l.actual, l.prate, l.ptr, l.rate, l.mrp, 0, Numbers::RoundHalfUp(l.prate * l.actual, 4),
                        l.pack, d > 0 ? d : 0.0, d > 0 ? 0.0 : -d, l.sratePercent, l.rateInclusive ? 1 : 0});
    }
    document::insertRows(m_db, QStringLiteral("tblStockJournalDetail"),
                         QStringLiteral("VchID, SlNo, ItemID, Batch, Expiry, QOH, Actual, PRate, PTR, SRate, MRP, "
                                        "TaxAmount, Amount, Conversion, QtyIN, QtyOut, SratePercent, RateInclusive"),
                         rows);

    // A stored count whose batch text was corrected keeps the batch's row.
    if (wasStored) renameCorrectedBatches(m_db, stored, batchesOf(v.lines));
    // One object serves all lines, so a field that differs between lines must be set in every
    // pass, or it carries over from the line before.
    mdlStock::StockLine sl;
    for (const PhysicalCount& l : v.lines) {
        const double d = l.difference();
        sl.ItemID = qint32(l.itemId);
        sl.Batch = l.batch;
        sl.Expiry = l.expiry;
        sl.MfgDate = QDate();   // a count leaves the batch's manufacturing date alone
        // The quantity goes without its sign; the direction is given to addStock as StockIn or
        // StockOut.
        sl.Qty = std::fabs(d);
        sl.RateInclusive = l.rateInclusive ? 1 : 0;
        sl.PRate = l.prate;
        sl.PTR = l.ptr;
        sl.SRate = l.rate;
        sl.MRP = l.mrp;
        sl.Free = 0;
        sl.Spare = QStringLiteral("0");
        if (!post.addStock(kind, d > 0 ? mdlStock::StockIn : mdlStock::StockOut, id, {}, sl, v.vchDate))
            post.refuse();
    }
    if (!post.write()) post.refuse();
    // Read after the last write to the voucher, so that it describes the voucher as now stored.
    // The next save passes it to reopen, and a delete passes it on as well; an earlier reading
    // could differ from the stored state.
    const QByteArray stamp = StockJournalStore::readStamp(m_db, id, kind);
    v.vchId = id;
    v.vchNo = no;
    v.editMode = true;
    v.stamp = stamp;
    mdlMain::WriteUserLog(document::savedLogLine(wasStored, kind, no));
}

// Returns nullopt when the voucher is deleted, else the reason it was not. The admin login and the
// delete right are checked before the database is touched, and the log line is written after the
// deletion has succeeded.
std::optional<document::Refusal> PhysicalStockStore::tryDelete(const PhysicalVoucher& v)
{
    if (auto no = adminRefusal()) return no;
    if (auto no = deleteRightRefusal(QStringLiteral("Physical Stock"))) return no;
    const QString kind = v.kind;
    if (auto refused = deleteStoredVoucher(m_db, kind, v.vchId, v.stamp)) return refused;
    mdlMain::WriteUserLog("Deleted " + kind + " with VoucherNo : " + v.vchNo.trimmed());
    return std::nullopt;
}

bool PhysicalStockStore::deleteEntry(const PhysicalVoucher& v) { return shownDelete(tryDelete(v)); }

// nullopt has two meanings: with *problem left as it was, no voucher has this id and kind; with a
// text in it, reading failed. Callers that need to tell them apart must pass an empty string in.
std::optional<PhysicalVoucher> PhysicalStockStore::load(qint64 vchId, const QString& kind, QString* problem) const
{
    try {
        const auto head = m_db.rows(QStringLiteral("SELECT VchNo, VchDate, Rack, Narration FROM tblStockJournal "
                                                   "WHERE VchID = ? AND VchType = ?"),
                                    {vchId, kind});
        if (head.empty()) return std::nullopt;
        PhysicalVoucher v;
        v.kind = kind;
        // Makes the next save update this voucher instead of adding a new one under the next
        // number.
        v.editMode = true;
        v.vchId = vchId;
        v.vchNo = db::toText(head.front()[0]);
        v.vchDate = db::toDate(head.front()[1]);
        v.rack = db::toText(head.front()[2]);
        v.narration = db::toText(head.front()[3]);
        const QString f = QStringLiteral("#0.00");
        for (const db::Row& r : m_db.rows(
                 QStringLiteral("SELECT d.ItemID, i.ItemCode, d.Batch, d.Expiry, d.QOH, d.Actual, d.QtyIN, d.QtyOut, "
                                "d.PRate, d.PTR, d.SRate, d.MRP, d.Conversion, d.Amount, d.SratePercent, "
                                "d.RateInclusive, d.SlNo FROM tblStockJournalDetail d "
                                "INNER JOIN tblItemMaster i ON i.ItemID = d.ItemID WHERE d.VchID = ? ORDER BY d.SlNo"),
                 {vchId})) {
            PhysicalLine l;
            l.itemId = db::toInt(r[0]);
            l.set(PColNo, db::toText(r[16]));
            l.set(PColItem, db::toText(r[1]));
            const QString b = db::toText(r[2]).trimmed();
            l.set(PColBatch, b.isEmpty() ? QStringLiteral("-") : b);
            l.expiry = db::toDate(r[3]);
            l.set(PColExpiry, cellDate(l.expiry));
            // The stock as it was when the count was saved, not today's; a new save measures
            // against the current stock again.
            l.qoh = db::toDouble(r[4]);
            // Puts the two stored columns back into one signed figure: QtyIN 0 and QtyOut 2 show
            // as -2.
            const double diff = db::toDouble(r[6]) - db::toDouble(r[7]);
            l.set(PColQty, plainNumber(l.qoh));
            l.set(PColActual, plainNumber(r[5].isNull() ? diff : db::toDouble(r[5])));
            l.set(PColDiff, Numbers::Format(diff, QStringLiteral("#0.0")));
            l.set(PColPRate, Numbers::Format(db::toDouble(r[8]), f));
            l.set(PColPtr, Numbers::Format(db::toDouble(r[9]), f));
            l.set(PColRate, Numbers::Format(db::toDouble(r[10]), f));
            l.set(PColMrp, Numbers::Format(db::toDouble(r[11]), f));
            const double pack = db::toDouble(r[12]);
            // A pack of 0 is shown as 1.
            l.set(PColPack, pack == 0 ? QStringLiteral("1") : Numbers::Format(pack, f));
            l.set(PColAmount, Numbers::Format(db::toDouble(r[13]), f));
            l.set(PColSratePer, Numbers::Format(db::toDouble(r[14]), f));
            // A row with no value here counts as inclusive; NO needs a stored value other than 1.
            l.set(PColRateIncl, !r[15].isNull() && db::toInt(r[15]) != 1 ? QStringLiteral("NO") : QStringLiteral("YES"));
            v.lines.push_back(std::move(l));
        }
        v.stamp = StockJournalStore::readStamp(m_db, vchId, kind);
        return v;
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        return std::nullopt;
    }
}

} // namespace stock
