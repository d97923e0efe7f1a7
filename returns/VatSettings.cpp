/*
 * Stores a VAT return's typed details as key/value rows, one row per scheme name, key and
 * workstation, and reads them back into a Form10. A fixed key table ties each stored key to either
 * a text box or column 1 of a tax row; saving and loading both walk it, so a key missing there is
 * neither saved nor loaded. Saving writes each value by update, then by insert if nothing was
 * updated; loading overwrites what the form holds. The database table must exist before the other
 * functions run.
 */
#include "returns/VatSettings.h"

#include "core/Numbers.h"
#include "core/db/Dialect.h"

namespace returns::vat {

// Each entry uses one of two targets: with a box name taxRow stays -1, with a tax row the box is
// empty. schemeValues and FillSchemeValues test taxRow >= 0 to choose, so an entry giving both
// would count as a tax row.
const QVector<SchemeKey>& schemeKeys()
{
    static const QVector<SchemeKey> keys = {
        {"VAT_OFFICE_ADDRESS", "txtVatofficeAdd"},
        {"VAT_HELPLINE", "txtHelpline"},
        {"VAT_NAME", "txtDealerName"},
        {"VAT_ADDRESS", "txtDealerAdd"},
        {"VAT_BRANCH", "txtBranchDetail"},
        {"VAT_PHONE", "txtPhone"},
        {"VAT_PLACE", "txtPrincipalPlace"},
        {"VAT_DATE", "txtDate"},
        {"VAT_TIN", "txtTIN"},
        {"VAT_YEAR", "txtYear"},
        {"VAT_RETURN_PERIOD", "txtReturnPeriod"},
        {"VAT_TAX_CREDIT", {}, kExcessCredit},
        {"VAT_CAPITAL_GOODS", {}, kCapitalGoods},
        {"VAT_SALES_RETURNS", {}, kSalesReturns},
        {"VAT_SPECIAL_REBATE", {}, kSpecialRebate},
        {"VAT_REVERSE_TAX", {}, kReverseTax},
    };
    return keys;
}

void CreateVATSettingsTable(const db::Database& db)
{
    if (db.dialect().tableExists(db, "tblVATSettings")) return;
    db.exec(db.dialect().ddl("CREATE TABLE tblVATSettings (SchemeName {TEXT}, KeyName {TEXT}, ValueName {TEXT}, "
                             "SystemName {TEXT})"));
}

namespace {

void insertValue(const db::Database& db, const QString& scheme, const QString& key, const QString& value,
                 const QString& systemName)
{
    db.exec("INSERT INTO tblVATSettings (KeyName, ValueName, SystemName, SchemeName) VALUES (?, ?, ?, ?)",
            {key, value, systemName, scheme});
}

} // namespace

QString ManageVATSettings(const db::Database& db, const QString& scheme, const QString& key, const QString& value,
                          bool save, const QString& systemName)
{
    if (save) {
        // The update's row count tells whether the row exists: 0 means this scheme, key and
        // workstation have none yet, so it is inserted.
        const int changed = db.execAffected("UPDATE tblVATSettings SET ValueName = ? WHERE SchemeName = ? AND "
                                            "KeyName = ? AND SystemName = ?",
                                            {value, scheme, key, systemName});
        if (changed == 0) insertValue(db, scheme, key, value, systemName);
        return {};
    }
    const auto rows = db.rows("SELECT ValueName FROM tblVATSettings WHERE SchemeName = ? AND KeyName = ? AND "
                              "SystemName = ? LIMIT 1",
                              {scheme, key, systemName});
    if (rows.empty()) {
        insertValue(db, scheme, key, value, systemName);
        return value;
    }
    return db::toText(rows.front()[0]);
}

QVector<QPair<QString, QString>> schemeValues(const Form10& form)
{
    QVector<QPair<QString, QString>> out;
    for (const SchemeKey& k : schemeKeys()) {
        if (k.taxRow >= 0) out.append({k.key, plainNumber(form.tax.number(k.taxRow, 1))});
        else out.append({k.key, form.boxes.value(k.box)});
    }
    return out;
}

void saveScheme(const db::Database& db, const QString& scheme, const Form10& form, const QString& systemName)
{
    db::Transaction tx(db);
    // Two workstations saving one scheme at once must not both insert its rows.
    db.lockForNewId("tblVATSettings");
    for (const auto& [key, value] : schemeValues(form)) ManageVATSettings(db, scheme, key, value, true, systemName);
    tx.commit();
}

void FillSchemeValues(const db::Database& db, const QString& scheme, const QString& systemName, Form10& form)
{
    // Other workstations' rows first, this one's last: the last row read wins.
    const auto rows = db.rows("SELECT KeyName, ValueName FROM tblVATSettings WHERE SchemeName = ? "
                              "ORDER BY CASE WHEN SystemName = ? THEN 1 ELSE 0 END, SystemName",
                              {scheme, systemName});
    // Later rows overwrite earlier ones: on workstation B with rows from A, B and C, the order is
    // A, C, B, and a key that B never saved keeps C's value.
    for (const db::Row& r : rows) {
        const QString key = db::toText(r[0]);
        for (const SchemeKey& k : schemeKeys()) {
            // Keys are matched without regard to case, so a row vat_tin fills txtTIN; a key
            // outside the table matches nothing and is skipped.
            if (k.key.compare(key, Qt::CaseInsensitive) != 0) continue;
            const QString value = db::toText(r[1]);
            if (k.taxRow >= 0) form.tax.setText(k.taxRow, 1, value);
            else form.boxes[k.box] = value;
        }
    }
}

QStringList schemeNames(const db::Database& db)
{
    QStringList names;
    for (const db::Row& r : db.rows("SELECT DISTINCT SchemeName FROM tblVATSettings WHERE SchemeName IS NOT NULL "
                                    "ORDER BY SchemeName"))
        names << db::toText(r[0]);
    return names;
}

} // namespace returns::vat
