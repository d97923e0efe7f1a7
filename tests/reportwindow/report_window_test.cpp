// The report window: statements by request, Refresh and drill-down in its own
// window, the party picker's F6, widths and the spreadsheet export.

#include "BooksFixture.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/ListExport.h"
#include "core/ui/XlsxReader.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "printing/P001.h"
#include "printing/report/ReportWindow.h"
#include "printing/report/ReportTestHelpers.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Register.h"
#include "reportwindow/frmAccDisplay.h"
#include "reportwindow/frmAccountsReport.h"
#include "support/TopWindows.h"
#include "ui/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>
#include <zip.h>

using namespace reportwindow;

namespace {

class ReportWindowTest : public BooksTest {
protected:
    void TearDown() override {
        testsupport::deleteTopWindows<frmAccDisplay>();
        shell::clearRegistry();
        BooksTest::TearDown();
    }
    frmAccDisplay* open(const QString& statement, const QDate& from, const QDate& to) {
        shell::WindowRequest req;
        req.key = statement;
        req.statement = statement;
        req.fromDate = from;
        req.toDate = to;
        auto* w = new frmAccDisplay;
        w->LoadWindow(req);
        return w;
    }
    void select(frmAccDisplay* w, int gridRow) {
        w->grid()->setCurrentIndex(w->grid()->model()->index(gridRow - 1, 0));
    }
};

TEST_P(ReportWindowTest, TrialBalanceDrillsDownAndRefreshesInItsOwnWindow)
{
    postFixture();
    frmAccDisplay* tb = open("TrialBalance", fyStart.addDays(-1), workDate);
    frmAccDisplay* other = open("TrialBalance", fyStart.addDays(-1), workDate);
    EXPECT_EQ(tb->windowTitle(), "Trial balance from :" + dateText(fyStart.addDays(-1)) + "  To   " + dateText(workDate));
    EXPECT_FALSE(tb->findChild<QAction*>("DayBook")->isVisible());
    ReportState& s = tb->state();
    select(tb, rowOf(s.grid, 0, "C"));
    QTest::keyClick(tb->grid(), Qt::Key_Return);
    EXPECT_EQ(s.displayType, "FillLedger");
    EXPECT_EQ(s.ledgerID, kCustomer);
    EXPECT_EQ(s.ledgerAliasName, "C");
    EXPECT_EQ(other->state().displayType, "TrialBalance");
    // Refresh runs the ledger again with the pickers' dates, in this window.
    tb->findChild<QDateEdit*>("dtpFrom")->setDate(fyStart);
    tb->toolbarClick("Refresh");
    EXPECT_EQ(s.displayType, "FillLedger");
    EXPECT_EQ(s.from, fyStart);
    EXPECT_GT(rowOf(s.grid, 1, "To Sales"), 0);
    // Detail toggles the caption; a group line shows every ledger of the group.
    select(other, rowOf(other->state().grid, 0, "CUSTOMER"));
    other->drillDown();
    EXPECT_EQ(other->state().displayType, "FillLedger");
    EXPECT_GT(rowOf(other->state().grid, 1, "C"), 0);
    QAction* detail = tb->findChild<QAction*>("Detail");
    detail->trigger();
    EXPECT_EQ(detail->text(), "Condensed");
}

TEST_P(ReportWindowTest, RowsOpenTheirDocumentOrShowTheirItemLines)
{
    shell::WindowRequest seen;
    shell::registerWindow("frmPurchase", [&](const shell::WindowRequest& r, QWidget*) -> QWidget* {
        seen = r;
        return nullptr;
    });
    auto* w = new frmAccDisplay;
    ReportState& s = w->state();
    ReportGrid& g = s.grid;
    g.setCols(4);
    g.reset(5);
    for (int c = 0; c < 4; ++c) g.setColWidth(c, 1000);
    s.displayType = "ProductLedger";
    g.setText(1, 2, "Purchase");
    g.setRowData(1, 7);
    w->applyState();
    g.refreshViews();
    select(w, 1);
    w->drillDown();
    EXPECT_EQ(seen.vchType, "Purchase");
    EXPECT_EQ(seen.refId, 7);
    EXPECT_TRUE(seen.editMode);

    // A bill line and its item lines share the row data.
    s.displayType = "PurchaseDayBookDetailSupplier";
    for (int r = 1; r <= 5; ++r) g.setRowData(r, r <= 3 ? 5 : 6);
    g.refreshViews();
    select(w, 1);
    w->drillDown();
    EXPECT_TRUE(w->grid()->isRowHidden(1));
    EXPECT_TRUE(w->grid()->isRowHidden(2));
    EXPECT_FALSE(w->grid()->isRowHidden(3));
    w->drillDown();
    EXPECT_FALSE(w->grid()->isRowHidden(1));
    EXPECT_FALSE(w->grid()->isRowHidden(2));
    // A kind that no window opens does nothing.
    s.displayType = "FillLedger";
    g.setText(1, 2, "Opening");
    w->drillDown();
    prompts->verifyAllShown();
    // Print opens the grid print dialog; closing it prints nothing.
    bool shown = false;
    printing::P001::setModalRunner([&](printing::P001&) {
        shown = true;
        return false;
    });
    w->toolbarClick("Print");
    printing::P001::setModalRunner({});
    EXPECT_TRUE(shown);
}

TEST_P(ReportWindowTest, PartyPickerF6OpensThePartysStatement)
{
    postFixture();
    reportwindow::registerWindows();
    masters::frmLedgerSubWindow* picker = masters::frmLedgerSubWindow::instance();
    picker->cmdREfresh_Click();
    picker->SetDisplay(true);
    picker->KeypressSearchItem("C");
    ASSERT_EQ(picker->selectedLedgerId(), kCustomer);
    EXPECT_TRUE(picker->handleKey(Qt::Key_F6, Qt::NoModifier));
    picker->hide();
    frmAccDisplay* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* a = qobject_cast<frmAccDisplay*>(w)) shown = a;
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->state().ledgerID, kCustomer);
    EXPECT_EQ(shown->state().from, workDate.addMonths(-1));
    // The month before the working date: the May sale is in the opening balance.
    const int opening = rowOf(shown->state().grid, 1, "Opening Balance");
    ASSERT_GT(opening, 0) << lines(shown->state().grid).join("\n").toStdString();
    EXPECT_EQ(shown->state().grid.text(opening, 6), "800.00");
}

