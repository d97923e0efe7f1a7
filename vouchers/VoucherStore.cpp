/*
 * Checks, stores, posts, deletes and loads accounts vouchers and notes, kept in tblNotes as one
 * row for each line with the header repeated. save() and saveNote() run their own checks and then
 * share write(), which does its database work in one unit: an edit drops the old rows and
 * postings, a new voucher takes its numbers, and both then insert and post afresh. The stamp set
 * by load() or write() travels in the voucher and is handed back before a later change or delete.
 * Within a save the number is settled before the parties' credit is locked.
 */
#include "vouchers/VoucherStore.h"
#include "vouchers/VoucherAsk.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/document/CreditUses.h"
#include "core/document/DocumentSave.h"
#include "core/document/LockOrder.h"
#include "core/document/Figures.h"
#include "core/document/RecordLock.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/DocumentStamp.h"
#include "core/posting/mdlAccounts.h"
#include "core/posting/YearSeam.h"
#include "core/schema/Schema.h"
#include "core/ui/Prompt.h"

#include <algorithm>

namespace vouchers {

namespace {

const QString kLockKind = QStringLiteral("Notes");

// Saves, deletes, proposed numbers and print checks all get their unit here, so they work under
// the same lock kind.
document::DocumentSave saveUnit(const db::Database& db)
{
    return document::DocumentSave(db, kLockKind, QStringLiteral("voucher"));
}

// What sales bills draw on a stored credit note: checked before the note is
// deleted, made smaller than that or given to another party. A note of
// another kind draws nothing.
void checkCreditNoteUse(const db::Database& db, const QString& kind, qint64 id, qint64 newParty, double newAmount,
                        bool deleting)
{
    if (kind.compare(QLatin1String("CreditNote"), Qt::CaseInsensitive) != 0 || id <= 0) return;
    // write() puts the party of a note in CrLid on every row, so MIN only reduces the rows to one
    // value.
    const qint64 party = db::toInt(db.scalar(QStringLiteral("SELECT MIN(CrLid) FROM tblNotes WHERE VchId = ?"), {id}));
    // The note may be stored under either spelling of its kind, so the check is given both.
    QStringList kinds{kind};
    if (const QString other = otherSpelling(kind); !other.isEmpty()) kinds << other;
    document::checkCreditDrawnOn(db, kinds, id, party, newParty, newAmount, deleting);
}

SaveResult refused(SaveFocus::Where focus, const QString& message, ui::Icon icon = ui::Icon::Critical, int line = -1)
{
    SaveResult r;
    r.refuse(message, icon, focus, line);
    return r;
}

const QString kVoucherColumns = QStringLiteral(
    "VchId, VchNo, Vchdate, DrLid, CrLid, amount, RefNo, Reason, SalesManID, narration, VchType, AutoNum, DrCr, "
    "ChequeNo, BankName, ChequeStatus, ChequeDate, Notes, partyID, partyGSTN, StateID, GSTType, BillType, "
    "transType, HSNID, QTY, CGSTTotal, SGSTTotal, IGSTTotal, CGSTLID, SGSTLID, IGSTLID, BillAmount, CGSTTaxPer, "
    "SGSTTaxPer, IGSTTaxPer, RowGuid");
const QString kNoteColumns = QStringLiteral(
    "VchId, VchNo, Vchdate, DrLid, CrLid, amount, RefNo, Reason, SalesManID, narration, VchType, AutoNum, RowGuid");

// The new or edit right of the kind's rights node: the refusal's text, empty when allowed.
QString saveRight(const QString& rightsName, bool editing)
{
    // The right asked for is 2 for a change and 1 for a new voucher; deleteRight() asks for 3. A
    // kind without a rights node is not restricted.
    return rightsName.isEmpty() ? QString() : mdlControlManager::permissionRefusal(editing ? 2 : 1, rightsName);
}

// Either the group id or the group name is enough. load() uses this to tell which side of a stored
// note is the party.
bool isPartyLedger(const QVariant& groupId, const QVariant& groupName)
{
    const qint64 g = db::toInt(groupId);
    const QString n = db::toText(groupName).trimmed().toUpper();
    return g == 10 || g == 11 || n == QLatin1String("CUSTOMER") || n == QLatin1String("SUPPLIER");
}

} // namespace

VoucherStore::VoucherStore(const db::Database& db, qint64 companyStateCode) : m_db(db), m_stateCode(companyStateCode) {}

qint64 VoucherStore::nextVchId() const { return m_db.nextId(QStringLiteral("tblNotes"), QStringLiteral("VchId")); }

// AutoNum runs separately for each kind, while VchId runs through the whole table.
qint64 VoucherStore::nextAutoNum(const QString& kind) const
{
    return m_db.nextId(QStringLiteral("tblNotes"), QStringLiteral("AutoNum"), QStringLiteral("VchType = ?"), {kind});
}

// Only a proposal for the window: the empty wanted number asks for the next free one of the
// series. write() settles the number again, because another workstation may have stored this one
// by then.
QString VoucherStore::proposedNumber(const QString& kind) const
{
    const QString next = QString::number(nextAutoNum(kind));
    try {
        return saveUnit(m_db).number(
            QString(), [&](const QString& n) { return findByNumber(kind, n) != 0; }, [&] { return next; });
    } catch (const document::Refused&) {
        return next;   // no free number follows: the save says so
    }
}

// 0 stands for a name without a ledger as well as for a failed read; only *problem tells them
// apart.
qint64 VoucherStore::ledgerIdFromName(const QString& name, QString* problem) const
{
    try {
        return ledgerIdOf(name);
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        return 0;
    }
}

// When several ledgers share an alias the lowest LID is the answer, and that is the id
// checkLines() expects a line with this name to carry.
qint64 VoucherStore::ledgerIdOf(const QString& name) const
{
    if (name.trimmed().isEmpty()) return 0;
    return db::toInt(
        m_db.scalar(QStringLiteral("SELECT LID FROM tblLedger WHERE LAliasName = ? ORDER BY LID LIMIT 1"), {name}));
}

// A blank number finds nothing and returns 0, which the callers that look for a free number read
// as not taken.
qint64 VoucherStore::findByNumber(const QString& kind, const QString& vchNo) const
{
    if (vchNo.trimmed().isEmpty()) return 0;
    return db::toInt(m_db.scalar(QStringLiteral("SELECT VchId FROM tblNotes WHERE VchType = ? AND VchNo = ? "
                                                "ORDER BY VchId LIMIT 1"),
                                 {kind, vchNo.trimmed()}));
}

// The order by ID is part of the stamp: the same rows read in another order could look like a
// change made elsewhere.
QByteArray VoucherStore::readStamp(const db::Database& db, qint64 vchId)
{
    return posting::storedStamp(db, {QStringLiteral("SELECT * FROM tblNotes WHERE VchId = ? ORDER BY ID")}, vchId)
        .toLatin1();
}

bool VoucherStore::checkLines(AccountsVoucher& v, bool note, SaveResult& r) const
{
    // Empty lines go; for a note every line without an amount goes.
    for (int i = int(v.lines.size()) - 1; i >= 0; --i) {
        const VoucherLine& l = v.lines[size_t(i)];
        // A note drops a line without an amount even when it names a ledger. A voucher drops a
        // line only when name, amount and id are all missing, so a half-filled line stays and is
        // judged below.
        const bool drop = note ? l.noAmount : l.ledger.trimmed().isEmpty() && l.noAmount && l.ledgerId == 0;
        if (drop) v.lines.erase(v.lines.begin() + i);
    }
    // Every remaining line needs the ledger it names; an amount without a
    // ledger would silently leave the books short of the total shown.
    bool any = false;
    for (int i = int(v.lines.size()) - 1; i >= 0; --i) {
        const VoucherLine& l = v.lines[size_t(i)];
        qint64 byName = 0;
        try {
            byName = ledgerIdOf(l.ledger);
        } catch (const db::DbError& e) {
            r = refused(note ? SaveFocus::Lines : SaveFocus::GeneralTab, e.text(), ui::Icon::Warning, i);
            return false;
        }
        // The name is looked up again to catch text changed after the ledger was picked: a line
        // holding id 120 whose text now belongs to ledger 133, or to none (0), is refused. The
        // second half catches an amount of 50 with neither name nor id, where both ids are 0 and
        // would agree.
        if (byName != l.ledgerId || (l.ledgerId == 0 && l.amount != 0)) {
            r = refused(note ? SaveFocus::Lines : SaveFocus::GeneralTab, "Please Select the Ledgers Properly");
            return false;
        }
        if (l.ledgerId != 0) any = true;
    }
    // Lines with id 0 and amount 0 can pass the loop, and write() skips them, so at least one line
    // must carry a ledger.
    if (!any) {
        r = refused(note ? SaveFocus::Lines : SaveFocus::GeneralTab, "Please Select the Ledgers Properly");
        return false;
    }
    return true;
}

bool VoucherStore::checkFigures(AccountsVoucher& v, SaveResult& r) const
{
    // The window read every amount once, typed or pasted, by the documents'
    // one rule; here each is held to the same limits and rounded to the
    // paisa, and that is what is stored and posted.
    document::FigureReader figures;
    // The checked amounts are collected aside and copied only when all of them and the quantity
    // passed, so a refusal leaves the voucher's figures as they were typed.
    std::vector<double> amounts(v.lines.size(), 0.0);
    for (size_t i = 0; i < v.lines.size() && figures.ok(); ++i) {
        const VoucherLine& l = v.lines[i];
        const QString name = l.ledger.trimmed().isEmpty() ? QStringLiteral("line %1").arg(i + 1)
                                                          : document::lineName(int(i), l.ledger);
        amounts[i] = figures.check(l.amount, document::Figure::Amount, QStringLiteral("the amount of ") + name, int(i));
    }
    const double qty =
        figures.check(v.qty, document::Figure::Quantity, QStringLiteral("the quantity of the GST details"));
    if (figures.ok()) {
        for (size_t i = 0; i < v.lines.size(); ++i) v.lines[i].amount = amounts[i];
        v.qty = qty;
        return true;
    }
    // Only a refusal that belongs to a line sends the focus to the lines.
    r = refused(figures.refusal().line >= 0 ? SaveFocus::Lines : SaveFocus::None, figures.refusal().message,
                ui::Icon::Warning, figures.refusal().line);
    return false;
}

SaveResult VoucherStore::save(AccountsVoucher& v, const document::Answers& answers)
{
    // The check also tidies the voucher it is given: amounts are rounded and empty lines removed,
    // and write() relies on both.
    if (std::optional<SaveResult> r = refusalOf(v)) return *r;
    // write() takes any side but Cr as Dr; setting it here lets the caller's voucher show the side
    // that is stored.
    if (v.drCr.trimmed().isEmpty()) v.drCr = QStringLiteral("Dr");
    return write(v, false, answers);
}

// Returns nullopt when the voucher may go on to be written. The checks run in the order the user
// meets them and stop at the first refusal. Printing passes withRight as false, since the right to
// save is not needed to print.
std::optional<SaveResult> VoucherStore::refusalOf(AccountsVoucher& v, bool withRight) const
{
    SaveResult r;
    if (const QString no = withRight ? saveRight(voucherRightsName(v.kind), v.editMode) : QString(); !no.isEmpty())
        return refused(SaveFocus::None, no);
    if (v.vchNo.trimmed().isEmpty()) return refused(SaveFocus::VchNo, "Please enter VchNo", ui::Icon::Information);
    if (v.headerLedger <= 0 && v.headerText.trimmed().isEmpty())
        return refused(SaveFocus::HeaderLedger, "Please enter Ledger", ui::Icon::Warning);
    // Has to come before calcTotal(), so that the totals and the tax checks below work on the
    // rounded amounts that will be stored.
    if (!checkFigures(v, r)) return r;
    const VoucherTotals totals = calcTotal(v, m_stateCode);
    if (totals.lines == 0)
        return refused(SaveFocus::Lines, "This is a Zero value Voucher. Please enter an amount to proceed");
    // load() gives -1 for a voucher stored without a salesman, so such a voucher asks for one when
    // it is saved again; 0 is accepted.
    if (v.salesManId < 0) return refused(SaveFocus::SalesMan, "Please select a salesman to proceed");
    if (!checkLines(v, false, r)) return r;
    if (v.gstType.trimmed().toUpper() != QLatin1String("NONE")) {
        // Only a tax with an amount needs its ledger: with IGST 180 and SGST and CGST 0, the IGST
        // ledger alone is asked for.
        const struct { double total; qint64 lid; const char* name; } taxes[] = {
            {totals.sgst, v.sgstLid, "SGST"}, {totals.cgst, v.cgstLid, "CGST"}, {totals.igst, v.igstLid, "IGST"}};
        for (const auto& t : taxes) {
            if (t.total > 0 && t.lid <= 0)
                return refused(SaveFocus::TaxLedger,
                               QStringLiteral("Please select the %1 ledger").arg(QLatin1String(t.name)));
        }
    }
    return std::nullopt;
}

SaveResult VoucherStore::saveNote(AccountsVoucher& v, const document::Answers& answers)
{
    if (std::optional<SaveResult> r = noteRefusalOf(v)) return *r;
    return write(v, true, answers);
}

std::optional<SaveResult> VoucherStore::noteRefusalOf(AccountsVoucher& v, bool withRight) const
{
    SaveResult r;
    // Must come first: the rights name is looked up by this spelling, and write() stores it and
    // compares it with "DebitNote".
    v.kind = normalKind(v.kind);
    if (const QString no = withRight ? saveRight(noteRightsName(v.kind), v.editMode) : QString(); !no.isEmpty())
        return refused(SaveFocus::None, no);
    if (v.vchNo.trimmed().isEmpty()) return refused(SaveFocus::VchNo, "Please enter VchNo", ui::Icon::Information);
    if (v.partyText.trimmed().isEmpty() || v.noteParty <= 0)
        return refused(SaveFocus::Party, "Please enter Party", ui::Icon::Information);
    if (!checkFigures(v, r)) return r;
    // Lines without an amount are gone after this, so the total below counts what is left.
    if (!checkLines(v, true, r)) return r;
    if (calcTotal(v, m_stateCode).lines == 0)
        return refused(SaveFocus::Lines, "Enter a valid voucher to save", ui::Icon::Warning);
    return std::nullopt;
}

void VoucherStore::lockCredit(const AccountsVoucher& v, qint64 storedId) const
{
    // The credit of every ledger it named or names: a payment back, a
    // journal or a debit note is set against the party's credit notes.
    std::vector<qint64> named{v.headerLedger, v.noteParty, v.partyId};
    // Lines without a ledger add 0 here. storedId lets the parties of the stored rows be locked
    // too, in case the change takes a ledger off the voucher; a new voucher passes 0.
    for (const VoucherLine& l : v.lines) named.push_back(l.ledgerId);
    document::lockPartyCredit(m_db, document::creditParties(m_db, storedId, named));
}

void VoucherStore::checkStoredChange(const document::DocumentSave& save, const AccountsVoucher& v, bool note) const
{
    // Comes before every other check, since a voucher changed or deleted elsewhere makes the rest
    // pointless. Must be called inside a DocumentSave unit, whose refusals it raises.
    save.reopen(v.vchId, v.stamp, [&] { return readStamp(m_db, v.vchId); });
    // Given another number, it takes it only when no other voucher of its
    // kind holds it, under the lock new vouchers take their numbers in.
    const QString no = v.vchNo.trimmed();
    // A number left as it was takes no number lock and is not searched for, so a voucher keeps its
    // own number without question. Blanks around either text do not count as a change.
    if (no != db::toText(m_db.scalar(QStringLiteral("SELECT MIN(VchNo) FROM tblNotes WHERE VchId = ?"), {v.vchId}))
                  .trimmed()) {
        m_db.lockForNewId(QStringLiteral("tblNotes"));
        const QString kind = normalKind(v.kind);
        // Its own rows are left out by VchId, because each of them holds the number. Both
        // spellings of the kind share one series.
        if (db::toInt(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM tblNotes WHERE VchType IN (?, ?) AND "
                                                 "VchNo = ? AND VchId <> ?"),
                                  {kind, otherSpelling(kind), no, v.vchId})) > 0) {
            QString noun = note ? noteRightsName(kind) : voucherRightsName(kind);
            if (noun.isEmpty()) noun = kind;
            document::refuse(QStringLiteral("%1 No %2 is stored already. Please give this %1 another number.")
                                 .arg(noun, no),
                             ui::Icon::Warning, SaveFocus::VchNo);
        }
    }
    // After the number's lock, as a new voucher takes them.
    lockCredit(v, v.vchId);
    if (note) {
        double amount = 0;
        // Adds up just the lines write() will store, so lines of 100 and 50 are checked as a
        // credit of 150 against what bills have drawn.
        for (const VoucherLine& l : v.lines)
            if (l.ledgerId != 0) amount += l.amount;
        checkCreditNoteUse(m_db, v.kind, v.vchId, v.noteParty, amount, false);
    }
}

