#pragma once
// Reading the parties (customers and suppliers) for the party picker.

#include "core/db/Database.h"
#include <QString>
#include <vector>

namespace masters {

struct PartyRow {
    qint64 id = 0;
    QString name;       // LName: the customer code, or the supplier's name
    QString alias;      // LAliasName: the party's name
    QString groupName;  // "Supplier" or "Customer" in any mix of capitals
    QString address;    // trimmed
    QString phone;
    QString taxNo;      // Fax: GSTIN or TIN
    QString dlNos;
    bool isSupplier() const { return groupName.toUpper() == QLatin1String("SUPPLIER"); }
};

// Every ledger whose group is "Supplier" or "Customer" (letter case ignored by
// the database), ordered by name. Throws db::DbError.
std::vector<PartyRow> loadParties(const db::Database& db);

} // namespace masters
