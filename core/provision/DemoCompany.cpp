// Sample rows of the demo company: its company record, a manufacturer, a
// category, a few items, a customer and a supplier, so that a first look at
// the program shows something.

#include "core/provision/Provision.h"

#include "core/db/Dialect.h"

namespace provision {

namespace {

// Holds what the sample items differ in besides their id; the other columns get the same values
// for each item in the insert below. The texts are read as Latin-1, so other characters would come
// out wrong.
struct DemoItem {
    const char* code;
    const char* name;
    const char* unit;
    double mrp, prate;
    const char* rack;
};

// Item codes must differ from one another, because the company database has a unique index on
// ItemCode.
const DemoItem kItems[] = {
    {"PARA500", "PARACETAMOL 500MG TAB", "STRIP", 20.00, 12.50, "A1"},
    {"AMOX250", "AMOXICILLIN 250MG CAP", "STRIP", 65.00, 42.00, "A2"},
    {"CETZ10", "CETIRIZINE 10MG TAB", "STRIP", 18.00, 10.00, "A3"},
    {"COUGH100", "COUGH SYRUP 100ML", "BOTTLE", 95.00, 62.00, "B1"},
    {"ORS21", "ORS POWDER 21G", "SACHET", 21.00, 13.00, "B2"},
};

// Start of the financial year (1 April) that holds `d`.
QDate financialYearStart(const QDate& d) {
    // January to March belong to the year that began the April before: 15 February 2025 gives 1
    // April 2024, while 1 April 2025 gives itself.
    return QDate(d.month() >= 4 ? d.year() : d.year() - 1, 4, 1);
}

} // namespace

// Needs the company tables in place, so FirstRun calls it right after buildCompanySchema, inside
// the transaction of buildDatabase. Rows are inserted in the order their ids are needed:
// manufacturer and category first, then the items that carry both ids, and the supplier last with
// the manufacturer's id in its list. An error passes to the caller, and buildDatabase then drops
// the unfinished database.
void FillDemoCompany(const db::Database& demo) {
    db::Transaction t(demo);
    const db::Dialect& dialect = demo.dialect();

    // The company record, so that the first login goes straight to work.
    if (dialect.tableExists(demo, "tblCompanyMaster")) {
        const QDate fyStart = financialYearStart(QDate::currentDate());
        // A start of 1 April 2025 gives an end of 31 March 2026, so the two dates are both inside
        // the year.
        const QDate fyEnd = fyStart.addYears(1).addDays(-1);
        // One list serves both statements below, so its order must match the SET list of the
        // update and the columns after CompanyId in the insert.
        const db::Params values{QStringLiteral("VARNOK DEMO"), QStringLiteral("MG ROAD"),
                                QStringLiteral("KOCHI"), QStringLiteral("KERALA"),
                                QStringLiteral("682011"), QStringLiteral("INDIA"),
                                QStringLiteral("0484-2000000"), kDemoDb, fyStart, fyEnd};
        // A record that is already there is overwritten rather than joined by a second one. The
        // update has no WHERE clause and so changes each row of the table.
        if (demo.scalar("SELECT COUNT(*) FROM tblCompanyMaster").toInt() > 0) {
            demo.exec("UPDATE tblCompanyMaster SET CompanyName = ?, Address = ?, City = ?, "
                      "StateOrProvince = ?, PostalCode = ?, Country = ?, PhoneNumber = ?, "
                      "CompanyCode = ?, FyStartDate = ?, FyEndDate = ?",
                      values);
        } else {
            // The id 1 goes in front of the ten shared values, which makes the eleven parameters
            // of the insert.
            db::Params p{1};
            p.append(values);
            demo.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyName, Address, City, "
                      "StateOrProvince, PostalCode, Country, PhoneNumber, CompanyCode, "
                      "FyStartDate, FyEndDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      p);
        }
    }

    // Kerala (state code 32), the program's default state.
    const QVariant stateId = demo.scalar("SELECT StateId FROM tblStates WHERE StateCode = ?",
                                         {QStringLiteral("32")});

    const qint64 mnfId = demo.nextId("tblManufacturers", "MnfID");
    demo.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (?, ?, ?, ?)",
              {mnfId, QStringLiteral("DEMO PHARMA LTD"), QStringLiteral("DPL"), QString()});

