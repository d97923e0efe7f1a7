// Employees, account groups, assets, price lists and the columnar price updater.

#include "core/Globals.h"
#include "masters/parties/AccountLogic.h"
#include "masters/parties/PriceUpdaterLogic.h"
#include "support/DbTest.h"

using namespace masters;

namespace {

// Checks the save functions for employees, account groups, assets, price lists and the price
// updater against a real database. A test fills an input, calls the save, then reads the stored
// rows back with SQL; a refused save shows as 0 or false, usually together with the text held by
// prompts->last(). Steps inside a test build on each other: a later edit, duplicate or clash
// relies on rows written earlier in the same test, so their order matters. The small helpers
// supply a count query and a complete employee to start from.
class AccountMastersTest : public DbTest {
protected:
    qint64 count(const QString& sql, const db::Params& p = {}) { return db::toInt(db.scalar(sql, p)); }
    EmployeeInput employee(const QString& code) {
        EmployeeInput e;
        e.code = code;
        e.name = "RAVI";
        e.sex = "Male";
        e.marital = "Single";
        e.address = "KOCHI";
        e.phone = "0484";
        // The trailing letter matters: the first test expects 2.5 to be stored, so the save has to
        // take the leading number and drop the rest.
        e.commission = "2.5x";
        e.createLedger = true;
        return e;
    }
};

TEST_P(AccountMastersTest, NewEmployeeWithLedgerAndDuplicateCode) {
    EmployeeInput e = employee("E01");
    // Here true means a new employee. The group and price list saves below take the opposite flag,
    // where true means an edit.
    const qint64 id = saveEmployee(db, e, true);
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT CommissionPercent FROM tblEmployeeMaster WHERE Empid = ?", {id})), 2.5);
    auto l = db.rows("SELECT GroupName, Type, OpBalance, AccountGroupID, LName FROM tblLedger WHERE LAliasName = 'E01'");
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(db::toText(l[0]["GroupName"]), "Employee");
    EXPECT_EQ(db::toText(l[0]["Type"]), "Dr");
    EXPECT_EQ(db::toInt(l[0]["AccountGroupID"]), 20);
    // Creating the ledger on its own must not post anything to the vouchers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher"), 0);

    // Editing keeps the id and adds no second ledger.
    e.name = "RAVI K";
    EXPECT_EQ(saveEmployee(db, e, false), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLedger WHERE LAliasName = 'E01'"), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT EmpFname FROM tblEmployeeMaster WHERE Empid = ?", {id})), "RAVI K");

    // The spaces are part of the check: the code has to be trimmed before it is compared, or " E01
    // " would pass as a new code.
    EmployeeInput dup = employee(" E01 ");
    EXPECT_EQ(saveEmployee(db, dup, true), 0);
    EXPECT_EQ(prompts->last(), "The employee code already exists. Please choose another one");

    // A ledger name already taken fails the whole save: no employee row either.
    db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName) VALUES (500, 'E02', 'E02', 'Customer')");
    // No employee has the code E02 yet, so the refusal comes from the planted ledger row. The
    // count of 0 below shows that the employee and its ledger are stored together or not at all.
    EmployeeInput clash = employee("E02");
    EXPECT_EQ(saveEmployee(db, clash, true), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblEmployeeMaster WHERE EmpCode = 'E02'"), 0);

    EmployeeInput empty = employee("");
    EXPECT_EQ(saveEmployee(db, empty, true), 0);
    EXPECT_EQ(prompts->last(), "Required fields are not filled properly. Fill the items properly");
}

TEST_P(AccountMastersTest, AccountGroupsTakeIdsFromTwenty) {
    // Ledgers carry the id of their group, so they go before the groups and none is left pointing
    // at a removed one. With no group at 20 or above, the two new groups below get 20 and then 21.
    db.exec("DELETE FROM tblLedger WHERE AccountGroupID >= 20");
    db.exec("DELETE FROM tblAccountGroup WHERE AccountGroupID >= 20");
    EXPECT_EQ(saveAccountGroup(db, "Current Asset", "DOCTOR'S DEPOSITS", false, 0, {}), 20);
    EXPECT_EQ(db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 20")),
              "DOCTOR'S DEPOSITS");
    EXPECT_EQ(saveAccountGroup(db, "Fixed Asset", "VEHICLES", false, 0, {}), 21);
    // An edit passes the group's id and the stamp of the record as it is stored now; a new group
    // passes 0 and an empty stamp.
    EXPECT_EQ(saveAccountGroup(db, "Fixed Asset", "CARS", true, 21, document::masterStamp(db, accountGroupRecord(), 21)), 21);
    EXPECT_EQ(db::toText(db.scalar("SELECT AccountGroup FROM tblAccountGroup WHERE AccountGroupID = 21")), "CARS");
    // Counted after the valid saves, so that one figure serves to show that neither refused name
    // below added a row.
    const qint64 n = count("SELECT COUNT(*) FROM tblAccountGroup");
    EXPECT_EQ(saveAccountGroup(db, "Fixed Asset", "  ", false, 0, {}), 0);
    EXPECT_EQ(prompts->last(), "Name the New Designation Name");
    EXPECT_EQ(saveAccountGroup(db, "Fixed Asset", "cars", false, 0, {}), 0);  // unique name
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblAccountGroup"), n);
}

