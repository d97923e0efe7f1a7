// Shared data routines: next id, one-value look-ups, the activity log, list
// filling and the small computations of the bill windows.
#include "support/DbDatesTest.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/posting/mdlAccounts.h"
#include "support/DbTest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSqlField>
#include <QSysInfo>
#include <QTableWidget>
#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <thread>

using namespace mdlMain;
using namespace mdlControlManager;

namespace {

// Exercises the shared data routines on a small scratch table, then the computations that need no
// database. The fixture makes tstItems for every database test through this function, addItem
// fills it, and the routines are called either with a connection or through the program's current
// one. Failures are watched in two ways: outside a transaction as a message among the recorded
// prompts, inside one as an exception. The order matters within a test, since prompts and the
// pending error persist until cleared.
void makeItems(const db::Database& d) {
    // The words in braces are replaced by the dialect with the engine's own column types, so one
    // statement serves both engines.
    d.exec(d.dialect().ddl("CREATE TABLE tstItems (ID {ID} NOT NULL PRIMARY KEY, GroupName {TEXT}, "
                           "Name {TEXT}, InvDate {DATE}, Amount {FLOAT})"));
}

// An invalid date, the default, is stored as NULL, but an amount left out is stored as 0, not
// NULL.
void addItem(const db::Database& d, qint64 id, const QVariant& group, const QVariant& name,
             const QDate& date = {}, double amount = 0) {
    d.exec("insert into tstItems (ID, GroupName, Name, InvDate, Amount) values (?, ?, ?, ?, ?)",
           {id, group, name, date.isValid() ? QVariant(date) : QVariant(), amount});
}

// Takes the place of the progress window in FillList. begin adds two entries to the log, the
// caption and the maximum, and end adds one; setValue keeps only the latest figure, and -1 means
// none was reported.
class RecordingProgress : public FillProgress {
public:
    void begin(const QString& caption, int maximum) override { log << caption << QString::number(maximum); }
    void setValue(int value) override { last = value; }
    void end() override { log << "end"; }
    QStringList log;
    int last = -1;
};

} // namespace

class RoutinesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Without this check a skipped test would go on to create the table on a database that was
        // not opened.
        if (IsSkipped()) return;
        makeItems(db);
    }
};

// ------------------------------------------------------------------ GetMaxID

TEST_P(RoutinesTest, GetMaxIdGivesOneOnAnEmptyTableAndMaximumPlusOne) {
    EXPECT_EQ(GetMaxID("tstItems", "ID"), 1);
    addItem(db, 41, "A", "x");
    addItem(db, 7, "B", "y");
    EXPECT_EQ(GetMaxID("tstItems", "ID"), 42);
    // Row 7 has group "B" and the filter says "b": the compare ignores letter case, so the answer
    // is 7 + 1 = 8 and not 42.
    EXPECT_EQ(GetMaxID("tstItems", "ID", "GroupName = ?", {"b"}), 8);
    // The quote, the wildcards and the backslash are bound as a plain value. No row matches, so
    // the answer is 1, as on an empty table.
    EXPECT_EQ(GetMaxID("tstItems", "ID", "GroupName = ?", {"O'Brien's %_\\"}), 1);
    EXPECT_TRUE(prompts->texts().isEmpty());

    // An error is never a made-up id.
    EXPECT_THROW(GetMaxID("tstNoSuchTable", "ID"), db::DbError);
}

// The first thread takes id 1 and inserts it, then holds its transaction open for 400 ms while the
// second asks for an id. The second must wait for the commit and get 2. If it read without
// waiting, it would not see the uncommitted row, would get 1 as well and clash on the primary key.
TEST_P(RoutinesTest, GetMaxIdNeverGivesTwoConnectionsTheSameId) {
    // Two workstations save at the same time: the second waits for the first.
    const db::ServerConfig cfg = server->config();
    const QString name = dbName;
    // Atomic because one thread writes it while the main thread polls it; it makes sure the second
    // save starts only once the first has its id.
    std::atomic<bool> firstHasId{false};
    qint64 ids[2] = {0, 0};
    QString errors[2];
    auto save = [&](int who) {
        try {
            // Each thread opens its own connection, since Qt allows a database connection to be
            // used only in the thread that made it.
            db::Database conn = db::Database::open(cfg, name);
            {
                db::Transaction t(conn);
                ids[who] = GetMaxID(conn, "tstItems", "ID");
                conn.exec("insert into tstItems (ID, Name) values (?, ?)", {ids[who], who});
                if (who == 0) {
                    firstHasId = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                }
                t.commit();
            }
            conn.close();
        } catch (const db::DbError& e) {
            // An exception that leaves a std::thread ends the whole program, so the text is kept
            // here and checked after the joins.
            errors[who] = e.text();
        }
    };
    std::thread first(save, 0);
    while (!firstHasId) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::thread second(save, 1);
    // The ids and errors are plain arrays without a lock; they may be read only after both joins.
    first.join();
    second.join();
    EXPECT_TRUE(errors[0].isEmpty()) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].isEmpty()) << errors[1].toStdString();
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 2);
    EXPECT_EQ(db::toInt(db.scalar("select count(*) from tstItems")), 2);
}

