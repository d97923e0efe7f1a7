// Categories: the push of HSN and GST rates into items, delete guards, new
// categories handed to the item master, and failed saves that add nothing.

#include "ItemFixture.h"
#include "core/Globals.h"
#include "masters/items/frmCategory.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QPushButton>
#include <QTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace masters;

namespace {

// Drives the category window the way a user would, through its named widgets and click handlers,
// and then reads the tables back to see what was stored. SetUp seeds TABLETS with three items and
// SYRUPS with one before the window is built, so a push of rates into one category can be told
// from damage to the other. Prompts are scripted with expect() ahead of the call that raises them,
// because they come up inside the save or delete. The later cases hand the window a caller's combo
// box, which must gain an entry after a good save and stay untouched after a failed one.
class CategoryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, so this one has to return by
        // itself before it touches the database or builds the window.
        if (IsSkipped()) return;
        itemtest::addCategory(db, 2, "TABLETS", "3004", 12);
        itemtest::addCategory(db, 3, "SYRUPS", "3003", 5);
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        for (int i = 1; i <= 3; ++i)
            itemtest::addItem(db, {i, QString("T%1").arg(i), QString("TAB %1").arg(i), {}, 1, 2});
        itemtest::addItem(db, {4, "S1", "SYP 1", {}, 1, 3});
        // Item 4 gets the same HSN and rate as its category SYRUPS. Later checks for 3003 and 5 on
        // this item therefore show that a save left it alone.
        db.exec("UPDATE tblItemMaster SET HSNCODE = '3003', IGSTTaxPer = 5 WHERE ItemID = 4");
        w = new frmCategory;
    }
    void TearDown() override
    {
        // The window goes before the base class tears down. If it has already been destroyed, the
        // QPointer holds null and the delete does nothing.
        delete w.data();
        DbTest::TearDown();
    }
    // The lookup goes by object name and widget type, and findChild gives null if either does not
    // match. The tests use the result unchecked, so renaming a widget in the window breaks them
    // here.
    template <typename T = QLineEdit>
    T* c(const char* name) { return w->findChild<T*>(name); }
    void find(const QString& name)
    {
        // The name goes in as typed text, not as a chosen entry, so Find() has to look it up.
        // "tablets" in small letters must still bring up TABLETS.
        c<QComboBox>("cboFind")->setEditText(name);
        w->Find();
    }
    QPointer<frmCategory> w;
};

TEST_P(CategoryTest, EditPushesRatesIntoItsItems)
{
    find("tablets");
    EXPECT_EQ(c("txtCategory")->text(), "TABLETS");
    EXPECT_EQ(c<QLabel>("lblCategoryID")->text(), "2");
    w->cmdEdit_Click();
    // txtRemarks is the box for the HSN code: what is typed here is checked below in the HSNCODE
    // column of both the category and its items.
    c("txtRemarks")->setText("30049099");
    c("txtIGST")->setText("18");
    c("txtCGST")->setText("9");
    c("txtSGst")->setText("9");
    prompts->expect("Do you want to update this HSN code and Tax % to items under this category", ui::Yes);
    prompts->expect("Affected 3 Items");
    ASSERT_TRUE(w->cmdSave_Click());
    prompts->verifyAllShown();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster WHERE HSNCODE = '30049099' AND "
                                  "IGSTTaxPer = 18 AND CGSTTaxPer = 9 AND SGSTTaxPer = 9")),
              3);
    EXPECT_EQ(db::toText(db.scalar("SELECT HSNCODE FROM tblCategories WHERE CategoryID = 2")), "30049099");
    // Item 4 belongs to category 3, so the push for category 2 must not reach it.
    EXPECT_EQ(db::toText(db.scalar("SELECT HSNCODE FROM tblItemMaster WHERE ItemID = 4")), "3003");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = 'Category TABLETS Updated'")), 1);
}

TEST_P(CategoryTest, EditWithoutThePushLeavesItems)
{
    find("SYRUPS");
    w->cmdEdit_Click();
    c("txtIGST")->setText("28");
    prompts->expect("Do you want to update this HSN code", ui::No);
    ASSERT_TRUE(w->cmdSave_Click());
    // Answering No holds back the items, not the save: the category takes 28 while item 4 stays at
    // 5.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT IGSTTaxPer FROM tblCategories WHERE CategoryID = 3")), 28);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT IGSTTaxPer FROM tblItemMaster WHERE ItemID = 4")), 5);
    EXPECT_FALSE(prompts->wasShown("Affected"));
}

TEST_P(CategoryTest, DeleteGuards)
{
    find("SYRUPS");
    prompts->expect("Are you sure you want to delete the Category SYRUPS", ui::Yes);
    // Yes to the question is not enough: the one item seeded under SYRUPS still stops the
    // deletion.
    prompts->expect("This Category is associated with 1 Items. Can't Delete now");
    w->cmdDelete_Click();
    prompts->verifyAllShown();

    find("<none>");
    prompts->expect("You cant delete the default category");
    w->cmdDelete_Click();
    prompts->verifyAllShown();

    itemtest::addCategory(db, 9, "UNUSED");
    find("UNUSED");
    prompts->expect("Are you sure you want to delete the Category UNUSED", ui::Yes);
    w->cmdDelete_Click();
    prompts->verifyAllShown();
    // UNUSED made four categories; the three left are TABLETS, SYRUPS and the default one, so the
    // two refused deletions removed nothing.
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblCategories")), 3);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = 'Category UNUSED Deleted'")), 1);
}

