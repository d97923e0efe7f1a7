// The item picker's database search: blank-stripped prefix, literal quotes and
// wildcards, active items with category and manufacturer only, row limit, and
// index use for the prefix searches.

#include "ItemFixture.h"
#include "masters/items/ItemSearch.h"
#include "support/DbTest.h"

#include <algorithm>

using namespace masters::itemsearch;
using itemtest::Item;

namespace {

// Checks the queries behind the item picker without its window: the text search, the full load,
// the batch list and the stock balance. SetUp seeds ten items, several of them paired so that one
// rule decides which of the two is found, and three that must stay out of the results. The tests
// call the search functions directly on the database and compare IDs, columns or order. One test
// looks at the query plan instead of the rows, to see that prefix searches go through an index.
class ItemSearchTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        itemtest::addItem(db, {1, "PCM500", "PARA CETAMOL 500", "PARACETAMOL"});
        itemtest::addItem(db, {2, "PCM650", "PARACIP 650", "PARACETAMOL"});
        itemtest::addItem(db, {3, "ONEIL", "O'NEIL DROPS", "SALINE"});
        itemtest::addItem(db, {4, "GEL50", "50% GEL", "ALOE"});
        // Pairs with item 4: if % worked as a wildcard, a search for "50%" would find "50X GEL" as
        // well.
        itemtest::addItem(db, {5, "GEL5X", "50X GEL", "ALOE"});
        itemtest::addItem(db, {6, "A_B", "A_B TAB", "X"});
        // Differs from item 6 just where the underscore stands, so "A_" would find both if _
        // matched any letter.
        itemtest::addItem(db, {7, "AXB", "AXB TAB", "X"});
        itemtest::addItem(db, {8, "PARAOLD", "PARA OLD", "PARACETAMOL", /*active*/ 0});
        // This item and the next point to a category and a manufacturer that are not seeded, so
        // they are active but must still be left out.
        itemtest::addItem(db, {9, "PARANOCAT", "PARA NOCAT", "PARACETAMOL", 1, /*category*/ 77});
        itemtest::addItem(db, {10, "PARANOMNF", "PARA NOMNF", "PARACETAMOL", 1, 1, /*mnf*/ 88});
    }
    // The IDs keep the order of the search, so the comparisons below check the sorting too.
    QList<qint64> ids(SearchColumn c, Match m, const QString& text, int limit = 25)
    {
        QList<qint64> out;
        for (const PickerRow& r : searchItems(db, c, m, text, limit))
            out << r.itemId;
        return out;
    }
};

