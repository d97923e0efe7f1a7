#pragma once
// The ledger table's writes shared by the customer, ledger and employee
// windows: the next id, the row insert, the opening-balance posting and the
// delete guard. Everything runs on the caller's connection and transaction.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QDate>
#include <QString>
#include <optional>

namespace masters {

// One row of tblLedger as the master windows write it.
struct LedgerRow {
    qint64 id = 0;
    QString name;        // LName
    QString alias;       // LAliasName
    QString groupName;
    QString type = "Dr"; // side of the opening balance
    double opBalance = 0;
    QString appearIn;
    QString address;
    QString creditDays = "0";
    QString phone;
    QString fax;
    qint64 accountGroupId = 0;
    QString area;
    QString notes;
    double targetAmt = 0;
    QString dlNos;
    QString mnfIds;
    int activeLedger = 1;
    qint64 stateId = 0;
    QString stamp;       // of the stored row as read (readLedger); a save keeps it current
};

// The ledger row as a master record; noun names it in a refusal ("customer",
// "supplier", "ledger").
document::MasterRecord ledgerRecord(const QString& noun = QStringLiteral("ledger"));
// The noun of a ledger of that group: "customer", "supplier" or "ledger".
QString ledgerNoun(const QString& groupName);

// max(LID) + 1, 1 for an empty table; under the id lock inside a transaction.
qint64 nextLedgerId(const db::Database& db);

// A GSTIN typed for a party (ledger id 0: a new one) may be stored when it is
// empty, a valid GSTIN, or the party's stored value unchanged, or `kept` (a
// stored document's own value): older stored values are left as they are.
// Otherwise shows "The GSTIN … is not valid." and gives false. Throws db::DbError.
bool acceptTypedGstin(const db::Database& db, qint64 ledgerId, const QString& gstin,
                      const QString& kept = {});
// The same check without a message box: the refusal's text, empty when accepted.
QString typedGstinRefusal(const db::Database& db, qint64 ledgerId, const QString& gstin, const QString& kept = {});
// The ledger's opening as the books hold it: its "Opening" postings, debit
// less credit; nullopt when it has none.
std::optional<double> bookedOpening(const db::Database& db, qint64 ledgerId);
// The stored row, or false when there is none. Its opening (opBalance and,
// when not zero, type) is the one the books hold.
bool readLedger(const db::Database& db, qint64 id, LedgerRow* out);
// Inserts the row with every column above. Throws db::DbError.
void insertLedger(const db::Database& db, const LedgerRow& r);
// Stores a ledger row with its opening balance in one transaction: a stored
// ledger (editMode) is replaced under its id, a new one takes the next id
// (r.id). The opening balance is posted dated `fyStart` (postOpeningBalance).
// An edit goes ahead only while the stored row is the one read (r.stamp, then
// set to the row as saved); a name or code that cannot be stored is refused.
// A failure is shown ("Ledger with Same Alias Name Already Exists..." for a
// name taken, the year-end message while the year is rolled over, else the
// error's text); false then, with *focus the box to go to ("" for none).
bool storeLedger(const db::Database& db, LedgerRow& r, bool editMode, const QDate& fyStart, QString* focus);

// The opening balance as typed or pasted, read as every document's amount
// ("1,000" is 1000; a negative one is kept); nullopt with *problem set
// (naming the opening balance) when it is no amount the program holds.
std::optional<double> readOpeningBalance(const QString& text, QString* problem);
// The same into r.opBalance for a master window's save; a refusal is shown
// and *focus names the opening balance box (false then).
bool takeOpeningBalance(const QString& text, LedgerRow& r, QString* focus);

// Replaces the ledger's "Opening" postings when the amount differs from the
// opening the books hold: removes them and, for a non-zero amount, posts the
// new pair dated `fyStart` against ledger 0 (the ledger debited for "Dr",
// credited for "Cr"); the same opening leaves them as they are. Inside a
// transaction: takes the ledger's opening lock first, which the year-end
// roll-over and the carry of balances refuse while they run (db::DbError with posting::yearEndBusyText()). Throws db::DbError on failure.
void postOpeningBalance(const db::Database& db, qint64 ledgerId, double amount, bool debit,
                        const QDate& fyStart);
// True when the ledger has postings or documents: tblVoucher (either side),
// the LedgerID of sales, purchases, orders and stock journals, or any ledger
// column of the accounts vouchers and notes (DrLid, CrLid, partyID and the
// three GST ledgers).
bool ledgerInUse(const db::Database& db, qint64 ledgerId);
// The parts of that check: postings (tblVoucher, either side); documents
// (sales, purchases, orders, stock journals and tblNotes); tblNotes alone.
bool ledgerInPostings(const db::Database& db, qint64 ledgerId);
bool ledgerInDocuments(const db::Database& db, qint64 ledgerId);
bool ledgerInNotes(const db::Database& db, qint64 ledgerId);

// "Ledger with Same Alias Name Already Exists.Choose another one to Continue"
QString duplicateAliasText();
// "Required fields are not filled properly, Can't Save now"
QString requiredFieldsText();
// The same refusal naming the field to fill ("Code No", "Name", ...).
QString requiredFieldText(const QString& field);

// The delete guard of the customer and ledger windows: shows "This will erase
// all related records,You can't delete this record." and answers false when the
// ledger is in use; true when it may be deleted.
bool CheckCustomersBfrDelete(const db::Database& db, qint64 ledgerId);

} // namespace masters