    // CGST and SGST of 6 each add up to the IGST of 12. The items repeat these rates and the HSN
    // code in their own columns, so a change here has to be made there too.
    const qint64 categoryId = demo.nextId("tblCategories", "CategoryID");
    demo.exec("INSERT INTO tblCategories (CategoryID, Category, Remarks, HSNCODE, CGSTTaxPer, "
              "SGSTTaxPer, IGSTTaxPer, CessPer) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
              {categoryId, QStringLiteral("MEDICINES"), QString(), QStringLiteral("3004"), 6.0, 6.0,
               12.0, 0.0});

    // Items as the item master saves them: the sale rate is the MRP, the
    // discount and percentage fields are 0, the pack at least 1.
    qint64 itemId = demo.nextId("tblItemMaster", "ItemID");
    // The first id is read once before the loop and counted up here, so the five items get
    // consecutive ids. The values are bound by position: PARA500 puts 20.00 into both MRP and
    // SRate and 12.50 into PRate, and its name into both ItemName and Description.
    for (const DemoItem& it : kItems) {
        demo.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, CategoryID, Description, "
                  "Unit, MRP, SRate, PRate, ROL, Rack, GSTPER, CSTPER, RateInclusive, Manufacturer, "
                  "Discount, SratePer, MRPPer, ActiveStatus, PSTPER, RateInclusivePurchase, BlnMedicine, "
                  "EOQ, SRatePercentage, AddTaxTovalue, AddTaxTovalueSales, FirstPoint, MRPTaxInclusive, "
                  "HSNCODE, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, mnfID, Conversion, "
                  "IntLocal, LedgerID) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {itemId++, QString::fromLatin1(it.code), QString::fromLatin1(it.name), categoryId,
                   QString::fromLatin1(it.name), QString::fromLatin1(it.unit), it.mrp, it.mrp, it.prate,
                   10.0, QString::fromLatin1(it.rack), 12.0, 0.0, 0, QStringLiteral("DEMO PHARMA LTD"),
                   0.0, 0.0, 0.0, 1, 12.0, 0, 1,
                   1.0, 0.0, 0, 0, 0, 1,
                   QStringLiteral("3004"), 6.0, 6.0, 12.0, 0.0, 0.0, mnfId, 1.0,
                   0, 101});
    }

    // A salesman: orders are saved under one.
    demo.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode, EmpFname) VALUES (?, ?, ?)",
              {demo.nextId("tblEmployeeMaster", "Empid"), QStringLiteral("DEMO"), QStringLiteral("DEMO SALESMAN")});

    // A customer (account group 10) and a supplier (account group 11) of the
    // demo manufacturer.
    const QString ledgerSql =
        "INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Type, OpBalance, AppearIn, Address, "
        "CreditDays, Phone, Fax, AccountGroupID, TargetAmt, Area, Notes, DlNos, MnfIds, ActiveLedger, "
        "StateID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    const qint64 customerId = demo.nextId("tblLedger", "LID");
    // LAliasName has a unique index, so the customer and the supplier need different texts there.
    demo.exec(ledgerSql, {customerId, QStringLiteral("C001"), QStringLiteral("DEMO CUSTOMER"),
                          QStringLiteral("CUSTOMER"), QStringLiteral("Dr"), 0.0,
                          QStringLiteral("Balancesheet"), QStringLiteral("BROADWAY, KOCHI"),
                          QStringLiteral("0"), QStringLiteral("9400000001"), QString(), 10, 0.0,
                          QStringLiteral("KOCHI"), QString(), QString(), QString(), 1, stateId});
    // Read only after the customer's row is in the table; taken together with the customer's id
    // before either insert, both could get the same number.
    const qint64 supplierId = demo.nextId("tblLedger", "LID");
    // MnfIds is a comma-separated text that ends in -1: manufacturer 1 gives "1,-1". The
    // customer's list stays empty.
    demo.exec(ledgerSql, {supplierId, QStringLiteral("DEMO DISTRIBUTORS"), QStringLiteral("DEMO DISTRIBUTORS"),
                          QStringLiteral("Supplier"), QStringLiteral("Cr"), 0.0, QString(),
                          QStringLiteral("MARKET ROAD, ERNAKULAM"), QStringLiteral("30"),
                          QStringLiteral("9400000002"), QString(), 11, 0.0, QString(), QString(),
                          QString(), QString::number(mnfId) + ",-1", 1, stateId});
    t.commit();
}

} // namespace provision
