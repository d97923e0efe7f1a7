// Report definitions: the list encodings, loading them back, storing and deleting.

#include "DesignerFixture.h"

#include "reports/designer/ReportStore.h"
#include "support/WorkerProcess.h"

using namespace reports::designer;

// Checks how ticked grid rows become the comma-led lists of a Definition and come back, and how
// definitions are stored, edited, refused and deleted. The codec tests work on plain FieldRows
// without a database. The store tests fill a DesignerLogic, tick fields, call buildReportQuery and
// then saveReport, and read tblReports or a second DesignerLogic to see what arrived. The last
// test has two worker processes save into the same database at once and then checks names and ids.
class DesignerStoreTest : public UserReportTest {
protected:
    // A definition with fields ticked at the given rows (1 = first row below the heading).
    DesignerLogic wizard(const QString& name, const QString& type = "Sales") {
        DesignerLogic w(db);
        w.setReportType(type);
        w.fillFieldGrid();
        w.name = name;
        w.heading = name + " heading";
        return w;
    }
};

TEST(DesignerCodec, ListsHaveLeadingCommasAndRowNumbers) {
    FieldRows rows = freshRows("Sales");
    // Put A, B and C (ItemName, ItemQty, Party) at rows 3, 7 and 9.
    const auto place = [&](const QString& f, int row) {
        // Rows are given from 1 but indexed from 0, so row 7 is rows[6]. The expected ",3,7,9"
        // holds only if a later placement leaves the earlier ones where they are.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].field == f) moveRow(rows, i, row - 1);
        rows[row - 1].view = true;
    };
    place("ItemName", 3);
    place("ItemQty", 7);
    place("Party", 9);
    rows[6].function = "Sum";
    rows[6].displayName = "Qty";
    // InvDate is an input and a sort field without being shown, so it must turn up in whereFields
    // and sortFields but not in selectFields.
    for (auto& r : rows)
        if (r.field == "InvDate") r.input = r.sort = true;
    Definition d;
    encodeRows(rows, d);
    EXPECT_EQ(d.selectFields, ",ItemName,ItemQty,Party");
    // Entry n here belongs to entry n of selectFields: ItemName stands at row 3, ItemQty at 7,
    // Party at 9.
    EXPECT_EQ(d.sortOrder, ",3,7,9");
    // The Ç separates a field from its function; the shown fields without a function leave no
    // entry.
    EXPECT_EQ(d.groupField, QString(",ItemQty\u00C7Sum"));
    EXPECT_EQ(d.aliasField, QString(",ItemName\u00C7ItemName,ItemQty\u00C7Qty,Party\u00C7Party"));
    EXPECT_EQ(d.whereFields, ",InvDate");
    EXPECT_EQ(d.sortFields, ",InvDate");
    // Entries start with a comma, so the number of commas equals the number of entries.
    EXPECT_EQ(d.fieldPosition.count(','), rows.size());   // every row, the empty one included
    EXPECT_TRUE(d.fieldPosition.endsWith(",0"));

    // Loading onto a fresh grid ticks exactly those rows at those places.
    FieldRows back = freshRows("Sales");
    decodeRows(d, back);
    QStringList ticked;
    for (int i = 0; i < back.size(); ++i)
        if (back[i].view) ticked << back[i].field + "@" + QString::number(i + 1);
    EXPECT_EQ(ticked, QStringList({"ItemName@3", "ItemQty@7", "Party@9"}));
    EXPECT_EQ(back[6].function, "Sum");
    EXPECT_EQ(back[6].displayName, "Qty");
    EXPECT_TRUE(back.last().isEmpty());
    // Encoding the loaded rows once more must give the same lists, or a report would change just
    // by being opened and stored.
    Definition again;
    encodeRows(back, again);
    EXPECT_EQ(again.selectFields, d.selectFields);
    EXPECT_EQ(again.sortOrder, d.sortOrder);
}

TEST(DesignerCodec, WithoutSortOrderFieldsStayInTheViewsOrder) {
    Definition d;
    d.selectFields = ",ItemName,Party";
    FieldRows rows = freshRows("Sales");
    const FieldRows fresh = rows;
    decodeRows(d, rows);
    // With no positions stored, the ticks are set by name and no row moves.
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].field, fresh[i].field);
        EXPECT_EQ(rows[i].view, rows[i].field == "ItemName" || rows[i].field == "Party");
    }
}

