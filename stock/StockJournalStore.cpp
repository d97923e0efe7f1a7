/*
 * Checks, saves, deletes and reloads stock vouchers: receipt and delivery notes, purchase and
 * sales returns. save reads the window's Voucher into a StockDocument, checkVoucher tests what the
 * window shows, and writeVoucher tests it against the stored books through checkBeforeWrite before
 * writing header, lines, stock, ledger entries and charges. An edit takes the stored lines, stock
 * and ledger entries back first, then writes them anew under the same id. A stamp of the stored
 * rows, read at load and after a save, shows whether another workstation changed the voucher
 * since. checkForPrint runs the same checks and rolls them back.
 */
#include "stock/StockJournalStore.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/db/IdMarks.h"
#include "core/mdlControlManager.h"
#include "core/document/DocumentSave.h"
#include "core/document/Figures.h"
#include "core/document/RecordLock.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/mdlAccounts.h"
#include "core/ui/Prompt.h"
#include "stock/CorrectedBatches.h"
#include "stock/ReturnBills.h"
#include "stock/StockJournalFills.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

namespace stock {

namespace {

// The lock kind handed to DocumentSave. Saving, deleting and the print check all get it through
// stockSave, so they work under one kind of lock.
const QString kLockKind = QStringLiteral("StockJournal");

// The party a stored stock voucher names.
qint64 storedPartyOf(const db::Database& db, qint64 vchId)
{
    // Asks the stored row, not the window, because an edit may already have put another party into
    // the voucher.
    return db::toInt(db.scalar(QStringLiteral("SELECT LedgerID FROM tblStockJournal WHERE VchID = ?"), {vchId}));
}

// The order must match the values writeVoucher puts into lineParams, position by position; a
// column added here needs its value at the same place there.
const QString kLineColumns = QStringLiteral(
    "VchID, SlNo, ItemID, Batch, Expiry, QtyIN, QtyOut, Free, PRate, PTR, SRate, MRP, TaxPer, TaxAmount, "
    "Amount, MfgDate, SratePercent, RateInclusivePurchase, RateInclusive, TaxOnMRP, AddTaxTovalue, "
    "WaitingForPurchaseReturn, CGSTTaxPer, CGSTTaxAmt, SGSTTaxPer, SGSTTaxAmt, IGSTTaxPer, IGSTTaxAmt, "
    "ItaxableAmt, IcessPer, IcessAmt, SourceVchID, SourceSlNo, RetInvID, IfloodCessPer, IFloodCessAmt");

QString lineName(const StockLine& l, size_t i) { return document::lineName(int(i), l.item); }

// The party a return on credit credits (0: a cash return credits nobody).
qint64 creditedParty(const StockDocument& v)
{
    // Case and outer blanks do not count, so "Credit" and " CREDIT " both credit the party.
    return v.mop.trimmed().toUpper() == QLatin1String("CREDIT") ? v.ledgerId : 0;
}

// Line quantities after the save's own rule: the kind's quantity column wins.
void settleQuantities(LineFigures& f, int mode)
{
    // The other column is cleared only when the kind's own column holds something. A receipt note
    // with 10 in and 3 out keeps 10 in; one with 0 in and 3 out stays as it is, and stockMode then
    // moves it out.
    if ((mode == ReceiptNote || mode == SalesReturn) && f.qtyIn > 0) f.qtyOut = 0;
    if ((mode == DeliveryNote || mode == PurchaseReturn) && f.qtyOut > 0) f.qtyIn = 0;
}

// Expects quantities that settleQuantities has been through. A sales return comes in whatever its
// columns say; for the other kinds the filled column decides, and the kind itself only when both
// are 0.
int stockMode(const LineFigures& f, int mode)
{
    if (mode == SalesReturn) return mdlStock::StockIn;
    if (f.qtyIn > 0) return mdlStock::StockIn;
    if (f.qtyOut > 0) return mdlStock::StockOut;
    // A line of free goods only moves the kind's way.
    return mode == ReceiptNote ? mdlStock::StockIn : mdlStock::StockOut;
}

// Removes the lines `drop` names from the document and the same lines from
// the window's voucher (one line of each per line).
template <typename Drop>
void dropLines(StockDocument& d, Voucher& v, const Drop& drop)
{
    // Runs from the back so that an erase does not shift the positions still to be visited. The
    // two lists are matched by position, so they must be in step on entry, and they stay in step
    // for the copying back after a save.
    for (size_t i = d.lines.size(); i-- > 0;) {
        if (!drop(d.lines[i])) continue;
        d.lines.erase(d.lines.begin() + qsizetype(i));
        if (i < v.lines.size()) v.lines.erase(v.lines.begin() + qsizetype(i));
    }
}

// A purchase return's line whose sales-return line another voucher took.
QString waitingGoneText(const QString& line)
{
    return QStringLiteral("The returned stock of %1 is no longer waiting for a purchase return (another voucher took "
                          "it). Please fill the returns again.")
        .arg(line);
}

// Gives the waiting mark back to the sales-return lines a stored purchase
// return took.
void giveBackWaitingMarks(const db::Database& db, qint64 vchId)
{
    // The taken lines are found through the purchase return's own rows, so this must run before
    // those rows are deleted; afterwards nothing would match and the marks would stay off.
    db.exec(QStringLiteral(
                "UPDATE tblStockJournalDetail SET WaitingForPurchaseReturn = 1 WHERE EXISTS ("
                "SELECT 1 FROM tblStockJournalDetail r WHERE r.VchID = ? AND r.SourceVchID = tblStockJournalDetail.VchID "
                "AND r.SourceSlNo = tblStockJournalDetail.SlNo)"),
            {vchId});
}

// A sales return whose lines a purchase return took back to the supplier
// keeps them as they are: the purchase return's lines point at them. Run
// after the sales return's own lines were deleted, so that a purchase return
// saved meanwhile on another workstation is seen (its marks hold those rows
// until it commits). Shows the message and throws when one is found.
void refuseWhenReturnedToSupplier(const db::Database& db, qint64 salesReturnId, const QString& no, bool deleting)
{
    // Collects the number of each purchase return once, for the message. The deleting flag changes
    // nothing but the wording.
    QStringList used;
    for (const auto& r : db.rows(QStringLiteral("SELECT DISTINCT h.VchNo FROM tblStockJournalDetail d "
                                                "JOIN tblStockJournal h ON h.VchID = d.VchID "
                                                "WHERE d.SourceVchID = ? AND h.VchType = 'Purchase Return' "
                                                "ORDER BY h.VchNo"),
                                 {salesReturnId}))
        used << db::toText(r[0]).trimmed();
    if (used.isEmpty()) return;
    document::refuse(QStringLiteral("This Sales Return (No %1) has lines already returned to the supplier by Purchase "
                                    "Return No %2. It cannot be %3 now; delete that purchase return first.")
                         .arg(no.trimmed(), used.join(QStringLiteral(", ")),
                              deleting ? QStringLiteral("deleted") : QStringLiteral("changed")));
}

// A delivery note a sales bill has taken keeps its goods as the bill sold
// them: its items, batches and quantities are not changed. Shows the message
// naming the bill and throws when the lines differ from the stored ones.
void refuseChangesOfBilledNote(const db::Database& db, const StockDocument& v, qint64 id, const QString& no)
{
    // A note not marked as taken to sales may be changed freely.
    if (db::toInt(db.scalar(QStringLiteral("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = ?"), {id})) != 1)
        return;
    // Makes a line comparable as text: item 12, batch " ab1 ", 5 out becomes "12|AB1|0|5|0".
    // Fifteen significant digits keep the noise in a double's last bits from looking like a
    // change.
    auto text = [](qint64 item, const QString& batch, double in, double out, double free) {
        return QStringLiteral("%1|%2|%3|%4|%5")
            .arg(item)
            .arg(batch.trimmed().toUpper())
            .arg(in, 0, 'g', 15)
            .arg(out, 0, 'g', 15)
            .arg(free, 0, 'g', 15);
    };
    QStringList stored, now;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemID, Batch, QtyIN, QtyOut, Free FROM tblStockJournalDetail "
                                                   "WHERE VchID = ?"),
                                    {id}))
        stored << text(db::toInt(r[0]), db::toText(r[1]), db::toDouble(r[2]), db::toDouble(r[3]), db::toDouble(r[4]));
    for (const StockLine& l : v.lines) now << text(l.itemId, l.batch, l.f.qtyIn, l.f.qtyOut, l.f.free);
    // Sorting both lists makes the order of lines irrelevant, while two equal lines still count as
    // two. Rates, dates and other fields are not in the text, so they may change on a billed note.
    stored.sort();
    now.sort();
    if (stored == now) return;
    QStringList bills;
    // The id list is wrapped in commas so that whole ids match: note 12 is found in ",12,15," but
    // not in ",112,15,". The bills found serve the message alone; with none found it shows a
    // question mark.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT InvNo FROM tblSales WHERE COALESCE(Cancelled, 0) = 0 AND "
                                                   "VchType <> 'Estimate' AND ',' || NoteIDS || ',' LIKE ? "
                                                   "ORDER BY InvId"),
                                    {QStringLiteral("%,%1,%").arg(id)}))
        bills << db::toText(r[0]).trimmed();
    document::refuse(QStringLiteral("This Delivery Note (No %1) is billed in Sales Bill No %2. Its items, batches and "
                                    "quantities cannot be changed now.")
                         .arg(no.trimmed(), bills.isEmpty() ? QStringLiteral("?") : bills.join(QStringLiteral(", "))));
}

} // namespace

