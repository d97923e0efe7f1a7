// The report designer window as a user drives it: the wizard, the field grid,
// storing, loading, deleting and running a report into the report window.

#include "DesignerFixture.h"

#include "core/shell/WindowRegistry.h"
#include "reports/designer/Register.h"
#include "reports/designer/ReportStore.h"
#include "reports/designer/frmReportDesigner.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "ui/UiHelpers.h"
#include "support/TopWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

using namespace reports::designer;

// Drives the designer window through its real widgets and checks the outcome in those widgets, in
// the window's DesignerLogic and in tblReports. The fixture registers the windows anew for a test,
// open() shows a designer, and child() finds widgets by object name. Tab 0 lists the stored
// reports, tab 1 takes type, name and heading, and tab 2 holds the field grid; Next on tab 2
// stores the report and returns to tab 0. Messages are announced to prompts before the action that
// raises them, and a report that was run is read through lastReport().
class DesignerWindowTest : public UserReportTest {
protected:
    void SetUp() override {
        UserReportTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // or the registration would go on.
        if (IsSkipped()) return;
        // The registry is shared by the whole process, so entries of an earlier test go before the
        // two sets are registered.
        shell::clearRegistry();
        reportwindow::registerWindows();
        reports::designer::registerWindows();
    }
    void TearDown() override {
        // The windows have no parent to delete them, and they go before the base TearDown ends
        // what the base SetUp prepared.
        testsupport::deleteTopWindows<frmReportDesigner, reportwindow::frmAccDisplay>();
        shell::clearRegistry();
        UserReportTest::TearDown();
    }
    frmReportDesigner* open() {
        auto* w = new frmReportDesigner;
        uitest::activate(w);
        return w;
    }
    template <class T> static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(name);
        // A non-fatal check, because ASSERT_NE cannot be used in a function that returns a value;
        // the object name goes into the message.
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static int rowOf(QTableWidget* g, const QString& field) {
        // item() is null for a cell that was never filled, hence the test before text(). A field
        // that is not in the grid gives -1.
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->item(r, frmReportDesigner::ColField) && g->item(r, frmReportDesigner::ColField)->text() == field)
                return r;
        return -1;
    }
    static void click(QTableWidget* g, int row, int col) {
        // Making the cell current first scrolls it into view; the rectangle taken afterwards then
        // lies inside the viewport, which is the widget that receives the mouse.
        g->setCurrentCell(row, col);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(row, col)).center());
    }
    static bool ticked(QTableWidget* g, int row, int col) {
        return g->item(row, col) && g->item(row, col)->checkState() == Qt::Checked;
    }
};

