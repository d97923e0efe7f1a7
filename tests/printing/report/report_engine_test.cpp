// The printed report engine: the common set-up (margins, company header, logo,
// format tags), the banded layout with group sums, page numbers, and the
// preview window.

#include "core/Globals.h"
#include "core/mdlMain.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportWindow.h"
#include "printing/report/ReportTestHelpers.h"
#include "support/DbTest.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace printing::report;

// Tests the report engine from design set-up to preview window against a test database. Some tests
// call InitDataReport on a loaded or parsed design and inspect its controls; others send a
// ReportRequest through prepareReport or openReport, which load the rows as well. The stock tests
// share stockFixture, which fills the tables, and stockValueRequest, which describes the query, so
// the fixture has to run before the request is used for its figures. Preview windows outlive the
// calls that open them and are removed after each test.
class ReportEngineTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be tested here
        // before going on.
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road, Kochi";
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0";
    }
    void TearDown() override
    {
        // Windows left open would be found again by openReportWindow in the next test. They go
        // before the base class tears down its own state. The list is a copy, so deleting while
        // looping does not disturb it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<ReportWindow*>(w)) delete w;
        DbTest::TearDown();
    }

    // Item A: batches 10 x 5.00 and 2 x 6.00; item B: 1 x 3.00.
    void stockFixture()
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, PRate) VALUES (1, 'A', 'Amoxy 250', 5), "
                "(2, 'B', 'Bcomplex', 3)");
        // PvalueIN is the value of the whole batch, not of one unit: 50 for 10 pieces gives the
        // cost 5.00, and 12 for 2 gives 6.00. The bound dates alternate between voucher date and
        // expiry for each row.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, QtyOut, "
                "PvalueIN) VALUES (1, ?, 'Purchase', 1, 1, 'A1', ?, 10, 0, 50), (2, ?, 'Purchase', 1, 1, 'A2', ?, 2, 0, 12), "
                "(3, ?, 'Purchase', 2, 2, 'B1', ?, 1, 0, 3)",
                {QDate(2026, 1, 5), QDate(2027, 1, 1), QDate(2026, 1, 5), QDate(2027, 2, 1), QDate(2026, 1, 6),
                 QDate(2027, 3, 1)});
    }

    // The request the stock selector makes for its stock value kinds.
    ReportRequest stockValueRequest() const
    {
        ReportRequest r;
        r.design = "rptStockValue";
        r.command = "DeStock.cmdStockValue";
        // DISTINCT matters because the join yields item A once per batch; without it the item and
        // its group would appear twice and the report total would count its batches twice.
        r.sql = "SELECT DISTINCT i.ItemID, i.ItemName FROM tblItemMaster i JOIN tblStockHistory h ON h.ItemID = i.ItemID "
                "ORDER BY i.ItemName";
        ChildQuery c;
        c.name = "cmdstockValueChild";
        // Grouped by batch, so each child row is one printed line. The rate is total value divided
        // by quantity received, which needs a nonzero QtyIN in each group.
        c.sql = "SELECT ItemID, Batch, Expiry, SUM(QtyIN - QtyOut) AS QTY, SUM(PvalueIN) / SUM(QtyIN) AS PRate, "
                "SUM(PvalueIN) AS Value FROM tblStockHistory GROUP BY ItemID, Batch, Expiry ORDER BY Batch";
        // Parent and child columns pair up by position; child rows are attached to the item with
        // the same ItemID.
        c.parentColumns = {"ItemID"};
        c.childColumns = {"ItemID"};
        r.children << c;
        r.controls << ControlSetting{1, "lblHeading", QString("Stock Value as on 15-Dec-2026"), {}, {}};
        return r;
    }
};

TEST_P(ReportEngineTest, MarginsComeFromTheCompanySettings)
{
    // The absent case must stay first, since a value stored by a later round remains for those
    // after it. No setting gives the default of 100, while stored text that is not a number gives
    // 0.
    struct Case { const char* stored; double left; } cases[] = {{nullptr, 100}, {"250", 250}, {"abc", 0}};
    for (const auto& c : cases) {
        if (c.stored) mdlMain::AppSetting("INTREPORT_LEFT", true, c.stored);
        // Loaded afresh each round, so a margin from the round before cannot carry over.
        auto d = loadDesign("rptStockValueItemWise");
        ASSERT_TRUE(d);
        InitDataReport(*d);
        EXPECT_DOUBLE_EQ(d->leftMargin, c.left) << (c.stored ? c.stored : "absent");
        // Only the left margin is ever stored here, so the top one keeps its default.
        EXPECT_DOUBLE_EQ(d->topMargin, 100);
    }
}

