/*
 * Checks, stores, deletes and loads opening-stock vouchers, which share the tables of the stock
 * journal and are told apart by their kind. A save drops the lines without an item, converts the
 * rest into an OpeningDocument, checks it and hands write to saveStockVoucher. For a stored
 * voucher, write first takes the old stock back and then follows the same path as for a new one:
 * detail rows, stock postings, last rates, stamp. The stamp read at load or after a save travels
 * with the voucher and is handed over again at the next save or delete.
 */
#include "stock/OpeningStock.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "stock/CorrectedBatches.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace stock {

// Tells under which type the voucher's stock history was posted: its own kind if at least one such
// row exists, else "Opening". The answer rests on the history rows themselves, so it must be asked
// before they are taken back.
QString openingHistoryKind(const db::Database& db, const QString& kind, qint64 vchId)
{
    const qint64 own = db::toInt(db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM tblStockHistory WHERE RefId = ? AND VchType = ?"), {vchId, kind}));
    return own > 0 ? kind : QStringLiteral("Opening");
}

OpeningStockStore::OpeningStockStore(const db::Database& db, bool mfgDateRequired)
    : m_db(db), m_mfgRequired(mfgDateRequired)
{
}

// Ids and numbers come from the stock journal's store because both sorts of voucher are rows of
// tblStockJournal and must not collide.
qint64 OpeningStockStore::nextVchId() const { return StockJournalStore(m_db, {}).nextVchId(); }
QString OpeningStockStore::nextVchNo(const QString& kind) const { return StockJournalStore(m_db, {}).nextVchNo(kind); }

// Stops at the first rule that fails, with the message and the focus put into out. It reads
// nothing from the voucher's tables and changes no line.
bool OpeningStockStore::check(OpeningDocument& v, const document::FigureReader& read, SaveOutcome& out) const
{
    const QString right = mdlControlManager::permissionRefusal(v.editMode ? 2 : 1, QStringLiteral("Opening Stock"));
    if (!right.isEmpty()) return out.refuse(right, ui::Icon::Critical);
    if (v.vchNo.trimmed().isEmpty())
        return out.refuse(QStringLiteral("Please enter the VoucherNumber"), ui::Icon::Warning, StockFocus::VoucherNumber);
    auto refuseAt = [&](const QString& message, size_t i, int column, ui::Icon icon = ui::Icon::Warning) {
        return out.refuse(message, icon, StockFocus::GridCell, int(i), column);
    };
    for (size_t k = v.lines.size(); k-- > 0;) {
        const OpeningStockLine& l = v.lines[k];
        if (l.batch.isEmpty() || l.expiryText.isEmpty() || (m_mfgRequired && l.mfgText.isEmpty()))
            return refuseAt(QStringLiteral("Please Correct or remove this invalid Entry"), k, OColItem);
    }
    if (v.lines.empty())
        return refuseAt(QStringLiteral("Please enter items to save the voucher"), 0, OColItem, ui::Icon::Information);
    // The saved date itself still passes: a voucher saved on 10 May may stay there or move later,
    // but 9 May is refused.
    if (v.editMode && v.savedDate.isValid() && v.vchDate < v.savedDate)
        return out.refuse(QStringLiteral("The date of this voucher cannot be moved before %1, the date it was saved with.")
                              .arg(cellDate(v.savedDate)));
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const OpeningStockLine& l = v.lines[i];
        const QString name = document::lineName(int(i), l.item);
        // The text is known to be filled from the loop above, so an invalid date here means that
        // it could not be read. The manufacturing date below may be blank unless it is required.
        if (!l.expiry.isValid())
            return refuseAt(QStringLiteral("The expiry date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.expiryText, name),
                            i, OColExpiry);
        if (!l.mfgText.isEmpty() && !l.mfgDate.isValid())
            return refuseAt(QStringLiteral("The manufacturing date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.mfgText, name),
                            i, OColMfgDate);
        // The first figure that is no number, as the window's lines were read.
        if (!read.ok() && read.refusal().line == int(i))
            return refuseAt(read.refusal().message, i, read.refusal().column);
    }
    return true;
}

// The lines are erased from the caller's voucher itself, so that line indexes in a refusal match
// the window's list. They stay erased when the save is refused, while the header of v changes only
// after a successful save.
SaveOutcome OpeningStockStore::save(OpeningVoucher& v)
{
    SaveOutcome out;
    // Lines without an item are no part of the voucher.
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(), [](const OpeningLine& l) { return l.itemId == 0; }),
                  v.lines.end());
    // Reading does not stop at a bad figure; the reader keeps the refusal, and check reports it
    // when it reaches that line.
    document::FigureReader read;
    OpeningDocument d = readOpening(v, read);
    if (check(d, read, out) && saveStockVoucher(m_db, out, d, [&](OpeningDocument& s) { write(s); }))
        static_cast<OpeningHeader&>(v) = d;   // the stored id, number and stamp
    return out;
}