TEST_P(DesignerWindowTest, WizardStoresAReportAndLoadsItBack) {
    addBills();
    frmReportDesigner* w = open();
    auto* tabs = child<QTabWidget>(w, "sstMain");
    // No stored report: the designer starts on the first wizard page.
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(child<QPushButton>(w, "cmdNext")->isVisible());

    QTest::mouseClick(child<QPushButton>(w, "cmdNew"), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 1);
    auto* type = child<QComboBox>(w, "cboreportType");
    EXPECT_EQ(type->currentText(), "Sales");
    // New leaves the type list dropped down; it is closed and the window activated again so that
    // the focus changes below reach the edit boxes.
    type->hidePopup();
    uitest::activate(w);
    auto* name = child<QLineEdit>(w, "txtReportName");
    auto* heading = child<QLineEdit>(w, "txtHeading");
    name->setFocus();
    // Focus events have to be delivered before the text is read: entering the empty name box fills
    // in the type, and entering the heading box copies the name.
    QApplication::processEvents();
    EXPECT_EQ(name->text(), "Sales");
    name->setText("Item sales");
    heading->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(heading->text(), "Item sales");

    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 2);
    auto* grid = child<QTableWidget>(w, "msgFields");
    ASSERT_EQ(grid->rowCount(), 56);   // 55 columns and the empty row
    EXPECT_EQ(grid->item(0, frmReportDesigner::ColField)->text(), "VchType");

    // Next with nothing ticked in View.
    prompts->expect("Please check the view fields");
    prompts->expect("Select fields to proceed");
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(prompts->texts(), QStringList({"Please check the view fields", "Select fields to proceed"}));

    // Tick ItemName and ItemQty; ItemName sorted; a display name typed through
    // the floating editor; Sum for the quantity.
    const int item = rowOf(grid, "ItemName"), qty = rowOf(grid, "ItemQty"), party = rowOf(grid, "Party");
    // The row numbers are 0-based and hold only until a row is moved; item is off by one after the
    // Up further down.
    click(grid, item, frmReportDesigner::ColView);
    click(grid, item, frmReportDesigner::ColSort);
    click(grid, qty, frmReportDesigner::ColView);
    EXPECT_TRUE(ticked(grid, item, frmReportDesigner::ColView));
    EXPECT_TRUE(ticked(grid, item, frmReportDesigner::ColSort));
    // Space toggles the tick of the current cell; pressed twice, it leaves ItemName shown as the
    // later steps need.
    grid->setCurrentCell(item, frmReportDesigner::ColView);
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_FALSE(ticked(grid, item, frmReportDesigner::ColView));
    QTest::keyClick(grid, Qt::Key_Space);
    EXPECT_TRUE(ticked(grid, item, frmReportDesigner::ColView));

    auto* floatBox = child<QLineEdit>(w, "txtFloat");
    grid->setCurrentCell(item, frmReportDesigner::ColDisplay);
    ASSERT_TRUE(floatBox->isVisible());
    floatBox->selectAll();
    // Typed key by key as a user would; the dot, the comma and the apostrophe must not stay in the
    // box.
    QTest::keyClicks(floatBox, "a.b,c'd");
    EXPECT_EQ(floatBox->text(), "abcd");
    floatBox->selectAll();
    QTest::keyClicks(floatBox, "Item");
    QTest::keyClick(floatBox, Qt::Key_Return);
    EXPECT_EQ(grid->item(item, frmReportDesigner::ColDisplay)->text(), "Item");
    EXPECT_EQ(grid->currentRow(), item);
    EXPECT_EQ(grid->currentColumn(), frmReportDesigner::ColFunction);
    // Plain Down moves the display-name editor a row down.
    grid->setCurrentCell(item, frmReportDesigner::ColDisplay);
    QTest::keyClick(floatBox, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), item + 1);

    auto* fn = child<QComboBox>(w, "cboFunction");
    grid->setCurrentCell(qty, frmReportDesigner::ColFunction);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand. The same goes for setText and textEdited below.
    fn->setCurrentIndex(fn->findText("Sum"));
    emit fn->activated(fn->currentIndex());
    grid->setCurrentCell(qty, frmReportDesigner::ColDisplay);
    floatBox->setText("Qty");
    emit floatBox->textEdited("Qty");
    // A function on a text field stays "None".
    grid->setCurrentCell(party, frmReportDesigner::ColFunction);
    fn->setCurrentIndex(fn->findText("Max"));
    emit fn->activated(fn->currentIndex());
    grid->setCurrentCell(party, frmReportDesigner::ColDisplay);
    EXPECT_EQ(grid->item(qty, frmReportDesigner::ColFunction)->text(), "Sum");
    EXPECT_EQ(grid->item(party, frmReportDesigner::ColFunction)->text(), "None");

    // Up on the first row and Down on the last field row change nothing.
    const auto fields = [&] {
        QStringList f;
        for (int r = 0; r < grid->rowCount(); ++r) f << grid->item(r, frmReportDesigner::ColField)->text();
        return f;
    };
    const QStringList before = fields();
    grid->setCurrentCell(0, frmReportDesigner::ColView);
    QTest::mouseClick(child<QPushButton>(w, "cmdUp"), Qt::LeftButton);
    // The grid ends with the empty row, so the last field is at rowCount() - 2: index 54 of 56
    // rows.
    grid->setCurrentCell(grid->rowCount() - 2, frmReportDesigner::ColView);
    QTest::mouseClick(child<QPushButton>(w, "cmdDown"), Qt::LeftButton);
    EXPECT_EQ(fields(), before);
    // Up moves ItemName above Ravi's rows, carrying its ticks.
    grid->setCurrentCell(item, frmReportDesigner::ColView);
    QTest::mouseClick(child<QPushButton>(w, "cmdUp"), Qt::LeftButton);
    EXPECT_EQ(grid->item(item - 1, frmReportDesigner::ColField)->text(), "ItemName");
    EXPECT_TRUE(ticked(grid, item - 1, frmReportDesigner::ColView));
    EXPECT_EQ(grid->currentRow(), item - 1);

    // Finish: stored, listed, selected and loaded.
    prompts->clear();
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("; ").toStdString();
    EXPECT_EQ(tabs->currentIndex(), 0);
    auto* tree = child<QTreeWidget>(w, "trvMain");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), "Item sales");
    EXPECT_EQ(w->logic().mReportID, 1);
    const auto def = loadReport(db, 1);
    ASSERT_TRUE(def.has_value());
    EXPECT_EQ(def->selectFields, ",ItemName,ItemQty");
    // Stored positions count from 1. ItemName was moved up from index item to item - 1, which is
    // position item; ItemQty stayed at index qty, which is position qty + 1.
    EXPECT_EQ(def->sortOrder, QString(",%1,%2").arg(item).arg(qty + 1));
    EXPECT_EQ(def->aliasField, QString(",ItemName\u00C7Item,ItemQty\u00C7Qty"));
    EXPECT_EQ(child<QLineEdit>(w, "txtGroupBy")->text().simplified(), "GROUP BY ItemName");

    // Show runs it into the report window.
    QTest::mouseClick(child<QPushButton>(w, "cmdShow"), Qt::LeftButton);
    reportwindow::frmAccDisplay* report = w->lastReport();
    ASSERT_NE(report, nullptr);
    // Paracetamol adds up over both parties, 17 for Ravi and 5 for O'Neil. The item names are in
    // order because ItemName was ticked for sorting.
    EXPECT_EQ(lines(report->state().grid).mid(0, 3), QStringList({"Item|Qty", "Cough Syrup|2.00", "Paracetamol|22.00"}));
    EXPECT_EQ(report->state().caption, "Item sales ");
}

