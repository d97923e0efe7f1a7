// Text pasted into a box reaches the database as a bound value: a NUL
// character in it is left out (PostgreSQL cannot hold one, and it cannot be
// seen), and a batch number longer than the program's limit is refused with
// the limit before the statement runs. The same on both engines.
#include "core/db/DbTexts.h"
#include "core/db/Dialect.h"
#include "support/DbTest.h"

namespace {

class BoundTextTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        db.exec(db.dialect().ddl("CREATE TABLE tBound (ID {ID} NOT NULL PRIMARY KEY, Name {TEXT}, Batch {TEXT})"));
        db.exec("CREATE INDEX IX_tBound_Batch ON tBound (Batch)");
    }
    static QString withNul(const char* before, const char* after) {
        return QString::fromLatin1(before) + QChar(0) + QString::fromLatin1(after);
    }
};

TEST_P(BoundTextTest, ANulCharacterIsLeftOut) {
    // Stored: by a plain statement and by one of several rows.
    db.exec("INSERT INTO tBound (ID, Name) VALUES (?, ?)", {1, withNul("Para", "cetamol")});
    db.exec("INSERT INTO tBound (ID, Name) VALUES (?, ?), (?, ?)", {2, withNul("", "Dolo"), 3, "Crocin"});
    EXPECT_EQ(db::toText(db.scalar("SELECT Name FROM tBound WHERE ID = ?", {1})), "Paracetamol");
    EXPECT_EQ(db::toText(db.scalar("SELECT Name FROM tBound WHERE ID = ?", {2})), "Dolo");
    // Searched for, as the search boxes and filters do: found, no error.
    const struct {
        QString pattern;
        int found;
    } searches[] = {
        {withNul("%ceta", "%"), 1},
        {withNul("dolo", "%"), 1},
        {withNul("", "%"), 3},
        {withNul("zz", "%"), 0},
    };
    for (const auto& s : searches) {
        SCOPED_TRACE(s.pattern.toStdString());
        EXPECT_EQ(db.rows("SELECT ID FROM tBound WHERE Name LIKE ?", {s.pattern}).size(), size_t(s.found));
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tBound WHERE Name LIKE ? OR Name = ?",
                                      {s.pattern, s.pattern})),
                  s.found);
    }
    // Changed through an UPDATE too.
    EXPECT_EQ(db.execAffected("UPDATE tBound SET Name = ? WHERE ID = ?", {withNul("Cro", "cin 2"), 3}), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT Name FROM tBound WHERE ID = 3")), "Crocin 2");
}

TEST_P(BoundTextTest, ABatchBeyondTheLimitIsRefusedBeforeTheServer) {
    const QString longest(db::kMaxBatchLength, 'B');
    db.exec("INSERT INTO tBound (ID, Batch) VALUES (?, ?)", {1, longest});
    EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tBound WHERE ID = 1")), longest);
    // One character more, or the 10 MB pasted text, in a plain or several-row
    // insert or an update: refused with the limit named, nothing stored.
    for (const QString& batch : {QString(db::kMaxBatchLength + 1, 'B'), QString(10 * 1024 * 1024, 'X')}) {
        SCOPED_TRACE(batch.size());
        const std::function<void()> writes[] = {
            [&] { db.exec("INSERT INTO tBound (ID, Batch) VALUES (?, ?)", {2, batch}); },
            [&] { db.exec("INSERT INTO tBound (ID, Batch) VALUES (?, ?), (?, ?)", {3, "A1", 4, batch}); },
            [&] { db.execAffected("UPDATE tBound SET Name = ?, Batch = ? WHERE ID = ?", {"x", batch, 1}); },
        };
        for (const auto& write : writes) {
            try {
                write();
                ADD_FAILURE() << "stored";
            } catch (const db::DbError& e) {
                EXPECT_EQ(e.text(), db::batchTooLongText());
                EXPECT_TRUE(e.text().contains(QString::number(db::kMaxBatchLength)));
            }
        }
    }
    // Inside a save, the refusal fails the save as a whole.
    {
        db::Transaction t(db);
        db.exec("INSERT INTO tBound (ID, Batch) VALUES (?, ?)", {5, "A5"});
        EXPECT_THROW(db.exec("INSERT INTO tBound (ID, Batch) VALUES (?, ?)", {6, QString(500, 'Z')}), db::DbError);
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tBound")), 1);
    EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tBound WHERE ID = 1")), longest);
}

VARNOK_DB_TEST(BoundTextTest);

} // namespace
