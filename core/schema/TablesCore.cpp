// Core tables of the company database: settings, users and groups, the
// activity log, states, account groups, ledgers, items with their categories
// and manufacturers, employees, the batch and stock-ledger tables and the
// postings table.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

const std::vector<TableDef>& coreTables() {
    static const std::vector<TableDef> tables = {
        // Company-wide settings: one text value per key.
        {"tblAppSettings", R"(
            ID {IDENTITY},
            KeyName {TEXT},
            ValueName {TEXT}
        )"},
        // Per-system settings (print layouts, column widths, margins): one value
        // per key and system name. Ids start at 100.
        {"tblSettings", R"(
            ID {IDENTITY},
            KeyName {TEXT},
            ValueName {TEXT},
            SystemName {TEXT}
        )"},
        // The activity log.
        {"tbluserLogs", R"(
            LoginName {TEXT},
            DateOf {DATE},
            Timeof {DATETIME},
            Action {TEXT}
        )"},
        {"tblUserMaster", R"(
            UserName {TEXT} NOT NULL,
            UserID {INT} NOT NULL PRIMARY KEY,
            Pwd {TEXT},
            GroupID {INT} NOT NULL DEFAULT 1,
            Status {INT} NOT NULL DEFAULT 1
        )"},
        // User groups; AccessLevel holds the deny string of the rights check.
        {"tblUserGroupMaster", R"(
            ID {IDENTITY},
            GroupName {TEXT} NOT NULL,
            AccessLevel {TEXT}
        )"},
        // GST states and union territories.
        {"tblStates", R"(
            StateId {ID} NOT NULL PRIMARY KEY,
            StateCode {TEXT},
            State {TEXT},
            StateType {TEXT}
        )"},
        // Voucher-type definitions (kept for older tools; nothing reads the rows).
        {"tblVoucherType", R"(
            VchTypeID {INT} NOT NULL,
            VchType {TEXT} NOT NULL,
            VchNatureID {INT},
            NumberingMode {INT},
            StartNo {INT},
            Prefix {TEXT},
            DebitGroupIDs {TEXT},
            CreditGroupIDs {TEXT},
            AutoPrint {BIT},
            OptionalVoucher {BIT},
            AffectInventory {BIT},
            SingleEntryMode {BIT},
            Remarks {TEXT},
            Dummy1 {TEXT},
            Dummy2 {TEXT},
            Dummy3 {TEXT},
            DiscountBill {TEXT},
            DiscountItemAmt {TEXT},
            DiscountItemItem {TEXT},
            DiscountScheme {TEXT},
            RoundOFF {TEXT},
            blnFastprint {BIT}
        )"},
        {"tblAccountGroup", R"(
            AccountGroupID {INT} NOT NULL PRIMARY KEY,
            AccountGroup {TEXT},
            Nature {TEXT}
        )"},
        // Ledgers, customers, suppliers and employees' ledgers.
        {"tblLedger", R"(
            LID {ID} NOT NULL PRIMARY KEY,
            LName {TEXT},
            LAliasName {TEXT},
            GroupName {TEXT},
            Type {TEXT},
            OpBalance {FLOAT},
            AppearIn {TEXT},
            Address {TEXT},
            CreditDays {TEXT},
            Phone {TEXT},
            Fax {TEXT},
            AccountGroupID {ID},
            RouteID {ID},
            Area {TEXT},
            Notes {TEXT},
            TargetAmt {FLOAT},
            DlNos {TEXT},
            DlNo {TEXT},
            MnfIds {TEXT},
            ActiveLedger {INT},
            StateID {ID}
        )"},
        {"tblCategories", R"(
            CategoryID {INT} NOT NULL PRIMARY KEY,
            Category {TEXT},
            Remarks {TEXT},
            HSNCODE {TEXT},
            CGSTTaxPer {FLOAT},
            SGSTTaxPer {FLOAT},
            IGSTTaxPer {FLOAT},
            CessPer {FLOAT}
        )"},
        {"tblManufacturers", R"(
            MnfID {ID} NOT NULL PRIMARY KEY,
            MnfName {TEXT},
            MnfCode {TEXT},
            MobileNo {TEXT}
        )"},
        // The item catalogue.
        {"tblItemMaster", R"(
            ItemID {ID} NOT NULL PRIMARY KEY,
            ItemCode {TEXT} NOT NULL,
            ItemName {TEXT},
            CategoryID {ID},
            Description {TEXT},
            Unit {TEXT},
            MRP {FLOAT},
            SRate {FLOAT},
            PRate {FLOAT},
            ROL {FLOAT},
            Rack {TEXT},
            GSTPER {FLOAT},
            CSTPER {FLOAT},
            RateInclusive {INT} NOT NULL DEFAULT 0,
            Manufacturer {TEXT},
            Discount {FLOAT},
            SratePer {FLOAT},
            MRPPer {FLOAT},
            ActiveStatus {INT} DEFAULT 1,
            PSTPER {FLOAT},
            RateInclusivePurchase {INT},
            BlnMedicine {INT},
            EOQ {FLOAT},
            SRatePercentage {FLOAT},
            AddTaxTovalue {INT},
            AddTaxTovalueSales {INT},
            FirstPoint {INT},
            Marketing {TEXT},
            MRPTaxInclusive {INT},
            Schemes {TEXT},
            HSNCODE {TEXT},
            CGSTTaxPer {FLOAT},
            SGSTTaxPer {FLOAT},
            IGSTTaxPer {FLOAT},
            CessPer {FLOAT},
            FloodCessPer {FLOAT},
            HSNID {ID},
            mnfID {ID},
            Conversion {FLOAT} DEFAULT 1,
            PTR {FLOAT},
            TaxClassID {ID},
            IntLocal {INT} DEFAULT 0,
            Malayalam {TEXT},
            MalayalamEnglish {TEXT},
            ScheduleNo {TEXT},
            ProductGroupIDs {TEXT},
            ProductType {TEXT},
            ProductTypeID {ID},
            LedgerID {ID} DEFAULT 101,
            BlnTaxONMRP {INT},
            TempRate {FLOAT},
            Pack {FLOAT}
        )"},
        {"tblEmployeeMaster", R"(
            Empid {ID} NOT NULL PRIMARY KEY,
            EmpCode {TEXT},
            DesId {INT},
            EmpFname {TEXT},
            EmpMname {TEXT},
            EmpLNAme {TEXT},
            Sex {TEXT},
            Maritialstatus {TEXT},
            address {TEXT},
            Phone {TEXT},
            Email {TEXT},
            Edn {TEXT},
            CommissionPercent {FLOAT}
        )"},
        // Batches: one row per item and batch.
        {"tblStock", R"(
            StockId {ID} NOT NULL PRIMARY KEY,
            ItemID {ID},
            Batch {TEXT},
            Expiry {DATE},
            Qty {FLOAT},
            Prate {FLOAT},
            SRate {FLOAT},
            Mrp {FLOAT},
            PTR {FLOAT},
            blnBanned {INT} DEFAULT 0,
            MfgDate {DATE},
            RateInclusive {INT},
            SupplierID {ID},
            SupplierName {TEXT},
            PurchInvNo {TEXT},
            PurchDate {TEXT},
            LastPurchaseQty {FLOAT},
            PurchasedQ {FLOAT}
        )"},
        // The stock ledger: one row per posted line and direction.
        {"tblStockHistory", R"(
            StockHisId {ID} NOT NULL PRIMARY KEY,
            VchDate {DATE},
            VchType {TEXT},
            RefId {ID},
            AdnlRefID {TEXT},
            ItemID {ID},
            Batch {TEXT},
            Expiry {DATE},
            QtyIN {FLOAT},
            QtyOut {FLOAT},
            PvalueIN {FLOAT},
            PvalueOut {FLOAT},
            SValueIN {FLOAT},
            SValueOut {FLOAT},
            MrpValueIN {FLOAT},
            MrpValueOut {FLOAT},
            FreeQtyIn {FLOAT},
            FreeQtyOut {FLOAT},
            blnNonSaleable {INT} DEFAULT 0,
            SrateWOTax {FLOAT},
            MfgDate {DATE}
        )"},
        // Serial numbers of stock-ledger rows (kept for item merging).
        {"tblStockHistorySerialNo", R"(
            StockHisId {ID},
            ItemID {ID},
            Batch {TEXT},
            SerialNo {TEXT}
        )"},
        // Ledger postings: two rows per posting sharing MainID.
        {"tblVoucher", R"(
            MainID {ID} NOT NULL,
            TrID {ID},
            TrType {TEXT},
            TrDate {DATE},
            DrLID {ID},
            CrLID {ID},
            Particulars {TEXT},
            Narration {TEXT},
            AmountD {FLOAT},
            AmountC {FLOAT},
            UserNarration {TEXT},
            SortOrder {INT} DEFAULT 0,
            SalesManID {ID},
            Optional {INT} DEFAULT 0,
            RefNo {ID},
            VchNo {TEXT},
            VchNarration {TEXT}
        )"},
        // A ledger's postings of one day summed (kept by triggers on
        // tblVoucher, so every statement that writes postings keeps it right):
        // the trial balance reads these instead of every posting.
        {"tblLedgerDayTotal", R"(
            LID {ID} NOT NULL,
            TrDate {DATE} NOT NULL,
            Optional {INT} NOT NULL,
            AmountD {FLOAT} NOT NULL DEFAULT 0,
            AmountC {FLOAT} NOT NULL DEFAULT 0,
            Postings {INT} NOT NULL DEFAULT 0,
            PRIMARY KEY (LID, TrDate, Optional)
        )"},
    };
    return tables;
}

} // namespace schema::detail