TEST_P(DesignerWindowTest, InputsEditDeleteAndClose) {
    addBills();
    DesignerLogic l(db);
    l.fillFieldGrid();
    l.name = "By party";
    l.heading = "Party sales";
    for (auto& r : l.rows) {
        if (r.field == "Party") r.view = r.sort = r.input = true;
        if (r.field == "ItemQty") { r.view = true; r.function = "Sum"; }
        if (r.field == "InvDate") r.input = true;
    }
    l.buildReportQuery();
    ASSERT_EQ(l.saveReport(), "");
    DesignerLogic l2(db);
    l2.setReportType("Stock");
    l2.fillFieldGrid();
    l2.name = "Stock list";
    l2.heading = "Stock";
    l2.rows[0].view = true;
    l2.buildReportQuery();
    ASSERT_EQ(l2.saveReport(), "");

    frmReportDesigner* w = open();
    auto* tree = child<QTreeWidget>(w, "trvMain");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(child<QTabWidget>(w, "sstMain")->currentIndex(), 0);
    EXPECT_FALSE(child<QPushButton>(w, "cmdNext")->isVisible());
    // Selected but not loaded until clicked.
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ASSERT_EQ(tree->currentItem(), node);
    EXPECT_EQ(w->logic().mReportID, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    EXPECT_EQ(w->logic().mReportID, 1);

    auto* inputs = child<QTableWidget>(w, "msgwhere");
    ASSERT_TRUE(inputs->isVisible());
    ASSERT_EQ(inputs->rowCount(), 3);
    EXPECT_EQ(inputs->item(0, 0)->text(), "InvDate");
    EXPECT_EQ(inputs->item(1, 0)->text(), "Party");
    // The party combo offers the view's parties and completes what is typed.
    inputs->setFocus();
    // Making the value cell current brings up the combo; the text chosen in it is read from column
    // 2 afterwards.
    inputs->setCurrentCell(1, 1);
    auto* combo = child<QComboBox>(w, "cbo");
    ASSERT_TRUE(combo->isVisible());
    // The two parties of the bills come after a first entry, hence index 1 for O'Neil.
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "O'Neil");
    // Completion ignores case and takes over the spelling of the list: o' becomes O'Neil.
    QTest::keyClicks(combo, "o'");
    EXPECT_EQ(combo->currentText(), "O'Neil");
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(inputs->item(1, 2)->text(), "O'Neil");
    // A text that is not in the list cannot leave the box.
    inputs->setCurrentCell(1, 1);
    ASSERT_TRUE(combo->isVisible());
    combo->setEditText("xyz");
    prompts->expect("Select from the list");
    // Taking the focus away triggers the check, and the combo must get it back. Focus may rest on
    // the line edit inside the combo, so a child of it counts as well.
    child<QPushButton>(w, "cmdShow")->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(prompts->wasShown("Select from the list"));
    EXPECT_TRUE(combo->hasFocus() || combo->isAncestorOf(QApplication::focusWidget()));
    // The text is made valid first, or the combo would hold the focus again instead of letting
    // Show run.
    combo->setEditText("O'Neil");
    QTest::mouseClick(child<QPushButton>(w, "cmdShow"), Qt::LeftButton);
    ASSERT_NE(w->lastReport(), nullptr);
    EXPECT_EQ(lines(w->lastReport()->state().grid).mid(0, 2), QStringList({"Party|ItemQty", "O'Neil|5.00"}));
    EXPECT_EQ(child<QLabel>(w, "lblInputcaption")->text(), "  Party : O'Neil");
    // The caption is the heading, a space and the input text, whose own two leading spaces make
    // three in a row.
    EXPECT_EQ(w->lastReport()->state().caption, "Party sales   Party : O'Neil");

    // Edit while the type node is selected keeps the report's id.
    tree->setCurrentItem(tree->topLevelItem(0));
    EXPECT_EQ(w->logic().mReportID, 0);   // a type node clears the wizard
    tree->setCurrentItem(node);
    w->cmdEdit_Click();
    child<QComboBox>(w, "cboreportType")->hidePopup();
    // With the signals blocked, the type node becomes current without the handler that clears the
    // wizard, so the edit goes on while no report is selected.
    tree->blockSignals(true);
    tree->setCurrentItem(tree->topLevelItem(0));
    tree->blockSignals(false);
    child<QLineEdit>(w, "txtHeading")->setText("Party sales (edited)");
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    EXPECT_EQ(db::toText(db.scalar("SELECT ReportHeading FROM tblReports WHERE ReportID = 1")), "Party sales (edited)");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 2);

    // Delete: on a type node nothing; No keeps it; Yes deletes it.
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 2);
    // Taken from the tree again, since a refill after storing would delete the old items.
    node = tree->topLevelItem(0)->child(0);
    tree->setCurrentItem(node);
    prompts->expect("Do you want to Delete this report", ui::No);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 2);
    prompts->expect("Do you want to Delete this report", ui::Yes);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 1);
    // The Sales node stays although its last report is gone; were it removed, index 0 would be
    // Stock with one child.
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0);

    // Close in the middle of the wizard asks first.
    w->cmdNew_Click();
    child<QComboBox>(w, "cboreportType")->hidePopup();
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    prompts->expect("You are in the middle of a report creation, Do you want to close it now", ui::No);
    QTest::mouseClick(child<QPushButton>(w, "cmdClose"), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    // A window that is still open could also mean nothing was asked; this confirms the question
    // came up.
    prompts->verifyAllShown();
}

