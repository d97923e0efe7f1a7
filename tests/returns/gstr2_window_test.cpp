// The GSTR2 Returns window as the owner uses it: from the menu, the kinds and
// tabs at opening, Show, its messages, and the workbook read back.
#include "Gstr2Fixture.h"

#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "returns/GovtWorkbook.h"
#include "returns/Register.h"
#include "returns/frmGSTR2Returns.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Drives the GSTR2 window through a real main window, with the test database behind it. SetUp
// fills an emptied window registry, builds the main window on 31 August 2024 and puts in an open
// handler that only records the address it is given. openFromMenu then finds the window by its
// object name, and the tests set a period, tick kinds, run Show and read the result from the grids
// or from the exported workbook. TearDown takes the handler, the main window and the registry away
// again before the base fixture is torn down, since they would otherwise reach into the next test.
class Gstr2WindowTest : public Gstr2Test {
protected:
    void SetUp() override
    {
        Gstr2Test::SetUp();
        // A skip raised inside the base SetUp returns only from that function, so without this
        // check the lines below would still run.
        if (IsSkipped()) return;
        shell::clearRegistry();
        returns::registerWindows();
        main = std::make_unique<frmMDIMain>(nullptr, QDate(2024, 8, 31));
        main->resize(1200, 800);
        main->show();
        ui::setOpenHandler([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The recording handler captures this fixture, so it has to be replaced before the fixture
        // is destroyed.
        ui::setOpenHandler({});
        main.reset();
        QApplication::processEvents();
        shell::clearRegistry();
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        Gstr2Test::TearDown();
    }

    // The main window owns the window returned, so the pointer is dead once main is reset. It is
    // null when no child has that name, which is why callers assert on it first.
    returns::frmGSTR2Returns* openFromMenu()
    {
        main->runMenuCommand("mnuGSTR2Returns");
        QApplication::processEvents();
        return main->findChild<returns::frmGSTR2Returns*>("frmGSTR2Returns");
    }
    // Counts the model's data rows; the headings are header data and are not included.
    static int rows(returns::frmGSTR2Returns* w, const char* grid) { return w->grid(grid)->model()->rowCount(); }
    static QString front(returns::frmGSTR2Returns* w)
    {
        return w->findChild<QTabWidget*>("sstMain")->currentWidget()->objectName();
    }

    std::unique_ptr<frmMDIMain> main;
    QStringList opened;
};

// One window is carried through three Shows, and the order matters: the first fills the grids, and
// the two refused ones are then checked against the counts it left.
TEST_P(Gstr2WindowTest, FromTheMenuShowAndMessages)
{
    fillMonth();
    returns::frmGSTR2Returns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "GSTR2 Returns");
    auto* kinds = w->findChild<QListWidget*>("cboVchtype");
    // All six kinds are offered, but only Purchase starts ticked, so the first Show below runs on
    // purchases alone.
    QStringList offered, ticked;
    for (int i = 0; i < kinds->count(); ++i) {
        offered << kinds->item(i)->text();
        if (kinds->item(i)->checkState() == Qt::Checked) ticked << kinds->item(i)->text();
    }
    EXPECT_EQ(offered, QStringList({"Purchase", "Purchase Return", "Receipt", "Payment", "Journal", "Contra"}));
    EXPECT_EQ(ticked, QStringList({"Purchase"}));
    auto* tabs = w->findChild<QTabWidget*>("sstMain");
    EXPECT_EQ(tabs->count(), 12);
    EXPECT_EQ(front(w), "msgitcr");

    w->setPeriod(from, to);
    auto* show = w->findChild<QPushButton*>("cmdShowb2b");
    show->setFocus();
    // Space on the focused button goes through the button's own click, while the later Shows call
    // cmdShow_Click directly.
    QTest::keyClick(show, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(rows(w, "msgb2b"), 2);
    EXPECT_EQ(rows(w, "msgb2bur"), 3);
    EXPECT_EQ(rows(w, "msgimpg"), 1);
    EXPECT_EQ(rows(w, "msgcdnr"), 0);
    EXPECT_EQ(front(w), "msgmaster");
    EXPECT_EQ(w->grid("msgb2bur")->model()->headerData(0, Qt::Horizontal).toString(), "Supplier Name");
    EXPECT_EQ(prompts->texts(), QStringList());
    // Choosing the menu entry a second time leads back to the window already open.
    EXPECT_EQ(openFromMenu(), w);

    // Nothing ticked: the message, the grids as they were.
    w->setTickedKinds({});
    w->cmdShow_Click();
    EXPECT_EQ(prompts->last(), "Please choose atleast one voucher type to Show report");
    EXPECT_EQ(rows(w, "msgb2b"), 2);

    // A failing section: its error, and every grid keeps the last Show.
    w->setTickedKinds({"Purchase", "Journal"});
    // Renaming the column makes SQL that names HSNCODE fail when it runs, while the stored rows
    // stay as they are.
    db.exec("ALTER TABLE tblItemMaster RENAME COLUMN HSNCODE TO HSNCODE2");
    w->cmdShow_Click();
    EXPECT_FALSE(prompts->last().isEmpty());
    EXPECT_EQ(rows(w, "msgb2b"), 2);
    EXPECT_EQ(rows(w, "msgb2bur"), 3);
}

TEST_P(Gstr2WindowTest, WorkbookReadBack)
{
    fillMonth();
    purchaseReturn(1, QDate(2024, 8, 20), gstin, "GSTR1 B2B", {5, 50, 1}, "2024-08-05");
    purchaseReturn(2, QDate(2024, 8, 21), QString(""), "GSTR1 B2CS", {5, 50, 1}, "2024-08-06");
    returns::frmGSTR2Returns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->setPeriod(from, to);
    w->setTickedKinds({"Purchase", "Purchase Return", "Journal"});
    w->cmdShow_Click();
    // The path returned is used three times: for the name, which carries the period as
    // 20240801_20240831, for the recorded address, and for reading the file back.
    const QString path = w->cmdExport_Click();
    EXPECT_TRUE(path.endsWith("SQLBK/GSTR2_20240801_20240831.xlsx")) << path.toStdString();
    EXPECT_EQ(opened, QStringList({QUrl::fromLocalFile(path).toString()}));

    xlsx::Reader book;
    ASSERT_TRUE(book.open(path)) << book.errorText().toStdString();
    EXPECT_EQ(book.sheetNames(), QStringList({"b2b", "b2bur", "impg", "cdnr", "cdnur", "hsnsum"}));
    for (const QString& name : book.sheetNames()) {
        ASSERT_TRUE(book.selectSheet(name));
        const returns::Section& s = section(w->shownSections(), name);
        // Headings stand in sheet row 4. The reader counts columns from 1 and a section from 0,
        // hence c + 1.
        for (int c = 0; c < s.columnCount(); ++c) EXPECT_EQ(book.text(4, c + 1), s.columns[c].heading) << name.toStdString();
        for (int r = 0; r < s.rows.size(); ++r) {
            // Data starts in row 5, so section row 0 is sheet row 5, and sheet column 2 is cell 1
            // of the section row.
            const QVariant v = book.value(5 + r, 2);
            EXPECT_EQ(v.toString(), s.rows[r][1]) << name.toStdString();
        }
        // The row just after the last one must be empty, which catches a sheet holding more rows
        // than the window shows.
        EXPECT_TRUE(book.isEmpty(5 + int(s.rows.size()), 1)) << name.toStdString();
    }
    ASSERT_TRUE(book.selectSheet("b2bur"));
    EXPECT_EQ(book.text(5, 1), "ANIL AGENCIES");
    EXPECT_DOUBLE_EQ(book.value(5, 8).toDouble(), 100.0);
    ASSERT_TRUE(book.selectSheet("hsnsum"));
    EXPECT_TRUE(book.isEmpty(5, 1));   // the voucher lines without an HSN code come first
    // An HSN code has to stay text although it looks like a number; as a number it would lose any
    // leading zero.
    EXPECT_EQ(book.value(6, 1).typeId(), QMetaType::QString);
    EXPECT_EQ(book.value(6, 1).toString(), "3004");

    // The sheet in front alone.
    w->findChild<QCheckBox*>("chkkExportSelected")->setChecked(true);
    // Tab indexes count from 0, so 3 is the fourth tab. With the box ticked, the tab in front
    // decides which sheet is written.
    w->findChild<QTabWidget*>("sstMain")->setCurrentIndex(3);
    ASSERT_EQ(front(w), "msgimpg");
    ASSERT_FALSE(w->cmdExport_Click().isEmpty());
    xlsx::Reader again;
    // The period has not changed, so the second export has the same file name and the first path
    // now holds the new workbook.
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.sheetNames(), QStringList({"impg"}));
}

VARNOK_DB_TEST(Gstr2WindowTest);