TEST(DesignerCodec, TagsAndColumnLists) {
    FieldRows rows = freshRows("Accounts");
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[0].tag, 1);
    EXPECT_EQ(rows[8].tag, 9);
    EXPECT_EQ(rows[9].tag, 0);   // the last field row
    EXPECT_EQ(rows[10].tag, 0);  // the empty row
    // The lists count shown columns from 0, not grid rows: rows 0, 2, 6 and 7 become columns 0 to
    // 3, so the date is 0 and the amounts are 2 and 3.
    for (int i : {0, 2, 6, 7}) rows[i].view = true;   // VchDate, VchNo, AmountD, AmountC
    const ColumnLists c = columnLists(rows);
    EXPECT_EQ(c.dateCols, "0");
    EXPECT_EQ(c.numericCols, "2,3");
    // A comma inside a display name would split its entry in aliasField.
    EXPECT_EQ(cleanDisplayName("a.b,c'd"), "abcd");
}

TEST_P(DesignerStoreTest, StoresListsAndReloadsAsTyped) {
    DesignerLogic w = wizard("Ravi's list");
    for (auto& r : w.rows)
        if (r.field == "Party" || r.field == "BillAmt") r.view = true;
    w.buildReportQuery();
    ASSERT_EQ(w.saveReport(), "");
    EXPECT_EQ(w.mReportID, 1);
    DesignerLogic other = wizard("Stock list", "Stock");
    for (auto& r : other.rows)
        if (r.field == "ItemName") r.view = true;
    other.buildReportQuery();
    ASSERT_EQ(other.saveReport(), "");
    EXPECT_EQ(other.mReportID, 2);

    const auto list = listReports(db);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Ravi's list");
    EXPECT_EQ(list[0].type, "Sales");
    EXPECT_EQ(listReportTypes(db), QStringList({"Sales", "Stock"}));

    DesignerLogic fresh(db);
    ASSERT_TRUE(fresh.loadReport(1));
    EXPECT_EQ(fresh.name, "Ravi's list");
    EXPECT_EQ(fresh.heading, "Ravi's list heading");
    QStringList ticked;
    for (const auto& r : fresh.rows)
        if (r.view) ticked << r.field;
    EXPECT_EQ(ticked, QStringList({"Party", "BillAmt"}));
    EXPECT_EQ(fresh.cols.numericCols, "1");
    // A type node (id 0) clears what was loaded and loads nothing.
    EXPECT_FALSE(fresh.loadReport(0));
    EXPECT_TRUE(fresh.name.isEmpty());
    EXPECT_EQ(fresh.rows.size(), 1);
}

TEST_P(DesignerStoreTest, RefusalsChangeNothing) {
    struct Case { QString name, heading; bool tick; QString message; };
    const std::vector<Case> cases = {
        {"", "H", true, "Enter Report Name"},
        {"N", "", true, "Enter Report Heading"},
        {"N", "H", false, "Select fields to proceed"},
    };
    for (const Case& c : cases) {
        DesignerLogic w = wizard(c.name);
        // wizard() makes the heading from the name, so both are set again to leave out just the
        // one thing the case is about.
        w.name = c.name;
        w.heading = c.heading;
        if (c.tick) w.rows[0].view = true;
        w.buildReportQuery();
        EXPECT_EQ(w.saveReport(), c.message);
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 0);
}