document::DocumentSave stockSave(const db::Database& db)
{
    return document::DocumentSave(db, kLockKind, QStringLiteral("voucher"));
}

// Undoes what a stored voucher did but leaves its header row, which an edit then updates. Stock is
// removed under the history name and ledger entries under the kind. The removals are handed to
// post, and the caller still has to run post.write().
void takeBackStored(const db::Database& db, const document::DocumentSave& save, posting::DocumentPosting& post,
                    const QString& kind, const QString& history, qint64 id)
{
    save.giveBack(history, id);
    post.removeStock(history, id);
    post.removeVouchers(kind, id);
    db.exec(QStringLiteral("DELETE FROM tblStockJournalDetail WHERE VchID = ?"), {id});
}

// The parameter has been moved from by the time m_calc is built, so m_calc reads m_settings; for
// that m_settings must be declared ahead of m_calc in the class.
StockJournalStore::StockJournalStore(const db::Database& db, StoreSettings settings)
    : m_db(db), m_settings(std::move(settings)),
      m_calc(m_settings.stateCode, m_settings.amtFormat, m_settings.taxOnFree)
{
}

qint64 StockJournalStore::nextVchId() const { return m_db.nextId(QStringLiteral("tblStockJournal"), QStringLiteral("VchID")); }

// One more than the highest purely numeric number of the kind, stored or deleted. With "7", "0041"
// and "A50" on file the answer is "42": "A50" is passed over and leading zeros are not carried on.
QString StockJournalStore::nextVchNo(const QString& kind) const
{
    const db::Dialect& d = m_db.dialect();
    QString digitsOnly = QStringLiteral("TRIM(VchNo)");
    // Each round wraps the expression in another REPLACE that strips one digit. If nothing is left
    // after ten rounds, the number was made of digits alone.
    for (char c = '0'; c <= '9'; ++c)
        digitsOnly = QStringLiteral("REPLACE(%1, '%2', '')").arg(digitsOnly).arg(QChar(c));
    // The numbers of the kind's deleted vouchers were given out too.
    const QString sql = QStringLiteral(
                            "SELECT MAX(CASE WHEN LENGTH(TRIM(VchNo)) BETWEEN 1 AND 15 AND %1 = '' THEN %2 END) "
                            "FROM (SELECT VchNo FROM tblStockJournal WHERE VchType = ? UNION ALL "
                            "SELECT VchNo FROM tblStockJournalDeleted WHERE VchType = ?) v")
                            .arg(digitsOnly, d.castReal(d.castText(QStringLiteral("TRIM(VchNo)"))));
    // The query admits at most 15 digits, which a double holds exactly, so adding 1 cannot be lost
    // to rounding.
    const double top = db::toDouble(m_db.scalar(sql, {kind, kind}));
    return QString::number(qint64(top) + 1);
}

// Covers the header, the lines and the charges. Fixed sort orders are needed so that unchanged
// rows are read in the same sequence and give the same stamp; charges have no line number and are
// sorted by their contents.
QByteArray StockJournalStore::readStamp(const db::Database& db, qint64 vchId, const QString& kind)
{
    return posting::storedStamp(
               db, {{QStringLiteral("SELECT * FROM tblStockJournal WHERE VchID = ? AND VchType = ?"), {vchId, kind}},
                    {QStringLiteral("SELECT * FROM tblStockJournalDetail WHERE VchID = ? ORDER BY SlNo"), {vchId}},
                    {QStringLiteral("SELECT ChargeName, Operation, Amount, Narration FROM tblCharges "
                                    "WHERE VchType = ? AND RefID = ? ORDER BY ChargeName, Operation, Amount"),
                     {kind, vchId}}})
        .toLatin1();
}