// ------------------------------------------------------------------ GetFieldValue

TEST_P(RoutinesTest, GetFieldValueReadsTheFirstRowOrNothing) {
    addItem(db, 1, "SUPPLIER", "Paracetamol 500", QDate(2023, 12, 31), 12.5);
    addItem(db, 2, "Customer", QVariant(), QDate(2024, 1, 5));
    addItem(db, 3, "O'Brien's %_\\ Ü ₹", "awkward", QDate(2024, 2, 1));

    EXPECT_EQ(db::toText(GetFieldValue("tstItems", "Name", "where ID = ?", {1})), "Paracetamol 500");
    EXPECT_DOUBLE_EQ(GetFieldValue("tstItems", "Amount * 2", "where ID = ?", {1}).toDouble(), 25.0);
    // NULL and a missing row give the same invalid value, so a caller cannot tell them apart by
    // this look-up.
    EXPECT_FALSE(GetFieldValue("tstItems", "Name", "where ID = ?", {2}).isValid());   // NULL
    EXPECT_FALSE(GetFieldValue("tstItems", "Name", "where ID = ?", {99}).isValid());  // no row
    EXPECT_EQ(db::toInt(GetFieldValue("tstItems", "count(*)")), 3);
    EXPECT_EQ(db::toText(GetFieldValue("tstItems", "Name", "where GroupName = ?",
                                       {"O'Brien's %_\\ Ü ₹"})), "awkward");
    // A value that looks like SQL is only a value.
    EXPECT_FALSE(GetFieldValue("tstItems", "Name", "where GroupName = ?",
                               {"x' or '1'='1"}).isValid());
    EXPECT_TRUE(prompts->texts().isEmpty());

    // Outside a transaction a failing look-up shows one message and returns an invalid value; the
    // next test shows the other behaviour inside one.
    EXPECT_FALSE(GetFieldValue("tstItems", "NoSuchColumn", "where ID = 1").isValid());
    EXPECT_EQ(prompts->shown().size(), 1u);
}

TEST_P(RoutinesTest, LookUpErrorsInsideASaveAreNeverSwallowed) {
    // A failing look-up in a save: the error reaches the caller and the commit
    // refuses, so the half-done save is not stored on either engine.
    {
        db::Transaction t(db);
        addItem(db, 1, "A", "first");
        // EXPECT_THROW swallows the exception, as a careless caller might. The transaction
        // remembers the failure all the same, which is what the refused commit below depends on.
        EXPECT_THROW(GetFieldValue("tstItems", "NoSuchColumn"), db::DbError);
        EXPECT_THROW(GetMaxID("tstNoSuchTable", "ID"), db::DbError);
        QComboBox cbo;
        EXPECT_THROW(FillList(&cbo, "select ID, NoSuchColumn from tstItems"), db::DbError);
        // PostgreSQL rejects everything after a failed statement until a rollback; SQLite carries
        // on, so there the balance look-up need not fail.
        if (isPg()) {   // the failed transaction refuses every further statement
            EXPECT_THROW(mdlAccounts::GetLedgerBalanceText(db, 1, QDate(2024, 4, 1), {}, 0), db::DbError);
        }
        // After the refusal the transaction ends with its scope and the first row is gone, hence
        // the count of 0.
        EXPECT_THROW(t.commit(), db::DbError);
    }
    EXPECT_EQ(db::toInt(db.scalar("select count(*) from tstItems")), 0);
    EXPECT_TRUE(prompts->texts().isEmpty());

    // The same look-up run in a savepoint by a caller that accepts its failure.
    {
        db::Transaction t(db);
        addItem(db, 1, "A", "first");
        try {
            // A transaction opened inside another acts as a savepoint. The exception skips its
            // commit, its destructor undoes only the look-up, and the outer transaction stays
            // usable, so the row is stored.
            db::Transaction lookUp(db);
            GetFieldValue("tstItems", "NoSuchColumn");
            lookUp.commit();
        } catch (const db::DbError&) {
        }
        t.commit();
    }
    EXPECT_EQ(db::toInt(db.scalar("select count(*) from tstItems")), 1);
}

