// The startup database: the list of companies the login offers.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

// The primary key is CompanyName, so two companies cannot share a name; CompanyID has no default,
// so whoever inserts a row must supply it, and its uniqueness rests on the index in
// startupIndexes.
const std::vector<TableDef>& startupTables() {
    static const std::vector<TableDef> tables = {
        {"tblCompany", R"(
            CompanyID {INT} NOT NULL,
            CompanyCode {TEXT},
            CompanyName {TEXT} NOT NULL PRIMARY KEY,
            Application {TEXT},
            ApplicationID {ID},
            FyStartDate {DATE},
            FyEndDate {DATE},
            ACTIVE {TEXT},
            clientID {TEXT}
        )"},
    };
    return tables;
}

// Both indexes are unique. CompanyCode may be null, and SQLite and PostgreSQL by default let
// several rows hold null there, while an empty text counts as a value and fits only once.
const std::vector<IndexDef>& startupIndexes() {
    static const std::vector<IndexDef> list = {
        {"uqc_CompanyID", "tblCompany", "CompanyID", true},
        {"uqc_CompanyCode", "tblCompany", "CompanyCode", true},
    };
    return list;
}

} // namespace schema::detail
