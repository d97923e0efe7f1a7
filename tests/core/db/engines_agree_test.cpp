// SQLite and PostgreSQL store, compare, sort and search text, numbers and
// date-times the same way.
#include "support/DbDatesTest.h"
#include "core/db/Dialect.h"
#include "core/schema/Catalog.h"
#include "support/DbTest.h"

namespace {

// Adds nothing to DbTest; a type of its own gives these tests a separate suite to instantiate.
class EnginesAgreeTest : public DbTest {};

TEST_P(EnginesAgreeTest, DateTimesAreStoredAsWallClockTime) {
    db.exec(db.dialect().ddl("CREATE TABLE tAt (ID {ID} NOT NULL PRIMARY KEY, At {DATETIME}, Day {DATE})"));
    // Late in the evening: a conversion to UTC or to the server's zone would
    // show in the time and, east of Greenwich, in the date too.
    const QDateTime local(QDate(2026, 3, 31), QTime(23, 30, 15));
    // The same date-time goes into a DATETIME and a DATE column; the second must keep just the
    // day.
    db.exec("INSERT INTO tAt (ID, At, Day) VALUES (?, ?, ?)", {1, local, local});
    db.exec("INSERT INTO tAt (ID, At, Day) VALUES (?, ?, ?)", {2, local.toUTC(), QDate(2026, 3, 31)});
    // Clears the UTC value of row 2, so from here on only row 1 has a time.
    db.exec("UPDATE tAt SET At = ? WHERE ID = ?", {QDateTime(), 2});
    for (int id : {1, 2}) {
        EXPECT_EQ(db::toDate(db.scalar("SELECT Day FROM tAt WHERE ID = ?", {id})), QDate(2026, 3, 31)) << id;
    }
    EXPECT_EQ(db::toDateTime(db.scalar("SELECT At FROM tAt WHERE ID = 1")), local);
    // Read once through scalar() and once through rows(), so that both ways are held to the same
    // conversion.
    EXPECT_EQ(db::toDateTime(db.rows("SELECT At FROM tAt WHERE ID = 1").front()[0]), local);
    EXPECT_EQ(db.scalar("SELECT " + db.dialect().castText("At") + " FROM tAt WHERE ID = 1").toString(),
              "2026-03-31 23:30:15");
    EXPECT_TRUE(db.scalar("SELECT At FROM tAt WHERE ID = 2").isNull());   // an invalid date-time is NULL
    // The range includes 23:00 and excludes midnight. Row 1 at 23:30:15 is inside, and the NULL of
    // row 2 satisfies neither comparison.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tAt WHERE At >= ? AND At < ?",
                        {QDateTime(QDate(2026, 3, 31), QTime(23, 0)), QDateTime(QDate(2026, 4, 1), QTime(0, 0))})
                  .toInt(), 1);
    if (isPg()) {   // the server cuts a date-time given to a date column to its date
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tAt WHERE Day = ?", {QDate(2026, 3, 31)}).toInt(), 2);
        // and reads its own clock in this computer's zone
        const QDateTime now = db::toDateTime(db.scalar("SELECT LOCALTIMESTAMP(0)"));
        // Two minutes leave room for the clocks to differ, while a wrong zone would be off by far
        // more.
        EXPECT_LE(qAbs(now.secsTo(QDateTime::currentDateTime())), 120);
    }
}