TEST_P(ReportWindowTest, WidthsAreSavedOnCloseUnlessTheUserResetThem)
{
    postFixture();
    const QString key = widthsKey("VarnokTest", "TrialBalance");
    const auto stored = [&] {
        return db::toText(db.scalar("SELECT valueName FROM tblSettings WHERE KeyName = ? AND SystemName = 'DESK1'", {key}));
    };
    frmAccDisplay* w = open("TrialBalance", fyStart, workDate);
    w->grid()->setColumnWidth(0, 200);
    w->close();
    EXPECT_TRUE(stored().startsWith(":3000:")) << stored().toStdString();

    w = open("TrialBalance", fyStart, workDate);
    EXPECT_EQ(w->grid()->columnWidth(0), 200);
    prompts->expect("Are you sure to restore Column width to Default", ui::Yes);
    prompts->expect("Please reopen the report to set column width to default.");
    w->askWidthReset();
    w->close();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {key})), 0);

    // What a print of the grid needs.
    w = open("TrialBalance", fyStart, workDate);
    const frmAccDisplay::PrintJob job = w->printJob();
    EXPECT_EQ(job.model, w->grid()->model());
    EXPECT_EQ(job.columnTwips.size(), w->state().grid.cols());
    EXPECT_TRUE(job.hiddenColumns.contains(3));
    EXPECT_EQ(job.caption, w->windowTitle());
}

QByteArray zipEntry(const QString& path, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z) return {};
    QByteArray out;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, int(n));
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

