// Cancelled bills in user reports: left out by default, counted only when the
// report says so, the setting kept with the definition (also for definitions
// stored before it existed), and the designer's check box by keyboard.

#include "DesignerFixture.h"

#include "core/db/Dialect.h"
#include "core/schema/Schema.h"
#include "core/shell/WindowRegistry.h"
#include "reports/designer/Register.h"
#include "reports/designer/ReportQuery.h"
#include "reports/designer/ReportStore.h"
#include "reports/designer/frmReportDesigner.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "ui/UiHelpers.h"
#include "support/TopWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

using namespace reports::designer;

// Needs no database: it only checks how the condition and its parameter are added to what is
// already there.
TEST(DesignerCancelledBills, OnlyAViewThatFlagsThemGetsTheCondition) {
    // Runs over every report type, so a further type whose view flags cancelled bills fails here
    // until the test names it.
    for (const QString& type : reportTypes()) {
        SCOPED_TRACE(type.toStdString());
        Conditions c;
        c.where = "Party = ?";
        c.params << "O'Neil";
        addCancelledCondition(c, type);
        if (type == "Sales") {
            EXPECT_EQ(cancelledField(type), "Cancelled");
            // Placeholders are filled by position, so the new condition and its 0 both go last.
            // COALESCE lets an empty flag count as not cancelled.
            EXPECT_EQ(c.where, "Party = ? AND COALESCE(Cancelled, 0) = ?");
            EXPECT_EQ(c.params, db::Params({"O'Neil", 0}));
        } else {
            EXPECT_EQ(cancelledField(type), "");
            EXPECT_EQ(c.where, "Party = ?");
            EXPECT_EQ(c.params.size(), 1);
        }
    }
    // With nothing to join to, the condition stands without a leading AND. The lower-case "sales"
    // shows that the type is matched whatever its case.
    Conditions none;
    addCancelledCondition(none, "sales");
    EXPECT_EQ(none.where, "COALESCE(Cancelled, 0) = ?");
}

// Checks designer reports against sums taken by plain SQL. logic() makes a ready report over
// partyRows(), setDates() narrows it, and plainTotals() works out the same totals without the
// designer, in the format totalLine() reads from the grid.
class DesignerCancelledTest : public UserReportTest {
protected:
    // Besides the usual bills (three of 100, none cancelled): a cancelled bill
    // to O'Neil in April (Paracetamol 4, Cough 1) and one whose flag is empty
    // (Cough 3), which is no cancelled bill.
    void addCancelled() {
        addBills();
        addSale(4, QDate(2024, 4, 25), kOneil, {{1, 4, 2}, {2, 1, 50}}, 1);
        addSale(5, QDate(2024, 4, 28), kOneil, {{2, 3, 50}});
        // addSale takes the flag as an int and cannot store NULL, so it is emptied afterwards.
        db.exec("UPDATE tblSales SET Cancelled = NULL WHERE InvId = 5");
    }
    // BillAmt belongs to the bill and ItemQty to its lines, so this report shows whether bill
    // amounts are repeated for each line. InvDate is an input only and gets no column.
    static FieldRows partyRows() {
        return rowsWith("Sales", {{"Party", ""}, {"BillAmt", "Bills", "Sum"}, {"ItemQty", "Qty", "Sum"}}, {"Party"},
                        {"InvDate"});
    }
    // The name, the rows and the setting are all in place before the query is built. Dates are not
    // part of this; a test puts them into the inputs afterwards with setDates.
    DesignerLogic logic(bool leaveOut) {
        DesignerLogic w(db);
        w.rows = partyRows();
        w.name = "Party sales";
        w.heading = "Party sales";
        w.leaveOutCancelled = leaveOut;
        w.buildReportQuery();
        return w;
    }
    // Works on the inputs, not on the field rows, so call it on what logic() returns. Invalid
    // dates leave the period open, as the cases without dates rely on.
    void setDates(DesignerLogic& w, QDate from, QDate to) {
        for (InputRow& in : w.inputs)
            if (in.field == "InvDate") {
                in.from = from;
                in.to = to;
            }
    }
    // The same figures straight from the bills: the bills' amounts once a
    // bill and the lines' quantities, cancelled bills out unless asked for.
    QString plainTotals(bool withCancelled, QDate from = {}, QDate to = {}) {
        QString where = withCancelled ? "1 = 1" : "COALESCE(s.Cancelled, 0) = 0";
        db::Params p;
        // Only the start is tested, so give both dates or neither.
        if (from.isValid()) {
            where += " AND s.InvDate BETWEEN " + db.dialect().dateParam() + " AND " + db.dialect().dateParam();
            p << from << to;
        }
        // Two separate sums on purpose. Over the joined lines, bill 1 with its two lines would add
        // 200 instead of 100.
        const double bills = db.scalar("SELECT SUM(s.BillAmt) FROM tblSales s WHERE " + where, p).toDouble();
        const double qty = db.scalar("SELECT SUM(si.Qty) FROM tblSalesItem si INNER JOIN tblSales s ON s.InvId = si.InvID "
                                     "WHERE " + where, p).toDouble();
        return QString("Total:|%1|%2").arg(bills, 0, 'f', 2).arg(qty, 0, 'f', 2);
    }
    // Gives an empty string when the grid has no total line, which can never equal the text from
    // plainTotals, so a missing total fails the comparison.
    QString totalLine(const reportwindow::ReportGrid& g) {
        for (const QString& l : lines(g))
            if (l.startsWith("Total:")) return l;
        return {};
    }
};