TEST_P(EnginesAgreeTest, TextComparesAndSortsAlikeWithMixedCaseBlanksAndDigits) {
    db.exec(db.dialect().ddl("CREATE TABLE tNames (ID {ID} NOT NULL PRIMARY KEY, Name {TEXT})"));
    db.exec("CREATE UNIQUE INDEX IX_tNames ON tNames (Name)");
    // No two of these may be equal after folding A-Z, or the unique index would refuse the insert.
    const QStringList names = {"Zebra", "apple", "Banana", "", " zeta", "10 tabs", "2 tabs", "b2", "B10",
                               "_under", "Apple pie"};
    for (int i = 0; i < names.size(); ++i)
        db.exec("INSERT INTO tNames (ID, Name) VALUES (?, ?)", {i + 1, names[i]});
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tNames WHERE Name = ?", {"ZEBRA"}).toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tNames WHERE Name LIKE ?", {"APP%"}).toInt(), 2);
    // ID 99 is free, so only the unique index on Name can refuse this: APPLE equals apple.
    EXPECT_THROW(db.exec("INSERT INTO tNames (ID, Name) VALUES (?, ?)", {99, "APPLE"}), db::DbError);
    // Letters beyond A-Z are not folded on either engine: both spellings are kept.
    db.exec("INSERT INTO tNames (ID, Name) VALUES (?, ?)", {20, QString::fromUtf8("\u00e4x")});
    db.exec("INSERT INTO tNames (ID, Name) VALUES (?, ?)", {21, QString::fromUtf8("\u00c4X")});
    // Only one row matches: x and X fold together, but the umlauts stay different.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tNames WHERE Name = ?", {QString::fromUtf8("\u00e4x")}).toInt(), 1);
    // Leaves just the names of the list above for the sort check.
    db.exec("DELETE FROM tNames WHERE ID >= 20");

    // By code point after folding A-Z, whatever the server's locale.
    QStringList sorted;
    for (const db::Row& r : db.rows("SELECT Name FROM tNames ORDER BY Name")) sorted << r[0].toString();
    // Text order puts 10 tabs before 2 tabs, as 1 comes before 2. The underscore lies between Z
    // and a in ASCII, so its place before apple shows that letters are folded to lower case;
    // folding to upper case would put it after Zebra.
    EXPECT_EQ(sorted, QStringList({"", " zeta", "10 tabs", "2 tabs", "_under", "apple", "Apple pie", "B10",
                                   "b2", "Banana", "Zebra"}));
}

TEST_P(EnginesAgreeTest, TextBoundToNumericColumnsIsReadAsANumber) {
    struct Case {
        const char* text;
        QVariant stored;   // invalid: NULL
    };
    // Blank text becomes NULL, not 0. Otherwise the leading number counts, so 12abc gives 12, and
    // text without one gives 0.
    const std::vector<Case> wholeCases = {{"", {}}, {"  ", {}}, {"32", 32}, {" 7 ", 7}, {"abc", 0}, {"12abc", 12}};
    const std::vector<Case> amountCases = {{"", {}}, {"2.5", 2.5}, {"-1500.75", -1500.75}, {"abc", 0.0}, {"3x", 3.0}};
    int id = 0;
    for (const Case& c : wholeCases) {
        // id runs on through both loops: the whole numbers use 1 to 6 and the amounts 7 to 11.
        ++id;
        db.exec("INSERT INTO tblSales (InvId, StateID) VALUES (?, ?)", {id, QString(c.text)});
        const QVariant v = db.scalar("SELECT StateID FROM tblSales WHERE InvId = ?", {id});
        EXPECT_EQ(v.isNull(), !c.stored.isValid()) << c.text;
        if (c.stored.isValid()) {
            EXPECT_EQ(db::toInt(v), c.stored.toLongLong()) << c.text;
        }
    }
    for (const Case& c : amountCases) {
        ++id;
        db.exec("INSERT INTO tblNotes (VchId, QTY) VALUES (?, ?)", {id, QString(c.text)});
        db.exec("INSERT INTO tblLedger (LID, LName) VALUES (?, ?)", {1000 + id, QString("L%1").arg(id)});
        // Covers UPDATE as well as INSERT, with a text column beside the numeric one, so each
        // value must be treated by its own column's type.
        db.exec("UPDATE tblLedger SET TargetAmt = ?, LName = ? WHERE LID = ?",
                {QString(c.text), QString("L%1").arg(id), 1000 + id});
        for (const QString& sql : {QString("SELECT QTY FROM tblNotes WHERE VchId = ?"),
                                   QString("SELECT TargetAmt FROM tblLedger WHERE LID = ?")}) {
            const QVariant v = db.scalar(sql, {sql.contains("tblNotes") ? id : 1000 + id});
            EXPECT_EQ(v.isNull(), !c.stored.isValid()) << c.text << " " << sql.toStdString();
            if (c.stored.isValid()) {
                EXPECT_DOUBLE_EQ(db::toDouble(v), c.stored.toDouble()) << c.text;
            }
        }
    }
    // Text columns keep text as it is.
    db.exec("UPDATE tblLedger SET LName = ? WHERE LID = ?", {"  007 ", 1001 + int(wholeCases.size())});
    // There are six whole-number cases, so this is LID 1007, the ledger row of the first amount
    // case. Read as a number, the text would lose its blanks and zeros.
    EXPECT_EQ(db.scalar("SELECT LName FROM tblLedger WHERE LID = ?", {1001 + int(wholeCases.size())}).toString(),
              "  007 ");
}

