// Indexes of the company database: every column that routines look rows up by
// (ids, item and batch, document kind and id, posting kind and number, report
// dates), so that "maximum plus one" and look-ups stay fast on large books.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

bool indexIsFor(IndexEngines engines, db::Engine e) {
    return engines == IndexEngines::Both || (engines == IndexEngines::SQLite) == (e == db::Engine::SQLite);
}

namespace {

const std::vector<IndexDef>& allIndexes() {
    static const std::vector<IndexDef> list = {
        // settings, users, log
        {"IX_tblAppSettings", "tblAppSettings", "KeyName", true},
        {"IX_tblSettings_Key", "tblSettings", "KeyName, SystemName", false},
        {"IX_tbluserLogs_Date", "tbluserLogs", "DateOf", false},
        {"IX_tblUserMaster", "tblUserMaster", "UserName", true},
        {"IX_tblUserGroupMaster_Name", "tblUserGroupMaster", "GroupName", true},
        // masters
        {"IX_tblAccountGroupII", "tblAccountGroup", "AccountGroup", true},
        {"IX_tblLedger_Alias", "tblLedger", "LAliasName", true},
        {"IX_tblLedger_Group", "tblLedger", "AccountGroupID", false},
        {"IX_tblLedger_GroupName", "tblLedger", "GroupName", false},
        {"IX_tblLedger_Name", "tblLedger", "LName", false},
        {"IX_tblLedger_NamePrefix", "tblLedger", "LName", false, true},
        {"IX_tblCategories_Name", "tblCategories", "Category", false},
        {"IX_tblManufacturers_Name", "tblManufacturers", "MnfName", false},
        // one record per name: two workstations saving one name at once store
        // it once (older data holding a name twice keeps working without them)
        {"IX_tblCategories_UniqueName", "tblCategories", "Category", true},
        {"IX_tblManufacturers_UniqueName", "tblManufacturers", "MnfName", true},
        // a price list's name, on its header row
        {"IX_tblPriceList_UniqueName", "tblPriceList", "PriceList", true, false, IndexEngines::Both, "ItemID = 0"},
        {"IX_tblItemMaster_Code", "tblItemMaster", "ItemCode", true},
        {"IX_tblItemMaster_Name", "tblItemMaster", "ItemName", false},
        // type-ahead search in the item and party pickers (PostgreSQL; SQLite's
        // name and code indexes already serve it)
        {"IX_tblItemMaster_NamePrefix", "tblItemMaster", "ItemName", false, true},
        {"IX_tblItemMaster_CodePrefix", "tblItemMaster", "ItemCode", false, true},
        {"IX_tblItemMaster_Desc", "tblItemMaster", "Description", false},
        {"IX_tblItemMaster_Category", "tblItemMaster", "CategoryID", false},
        {"IX_tblItemMaster_Mnf", "tblItemMaster", "mnfID", false},
        {"IX_tblItemMaster_Rack", "tblItemMaster", "Rack", false},
        // the item picker's search keys: lower case, blanks removed, in byte order
        {"IX_tblItemMaster_CodeKey", "tblItemMaster",
         "(lower(replace(CAST(ItemCode AS TEXT), ' ', ''))) {BYTEORDER}, ItemID", false},
        {"IX_tblItemMaster_NameKey", "tblItemMaster",
         "(lower(replace(CAST(ItemName AS TEXT), ' ', ''))) {BYTEORDER}, ItemID", false},
        {"IX_tblItemMaster_DescKey", "tblItemMaster",
         "(lower(replace(CAST(Description AS TEXT), ' ', ''))) {BYTEORDER}, ItemID", false},
        // The active items' ids, read from the index alone where a statement
        // values stock of the active items only (the stock value of whole
        // years): the server otherwise reads every item's wide row.
        {"IX_tblItemMaster_Active", "tblItemMaster", "ItemID", false, false, IndexEngines::PostgreSQL,
         "ActiveStatus = 1"},
        {"IX_tblEmployeeMaster_Code", "tblEmployeeMaster", "EmpCode", false},
        // stock
        {"IX_tblStock_ItemBatch", "tblStock", "ItemID, Batch", true},
        {"IX_tblStock_Expiry", "tblStock", "Expiry", false},
        // Read from the index alone: a batch's quantity on hand (VwStockQty),
        // and the stock statement over a period (every item's rows in item
        // order, their dates and quantities). They also serve every look-up by
        // item, and by item and batch. On SQLite one index does both: each index
        // of the stock ledger costs every posted line a page write, and a save
        // there waits for those pages. On PostgreSQL the statement's scan of the
        // wider index reads twice the pages, so it keeps two narrower ones.
        // The kind at its end lets the stock registers read every column they
        // sum from the index alone (a third of the time on a year's ledger).
        {"IX_tblStockHistory_ItemBatchQtyDateKind", "tblStockHistory",
         "ItemID, Batch, blnNonSaleable, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, VchDate, VchType", false, false,
         IndexEngines::SQLite},
        {"IX_tblStockHistory_ItemBatchQty", "tblStockHistory",
         "ItemID, Batch, blnNonSaleable, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut", false, false,
         IndexEngines::PostgreSQL},
        {"IX_tblStockHistory_ItemDate", "tblStockHistory", "ItemID, VchDate, QtyIN, QtyOut", false, false,
         IndexEngines::PostgreSQL},
        {"IX_tblStockHistory_Ref", "tblStockHistory", "VchType, RefId", false},
        {"IX_tblStockHistory_Date", "tblStockHistory", "VchDate", false},
        {"IX_tblStockHistorySerialNo_Item", "tblStockHistorySerialNo", "ItemID, Batch", false},
        // postings
        {"IX_tblVoucher_Main", "tblVoucher", "MainID", false},
        {"IX_tblVoucher_TrType", "tblVoucher", "TrType, TrID", false},
        {"IX_tblVoucher_Ref", "tblVoucher", "TrType, RefNo", false},
        {"IX_tblVoucher_Dr", "tblVoucher", "DrLID, TrDate", false},
        // covers a ledger's balance (GetLedgerBalanceText) without reading the rows
        {"IX_tblVoucher_Cr", "tblVoucher", "CrLID, TrDate, DrLID, AmountD, AmountC, MainID", false},
        {"IX_tblVoucher_Date", "tblVoucher", "TrDate", false},
        // the voucher-type summary reads a period's receipts and payments by kind
        // and day from this index alone
        {"IX_tblVoucher_KindDate", "tblVoucher", "TrType, TrDate, Optional, AmountD, AmountC", false},
        // the trial balance reads the day totals from this index alone
        {"IX_tblLedgerDayTotal_Sums", "tblLedgerDayTotal", "LID, TrDate, Optional, AmountD, AmountC", false},
        // sales
        {"IX_tblSales_Date", "tblSales", "InvDate", false},
        {"IX_tblSales_Kind", "tblSales", "VchType, AutoNum", false},
        {"IX_tblSales_Ledger", "tblSales", "LedgerId", false},
        {"IX_tblSales_No", "tblSales", "InvNo", false},
        {"IX_tblSales_Amount", "tblSales", "BillAmt", false},   // the document search by amount
        {"IX_tblSalesItem_Inv", "tblSalesItem", "InvID", false},
        {"IX_tblSalesCreditNote_Inv", "tblSalesCreditNote", "InvId", false},
        {"IX_tblSalesCreditNote_Note", "tblSalesCreditNote", "NoteKind, NoteId", false},
        {"IX_tblSalesDeleted_Date", "tblSalesDeleted", "InvDate", false},
        {"IX_tblStockJournalDeleted_Date", "tblStockJournalDeleted", "VchDate", false},
        {"IX_tblSalesItem_ItemBatch", "tblSalesItem", "ItemId, Batch", false},
        // a line's whole GST rate, as the tax split by date lists the rates: the
        // distinct rates come from this index, one seek each
        {"IX_tblSalesItem_TaxRate", "tblSalesItem",
         "(COALESCE(CGSTTaxPer, 0) + COALESCE(SGSTTaxPer, 0) + COALESCE(IGSTTaxPer, 0))", false},
        // purchases
        {"IX_tblPurchase_Date", "tblPurchase", "InvDate", false},
        {"IX_tblPurchase_StockDate", "tblPurchase", "StockDate", false},   // purchase reports by stock date
        {"IX_tblPurchase_Kind", "tblPurchase", "VchType, AutoNumber", false},
        {"IX_tblPurchase_Ledger", "tblPurchase", "LedgerId", false},
        {"IX_tblPurchase_No", "tblPurchase", "InvNo", false},
        {"IX_tblPurchaseItem_Inv", "tblPurchaseItem", "InvID", false},
        {"IX_tblPurchaseItem_ItemBatch", "tblPurchaseItem", "ItemId, Batch", false},
        // orders
        {"IX_tblOrder_Kind", "tblOrder", "VchType, AutoNumber", false},
        {"IX_tblOrder_Date", "tblOrder", "InvDate", false},
        {"IX_tblOrder_Ledger", "tblOrder", "LedgerId", false},
        {"IX_tblOrderItem_Inv", "tblOrderItem", "InvID", false},
        {"IX_tblOrderItem_Item", "tblOrderItem", "ItemId", false},
        {"IX_tblOrderTaken_Bill", "tblOrderTaken", "BillKind, BillId", false},
        // stock vouchers
        {"IX_tblStockJournal_Kind", "tblStockJournal", "VchType, VchDate", false},
        {"IX_tblStockJournal_Date", "tblStockJournal", "VchDate", false},
        {"IX_tblStockJournal_Ledger", "tblStockJournal", "LedgerID", false},
        {"IX_tblStockJournalDetail_Vch", "tblStockJournalDetail", "VchID", false},
        {"IX_tblStockJournalDetail_ItemBatch", "tblStockJournalDetail", "ItemID, Batch", false},
        {"IX_tblStockJournalDetail_RetInv", "tblStockJournalDetail", "RetInvID", false},
        {"IX_tblCharges_Ref", "tblCharges", "VchType, RefID", false},
        // accounts vouchers and notes
        {"IX_tblNotes_Vch", "tblNotes", "VchId", false},
        {"IX_tblNotes_Kind", "tblNotes", "VchType, AutoNum", false},
        {"IX_tblNotes_Date", "tblNotes", "Vchdate", false},
        {"IX_tblOutStandingForReport_Ledger", "tblOutStandingForReport", "LedgerID", false},
        // administration and reports
        {"IX_tblPriceList_List", "tblPriceList", "PLID, ItemID", false},
        {"IX_tblPriceList_Item", "tblPriceList", "ItemID", false},
        {"IX_tblAssetRegister_Ledger", "tblAssetRegister", "LedgerID", false},
        {"IX_tblReports", "tblReports", "ReportName", true},
        {"IX_tblVATSettings_Key", "tblVATSettings", "SchemeName, KeyName, SystemName", false},
        {"IX_tbltempStockHistory_Item", "tbltempStockHistory", "ItemID", false},
    };
    return list;
}

// The entries of a list that are for the engine.
template <typename T>
std::vector<T> onEngine(const std::vector<T>& list, db::Engine e) {
    std::vector<T> out;
    for (const T& item : list)
        if (indexIsFor(item.engines, e)) out.push_back(item);
    return out;
}

} // namespace

