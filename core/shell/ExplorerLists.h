#pragma once
// The explorer panel's lists, rebuilt after every login and after the settings
// window is applied. The masters, transactions and user-admin lists are read by
// other windows too.

#include <QStringList>

namespace shell {

struct ExplorerOptions {
    bool admin = false;         // gBlnAdmin
    bool estimate = false;      // setting "Estimate" is 1
    bool order = false;         // setting "Order" is 1
    bool receiptNotes = false;  // setting BLNRECEIPTNOTES is 1
};

struct ExplorerLists {
    QStringList categories, settings, masters, transactions, analysis, accounts, reports, userAdmin, tools;

    static ExplorerLists build(const ExplorerOptions& o);
    // The item list of a category index (0 Settings .. 7 Tools); the category list for others.
    const QStringList& forCategory(int category) const;
};

// The lists of the last InitForm (shared by the whole program).
ExplorerLists& explorerLists();
inline const QStringList& gExplorerMasters() { return explorerLists().masters; }
inline const QStringList& gExplorerTransactions() { return explorerLists().transactions; }
inline const QStringList& gExplorerUserAdmin() { return explorerLists().userAdmin; }

} // namespace shell