// Tests what the window shows and makes the voucher ready to store: it fills in a missing payment
// mode and party, drops lines without quantity, settles quantities and computes the amounts. On
// false the reason is in out, except for an unknown kind, which gives no message. shown loses the
// same lines as v, even if a later step refuses the voucher.
bool StockJournalStore::checkVoucher(StockDocument& v, Voucher& shown, const document::FigureReader& read,
                                     SaveOutcome& out, bool askRight) const
{
    const QString kind = v.kind();
    if (kind.isEmpty()) return false;
    // Permission 2 is asked for changing a stored voucher and 1 for a new one; deleting asks for 3
    // in deleteRightRefusal.
    const QString right = askRight ? mdlControlManager::permissionRefusal(v.editMode ? 2 : 1, kind) : QString();
    if (!right.isEmpty()) return out.refuse(right, ui::Icon::Critical);
    if (!isVoucherNumber(v.vchNo))
        return out.refuse(QStringLiteral("Please enter the VoucherNumber"), ui::Icon::Warning, StockFocus::VoucherNumber);
    // Must come before the credit test, so that an empty payment mode counts as cash and needs no
    // party.
    if (v.mop.trimmed().isEmpty()) v.mop = QStringLiteral("Cash");
    const bool credit = v.mop.trimmed().toUpper() == QLatin1String("CREDIT");
    if (credit && v.ledgerId == 0)
        return out.refuse(QStringLiteral("Please select a party for the credit sale"), ui::Icon::Information,
                          StockFocus::Party);
    // Anything not on credit may lack a party; it is then filed under ledger 100 instead of 0.
    if (!credit && v.ledgerId == 0) v.ledgerId = 100;

    auto refuseAt = [&](const QString& message, size_t i, int column) {
        return out.refuse(message, ui::Icon::Warning, StockFocus::GridCell, int(i), column);
    };
    // Goes from the last line up, so with several incomplete lines the lowest one is named. Within
    // a line the batch is tested first, then the manufacturing date if the settings require it,
    // then the expiry.
    for (size_t k = v.lines.size(); k-- > 0;) {
        const StockLine& l = v.lines[k];
        // The message names the line and the box that is empty.
        const int empty = l.batch.isEmpty()                                      ? ColBatch
                          : m_settings.mfgDateRequired && l.mfgText.isEmpty() ? ColMfgDate
                          : l.expiryText.isEmpty()                               ? ColExpiry
                                                                                 : -1;
        if (empty >= 0)
            return refuseAt(QStringLiteral("Please Correct or remove this invalid Entry: the %1 of %2 is empty.")
                                .arg(columnName(empty), lineName(l, k)),
                            k, empty);
    }
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const StockLine& l = v.lines[i];
        if (!l.expiry.isValid())
            return refuseAt(QStringLiteral("The expiry date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.expiryText, lineName(l, i)),
                            i, ColExpiry);
        // A blank manufacturing date passes here; a text that cannot be read as a date does not.
        if (!l.mfgText.isEmpty() && !l.mfgDate.isValid())
            return refuseAt(QStringLiteral("The manufacturing date \"%1\" of %2 is not a date. Please correct it.")
                                .arg(l.mfgText, lineName(l, i)),
                            i, ColMfgDate);
    }
    // The first figure that is no number, as the window's voucher was read.
    if (!read.ok()) {
        // Reported before the empty lines are dropped below, because the line number in the
        // refusal is a position in the window's list as it was read. A negative line means the
        // figure is not in the grid.
        const document::Refusal& r = read.refusal();
        return r.line >= 0 ? out.refuse(r.message, ui::Icon::Warning, StockFocus::GridCell, r.line, r.column)
                           : out.refuse(r.message);
    }
    // A line counts as empty when in, out and free add up to 0; free goods alone keep it.
    dropLines(v, shown, [](const StockLine& l) { return l.f.qtyIn + l.f.qtyOut + l.f.free == 0; });
    if (v.lines.empty())
        return out.refuse(QStringLiteral("Please enter items to save the voucher"), ui::Icon::Information,
                          StockFocus::GridCell, 0, ColItem);
    // Quantities are settled first, because the amounts are computed from the figures that remain.
    for (StockLine& l : v.lines) settleQuantities(l.f, v.mode);
    m_calc.CalculateAmount(v);
    m_calc.setGstSection(v);
    return true;
}

// Tells whether the voucher could be saved as shown, without storing it. On success v takes the
// header, totals and bill references the checks arrived at; on a refusal it keeps its header but
// has already lost lines without an item or quantity.
SaveOutcome StockJournalStore::checkForPrint(Voucher& v, bool changed, bool shownFigures) const
{
    SaveOutcome out;
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(), [](const JournalLine& l) { return l.itemId == 0; }),
                  v.lines.end());
    document::FigureReader read;
    StockDocument d = readDocument(v, read);
    // Passes false for the permission question: printing does not ask for the right to add or
    // change.
    if (!checkVoucher(d, v, read, out, false)) {
        if (out.refusal.message.isEmpty()) out.refuse(QStringLiteral("This voucher cannot be printed."));
        return out;
    }
    try {
        // The save's own checks, under the locks the save takes, in a
        // transaction that is rolled back: nothing is written.
        db::Transaction tx(m_db);
        const document::DocumentSave save = stockSave(m_db);
        const std::optional<document::Refusal> refusal = save.run([&] {
            // Shown unchanged, it is still what is stored: another
            // computer's change since it was opened leaves the window's
            // figures behind the books.
            if (d.editMode && !changed && shownFigures)
                save.reopen(d.vchId, d.stamp, [&] { return readStamp(m_db, d.vchId, d.kind()); });
            // A new voucher passes id 0. The empty callback means that nothing stored is taken
            // back, so the voucher's own lines are still in the tables while the checks run.
            checkBeforeWrite(save, d, d.editMode ? d.vchId : 0, d.editMode && changed, {});
        });
        // Rolled back before the result is looked at, so passing and refused vouchers alike leave
        // the books untouched.
        tx.rollback();
        if (refusal) {
            out.refusal = *refusal;
            if (out.refusal.message.isEmpty()) out.refuse(QStringLiteral("This voucher cannot be printed."));
            return out;
        }
    } catch (const db::DbError& e) {
        out.refuse(e.text(), ui::Icon::Critical);
        return out;
    }
    // Computed again because the checks may have given the lines of a return their bills' shares.
    m_calc.CalculateAmount(d);
    m_calc.setGstSection(d);
    // Copies the header part alone, so the grid lines keep their window texts. The original bill's
    // value is text in the window and a number in the document, hence the separate step.
    static_cast<VoucherHeader&>(v) = d;
    v.retInvValue = plainNumber(d.retInvValue);
    // Lines are matched by position, which holds only while both lists are equally long.
    if (v.lines.size() == d.lines.size())
        for (size_t i = 0; i < d.lines.size(); ++i) v.lines[i].retInvId = d.lines[i].retInvId;
    return out;
}

