// Report tables of the company database: user report definitions, the work
// tables of grid printing and of the stock-and-sales build, and the VAT
// return's settings.

#include "core/schema/SchemaDefs.h"

namespace schema::detail {

const std::vector<TableDef>& reportTables() {
    static const std::vector<TableDef> tables = {
        // User-defined reports of the report designer. IncludeCancelled: 1 when
        // the report counts cancelled bills; 0 or empty (rows stored before the
        // setting) leaves them out.
        {"tblReports", R"(
            ReportID {ID} NOT NULL PRIMARY KEY,
            FieldPosition {TEXT},
            ReportName {TEXT},
            ReportHeading {TEXT},
            ReportType {TEXT},
            SelectFields {TEXT},
            SortFields {TEXT},
            WhereFields {TEXT},
            QueryString {TEXT},
            Groupfield {TEXT},
            AliasField {TEXT},
            SortOrder {TEXT},
            IncludeCancelled {INT} DEFAULT 0
        )"},
        // The rows of one grid print at a time.
        {"tblDatareportTemp", R"(
            SortNo {ID},
            ValueType {TEXT},
            Field1 {TEXT}, Field2 {TEXT}, Field3 {TEXT}, Field4 {TEXT}, Field5 {TEXT},
            Field6 {TEXT}, Field7 {TEXT}, Field8 {TEXT}, Field9 {TEXT}, Field10 {TEXT},
            Field11 {TEXT}, Field12 {TEXT}, Field13 {TEXT}, Field14 {TEXT}, Field15 {TEXT},
            Field16 {TEXT}, Field17 {TEXT}, Field18 {TEXT}, Field19 {TEXT}, Field20 {TEXT}
        )"},
        // Work table of the stock-and-sales statement, rebuilt by every run.
        {"tbltempStockHistory", R"(
            ItemID {ID} NOT NULL,
            ItemName {TEXT},
            ManuFacturer {TEXT},
            MnfID {ID},
            CategoryID {ID},
            OPQty {FLOAT},
            OPValue {FLOAT},
            PurQty {FLOAT},
            PurFreeQty {FLOAT},
            PurValue {FLOAT},
            RecQty {FLOAT},
            RecValue {FLOAT},
            SRetQty {FLOAT},
            SRetValue {FLOAT},
            SRetValueInSRate {FLOAT},
            SValWOTax {FLOAT},
            SaleQty {FLOAT},
            SaleFreeQty {FLOAT},
            SaleValueFree {FLOAT},
            SaleValue {FLOAT},
            SaleValueInSRate {FLOAT},
            PretQty {FLOAT},
            PretValue {FLOAT},
            DelQty {FLOAT},
            DelValue {FLOAT},
            TraQty {FLOAT},
            TraValue {FLOAT},
            ProdQty {FLOAT},
            ProdValue {FLOAT},
            FreeIn {FLOAT},
            FreeOut {FLOAT},
            CloseQty {FLOAT},
            CloseValue {FLOAT},
            QtyToOrder {FLOAT},
            BRokenQty {FLOAT},
            ExpiredQty {FLOAT},
            DeadQty {FLOAT},
            Marketing {TEXT}
        )"},
        // Settings of the VAT return form: one row per scheme, key and system.
        {"tblVATSettings", R"(
            SchemeName {TEXT},
            KeyName {TEXT},
            ValueName {TEXT},
            SystemName {TEXT}
        )"},
    };
    return tables;
}

} // namespace schema::detail
