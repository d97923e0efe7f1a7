// The save steps every stored document shares: one transaction, the change
// check against what was opened, the next id and number inside the lock.

#include "core/db/StatementCounts.h"
#include "core/document/DocumentSave.h"
#include "core/document/RecordLock.h"
#include "core/document/Rows.h"
#include "core/posting/DocumentStamp.h"
#include "support/DbTest.h"

#include <functional>

using namespace document;

namespace {

class DocumentSaveTest : public DbTest {
protected:
    QByteArray stampOf(qint64 id)
    {
        return posting::storedStamp(db, {QStringLiteral("SELECT * FROM tblNotes WHERE VchId = ? ORDER BY ID")}, id)
            .toLatin1();
    }
    void addNote(qint64 id, const QString& no, double amount)
    {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum) "
                "VALUES (?, ?, ?, 3, 4, ?, 'Receipt', ?)",
                {id, no, QDate(2025, 4, 10), amount, id});
    }
    qint64 count() { return db::toInt(db.scalar("SELECT COUNT(*) FROM tblNotes")); }
};

} // namespace

TEST_P(DocumentSaveTest, AStoredDocumentChangedOrGoneElsewhereIsRefusedWithOneMessage)
{
    const QString changed =
        "This voucher was changed or deleted at another computer. Reopen it to see its present state.";
    struct Case { const char* name; std::function<void()> meanwhile; bool refused; };
    const std::vector<Case> cases = {
        {"untouched", [] {}, false},
        {"changed", [&] { db.exec("UPDATE tblNotes SET amount = 41 WHERE VchId = 1"); }, true},
        {"deleted", [&] { db.exec("DELETE FROM tblNotes WHERE VchId = 1"); }, true},
    };
    const DocumentSave save(db, "Notes", "voucher");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("DELETE FROM tblNotes");
        addNote(1, "1", 40);
        const QByteArray opened = stampOf(1);
        c.meanwhile();
        const QStringList before = [&] {
            QStringList s;
            for (const db::Row& r : db.rows("SELECT VchId, amount FROM tblNotes")) s << db::toText(r[1]);
            return s;
        }();
        const auto r = save.run([&] {
            save.reopen(1, opened, [&] { return stampOf(1); });
            db.exec("UPDATE tblNotes SET amount = 99 WHERE VchId = 1");
        });
        ASSERT_EQ(r.has_value(), c.refused);
        if (c.refused) {
            EXPECT_EQ(r->message, changed);
            // nothing of the save is stored
            QStringList after;
            for (const db::Row& row : db.rows("SELECT VchId, amount FROM tblNotes")) after << db::toText(row[1]);
            EXPECT_EQ(after, before);
        } else {
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT amount FROM tblNotes WHERE VchId = 1")), 99);
        }
    }
    // A document the window never read (no stamp) is not overwritten either.
    const auto r = save.run([&] { save.reopen(1, {}, [&] { return stampOf(1); }); });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, changed);
}

TEST_P(DocumentSaveTest, ARefusalOrAFailingStatementStoresNothing)
{
    const DocumentSave save(db, "Notes", "voucher");
    auto r = save.run([&] {
        addNote(1, "1", 40);
        refuse("The value of the amount of line 1 (RENT) cannot be below zero.", ui::Icon::Warning, 3, 0, 2);
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->message, "The value of the amount of line 1 (RENT) cannot be below zero.");
    EXPECT_EQ(r->focus, 3);
    EXPECT_EQ(r->line, 0);
    EXPECT_EQ(r->column, 2);
    EXPECT_EQ(count(), 0);

    r = save.run([&] {
        addNote(1, "1", 40);
        db.exec("INSERT INTO tblNoSuchTable VALUES (1)");
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->message.isEmpty());
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(prompts->texts().isEmpty()) << "the save unit shows nothing itself";
}

TEST_P(DocumentSaveTest, ANewDocumentTakesItsIdAndNumberInsideTheLock)
{
    const DocumentSave save(db, "Notes", "voucher");
    addNote(1, "1", 40);
    auto taken = [&](const QString& no) {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM tblNotes WHERE VchType = 'Receipt' AND VchNo = ?", {no})) > 0;
    };
    auto next = [&] { return QString::number(db.nextId("tblNotes", "AutoNum")); };
    qint64 id = 0;
    QString no;
    ASSERT_FALSE(save.run([&] {
        id = save.newDocument("tblNotes", [&] { return db.nextId("tblNotes", "VchId"); });
        no = save.number("1", taken, next);   // proposed when the window opened; stored meanwhile
        addNote(id, no, 10);
    }));
    EXPECT_EQ(id, 2);
    EXPECT_EQ(no, "2");
    ASSERT_FALSE(save.run([&] { no = save.number("7", taken, next); }));
    EXPECT_EQ(no, "7");
}

// Numbers typed ahead of the series stand in its way: the series passes over
// them, and a typed number the kind holds already takes the next free one.
TEST_P(DocumentSaveTest, NoNumberIsHandedOutTwice)
{
    const DocumentSave save(db, "Notes", "voucher");
    // 1 from the series, 3 and 4 typed ahead (their sequence numbers 2 and 3).
    addNote(1, "1", 10);
    db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, DrLid, CrLid, amount, VchType, AutoNum) "
            "VALUES (2, '3', ?, 3, 4, 10, 'Receipt', 2), (3, '4', ?, 3, 4, 10, 'Receipt', 3)",
            {QDate(2025, 4, 10), QDate(2025, 4, 10)});
    auto taken = [&](const QString& no) {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM tblNotes WHERE VchType = 'Receipt' AND VchNo = ?", {no})) > 0;
    };
    auto series = [&] { return QString::number(db.nextId("tblNotes", "AutoNum", "VchType = ?", {"Receipt"})); };
    struct Case { const char* typed; const char* given; };
    const Case cases[] = {
        {"", "5"},      // the series says 4: typed ahead already, so 5
        {"3", "5"},     // typed, held: the series' next free one
        {"9", "9"},     // typed and free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString no;
        ASSERT_FALSE(save.run([&] { no = save.number(c.typed, taken, series); }));
        EXPECT_EQ(no, c.given);
    }
    struct Next { const char* number; const char* following; };
    for (const Next& n : {Next{"7", "8"}, Next{"99", "100"}, Next{"S/0099", "S/0100"}, Next{"A9Z", ""}, Next{"", ""}})
        EXPECT_EQ(followingNumber(n.number), n.following) << n.number;
}

