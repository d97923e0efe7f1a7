// The company database as a new company gets it: layout, views and seed rows.

#include "core/db/Dialect.h"
#include "core/schema/Schema.h"
#include "core/schema/Seeds.h"
#include "core/shell/PasswordHash.h"
#include "support/DbTest.h"

#include <QSet>

namespace {

// Checks what a new company database contains: that its tables and views exist, that its seed rows
// carry the expected ids and texts, and that the database itself fills in defaults and refuses
// duplicates. Every test works through the db member inherited from the fixture. The first six
// only read; the last two insert rows and look at what the database made of them, so the order of
// statements inside them matters.
class SchemaBuildTest : public DbTest {};

TEST_P(SchemaBuildTest, CoreTablesAndViewsExist) {
    const auto& d = db.dialect();
    // A missing table does not end the loop, and the streamed name says which one failed.
    for (const char* t : {"tblAppSettings", "tblSettings", "tbluserLogs", "tblUserMaster",
                          "tblUserGroupMaster", "tblItemMaster", "tblStock", "tblStockHistory",
                          "tblVoucher", "tblLedger", "tblAccountGroup", "tblStates",
                          "tblVoucherType", "tblCategories", "tblManufacturers"})
        EXPECT_TRUE(d.tableExists(db, t)) << t;
    for (const char* v : {"VwStockQty", "tblStockView"}) EXPECT_TRUE(d.viewExists(db, v)) << v;
}

TEST_P(SchemaBuildTest, StatesSeeded) {
    // The GST state codes 1 to 38, 96 (foreign country) and 97 (other territory).
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates").toInt(), 40);
    EXPECT_EQ(db::toText(db.scalar("SELECT State FROM tblStates WHERE StateId = 32")), "Kerala");
    // The code is text padded to two digits, so state 7 must read "07"; a comparison as numbers
    // would miss a lost zero.
    EXPECT_EQ(db::toText(db.scalar("SELECT StateCode FROM tblStates WHERE StateId = 7")), "07");
    EXPECT_EQ(db::toText(db.scalar("SELECT StateCode FROM tblStates WHERE StateId = 96")), "96");
    EXPECT_EQ(db::toText(db.scalar("SELECT State FROM tblStates WHERE StateId = 21")), "Odisha");
    // The count of 40 is used up by 38 + 2 real codes, so a placeholder row with id 0 must not be
    // among them.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblStates WHERE StateId = 0").toInt(), 0);
    EXPECT_EQ(db::toText(db.scalar("SELECT StateType FROM tblStates WHERE StateId = 34")), "UT");
}

TEST_P(SchemaBuildTest, AccountGroupsSeeded) {
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblAccountGroup").toInt(), 19);
    // The loop proves that each group of the seed list is stored with its name and nature. It
    // cannot notice a surplus row or a group dropped from the list itself; the fixed count above
    // does that.
    for (const auto& g : schema::seedAccountGroups()) {
        const auto rows = db.rows("SELECT AccountGroup, Nature FROM tblAccountGroup WHERE AccountGroupID = ?", {g.id});
        // Stops the test here if the group is missing or doubled, because the next lines index
        // rows[0].
        ASSERT_EQ(rows.size(), 1u) << g.id;
        EXPECT_EQ(db::toText(rows[0][0]), QString::fromUtf8(g.name));
        EXPECT_EQ(db::toText(rows[0][1]), QString::fromUtf8(g.nature));
    }
    // The group ids have gaps: 4 and 18 are not seeded.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblAccountGroup WHERE AccountGroupID IN (4, 18)").toInt(), 0);
}

TEST_P(SchemaBuildTest, SystemLedgersSeeded) {
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblLedger").toInt(), 25);
    // Id 0 is a real ledger row here, not a mark for "no ledger".
    auto r = db.rows("SELECT LName, GroupName, AppearIn, AccountGroupID FROM tblLedger WHERE LID = 0");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(db::toText(r[0][0]), "OPENING BALANCE");
    // The opening balance belongs to no group, stored as null rather than as an empty text.
    EXPECT_TRUE(r[0][1].isNull());
    EXPECT_EQ(db::toText(r[0][2]), "NONE");
    r = db.rows("SELECT LName, LAliasName, GroupName, AccountGroupID, Type FROM tblLedger WHERE LID = 100");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(db::toText(r[0][0]), "<GENERAL CUSTOMER>");
    EXPECT_EQ(db::toText(r[0][1]), "<GEN CUST>");
    EXPECT_EQ(db::toText(r[0][2]), "CUSTOMER");
    EXPECT_EQ(db::toInt(r[0][3]), 10);
    EXPECT_EQ(db::toText(r[0][4]), "Dr");
    // ledgers of a seeded group carry its name
    EXPECT_EQ(db::toText(db.scalar("SELECT GroupName FROM tblLedger WHERE LID = 24")), "Capital");
    EXPECT_EQ(db::toText(db.scalar("SELECT GroupName FROM tblLedger WHERE LID = 41")), "Direct Expense");
    // the party picker's test finds the general customer and supplier
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE GroupName IN ('Supplier', 'Customer')").toInt(), 2);
}

TEST_P(SchemaBuildTest, UsersAndGroupsSeeded) {
    // The join drops a user whose GroupID matches no group, so finding two rows also proves both
    // links. The sort by UserID makes r[0] the ADMIN row.
    const auto r = db.rows("SELECT u.UserID, u.UserName, g.GroupName, g.AccessLevel, u.Status "
                           "FROM tblUserMaster u, tblUserGroupMaster g WHERE g.ID = u.GroupID ORDER BY u.UserID");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(db::toText(r[0][1]), "ADMIN");
    EXPECT_EQ(db::toText(r[0][2]), "ADMIN");
    EXPECT_EQ(db::toText(r[0][3]), "");
    EXPECT_EQ(db::toText(r[1][1]), "SALES");
    EXPECT_EQ(db::toText(r[1][2]), "SALES");
    EXPECT_EQ(db::toInt(r[1][4]), 1);
    // ADMIN starts with the default password (hashed), SALES with none
    const QString admin = db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserID = 1"));
    // The column holds a hash, so the password is checked through verify and not by comparing
    // texts.
    EXPECT_TRUE(PasswordHash::verify(admin, schema::defaultAdminPassword()));
    EXPECT_EQ(db::toText(db.scalar("SELECT Pwd FROM tblUserMaster WHERE UserID = 2")), "");
    // case-insensitive text, as the login's look-up expects
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tblUserMaster WHERE UserName = 'admin'").toInt(), 1);
}

TEST_P(SchemaBuildTest, DefaultCategoryExists) {
    EXPECT_EQ(db::toText(db.scalar("SELECT Category FROM tblCategories WHERE CategoryID = 1")), "<NONE>");
}

TEST_P(SchemaBuildTest, SettingsIdsStartAt100) {
    db.exec("INSERT INTO tblSettings (KeyName, ValueName, SystemName) VALUES ('A', 'B', 'local')");
    // Exactly 100 is expected, which holds only while no earlier insert has used a number of this
    // table.
    EXPECT_EQ(db::toInt(db.scalar("SELECT ID FROM tblSettings WHERE KeyName = 'A'")), 100);
    db.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('X1', 'Y')");
    EXPECT_GT(db::toInt(db.scalar("SELECT ID FROM tblAppSettings WHERE KeyName = 'X1'")), 0);
}

TEST_P(SchemaBuildTest, DefaultsOfWriters) {
    // price-list rows get their row number and id from the database
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID) VALUES (1, 'WHOLESALE', 1, 0)");
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, blnPercentage, ItemID) VALUES (1, 'WHOLESALE', 1, 5)");
    const auto r = db.rows("SELECT SlNo, MyGuid, ActiveStatus, ServChargePer FROM tblPriceList ORDER BY SlNo");
    ASSERT_EQ(r.size(), 2u);
    // The rows are already sorted by SlNo, so this really checks that the two numbers differ.
    EXPECT_LT(db::toInt(r[0][0]), db::toInt(r[1][0]));
    EXPECT_FALSE(db::toText(r[0][1]).isEmpty());
    // The id must be made anew for each row; a constant default would pass the check above but
    // fail here.
    EXPECT_NE(db::toText(r[0][1]), db::toText(r[1][1]));
    EXPECT_EQ(db::toInt(r[0][2]), 0);
    // notes rows are numbered by the database
    db.exec("INSERT INTO tblNotes (VchId, VchNo, VchType, amount) VALUES (1, '1', 'Receipt', 10)");
    EXPECT_GT(db::toInt(db.scalar("SELECT ID FROM tblNotes")), 0);
    // an item code is unique whatever its letter case
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, RateInclusive) VALUES (1, 'PCM500', 0)");
    // The ItemID differs from the first row's, so only the item code can cause the refusal.
    EXPECT_THROW(db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, RateInclusive) VALUES (2, 'pcm500', 0)"),
                 db::DbError);
    // older item columns start with their defaults
    const auto item = db.rows("SELECT IntLocal, LedgerID, ActiveStatus FROM tblItemMaster WHERE ItemID = 1");
    EXPECT_EQ(db::toInt(item[0][0]), 0);
    EXPECT_EQ(db::toInt(item[0][1]), 101);
    EXPECT_EQ(db::toInt(item[0][2]), 1);
    // one batch row per item and batch
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch) VALUES (1, 1, 'B1')");
    // A new StockId with the same item and batch: the pair alone must be refused.
    EXPECT_THROW(db.exec("INSERT INTO tblStock (StockId, ItemID, Batch) VALUES (2, 1, 'B1')"), db::DbError);
}

VARNOK_DB_TEST(SchemaBuildTest);

} // namespace