TEST_P(DesignerStoreTest, EditKeepsTheIdAndRefusesATakenName) {
    for (const char* n : {"First", "Second"}) {
        DesignerLogic w = wizard(n);
        w.rows[0].view = true;
        w.buildReportQuery();
        ASSERT_EQ(w.saveReport(), "");
    }
    // The stored ids are 1 and 2; moving one to 12 shows that an edit uses the report's id and not
    // its place in the list.
    db.exec("UPDATE tblReports SET ReportID = 12 WHERE ReportName = 'Second'");
    DesignerLogic w(db);
    ASSERT_TRUE(w.loadReport(12));
    w.loadReport(12);   // a second click on the same node keeps the wizard
    // With this flag the save replaces report 12 instead of adding one.
    w.mblnEditReport = true;
    w.heading = "Changed";
    for (auto& r : w.rows)
        if (r.field == "ItemName") r.view = true;
    w.buildReportQuery();
    ASSERT_EQ(w.saveReport(), "");
    EXPECT_EQ(w.mReportID, 12);
    EXPECT_EQ(db::toText(db.scalar("SELECT ReportHeading FROM tblReports WHERE ReportID = 12")), "Changed");
    EXPECT_EQ(db::toText(db.scalar("SELECT SelectFields FROM tblReports WHERE ReportID = 12")), ",VchType,ItemName");

    w.name = "first";   // names compare without regard to case
    w.heading = "Renamed";
    // The heading was changed as well, and the refusal must leave both columns as they were.
    EXPECT_EQ(w.saveReport(), "A report named first already exists.");
    EXPECT_EQ(db::toText(db.scalar("SELECT ReportName FROM tblReports WHERE ReportID = 12")), "Second");
    EXPECT_EQ(db::toText(db.scalar("SELECT ReportHeading FROM tblReports WHERE ReportID = 12")), "Changed");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 2);

    // A new report with a taken name is refused too.
    DesignerLogic n = wizard("SECOND");
    n.rows[0].view = true;
    n.buildReportQuery();
    EXPECT_EQ(n.saveReport(), "A report named SECOND already exists.");

    // The report deleted meanwhile: the edit is refused, nothing is inserted.
    db.exec("DELETE FROM tblReports WHERE ReportID = 12");
    // Second is free again after the delete, so the refusal cannot come from a name clash with
    // First.
    w.name = "Second";
    EXPECT_NE(w.saveReport(), "");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 1);
}

TEST_P(DesignerStoreTest, DeleteOnlyARealReport) {
    DesignerLogic w = wizard("Gone");
    w.rows[0].view = true;
    w.buildReportQuery();
    ASSERT_EQ(w.saveReport(), "");
    // The result is the number of reports removed; 0 is the id of a type node and 99 belongs to no
    // report.
    EXPECT_EQ(deleteReport(db, 0), 0);
    EXPECT_EQ(deleteReport(db, 99), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 1);
    EXPECT_EQ(deleteReport(db, w.mReportID), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 0);
}

// A workstation storing reports of its own and one named "Shared".
class DesignerWorker : public ::testing::Test {
    void TestBody() override {
        db::Database db = testsupport::openWorkerDatabase();
        const auto definition = [](const QString& name) {
            Definition d;
            d.name = name;
            d.heading = name;
            d.type = "Sales";
            d.selectFields = ",Party";
            d.aliasField = ",Party\u00C7Party";
            d.sortOrder = ",7";
            d.queryString = "SELECT Party AS \"Party\"";
            return d;
        };
        for (int k = 0; k < testsupport::workerDocuments(); ++k) {
            // Id 0 asks for a new report, and the result is the id it got. The worker number in
            // the name keeps the two stations from clashing here.
            EXPECT_GT(saveReport(db, definition(QString("W%1-%2").arg(testsupport::workerNo()).arg(k)), 0), 0);
            if (k == testsupport::workerDocuments() / 2) {
                // Either station may be first, so success and the name refusal both pass; another
                // kind of error is not caught and fails the worker.
                try {
                    saveReport(db, definition("Shared"), 0);
                } catch (const StoreRefused& e) {
                    EXPECT_EQ(e.text(), "A report named Shared already exists.");
                }
            }
        }
    }
};
// The constant exists for its initializer, which registers the worker during static
// initialization. The two names joined by a dot are what startWorker asks for.
[[maybe_unused]] const bool kDesignerWorker = testsupport::registerWorker<DesignerWorker>("DesignerWorker", "StoreReports");

TEST_P(DesignerStoreTest, TwoStationsStoreAtOnce) {
    const QString folder = isPg() ? QString() : server->config().sqliteFolder();
    QProcess* a = testsupport::startWorker("DesignerWorker.StoreReports", dbName, folder, 1, 20);
    QProcess* b = testsupport::startWorker("DesignerWorker.StoreReports", dbName, folder, 2, 20);
    testsupport::finishWorkers({a, b}, 600000);
    // Two workers store 20 reports each, and one of them also stores Shared: 20 + 20 + 1 = 41.
    // With 41 distinct ids and a highest of 41, no number was used twice or skipped.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 41);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT ReportID) FROM tblReports")), 41);
    EXPECT_EQ(db::toInt(db.scalar("SELECT MAX(ReportID) FROM tblReports")), 41);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports WHERE ReportName = 'Shared'")), 1);
}

VARNOK_DB_TEST(DesignerStoreTest);
