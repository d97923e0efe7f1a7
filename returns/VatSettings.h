#pragma once
// The VAT return's settings schemes: the dealer's details and the typed tax
// rows kept under a scheme name per workstation (system name) in tblVATSettings.

#include "core/db/Database.h"
#include "returns/VatForm10.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace returns::vat {

// The sixteen keys in saving order, each with its box or tax grid row.
struct SchemeKey {
    QString key;
    QString box;      // a dealer box, or empty
    int taxRow = -1;  // a tax grid row, or -1
};
const QVector<SchemeKey>& schemeKeys();

// Creates tblVATSettings when the database has none.
void CreateVATSettingsTable(const db::Database& db);

// save: stores value under (scheme, key, systemName) and returns "".
// Otherwise returns the stored value; when there is none, stores value and
// returns it. Throws db::DbError.
QString ManageVATSettings(const db::Database& db, const QString& scheme, const QString& key, const QString& value,
                          bool save, const QString& systemName);

// The sixteen key/value pairs of a form, tax rows as their leading number in
// plain text (an empty cell is "0").
QVector<QPair<QString, QString>> schemeValues(const Form10& form);

// Saves the form's sixteen values under the scheme in one transaction: all of
// them or, on failure (db::DbError thrown), none.
void saveScheme(const db::Database& db, const QString& scheme, const Form10& form, const QString& systemName);

// Loads a scheme into the form's boxes and tax rows. Rows saved by any
// workstation count; where several hold a key, this workstation's row wins.
// Keys without a row leave their box as it is. Throws db::DbError.
void FillSchemeValues(const db::Database& db, const QString& scheme, const QString& systemName, Form10& form);

// The saved scheme names, sorted.
QStringList schemeNames(const db::Database& db);

} // namespace returns::vat