TEST_P(AccountMastersTest, AssetsOfALedgerAreReplacedAtOnce) {
    QVector<AssetRow> rows(3);
    rows[0].description = "COMPUTER";
    rows[0].qty = "2";
    rows[0].value = "50000";
    // A row whose description is only spaces is not stored, even with a quantity filled in. Three
    // rows go in and two are counted.
    rows[1].description = "   ";
    rows[1].qty = "9";
    rows[2].description = "FRIDGE";
    rows[2].acquiredOn = "01-Apr-2024";
    QString listed;   // no assets yet
    ASSERT_TRUE(saveAssets(db, 300, rows, listed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblAssetRegister WHERE LedgerID = 300"), 2);
    // The save replaces the ledger's whole list. One default row has no description, so the two
    // stored assets go and nothing takes their place.
    ASSERT_TRUE(saveAssets(db, 300, {AssetRow{}}, listed));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblAssetRegister WHERE LedgerID = 300"), 0);
    EXPECT_FALSE(saveAssets(db, 0, rows, listed));
    EXPECT_EQ(prompts->last(), "Asset Ledger is not selected Properly");
}

TEST_P(AccountMastersTest, PriceListsAndTheColumnarUpdater) {
    PriceListInput w;
    w.name = "Ward";
    w.calculationType = "As Service charge";
    w.servCharge = "10";
    const qint64 ward = savePriceList(db, w, false);
    ASSERT_GT(ward, 0);
    // The service charge type adds a suffix to the name, so "Ward" is stored as "Ward-ServCharge".
    EXPECT_EQ(db::toText(db.scalar("SELECT PriceList FROM tblPriceList WHERE PLID = ?", {ward})), "Ward-ServCharge");
    EXPECT_EQ(storedPriceListName("Ward-ServCharge", "As Service charge"), "Ward-ServCharge");
    // Saving it again adds no second suffix.
    w.description = "night ward";
    EXPECT_EQ(savePriceList(db, w, true), ward);
    EXPECT_EQ(db::toText(db.scalar("SELECT PriceList FROM tblPriceList WHERE PLID = ?", {ward})), "Ward-ServCharge");

    // A duplicate name is refused before anything is written.
    const qint64 rowsBefore = count("SELECT COUNT(*) FROM tblPriceList");
    PriceListInput dup;
    // Neither the case nor the missing suffix makes this a new name: "ward" has to be matched with
    // the stored "Ward-ServCharge".
    dup.name = "ward";
    dup.calculationType = "As Service charge";
    EXPECT_EQ(savePriceList(db, dup, false), 0);
    EXPECT_EQ(prompts->last(), "The pricelist is already exists. Please choose a different pricelist name to  proceed");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList"), rowsBefore);

    PriceListInput retail;
    retail.name = "RETAIL";
    retail.calculationType = "BasedonSRate";
    retail.showAsDiscount = true;
    const qint64 rid = savePriceList(db, retail, false);
    ASSERT_GT(rid, 0);

    const QVector<PriceListColumn> cols = updaterColumns(db);
    ASSERT_EQ(cols.size(), 1);  // the service-charge list gets no column
    // The heading packs the column's settings behind the name: [%] or [Amt], then S or P for the
    // sales or purchase rate, then D when the list is shown as a discount and P when it is not.
    EXPECT_EQ(priceColumnHeading(cols[0]), "RETAIL-[%]-S-D");
    PriceListColumn fixed{0, "BULK", false, "BasedonPRate", false};
    EXPECT_EQ(priceColumnHeading(fixed), "BULK-[Amt]-P-P");
    // The updater's save receives headings as text, so building and parsing must stay in step:
    // what one writes the other has to read back.
    EXPECT_EQ(parsePriceColumnHeading("BULK-[Amt]-P-P").calculationType, "BasedonPRate");
    EXPECT_FALSE(parsePriceColumnHeading("BULK-[Amt]-P-P").percentage);

    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, SRate, PRate) VALUES "
            "(1, 'A1', 'ASPIRIN', 10, 9, 7), (2, 'B1', 'BANDAGE', 20, 18, 12)");
    QVector<PriceUpdaterRow> rows = updaterRows(db, cols, 0, {});
    ASSERT_EQ(rows.size(), 2);
    // There is one row per item, and cells follow the order of cols, so cells[0] is the RETAIL
    // column. A negative percentage is a valid entry.
    rows[0].cells[0] = "-5";
    rows[1].cells[0] = "12.5";
    ASSERT_TRUE(savePriceUpdater(db, {rid}, {priceColumnHeading(cols[0])}, rows));
    // The percentage is stored beside the item's own rates and is not worked into them: item 1
    // keeps MRP 10 and SRate 9 next to -5.
    auto r = db.rows("SELECT blnPercentage, SrPercent, MRP, SRate FROM tblPriceList WHERE PLID = ? AND ItemID = 1", {rid});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(db::toInt(r[0]["blnPercentage"]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0]["SrPercent"]), -5);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0]["MRP"]), 10);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0]["SRate"]), 9);

    rows = updaterRows(db, cols, 0, {});
    EXPECT_EQ(rows[1].cells[0], "12.5");
    // Zero means no special price, so item 1 loses its row. Item 2 goes from 12.5 to 15 in the row
    // it has; the count of 1 at the end rules out a second one.
    rows[0].cells[0] = "0";
    rows[1].cells[0] = "15";
    ASSERT_TRUE(savePriceUpdater(db, {rid}, {priceColumnHeading(cols[0])}, rows));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID = 1", {rid}), 0);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SrPercent FROM tblPriceList WHERE PLID = ? AND ItemID = 2", {rid})), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblPriceList WHERE PLID = ? AND ItemID = 2", {rid}), 1);
}

} // namespace

VARNOK_DB_TEST(AccountMastersTest);