TEST_P(DesignerCancelledTest, LeftOutUnlessTheReportCountsThem) {
    addCancelled();
    struct Case {
        const char* what;
        bool leaveOut;
        QDate from, to;
        QStringList rows;
        QString caption;
    };
    const QDate a1(2024, 4, 1), a30(2024, 4, 30);
    // O'Neil has bill 2 (100, 5 units) and bill 5 with the empty flag (100, 3 units), hence 200
    // and 8; cancelled bill 4 adds 100 and 4 + 1 units, hence 300 and 13. Ravi has 12 units in
    // April and 7 in May, so the April cases drop to 100 and 12.
    const std::vector<Case> cases = {
        {"left out", true, {}, {}, {"O'Neil|200.00|8.00", "RAVI MEDICALS|200.00|19.00"}, ""},
        {"counted", false, {}, {}, {"O'Neil|300.00|13.00", "RAVI MEDICALS|200.00|19.00"}, "Cancelled bills included"},
        {"left out, April", true, a1, a30, {"O'Neil|200.00|8.00", "RAVI MEDICALS|100.00|12.00"},
         "From : 01/Apr/2024 - 30/Apr/2024"},
        {"counted, April", false, a1, a30, {"O'Neil|300.00|13.00", "RAVI MEDICALS|100.00|12.00"},
         "From : 01/Apr/2024 - 30/Apr/2024,  Cancelled bills included"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerLogic w = logic(c.leaveOut);
        setDates(w, c.from, c.to);
        reportwindow::ReportState s;
        // The state needs its own connection before show or preview can fill it.
        s.db = db;
        QString caption;
        // An empty string means success; otherwise the message itself appears in the failure.
        ASSERT_EQ(w.show(s, &caption), "");
        // Index 0 is the heading row, so the two parties are at 1 and 2. They come in name order
        // because partyRows sorts by Party.
        EXPECT_EQ(lines(s.grid).mid(1, 2), c.rows);
        EXPECT_EQ(totalLine(s.grid), plainTotals(!c.leaveOut, c.from, c.to));
        EXPECT_EQ(caption, c.caption);
        // The heading and the caption are joined by a space even when the caption is empty, so the
        // first case expects "Party sales " with the space at its end.
        EXPECT_EQ(s.caption, "Party sales " + c.caption);

        // Preview gives the same figures, without inputs.
        DesignerLogic p = logic(c.leaveOut);
        reportwindow::ReportState t;
        t.db = db;
        ASSERT_EQ(p.preview(t), "");
        // The rows are added up here because the preview has no total line; if it had one, the
        // sums would come out doubled. No dates are set on this report, so the comparison is with
        // all bills.
        double bills = 0, qty = 0;
        for (int r = 1; r < t.grid.rows(); ++r) {
            bills += t.grid.text(r, 1).toDouble();
            qty += t.grid.text(r, 2).toDouble();
        }
        EXPECT_EQ(QString("Total:|%1|%2").arg(bills, 0, 'f', 2).arg(qty, 0, 'f', 2), plainTotals(!c.leaveOut));
    }
    // The plain sums themselves: 400 of bills and 27 units without the
    // cancelled bill, 500 and 32 with it.
    EXPECT_EQ(plainTotals(false), "Total:|400.00|27.00");
    EXPECT_EQ(plainTotals(true), "Total:|500.00|32.00");
}

TEST_P(DesignerCancelledTest, TheSettingIsKeptWithTheDefinition) {
    addCancelled();
    // The column holds the opposite of the field: leaveOutCancelled false is stored as
    // IncludeCancelled 1.
    DesignerLogic w = logic(false);
    ASSERT_EQ(w.saveReport(), "");
    const qint64 id = w.mReportID;
    EXPECT_EQ(db::toInt(db.scalar("SELECT IncludeCancelled FROM tblReports WHERE ReportID = ?", {id})), 1);

    // A separate object, so the setting can only have come from the database.
    DesignerLogic again(db);
    ASSERT_TRUE(again.loadReport(id));
    EXPECT_FALSE(again.leaveOutCancelled);
    reportwindow::ReportState s;
    s.db = db;
    ASSERT_EQ(again.show(s), "");
    EXPECT_EQ(totalLine(s.grid), plainTotals(true));

    // Edited to leave them out, stored in place, reopened.
    again.leaveOutCancelled = true;
    // With the edit flag set, saveReport overwrites the stored row; the unchanged id below
    // confirms that no second report was made.
    again.mblnEditReport = true;
    ASSERT_EQ(again.saveReport(), "");
    EXPECT_EQ(again.mReportID, id);
    EXPECT_EQ(db::toInt(db.scalar("SELECT IncludeCancelled FROM tblReports WHERE ReportID = ?", {id})), 0);
    DesignerLogic third(db);
    ASSERT_TRUE(third.loadReport(id));
    EXPECT_TRUE(third.leaveOutCancelled);
    // The state from the earlier show is used again, so show must replace the old rows: totalLine
    // returns the first total it finds.
    ASSERT_EQ(third.show(s), "");
    EXPECT_EQ(totalLine(s.grid), plainTotals(false));

    // A new report starts leaving them out.
    third.clearData();
    // The loaded report already left them out, so the new object on the next line checks the
    // starting value separately.
    EXPECT_TRUE(third.leaveOutCancelled);
    EXPECT_TRUE(DesignerLogic(db).leaveOutCancelled);
}

// A definition stored by an older program names none of the new column; in a
// database made before the column, the upkeep adds it at the next connection.
TEST_P(DesignerCancelledTest, OlderDefinitionsLeaveThemOut) {
    addCancelled();
    const QString app = dbName;
    // A full run first, so that the marker is set and the later call takes the short stage. Only
    // then is the column dropped, to give a database that has been through the upkeep but lacks
    // this column.
    schema::databaseupdation(db, app);
    ASSERT_TRUE(schema::updateInfoDone(app));
    db.exec("ALTER TABLE tblReports DROP COLUMN IncludeCancelled");
    ASSERT_FALSE(db.dialect().columnExists(db, "tblReports", "IncludeCancelled"));

    // Taken from a working report, so the stored texts are ones the loader can read. The insert
    // below leaves out IncludeCancelled, which the table does not have at this point.
    Definition old = logic(true).definition();
    db.exec("INSERT INTO tblReports (ReportID, ReportName, ReportHeading, ReportType, SelectFields, SortFields, "
            "WhereFields, QueryString, FieldPosition, GroupField, AliasField, SortOrder) "
            "VALUES (7, 'Old', 'Old', 'Sales', ?, ?, ?, ?, ?, ?, ?, ?)",
            {old.selectFields, old.sortFields, old.whereFields, old.queryString, old.fieldPosition, old.groupField,
             old.aliasField, old.sortOrder});

    const schema::UpkeepResult r = schema::databaseupdation(db, app);   // the marker is set: the short stage
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.columnsAdded, 1);
    ASSERT_TRUE(db.dialect().columnExists(db, "tblReports", "IncludeCancelled"));
    // Running the upkeep again must find nothing left to add.
    EXPECT_EQ(schema::databaseupdation(db, app).columnsAdded, 0);

    // Also a row an older program writes after the upkeep.
    db.exec("INSERT INTO tblReports (ReportID, ReportName, ReportHeading, ReportType, SelectFields, SortFields, "
            "WhereFields, QueryString, FieldPosition, GroupField, AliasField, SortOrder) "
            "SELECT 8, 'Older', ReportHeading, ReportType, SelectFields, SortFields, WhereFields, QueryString, "
            "FieldPosition, GroupField, AliasField, SortOrder FROM tblReports WHERE ReportID = 7");
    // Row 7 has whatever value the upkeep gave existing rows; row 8 is set to NULL, so both states
    // of the column are read back.
    db.exec("UPDATE tblReports SET IncludeCancelled = NULL WHERE ReportID = 8");
    for (const qint64 id : {7, 8}) {
        SCOPED_TRACE(id);
        // The free function reads the definition alone, and the designer below loads the same row
        // for a full report. Both must turn the missing setting into leaving the bills out.
        const auto def = loadReport(db, id);
        ASSERT_TRUE(def.has_value());
        EXPECT_TRUE(def->leaveOutCancelled);
        DesignerLogic w(db);
        ASSERT_TRUE(w.loadReport(id));
        EXPECT_TRUE(w.leaveOutCancelled);
        reportwindow::ReportState s;
        s.db = db;
        QString caption;
        ASSERT_EQ(w.show(s, &caption), "");
        EXPECT_EQ(lines(s.grid).mid(1, 2), QStringList({"O'Neil|200.00|8.00", "RAVI MEDICALS|200.00|19.00"}));
        // The stored report has no dates, so the totals are those of all live bills, 400 and 27
        // units.
        EXPECT_EQ(totalLine(s.grid), plainTotals(false));
        EXPECT_EQ(caption, "");
    }
}