// Runs the window's checks, then writeVoucher through saveStockVoucher, and carries what was
// stored back into v so that the next save starts from the stored state.
SaveOutcome StockJournalStore::save(Voucher& v)
{
    SaveOutcome out;
    // Lines without an item are no part of the voucher.
    v.lines.erase(std::remove_if(v.lines.begin(), v.lines.end(), [](const JournalLine& l) { return l.itemId == 0; }),
                  v.lines.end());
    document::FigureReader read;
    StockDocument d = readDocument(v, read);
    const bool checked = checkVoucher(d, v, read, out);
    if (checked) saveStockVoucher(m_db, out, d, [&](StockDocument& s) { writeVoucher(s); });
    // The window's voucher takes the stored id, number and stamp, and the
    // original bill a return carries.
    if (checked) {
        // This also runs when the write was refused. writeVoucher sets id, number, edit mode and
        // stamp as its last step, so one that stops earlier has not touched them.
        static_cast<VoucherHeader&>(v) = d;
        v.retInvValue = plainNumber(d.retInvValue);
    }
    // A return's lines as stored: each names its bill and gives back that
    // bill line's share, to the paisa, at its price and rates.
    if (checked && out.saved && (d.mode == SalesReturn || d.mode == PurchaseReturn)) {
        const QString& amt = m_settings.amtFormat;
        for (size_t i = 0; i < d.lines.size() && i < v.lines.size(); ++i) {
            const LineFigures& f = d.lines[i].f;
            JournalLine& l = v.lines[i];
            l.retInvId = d.lines[i].retInvId;
            // Pairs each grid column with the figure it takes, so that one loop can format them
            // alike. Without this the window would go on showing its own figures where the bill's
            // shares were stored.
            const struct { int col; double value; } figures[] = {
                {ColTaxable, f.taxable}, {ColCgstAmt, f.cgstAmt}, {ColSgstAmt, f.sgstAmt}, {ColIgstAmt, f.igstAmt},
                {ColCessAmt, f.cessAmt}, {ColFcAmt, f.floodCessAmt}, {ColCgstPer, f.cgstPer},
                {ColSgstPer, f.sgstPer}, {ColIgstPer, f.igstPer}, {ColCessPer, f.cessPer}, {ColFcPer, f.floodCessPer},
                {ColSRate, f.srate}, {ColPRate, f.prate}};
            for (const auto& x : figures) l.set(x.col, Numbers::Format(x.value, amt));
            auto yn = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
            l.set(ColSalesRateIncl, yn(f.salesRateIncl));
            l.set(ColPurchRateIncl, yn(f.purchRateIncl));
            // A cell that was empty stays empty unless the flag is set, so "not stated" does not
            // turn into NO.
            if (!l.at(ColAddTax).isEmpty() || f.addTax) l.set(ColAddTax, yn(f.addTax));
            l.set(ColAmount, plainNumber(f.amount));
        }
    }
    return out;
}

// Checks the voucher against the books and stops by throwing a refusal. The id is 0 for a new
// voucher, and change is true when a stored one is being altered. The order matters: the stamp,
// then the locks on number, bills and credit, then takeBack, and last the tests that need the old
// lines out of the way. writeVoucher passes a takeBack; checkForPrint passes none.
void StockJournalStore::checkBeforeWrite(const document::DocumentSave& save, StockDocument& v, qint64 id,
                                         bool change, const std::function<void()>& takeBack) const
{
    const QString kind = v.kind(), no = v.vchNo.trimmed();
    if (change) {
        // Comes first, so that a voucher another workstation changed is refused before anything of
        // it is touched.
        save.reopen(id, v.stamp, [&] { return readStamp(m_db, id, kind); });
        // Given another number, it takes it only when no other voucher of its
        // kind holds it, under the lock new vouchers take their numbers in.
        if (no != db::toText(m_db.scalar(QStringLiteral("SELECT VchNo FROM tblStockJournal WHERE VchID = ?"), {id}))
                      .trimmed()) {
            // Taken before counting; otherwise another workstation could store the same number
            // between the count and the update. Numbers are unique within a kind, so a delivery
            // note and a sales return may both be No 5.
            m_db.lockForNewId(QStringLiteral("tblStockJournal"));
            if (db::toInt(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblStockJournal WHERE VchType = ? AND "
                                                     "VchNo = ? AND VchID <> ?"),
                                      {kind, no, id})) > 0)
                document::refuse(QStringLiteral("%1 No %2 is stored already. Please give this %1 another number.")
                                     .arg(kind, no),
                                 ui::Icon::Warning, StockFocus::VoucherNumber);
        }
        lockReturnedBills(m_db, v);
        // A credit return a sales bill draws on keeps crediting its party:
        // its credit lock is taken here, after the bills'; what it credits is
        // checked once its lines took their bills' shares (below).
        if (v.mode == SalesReturn)
            document::checkCreditDrawnOn(m_db, {kind}, id, storedPartyOf(m_db, id), creditedParty(v),
                                         std::numeric_limits<double>::max(), false);
        // Must run before takeBack, which deletes the stored lines this compares with.
        if (v.mode == DeliveryNote) refuseChangesOfBilledNote(m_db, v, id, no);
        if (takeBack) takeBack();
        if (v.mode == SalesReturn) refuseWhenReturnedToSupplier(m_db, id, no, false);
    } else {
        // A new return needs its bills locked as well, and before its party and items are held, in
        // the same order as an edit.
        lockReturnedBills(m_db, v);
    }
    // The party and the items it names, held for the save.
    document::useLedger(m_db, v.ledgerId, QStringLiteral("The party"));
    useLineItems(m_db, v.lines);
    // A purchase return's lines take sales-return lines still waiting for
    // one (or already its own); one another voucher took refuses it. The
    // save takes them off the waiting list once its lines are written.
    if (v.mode == PurchaseReturn) {
        for (size_t i = 0; i < v.lines.size(); ++i) {
            const StockLine& l = v.lines[i];
            // A line typed by hand names no sales-return line, so there is nothing to take.
            if (l.sourceVchId <= 0) continue;
            // Counts the source line if it is waiting or already taken by this very voucher.
            // During a save takeBack has put the marks back, so the first half finds it; the
            // second half serves the print check, where the voucher's own lines are still stored.
            // With id 0 the second half matches no voucher's lines.
            const qint64 free = db::toInt(m_db.scalar(
                QStringLiteral("SELECT COUNT(*) FROM tblStockJournalDetail s WHERE s.VchID = ? AND s.SlNo = ? AND "
                               "s.ItemID = ? AND (s.WaitingForPurchaseReturn = 1 OR EXISTS (SELECT 1 FROM "
                               "tblStockJournalDetail r WHERE r.VchID = ? AND r.SourceVchID = s.VchID AND "
                               "r.SourceSlNo = s.SlNo))"),
                {l.sourceVchId, l.sourceSlNo, l.itemId, id}));
            if (free == 0) document::refuse(waitingGoneText(lineName(l, i)));
        }
    }
    // The batches, and a return against the bills it draws on (locked here).
    SaveOutcome checked;
    // Turned into an exception so that the work stops here, as with the other refusals in this
    // method.
    if (!checkLinesAgainstBills(m_db, v, id, m_calc, checked)) throw document::Refused{checked.refusal};
    // What a credit return credits now (its lines' shares of its bills and
    // its share of their cash discount and round-off), never less than what
    // bills and payments back used of it.
    if (change && v.mode == SalesReturn) {
        // The amount is computed anew, because the lines may just have taken their bills' shares.
        // The earlier credit check passed the largest double, so no amount could be too small
        // there; this one tests the real figure.
        m_calc.CalculateAmount(v);
        document::checkCreditDrawnOn(m_db, {kind}, id, storedPartyOf(m_db, id), creditedParty(v), v.amount, false);
    }
}

