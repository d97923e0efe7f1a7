#pragma once
// Companies: the company record (tblCompanyMaster) of the open company, a new
// company database copied from the model and listed in the startup database,
// and the earliest financial-year start the stored documents allow.

#include "core/db/Database.h"
#include <QDate>
#include <QString>
#include <optional>

namespace company::companies {

struct Record {
    qint64 id = 0;
    QString code, name, address, city, state, pin, country, phone, fax, licence, ecomGstin, gstin;
    qint64 stateId = 0;   // 0: no state chosen
    QDate fyStart, fyEnd;
};

std::optional<Record> load(const db::Database& db);

// The latest financial-year start the documents allow: the earliest date of a
// voucher or stock-ledger row that is not an opening entry; invalid when none.
QDate GetLeastStartDate(const db::Database& db);

// Messages of the company window.
QString dateOrderText();      // "Correct the date"
QString noCodeText();         // "Enter company code"
QString noNameText();         // "Enter company name"
QString requiredText();       // "Required Fileds are not filled properly"
QString codeExistsText();     // "This company code already exists, give another code."
QString failedText();         // "Failed, Try again"
QString tooLateText(const QDate& least);

// Saves the open company's record and moves every opening entry (vouchers and
// the three kinds of opening stock) to the day before the year's start, in one
// transaction with its activity-log line. Returns the refusal, or "" when saved.
// Throws db::DbError (nothing is then changed).
QString saveEdit(const db::Database& db, const Record& r);

// The login state and the registry copy of the record after a save.
void mirror(const QString& app, const Record& r);

// Renames the company in the startup list (its row by code).
void renameListed(const db::Database& startup, const QString& code, const QString& name);

struct NewResult {
    bool ok = false;
    QString message;   // the refusal or failure
    QString database;
    qint64 id = 0;
};
// Makes a new company database `code` from the model `modelDb` and lists it in
// the startup database: the code is checked (letters and digits, not starting
// with a number above zero, not listed yet), the copy made, its company record
// written (inserted when the model has none), and only then the startup row
// inserted; a failure after the copy drops it again. No other company's row is
// touched.
NewResult NewCompany(const db::Database& startup, const QString& modelDb, const QString& code, const QString& name,
                     const QDate& fyStart, const QDate& fyEnd);

} // namespace company::companies