VARNOK_DB_TEST(DesignerCancelledTest);

// Runs the same bills through the real designer window. It inherits the data and the plain sums,
// and adds window registration and helpers for finding and ticking controls.
class DesignerCancelledWindowTest : public DesignerCancelledTest {
protected:
    void SetUp() override {
        DesignerCancelledTest::SetUp();
        if (IsSkipped()) return;
        // Cleared first so that nothing registered by an earlier test remains; both the report
        // window and the designer are then registered.
        shell::clearRegistry();
        reportwindow::registerWindows();
        reports::designer::registerWindows();
    }
    void TearDown() override {
        // Windows go before the registry and the base fixture they may still use. googletest calls
        // TearDown after a skipped SetUp too, so this must also work when nothing was opened.
        testsupport::deleteTopWindows<frmReportDesigner, reportwindow::frmAccDisplay>();
        shell::clearRegistry();
        DesignerCancelledTest::TearDown();
    }
    template <class T> static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(name);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Ticks a field as a user would, but straight on the grid items. Rows without an item in the
    // field column are passed over, and Party is also ticked for sorting so that the report groups
    // come in a known order.
    static void tick(QTableWidget* g, const QString& field, const QString& function = {}) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, frmReportDesigner::ColField) && g->item(r, frmReportDesigner::ColField)->text() == field) {
                g->item(r, frmReportDesigner::ColView)->setCheckState(Qt::Checked);
                if (!function.isEmpty()) g->item(r, frmReportDesigner::ColFunction)->setText(function);
                if (field == "Party") g->item(r, frmReportDesigner::ColSort)->setCheckState(Qt::Checked);
            }
    }
};