// Stores a checked voucher as header, lines, waiting marks, stock, ledger entries and charges. It
// relies on its caller to undo everything if a step throws, since a failure can come after the
// first rows were written. The document takes its id, number and stamp at the very end.
void StockJournalStore::writeVoucher(StockDocument& v) const
{
    const QString kind = v.kind();
    const document::DocumentSave save = stockSave(m_db);
    // An edit writes through this object twice: first the removal of the old stock and ledger
    // entries, then the new ones.
    posting::DocumentPosting post(m_db);
    qint64 id = v.vchId;
    QString no = v.vchNo.trimmed();
    if (v.editMode) {
        checkBeforeWrite(save, v, id, true, [&] {
            if (v.mode == PurchaseReturn) giveBackWaitingMarks(m_db, id);
            // Read before takeBackStored deletes the lines, since the old batches are needed
            // afterwards to see which texts were corrected.
            const ItemBatches stored = storedBatches(m_db, id);
            takeBackStored(m_db, save, post, kind, kind, id);
            // The voucher's stock goes first: a batch whose text was corrected
            // then keeps its row.
            if (!post.write()) post.refuse();
            renameCorrectedBatches(m_db, stored, batchesOf(v.lines));
        });
    } else {
        // The id is drawn first and the number after it, because numbers are given out under the
        // same lock as ids. Whatever number the window showed is replaced.
        id = save.newDocument(QStringLiteral("tblStockJournal"), [&] { return nextVchId(); });
        no = nextVchNo(kind);   // a new voucher always takes the kind's next number
        checkBeforeWrite(save, v, 0, false, {});
    }
    // The original bill may have given the note its place of supply and value.
    m_calc.CalculateAmount(v);
    m_calc.setGstSection(v);

    const bool credit = v.mop.trimmed().toUpper() == QLatin1String("CREDIT");
    // Counts for a sales return alone; other kinds store 0 whatever the window holds. The value
    // goes to the header and the stock lines, and decides which lines wait for a purchase return.
    const int nonSaleable = v.mode == SalesReturn ? v.returnMode : 0;
    // Shared by the update and the insert, so its order must match both column lists. The update
    // adds id and kind behind it for the WHERE; the insert puts the id in front.
    const db::Params head{no, kind, document::dateOrNull(v.vchDate), v.ledgerId, v.otherExp,
                          v.discount, v.amount, v.mop, v.salesManId, v.taxAmt,
                          taxModeTexts().value(v.taxMode), v.narration.left(500), v.processed ? 1 : 0,
                          nonSaleable, v.cgstTot, v.sgstTot, v.igstTot, v.taxType, v.stateId,
                          v.partyGstin, v.retInvNo.trimmed(),
                          v.retInvDate.isValid() ? cellDate(v.retInvDate) : QString(),
                          v.retInvValue, v.billType};
    if (v.editMode) {
        db::Params p = head;
        p << id << kind;
        const int n = m_db.execAffected(
            QStringLiteral("UPDATE tblStockJournal SET VchNo = ?, VchType = ?, VchDate = ?, LedgerID = ?, OtherExp = ?, "
                           "OtherDisc = ?, Amount = ?, MOP = ?, SalesManID = ?, TaxAmt = ?, TaxType = ?, Narration = ?, "
                           "ProcessedToSales = ?, blnNonSaleable = ?, CGSTTotal = ?, SGSTTotal = ?, IGSTTotal = ?, "
                           "GSTType = ?, StateID = ?, PARTYGSTIN = ?, RetInvNo = ?, RetInvDate = ?, RetInvValue = ?, "
                           "BillType = ? WHERE VchID = ? AND VchType = ?"),
            p);
        // Anything but one changed row means that the header is not where it was expected.
        // Throwing keeps lines and postings from being written without it.
        if (n != 1) throw db::DbError(QStringLiteral("The voucher's header was not stored (%1 rows changed).").arg(n));
    } else {
        db::Params p{id};
        p << head;
        const int n = m_db.execAffected(
            QStringLiteral("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, OtherExp, OtherDisc, "
                           "Amount, MOP, SalesManID, TaxAmt, TaxType, Narration, ProcessedToSales, blnNonSaleable, "
                           "CGSTTotal, SGSTTotal, IGSTTotal, GSTType, StateID, PARTYGSTIN, RetInvNo, RetInvDate, "
                           "RetInvValue, BillType) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?)"),
            p);
        if (n != 1) throw db::DbError(QStringLiteral("The voucher's header was not stored (%1 rows changed).").arg(n));
    }

    std::vector<db::Params> lineParams;
    lineParams.reserve(v.lines.size());
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const StockLine& l = v.lines[i];
        const LineFigures& f = l.f;
        // Lines are numbered anew from 1 in their present order. Purchase returns point at
        // sales-return lines by this number, which is why a sales return they drew on is refused
        // before it gets here.
        const qint64 slNo = qint64(i + 1);
        // Lines of a sales return with return mode 1 start on the waiting list for a purchase
        // return.
        const int waiting = nonSaleable == 1 ? 1 : 0;
        // Values in the order of kLineColumns. The single tax percent is the sum of the three GST
        // rates, so 9 + 9 + 0 is stored as 18 beside its parts. A line without a source line or
        // bill stores NULL there, not 0.
        lineParams.push_back(
            {id, slNo, l.itemId, l.batch, document::dateOrNull(l.expiry), f.qtyIn, f.qtyOut, f.free, f.prate, f.ptr,
             f.srate, f.mrp, f.cgstPer + f.sgstPer + f.igstPer, f.taxes(), f.amount, document::dateOrNull(l.mfgDate),
             f.sratePercent, f.purchRateIncl ? 1 : 0, f.salesRateIncl ? 1 : 0, f.medicine ? 1 : 0, f.addTax ? 1 : 0,
             waiting, f.cgstPer, f.cgstAmt, f.sgstPer, f.sgstAmt, f.igstPer, f.igstAmt, f.taxable, f.cessPer,
             f.cessAmt, l.sourceVchId > 0 ? QVariant(l.sourceVchId) : QVariant(QMetaType(QMetaType::LongLong)),
             l.sourceVchId > 0 ? QVariant(l.sourceSlNo) : QVariant(QMetaType(QMetaType::LongLong)),
             l.retInvId > 0 ? QVariant(l.retInvId) : QVariant(QMetaType(QMetaType::LongLong)),
             f.floodCessPer, f.floodCessAmt});
    }
    document::insertRows(m_db, QStringLiteral("tblStockJournalDetail"), kLineColumns, lineParams);

    // A purchase return takes its filled lines off the waiting list; a line
    // another voucher took meanwhile stops the save.
    if (v.mode == PurchaseReturn) {
        for (size_t i = 0; i < v.lines.size(); ++i) {
            const StockLine& l = v.lines[i];
            if (l.sourceVchId <= 0) continue;
            // The condition on the mark makes the update itself the test: one changed row means
            // that the line was still waiting. Two lines of this return naming the same source
            // line fail here too, as the second finds the mark already off.
            const int n = m_db.execAffected(
                QStringLiteral("UPDATE tblStockJournalDetail SET WaitingForPurchaseReturn = 0 WHERE VchID = ? AND "
                               "SlNo = ? AND ItemID = ? AND WaitingForPurchaseReturn = 1"),
                {l.sourceVchId, l.sourceSlNo, l.itemId});
            if (n != 1) document::refuse(waitingGoneText(lineName(l, i)));
        }
    }

    // Stock: every line, the kind's way.
    mdlStock::StockLine sl;
    // One stock line is filled again on each pass, so a field set here must be set for every line,
    // or it would carry over from the line before. Quantity is the sum of both columns; the
    // direction comes from stockMode.
    for (const StockLine& l : v.lines) {
        sl.ItemID = qint32(l.itemId);
        sl.Batch = l.batch;
        sl.Expiry = l.expiry;
        sl.MfgDate = l.mfgDate;
        sl.RateInclusive = l.f.salesRateIncl ? 1 : 0;
        sl.Qty = l.f.qtyIn + l.f.qtyOut;
        sl.Free = l.f.free;
        sl.PRate = l.f.prate;
        sl.PTR = l.f.ptr;
        sl.SRate = l.f.srate;
        sl.MRP = l.f.mrp;
        sl.blnNonSaleable = nonSaleable;
        sl.Spare = QStringLiteral("0");
        if (!post.addStock(kind, stockMode(l.f, v.mode), id, {}, sl, v.vchDate)) post.refuse();
    }

    // Returns go to the ledger.
    if (v.mode == SalesReturn || v.mode == PurchaseReturn) {
        // A return on credit is posted against its party, any other against ledger 3.
        const qint64 p = credit ? v.ledgerId : 3;
        const bool sales = v.mode == SalesReturn;
        // Goods going back to an unregistered supplier take back the GST his
        // bill put into their cost, not input tax it never claimed.
        const bool taxed = v.taxMode != TaxNone && (sales || returnClaimsInputTax(m_db, v));
        const double tax = taxed ? Numbers::RoundHalfUp(v.taxAmt, 4) : 0;
        // Taken as the remainder, so that goods and tax make up the amount: 1180 with 180 tax
        // posts 1000 and 180. When the tax is not to be split off, the whole 1180 is posted as
        // goods.
        const double main = Numbers::RoundHalfUp(v.amount - tax, 4);
        qint64 taxLedger = 0;
        // GST uses the same ledgers as VAT. A tax mode not listed leaves the ledger at 0, and no
        // tax entry is made.
        switch (v.taxMode) {
        case TaxVAT: taxLedger = sales ? 35 : 38; break;
        case TaxKGST: taxLedger = sales ? 40 : 39; break;
        case TaxCST: taxLedger = sales ? 36 : 37; break;
        case TaxGST: taxLedger = sales ? 35 : 38; break;
        default: break;
        }
        // Takes the debit ledger first, then the credit ledger; a failed entry stops the save.
        auto postOne = [&](qint64 dr, qint64 cr, double amount) {
            if (post.addVoucher(kind, v.vchDate, dr, cr, QString(), amount, id, 0, no, v.narration, 0) < 0)
                post.refuse();
        };
        // A sales return debits ledger 6 and credits the party; a purchase return debits the party
        // and credits ledger 7. A credit sales return of 1180 with 180 GST thus credits its party
        // twice, with 1000 and 180.
        if (sales) postOne(6, p, main); else postOne(p, 7, main);
        if (taxLedger != 0 && tax != 0) {
            if (sales) postOne(taxLedger, p, tax); else postOne(p, taxLedger, tax);
        }
    }
    if (!post.write()) post.refuse();

    takeLastRates(m_db, v.lines,
                  [](const StockLine& l) { return std::vector<double>{l.f.prate, l.f.mrp, l.f.srate}; });

    // Charges.
    m_db.exec(QStringLiteral("DELETE FROM tblCharges WHERE VchType = ? AND RefID = ?"), {kind, id});
    for (const StockCharge& c : v.charges) {
        // Skips rows left blank in the window. The test asks whether an amount was typed, not
        // whether it is 0, so a typed 0 is kept.
        if (c.name.isEmpty() && c.operation.isEmpty() && !c.amountTyped && c.narration.isEmpty()) continue;
        m_db.exec(QStringLiteral("INSERT INTO tblCharges (RefID, VchType, ChargeName, Operation, Amount, Narration) "
                                 "VALUES (?, ?, ?, ?, ?, ?)"),
                  {id, kind, c.name.left(50), c.operation, c.amount, c.narration.left(50)});
    }

    // Read after the last write, charges included; an earlier stamp would not match the stored
    // rows, and the next save from this window would be refused.
    const QByteArray stamp = readStamp(m_db, id, kind);
    v.vchId = id;
    v.vchNo = no;
    v.editMode = true;
    v.stamp = stamp;
}

