#pragma once
// Saving, deleting and loading accounts vouchers and debit and credit notes
// (tblNotes, one row per line) with their ledger postings.
//
// Every save is one transaction: a stored voucher is taken under its document
// lock, checked to be still as it was opened, and replaced whole (rows and
// postings); a new one takes its id and sequence number inside the
// transaction. A failing statement rolls everything back and is shown.

#include "core/db/Database.h"
#include "core/document/Outcome.h"
#include "vouchers/AccountsVoucher.h"

#include <optional>

namespace document { class DocumentSave; }

namespace vouchers {

// Where the window puts the focus after a refused save (the refusal's
// focus; its line is the 0-based line the message names, -1 for none).
namespace SaveFocus {
enum Where : int { None = 0, VchNo, HeaderLedger, Lines, SalesMan, Party, GeneralTab, TaxLedger };
}

// A save answers with the documents' one outcome.
using SaveResult = document::Outcome;

class VoucherStore {
public:
    explicit VoucherStore(const db::Database& db, qint64 companyStateCode = 0);

    // The save command of the accounts voucher window (receipts, payments,
    // journals, contras). On success the voucher holds its id, number,
    // sequence number and stamp and is in edit mode, its amounts rounded to
    // the paisa. A refusal is returned, not shown; nothing is stored then.
    // The first voucher of a kind comes back with the question
    // kStartingNumber (startingNumberQuestion(kind), an input box proposing
    // "1"; nothing saved) unless it carries its startingNumber; the answer,
    // read by readStartingNumber, starts the series (no number: refused, the
    // focus on the number box).
    SaveResult save(AccountsVoucher& v, const document::Answers& answers = {});
    static inline const QString kStartingNumber = QStringLiteral("starting number");
    // The checks of save() without the save: the refusal save() would give,
    // or nullopt when it would go on. The voucher then holds what a save
    // would store: empty lines gone, every amount within the limits and
    // rounded to the paisa. withRight false: the user's right to save is not
    // asked (a print).
    std::optional<SaveResult> refusalOf(AccountsVoucher& v, bool withRight = true) const;
    // The save command of the note window.
    SaveResult saveNote(AccountsVoucher& v, const document::Answers& answers = {});
    // The checks of saveNote() without the save, as refusalOf() is to save().
    std::optional<SaveResult> noteRefusalOf(AccountsVoucher& v, bool withRight = true) const;
    // The checks before a note is printed: noteRefusalOf() without the save
    // right and, for a stored note shown with changes not saved (changed),
    // every check its save runs on the change (the note as it was opened, the
    // credit sales bills draw on), nothing written.
    // A stored note shown unchanged is held to what is stored: one changed
    // or deleted at another computer since it was opened is refused with
    // the save's message.
    std::optional<SaveResult> notePrintRefusalOf(AccountsVoucher& v, bool changed) const;
    // The same for a receipt, payment, journal or contra: refusalOf() without
    // the save right, and the checks of a stored voucher's change, or of its
    // being still what is stored.
    std::optional<SaveResult> printRefusalOf(AccountsVoucher& v, bool changed) const;

    // The delete right: the refusal when the user lacks it (shown by
    // nobody), else nullopt.
    std::optional<document::Refusal> deleteRight(const AccountsVoucher& v) const;
    // Deletes the stored voucher: the delete right, then its rows and
    // postings, unless it was changed or deleted at another computer since it
    // was opened. nullopt when deleted; else the refusal (not shown; an empty
    // message: nothing to tell). The window asks deleteQuestion() first.
    std::optional<document::Refusal> deleteVoucher(const AccountsVoucher& v);
    // "Are you sure to delete this Voucher"
    static QString deleteQuestion();

    // A stored voucher or note; nullopt when no row has that id, or it cannot
    // be read: why goes to *problem (the caller shows it). The kind is the stored one made regular ("Debit Note"
    // -> "DebitNote"); for notes the party is the side whose ledger is a
    // customer or supplier (the credited side when neither or both are).
    std::optional<AccountsVoucher> load(qint64 vchId, QString* problem = nullptr) const;

    // The next internal id over all kinds, and the kind's next sequence number.
    qint64 nextVchId() const;
    qint64 nextAutoNum(const QString& kind) const;
    // The number a new voucher of the kind is offered with: what its save
    // would give it, the series' next number with the numbers typed ahead of
    // the series passed over.
    QString proposedNumber(const QString& kind) const;
    // The LID of the ledger whose alias is the name, 0 when none (or when it
    // cannot be read: why goes to *problem, for the windows' lists to show).
    qint64 ledgerIdFromName(const QString& name, QString* problem) const;
    // The id of the kind's voucher with that number, 0 when none.
    qint64 findByNumber(const QString& kind, const QString& vchNo) const;

    // What the rows of a stored voucher hold; empty when there is none.
    static QByteArray readStamp(const db::Database& db, qint64 vchId);

private:
    SaveResult write(AccountsVoucher& v, bool note, const document::Answers& answers);
    // Inside the save of a stored voucher, before it is written again (and
    // inside the print's checks of a changed note): its lock, the stamp it
    // was opened with, a number it was given that another of its kind holds
    // and, for a note, the credit sales bills draw on. Throws the refusal.
    void checkStoredChange(const document::DocumentSave& save, const AccountsVoucher& v, bool note) const;
    // The print's checks of a stored voucher or note (nothing for a new one).
    std::optional<SaveResult> storedPrintRefusal(const AccountsVoucher& v, bool changed, bool note) const;
    // Locks the credit of the parties the voucher names, now and as stored.
    void lockCredit(const AccountsVoucher& v, qint64 storedId) const;
    bool checkLines(AccountsVoucher& v, bool note, SaveResult& r) const;
    bool checkFigures(AccountsVoucher& v, SaveResult& r) const;
    // ledgerIdFromName for the save: throws db::DbError.
    qint64 ledgerIdOf(const QString& name) const;

    db::Database m_db;
    qint64 m_stateCode;
};

} // namespace vouchers