VARNOK_DB_TEST(DocumentSaveTest);

// The items' last rates set in one call for more items than a statement takes:
// every item named gets its own values, the others keep theirs.
TEST_P(DocumentSaveTest, ItemValuesReachEveryItemNamed)
{
    std::vector<db::Params> items;
    for (qint64 id = 1; id <= 400; ++id) items.push_back({id, QString("I%1").arg(id), QString("Item %1").arg(id), 1, 1, 1});
    insertRows(db, "tblItemMaster", "ItemID, ItemCode, ItemName, PRate, Mrp, SRate", items);
    std::vector<ItemValues> rates;
    for (qint64 id = 1; id <= 400; id += 2) rates.push_back({id, {id * 1.25, id * 2.0, id * 1.5}});
    {
        db::Transaction t(db);
        updateItems(db, {"PRate", "Mrp", "SRate"}, rates);
        t.commit();
    }
    // Odd items: 1 + 3 + ... + 399 = 40,000 times each factor; even items keep 1.
    const db::Row sums = db.rows("SELECT SUM(PRate), SUM(Mrp), SUM(SRate), COUNT(*) FROM tblItemMaster "
                                 "WHERE ItemID % 2 = 1").at(0);
    EXPECT_DOUBLE_EQ(db::toDouble(sums[0]), 50000);
    EXPECT_DOUBLE_EQ(db::toDouble(sums[1]), 80000);
    EXPECT_DOUBLE_EQ(db::toDouble(sums[2]), 60000);
    EXPECT_EQ(db::toInt(sums[3]), 200);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID % 2 = 0 AND PRate = 1 AND "
                                  "Mrp = 1 AND SRate = 1")),
              200);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster WHERE ItemID = 399")), 498.75);
}

// The party and the items a document names are taken in one statement, the
// party first; a party or an item gone refuses the save as the separate
// calls did.
TEST_P(DocumentSaveTest, TheMastersOfADocumentAreTakenInOneStatement)
{
    std::vector<db::Params> items;
    for (qint64 id = 1; id <= 3; ++id) items.push_back({id, QString("I%1").arg(id), QString("Item %1").arg(id)});
    insertRows(db, "tblItemMaster", "ItemID, ItemCode, ItemName", items);
    const qint64 party = 200;
    db.exec("INSERT INTO tblLedger (LID, LName, Address) VALUES (?, 'RAM MEDICALS', 'MG ROAD')", {party});
    struct Case {
        const char* name;
        qint64 ledger;
        QList<qint64> items;
        const char* refusal;
        qint64 statements;
    };
    const Case cases[] = {
        {"all stored", party, {3, 1, 2, 2, 0}, "", 1},
        {"an item gone", party, {1, 99}, "The item Code 99 of this document is no longer stored: another workstation "
                                         "deleted it.", 1},
        {"the party gone", 999999, {1}, "The customer of this document is no longer stored: another workstation "
                                        "deleted it.", 1},
        {"no party, no items", 0, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction t(db);
        // The stock ledger's id locks come before the items (useMasters takes
        // them when the save has not yet): counted apart from the rows.
        db.lockForNewIds({"tblStockHistory", "tblStock"});
        db::resetStatementCounts(db);
        QString refused;
        try {
            useMasters(db, c.ledger, QStringLiteral("The customer"), c.items,
                       [](qint64 id) { return QString("Code %1").arg(id); });
        } catch (const Refused& r) {
            refused = r.refusal.message;
        }
        EXPECT_EQ(db::statementCounts(db).executed, c.statements);
        EXPECT_EQ(refused, QString(c.refusal));
    }
}

// A document's rows go to a server in one statement however many values a
// row has (a 100-line bill of 12 values a line), to SQLite a row at a time.
TEST_P(DocumentSaveTest, ABillsLinesGoInOneStatementOnAServer)
{
    std::vector<db::Params> rows;
    for (qint64 id = 0; id <= 100; ++id)
        rows.push_back({id, QString("I%1").arg(id), QString("Item %1").arg(id), 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 0, 1});
    const QString columns = "ItemID, ItemCode, ItemName, PRate, Mrp, SRate, PTR, ROL, EOQ, Discount, ActiveStatus, "
                            "Conversion";
    db::Transaction t(db);
    // The first row alone: the connection reads the table's column types once.
    insertRows(db, "tblItemMaster", columns, {rows.front()});
    rows.erase(rows.begin());
    db::resetStatementCounts(db);
    insertRows(db, "tblItemMaster", columns, rows);
    EXPECT_EQ(db::statementCounts(db).executed, db.engine() == db::Engine::PostgreSQL ? 1 : 100);
    t.commit();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE ItemID >= 1 AND SRate = 3.5")), 100);
}