TEST_P(RoutinesTest, TextComparesIgnoreCaseAndDatesCompareAcrossMonthsAndYears) {
    addItem(db, 1, "SUPPLIER", "Paracetamol 500", QDate(2023, 12, 31));
    addItem(db, 2, "Customer", "Aspirin", QDate(2024, 1, 5));
    addItem(db, 3, "Customer", "Cough syrup", QDate(2024, 2, 1));

    EXPECT_EQ(db::toInt(GetFieldValue("tstItems", "ID", "where GroupName = ?", {"Supplier"})), 1);
    EXPECT_EQ(db::toText(GetFieldValue("tstItems", "Name", "where Name like ?", {"para%"})),
              "Paracetamol 500");
    // Later than 31 Dec 2023 are 5 Jan and 1 Feb, so 2. Compared as day-first text, both would
    // sort before "31" and the answer would be 0, which is why the dates straddle a year's end.
    EXPECT_EQ(db::toInt(GetFieldValue("tstItems", "count(*)",
                                      "where InvDate > " + db.dialect().dateParam(),
                                      {QDate(2023, 12, 31)})), 2);
    EXPECT_EQ(db::toInt(GetFieldValue("tstItems", "count(*)",
                                      "where InvDate < " + db.dialect().dateParam(),
                                      {QDate(2024, 1, 31)})), 2);
    EXPECT_EQ(db::toDate(GetFieldValue("tstItems", "max(InvDate)")), QDate(2024, 2, 1));
    EXPECT_EQ(db::toInt(GetFieldValue("tstItems", "ID", "where InvDate = " + db.dialect().dateParam(),
                                      {QDate(2024, 1, 5)})), 2);
}

// ------------------------------------------------------------------ WriteUserLog

TEST_P(RoutinesTest, WriteUserLogStoresUserDateTimeAndText) {
    const QString awkward = "Bill 'A-1' 50%_off \\ Ü ₹ Deleted";
    const QString longText = QString(150, 'x');
    const QDateTime before = QDateTime::currentDateTime();
    WriteUserLog(awkward);
    WriteUserLog(longText);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();

    const auto rows = db.rows("select LoginName, DateOf, Timeof, Action from tbluserLogs order by Timeof");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(db::toText(rows[0][0]), "ADMIN");
    EXPECT_EQ(db::toDate(rows[0][1]), before.date());
    const QDateTime t = db::toDateTime(rows[0][2]);
    // Timeof carries only the time of day; its date part is the fixed day 1900-01-01, and the real
    // day is in DateOf.
    EXPECT_EQ(t.date(), QDate(1900, 1, 1));
    // The log takes its own clock reading after this one, so a few seconds of difference are
    // allowed.
    EXPECT_LE(std::abs(t.time().secsTo(before.time())), 5);
    // Both entries can bear the same time, which leaves their order open, so the texts are
    // compared sorted.
    QStringList actions = {db::toText(rows[0][3]), db::toText(rows[1][3])};
    actions.sort();
    QStringList expected = {awkward, longText};
    expected.sort();
    EXPECT_EQ(actions, expected);
}

// ------------------------------------------------------------------ FillList

TEST_P(RoutinesTest, FillListComboTakesRowsWithTextOnly) {
    // This row has no name and must not reach the list. With "old" cleared as well, only "B"
    // remains, and it is selected with its id as item data.
    addItem(db, 5, "G", QVariant());
    addItem(db, 6, "G", "B");
    QComboBox cbo;
    cbo.addItem("old", 1);
    FillList(&cbo, "select ID, Name from tstItems order by ID");
    ASSERT_EQ(cbo.count(), 1);
    EXPECT_EQ(cbo.itemText(0), "B");
    EXPECT_EQ(db::toInt(cbo.itemData(0)), 6);
    EXPECT_EQ(cbo.currentIndex(), 0);

    // Keep-if-empty leaves the list and its selection; otherwise it is emptied.
    FillList(&cbo, "select ID, Name from tstItems where ID = ?", false, true, {99});
    EXPECT_EQ(cbo.count(), 1);
    EXPECT_EQ(cbo.currentIndex(), 0);
    // The last flag decides when no rows come: true above kept the list, false here empties it.
    FillList(&cbo, "select ID, Name from tstItems where ID = ?", false, false, {99});
    EXPECT_EQ(cbo.count(), 0);
}