std::optional<SaveResult> VoucherStore::printRefusalOf(AccountsVoucher& v, bool changed) const
{
    if (std::optional<SaveResult> r = refusalOf(v, false)) return r;
    return storedPrintRefusal(v, changed, false);
}

std::optional<SaveResult> VoucherStore::notePrintRefusalOf(AccountsVoucher& v, bool changed) const
{
    if (std::optional<SaveResult> r = noteRefusalOf(v, false)) return r;
    return storedPrintRefusal(v, changed, true);
}

std::optional<SaveResult> VoucherStore::storedPrintRefusal(const AccountsVoucher& v, bool changed, bool note) const
{
    // A new voucher has no stored rows to compare with, so the checks of its contents are enough.
    if (!v.editMode) return std::nullopt;
    try {
        // The save's checks of the change, under its locks, in a transaction
        // that is rolled back: nothing is written. Shown unchanged, it is
        // still what is stored: another computer's change since it was
        // opened leaves the window's figures behind the books.
        db::Transaction tx(m_db);
        const document::DocumentSave save = saveUnit(m_db);
        const std::optional<document::Refusal> refusal = save.run([&] {
            // An unchanged voucher needs only the stamp check; the number and credit checks matter
            // when the window holds something different from the books.
            if (changed) checkStoredChange(save, v, note);
            else save.reopen(v.vchId, v.stamp, [&] { return readStamp(m_db, v.vchId); });
        });
        // Rolled back whether or not the check refused, which also gives up the locks it took.
        tx.rollback();
        if (!refusal) return std::nullopt;
        SaveResult r;
        r.refusal = *refusal;
        // A refusal may come without a text; the caller still needs something to show.
        if (r.refusal.message.isEmpty())
            r.refuse(note ? QStringLiteral("This note cannot be printed.") : QStringLiteral("This voucher cannot be printed."));
        return r;
    } catch (const db::DbError& e) {
        return refused(SaveFocus::None, e.text());
    }
}