// Returns nothing when the voucher was deleted, otherwise the reason. An unknown kind gives a
// refusal without a message.
std::optional<document::Refusal> StockJournalStore::tryDelete(const Voucher& v)
{
    const QString kind = v.kind();
    if (kind.isEmpty()) return document::Refusal{};
    if (auto no = deleteRightRefusal(kind)) return no;
    // Goes by the flag the window loaded; the stored rows are compared through the stamp further
    // on.
    if (v.processed)
        return document::Refusal{QStringLiteral("This is a processed Entry. Cant Delete Now"), ui::Icon::Critical};
    return deleteStoredVoucher(
        m_db, kind, v.vchId, v.stamp, {},
        [&] {
            // Both steps need the voucher's rows in place: the marks are found through its lines
            // and the party through its header. A deleted return credits nobody, hence party 0 and
            // amount 0.
            if (v.mode == PurchaseReturn) giveBackWaitingMarks(m_db, v.vchId);
            if (v.mode == SalesReturn)
                document::checkCreditDrawnOn(m_db, {kind}, v.vchId, storedPartyOf(m_db, v.vchId), 0, 0, true);
        },
        [&] {
            // Runs once the return's own lines are gone, as refuseWhenReturnedToSupplier expects;
            // a refusal here has to undo the deletion.
            if (v.mode == SalesReturn) refuseWhenReturnedToSupplier(m_db, v.vchId, v.vchNo, true);
            m_db.exec(QStringLiteral("DELETE FROM tblCharges WHERE VchType = ? AND RefID = ?"), {kind, v.vchId});
        });
}