// Unlike the combo box, the list box keeps its old entries when no rows come, even though the keep
// flag is false here.
TEST_P(RoutinesTest, FillListListBoxIsEmptiedOnlyWhenRowsCome) {
    addItem(db, 6, "G", "B");
    addItem(db, 7, "G", "A ₹");
    QListWidget lst;
    lst.addItem("old");
    FillList(&lst, "select ID, Name from tstItems where ID = ?", false, false, {99});
    EXPECT_EQ(lst.count(), 1);
    FillList(&lst, "select ID, Name from tstItems order by Name", true);   // built-in progress window
    ASSERT_EQ(lst.count(), 2);
    EXPECT_EQ(lst.item(0)->text(), "A ₹");
    // The id travels in the user role; "A ₹" comes first by name although its id is the higher
    // one.
    EXPECT_EQ(db::toInt(lst.item(0)->data(Qt::UserRole)), 7);
    EXPECT_EQ(lst.currentRow(), 0);
}

// The first field does not become a column: it turns into each row's key, 57 giving "57Key". The
// other three are columns whose headers hold the field's position and type, such as "2Date", for
// code that later needs to know how to treat a column.
TEST_P(RoutinesTest, FillListListViewKeysItemsAndTypesColumns) {
    addItem(db, 57, "G", "Crocin", QDate(2024, 3, 1), 10.5);
    addItem(db, 58, "G", QVariant(), QDate(), 0);
    QTreeWidget lsv;
    FillList(&lsv, "select ID, Name, InvDate, Amount from tstItems order by ID");
    ASSERT_EQ(lsv.columnCount(), 3);
    EXPECT_EQ(lsv.headerItem()->text(0).toLower(), "name");
    EXPECT_EQ(lsv.headerItem()->data(0, Qt::UserRole).toString(), "1Text");
    EXPECT_EQ(lsv.headerItem()->data(1, Qt::UserRole).toString(), "2Date");
    EXPECT_EQ(lsv.headerItem()->data(2, Qt::UserRole).toString(), "3Numeric");
    ASSERT_EQ(lsv.topLevelItemCount(), 2);
    QTreeWidgetItem* it = lsv.topLevelItem(0);
    EXPECT_EQ(it->data(0, Qt::UserRole).toString(), "57Key");
    EXPECT_EQ(it->text(0), "Crocin");
    EXPECT_EQ(db::toDate(it->text(1)), QDate(2024, 3, 1));
    EXPECT_DOUBLE_EQ(it->text(2).toDouble(), 10.5);
    // NULL text and a NULL date both show as empty text in this control.
    EXPECT_EQ(lsv.topLevelItem(1)->text(0), "");
    EXPECT_EQ(lsv.topLevelItem(1)->text(1), "");
}

TEST_P(RoutinesTest, FillListGridGetsNamesRowsAndAnEmptyLastRow) {
    addItem(db, 1, "G1", "One");
    addItem(db, 2, "G2", QVariant());
    QTableWidget msg;
    RecordingProgress progress;
    // The pointer is global and refers to a local object, so it has to be reset to null before the
    // test ends.
    setFillProgress(&progress);
    FillList(&msg, "select ID, GroupName, Name from tstItems order by ID", true);
    setFillProgress(nullptr);
    // Three fields plus one leading column. The four rows are the field names in row 0, two data
    // rows and an empty last one, so record 1 stands in row 1 and its ID in column 1.
    EXPECT_EQ(msg.columnCount(), 4);
    ASSERT_EQ(msg.rowCount(), 4);
    EXPECT_EQ(msg.item(0, 2)->text().toLower(), "groupname");
    EXPECT_EQ(msg.item(1, 1)->text(), "1");
    EXPECT_EQ(msg.item(1, 3)->text(), "One");
    // The grid writes NULL out as a word, where the list view leaves it blank.
    EXPECT_EQ(msg.item(2, 3)->text(), "<NULL>");
    EXPECT_EQ(msg.item(3, 1), nullptr);
    EXPECT_EQ(progress.log, (QStringList{"Loading 2 Items. Please wait....", "2", "end"}));
    EXPECT_EQ(progress.last, 2);
}

