#pragma once
// Where one financial year meets the next, for the saves of either year.
//
// A cheque received in the old year and still pending at the roll-over is
// carried into the new company with its voucher's old date; once collected
// there, its postings belong to the new year's books, never before its first
// day (the carried openings already stand for everything before it).
//
// A company that was rolled over into a newer one carries a mark naming the
// newer company. A save that still changes its closing balances or stock
// leaves the newer company's openings behind: the first such save of the
// session is told so once it is stored (the save unit shows the notice).

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace posting {

// The date the postings of a collected cheque carry: its voucher's date when
// that lies inside the company's year; for a cheque carried in from the year
// before, the day it was first collected (`collectedBefore`, when inside the
// year) or else `workingDate`, brought inside the year (its first day at the
// earliest, its last at the latest).
QDate collectionDate(const db::Database& db, const QDate& voucherDate, const QDate& collectedBefore,
                     const QDate& workingDate);

// The company's year as its record gives it; invalid dates when unknown.
struct CompanyYear {
    QDate start, end;
};
CompanyYear companyYear(const db::Database& db);

// Marks the company `db` as rolled over into the company listed as
// `listName` (database `database`). Run on the old company after the roll-over.
void markRolledOver(const db::Database& db, const QString& listName, const QString& database);
// Removes the mark (the new company is a copy of the old one).
void clearRolledOverMark(const db::Database& db);
// The newer company's list name and database when `db` was rolled over.
struct RolledOverInto {
    QString listName, database;
};
std::optional<RolledOverInto> rolledOverInto(const db::Database& db);

// The notice of a save into a rolled-over year.
QString rolledOverSaveText(const QString& company, const RolledOverInto& into);

// Called by a write of postings or stock inside its transaction: when the
// company was rolled over and this session has not been told yet, the notice
// waits for the save to be stored. A company found not rolled over is looked
// at again a minute later (at once after a roll-over by this program).
void noteChangedBalances(const db::Database& db);
// The waiting notice, once: taken by the save unit after its commit. A save
// that is rolled back drops it (dropRolledOverNotice at the start of a save).
std::optional<QString> takeRolledOverNotice();
void dropRolledOverNotice();

} // namespace posting