bool StockJournalStore::deleteEntry(const Voucher& v) { return shownDelete(tryDelete(v)); }

std::optional<document::Refusal> deleteRightRefusal(const QString& rightsName)
{
    const QString no = mdlControlManager::permissionRefusal(3, rightsName);
    if (no.isEmpty()) return std::nullopt;
    return document::Refusal{no, ui::Icon::Critical};
}

// Turns the result into a yes or no for the window and shows the refusal on the way; true means
// deleted.
bool shownDelete(const std::optional<document::Refusal>& refusal)
{
    if (!refusal) return true;
    refusal->show();
    return false;
}

// Deletes one stored voucher with its lines, stock and ledger entries. before runs while header
// and lines are still stored; after runs when both are gone but stock and ledger entries are not
// yet reversed. Either may throw to refuse, and each may be empty. Without historyKind, stock is
// removed under the kind's own name.
std::optional<document::Refusal> deleteStoredVoucher(const db::Database& db, const QString& kind, qint64 vchId,
                                                     const QByteArray& stamp,
                                                     const std::function<QString()>& historyKind,
                                                     const std::function<void()>& before,
                                                     const std::function<void()>& after)
{
    const document::DocumentSave save = stockSave(db);
    return save.runDelete([&] {
        save.reopen(vchId, stamp, [&] { return StockJournalStore::readStamp(db, vchId, kind); });
        if (before) before();
        // Asked here because the header and lines are still stored, should the answer depend on
        // them.
        const QString history = historyKind ? historyKind() : kind;
        save.giveBack(history, vchId);
        // Its number was given out all the same: it is kept (a credit note is
        // filed as cancelled), and neither it nor the id is given again.
        db.exec(QStringLiteral("INSERT INTO tblStockJournalDeleted (VchID, VchNo, VchDate, VchType, TaxType, DeletedOn) "
                               "SELECT VchID, VchNo, VchDate, VchType, TaxType, ? FROM tblStockJournal "
                               "WHERE VchID = ? AND VchType = ?"),
                {QDateTime(QDate::currentDate(), QTime::currentTime()), vchId, kind});
        db::keepDeletedId(db, QStringLiteral("tblStockJournal"), vchId);
        const int n = db.execAffected(QStringLiteral("DELETE FROM tblStockJournal WHERE VchID = ? AND VchType = ?"),
                                      {vchId, kind});
        // An id stored under another kind matches nothing and ends here, before its lines are
        // deleted.
        if (n != 1)
            throw db::DbError(QStringLiteral("The voucher's header was not deleted (%1 rows changed).").arg(n));
        db.exec(QStringLiteral("DELETE FROM tblStockJournalDetail WHERE VchID = ?"), {vchId});
        if (after) after();
        // Stock goes by the history name and ledger entries by the kind, as in takeBackStored.
        posting::DocumentPosting post(db);
        post.removeStock(history, vchId);
        post.removeVouchers(kind, vchId);
        if (!post.write()) post.refuse();
    });
}

