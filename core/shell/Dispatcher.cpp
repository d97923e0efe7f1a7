/*
 * Turns a menu key into a row of data that says what the key stands for: a group, a window, a
 * command, an accounts statement or the exit. Small builder functions fill the rows, buildTable
 * strings them together once, and findKey looks them up through a hash of positions in that table.
 * Nothing is opened or checked here; the rows only carry the target, caption, mode and flags for
 * the caller to act on. Text with spaces has to pass through toDispatcherKey before the lookup,
 * because the keys hold none.
 */
#include "core/shell/Dispatcher.h"

#include <QHash>

namespace shell {
namespace {

// The key doubles as the target, so a group row names itself; caption, mode and the rest stay at
// the struct's defaults.
DispatchRow group(const QString& key, int cat)
{
    DispatchRow r;
    r.key = key;
    r.category = cat;
    r.kind = RowKind::Group;
    r.target = key;
    return r;
}

// The base for the sales, order, journal and voucher builders, which add their own fields to its
// result. It has no parameter for adminOnly, flag or hourglass: a row that needs them is changed
// by hand in buildTable before it is added.
DispatchRow window(const QString& key, int cat, int mode, const QString& caption,
                   const QString& target, Instance inst = Instance::Shared)
{
    DispatchRow r;
    r.key = key;
    r.category = cat;
    r.mode = mode;
    r.caption = caption;
    r.kind = RowKind::Window;
    r.target = target;
    r.instance = inst;
    return r;
}

// Here the target is the name of a main-window menu command, not of a window. The instance is left
// alone, as no window is named.
DispatchRow command(const QString& key, int cat, int mode, const QString& caption,
                    const QString& target, bool adminOnly = false)
{
    DispatchRow r;
    r.key = key;
    r.category = cat;
    r.mode = mode;
    r.caption = caption;
    r.kind = RowKind::Command;
    r.target = target;
    r.adminOnly = adminOnly;
    return r;
}

// All statements share the category, the window frmAccDisplay and Instance::New; only `stmt` tells
// them apart, so it must be a name the report window knows. The key may differ from it: "DayBook"
// carries the statement "FillDayBook". `from` selects the start of the period and is the start of
// the financial year unless the row says otherwise.
DispatchRow statement(const QString& key, int mode, const QString& caption, const QString& stmt,
                      FromDate from = FromDate::FyStart)
{
    DispatchRow r;
    r.key = key;
    r.category = CatAccounts;
    r.mode = mode;
    r.caption = caption;
    r.kind = RowKind::Statement;
    r.target = QStringLiteral("frmAccDisplay");
    r.instance = Instance::New;
    r.statement = stmt;
    r.from = from;
    return r;
}

// A new sales bill window of one kind.
DispatchRow sales(const QString& kind)
{
    // One string serves as key, caption and voucher type, so "SalesCash" appears without a space
    // in all three; changing it for display would also change the lookup and the voucher type.
    DispatchRow r = window(kind, CatTransactions, 5, kind, "frmOlvoSales", Instance::New);
    r.vchType = kind;
    r.fifth = false;  // blnBegin
    return r;
}

// The voucher type is the key without spaces ("SalesOrder"), while the spaced text ("Sales Order")
// is only the caption. The journal rows do the reverse and store the spaced text as their type.
DispatchRow order(const QString& key, const QString& caption)
{
    DispatchRow r = window(key, CatTransactions, 5, caption, "frmOrder", Instance::New);
    r.vchType = key;
    r.focusControl = "txtVchNo";
    return r;
}

// Stock journal: receipt and delivery notes (mode 1), sales and purchase returns (mode 5).
DispatchRow journal(const QString& key, int mode, const QString& kind, int winMode)
{
    // Four keys share this window, and winMode, from 3 to 6, is different for each. It is separate
    // from mode: a receipt note has mode 1 and winMode 3, a sales return has 5 in both. `kind`
    // becomes the caption, the voucher type and the window caption together.
    DispatchRow r = window(key, CatTransactions, mode, kind, "frmStockJournal", Instance::Fresh);
    r.vchType = kind;
    r.fifth = false;  // blnExpired
    r.winMode = winMode;
    r.windowCaption = kind;
    return r;
}

// Accounts vouchers: the window checks the rights itself.
DispatchRow voucher(const QString& kind, const QString& target, Instance inst)
{
    // Mode 0 and an empty caption go with the rights check being left to the window. The voucher
    // type is the key itself, which is how Payment, Receipt, Journal and Contra are told apart in
    // the one window frmReceipt.
    DispatchRow r = window(kind, CatTransactions, 0, {}, target, inst);
    r.vchType = kind;
    r.fifth = false;  // blnSupressUserPermission
    r.focusControl = "dtpVchDate";
    return r;
}

std::vector<DispatchRow> buildTable()
{
    std::vector<DispatchRow> t;
    // Takes the row by value and moves it in, so a block can go on to build its row freely. The
    // vector may reallocate while it grows; pointers to rows are only handed out after the table
    // is complete.
    auto add = [&](DispatchRow r) { t.push_back(std::move(r)); };

    // Group keys.
    add(group("Settings", CatSettings));
    add(group("Masters", CatMasters));
    add(group("Transactions", CatTransactions));
    add(group("Analysis", CatAnalysis));
    add(group("Accounts", CatAccounts));
    add(group("Reports", CatReports));
    add(group("UserAdmin", CatUserAdmin));
    add(group("Tools", CatTools));

    // Settings. The company, settings and year-end windows are the
    // administrators': the rights check and the ADMIN group.
    {
        // The same window serves CreateCompany and CompanySettings; flag decides whether it starts
        // a new company or loads the current one, so the two rows must keep opposite values.
        DispatchRow r = window("CreateCompany", CatSettings, 5, "Create Company", "frmCompanySettings",
                               Instance::Shared);
        r.flag = true;  // LoadWindow(True): a new company
        r.hourglass = true;
        r.adminOnly = true;
        add(r);
    }
    {
        DispatchRow r = window("DeleteCompany", CatSettings, 5, "Delete Company", "frmDeleteCompany");
        r.adminOnly = true;
        r.hourglass = true;
        add(r);
    }
    {
        // Accounts has a second key, EndOfYear, for the same window. The two differ only in the
        // case of one letter, and the lookup is case-sensitive, so they stay separate rows; both
        // are set adminOnly, but only this one sets hourglass.
        DispatchRow r = window("EndofYear", CatSettings, 5, "End of Year", "frmEndofPeriod");
        r.hourglass = true;
        r.adminOnly = true;
        add(r);
    }
    {
        DispatchRow r = window("ApplicationSettings", CatSettings, 5, "Application Settings", "frmOptions");
        r.hourglass = true;
        r.adminOnly = true;
        add(r);
    }
    {
        DispatchRow r = window("CompanySettings", CatSettings, 5, "Company Settings", "frmCompanySettings");
        r.flag = false;  // LoadWindow(False): the current company
        r.adminOnly = true;
        add(r);
    }

    // Masters.
    auto focused = [](DispatchRow r, const char* control) {
        // Works on its own copy of the row and returns it, so it can wrap a window(...) call
        // directly inside add.
        r.focusControl = control;
        return r;
    };
    add(focused(window("Category", CatMasters, 5, "Category", "frmCategory", Instance::Fresh), "txtCategory"));
    add(window("Manufacturer", CatMasters, 5, "Manufacturer", "frmManufacturer"));
    add(focused(window("Items", CatMasters, 5, "Items", "frmNewItem"), "txtitemcode"));
    add(focused(window("Customer", CatMasters, 5, "Customer", "frmCustomer"), "txtLedgerName"));
    {
        // Ledger and Supplier open the same window, and flag picks the layout. Dropping it from
        // either row would leave that key with the struct's default.
        DispatchRow r = window("Ledger", CatMasters, 5, "Ledger", "frmLedger");
        r.flag = true;  // the general-ledger layout
        add(r);
    }
    {
        DispatchRow r = window("Supplier", CatMasters, 5, "Supplier", "frmLedger");
        r.flag = false;  // the supplier layout, account group list disabled
        r.focusControl = "txtAliasName";
        add(r);
    }
    add(window("SalesMan", CatMasters, 0, {}, "frmEmployee"));
    add(window("Employee", CatMasters, 5, "Employee", "frmEmployee"));
    // PriceUpdator and PriceList carry the same caption and mode but open different windows.
    // Captions are therefore not unique, and a row can only be identified by its key.
    add(window("PriceUpdator", CatMasters, 1, "PriceList", "frmPriceListColumnar"));
    add(window("PriceList", CatMasters, 1, "PriceList", "frmPriceList"));
    add(window("AccountGroup", CatMasters, 5, "Account Group", "frmAccountGroup"));

    // Transactions.
    add(journal("ReceiptNote", 1, "Receipt Note", 3));
    add(journal("DeliveryNote", 1, "Delivery Note", 4));
    add(sales("SalesCash"));
    add(sales("SalesCredit"));
    add(sales("Estimate"));
    add(sales("Sales"));
    add(sales("PettySales"));
    add(order("SalesOrder", "Sales Order"));
    add(journal("SalesReturn", 5, "Sales Return", 5));
    {
        DispatchRow r = window("Purchase", CatTransactions, 5, "Purchase", "frmPurchase");
        r.vchType = "Purchase";
        r.fifth = 0;  // SelectItemID
        r.focusControl = "txtVchNo";
        add(r);
    }
    add(order("PurchaseOrder", "Purchase Order"));
    add(journal("PurchaseReturn", 5, "Purchase Return", 6));
    {
        DispatchRow r = window("OpeningStock", CatTransactions, 5, "Opening Stock", "frmOpeningStock",
                               Instance::Fresh);
        // Voucher type and window caption are set to the same spaced text, as in the journal rows.
        r.vchType = r.windowCaption = "Opening Stock";
        r.fifth = false;
        add(r);
    }
    {
        DispatchRow r = window("PhysicalStock", CatTransactions, 5, "Physical Stock", "frmRackStock",
                               Instance::Fresh);
        r.vchType = r.windowCaption = "Physical Stock";
        add(r);
    }
    add(voucher("Payment", "frmReceipt", Instance::Fresh));
    add(voucher("Receipt", "frmReceipt", Instance::Fresh));
    add(voucher("CreditNote", "frmCreditNote", Instance::Fresh));
    add(voucher("DebitNote", "frmCreditNote", Instance::Fresh));
    add(voucher("Journal", "frmReceipt", Instance::Shared));
    add(voucher("Contra", "frmReceipt", Instance::Shared));

    // Analysis.
    {
        DispatchRow r = window("StockHistory", CatAnalysis, 5, "Stock History", "frmStockHistory",
                               Instance::Fresh);
        r.flag = false;  // mblnChequeRegister
        add(r);
    }
    {
        // Shares its window with StockHistory; flag and the statement name set it apart.
        DispatchRow r = window("ChequeRegister", CatAnalysis, 5, "Cheque Register", "frmStockHistory",
                               Instance::Fresh);
        r.flag = true;
        r.statement = "ChequeRegister";
        add(r);
    }
    add(focused(window("ItemView", CatAnalysis, 5, "Item View", "frmSubWindow"), "txtItem"));
    {
        DispatchRow r = window("SupplierView", CatAnalysis, 5, "Supplier View", "frmLedgerSubWindow");
        r.flag = false;  // SetDisplay(False): suppliers
        add(r);
    }
    {
        DispatchRow r = window("CustomerView", CatAnalysis, 5, "Supplier View", "frmLedgerSubWindow");
        r.flag = true;  // SetDisplay(True): customers
        add(r);
    }
    add(window("NokSearch", CatAnalysis, 5, "Nok Search", "frmSearch"));
    add(window("AssetRegister", CatAnalysis, 5, "Asset Register", "frmAssetRegister"));
    add(window("ExpiredStock", CatAnalysis, 5, "Expired Stock", "frmSubWindowExpiry"));

    // Accounts: each statement in a new report window.
    add(statement("TrialBalance", 5, "Trial Balance", "TrialBalance", FromDate::DayBeforeFyStart));
    add(statement("Profit&LossA/C", 5, "Profit and Loss Account", "PandLAccount"));
    add(statement("BalanceSheet", 5, "Balance Sheet", "BalanceSheet"));
    add(statement("Receipts&PaymentsA/C", 5, "Receipts & Payments A/C", "ReceiptPayment"));
    add(statement("DayBook", 5, "Day Book", "FillDayBook", FromDate::WorkingDate));
    {
        DispatchRow r = window("EndOfYear", CatAccounts, 5, "End of Year", "frmEndofPeriod");
        r.adminOnly = true;
        add(r);
    }
    add(statement("NegativeLedger", 5, "Negative Ledger", "FillNegativeBalance",
                  FromDate::DayBeforeFyStart));
    add(statement("BankReconciliation", 5, "Bank Reconciliation", "BankReconciliation"));
    add(statement("RatioAnalysis", 5, "Ratio Analysis", "FillRatioz"));
    add(statement("FundFlow", 5, "Fund Flow", "FillFundFlow"));
    add(statement("CashFlow", 5, "Cash Flow", "FillCashFlow"));

    // Reports: the report selectors.
    add(window("StockReports", CatReports, 5, "Stock Reports", "frmStockReport"));
    add(window("PurchaseReports", CatReports, 5, "Purchase Reports", "frmPurchaseReport"));
    add(window("SalesReports", CatReports, 5, "Sales Reports", "frmSalesReport"));
    add(window("StockMovementReports", CatReports, 5, "StockMovement Reports", "frmStockJournalReport"));
    add(window("AccountsReports", CatReports, 5, "Accounts Reports", "frmAccountsReport"));
    add(window("OrderReports", CatReports, 5, "Order Reports", "frmOrderReport"));
    add(window("ReportDesigner", CatReports, 5, "Report Designer", "frmReportDesigner"));

    // User admin: the main window's menu commands (which check again). Users
    // and groups are the administrators'.
    add(command("UserGroup", CatUserAdmin, 5, "User Group", "mnuUserGroups", true));
    add(command("User", CatUserAdmin, 5, "User", "mnuNewUser", true));
    add(command("ChangePassword", CatUserAdmin, 5, "Change Password", "mnuChangePassword"));
    add(command("ActivityMonitor", CatUserAdmin, 5, "Activity Monitor", "mnuActivityMonitor"));
    add(command("Logout", CatUserAdmin, 0, {}, "mnulogout"));

    // Tools. Safe recovery, the console and clearing the data change the whole
    // company database: rights check and the ADMIN group.
    add(command("SelnokApplicationSafeRecovery", CatTools, 5, "Safe Recovery", "mnuSaferecovery", true));
    add(window("BatchPriceUpdater", CatTools, 5, "Batch Price Updater", "frmBatchPriceUpdater"));
    add(command("AdminConsole", CatTools, 5, "AdminConsole", "mnuAdminConsole", true));
    add(command("ClearallData", CatTools, 5, "Clear all Data", "mnuClearAllData", true));
    add(window("PurchaseImport", CatTools, 5, "Purchase", "frmExcelTempl"));
    add(command("Transaparent", CatTools, 0, {}, "mnuTransparent"));
    add(command("BackupDatabase", CatTools, 0, {}, "mnurunbackupZ"));
    add(command("RestoreDatabase", CatTools, 0, {}, "mnucompactZ"));
    add(command("Calculator", CatTools, 0, {}, "mnuCalculator"));

    // Exit.
    {
        // Needs no target, caption or mode, since the kind alone says what to do.
        DispatchRow r;
        r.key = "Exit";
        r.category = CatExit;
        r.kind = RowKind::Exit;
        add(r);
    }
    return t;
}

} // namespace

// Removes each plain space anywhere, then trims other white space such as tabs, but at the ends
// only. "Receipts & Payments A/C" becomes "Receipts&PaymentsA/C"; letter case is kept. A caption
// does not always yield its row's key: "Profit and Loss Account" belongs to "Profit&LossA/C".
QString toDispatcherKey(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char(' '));
    return s.trimmed();
}

// Built on the first call and const from then on, so references and pointers to its rows stay
// valid until the program ends.
const std::vector<DispatchRow>& dispatchTable()
{
    static const std::vector<DispatchRow> table = buildTable();
    return table;
}

// Returns null for an unknown key, so the result must be tested before use. The match is exact,
// including case.
const DispatchRow* findKey(const QString& key)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& t = dispatchTable();
        // The hash holds positions, not copies of rows. Were a key entered twice, insert would
        // replace the earlier position and the later row would win silently, so new keys must be
        // unique across all categories.
        for (int i = 0; i < int(t.size()); ++i)
            h.insert(t[i].key, i);
        return h;
    }();
    auto it = index.constFind(key);
    return it == index.constEnd() ? nullptr : &dispatchTable()[*it];
}

// The category number is the position in this list, so the names must stay in the order of the Cat
// constants. Its nine names cover 0 to 8; -1 or 9 gives an empty string.
QString groupKey(int category)
{
    static const QStringList keys = {"Settings", "Masters", "Transactions", "Analysis", "Accounts",
                                     "Reports", "UserAdmin", "Tools", "Exit"};
    return category >= 0 && category < keys.size() ? keys[category] : QString();
}

} // namespace shell