SaveResult VoucherStore::write(AccountsVoucher& v, bool note, const document::Answers& answers)
{
    SaveResult r;
    // The series of the kind's first voucher starts at the number answered.
    qint64 startingNumber = v.startingNumber;
    if (answers.contains(kStartingNumber)) {
        const document::Answer& typed = answers.value(kStartingNumber);
        QString problem;
        // Any button but Ok is read as an empty answer, so cancelling starts the series at 1.
        const auto start = readStartingNumber(typed.button == ui::Ok ? typed.text : QString(), &problem);
        if (!start) return refused(SaveFocus::VchNo, problem, ui::Icon::Warning);
        startingNumber = *start;
    }
    const QString kind = v.kind;
    const VoucherTotals totals = calcTotal(v, m_stateCode);
    qint64 id = v.vchId, autoNum = v.autoNum;
    QString no = v.vchNo.trimmed();
    QByteArray stamp;
    bool askStart = false;
    const document::DocumentSave save = saveUnit(m_db);
    const auto refusal = save.run([&] {
        QString guid;
        // Set from the voucher at the start of the body, so that running it again would not go on
        // from values an earlier run left behind.
        id = v.vchId;
        autoNum = v.autoNum;
        no = v.vchNo.trimmed();
        askStart = false;
        posting::DocumentPosting post(m_db);
        // The day a collected cheque was first posted as collected.
        QDate collectedBefore;
        if (v.editMode) {
            checkStoredChange(save, v, note);
            // Read while the old postings still stand, because they are removed below. A note has
            // no cheque and leaves the date null.
            if (!note)
                collectedBefore = db::toDate(m_db.scalar(
                    QStringLiteral("SELECT MIN(TrDate) FROM tblVoucher WHERE TrType = ? AND RefNo = ? AND Optional = 0"),
                    {kind, id}));
            // The voucher (its cheque) keeps its lasting identity whatever is changed.
            guid = db::toText(m_db.scalar(QStringLiteral("SELECT MIN(RowGuid) FROM tblNotes WHERE VchId = ?"), {id}));
            // Everything needed from the old rows, the stamp check and the RowGuid included, must
            // be read before this. The rows are written afresh below, so a line removed in the
            // window is gone from the table too.
            m_db.exec(QStringLiteral("DELETE FROM tblNotes WHERE VchId = ?"), {id});
            post.removeVouchers(kind, id);
            // Postings made under the kind's other spelling go as well; left behind, they would
            // stand in the books beside the new ones.
            const QString other = otherSpelling(kind);
            if (!other.isEmpty()) post.removeVouchers(other, id);
        } else {
            // An edit keeps its VchId and AutoNum; only a new voucher takes fresh ones, inside the
            // unit, where the numbers shown in the window no longer count.
            id = save.newDocument(QStringLiteral("tblNotes"), [&] { return nextVchId(); });
            autoNum = nextAutoNum(kind);
            const auto taken = [&](const QString& n) { return findByNumber(kind, n) != 0; };
            const auto series = [&] { return QString::number(autoNum); };
            // AutoNum 1 means that no voucher of the kind has been numbered yet. Notes skip the
            // question and use the ordinary series.
            if (autoNum == 1 && !note) {
                // The kind's first voucher starts the series where the user said.
                if (startingNumber <= 0) {
                    // The empty refusal leaves the unit before a row is inserted; the flag tells
                    // write() afterwards that this is a question and not a failure.
                    askStart = true;
                    throw document::Refused{};
                }
                // With 1001 answered, the voucher gets number 1001 if it is free, and AutoNum is
                // lifted from 1 to 1001 below, so the series goes on from there.
                const QString start = QString::number(startingNumber);
                no = save.number(start, taken, [&] { return start; });
            } else {
                // A number another station stored meanwhile, or one typed
                // ahead of the series: this voucher takes the next free one.
                no = save.number(no, taken, series);
            }
            // A number of the series keeps the series with it: one the series
            // gave past numbers typed ahead, whether here or as the window's
            // proposal.
            bool numeric = false;
            const qint64 asNumber = no.toLongLong(&numeric);
            // Suppose AutoNum is 7. If 7 and 8 were typed ahead and the series gives 9, AutoNum
            // becomes 9. If the user typed a free 50, AutoNum stays 7 and the series is not pulled
            // up to 50. A number with letters in it leaves AutoNum alone.
            if (numeric && asNumber > autoNum &&
                (autoNum == 1 || no != v.vchNo.trimmed() || no == save.number(QString(), taken, series)))
                autoNum = asNumber;
            // Number first, credit second, as in checkStoredChange(): two workstations taking
            // these locks in opposite orders could wait for each other.
            lockCredit(v, 0);
        }

        // The ledgers it names, held for the save: a delete of one waits for
        // it, and one another workstation deleted refuses the save.
        document::useLedger(m_db, note ? v.noteParty : v.headerLedger,
                            note ? QStringLiteral("The party") : QStringLiteral("The ledger ") + v.headerText.trimmed());
        for (const VoucherLine& l : v.lines)
            document::useLedger(m_db, l.ledgerId, QStringLiteral("The ledger ") + l.ledger.trimmed());

        // A new voucher gets its identity here, as does an old one stored without any; all its
        // rows share it.
        if (guid.isEmpty()) guid = schema::newRowGuid();
        std::vector<db::Params> rows;
        const QString narration = v.narration.trimmed();
        // Only a voucher can have a pending cheque. While pending it is posted on the voucher's
        // own date with this mark; once collected, the date comes from collectionDate(), which is
        // given the day it was first posted as collected so that a later edit can take it into
        // account.
        const int pending = note ? 0 : (isPendingCheque(v.chequeNo, v.chequeStatus) ? 1 : 0);
        // A cheque carried in from the year before is collected inside this year.
        const QDate postOn = note || pending != 0 || v.chequeNo.trimmed().isEmpty()
                                 ? v.vchDate
                                 : posting::collectionDate(m_db, v.vchDate, collectedBefore, gLogin().gAppDate);
        const bool sideDr = v.drCr.trimmed().toUpper() != QLatin1String("CR");
        // An exact comparison is enough, because noteRefusalOf() has already put the kind into its
        // normal spelling.
        const bool debitNote = kind == QLatin1String("DebitNote");
        for (const VoucherLine& l : v.lines) {
            // checkLines() lets a line without a ledger through only when its amount is 0, so
            // skipping it loses no money.
            if (l.ledgerId == 0) continue;
            const double amount = l.amount;
            qint64 dr, cr;
            if (note) {
                dr = l.ledgerId;
                cr = v.noteParty;
                rows.push_back({id, no, document::dateOrNull(v.vchDate), dr, cr, amount, v.refNo.left(200), v.details.left(500),
                                0, narration.left(200), kind, autoNum, guid});
                // The row above is stored first, with the line's ledger in DrLid and the party in
                // CrLid for both kinds of note. Only the posting is turned round for a debit note;
                // swapping earlier would change the stored sides as well.
                if (debitNote) std::swap(dr, cr);
                if (post.addVoucher(kind, v.vchDate, dr, cr, QString::number(id), amount, id, 0, no, narration, 0) < 0)
                    post.refuse();
                continue;
            }
            // The header's ledger takes the side in drCr and the line's ledger the other: with Dr,
            // header 120 and a line of 500 on ledger 305, 120 is debited and 305 credited with
            // 500.
            dr = sideDr ? v.headerLedger : l.ledgerId;
            cr = sideDr ? l.ledgerId : v.headerLedger;
            // The order must match kVoucherColumns. Header fields, tax totals and the bill amount
            // are the same on every row, and load() takes the header from the first one. Longer
            // texts are cut to the given lengths without a message.
            rows.push_back({id, no, document::dateOrNull(v.vchDate), dr, cr, amount, v.refNo.left(200), QString(),
                            v.salesManId, narration.left(200), kind, autoNum, sideDr ? "Dr" : "Cr",
                            v.chequeNo.trimmed().left(100), v.bankName.left(100), v.chequeStatus.left(100),
                            document::dateOrNull(v.chequeDate), v.notes.left(500), v.partyId, v.partyGstin.left(50), v.stateId,
                            v.gstType, v.billType, v.transType, v.hsnCode.trimmed().left(50),
                            v.qty, totals.cgst, totals.sgst, totals.igst, v.cgstLid, v.sgstLid,
                            v.igstLid, totals.billAmount, v.cgstPer, v.sgstPer, v.igstPer, guid});
            if (post.addVoucher(kind, postOn, dr, cr, QString::number(id), amount, id, v.salesManId, no, narration,
                                pending) < 0)
                post.refuse();
        }
        // An edit has already deleted the old rows by now, so going on without new ones would
        // leave the voucher with none.
        if (rows.empty()) document::refuse(QStringLiteral("Please Select the Ledgers Properly"), ui::Icon::Critical);
        if (!note && v.gstType.trimmed().toUpper() != QLatin1String("NONE")) {
            // An inward supply: the tax ledger is debited and the party
            // credited. Tax collected on a receipt (an advance) is output tax:
            // the tax ledger is credited against the receipt's own ledger, and
            // the party stays credited with what it paid.
            const bool collected = kind.compare(QLatin1String("Receipt"), Qt::CaseInsensitive) == 0;
            const std::pair<double, qint64> taxes[] = {
                {totals.sgst, v.sgstLid}, {totals.cgst, v.cgstLid}, {totals.igst, v.igstLid}};
            for (const auto& [total, lid] : taxes) {
                if (total <= 0) continue;
                // On a Receipt with IGST 18 the header's ledger is debited and the IGST ledger
                // credited with 18; on another kind the IGST ledger is debited and the party
                // credited.
                const qint64 dr = collected ? v.headerLedger : lid;
                const qint64 cr = collected ? lid : v.partyId;
                if (post.addVoucher(kind, postOn, dr, cr, QString::number(id), total, id, v.salesManId, no,
                                    narration, pending) < 0)
                    post.refuse();
            }
        }
        document::insertRows(m_db, QStringLiteral("tblNotes"), note ? kNoteColumns : kVoucherColumns, rows);
        // Posted after the rows are in, and still inside the unit, so a posting that fails takes
        // the rows back with it.
        if (!post.write()) post.refuse();
        document::setVoucherAgainstCredit(m_db, kind, id);
        // Read last and inside the unit, so it describes the rows just stored and not a change
        // another workstation makes right after.
        stamp = readStamp(m_db, id);
    });
    // Tested before the refusal, since asking for the number also ended the unit with one. The
    // caller puts the question and calls again with the answer.
    if (askStart) {
        document::Question q{kStartingNumber, startingNumberQuestion(kind)};
        q.input = true;
        q.defaultValue = QStringLiteral("1");
        q.title = gLogin().gTitle;
        return SaveResult::asking(q);
    }
    if (refusal) {
        r.refusal = *refusal;
        return r;
    }
    // The voucher takes its id, numbers and stamp only now, so a refused save leaves them as they
    // were. From here on it is in edit mode, and the next save replaces these rows instead of
    // adding a second voucher. The log needs the old mode, hence the copy.
    const bool wasEdit = v.editMode;
    v.vchId = id;
    v.autoNum = autoNum;
    v.vchNo = no;
    v.editMode = true;
    v.stamp = stamp;
    mdlMain::WriteUserLog((wasEdit ? QStringLiteral("Updated  ") : QStringLiteral("Cerated  ")) + kind +
                          QStringLiteral("  ") + no);
    r.saved = true;
    return r;
}

