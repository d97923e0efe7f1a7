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

#include <QHash>
#include <algorithm>
#include <cmath>

namespace stock {

namespace {

QString lineName(const OpeningLine& l, size_t i)
{
    return QStringLiteral("line %1 (%2)").arg(i + 1).arg(l.at(OColItem).trimmed());
}

} // namespace

double OpeningLine::num(int column) const { return document::cellValue(at(column)); }
QDate OpeningLine::expiryDate() const { return expiry.isValid() ? expiry : readCellDate(at(OColExpiry)); }
QDate OpeningLine::mfgDateValue() const { return mfgDate.isValid() ? mfgDate : readCellDate(at(OColMfgDate)); }

void openingTyped(OpeningLine& l, int column, const QString& text, const QString& amtFormat)
{
    l.set(column, text);
    if (column == OColPRate) {
        const double p = l.num(OColPRate);
        l.set(OColPtr, Numbers::Format(p + p * l.num(OColSratePer) / 100, amtFormat));
    }
    l.set(OColAmount, plainNumber(Numbers::RoundHalfUp(l.num(OColQty) * l.num(OColPRate), 4)));
}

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

qint64 OpeningStockStore::nextVchId() const { return StockJournalStore(m_db, {}).nextVchId(); }
QString OpeningStockStore::nextVchNo(const QString& kind) const { return StockJournalStore(m_db, {}).nextVchNo(kind); }

bool OpeningStockStore::check(OpeningVoucher& v, SaveOutcome& out) const
{
    const QString right = mdlControlManager::permissionRefusal(v.editMode ? 2 : 1, QStringLiteral("Opening Stock"));
    if (!right.isEmpty()) return out.refuse(right, ui::Icon::Critical);
    if (v.vchNo.trimmed().isEmpty())
        return out.refuse(QStringLiteral("Please enter the VoucherNumber"), ui::Icon::Warning, SaveOutcome::VoucherNumber);
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(), [](const OpeningLine& l) { return l.itemId == 0; }),
                  v.lines.end());
    auto refuseAt = [&](const QString& message, size_t i, int column, ui::Icon icon = ui::Icon::Warning) {
        return out.refuse(message, icon, SaveOutcome::GridCell, int(i), column);
    };
    for (size_t k = v.lines.size(); k-- > 0;) {
        const OpeningLine& l = v.lines[k];
        if (l.at(OColBatch).trimmed().isEmpty() || l.at(OColExpiry).trimmed().isEmpty() ||
            (m_mfgRequired && l.at(OColMfgDate).trimmed().isEmpty()))
            return refuseAt(QStringLiteral("Please Correct or remove this invalid Entry"), k, OColItem);
    }
    if (v.lines.empty())
        return refuseAt(QStringLiteral("Please enter items to save the voucher"), 0, OColItem, ui::Icon::Information);
    if (v.editMode && v.savedDate.isValid() && v.vchDate < v.savedDate)
        return out.refuse(QStringLiteral("The date of this voucher cannot be moved before %1, the date it was saved with.")
                              .arg(cellDate(v.savedDate)));
    document::FigureReader read;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        OpeningLine& l = v.lines[i];
        if (!l.expiryDate().isValid())
            return refuseAt(QStringLiteral("The expiry date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.at(OColExpiry).trimmed(), lineName(l, i)),
                            i, OColExpiry);
        if (!l.at(OColMfgDate).trimmed().isEmpty() && !l.mfgDateValue().isValid())
            return refuseAt(QStringLiteral("The manufacturing date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.at(OColMfgDate).trimmed(), lineName(l, i)),
                            i, OColMfgDate);
        // A negative quantity takes stock out; rates are never below zero.
        static const struct { int col; const char* name; document::Figure kind; } nums[] = {
            {OColQty, "QtyInPack", document::Figure::Quantity}, {OColPRate, "PRate", document::Figure::Amount},
            {OColPtr, "PTR", document::Figure::Amount},         {OColSRate, "S.Rate", document::Figure::Amount},
            {OColMrp, "MRP", document::Figure::Amount},         {OColPack, "Pack", document::Figure::Quantity},
            {OColLoose, "Loose", document::Figure::Quantity},   {OColSratePer, "S.Rate %", document::Figure::Percent}};
        double value[OpenColumnCount] = {};
        for (const auto& n : nums) {
            // A stored line of an item without a pack size shows the item's
            // unit there, as it was loaded: kept as it is.
            double asNumber = 0;
            if (n.col == OColPack && l.at(n.col) == l.at(OColPackCopy) && !Numbers::readNumber(l.at(n.col), &asNumber))
                continue;
            value[n.col] = read.read(l.at(n.col), n.kind,
                                     QStringLiteral("the %1 of %2").arg(QLatin1String(n.name), lineName(l, i)),
                                     int(i), n.col, n.col == OColQty);
            if (!read.ok()) return refuseAt(read.refusal().message, i, n.col);
        }
        const double amount = read.check(value[OColQty] * value[OColPRate], document::Figure::Amount,
                                         QStringLiteral("the amount of %1").arg(lineName(l, i)), int(i), OColAmount,
                                         true);
        if (!read.ok()) return refuseAt(read.refusal().message, i, OColAmount);
        for (const auto& n : nums) {
            double asNumber = 0;
            const bool keptAsLoaded = n.col == OColPack && l.at(n.col) == l.at(OColPackCopy) &&
                                      !Numbers::readNumber(l.at(n.col), &asNumber);
            if (!keptAsLoaded && !l.at(n.col).trimmed().isEmpty()) l.set(n.col, plainNumber(value[n.col]));
        }
        l.set(OColAmount, plainNumber(amount));
    }
    return true;
}