TEST_P(EnginesAgreeTest, PrefixSearchFindsTypedStartAndUsesAnIndex) {
    // Some names are there to catch a typed wildcard: an unescaped 50% would also find 500
    // Vitamin, and a_ would also find ab syrup and Aspirin.
    const QStringList names = {"Paracetamol 500", "PARA 650", "paraffin", "Aspirin", "50% Dextrose",
                               "500 Vitamin", "a_b syrup", "ab syrup"};
    for (int i = 0; i < names.size(); ++i)
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (?, ?, ?)",
                {i + 1, QString("C%1").arg(i + 1), names[i]});
    const db::Dialect& d = db.dialect();
    auto search = [&](const QString& typed) {
        QStringList found;
        // prefixMatch() and prefixPattern() belong together: one gives the condition with its
        // placeholder, the other turns the typed text into the pattern bound to it.
        for (const db::Row& r : db.rows("SELECT ItemName FROM tblItemMaster WHERE " + d.prefixMatch("ItemName") +
                                            " ORDER BY ItemName",
                                        {db::Dialect::prefixPattern(typed)}))
            found << r[0].toString();
        return found;
    };
    // The first four letters are equal after folding, so the fifth decides: blank, then c, then f.
    EXPECT_EQ(search("para"), QStringList({"PARA 650", "Paracetamol 500", "paraffin"}));
    EXPECT_EQ(search("PARAC"), QStringList({"Paracetamol 500"}));
    EXPECT_EQ(search("50%"), QStringList({"50% Dextrose"}));
    EXPECT_EQ(search("a_"), QStringList({"a_b syrup"}));
    EXPECT_EQ(search("x"), QStringList());
    EXPECT_GE(search("").size(), names.size());
    // Codes follow the list order from C1, so c4 finds the fourth name, whatever its letter case.
    EXPECT_EQ(db.scalar("SELECT ItemName FROM tblItemMaster WHERE " + d.prefixMatch("ItemCode"),
                        {db::Dialect::prefixPattern("c4")}).toString(), "Aspirin");

    // The plan reads an index, not the whole table.
    const QString probe = "SELECT ItemID FROM tblItemMaster WHERE " +
                          QString(d.prefixMatch("ItemName")).replace("?", "'para%'");
    QString plan;
    if (isPg()) {
        db::Transaction t(db);
        // With so few rows the planner would favour reading the whole table even where an index
        // fits. SET LOCAL ends with the transaction, so later statements plan as usual.
        db.exec("SET LOCAL enable_seqscan = off");
        for (const db::Row& r : db.rows("EXPLAIN " + probe)) plan += r[0].toString() + "\n";
    } else {
        for (const db::Row& r : db.rows("EXPLAIN QUERY PLAN " + probe)) plan += r["detail"].toString() + "\n";
    }
    EXPECT_TRUE(plan.contains("IX_tblItemMaster_Name", Qt::CaseInsensitive)) << plan.toStdString();

    const schema::detail::Catalog cat = schema::detail::readCatalog(db);
    // The index on this table has a different name on each engine, while the ledger's prefix index
    // below is expected under one name on both.
    EXPECT_TRUE(cat.hasIndex(isPg() ? "IX_tblStockHistory_ItemDate" : "IX_tblStockHistory_ItemBatchQtyDateKind"));
    EXPECT_TRUE(cat.hasIndex("IX_tblLedger_NamePrefix"));
}

} // namespace

VARNOK_DB_TEST_DATES(EnginesAgreeTest);
