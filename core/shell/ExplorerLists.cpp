/*
 * Builds the item texts the explorer panel shows for each category and hands them out by category
 * index. build starts from nothing on each call and adds the optional items that ExplorerOptions
 * turns on. The one shared ExplorerLists lives in explorerLists(), so other windows that ask for a
 * list see whatever was last assigned there.
 */
#include "core/shell/ExplorerLists.h"

namespace shell {

ExplorerLists ExplorerLists::build(const ExplorerOptions& o)
{
    ExplorerLists l;
    l.categories = {"Settings", "Masters", "Transactions", "Analysis", "Accounts",
                    "Reports", "User Admin", "Tools", "Exit"};
    l.settings = {"Create Company", "Delete Company", "Company Settings", "Application Settings"};
    l.masters = {"Category", "Manufacturer", "Items", "Customer", "Supplier", "Employee",
                 "Ledger", "Account Group", "PriceList", "PriceUpdator"};

    // Items are appended in display order, so an optional entry lands between its neighbours. With
    // order on and estimate off the list begins Sales, PettySales, SalesCash, SalesCredit, Sales
    // Order.
    QStringList& t = l.transactions;
    t << "Sales" << "PettySales";
    if (o.estimate)
        t << "Estimate";
    t << "SalesCash" << "SalesCredit";
    if (o.order)
        t << "Sales Order";
    t << "Sales Return" << "Purchase";
    if (o.order)
        t << "Purchase Order";
    t << "Purchase Return";
    if (o.admin)
        t << "Physical Stock";
    t << "Receipt" << "Payment" << "Debit Note" << "Credit Note" << "Journal" << "Contra"
      << "Opening Stock";
    if (o.receiptNotes)
        t << "DeliveryNote" << "ReceiptNote";

    l.analysis = {"Stock History", "Cheque Register", "Stock History", "Item View",
                  "Customer View", "Supplier View", "Asset Register", "Expired Stock"};
    l.accounts = {"Trial Balance", "Profit & Loss A/C", "Balance Sheet", "Receipts & Payments A/C",
                  "Day Book", "End Of Year", "Negative Ledger", "Bank Reconciliation",
                  "Ratio Analysis", "Fund Flow", "Cash Flow"};
    l.reports = {"Stock Reports", "Purchase Reports", "Sales Reports", "StockMovement Reports",
                 "Accounts Reports", "Order Reports", "Report Designer"};
    l.userAdmin = {"User Group", "User", "Change Password", "Activity Monitor", "Logout", "Exit"};

    l.tools << "AdminConsole" << "BatchPriceUpdater";
    if (o.admin)
        l.tools << "Clear all Data" << "Backup Database" << "Restore Database";
    l.tools << "Calculator";
    return l;
}

const QStringList& ExplorerLists::forCategory(int category) const
{
    // The numbers match enum Category in Dispatcher.h; index 8 (Exit) and a negative index both
    // end in the default.
    switch (category) {
    case 0: return settings;
    case 1: return masters;
    case 2: return transactions;
    case 3: return analysis;
    case 4: return accounts;
    case 5: return reports;
    case 6: return userAdmin;
    case 7: return tools;
    default: return categories;
    }
}

ExplorerLists& explorerLists()
{
    // Built on first use with every option off, so a reader that comes before the first login gets
    // valid lists without the optional items.
    static ExplorerLists lists = ExplorerLists::build({});
    return lists;
}

} // namespace shell