// Gives no voucher in three cases: the id is not stored, its kind is unknown, or the database
// failed. Only the last fills problem, so a caller can tell an error from a missing voucher.
std::optional<Voucher> StockJournalStore::load(qint64 vchId, QString* problem) const
{
    try {
        // The left join keeps a voucher whose ledger row is missing; its party name then has no
        // value to come from.
        const auto head = m_db.rows(QStringLiteral("SELECT s.*, l.LAliasName AS vkAlias, l.Fax AS vkFax "
                                                   "FROM tblStockJournal s LEFT JOIN tblLedger l ON l.LID = s.LedgerID "
                                                   "WHERE s.VchID = ?"),
                                    {vchId});
        if (head.empty()) return std::nullopt;
        const db::Row& h = head.front();
        Voucher v;
        v.mode = modeOfKind(db::toText(h["VchType"]));
        if (v.mode == 0) return std::nullopt;
        const QString amt = m_settings.amtFormat;
        v.editMode = true;
        v.vchId = db::toInt(h["VchID"]);
        v.vchNo = db::toText(h["VchNo"]);
        v.vchDate = db::toDate(h["VchDate"]);
        v.party = db::toText(h["vkAlias"]);
        v.ledgerId = db::toInt(h["LedgerID"]);
        v.otherExp = Numbers::Format(db::toDouble(h["OtherExp"]), amt);
        v.discount = Numbers::Format(db::toDouble(h["OtherDisc"]), amt);
        // Columns that may be NULL get a stated default: NONE for the GST type, 0 for the bill
        // value, no tax for the tax mode, Regular Sales for the bill type.
        v.taxType = h["GSTType"].isNull() ? QStringLiteral("NONE") : db::toText(h["GSTType"]);
        v.partyGstin = db::toText(h["PARTYGSTIN"]);
        v.stateId = db::toInt(h["StateID"]);
        v.retInvNo = db::toText(h["RetInvNo"]);
        v.retInvValue = h["RetInvValue"].isNull() ? QStringLiteral("0") : plainNumber(db::toDouble(h["RetInvValue"]));
        // writeVoucher stores this date as cell text, so it is read that way first, and as a
        // database date when that fails.
        v.retInvDate = readCellDate(db::toText(h["RetInvDate"]));
        if (!v.retInvDate.isValid()) v.retInvDate = db::toDate(h["RetInvDate"]);
        v.processed = db::toInt(h["ProcessedToSales"]) == 1;
        v.narration = db::toText(h["Narration"]);
        // Whatever is not CASH is shown as Credit.
        v.mop = db::toText(h["MOP"]).trimmed().toUpper() == QLatin1String("CASH") ? QStringLiteral("Cash")
                                                                                   : QStringLiteral("Credit");
        v.salesManId = db::toInt(h["SalesManID"]);
        v.taxMode = h["TaxType"].isNull() ? TaxNone : taxModeFromText(db::toText(h["TaxType"]), TaxNone);
        v.returnMode = db::toInt(h["blnNonSaleable"]) == 1 ? 1 : 0;
        v.billType = h["BillType"].isNull() ? QStringLiteral("Regular Sales") : db::toText(h["BillType"]);

        const auto lines = m_db.rows(QStringLiteral("SELECT s.*, i.ItemName AS vkItemName FROM tblStockJournalDetail s "
                                                    "INNER JOIN tblItemMaster i ON i.ItemID = s.ItemID "
                                                    "WHERE s.VchID = ? ORDER BY s.SlNo"),
                                     {vchId});
        v.lines.reserve(lines.size());
        for (const db::Row& r : lines) {
            JournalLine l;
            l.itemId = db::toInt(r["ItemID"]);
            // The links to the source line and the bill travel with the line, so that saving again
            // names the same ones.
            l.sourceVchId = db::toInt(r["SourceVchID"]);
            l.sourceSlNo = db::toInt(r["SourceSlNo"]);
            l.retInvId = db::toInt(r["RetInvID"]);
            l.set(ColItem, db::toText(r["vkItemName"]));
            l.set(ColBatch, db::toText(r["Batch"]));
            // The date is kept beside its cell text; printing prefers the date and reads the text
            // when there is none.
            l.expiry = db::toDate(r["Expiry"]);
            l.mfgDate = db::toDate(r["MfgDate"]);
            l.set(ColExpiry, cellDate(l.expiry));
            l.set(ColMfgDate, cellDate(l.mfgDate));
            l.set(ColQtyIn, plainNumber(db::toDouble(r["QtyIN"])));
            l.set(ColQtyOut, plainNumber(db::toDouble(r["QtyOut"])));
            // As stored: a free quantity the quantity format cannot show is
            // still the one the voucher moved.
            l.set(ColFree, plainNumber(db::toDouble(r["Free"])));
            auto money = [&](int c, const char* col) { l.set(c, Numbers::Format(db::toDouble(r[QLatin1String(col)]), amt)); };
            money(ColPRate, "PRate");
            money(ColPtr, "PTR");
            money(ColSRate, "SRate");
            money(ColMrp, "MRP");
            money(ColCgstPer, "CGSTTaxPer");
            money(ColCgstAmt, "CGSTTaxAmt");
            money(ColSgstPer, "SGSTTaxPer");
            money(ColSgstAmt, "SGSTTaxAmt");
            money(ColIgstPer, "IGSTTaxPer");
            money(ColIgstAmt, "IGSTTaxAmt");
            money(ColTaxable, "ItaxableAmt");
            money(ColCessPer, "IcessPer");
            money(ColCessAmt, "IcessAmt");
            money(ColFcPer, "IfloodCessPer");
            money(ColFcAmt, "IFloodCessAmt");
            money(ColAmount, "Amount");
            money(ColSratePercent, "SratePercent");
            auto yn = [&](int c, const char* col) {
                l.set(c, db::toInt(r[QLatin1String(col)]) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"));
            };
            yn(ColPurchRateIncl, "RateInclusivePurchase");
            yn(ColSalesRateIncl, "RateInclusive");
            yn(ColMedicine, "TaxOnMRP");
            // NULL leaves the cell empty, which is different from a stored NO.
            if (!r["AddTaxTovalue"].isNull()) yn(ColAddTax, "AddTaxTovalue");
            v.lines.push_back(std::move(l));
        }
        for (const auto& r : m_db.rows(QStringLiteral("SELECT ChargeName, Operation, Amount, Narration FROM tblCharges "
                                                      "WHERE VchType = ? AND RefID = ?"),
                                       {v.kind(), vchId}))
            v.charges.push_back({db::toText(r[0]), db::toText(r[1]), plainNumber(db::toDouble(r[2])), db::toText(r[3])});
        m_calc.CalculateAmount(v);
        // A return's amount holds its share of its bills' cash discount and
        // round-off besides its lines: what was stored, shown again.
        if (v.mode == SalesReturn || v.mode == PurchaseReturn) {
            // The first calculation gives the amount without the share, and what is missing to the
            // stored amount is the share. Stored 1165 against a computed 1180 gives -15, and the
            // second calculation then arrives at 1165.
            v.billShare = document::roundAmount(db::toDouble(h["Amount"]) - v.amount, document::decimalsOf(amt));
            m_calc.CalculateAmount(v);
        }
        // The state of the books this window starts from; a later save or delete hands it to
        // reopen for comparison.
        v.stamp = readStamp(m_db, vchId, v.kind());
        return v;
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        return std::nullopt;
    }
}

} // namespace stock