TEST_P(ReportWindowTest, ExportLeavesHiddenRowsOutAndWritesNumbersAsNumbers)
{
    postFixture();
    frmAccDisplay* w = open("TrialBalance", fyStart.addDays(-1), workDate);
    ReportGrid& g = w->state().grid;
    const int cash = rowOf(g, 0, "CASH");
    const int customer = rowOf(g, 0, "CUSTOMER");
    g.setRowHeight(customer, 0);
    w->applyState();
    const QString path = tmp->filePath("tb.xlsx");
    ASSERT_TRUE(mdlControlManager::WriteGridWorkbook(w->grid(), "My Company", w->windowTitle(), path));
    xlsx::Reader r;
    ASSERT_TRUE(r.open(path));
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(1, 1), "My Company");
    EXPECT_TRUE(r.mergedRanges().contains(QRect(QPoint(1, 1), QPoint(8, 1))));
    EXPECT_TRUE(r.mergedRanges().contains(QRect(QPoint(1, 2), QPoint(8, 2))));
    EXPECT_EQ(r.text(4, 1), "Particulars");
    EXPECT_EQ(r.text(cash + 4, 1), "CASH");
    EXPECT_EQ(r.value(cash + 4, 2).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.value(cash + 4, 2).toDouble(), 1300);
    EXPECT_TRUE(r.isEmpty(customer + 4, 1));
    EXPECT_TRUE(r.isEmpty(cash + 4, 4));     // a hidden column
    const QByteArray styles = zipEntry(path, "xl/styles.xml");
    EXPECT_TRUE(styles.contains("<sz val=\"15\"/>")) << styles.left(400).constData();
    EXPECT_TRUE(styles.contains("<b/>"));
}

TEST_P(ReportWindowTest, PrintPlainPrintsTheGridWithItsTotalRow)
{
    postFixture();
    frmAccDisplay* w = open("TrialBalance", fyStart.addDays(-1), workDate);
    // A total row as the report window's sums mark it (row data 100).
    ReportGrid& g = w->state().grid;
    const int total = g.addRow(), col = 0;
    g.setText(total, 0, "Total:");
    g.setText(total, 1, "4321.50");
    g.setRowData(total, 100);
    w->toolbarClick("PrintPlain");
    printing::report::ReportWindow* r = printing::report::openReportWindow("rptVerticalprint");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isVisible());
    EXPECT_EQ(r->document().design().control("lblHeading")->caption, w->windowTitle());
    if (testreport::havePdfToText()) {
        const QString text = testreport::pdfPages(r->document(), tmp->path()).join("\f");
        EXPECT_TRUE(text.contains("CASH"));
        EXPECT_FALSE(testreport::lineWith(text, {g.text(total, col).trimmed(), g.text(total, col + 1).trimmed()}).isEmpty())
            << text.toStdString();
    }
    r->close();
}

// The Group - Ledger report of the accounts report selector names the groups
// it shows in its caption.
TEST_P(ReportWindowTest, GroupLedgerCaptionNamesTheGroup)
{
    reportwindow::registerWindows();
    postFixture();
    QPointer<frmAccountsReport> w = new frmAccountsReport;
    w->selectNode("Group - Ledger");
    auto* list = w->findChild<QListWidget*>("lstSelect");
    ASSERT_TRUE(list);
    const auto found = list->findItems("CUSTOMER", Qt::MatchFixedString);
    ASSERT_FALSE(found.isEmpty());
    found.first()->setCheckState(Qt::Checked);
    w->cmdShow_Click();
    ASSERT_TRUE(w->lastReport());
    EXPECT_TRUE(w->lastReport()->state().caption.startsWith("LEDGER BALANCE OF LEDGERS UNDER GROUP :CUSTOMER   "))
        << w->lastReport()->state().caption.toStdString();
    delete w.data();
}

// The report's From and To take dates typed as digits, as the document
// windows' date boxes do.
TEST_P(ReportWindowTest, FromAndToTakeTypedDates)
{
    frmAccDisplay* w = open("TrialBalance", fyStart, workDate);
    ASSERT_TRUE(uitest::activate(w));
    struct Case { const char* box; const char* typed; QDate expected; };
    for (const Case& c : {Case{"dtpFrom", "01042025", QDate(2025, 4, 1)}, Case{"DtpTo", "31/3/26", QDate(2026, 3, 31)}}) {
        SCOPED_TRACE(c.box);
        auto* box = w->findChild<QDateEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClicks(box, c.typed);
        EXPECT_EQ(box->date(), c.expected);
    }
}