// Failures leave by exception or through post.refuse, so the order of the steps counts: old stock
// out, batches renamed, header, detail rows, new stock, last rates, stamp.
void OpeningStockStore::write(OpeningDocument& v) const
{
    const QString kind = v.kind;
    const document::DocumentSave save = stockSave(m_db);
    posting::DocumentPosting post(m_db);
    // The id and number stay in locals until the end. If a step throws, v still holds its old id,
    // number and stamp.
    qint64 id = v.vchId;
    QString no = v.vchNo.trimmed();
    if (v.editMode) {
        save.reopen(id, v.stamp, [&] { return StockJournalStore::readStamp(m_db, id, kind); });
        // Must come before takeBackStored, after which the old lines can no longer be relied on
        // for the comparison.
        const ItemBatches stored = storedBatches(m_db, id);
        takeBackStored(m_db, save, post, kind, openingHistoryKind(m_db, kind, id), id);
        // The voucher's stock must be gone before a batch is renamed.
        if (!post.write()) post.refuse();
        renameCorrectedBatches(m_db, stored, batchesOf(v.lines));
        const int n = m_db.execAffected(
            QStringLiteral("UPDATE tblStockJournal SET VchNo = ?, VchDate = ?, LedgerID = 0, OtherExp = 0, OtherDisc = 0, "
                           "Amount = 0, TaxAmt = 0, MOP = 'CASH', SalesManID = ?, TaxType = 'VAT' "
                           "WHERE VchID = ? AND VchType = ?"),
            {no, document::dateOrNull(v.vchDate), v.salesManId, id, kind});
        // No row changed means the header is no longer there under this id and kind. Throwing
        // keeps detail rows from being written without a header.
        if (n != 1) throw db::DbError(QStringLiteral("The voucher's header was not stored (%1 rows changed).").arg(n));
    } else {
        id = save.newDocument(QStringLiteral("tblStockJournal"), [&] { return nextVchId(); });
        // The number proposed when the window opened, unless another station
        // stored it meanwhile: then the kind's next one.
        no = save.number(
            no,
            [&](const QString& n) {
                // Both sides are compared trimmed, so a stored number with stray spaces still
                // counts as taken.
                return db::toInt(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblStockJournal WHERE VchType = ? "
                                                            "AND TRIM(VchNo) = ?"),
                                             {kind, n})) > 0;
            },
            [&] { return nextVchNo(kind); });
        m_db.exec(QStringLiteral("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, "
                                 "OtherDisc, Amount, MOP, SalesManID, TaxAmt, TaxType) "
                                 "VALUES (?, ?, ?, ?, 0, 0, 0, 0, 'CASH', ?, 0, 'VAT')"),
                  {id, no, kind, document::dateOrNull(v.vchDate), v.salesManId});
    }
    useLineItems(m_db, v.lines);

    std::vector<db::Params> rows;
    // SlNo follows the order of the list, starting at 1. A negative quantity stays negative in
    // QtyIN with QtyOut at 0; load reads only QtyIN, and so gets the sign back. The values must
    // keep the order of the column list below.
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const OpeningStockLine& l = v.lines[i];
        rows.push_back({id, qint64(i + 1), l.itemId, l.batch, document::dateOrNull(l.expiry), l.qty, 0, l.prate,
                        l.ptr, l.srate, l.mrp, 0, l.amount, document::dateOrNull(l.mfgDate), l.rack, l.pack, l.loose,
                        l.rateInclusive ? 1 : 0, l.sratePercent, l.qty});
    }
    document::insertRows(m_db, QStringLiteral("tblStockJournalDetail"),
                         QStringLiteral("VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, PRate, PTR, SRate, MRP, "
                                        "TaxAmount, Amount, MfgDate, Rack, Conversion, QtyLoose, RateInclusive, "
                                        "SratePercent, QtyPack"),
                         rows);

    mdlStock::StockLine sl;
    for (const OpeningStockLine& l : v.lines) {
        sl.ItemID = qint32(l.itemId);
        sl.Batch = l.batch;
        sl.Expiry = l.expiry;
        sl.MfgDate = l.mfgDate;
        // The ledger takes a positive quantity and a direction: -5 is posted as 5 with StockOut, 5
        // as 5 with StockIn. A quantity of 0 falls on the StockOut side.
        sl.Qty = std::fabs(l.qty);
        sl.RateInclusive = l.rateInclusive ? 1 : 0;
        sl.PRate = l.prate;
        sl.PTR = l.ptr;
        sl.SRate = l.srate;
        sl.MRP = l.mrp;
        sl.Free = 0;
        sl.Spare = QStringLiteral("0");
        const int mode = l.qty > 0 ? mdlStock::StockIn : mdlStock::StockOut;
        if (!post.addStock(kind, mode, id, {}, sl, v.vchDate)) post.refuse();
    }
    if (!post.write()) post.refuse();

    // The callee sees bare numbers, so their order carries the meaning: prate, mrp, srate, which
    // is not the order of the detail columns.
    takeLastRates(m_db, v.lines,
                  [](const OpeningStockLine& l) { return std::vector<double>{l.prate, l.mrp, l.srate}; });

    // Read after the last change, so that it matches the voucher as stored. Together with editMode
    // it lets the same window save again as an update instead of inserting a second voucher.
    const QByteArray stamp = StockJournalStore::readStamp(m_db, id, kind);
    v.vchId = id;
    v.vchNo = no;
    v.editMode = true;
    v.savedDate = v.vchDate;
    v.stamp = stamp;
}