TEST_P(ReportEngineTest, CompanyHeaderLogoAndExportFormats)
{
    mdlMain::AppSetting("BLNSHOWCOMPANYNAME", true, "0");
    // Points to a file that does not exist; the logo must then end up with an empty path instead
    // of stopping the report.
    mdlMain::AppSetting("REPORTLOGOPATH", true, tmp->filePath("missing.png"));
    auto d = loadDesign("rptTaxStatement");
    ASSERT_TRUE(d);
    InitDataReport(*d);
    const ReportControl* name = d->control("lblCompanyName", 1);
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->visible);
    // Hiding the name does not stop its caption from being filled.
    EXPECT_EQ(name->caption, "Sree Medicals");
    // The address caption carries a trailing line break, which an exact comparison has to include.
    EXPECT_EQ(d->control("lblAddress", 1)->caption, "MG Road, Kochi\r\n");
    EXPECT_TRUE(d->control("ImgLogo", 1)->picturePath.isEmpty());
    EXPECT_EQ(d->exportFormats, (QStringList{"Excel [*.xlsx]", "OpenDocument [*.odt]", "PDF [*.pdf]"}));

    // The report still opens without its logo.
    ReportRequest r;
    r.design = "rptTaxStatement";
    // Both queries select constants, so no tables need filling. The value 18 in GSTPER on each
    // side links the child row to its parent.
    r.sql = "SELECT 18 AS GSTPER, 'No' AS TaxOnMrp";
    ChildQuery c{"cmdTaxStatement1", "SELECT 18 AS GSTPER, 'Paracetamol' AS ItemName, 'P1' AS ItemCode, 2 AS Qty, "
                                     "100.0 AS Amount, 18.0 AS TaxAmount, 118.0 AS BillAmount, 18 AS TaxPer",
                 {}, {"GSTPER"}, {"GSTPER"}, {}};
    r.children << c;
    QString error;
    EXPECT_TRUE(prepareReport(db, r, &error)) << error.toStdString();
}

TEST_P(ReportEngineTest, FormatTagsAndFunctionAlignment)
{
    // A design in miniature: two format tags, two ordinary formats, and a function and a text that
    // both ask for left alignment.
    const QByteArray json = R"({"name":"t","sections":[
        {"kind":"ReportHeader","height":0},
        {"kind":"Detail","height":240,"controls":[
            {"name":"a","type":"text","field":"x","format":"GNokAmt","w":1000},
            {"name":"b","type":"text","field":"x","format":"0.00","w":1000},
            {"name":"c","type":"text","field":"x","format":"dd-mmm-yy","w":1000}]},
        {"kind":"ReportFooter","height":240,"controls":[
            {"name":"f","type":"function","field":"x","align":"left","format":"nokqty","w":1000},
            {"name":"g","type":"text","field":"x","align":"left","w":1000}]}]})";
    auto d = parseDesign(json);
    ASSERT_TRUE(d);
    InitDataReport(*d);
    // Tags are replaced by the company formats, the amount one here and the quantity one for
    // "nokqty" below; formats that are not tags pass through unchanged.
    EXPECT_EQ(d->control("a")->format, "#0.00");
    EXPECT_EQ(d->control("b")->format, "0.00");
    EXPECT_EQ(d->control("c")->format, "dd-mmm-yy");
    EXPECT_EQ(d->control("f")->format, "#0");
    // A function is set to alignment 1 even though the design says left; the text control beside
    // it keeps 0.
    EXPECT_EQ(d->control("f")->align, 1);
    EXPECT_EQ(d->control("g")->align, 0);

    RowSet rows = loadRows(db, "SELECT 1234.5 AS x", {}, {});
    ReportDocument doc(*d, rows);
    // The report header has no height, and the check relies on the first band of the page being
    // the one with the detail row.
    const Band& band = doc.layout().page(0).bands.front();
    // 1234.5 under "#0.00" gains a second decimal and no thousands separator.
    EXPECT_EQ(doc.layout().controlText(*doc.design().control("a"), band, 0), "1234.50");
}