TEST_P(ItemSearchTest, BeginsWithAndContains)
{
    struct Case {
        SearchColumn col;
        Match match;
        const char* text;
        QList<qint64> expected;
    };
    // A text without blanks is matched against the column with its blanks removed: "PARACET" finds
    // "PARA CETAMOL 500". A text with blanks must match the column as written, so one blank finds
    // the item and two do not.
    const Case cases[] = {
        {SearchColumn::Name, Match::BeginsWith, "PARACET", {1}},          // blanks removed from the column
        {SearchColumn::Name, Match::BeginsWith, "para cet", {1}},         // as written, any capitals
        {SearchColumn::Name, Match::BeginsWith, "PARA  CET", {}},         // two blanks: not as written
        {SearchColumn::Name, Match::BeginsWith, "PARA", {1, 2}},          // inactive, no category/mnf: never
        {SearchColumn::Name, Match::BeginsWith, "O'NEIL", {3}},           // a quote is a quote
        {SearchColumn::Name, Match::BeginsWith, "50%", {4}},              // % is no wildcard
        {SearchColumn::Code, Match::BeginsWith, "A_", {6}},               // nor is _
        {SearchColumn::Code, Match::BeginsWith, "pcm", {1, 2}},
        {SearchColumn::Composition, Match::BeginsWith, "PARACETAMOL", {1, 2}},
        {SearchColumn::Name, Match::Contains, "CETA", {1}},
        {SearchColumn::Name, Match::Contains, "0% G", {4}},
        {SearchColumn::Name, Match::Contains, "'NEI", {3}},
        {SearchColumn::Code, Match::BeginsWith, "ZZZ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(c.col, c.match, c.text), c.expected) << c.text;
}

TEST_P(ItemSearchTest, EmptyTextListsTheFirstRowsAndLimitHolds)
{
    for (int i = 0; i < 30; ++i)
        itemtest::addItem(db, {100 + i, QString("ZZ%1").arg(i, 2, 10, QChar('0')), QString("ZED %1").arg(i)});
    EXPECT_EQ(searchItems(db, SearchColumn::Code, Match::BeginsWith, "ZZ", 25).size(), 25u);
    // An empty text does not filter: the 7 seeded items that qualify and the 30 added here make
    // 37, cut to the limit of 25.
    EXPECT_EQ(searchItems(db, SearchColumn::Code, Match::BeginsWith, "", 25).size(), 25u);
    const auto all = searchItems(db, SearchColumn::Code, Match::BeginsWith, "ZZ", 50);
    ASSERT_EQ(all.size(), 30u);
    // The first and the last of the thirty rows show that the result is sorted by code.
    EXPECT_EQ(all.front().col[ItemCode], "ZZ00");
    EXPECT_EQ(all.back().col[ItemCode], "ZZ29");
}

TEST_P(ItemSearchTest, RowsCarryThePickerColumns)
{
    // A limit of 0 means no limit. Of the ten items, number 8 is inactive and 9 and 10 lack a
    // category or manufacturer, which leaves seven.
    const auto rows = loadItems(db, 0);
    ASSERT_EQ(rows.size(), 7u);   // active, with category and manufacturer
    const PickerRow& r = *std::find_if(rows.begin(), rows.end(), [](const PickerRow& x) { return x.itemId == 6; });
    EXPECT_EQ(r.col[ItemCode], "A_B");
    EXPECT_EQ(r.col[Category], "<NONE>");
    EXPECT_EQ(r.col[MnfCode], "CIP");
    EXPECT_EQ(r.col[RateInclusive], "No");
    EXPECT_EQ(r.col[Conversion], "10");
    EXPECT_EQ(r.col[Pack], "10");
    EXPECT_EQ(r.col[SRate], "10");
    EXPECT_EQ(r.key(), "6Key");
    EXPECT_EQ(loadItems(db, 3).size(), 3u);
}

// The prefix searches are served by an index on the blank-stripped key, never by
// a scan of the item table.
TEST_P(ItemSearchTest, PrefixSearchUsesTheKeyIndex)
{
    const struct { SearchColumn col; const char* text; const char* index; } cases[] = {
        {SearchColumn::Code, "PCM", "ix_tblitemmaster_codekey"},
        {SearchColumn::Name, "PARACET", "ix_tblitemmaster_namekey"},
        {SearchColumn::Name, "PARA CET", "ix_tblitemmaster_namekey"},
        {SearchColumn::Composition, "PARA", "ix_tblitemmaster_desckey"},
    };
    if (isPg())
        db.exec("SET enable_seqscan = off");
    for (const auto& c : cases) {
        db::Params p;
        const QString sql = searchSql(db, c.col, Match::BeginsWith, c.text, 25, &p);
        QString plan, text = sql;
        if (isPg()) {
            // EXPLAIN cannot be prepared there: the test's own values go in as literals.
            for (const QVariant& v : p) {
                // Quotes are doubled so that the text stays one literal; numbers go in as they
                // are.
                const QString lit = v.typeId() == QMetaType::QString
                                        ? "'" + v.toString().replace("'", "''") + "'"
                                        : v.toString();
                // Each value takes the first question mark still left, so the values must come in
                // the order of the placeholders and must not contain a question mark themselves.
                text.replace(text.indexOf('?'), 1, lit);
            }
            // The values are now part of the text, so nothing may be bound any more.
            p.clear();
        }
        // The readable part of the plan is in the last column, both in the several columns of
        // SQLite and in the single one of PostgreSQL.
        for (const db::Row& r : db.rows((isPg() ? "EXPLAIN " : "EXPLAIN QUERY PLAN ") + text, p))
            plan += db::toText(r[r.count() - 1]) + "\n";
        EXPECT_TRUE(plan.toLower().contains(c.index)) << c.text << "\n" << plan.toStdString();
        // The index name alone is not proof, as SQLite can also scan a table along an index. A
        // scan of the item table, which the query calls i, is therefore refused separately.
        EXPECT_FALSE(plan.contains("SCAN i\n") || plan.contains("SCAN i ") ||
                     plan.contains("Seq Scan on tblitemmaster"))
            << plan.toStdString();
    }
}

TEST_P(ItemSearchTest, BatchesSoonestExpiryFirst)
{
    itemtest::addBatch(db, 1, 1, "B2", QDate(2026, 9, 30), 5);
    itemtest::addBatch(db, 2, 1, "B1", QDate(2025, 3, 31), 10, 4);
    // A batch without an expiry date comes last, after the dated ones.
    itemtest::addBatch(db, 3, 1, "B3", QDate(), 2);
    const auto b = batchStock(db, 1);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].batch, "B1");
    EXPECT_DOUBLE_EQ(db::toDouble(b[0].qty), 6);
    EXPECT_EQ(b[1].batch, "B2");
    EXPECT_EQ(b[2].batch, "B3");
    // 5 for B2, 10 less 4 for B1 and 2 for B3 make 13. Item 2 has no batches, which gives 0 and an
    // empty list, not an error.
    EXPECT_DOUBLE_EQ(stockBalance(db, 1), 13);
    EXPECT_DOUBLE_EQ(stockBalance(db, 2), 0);
    EXPECT_TRUE(batchStock(db, 2).empty());
}

VARNOK_DB_TEST(ItemSearchTest);

} // namespace