TEST_P(DesignerCancelledWindowTest, TheBoxByKeyboardStoredAndReopened) {
    addCancelled();
    auto* w = new frmReportDesigner;
    uitest::activate(w);
    auto* tabs = child<QTabWidget>(w, "sstMain");
    auto* box = child<QCheckBox>(w, "chkLeaveOutCancelled");
    auto* type = child<QComboBox>(w, "cboreportType");
    auto* name = child<QLineEdit>(w, "txtReportName");
    auto* heading = child<QLineEdit>(w, "txtHeading");
    auto* next = child<QPushButton>(w, "cmdNext");

    w->cmdNew_Click();
    // An open list would take the key presses meant for the fields, so it is closed and the window
    // made active again.
    type->hidePopup();
    uitest::activate(w);
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), "Leave out cancelled bills");

    // Enter from the heading reaches the box, Enter on it goes on to Next;
    // Tab and Shift+Tab take the same way; Space clears the box.
    name->setFocus();
    QApplication::processEvents();
    name->setText("Party sales");
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_TRUE(heading->hasFocus());
    // Different from the report name, so the caption checked later shows that the heading is used
    // and not the name.
    heading->setText("Party sales with cancelled");
    QTest::keyClick(heading, Qt::Key_Return);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(box->hasFocus());
    QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(heading->hasFocus());
    QTest::keyClick(heading, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    // This also proves that Enter did not toggle the box earlier: had it done so, Space would now
    // set it instead of clearing it.
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());

    // A view without a cancelled flag: the box does not apply.
    for (const QString& t : {QString("Purchase"), QString("Accounts"), QString("Sales")}) {
        type->setCurrentIndex(type->findText(t));
        // Setting the index from code does not emit activated, which Qt sends only for a user's
        // choice, so the test emits it itself.
        emit type->activated(type->currentIndex());
        EXPECT_EQ(box->isEnabled(), t == "Sales") << t.toStdString();
    }
    // Passing through types where the box is disabled must not bring the tick back.
    EXPECT_FALSE(box->isChecked());

    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(tabs->currentIndex(), 2);
    auto* grid = child<QTableWidget>(w, "msgFields");
    tick(grid, "Party");
    tick(grid, "BillAmt", "Sum");
    tick(grid, "ItemQty", "Sum");
    // Drops earlier messages, so the check below sees only what storing the report brings up.
    prompts->clear();
    // Next on the fields page stores the report and returns to the first page, where its id can be
    // read.
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("; ").toStdString();
    ASSERT_EQ(tabs->currentIndex(), 0);
    const qint64 id = w->logic().mReportID;
    ASSERT_GT(id, 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT IncludeCancelled FROM tblReports WHERE ReportID = ?", {id})), 1);

    QTest::mouseClick(child<QPushButton>(w, "cmdShow"), Qt::LeftButton);
    ASSERT_NE(w->lastReport(), nullptr);
    EXPECT_EQ(totalLine(w->lastReport()->state().grid), plainTotals(true));
    EXPECT_EQ(w->lastReport()->state().caption, "Party sales with cancelled Cancelled bills included");
    // Both windows are closed so that the designer opened next has to read the setting from the
    // database.
    delete w->lastReport();
    delete w;

    // Reopened: the box shows the stored setting; Edit sets it again and
    // stores the report in place.
    w = new frmReportDesigner;
    uitest::activate(w);
    box = child<QCheckBox>(w, "chkLeaveOutCancelled");
    auto* tree = child<QTreeWidget>(w, "trvMain");
    // Only one report is stored, so it is the first child of the first group. The click goes to
    // the viewport, which is where an item view receives mouse events.
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    ASSERT_EQ(w->logic().mReportID, id);
    EXPECT_FALSE(box->isChecked());
    w->cmdEdit_Click();
    child<QComboBox>(w, "cboreportType")->hidePopup();
    uitest::activate(w);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    next = child<QPushButton>(w, "cmdNext");
    // Two steps: the first leaves the page with the box for the fields, the second stores. No
    // field is ticked again, so the ticks must have come back with the definition.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(db::toInt(db.scalar("SELECT IncludeCancelled FROM tblReports WHERE ReportID = ?", {id})), 0);
    // Still one row: editing replaced the report instead of adding another.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 1);
    QTest::mouseClick(child<QPushButton>(w, "cmdShow"), Qt::LeftButton);
    ASSERT_NE(w->lastReport(), nullptr);
    EXPECT_EQ(totalLine(w->lastReport()->state().grid), plainTotals(false));
    // The space at the end remains because heading and caption are joined even when there is
    // nothing to say about dates or cancelled bills.
    EXPECT_EQ(w->lastReport()->state().caption, "Party sales with cancelled ");

    // New: the box is set again.
    w->cmdNew_Click();
    child<QComboBox>(w, "cboreportType")->hidePopup();
    EXPECT_TRUE(box->isChecked());
}

VARNOK_DB_TEST(DesignerCancelledWindowTest);