// The user's right is checked before the database is touched. The history kind is passed as a
// function, so it is looked up only when the deletion asks for it.
std::optional<document::Refusal> OpeningStockStore::tryDelete(const OpeningVoucher& v)
{
    if (auto no = deleteRightRefusal(QStringLiteral("Opening Stock"))) return no;
    const QString kind = v.kind;
    return deleteStoredVoucher(m_db, kind, v.vchId, v.stamp,
                               [&] { return openingHistoryKind(m_db, kind, v.vchId); });
}

bool OpeningStockStore::deleteEntry(const OpeningVoucher& v) { return shownDelete(tryDelete(v)); }

// An empty result means either that no voucher has this id and kind or that a read failed. Only a
// failure fills problem, so a caller should pass it in empty to tell the two apart.
std::optional<OpeningVoucher> OpeningStockStore::load(qint64 vchId, const QString& kind, QString* problem) const
{
    try {
        const auto head = m_db.rows(QStringLiteral("SELECT VchID, VchNo, VchDate, SalesManID FROM tblStockJournal "
                                                   "WHERE VchID = ? AND VchType = ?"),
                                    {vchId, kind});
        if (head.empty()) return std::nullopt;
        OpeningVoucher v;
        v.kind = kind;
        v.editMode = true;
        v.vchId = vchId;
        v.vchNo = db::toText(head.front()[1]);
        v.vchDate = db::toDate(head.front()[2]);
        // Becomes the earliest date that check accepts at the next save.
        v.savedDate = v.vchDate;
        v.salesManId = db::toInt(head.front()[3]);
        // The batch's current rates where its batch row exists, else the line's.
        const auto rows = m_db.rows(
            QStringLiteral(
                "SELECT d.ItemID, i.ItemName, d.Batch, d.MfgDate, d.Expiry, d.Rack, d.Conversion, i.Unit, d.QtyIN, "
                "COALESCE(s.Prate, d.PRate), COALESCE(s.PTR, d.PTR), COALESCE(s.Srate, d.SRate), "
                "COALESCE(s.MRP, d.MRP), d.RateInclusive, d.Amount, d.SratePercent, d.QtyLoose "
                "FROM tblStockJournalDetail d INNER JOIN tblItemMaster i ON i.ItemID = d.ItemID "
                "LEFT JOIN tblStock s ON s.StockId = (SELECT MIN(x.StockId) FROM tblStock x "
                "WHERE x.ItemID = d.ItemID AND x.Batch = TRIM(d.Batch)) "
                "WHERE d.VchID = ? ORDER BY i.ItemCode, d.SlNo"),
            {vchId});
        const QString f = QStringLiteral("#0.00");
        // The query joins at most one batch row, the one with the lowest StockId, so a batch text
        // stored twice does not double a line. Lines arrive by item code and not by SlNo, and the
        // next save numbers them in this order.
        for (const db::Row& r : rows) {
            OpeningLine l;
            l.itemId = db::toInt(r[0]);
            l.set(OColItem, db::toText(r[1]));
            l.set(OColBatch, db::toText(r[2]));
            l.mfgDate = db::toDate(r[3]);
            l.expiry = db::toDate(r[4]);
            l.set(OColMfgDate, cellDate(l.mfgDate));
            l.set(OColExpiry, cellDate(l.expiry));
            l.set(OColRack, db::toText(r[5]));
            // An item without a stored pack size shows its unit here. The copy taken below lets
            // readOpening recognise that text as untouched and not refuse it as a bad number.
            l.set(OColPack, r[6].isNull() ? db::toText(r[7]) : plainNumber(db::toDouble(r[6])));
            l.set(OColQty, Numbers::Format(db::toDouble(r[8]), f));
            l.set(OColLoose, plainNumber(db::toDouble(r[16])));
            l.set(OColPRate, Numbers::Format(db::toDouble(r[9]), f));
            l.set(OColPtr, Numbers::Format(db::toDouble(r[10]), f));
            l.set(OColSRate, Numbers::Format(db::toDouble(r[11]), f));
            l.set(OColMrp, Numbers::Format(db::toDouble(r[12]), f));
            l.set(OColSRInc, db::toInt(r[13]) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
            l.set(OColAmount, Numbers::Format(db::toDouble(r[14]), f));
            l.set(OColRackWas, l.at(OColRack));
            l.set(OColPackCopy, l.at(OColPack));
            // A NULL percentage leaves the cell unset instead of showing 0.00.
            if (!r[15].isNull()) l.set(OColSratePer, Numbers::Format(db::toDouble(r[15]), f));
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
