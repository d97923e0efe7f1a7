#pragma once
// The end of a financial period (window frmEndofPeriod): the roll-over of the
// open company into a new company database for the next period, the split of a
// period at a date, and the carry-forward of an older company's closing
// balances into the open company.
//
// The roll-over and the split work on a copy of the open company, which is
// only read: saves into the company are refused while it runs (the year-end
// lock of the document saves), the copy is made once those under way are
// done, what is carried is read from the copy, and the emptying and the
// opening postings run in one transaction on the copy's own connection. The
// copy is built under a temporary name and takes its own name together with
// its startup row and the old company's mark naming it, last; any failure
// drops it again (the old company's mark as it was), and what a stopped
// roll-over left is cleared by the next one or the start of the program.

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <functional>

namespace company::yearend {

struct Options {
    QDate periodDate;          // "Opening Balances (<=):"
    QString destination;       // the new company's name in the startup list
    bool ledger = true;        // "Ledger Balances"
    bool stock = true;         // "Stock Balances"
    bool split = false;        // "Split Data"
};

struct Result {
    bool ok = false;
    QString message;           // the refusal or failure
    QString database;          // the new company database
    qint64 id = 0;             // its CompanyID
    QString carried;           // the carry-forward: what it brought, in words
};

// Messages of the window.
QString sameCompanyQuestion();   // destination equal to the source
QString doneText();              // "Transfer of opening balances completed successfully"
QString splitDoneText();         // the same, asking for a restart
QString noOlderText();           // "Select the Database File."
QString sameOlderText();         // the older company is the open one
QString successText();           // "Success"

// The last day of the year that opens on `periodDate` (1 April 2025: 31 March 2026).
QDate yearEndOf(const QDate& periodDate);
// The period date the window proposes: the day after the current year's end
// (the next 1 April after the working date when the year end is not known).
QDate proposedPeriodDate(const QDate& yearEnd, const QDate& workDate);
// The question that confirms the new period in words before the roll-over.
QString periodQuestion(const QDate& periodDate);

// The destination the window proposes: the company code, "_" and the year.
QString proposedDestination(const QString& companyCode, const QDate& periodDate);

// Status line and progress of the long steps; may be empty.
using Progress = std::function<void(const QString& status, int percent)>;

// The new period database from the open company `open`, listed in `startup`
// under CompanyID max + 1 and named after the open company's database and that
// id. Without split it is emptied of its transactions (accounts vouchers with
// an uncleared cheque stay, pending) and gets the closing balances of every
// balance-sheet ledger (assets, liabilities and capital, rounded to the paisa),
// the year's result added to "PROFIT & LOSS ACCOUNT", and every batch's
// stock; with split only the transactions up to the period date go, and the
// balances, the stock and the period's result as of that date are posted. The
// print-scheme files and per-system settings keys follow the new name.
Result rollOver(const db::Database& startup, const db::Database& open, const Options& o,
                const Progress& progress = {});

// Replaces the open company's opening postings, opening stock and ledger
// opening balances by the closing balances of the older company `olderCode`
// as of the period date (its ledgers, capital too, with the year's result
// added to "PROFIT & LOSS ACCOUNT" as the roll-over adds it, and its stock),
// in one transaction of `open`, under the year-end lock the roll-over takes
// (other stations' saves are refused meanwhile). The openings are dated the
// open company's first day, as the roll-over dates them.
//
// The two companies number their new rows apart, and either may rename a
// record: each ledger, item, batch and cheque is found here by the lasting
// identity the roll-over copied with it, whatever its names are now. Only
// records no identity claims (made after the roll-over, or before identities
// were kept) are matched by alias or name within the same account group, by
// item code and by batch text. A ledger this company lacks is made here under
// the next id; one whose name here belongs to a ledger of another group is
// named in `carried` and nothing is carried for it; a ledger the older company
// does not know keeps its own opening. An item this company lacks is named and
// nothing is carried. A batch renamed there since the last carry takes its
// new text here; one renamed only here keeps its own. A merge of ledgers or
// items made there is made here too (named), unless this company has joined
// the two already, either way round; a ledger or item matched by name or code
// that this company merged away stands for the one it went into. Only what is
// ticked is touched: a carry of the stock alone leaves every ledger's opening
// as it was, and only the opening stock of batches the older company holds is
// replaced. With the ledger balances the cheques pending in the older company
// are derived afresh: those carried here and still pending give way to those
// pending there now (one settled there is pending here no more, one entered
// there late comes in, one changed there comes once as it is now); a cheque
// collected, bounced or cancelled here stays as it is and is never carried
// pending again, and one collected in both companies is named and nothing is
// carried. The reading and the writing are set-wise: the number of statements
// does not grow with the ledgers, batches and cheques (their rows go in
// multi-row statements of a bounded size).
Result carryForward(const db::Database& open, const QString& olderCode, const Options& o);
// The carry-forward's refusal before anything is read (no older company, the
// open one itself, no date); empty when it may start.
QString carryRefusal(const db::Database& open, const QString& olderCode, const Options& o);
// The date the carry-forward proposes: the day before the open company's
// year starts, which brings the older company's closing balances.
QDate proposedCarryDate(const QDate& openYearStart, const QDate& workDate);
// The question before the carry-forward: what it replaces, and that the
// program ends afterwards.
QString carryQuestion(const QString& olderCode, const QDate& upTo);

// The tag the roll-over of company database `company` gives the names of its
// temporary databases and dumps (the next roll-over clears what a stopped one
// left by it).
QString copyTag(const QString& company);

// What roll-overs that were stopped (killed, the machine switched off) left on
// the server of `startup`: their temporary databases (on SQLite their files)
// and dump folders, of companies that no roll-over is at work on now (of a
// company no longer listed, those over ten minutes old); a new company made
// whole but not yet listed; and (SQLite) year-end lock files nobody holds.
// Removes them and returns their names; nothing to look at costs a look at
// the folders and the lists of companies and databases. Run at the start of
// the program.
QStringList removeStoppedRollOvers(const db::Database& startup);
// The administrator's notice of what removeStoppedRollOvers removed.
QString stoppedRollOverText(const QStringList& removed);
// The step of the start of work (command "RemoveStoppedRollOvers"): removes
// them through the startup connection, writes what it removed in the activity
// log and tells it to an administrator.
void removeStoppedRollOversAtStart();

// Copies the company database `from` to `to` on the server, also while others
// (this program too) have it open; the rows of the tables `withoutRows` may be
// left out (see db::copyLiveDatabase).
void copyCompany(const db::Database& from, const QString& to, const QStringList& withoutRows = {});

} // namespace company::yearend
