#pragma once
// The repairs the administrator console offers by command word, on the company
// database and on the model database new companies are copied from.

#include "core/db/Database.h"
#include <QString>
#include <functional>

namespace company {

enum class ConsoleWord {
    None,
    UpdateDatabase,        // KOTRU: the full schema upkeep now
    RenameIndirectIncome,  // WEP: account group 7 becomes "InDirect Income"
    AddIndirectIncome,     // ZAX: a new account group "InDirect Income"
};

// The word typed, compared exactly (letter case included); None for any other text.
ConsoleWord consoleWord(const QString& typed);

// Opens the model database; an unopened handle when there is none.
using ModelOpener = std::function<db::Database()>;
// The model database of this installation (the server of the login, the
// model's name of the first run).
db::Database openInstalledModel();

// The answer of WEP and ZAX when another account group already carries the
// name "InDirect Income" (group names are unique): nothing is changed.
QString indirectIncomeExistsText();

// Runs the repair of `word` on the company database (one transaction; the
// upkeep's long stage for UpdateDatabase) and then on the model database when
// `openModel` gives one (its own transaction; a failure there is logged and
// passed over, as the model only serves companies made later). Returns the
// closing message. Throws db::DbError for a failure on the company database,
// which then stays unchanged.
QString runConsoleRepair(ConsoleWord word, const db::Database& company, const QString& registryApp,
                         const ModelOpener& openModel);

} // namespace company
