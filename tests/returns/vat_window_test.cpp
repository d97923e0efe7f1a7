// The VAT Form 10 window as the owner uses it: from the menu, the period, F8,
// the tax grid's keys, Save and Print.
#include "VatFixture.h"

#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "returns/Register.h"
#include "returns/VatSettings.h"
#include "returns/frmVATForm10.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

// Works the VAT Form 10 window with keys and clicks inside a real main window, and checks the
// grids, boxes, settings table and workbook that result. SetUp puts in a single known company,
// fixes the main window's date at 15 December 2024 and names the workstation, all before a test
// opens the window from the menu. Files the window asks to have opened are only recorded, so the
// print test can read them and TearDown can delete them. The prompts object takes the expected
// message before the action that raises it and confirms afterwards that it was shown.
class VatWindowTest : public VatTest {
protected:
    void SetUp() override
    {
        VatTest::SetUp();
        // A skip in the base SetUp does not end this function, and the statements below need the
        // database.
        if (IsSkipped()) return;
        // Clearing the table first leaves exactly one company, so the dealer boxes can have only
        // one source.
        db.exec("DELETE FROM tblCompanyMaster");
        // The first test reads these back: CompanyName as txtDealerName, kgst as txtTIN and cst as
        // txtCSTNo. The doubled apostrophe is SQL's way of writing one.
        db.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyName, Address, PhoneNumber, FaxNumber, kgst, cst) "
                "VALUES (1, 'MEDI HALL', 'St. Mary''s Road', '0484 222', '0484 333', '32AAACM1234A1Z5', 'CST-9')");
        shell::clearRegistry();
        returns::registerWindows();
        main = std::make_unique<frmMDIMain>(nullptr, QDate(2024, 12, 15));
        main->resize(1366, 768);
        main->show();
        // This is global login state; saved settings rows carry it as their SystemName, which the
        // Save test counts by.
        gLogin().gSystemName = "DESK1";
        ui::setOpenHandler([this](const QUrl& u) {
            // Kept as local paths, not addresses, because QFile and the workbook reader take
            // paths.
            opened << u.toLocalFile();
            return true;
        });
    }
    void TearDown() override
    {
        ui::setOpenHandler({});
        // The window goes first, while the database it works on and the files it wrote are still
        // there.
        main.reset();
        QApplication::processEvents();
        shell::clearRegistry();
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        for (const QString& p : opened) QFile::remove(p);
        VatTest::TearDown();
    }

    returns::frmVATForm10* openFromMenu()
    {
        main->runMenuCommand("mnuVATForm10");
        QApplication::processEvents();
        return main->findChild<returns::frmVATForm10*>("frmVATForm10");
    }
    // Matches on both type and object name, so a widget of another type under that name gives
    // null.
    template <class T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(name); }

    std::unique_ptr<frmMDIMain> main;
    QStringList opened;
};

TEST_P(VatWindowTest, OpensWithTheMonthAndTheCompanyAndRefreshesOnF8)
{
    sale(1, "VAT", {{kBeta, 5, 1050, 50}});
    returns::frmVATForm10* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "VAT Form 10");
    auto* dtpFrom = child<QDateEdit>(w, "dtpFrom");
    auto* dtpTo = child<QDateEdit>(w, "dtpTo");
    // The period is the whole month of the main window's date, 1 to 31 December, while txtDate
    // shows the day itself.
    EXPECT_EQ(dtpFrom->date(), QDate(2024, 12, 1));
    EXPECT_EQ(dtpTo->date(), QDate(2024, 12, 31));
    EXPECT_EQ(child<QLineEdit>(w, "txtDealerName")->text(), "MEDI HALL");
    EXPECT_EQ(child<QLineEdit>(w, "txtTIN")->text(), "32AAACM1234A1Z5");
    EXPECT_EQ(child<QLineEdit>(w, "txtCSTNo")->text(), "CST-9");
    EXPECT_EQ(child<QLineEdit>(w, "txtDate")->text(), "15-Dec-2024");
    EXPECT_EQ(child<QTabWidget>(w, "sstVATForm10")->count(), 10);
    // Nothing is computed at opening.
    auto* sales = w->grid("msgSalesDisposal");
    // Nine rows is the grid of a new form. A refresh gives at least ten, even for a period without
    // bills, so nine shows that none has run.
    EXPECT_EQ(sales->rowCount(), 9);
    EXPECT_EQ(w->grid("msgTaxPayDetails")->item(10, 1)->text(), "");

    // A reversed period is refused and nothing changes.
    dtpFrom->setDate(QDate(2025, 1, 1));
    // Set before the key press because the message comes up while F8 is being handled.
    prompts->expect("Select dates correctly. 'From' Date is greater than 'To' date.");
    QTest::keyClick(w, Qt::Key_F8);
    prompts->verifyAllShown();
    EXPECT_EQ(sales->rowCount(), 9);
    EXPECT_EQ(dtpFrom->date(), QDate(2025, 1, 1));

    dtpFrom->setDate(QDate(2024, 12, 1));
    QTest::keyClick(w, Qt::Key_F8);
    // Row 0 holds the headings and row 1 the local sales title, so the first item is in row 2. The
    // bill of 1050 includes 50 tax, which leaves 1000 taxable, and 5 % of that is the 50.00
    // checked next.
    EXPECT_EQ(sales->item(2, 1)->text(), "BETA TABS");
    EXPECT_EQ(sales->item(2, 7)->text(), "50.00");
    EXPECT_EQ(child<QLabel>(w, "txtTotalSalesTax")->text(), "50.00");
    EXPECT_EQ(w->grid("msgTaxPayDetails")->item(10, 1)->text(), "50.00");
    // Only one net box is filled at a time: output tax 50 against no credit makes 50.00 payable
    // and leaves the creditable box empty.
    EXPECT_EQ(child<QLineEdit>(w, "txtNetTaxPayable")->text(), "50.00");
    EXPECT_EQ(child<QLineEdit>(w, "txtNetTaxCreditable")->text(), "");
    EXPECT_TRUE(child<QPushButton>(w, "cmdSave")->isEnabled());
}

