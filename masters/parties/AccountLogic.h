#pragma once
// Saves of the employee, account-group, asset-register and price-list windows.
// Each save is one transaction; messages go through the prompt layer.

#include "core/db/Database.h"
#include "core/document/MasterStamp.h"
#include <QString>
#include <QVector>

namespace masters {

// ---------------------------------------------------------------- employees

struct EmployeeInput {
    qint64 id = 0;  // the hidden id of the employee being edited
    QString code, name, sex, marital, address, phone, email, remarks, commission;
    bool createLedger = false;
    QString stamp;  // of the stored employee as the window read it (employeeRecord)
};

document::MasterRecord employeeRecord();

// Saves a new employee (isNew) or replaces the stored one; with createLedger a
// new employee also gets a ledger in group 20. Returns the id, 0 when refused.
qint64 saveEmployee(const db::Database& db, EmployeeInput& in, bool isNew);

// ---------------------------------------------------------------- account groups

document::MasterRecord accountGroupRecord();

// Saves a group under a base nature; editId is the edited group's id (edit
// mode), saved only while it is stored as `opened` (its stamp when the window
// read it). New groups take the highest id plus one, at least 20. Returns the
// id, 0 when refused.
int saveAccountGroup(const db::Database& db, const QString& nature, const QString& name, bool editMode,
                     int editId, const QString& opened);

// ---------------------------------------------------------------- assets

struct AssetRow {
    QString description, qty, value, serialNo, location, depreciation, remarks, acquiredOn, lifeTime,
        marketValue;
};
// The assets of one ledger (by its id), in the order the window lists them.
document::MasterRecord assetsRecord();
// Replaces every asset of the ledger with the rows whose description is not
// blank, while the ledger's assets are stored as `opened` (their stamp when
// the window listed them; then as saved). ledgerId <= 0: "Asset Ledger is not
// selected Properly". True when saved.
bool saveAssets(const db::Database& db, qint64 ledgerId, const QVector<AssetRow>& rows, QString& opened);

// ---------------------------------------------------------------- price lists

struct PriceListInput {
    qint64 id = 0;            // the name box's tag: the list being edited, 0 for none
    QString name;
    QString description;
    bool percentage = true;
    bool showAsDiscount = false;
    bool active = true;
    QString calculationType;  // "BasedonSRate", "BasedonPRate" or "As Service charge"
    QString servCharge;
    QString stamp;            // of the stored list's header as the window read it (priceListRecord)
};

// The header columns of a price list (every row of the list holds them).
document::MasterRecord priceListRecord();

// The stored name: every "-ServCharge" removed, then appended again for a
// service-charge list.
QString storedPriceListName(const QString& typed, const QString& calculationType);
// Saves a new list (header row) or rewrites the header columns on every row of
// an edited list. Returns the list id, 0 when refused.
qint64 savePriceList(const db::Database& db, PriceListInput& in, bool editMode);

} // namespace masters