SaveOutcome OpeningStockStore::save(OpeningVoucher& v)
{
    SaveOutcome out;
    if (check(v, out)) saveStockVoucher(m_db, out, v, [&](OpeningVoucher& s) { write(s); });
    return out;
}

void OpeningStockStore::write(OpeningVoucher& v) const
{
    const QString kind = v.kind;
    const document::DocumentSave save = stockSave(m_db);
    posting::DocumentPosting post(m_db);
    qint64 id = v.vchId;
    QString no = v.vchNo.trimmed();
    if (v.editMode) {
        save.reopen(id, v.stamp, [&] { return StockJournalStore::readStamp(m_db, id, kind); });
        takeBackStored(m_db, save, post, kind, openingHistoryKind(m_db, kind, id), id);
        const int n = m_db.execAffected(
            QStringLiteral("UPDATE tblStockJournal SET VchNo = ?, VchDate = ?, LedgerID = 0, OtherExp = 0, OtherDisc = 0, "
                           "Amount = 0, TaxAmt = 0, MOP = 'CASH', SalesManID = ?, TaxType = 'VAT' "
                           "WHERE VchID = ? AND VchType = ?"),
            {no, document::dateOrNull(v.vchDate), v.salesManId, id, kind});
        if (n != 1) throw db::DbError(QStringLiteral("The voucher's header was not stored (%1 rows changed).").arg(n));
    } else {
        id = save.newDocument(QStringLiteral("tblStockJournal"), [&] { return nextVchId(); });
        // The number proposed when the window opened, unless another station
        // stored it meanwhile: then the kind's next one.
        no = save.number(
            no,
            [&](const QString& n) {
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
    useLineItems(m_db, v.lines, OColItem);

    std::vector<db::Params> rows;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const OpeningLine& l = v.lines[i];
        rows.push_back({id, qint64(i + 1), l.itemId, l.at(OColBatch).trimmed(), document::dateOrNull(l.expiryDate()),
                        l.num(OColQty), 0, l.num(OColPRate), l.num(OColPtr), l.num(OColSRate), l.num(OColMrp), 0,
                        l.num(OColAmount), document::dateOrNull(l.mfgDateValue()), l.at(OColRack).trimmed(),
                        l.num(OColPack), l.num(OColLoose),
                        l.at(OColSRInc).trimmed().toUpper() == QLatin1String("YES") ? 1 : 0, l.num(OColSratePer),
                        l.num(OColQty)});
    }
    document::insertRows(m_db, QStringLiteral("tblStockJournalDetail"),
                         QStringLiteral("VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, PRate, PTR, SRate, MRP, "
                                        "TaxAmount, Amount, MfgDate, Rack, Conversion, QtyLoose, RateInclusive, "
                                        "SratePercent, QtyPack"),
                         rows);

    mdlStock::StockLine sl;
    for (const OpeningLine& l : v.lines) {
        sl.ItemID = qint32(l.itemId);
        sl.Batch = l.at(OColBatch).trimmed();
        sl.Expiry = l.expiryDate();
        sl.MfgDate = l.mfgDateValue();
        sl.Qty = std::fabs(l.num(OColQty));
        sl.RateInclusive = l.at(OColSRInc).trimmed().toUpper() == QLatin1String("YES") ? 1 : 0;
        sl.PRate = l.num(OColPRate);
        sl.PTR = l.num(OColPtr);
        sl.SRate = l.num(OColSRate);
        sl.MRP = l.num(OColMrp);
        sl.Free = 0;
        sl.Spare = QStringLiteral("0");
        const int mode = l.num(OColQty) > 0 ? mdlStock::StockIn : mdlStock::StockOut;
        if (!post.addStock(kind, mode, id, {}, sl, v.vchDate)) post.refuse();
    }
    if (!post.write()) post.refuse();

    takeLastRates(m_db, v.lines, OColPRate, OColMrp, OColSRate);

    const QByteArray stamp = StockJournalStore::readStamp(m_db, id, kind);
    v.vchId = id;
    v.vchNo = no;
    v.editMode = true;
    v.savedDate = v.vchDate;
    v.stamp = stamp;
}

std::optional<document::Refusal> OpeningStockStore::tryDelete(const OpeningVoucher& v)
{
    if (auto no = deleteRightRefusal(QStringLiteral("Opening Stock"))) return no;
    const QString kind = v.kind;
    return deleteStoredVoucher(m_db, kind, v.vchId, v.stamp,
                               [&] { return openingHistoryKind(m_db, kind, v.vchId); });
}

bool OpeningStockStore::deleteEntry(const OpeningVoucher& v) { return shownDelete(tryDelete(v)); }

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
            if (!r[15].isNull()) l.set(OColSratePer, Numbers::Format(db::toDouble(r[15]), f));
            v.lines.push_back(std::move(l));
        }
        v.stamp = StockJournalStore::readStamp(m_db, vchId, kind);
        return v;
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        else ui::warn(e.text());
        return std::nullopt;
    }
}

} // namespace stock