TEST_P(RoutinesTest, FillListShowsAnErrorAndShowsTheControl) {
    QComboBox cbo;
    cbo.addItem("kept");
    cbo.hide();
    FillList(&cbo, "select ID, Name from tstNoSuchTable");
    // The control was hidden on purpose: FillList must show it again even when the query fails,
    // and leave its entries alone.
    EXPECT_FALSE(cbo.isHidden());
    EXPECT_EQ(cbo.count(), 1);
    ASSERT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(prompts->shown().front().icon, ui::Icon::Critical);
}

TEST_P(RoutinesTest, ColumnDataTypeAndNullIfZeroRunOnTheEngine) {
    addItem(db, 1, "G", "A", QDate(2024, 1, 1), 0);
    addItem(db, 2, "G", "B", QDate(2024, 1, 1), 2.71828);
    QSqlQuery q = db.exec("select ID, Name, InvDate, Amount, " + NullIfZeroSql("Amount") +
                          " as Shown from tstItems order by ID");
    const QSqlRecord r = q.record();
    EXPECT_EQ(ColumnDataType(r.field(0)), "Numeric");
    EXPECT_EQ(ColumnDataType(r.field(1)), "Text");
    EXPECT_EQ(ColumnDataType(r.field(2)), "Date");
    EXPECT_EQ(ColumnDataType(r.field(3)), "Numeric");
    ASSERT_TRUE(q.next());
    // Amount 0 in the first row becomes NULL; 2.71828 in the second is rounded to three places,
    // 2.718.
    EXPECT_TRUE(q.value(4).isNull());
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 2.718);
}

// A duplicate key counts as an illegal value and gets the message. An unknown column does not:
// ShowDbError stays silent and the error remains pending until it is cleared.
TEST_P(RoutinesTest, ShowDbErrorReportsIllegalValuesOnly) {
    db.exec(db.dialect().ddl("CREATE TABLE tstStrict (ID {ID} NOT NULL PRIMARY KEY)"));
    db.exec("insert into tstStrict (ID) values (1)");
    try {
        db.exec("insert into tstStrict (ID) values (1)");
        FAIL() << "duplicate accepted";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(isIllegalValueError(e));
        ShowDbError(&e);
        EXPECT_EQ(prompts->last(), " You are trying to set illegal values\nTry again ");
    }
    prompts->clear();
    try {
        db.exec("select nonsense from tstStrict");
    } catch (const db::DbError& e) {
        setPendingDbError(e);
    }
    // Called without an argument it works on the pending error set just before.
    ShowDbError();
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_TRUE(hasPendingDbError());
    clearPendingDbError();
    ShowDbError();
    EXPECT_TRUE(prompts->texts().isEmpty());
}

VARNOK_DB_TEST_DATES(RoutinesTest);

// ------------------------------------------------------------------ no database