// The balance sheet, drawn as on a date, opens with the focus on that date;
// the trial balance with the focus in its rows.
TEST_P(ReportWindowTest, TheBalanceSheetOpensOnItsDate)
{
    frmAccDisplay* bs = open("BalanceSheet", fyStart, workDate);
    bs->resize(1000, 600);   // as the main area shows it: the whole toolbar in sight
    ASSERT_TRUE(uitest::activate(bs));
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), bs->findChild<QDateEdit*>("DtpTo"))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string());
    frmAccDisplay* tb = open("TrialBalance", fyStart, workDate);
    ASSERT_TRUE(uitest::activate(tb));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), tb->grid());
    delete bs;
    delete tb;
}

// Ledger > Show of the accounts report selector: the statement's rows are in
// the view as the window opens, without Refresh.
TEST_P(ReportWindowTest, AccountsReportShowsTheLedgerRowsAtOnce)
{
    reportwindow::registerWindows();
    postFixture();
    QPointer<frmAccountsReport> w = new frmAccountsReport;
    w->selectNode("Ledger");
    w->nameBox()->setCurrentIndex(w->nameBox()->findText("C"));
    w->findChild<QDateEdit*>("dtpFrom")->setDate(fyStart);
    w->cmdShow_Click();
    frmAccDisplay* report = w->lastReport();
    ASSERT_TRUE(report);
    const ReportGrid& g = report->state().grid;
    const int sale = rowOf(g, 1, "To Sales");
    ASSERT_GT(sale, 0) << lines(g).join("\n").toStdString();
    QTableView* view = report->grid();
    EXPECT_EQ(view->verticalHeader()->count(), g.rowCount());
    EXPECT_EQ(view->horizontalHeader()->count(), g.columnCount());
    EXPECT_EQ(view->model()->index(sale - 1, 1).data().toString().trimmed(), "To Sales");
    // The report window's focus is its grid.
    EXPECT_EQ(report->focusProxy(), view);
    delete w.data();
}

// Letters typed in the tree go into the name box; the tree moves by arrows.
TEST_P(ReportWindowTest, LettersTypedInTheTreeGoIntoTheNameBox)
{
    reportwindow::registerWindows();
    addLedger(300, "CHEMIST HOUSE", "CUSTOMER", 10);
    QPointer<frmAccountsReport> w = new frmAccountsReport;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QTreeWidget* tree = w->tree();
    struct Case { const char* node; const char* typed; const char* nameBox; };
    for (const Case& c : {Case{"Ledger", "CHE", "CHEMIST HOUSE"}, Case{"Customer Wise", "che", "CHEMIST HOUSE"},
                          Case{"Group - Ledger", "CHE", nullptr}, Case{"MonthlySummary", "S", nullptr}}) {
        SCOPED_TRACE(c.node);
        w->selectNode(c.node);
        tree->setFocus();
        QApplication::processEvents();
        // The keys go where the focus is, as the keyboard sends them.
        for (const char* ch = c.typed; *ch; ++ch) QTest::keyClick(QApplication::focusWidget(), *ch);
        EXPECT_EQ(w->currentKey(), c.node);
        if (c.nameBox) {
            EXPECT_EQ(w->nameBox()->currentText(), c.nameBox);
            EXPECT_TRUE(w->nameBox()->isAncestorOf(QApplication::focusWidget()) ||
                        QApplication::focusWidget() == w->nameBox());
        } else {
            EXPECT_EQ(QApplication::focusWidget(), tree);
        }
    }
    w->selectNode("Ledger");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(w->currentKey(), "DebtorsList");
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(w->currentKey(), "Ledger");
    delete w.data();
}

