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