TEST_P(DesignerWindowTest, OpeningChangesNoSchema) {
    // Gives a value that changes when a view or table is made again. PostgreSQL gives a recreated
    // relation a new oid, and ordering by name keeps the joined text stable; SQLite raises
    // schema_version with a schema change.
    const auto schemaMark = [&] {
        if (isPg())
            return db::toText(db.scalar("SELECT string_agg(CAST(oid AS TEXT), ',' ORDER BY relname) FROM pg_class "
                                        "WHERE relname IN ('sales', 'purchase', 'stock', 'stockmovement', 'accounts', "
                                        "'tblreports')"));
        return db::toText(db.scalar("PRAGMA schema_version"));
    };
    const QString before = schemaMark();
    delete open();
    delete open();
    EXPECT_EQ(schemaMark(), before);
    // Two empty marks would be equal as well and prove nothing.
    EXPECT_FALSE(before.isEmpty());
}

TEST_P(DesignerWindowTest, RegisteredForTheDispatcher) {
    ASSERT_TRUE(shell::hasWindow("frmReportDesigner"));
    // windowFactory returns a pointer to the factory, hence the dereference. Without a window the
    // factory makes one; given an existing window it hands the same one back.
    QWidget* w = (*shell::windowFactory("frmReportDesigner"))({}, nullptr);
    ASSERT_NE(qobject_cast<frmReportDesigner*>(w), nullptr);
    EXPECT_EQ(w->windowTitle(), "Report Designer");
    EXPECT_EQ((*shell::windowFactory("frmReportDesigner"))({}, w), w);
    delete w;
}