QString VoucherStore::deleteQuestion() { return QStringLiteral("Are you sure to delete this Voucher"); }

std::optional<document::Refusal> VoucherStore::deleteRight(const AccountsVoucher& v) const
{
    // The kind is looked up among the vouchers first and then among the notes; one that neither
    // knows may be deleted without a right.
    QString name = voucherRightsName(v.kind);
    if (name.isEmpty()) name = noteRightsName(v.kind);
    const QString no = name.isEmpty() ? QString() : mdlControlManager::permissionRefusal(3, name);
    if (no.isEmpty()) return std::nullopt;
    return document::Refusal{no, ui::Icon::Critical};
}

std::optional<document::Refusal> VoucherStore::deleteVoucher(const AccountsVoucher& v)
{
    // Asked here too, for callers that come without deleteAsking().
    if (auto no = deleteRight(v)) return no;
    const QString kind = v.kind;
    const document::DocumentSave save = saveUnit(m_db);
    const auto refusal = save.runDelete([&] {
        save.reopen(v.vchId, v.stamp, [&] { return readStamp(m_db, v.vchId); });
        document::lockPartyCredit(m_db, document::creditParties(m_db, v.vchId));
        // Must run while the rows still exist, because it reads the note's party from them, and
        // after the credit lock, so that no bill draws on the note between the check and the
        // delete.
        checkCreditNoteUse(m_db, kind, v.vchId, 0, 0, true);
        document::dropVoucherUses(m_db, kind, v.vchId);
        m_db.exec(QStringLiteral("DELETE FROM tblNotes WHERE VchId = ?"), {v.vchId});
        posting::DocumentPosting post(m_db);
        post.removeVouchers(kind, v.vchId);
        // As in write(), postings under the other spelling go too.
        const QString other = otherSpelling(kind);
        if (!other.isEmpty()) post.removeVouchers(other, v.vchId);
        if (!post.write()) post.refuse();
    });
    if (refusal) return refusal;
    mdlMain::WriteUserLog(QStringLiteral("Deleted ") + kind + QStringLiteral(" with vchno ") + v.vchNo.trimmed());
    return std::nullopt;
}

