#pragma once
// Rows the system relies on by id: the GST states, the users and groups ADMIN
// and SALES, the account groups below 20 with the groups 20 and 24, and the
// system ledgers below 102.
//
// Seeding never deletes: a missing row is inserted, and on the system ledgers
// and groups the fields the system relies on (names, group, nature) are put
// back when they differ; everything else a user keeps (addresses, phone
// numbers, opening balances, state, notes ...).

#include "core/db/Database.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace schema {

struct SeedLedger {
    qint64 lid;
    const char* name;
    const char* alias;
    const char* groupName;   // as inserted; nullptr = NULL
    const char* type;        // "Dr" / "Cr"; nullptr = NULL
    bool opBalanceZero;      // OpBalance 0, else NULL
    const char* appearIn;    // nullptr = NULL
    const char* address;     // nullptr = NULL
    const char* creditDays;  // nullptr = NULL
    int accountGroupId;
};

struct SeedGroup {
    int id;
    const char* name;
    const char* nature;
};

struct SeedState {
    int id;
    const char* name;
    const char* type;
};

const std::vector<SeedState>& seedStates();
const std::vector<SeedGroup>& seedAccountGroups();   // in the order of insertion
const std::vector<SeedLedger>& seedLedgers();        // in the order of insertion

// The password the seeded ADMIN starts with; its first login asks for a new one.
QString defaultAdminPassword();

// The rights-tree nodes of the administration windows (company, settings,
// year-end, users and groups, the consoles), in the tree's order.
const QStringList& administrationNodes();
// The deny string the seeded SALES group starts with: every administration node.
QString salesGroupAccess();

// The name of a seeded group (empty when the id is not seeded).
QString seedGroupName(int id);

namespace detail {
// Each returns the number of rows it changed.
int seedStatesRows(const db::Database& db);
int seedUsersAndGroups(const db::Database& db);
int seedAccountGroupRows(const db::Database& db);
int seedSystemLedgers(const db::Database& db);
// A new company's number prefixes of the sales kinds besides Sales (cash
// "SC/", credit "CR/", petty "PS/"), where none is set.
int seedSalesPrefixes(const db::Database& db);
// The seeded general customer (ledger 100) without a state takes the
// company's state (a code above 0).
int seedGeneralCustomerState(const db::Database& db, int companyState);
// Bills, notes and purchases stored without a state of the list take the
// place their tax says (CGST and SGST: the company's state, a code above 0).
int seedBillStates(const db::Database& db, int companyState);
// Rows only a new company database starts with (category "<NONE>").
int seedModelRows(const db::Database& db);
// Bumped whenever a seed row changes (part of the schema fingerprint).
const char* seedVersion();
} // namespace detail

} // namespace schema