// Every toolbar button has a key, named in its tip; the keys run the button
// from the grid, and the buttons take the focus by Tab.
TEST_P(ReportWindowTest, ToolbarButtonsHaveKeysAndTakeTheFocus)
{
    postFixture();
    shell::WindowRequest req;
    req.statement = "FillLedger";
    req.refId = kCustomer;
    req.caption = "C";
    req.fromDate = fyStart;
    req.toDate = workDate;
    auto* w = new frmAccDisplay;
    w->LoadWindow(req);
    struct Case { const char* button; QKeySequence key; const char* tip; };
    for (const Case& c : {Case{"DayBook", QKeySequence(Qt::Key_F5), "DayBook [F5]"},
                          Case{"Print", QKeySequence(Qt::Key_F6), "Print [F6]"},
                          Case{"Detail", QKeySequence(Qt::Key_F7), "Detail [F7]"},
                          Case{"Refresh", QKeySequence(Qt::Key_F8), "Refresh [F8]"},
                          Case{"PrintPlain", QKeySequence(Qt::SHIFT | Qt::Key_F6), "PrintPlain [Shift+F6]"},
                          Case{"Excel", QKeySequence(Qt::CTRL | Qt::Key_E), "Excel [Ctrl+E]"}}) {
        SCOPED_TRACE(c.button);
        auto* a = w->findChild<QAction*>(c.button);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->shortcut(), c.key);
        EXPECT_EQ(a->toolTip(), c.tip);
        EXPECT_FALSE(a->icon().isNull());
        QWidget* b = w->findChild<QToolBar*>("tlbMain")->widgetForAction(a);
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->focusPolicy() & Qt::TabFocus);
    }
    // F8 on the grid runs the statement again with the pickers' dates.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->findChild<QDateEdit*>("dtpFrom")->setDate(fyStart.addDays(-1));
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_F8);
    EXPECT_EQ(w->state().from, fyStart.addDays(-1));
    // F7 turns the statement to its other form.
    QTest::keyClick(w->grid(), Qt::Key_F7);
    EXPECT_EQ(w->findChild<QAction*>("Detail")->text(), "Condensed");
    // Tab leaves the grid for the toolbar.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Tab);
    EXPECT_TRUE(qobject_cast<QToolButton*>(QApplication::focusWidget()))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
}

// To before From: the accounts report selector and the report window's
// Refresh refuse, naming both dates, and the focus stays where the user was;
// a report that runs gives the keys back to the list of reports when it closes.
TEST_P(ReportWindowTest, ToBeforeFromIsRefusedAndAClosedReportGivesTheListTheFocus)
{
    reportwindow::registerWindows();
    postFixture();
    QPointer<frmAccountsReport> w = new frmAccountsReport;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->selectNode("Ledger");
    w->nameBox()->setCurrentIndex(w->nameBox()->findText("C"));
    auto* from = w->findChild<QDateEdit*>("dtpFrom");
    auto* to = w->findChild<QDateEdit*>("dtpTo");
    from->setDate(QDate(2026, 4, 1));
    to->setDate(QDate(2020, 12, 16));
    to->setFocus();
    QApplication::processEvents();
    w->cmdShow_Click();
    EXPECT_FALSE(w->lastReport());
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_EQ(prompts->last(), "The To date 16-Dec-2020 is before the From date 01-Apr-2026. Please correct the dates.");
    EXPECT_EQ(QApplication::focusWidget(), to);
    // An outstanding statement as on To has no From to compare.
    prompts->clear();
    w->selectNode("Customer Wise");
    w->cmdShow_Click();
    EXPECT_TRUE(w->lastReport());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    delete w->lastReport();

    // In order: the report runs; closed, it leaves the keys with the list.
    w->selectNode("Ledger");
    w->nameBox()->setCurrentIndex(w->nameBox()->findText("C"));
    from->setDate(fyStart);
    to->setDate(workDate);
    to->setFocus();
    w->cmdShow_Click();
    QPointer<frmAccDisplay> report = w->lastReport();
    ASSERT_TRUE(report);
    EXPECT_EQ(w->focusWidget(), w->tree());
    // The report's own Refresh with To before From is refused too.
    prompts->clear();
    const QString drawn = lines(report->state().grid).join("\n");
    report->findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2024, 9, 1));
    report->findChild<QDateEdit*>("DtpTo")->setDate(QDate(2024, 8, 1));
    report->toolbarClick("Refresh");
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_EQ(prompts->last(), "The To date 01-Aug-2024 is before the From date 01-Sep-2024. Please correct the dates.");
    EXPECT_EQ(lines(report->state().grid).join("\n"), drawn);
    report->close();
    QApplication::processEvents();
    w->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(w->focusWidget(), w->tree());
    delete w.data();
}

VARNOK_DB_TEST(ReportWindowTest);

} // namespace