TEST(RoundAmount, FiguresOfEachMode) {
    // Mode 1 rounds to the nearest whole number, mode 2 up to the next multiple of the block and
    // mode 3 down to the last one: 123.80 with block 0.25 gives 124.00 or 123.75. Mode 0 leaves
    // the amount as it is, and mode 4 yields an empty text.
    struct Case { double amount; int mode; double block; const char* expected; };
    // Negative amounts are rounded by their size, so up means away from zero (-123.60 to -124.00)
    // and down towards it (-121.30 with block 5 to -120.00). A whole amount in mode 1, and zero,
    // come back without decimals.
    const Case cases[] = {
        {123.49, 1, 0.50, "123.00"}, {123.50, 1, 0.50, "124.00"}, {123.00, 1, 0.50, "123"},
        {123.05, 2, 0.50, "123.50"}, {123.45, 2, 0.50, "123.50"}, {123.60, 2, 0.50, "124.00"},
        {123.50, 2, 0.50, "123.50"},   // already on the block: stays
        {123.45, 3, 0.50, "123.00"}, {123.60, 3, 0.50, "123.50"},
        {123.50, 3, 0.50, "123.50"},   // already on the block: stays
        {121.30, 2, 5, "125.00"}, {124.60, 2, 5, "125.00"}, {123.00, 2, 5, "125.00"},
        {125.00, 2, 5, "125.00"},
        {124.60, 3, 5, "120.00"}, {123.00, 3, 5, "120.00"}, {120.40, 3, 5, "120.00"},
        {123.80, 2, 0.25, "124.00"}, {123.80, 3, 0.25, "123.75"}, {123.30, 2, 0.10, "123.30"},
        {123.31, 2, 0.10, "123.40"}, {101.30, 1, 0.50, "101.00"}, {101.50, 1, 0.50, "102.00"},
        {123.45, 0, 0.50, "123.45"}, {123.45, 4, 0.50, ""}, {0, 2, 0.50, "0"},
        {-123.60, 2, 0.50, "-124.00"}, {-121.30, 3, 5, "-120.00"},
        {123.45, 2, 0, "123.50"},       // block 0 counts as 0.50
        {123.70, 2, 2.5, "125.00"}, {123.70, 3, 2.5, "122.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " mode " << c.mode << " block " << c.block);
        EXPECT_EQ(RoundAmount(c.amount, c.mode, c.block, 2), c.expected);
    }
}

TEST(RoundAmount, ModeFiveTakesTheFallbackAndChangesTheCallersValues) {
    // Variables, not literals, because mode and block are passed by reference and are written to.
    int mode = 5;
    double block = 5;
    // Mode 5 hands over to the last argument, 2, and sets the block to 0.5. With the caller's
    // block of 5 the result would have been 125, not 123.50.
    EXPECT_EQ(RoundAmount(123.05, mode, block, 3, 2), "123.50");
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(block, 0.5);
    mode = 3;
    block = 0;
    EXPECT_EQ(RoundAmount(123.6, mode, block, 3, 0), "123.500");
    EXPECT_EQ(block, 0.5);
}

TEST(SharedComputations, RemoveTaxAndConnectionParts) {
    EXPECT_DOUBLE_EQ(RemoveTax(112, 12, 0), 100);
    // The third figure is a percentage of the tax: 10 % of 12 is 1.2, so the rate is 13.2 and the
    // divisor 1.132.
    EXPECT_DOUBLE_EQ(RemoveTax(113.2, 12, 10), 113.2 / 1.132);
    // A rate of -100 would make the divisor zero; the result is then 0 instead of a division.
    EXPECT_EQ(RemoveTax(100, -100, 0), 0);

    const QString cs = CompanyConnectionString("VarnokDemo", "local");
    EXPECT_FALSE(cs.contains("Password", Qt::CaseInsensitive));
    // With one argument the value is read; with a second one the whole string comes back with that
    // value put in its place.
    EXPECT_EQ(GetConnectionPart(cs), "VarnokDemo");
    EXPECT_EQ(GetConnectionPart(cs, "Varnok2025"),
              "Persist Security Info=False;Initial Catalog=Varnok2025;Data Source=local");
    // Only the named part changes, not the same text elsewhere.
    EXPECT_EQ(GetConnectionPart(CompanyConnectionString("ABC", "ABCSERVER"), "XYZ"),
              "Persist Security Info=False;Initial Catalog=XYZ;Data Source=ABCSERVER");
    // Data Source is accepted as well as Initial Catalog, and whichever comes first is returned.
    EXPECT_EQ(GetConnectionPart("Data Source=SRV;Initial Catalog=DB;"), "SRV");
    EXPECT_EQ(GetConnectionPart("initial catalog=db1;x=y"), "db1");
    EXPECT_EQ(GetConnectionPart("x=1;Initial Catalog=LAST"), "");   // the last part is not examined
    // With neither key present the string is returned unchanged, although a new value was given.
    EXPECT_EQ(GetConnectionPart("x=1;y=2", "new"), "x=1;y=2");
    EXPECT_EQ(NullIfZeroSql("Qty"),
              " case Qty when 0.0 then null else  round(cast(Qty as numeric), 3) end");
    EXPECT_EQ(GetSystemName(), QSysInfo::machineHostName());
}

// With false, blanks and line breaks go from both ends. With true, only a break at the very start
// goes, so the address keeps its trailing breaks and the blank after "Kochi".
TEST(SharedComputations, TrimControlText) {
    QLineEdit txt;
    txt.setText("  abc \r\n ");
    TrimControlText(&txt, false);
    EXPECT_EQ(txt.text(), "abc");

    QPlainTextEdit address;
    address.setPlainText("\nMG Road\nKochi \n\n");
    TrimControlText(&address, true);
    EXPECT_EQ(address.toPlainText(), "MG Road\nKochi \n\n");
    TrimControlText(&address, true);   // no leading break: unchanged
    EXPECT_EQ(address.toPlainText(), "MG Road\nKochi \n\n");
    TrimControlText(&address, false);
    EXPECT_EQ(address.toPlainText(), "MG Road\nKochi");
    // A null control must be tolerated; returning at all is the whole check.
    TrimControlText(nullptr, false);
}