TEST_P(CategoryTest, NewCategoryGoesIntoTheCallersList)
{
    QComboBox list;
    list.addItem("TABLETS", 2);
    // The caller lends its combo box through this pointer. The save adds the new category to it,
    // with the ID as item data, and makes it the current entry.
    w->ObjCtl = &list;
    w->cmdNew_Click();
    c("txtCategory")->setText("DROPS");
    c("txtRemarks")->setText("3005");
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(list.currentText(), "DROPS");
    // The highest category ID seeded is 3, so the new one is expected to be 4.
    EXPECT_EQ(list.currentData().toLongLong(), 4);
    const auto r = db.rows("SELECT Remarks, HSNCODE FROM tblCategories WHERE CategoryID = 4").front();
    // One box feeds two columns: the code typed in txtRemarks is stored in both Remarks and
    // HSNCODE.
    EXPECT_EQ(db::toText(r[0]), "3005");
    EXPECT_EQ(db::toText(r[1]), "3005");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = 'New Category DROPS Created'")),
              1);
}

TEST_P(CategoryTest, RefusedAndFailedSavesAddNothing)
{
    QComboBox list;
    w->ObjCtl = &list;
    w->cmdNew_Click();
    // TABLETS is stored in capitals, so the refusal shows that the name check ignores case. The
    // message repeats the name as typed.
    c("txtCategory")->setText("tablets");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "A Category with the same name tablets already exists,Choose another one to continue.");

    c("txtCategory")->setText("");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Required fields are not filled properly,Can't save");

    // With the table renamed, the save fails in the database and not in the field checks. The
    // caller's list, the user log and the typed name must then be as they were before.
    db.exec("ALTER TABLE tblCategories RENAME TO tblCategoriesGone");
    c("txtCategory")->setText("DROPS");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action LIKE 'New Category%'")), 0);
    EXPECT_EQ(c("txtCategory")->text(), "DROPS");
}

// A new category typed in by keys: Enter walks name -> HSN -> rates (the find
// list stays shut), F5 stores the IGST rate split into CGST and SGST. F2 opens
// the find list; Enter there shows the category for correction and Save works.
TEST_P(CategoryTest, KeyboardPathStoresTheSplitRatesAndFindKeepsSave)
{
    w->show();
    ASSERT_TRUE(uitest::activate(w));
    // Pending events are handled first so that a focus move is finished before it is read. Keys go
    // to whichever widget has the focus, so the Enter order itself is under test.
    auto focus = [] { QApplication::processEvents(); return QApplication::focusWidget(); };
    auto key = [&](int k) { QTest::keyClick(focus(), Qt::Key(k)); };
    ASSERT_EQ(focus(), c("txtCategory"));
    QTest::keyClicks(focus(), "DROPS");
    key(Qt::Key_Return);
    EXPECT_FALSE(c<QComboBox>("cboFind")->isVisible());
    EXPECT_EQ(c("txtCategory")->text(), "DROPS");
    ASSERT_EQ(focus(), c("txtRemarks"));
    QTest::keyClicks(focus(), "3004");
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), c("txtIGST"));
    QTest::keyClicks(focus(), "12");
    key(Qt::Key_F5);
    auto r = db.rows("SELECT CGSTTaxPer, SGSTTaxPer, IGSTTaxPer FROM tblCategories WHERE Category = 'DROPS'");
    ASSERT_EQ(r.size(), 1u);
    // The IGST rate of 12 is halved into 6 and 6, though F5 was pressed with the cursor still in
    // txtIGST.
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][2]), 12);

    // Find by F2 and Enter; the rate corrected and saved by F5.
    key(Qt::Key_F2);
    ASSERT_TRUE(c<QComboBox>("cboFind")->isVisible());
    QTest::keyClicks(focus(), "SYRUPS");
    key(Qt::Key_Return);
    EXPECT_EQ(c("txtCategory")->text(), "SYRUPS");
    EXPECT_TRUE(c<QPushButton>("cmdSave")->isEnabled());
    c("txtIGST")->setFocus();
    // Selecting the old rate makes the typed 18 replace it; otherwise the digits would be added to
    // what the box holds.
    c("txtIGST")->selectAll();
    QTest::keyClicks(focus(), "18");
    // SYRUPS has an item, so saving the changed rate brings up the push question here too.
    prompts->expect("Do you want to update this HSN code and Tax % to items under this category", ui::No);
    key(Qt::Key_F5);
    r = db.rows("SELECT CGSTTaxPer, SGSTTaxPer, IGSTTaxPer FROM tblCategories WHERE CategoryID = 3");
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), 9);
    EXPECT_DOUBLE_EQ(db::toDouble(r[0][2]), 18);
    prompts->verifyAllShown();
}

VARNOK_DB_TEST(CategoryTest);

} // namespace
