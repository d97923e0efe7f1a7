// The physical-stock window prints a stored count: Print (F6) opens its
// printout headed "Physical Stock" with the voucher's lines; a count not yet
// saved has nothing to print.
#include "StockFixture.h"

#include "core/shell/WindowRegistry.h"
#include "printing/report/ReportRequest.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportWindow.h"
#include "stock/Register.h"
#include "stock/frmRackStock.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

#include "ui/UiHelpers.h"

using namespace stock;

namespace {

// Drives the real physical-stock window, made by the registered window factory, through a new
// count, its save and its reopening by id, and then reads the printout that opens. The printout is
// found by its report name, so one left open would be mistaken for a new one; it is therefore
// closed before each check and at the end. Windows opened by a test are kept in a list and deleted
// before the base fixture is torn down. The admin flag is global and is set back there too.
class PhysicalStockPrintTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gBlnAdmin = true;
        // Must come before the first open(), which looks the window up by name and returns null if
        // it is not registered.
        stock::registerWindows();
        addItem(1, "PA1");
        db.exec("UPDATE tblItemMaster SET Rack = 'R1'");
        addBatch(1, 1, "X1", 12);
    }
    void TearDown() override
    {
        // A QPointer turns null when its window is already gone, and deleting null does nothing.
        for (QPointer<QWidget> w : windows) delete w.data();
        closeReport();
        gLogin().gBlnAdmin = false;
        StockDbTest::TearDown();
    }
    static void closeReport()
    {
        if (auto* r = printing::report::openReportWindow("rptPhysicalStock")) delete r;
    }
    // Without arguments this opens a new count; with edit and an id it reopens a stored one. A
    // null result means no factory or another window type, so callers must check it.
    frmRackStock* open(bool edit = false, qint64 id = 0)
    {
        shell::WindowRequest req;
        req.key = "PhysicalStock";
        req.vchType = "Physical Stock";
        req.editMode = edit;
        req.refId = id;
        const auto* f = shell::windowFactory("frmRackStock");
        if (!f) return nullptr;
        auto* w = qobject_cast<frmRackStock*>((*f)(req, nullptr));
        if (w) {
            // Closing would otherwise destroy the window while the test still holds a plain
            // pointer to it; the fixture deletes it instead.
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
            windows << w;
        }
        return w;
    }
    QList<QPointer<QWidget>> windows;
};
VARNOK_DB_TEST(PhysicalStockPrintTest);

TEST_P(PhysicalStockPrintTest, StoredCountPrintsByButtonAndKey)
{
    closeReport();
    frmRackStock* w = open();
    ASSERT_TRUE(w);
    auto* print = w->findChild<QPushButton*>("cmdPrint");
    ASSERT_TRUE(print);
    EXPECT_EQ(print->text(), " &Print [F6]");
    // A new count: nothing stored, nothing to print.
    EXPECT_FALSE(print->isEnabled());
    // Key events need an active window and a focused field. Without them, F6 would do nothing and
    // the check for no report would pass for the wrong reason.
    ASSERT_TRUE(uitest::activate(w));
    w->txtNarration->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w->txtNarration, Qt::Key_F6);
    EXPECT_EQ(printing::report::openReportWindow("rptPhysicalStock"), nullptr);

    w->FillRackStock("R1");
    w->typeCell(0, PColActual, "9");
    w->cmdSave_Click();
    // The window clears itself after saving, so the id is read from the database.
    const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal WHERE VchType = 'Physical Stock'"));
    ASSERT_GT(id, 0);
    EXPECT_FALSE(print->isEnabled());   // the window is ready for the next count

    // Reopened: Print and F6 open the printout of the count as stored.
    frmRackStock* r = open(true, id);
    ASSERT_TRUE(r);
    auto* print2 = r->findChild<QPushButton*>("cmdPrint");
    ASSERT_TRUE(print2->isEnabled());
    ASSERT_TRUE(uitest::activate(r));
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "F6" : "Print");
        // Without this the F6 pass could find the report opened by the button and pass without
        // printing.
        closeReport();
        if (byKey) {
            // The report opened in the first pass may have taken the activation, so the window is
            // made active again before the key is sent.
            ASSERT_TRUE(uitest::activate(r));
            r->txtNarration->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(r->txtNarration->hasFocus());
            QTest::keyClick(r->txtNarration, Qt::Key_F6);
        } else
            QTest::mouseClick(print2, Qt::LeftButton);
        auto* report = printing::report::openReportWindow("rptPhysicalStock");
        ASSERT_TRUE(report);
        EXPECT_EQ(report->document().design().control("lblHeading")->caption, "Physical Stock");
        // The data is nested: one top row for the voucher, whose first child set holds the counted
        // lines, here just X1.
        ASSERT_EQ(report->document().data().rows.size(), 1u);
        const auto& lines = report->document().data().rows[0].children;
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(lines[0].rows.size(), 1u);
        EXPECT_EQ(db::toText(lines[0].rows[0].value("Batch")), "X1");
        // The count, the stock it was counted against and their difference.
        EXPECT_DOUBLE_EQ(db::toDouble(lines[0].rows[0].value("Actual")), 9);
        EXPECT_DOUBLE_EQ(db::toDouble(lines[0].rows[0].value("QOH")), 12);
        EXPECT_DOUBLE_EQ(db::toDouble(lines[0].rows[0].value("Difference")), -3);
        EXPECT_GE(report->document().pageCount(), 1);
    }
}

} // namespace