VARNOK_DB_TEST(DesignerWindowTest);

TEST_P(DesignerWindowTest, EmptyResultStillShowsHeadingsAndTotals) {
    DesignerLogic l(db);
    l.fillFieldGrid();
    l.name = "Nothing yet";
    l.heading = "Nothing yet";
    // AutoNum stands above Party in the Sales grid, which makes it column 0 whatever the order of
    // the names here.
    for (auto& r : l.rows)
        if (r.field == "Party" || r.field == "AutoNum") r.view = true;
    l.buildReportQuery();
    ASSERT_EQ(l.saveReport(), "");
    frmReportDesigner* w = open();
    // F6 shows the highlighted report, also before it was clicked.
    EXPECT_EQ(w->logic().mReportID, 0);
    QTest::keyClick(w, Qt::Key_F6);
    EXPECT_EQ(w->logic().mReportID, 1);
    reportwindow::frmAccDisplay* report = w->lastReport();
    ASSERT_NE(report, nullptr);
    QTableView* view = report->grid();
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "AutoNum");
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Party");
    EXPECT_FALSE(view->isColumnHidden(0));
    EXPECT_FALSE(view->isColumnHidden(1));
    EXPECT_GT(view->columnWidth(1), 0);
    bool total = false;
    // The position of the total row is not assumed, so the rows are searched; a hidden row does
    // not count.
    for (int r = 0; r < view->model()->rowCount(); ++r)
        total = total || (!view->isRowHidden(r) && view->model()->index(r, 0).data().toString() == "Total:");
    EXPECT_TRUE(total);
}

TEST_P(DesignerWindowTest, AnotherReportTypeRefillsTheGridAndDoubleClickEdits) {
    DesignerLogic l(db);
    l.fillFieldGrid();
    l.name = "Sold";
    l.heading = "Sold";
    l.rows[0].view = true;
    l.buildReportQuery();
    ASSERT_EQ(l.saveReport(), "");
    frmReportDesigner* w = open();
    auto* tree = child<QTreeWidget>(w, "trvMain");
    auto* tabs = child<QTabWidget>(w, "sstMain");
    auto* grid = child<QTableWidget>(w, "msgFields");
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    // A double-click on the type node does nothing; on a report it edits it.
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    tree->setCurrentItem(node);
    emit tree->itemClicked(node, 0);   // a double-click starts with a click
    emit tree->itemDoubleClicked(node, 0);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(w->logic().mblnEditReport);
    auto* type = child<QComboBox>(w, "cboreportType");
    type->hidePopup();
    EXPECT_EQ(grid->rowCount(), 56);
    EXPECT_TRUE(ticked(grid, 0, frmReportDesigner::ColView));
    // Accounts instead of Sales: the next page shows the Accounts fields, none ticked.
    type->setCurrentIndex(type->findText("Accounts"));
    emit type->activated(type->currentIndex());
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    ASSERT_EQ(tabs->currentIndex(), 2);
    ASSERT_EQ(grid->rowCount(), 11);
    EXPECT_EQ(grid->item(0, frmReportDesigner::ColField)->text(), "VchDate");
    EXPECT_FALSE(ticked(grid, 0, frmReportDesigner::ColView));
    // Back and Next keep the ticks.
    click(grid, 6, frmReportDesigner::ColView);
    QTest::mouseClick(child<QPushButton>(w, "cmdBack"), Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 1);
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    EXPECT_TRUE(ticked(grid, 6, frmReportDesigner::ColView));
    // Stored in place of the report, now over Accounts.
    QTest::mouseClick(child<QPushButton>(w, "cmdNext"), Qt::LeftButton);
    // The id is still 1: changing the type during an edit rewrites the report and does not add a
    // second one.
    EXPECT_EQ(db::toText(db.scalar("SELECT ReportType FROM tblReports WHERE ReportID = 1")), "Accounts");
    EXPECT_EQ(db::toText(db.scalar("SELECT SelectFields FROM tblReports WHERE ReportID = 1")), ",AmountD");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblReports")), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Accounts");
}