std::optional<AccountsVoucher> VoucherStore::load(qint64 vchId, QString* problem) const
{
    std::vector<db::Row> rows;
    QByteArray stamp;
    QString partyAlias;
    try {
        rows = m_db.rows(QStringLiteral(
                             "SELECT n.*, L.LAliasName AS crAlias, Lc.LAliasName AS drAlias, "
                             "L.AccountGroupID AS crGroupId, L.GroupName AS crGroupName, "
                             "Lc.AccountGroupID AS drGroupId, Lc.GroupName AS drGroupName "
                             "FROM tblNotes n LEFT JOIN tblLedger L ON L.LID = n.CrLid "
                             "LEFT JOIN tblLedger Lc ON Lc.LID = n.DrLid WHERE n.VchId = ? ORDER BY n.ID"),
                         {vchId});
        // A null result with *problem untouched means there is no such voucher; a failed read sets
        // *problem. The left joins keep a line whose ledger can no longer be found.
        if (rows.empty()) return std::nullopt;
        stamp = readStamp(m_db, vchId);
        const qint64 party = db::toInt(rows.front().value("partyID"));
        if (party != 0)
            partyAlias = db::toText(m_db.scalar(QStringLiteral("SELECT LAliasName FROM tblLedger WHERE LID = ?"), {party}));
    } catch (const db::DbError& e) {
        if (problem) *problem = e.text();
        return std::nullopt;
    }
    // The header fields are the same on every row, so the first one speaks for the voucher.
    const db::Row& f = rows.front();
    AccountsVoucher v;
    v.kind = normalKind(db::toText(f.value("VchType")));
    v.editMode = true;
    v.vchId = vchId;
    v.autoNum = db::toInt(f.value("AutoNum"));
    v.vchNo = db::toText(f.value("VchNo"));
    v.vchDate = db::toDate(f.value("Vchdate"));
    v.refNo = db::toText(f.value("RefNo"));
    v.narration = db::toText(f.value("narration"));
    v.stamp = stamp;
    if (v.isNote()) {
        const bool drParty = isPartyLedger(f.value("drGroupId"), f.value("drGroupName"));
        const bool crParty = isPartyLedger(f.value("crGroupId"), f.value("crGroupName"));
        // The party is taken from the debit side only when that side alone is a party ledger. When
        // both or neither are, the credit side is used, which is where write() stores it. The
        // first row decides for all lines.
        const bool partyIsDr = drParty && !crParty;
        v.noteParty = db::toInt(f.value(partyIsDr ? "DrLid" : "CrLid"));
        v.partyText = db::toText(f.value(partyIsDr ? "drAlias" : "crAlias"));
        v.details = db::toText(f.value("Reason"));
        for (const db::Row& row : rows) {
            VoucherLine l;
            l.ledgerId = db::toInt(row.value(partyIsDr ? "CrLid" : "DrLid"));
            l.ledger = db::toText(row.value(partyIsDr ? "crAlias" : "drAlias"));
            l.amount = db::toDouble(row.value("amount"));
            v.lines.push_back(l);
        }
        return v;
    }
    v.drCr = db::toText(f.value("DrCr")).trimmed().toUpper() == QLatin1String("CR") ? QStringLiteral("Cr")
                                                                                     : QStringLiteral("Dr");
    const bool dr = v.drCr == QLatin1String("Dr");
    v.headerLedger = db::toInt(f.value(dr ? "DrLid" : "CrLid"));
    v.headerText = db::toText(f.value(dr ? "drAlias" : "crAlias"));
    // A missing salesman becomes -1 and not 0, because refusalOf() asks only when the value is
    // negative.
    v.salesManId = f.value("SalesManID").isNull() ? -1 : db::toInt(f.value("SalesManID"));
    v.chequeNo = db::toText(f.value("ChequeNo"));
    v.bankName = db::toText(f.value("BankName"));
    // A null leaves the value a new AccountsVoucher starts with; GSTType below does the same for
    // an empty text.
    if (!f.value("ChequeStatus").isNull()) v.chequeStatus = db::toText(f.value("ChequeStatus"));
    v.chequeDate = db::toDate(f.value("ChequeDate"));
    v.notes = db::toText(f.value("Notes"));
    v.partyId = db::toInt(f.value("partyID"));
    v.partyText = partyAlias;
    v.partyGstin = db::toText(f.value("partyGSTN"));
    v.stateId = db::toInt(f.value("StateID"));
    if (!db::toText(f.value("GSTType")).isEmpty()) v.gstType = db::toText(f.value("GSTType"));
    v.billType = db::toText(f.value("BillType"));
    v.transType = db::toText(f.value("transType"));
    v.hsnCode = db::toText(f.value("HSNID"));
    v.qty = db::toDouble(f.value("QTY"));
    v.sgstLid = db::toInt(f.value("SGSTLID"));
    v.cgstLid = db::toInt(f.value("CGSTLID"));
    v.igstLid = db::toInt(f.value("IGSTLID"));
    v.sgstPer = db::toDouble(f.value("SGSTTaxPer"));
    v.cgstPer = db::toDouble(f.value("CGSTTaxPer"));
    v.igstPer = db::toDouble(f.value("IGSTTaxPer"));
    // The lines are on the side opposite the header: with Dr, the header was read from DrLid and
    // each line's ledger comes from CrLid, the reverse of what write() stored.
    for (const db::Row& row : rows) {
        VoucherLine l;
        l.ledgerId = db::toInt(row.value(dr ? "CrLid" : "DrLid"));
        l.ledger = db::toText(row.value(dr ? "crAlias" : "drAlias"));
        l.amount = db::toDouble(row.value("amount"));
        v.lines.push_back(l);
    }
    return v;
}

} // namespace vouchers