// The steps build on each other: typing makes Save available, the good save puts the rows in the
// table, and the failing save is then checked against those rows.
TEST_P(VatWindowTest, TaxGridTypingEnterJumpsAndSave)
{
    returns::frmVATForm10* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    auto* tabs = child<QTabWidget>(w, "sstVATForm10");
    auto* tax = w->grid("msgTaxPayDetails");
    auto* editor = child<QLineEdit>(w, "txtNavTabE");
    auto* save = child<QPushButton>(w, "cmdSave");
    // Bringing the tab to the front puts the current cell on the first amount, row 1 column 1, and
    // shows the editor over it.
    tabs->setCurrentIndex(5);
    QApplication::processEvents();
    EXPECT_EQ(tax->currentRow(), 1);
    EXPECT_EQ(tax->currentColumn(), 1);
    ASSERT_TRUE(editor->isVisible());

    // The keys go to the line edit, which passes its text on to the current cell. Row 7 is the
    // total of part E, so it follows at once, and with nothing in part F the net is 100 - 0 =
    // 100.00 creditable.
    QTest::keyClicks(editor, "100");
    EXPECT_EQ(tax->item(1, 1)->text(), "100");
    EXPECT_EQ(tax->item(7, 1)->text(), "100");
    EXPECT_EQ(child<QLineEdit>(w, "txtNetTaxCreditable")->text(), "100.00");
    EXPECT_EQ(child<QLineEdit>(w, "txtInWords")->text(), "Rupees One Hundred Only");

    tax->setCurrentCell(7, 1);
    // Enter on row 7 passes over the blank row 8 and the F heading in row 9 and lands on 10;
    // Shift+Enter takes the same jump back.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(tax->currentRow(), 10);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(tax->currentRow(), 7);
    // The last row keeps the focus on Enter; the editor stays on it.
    tax->setCurrentCell(15, 1);
    QApplication::processEvents();
    ASSERT_EQ(tax->currentRow(), 15);
    ASSERT_TRUE(editor->isVisible());
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tax->currentRow(), 15);
    EXPECT_EQ(tax->currentColumn(), 1);

    // Save: sixteen rows; Save stays off until the tax grid changes.
    child<QLineEdit>(w, "txtYear")->setText("2024-25");
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVATSettings WHERE SchemeName = '<DEFAULT>' AND "
                                  "SystemName = 'DESK1'")),
              16);

    // A save that fails: its message, Save enabled, no key changed.
    refuseLastKey();
    // Typing in the tax grid is what turns Save on again; a click on a disabled button would do
    // nothing and the refusal would never be reached.
    tax->setCurrentCell(11, 1);
    QTest::keyClicks(editor, "7");
    EXPECT_TRUE(save->isEnabled());
    child<QLineEdit>(w, "txtYear")->setText("2030-31");
    prompts->expect("settings refused");
    QTest::mouseClick(save, Qt::LeftButton);
    prompts->verifyAllShown();
    // Save stays enabled after a refusal, so the owner can try again with what was typed.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(db::toText(db.scalar("SELECT ValueName FROM tblVATSettings WHERE KeyName = 'VAT_YEAR'")), "2024-25");
}

// The grid starts with a heading row and one data row, and Enter in the last cell has to extend
// it.
TEST_P(VatWindowTest, ReverseTaxGridAddsARowAfterItsLastCell)
{
    returns::frmVATForm10* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    child<QTabWidget>(w, "sstVATForm10")->setCurrentIndex(2);
    QApplication::processEvents();
    auto* grid = w->grid("msgReverseTax");
    auto* editor = child<QLineEdit>(w, "txtNavTabB");
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 0);
    QTest::keyClicks(editor, "Goods lost");
    // Column 7 is the last of eight, so Enter has no cell to its right. The row count goes from 2
    // to 3 and the cursor moves to the start of new row 2.
    grid->setCurrentCell(1, 7);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(grid->currentColumn(), 0);
    // The typed text has to reach the form's own data, not just the widget, because the form is
    // what gets calculated and written out.
    EXPECT_EQ(w->form().reverseTax.text(1, 0), "Goods lost");
}

TEST_P(VatWindowTest, PrintOpensTheWorkbook)
{
    returns::frmVATForm10* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key_F6);
    // Asserted before front() is called below, which must not be used on an empty list.
    ASSERT_EQ(opened.size(), 1);
    xlsx::Reader r;
    ASSERT_TRUE(r.open(opened.front()));
    ASSERT_EQ(r.sheetNames().size(), 1);
    // The sheet name goes on with the time of printing, so only the part up to the date can be
    // compared.
    EXPECT_TRUE(r.sheetNames().front().startsWith("VATFORMNo.10_15-12-24_"));
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(13, 4), "MEDI HALL");
    // Print has to be available again once the workbook has been handed over.
    EXPECT_TRUE(child<QPushButton>(w, "cmdPrint")->isEnabled());
}

VARNOK_DB_TEST(VatWindowTest);
