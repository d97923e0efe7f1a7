// What the schema upkeep could not do reaches an administrator at login: a
// failed stage, and unique indexes that duplicates in older data keep out.

#include "core/Globals.h"
#include "core/schema/Schema.h"
#include "core/schema/Upkeep.h"
#include "core/ui/Registry.h"
#include "support/DbTest.h"

class UpkeepNoticeTest : public DbTest {};

TEST_P(UpkeepNoticeTest, DuplicatesThatStopAUniqueIndexAreToldToTheAdministrator) {
    EXPECT_TRUE(schema::upkeepNotice(db, dbName).isEmpty());
    db.exec("DROP INDEX IX_tblItemMaster_Code");
    for (int id : {1, 2})
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, ?, ?)",
                {id, QStringLiteral("DOLO650"), QStringLiteral("DOLO %1").arg(id)});
    schema::clearUpdateInfo(dbName);
    const schema::UpkeepResult r = schema::databaseupdation(db, dbName);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(schema::updateInfoDone(dbName));   // the rest of the upkeep went on

    const QString notice = schema::upkeepNotice(db, dbName);
    EXPECT_TRUE(notice.contains("IX_tblItemMaster_Code")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("duplicate")) << notice.toStdString();

    // Told to an administrator only.
    schema::tellUpkeepNotice(db, dbName, false);
    EXPECT_TRUE(prompts->shown().empty());
    schema::tellUpkeepNotice(db, dbName, true);
    ASSERT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(prompts->shown().front().icon, ui::Icon::Warning);
    EXPECT_EQ(prompts->last(), notice);

    // Once the duplicates are gone, the next upkeep makes the index and the note goes.
    db.exec("UPDATE tblItemMaster SET ItemCode = ? WHERE ItemID = 2", {QStringLiteral("DOLO650B")});
    schema::clearUpdateInfo(dbName);
    schema::databaseupdation(db, dbName);
    EXPECT_TRUE(schema::upkeepNotice(db, dbName).isEmpty());
    EXPECT_THROW(db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode) VALUES (3, 'DOLO650')"), db::DbError);
}

// An older database that holds two categories, manufacturers or price lists
// of one name (letter case aside): the upkeep goes through without the name
// indexes and says which; with the names mended the indexes are made, and a
// name is then stored once however two stations race.
TEST_P(UpkeepNoticeTest, OlderDuplicateNamesKeepTheUpkeepGoing) {
    for (const char* ix : {"IX_tblCategories_UniqueName", "IX_tblManufacturers_UniqueName", "IX_tblPriceList_UniqueName"})
        db.exec(QStringLiteral("DROP INDEX ") + ix);
    db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (901, 'SYRUPS'), (902, 'Syrups')");
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (901, 'ACME', 'A1'), (902, 'ACME', 'A2')");
    db.exec("INSERT INTO tblPriceList (PLID, PriceList, ItemID) VALUES (901, 'WHOLESALE', 0), (902, 'WHOLESALE', 0)");
    schema::clearUpdateInfo(dbName);
    const schema::UpkeepResult r = schema::databaseupdation(db, dbName);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_TRUE(schema::updateInfoDone(dbName));
    const QString notice = schema::upkeepNotice(db, dbName);
    for (const char* ix : {"IX_tblCategories_UniqueName", "IX_tblManufacturers_UniqueName", "IX_tblPriceList_UniqueName"})
        EXPECT_TRUE(notice.contains(ix)) << notice.toStdString();

    db.exec("UPDATE tblCategories SET Category = 'SYRUPS 2' WHERE CategoryID = 902");
    db.exec("UPDATE tblManufacturers SET MnfName = 'ACME 2' WHERE MnfID = 902");
    db.exec("UPDATE tblPriceList SET PriceList = 'WHOLESALE 2' WHERE PLID = 902");
    schema::clearUpdateInfo(dbName);
    EXPECT_TRUE(schema::databaseupdation(db, dbName).error.isEmpty());
    EXPECT_TRUE(schema::upkeepNotice(db, dbName).isEmpty());
    EXPECT_THROW(db.exec("INSERT INTO tblCategories (CategoryID, Category) VALUES (903, 'syrups')"), db::DbError);
    EXPECT_THROW(db.exec("INSERT INTO tblManufacturers (MnfID, MnfName) VALUES (903, 'Acme')"), db::DbError);
    EXPECT_THROW(db.exec("INSERT INTO tblPriceList (PLID, PriceList, ItemID) VALUES (903, 'wholesale', 0)"),
                 db::DbError);
    // A list's item rows repeat its name.
    EXPECT_NO_THROW(db.exec("INSERT INTO tblPriceList (PLID, PriceList, ItemID) VALUES (901, 'WHOLESALE', 7), "
                            "(901, 'WHOLESALE', 8)"));
}

TEST_P(UpkeepNoticeTest, AFailedStageIsKeptUntilAnUpkeepSucceeds) {
    // An object in the way of the short stage: a view where its table belongs.
    db.exec("DROP TABLE tblVoucherType");
    db.exec("CREATE VIEW tblVoucherType AS SELECT 1 AS x");
    const schema::UpkeepResult r = schema::databaseupdation(db, dbName);
    EXPECT_FALSE(r.error.isEmpty());
    const QString notice = schema::upkeepNotice(db, dbName);
    EXPECT_TRUE(notice.contains("did not complete")) << notice.toStdString();
    schema::tellUpkeepNotice(db, dbName, true);
    EXPECT_EQ(prompts->shown().size(), 1u);

    db.exec("DROP VIEW tblVoucherType");
    EXPECT_TRUE(schema::databaseupdation(db, dbName).error.isEmpty());
    EXPECT_TRUE(schema::upkeepNotice(db, dbName).isEmpty());
    prompts->clear();
    schema::tellUpkeepNotice(db, dbName, true);
    EXPECT_TRUE(prompts->shown().empty());
}

VARNOK_DB_TEST(UpkeepNoticeTest);