const std::vector<IndexDef>& companyIndexes(db::Engine e) {
    static const std::vector<IndexDef> sqlite = onEngine(allIndexes(), db::Engine::SQLite);
    static const std::vector<IndexDef> pg = onEngine(allIndexes(), db::Engine::PostgreSQL);
    return e == db::Engine::SQLite ? sqlite : pg;
}

// Each stock-ledger index costs a page write per posted line: these served no
// look-up of their own (item and batch is the leading part of the batch
// quantity index; every look-up by document names its kind too), or were
// merged into one and then widened by the kind (SQLite).
const std::vector<RetiredIndex>& retiredIndexes(db::Engine e) {
    static const std::vector<RetiredIndex> list = {
        {"IX_tblStockHistory_ItemBatch", "", IndexEngines::Both},
        {"IX_tblStockHistory_RefId", "", IndexEngines::Both},
        {"IX_tblStockHistory_ItemBatchQty", "IX_tblStockHistory_ItemBatchQtyDateKind", IndexEngines::SQLite},
        {"IX_tblStockHistory_ItemDate", "IX_tblStockHistory_ItemBatchQtyDateKind", IndexEngines::SQLite},
        {"IX_tblStockHistory_ItemBatchQtyDate", "IX_tblStockHistory_ItemBatchQtyDateKind", IndexEngines::SQLite},
    };
    static const std::vector<RetiredIndex> sqlite = onEngine(list, db::Engine::SQLite);
    static const std::vector<RetiredIndex> pg = onEngine(list, db::Engine::PostgreSQL);
    return e == db::Engine::SQLite ? sqlite : pg;
}

} // namespace schema::detail
