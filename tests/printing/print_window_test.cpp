// The print window and the print flows of the bill windows: auto print to a
// PDF file, confirmation, the purchase question, the text-printer stub and
// dragging a layout object on the page.

#include "core/Globals.h"
#include "printing/BillFillers.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/PageView.h"
#include "printing/frmPreviewAdvanced.h"
#include "printing/frmWindowsPrint.h"
#include "support/DbTest.h"

#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

using namespace printing;

namespace {
QString pdfText(const QString& path)
{
    // The "-" argument makes pdftotext write to its standard output, which is read once the
    // process ends. If it can't be started or prints nothing, the result is an empty string and
    // the text checks fail.
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class PrintWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base class only ends the base SetUp, so it has to be checked here before
        // the database is used.
        if (IsSkipped()) return;
        gLogin().gCompanyName = "Sree Medicals";
        gLogin().gCompanyAddress = "MG Road";
        gSettings().gItemNameLength = 43;
        // Both items must be in the table before the print record is filled: the bill lines carry
        // only item ids, yet the tests look for the item names in the printed text.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit) VALUES (?, 'P1', 'Paracetamol 500', '10s')",
                {QVariant(qint64(9001))});
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Unit) VALUES (?, 'C1', 'Cetirizine 10', '10s')",
                {QVariant(qint64(9002))});
        SalesBillData b;
        b.caption = "Sales";
        b.modeOfPayment = "Cash";
        b.billDate = QDate(2026, 12, 14);
        b.vchNo = "4711";
        b.partyName = "Ravi Medicals";
        // The total matches the two lines: 3 x 50 = 150 plus 1 x 171.50 gives 321.50.
        b.billAmount = 321.5;
        SalesBillLine l;
        l.slNo = 1;
        l.itemId = 9001;
        l.qty = 3;
        l.rate = 50;
        l.netAmount = 150;
        SalesBillLine m = l;
        m.slNo = 2;
        m.itemId = 9002;
        m.qty = 1;
        m.rate = 171.5;
        m.netAmount = 171.5;
        b.lines = {l, m};
        // The record filled here is the global one. The tests pass no bill to the print calls,
        // only a scheme name and options.
        FillSalesPrintRecord(db, b, false, gBillPrint());
    }
    void TearDown() override
    {
        // The print window outlives the call that opened it, so it is closed here, before the base
        // class takes its own set-up down, and no test starts with the window of another.
        closeGraphicPrintWindow();
        DbTest::TearDown();
    }
};

TEST_P(PrintWindowTest, AutoPrintWritesPdfWithTheBill)
{
    // The check reads the finished PDF through an outside program; without it the test is skipped,
    // not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "no pdftotext";
    BillPrintOptions o;
    o.autoPrint = true;
    o.printToFile = tmp->filePath("bill.pdf");
    EXPECT_EQ(PrintBillGraphic("INVOICE-DEFAULT-Sales", o), nullptr);
    EXPECT_EQ(graphicPrintWindow(), nullptr) << "closed without Preview";
    ASSERT_TRUE(QFileInfo::exists(o.printToFile));
    const QString text = pdfText(o.printToFile);
    for (const char* s : {"4711", "Ravi Medicals", "Paracetamol 500", "Cetirizine 10", "150.00",
                          "171.50", "321.50", "Sree Medicals"})
        EXPECT_TRUE(text.contains(s)) << s << "\n" << text.toStdString();

    // With the confirmation answered No nothing is printed; Preview keeps the window.
    o.printToFile = tmp->filePath("no.pdf");
    o.confirm = true;
    o.preview = true;
    // The answer is queued before the call because the question comes up while PrintBillGraphic is
    // running.
    prompts->expect("Do you want to Print", ui::No);
    frmWindowsPrint* w = PrintBillGraphic("INVOICE-DEFAULT-Sales", o);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(QFileInfo::exists(o.printToFile));
    EXPECT_FALSE(w->designPaneOpen());
    // The bill is laid out even though the print was refused: its two lines make one page in the
    // window.
    EXPECT_EQ(w->printer().pageCount(), 1);
}