TEST_P(ReportEngineTest, StockValueGroupsAndTotalsEqualTheSqlSums)
{
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    stockFixture();
    QString error;
    auto doc = prepareReport(db, stockValueRequest(), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const QStringList pages = testreport::pdfPages(*doc, tmp->path());
    // Stops the test here if the count differs, because the next line takes the first page.
    ASSERT_EQ(pages.size(), 1);
    const QString& p = pages[0];
    EXPECT_TRUE(p.contains("Sree Medicals"));
    EXPECT_TRUE(p.contains("Stock Value as on 15-Dec-2026"));
    EXPECT_TRUE(p.contains("Page 1 of 1"));
    for (const char* cap : {"ItemCode", "Batch", "Expiry", "Qty", "Cost", "Value"}) EXPECT_TRUE(p.contains(cap)) << cap;
    EXPECT_TRUE(p.contains("Amoxy 250"));
    EXPECT_FALSE(testreport::lineWith(p, {"A1", "01-Jan-2027", "10", "5.00", "50.00"}).isEmpty()) << p.toStdString();
    EXPECT_FALSE(testreport::lineWith(p, {"A2", "2", "6.00", "12.00"}).isEmpty());
    // Group footers: item A 12 / 62.00, item B 1 / 3.00.
    EXPECT_FALSE(testreport::lineWith(p, {"12", "11.00", "62.00"}).isEmpty()) << p.toStdString();
    EXPECT_FALSE(testreport::lineWith(p, {"1", "3.00", "3.00"}).isEmpty());
    const QString total = testreport::lineWith(p, {"Total :"});
    ASSERT_FALSE(total.isEmpty()) << p.toStdString();
    // The expected totals are asked of the table directly, independent of the report's own
    // grouping: 10 + 2 + 1 = 13 pieces and 50 + 12 + 3 = 65.00.
    const double qty = db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory").toDouble();
    const double value = db.scalar("SELECT SUM(PvalueIN) FROM tblStockHistory").toDouble();
    EXPECT_TRUE(total.contains(QString::number(qty, 'f', 0))) << total.toStdString();
    EXPECT_TRUE(total.contains(QString::number(value, 'f', 2))) << total.toStdString();
    EXPECT_TRUE(total.contains("65.00"));
}

TEST_P(ReportEngineTest, PreviewWindowPagesAndOneInstancePerDesign)
{
    stockFixture();
    QString error;
    ASSERT_TRUE(openReport(db, stockValueRequest(), &error)) << error.toStdString();
    // A QPointer turns null when its window is destroyed, which is how the replacement is noticed
    // below.
    QPointer<ReportWindow> first = openReportWindow("rptStockValue");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Stock Value report");
    EXPECT_EQ(first->findChild<QLabel*>("lblPage")->text(), "Page 1 of 1");
    for (const QPushButton* b : first->findChildren<QPushButton*>())
        EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString() << " has a picture";
    EXPECT_EQ(first->findChild<QPushButton*>("cmdFirst")->toolTip(), "First page");
    ASSERT_TRUE(openReport(db, stockValueRequest(), &error));
    QApplication::processEvents();
    ReportWindow* second = openReportWindow("rptStockValue");
    EXPECT_NE(second, first.data());
    // processEvents alone may leave objects given to deleteLater alive; qWait also handles
    // deferred deletes, so the first window can really be gone before the check.
    QTest::qWait(0);
    EXPECT_TRUE(first.isNull()) << "a second request replaces the first window";
    second->setZoom(1.5);
    // Escape may destroy the window, after which the plain pointer must not be used. The check
    // accepts either outcome, destroyed or merely hidden.
    QPointer<ReportWindow> guard = second;
    QTest::keyClick(second, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(guard.isNull() || !guard->isVisible());
}

TEST_P(ReportEngineTest, DataThatFailToLoadOpenNoWindow)
{
    ReportRequest r = stockValueRequest();
    // The design and its children stay valid, so the failure comes from the main query alone.
    r.sql = "SELECT NoSuchColumn FROM tblItemMaster";
    QString error;
    EXPECT_FALSE(openReport(db, r, &error));
    EXPECT_FALSE(error.isEmpty());
    // Loading must fail before a window is made; an empty preview would count as a failure here.
    EXPECT_EQ(openReportWindow("rptStockValue"), nullptr);
    r.design = "rptNoSuchDesign";
    EXPECT_FALSE(openReport(db, r, &error));
    // The whole message is compared, so the earlier query error in the same string must have been
    // replaced, not added to.
    EXPECT_EQ(error, "The printed report rptNoSuchDesign is not available.");
}

VARNOK_DB_TEST(ReportEngineTest);
