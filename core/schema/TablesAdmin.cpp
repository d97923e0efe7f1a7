// Company record, price lists, asset register, import templates and the small
// look-up tables of the record browser and the supplier-invoice import.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

const std::vector<TableDef>& adminTables() {
    static const std::vector<TableDef> tables = {
        // The company's own record (one row). The text columns keep this order:
        // the company window reads them by position.
        {"tblCompanyMaster", R"(
            CompanyId {INT},
            CompanyName {TEXT},
            Address {TEXT},
            City {TEXT},
            StateOrProvince {TEXT},
            PostalCode {TEXT},
            Country {TEXT},
            PhoneNumber {TEXT},
            FaxNumber {TEXT},
            Type {TEXT},
            Email_id {TEXT},
            cst {TEXT},
            kgst {TEXT},
            CompanyCode {TEXT},
            FyStartDate {DATE},
            FyEndDate {DATE},
            StateID {ID}
        )"},
        // Price lists: a header row (ItemID 0) and one row per item of a list.
        {"tblPriceList", R"(
            PLID {ID} NOT NULL,
            PriceList {TEXT},
            blnPercentage {BIT} NOT NULL DEFAULT 0,
            ItemID {ID},
            SRate {FLOAT},
            MRP {FLOAT},
            SrPercent {FLOAT},
            MRPPercent {FLOAT},
            PLSrate {FLOAT},
            PLMRP {FLOAT},
            SlNo {IDENTITY},
            CatchAll {BIT},
            ActiveStatus {ID} DEFAULT 0,
            Description {TEXT},
            CalculationType {TEXT},
            MyGuid {UUID} NOT NULL DEFAULT {NEWUUID},
            BlnShowAsDiscount {ID} DEFAULT 0,
            ServChargePer {FLOAT} DEFAULT 0
        )"},
        {"tblAssetRegister", R"(
            AssetID {IDENTITY},
            AssetDescription {TEXT},
            Qty {FLOAT},
            Value {FLOAT},
            SerialNo {TEXT},
            Location {TEXT},
            DepreciationPercent {FLOAT},
            Remarks {TEXT},
            LedgerID {ID},
            AcquiredOn {TEXT},
            LifeTime {ID},
            MarketValue {FLOAT}
        )"},
        // Column templates of supplier-invoice spreadsheets.
        {"tblTempExcelFormat", R"(
            TempID {ID},
            TempName {TEXT} NOT NULL PRIMARY KEY,
            TempMaster {TEXT},
            TempDetail {TEXT}
        )"},
        // Voucher kinds and cost centres offered by the supplier-invoice import.
        {"tblVchType", R"(
            Vchtypeid {ID} NOT NULL PRIMARY KEY,
            VchType {TEXT},
            parentId {ID},
            activestatus {INT} DEFAULT 1
        )"},
        {"tblCostCentre", R"(
            CCID {ID} NOT NULL PRIMARY KEY,
            CCNAME {TEXT}
        )"},
        // Record kinds the record browser can list; no window writes them.
        {"tblDoctor", R"(
            DoctorID {ID} NOT NULL PRIMARY KEY,
            Name {TEXT},
            Address {TEXT},
            Phone {TEXT}
        )"},
        {"tblLabour", R"(
            Labourid {ID} NOT NULL PRIMARY KEY,
            LabourCode {TEXT},
            LabourName {TEXT},
            charge {FLOAT},
            Description {TEXT}
        )"},
        {"tblService", R"(
            vchid {ID} NOT NULL PRIMARY KEY,
            VchNo {TEXT},
            VchDate {DATE},
            Party {TEXT},
            NetAmount {FLOAT},
            Narration {TEXT}
        )"},
    };
    return tables;
}

} // namespace schema::detail