TEST_P(PrintWindowTest, PurchaseAsksAndTextSchemesGoToTheTextPrinter)
{
    QWidget caller;
    BillPrintOptions o;
    o.printToFile = tmp->filePath("p.pdf");
    prompts->expect("Do you want to Print", ui::No);
    frmWindowsPrint* w = PrintPurchaseGraphic("Purchase", o, &caller);
    ASSERT_NE(w, nullptr);
    // The calling window must be usable again when the call returns, also after the answer No.
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_FALSE(QFileInfo::exists(o.printToFile));
    // The purchase flow puts its own prefix before the scheme name it was given.
    EXPECT_EQ(w->printer().scheme.printFileName(), "WINDOWSPRINTPURCHASE-Purchase");

    // PrintDesigner and RETAIL-WINDOWS are both asked with 0 and get opposite answers, so the
    // number alone does not decide.
    EXPECT_TRUE(usesTextPrinter("PrintDesigner", 0));
    EXPECT_TRUE(usesTextPrinter("RETAIL-FAST", 1));
    EXPECT_FALSE(usesTextPrinter("RETAIL-WINDOWS", 0));
    // A text scheme opens the text printer on its print name (nothing printed
    // without Auto Print; the window closes without Preview).
    o.preview = true;
    frmPreviewAdvanced* text = PrintBillText("RETAIL-FAST-Sales", o);
    ASSERT_NE(text, nullptr);
    // Only the end of the file name is compared, as a prefix comes before the scheme name.
    EXPECT_TRUE(text->MStrPRINTSCHEME.endsWith("_RETAIL-FAST-Sales.txt"));
    EXPECT_FALSE(prompts->wasShown("This window is not available in this version."));
    closeTextPrintWindow();
}

TEST_P(PrintWindowTest, DraggingTheBoxOnThePageMovesTheObject)
{
    frmWindowsPrint* w = openGraphicPrintWindow();
    w->loadPrintTemplate("RETAIL-WINDOWS-Sales");
    w->show();
    w->cmdApply_Click();
    const int n = nodeNumber("PartyName");
    w->selectNode(n);
    PageView* page = w->pageView();
    ASSERT_TRUE(page->boxVisible());
    // The box is held in twips, 1440 to the inch, while mouse events use pixels; dividing by this
    // factor turns one into the other.
    const double k = page->twipsPerPixel();
    const QRectF box = page->box();
    // Grabbed 0.5" right of its left edge and 0.1" below its top, dropped at (3", 3.85").
    const QPointF grab((box.left() + 0.5 * 1440) / k, (box.top() + 0.1 * 1440) / k);
    const QPointF drop(3 * 1440 / k, 3.85 * 1440 / k);
    // The events are built by hand and delivered at once by sendEvent, so each step is handled
    // before the next. A move has no button of its own, but the left one must be among those held
    // down for it to count as a drag.
    auto send = [&](QEvent::Type t, const QPointF& at, Qt::MouseButton b, Qt::MouseButtons bs) {
        QMouseEvent e(t, at, page->mapToGlobal(at), b, bs, Qt::NoModifier);
        QApplication::sendEvent(page, &e);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, drop, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, drop, Qt::LeftButton, Qt::NoButton);
    const NodeRecord r = w->printer().scheme.recordOf(n);
    // The object keeps its offset from the pointer: 3 - 0.5 = 2.5 across and 3.85 - 0.1 = 3.75
    // down. The comparison allows only a few units in the last place, so the record must hold
    // clean decimals, not pixel remainders.
    EXPECT_DOUBLE_EQ(r.left, 2.5);
    EXPECT_DOUBLE_EQ(r.top, 3.75);
}

VARNOK_DB_TEST(PrintWindowTest);
