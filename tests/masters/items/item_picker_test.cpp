// The item picker window: loading, the deferred database search, F2 search
// columns, the choice into gItemSelection, the batch frame and list updates.

#include "ItemFixture.h"
#include "core/Globals.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>

using namespace masters;
using itemtest::Item;

namespace {

// Follows the item picker from loading its rows to leaving the chosen item in the global
// gItemSelection. The usual order is ReloadData, ShowMe, then keys typed into the search box;
// gBlnLoadOnStartup decides whether the list starts with ten rows or with the active items, and so
// it must be set before ReloadData. With the short list, typed text that it does not hold starts a
// timer, and the database is searched when that runs out. The settings and the selection are
// shared between tests, so SetUp puts both into a known state.
class ItemPickerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        gSettings().gBlnLoadOnStartup = false;
        gItemSelection().clear();
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        for (int i = 1; i <= 12; ++i)
            itemtest::addItem(db, {i, QString("A%1").arg(i, 2, 10, QChar('0')), QString("ITEM %1").arg(i)});
        itemtest::addItem(db, {20, "X1", "PARA CETAMOL 500", "PARACETAMOL", 1, 1, 1, 12.5, 1});
        // Its name would match "PARACET" even better than X1 does, so its absence from the results
        // shows that inactive items are left out.
        itemtest::addItem(db, {21, "X2", "PARACETAMOL OLD", "PARACETAMOL", /*active*/ 0});
        // Thirty names beginning with "PARA X" are more than the 25 rows a search may return.
        for (int i = 0; i < 30; ++i)
            itemtest::addItem(db, {100 + i, QString("P%1").arg(i, 2, 10, QChar('0')), QString("PARA X %1").arg(i)});
        picker = std::make_unique<frmSubWindow>();
        picker->FocusControl = &callerBox;
        picker->setListTag("Sales");
    }
    void TearDown() override
    {
        picker.reset();
        gItemSelection().clear();
        DbTest::TearDown();
    }
    // Gives the item codes in list order, so comparing the result checks the sorting as well as
    // the contents.
    QStringList codes() const
    {
        QStringList l;
        for (int r = 0; r < picker->model()->rowCount(); ++r)
            l << picker->model()->row(r).col[itemsearch::ItemCode];
        return l;
    }
    // The picker keeps a pointer to this box. Being declared first, the box is destroyed after the
    // picker.
    QLineEdit callerBox;
    std::unique_ptr<frmSubWindow> picker;
};

TEST_P(ItemPickerTest, NameSearchAfterThePause)
{
    picker->ReloadData();
    EXPECT_EQ(picker->model()->rowCount(), 10);   // only ten rows at login
    picker->ShowMe();
    QTest::keyClick(picker->txtItem(), Qt::Key_F2);
    EXPECT_EQ(picker->searchColumn(), 1);
    EXPECT_EQ(picker->txtItem()->toolTip(), "ItemName");
    QTest::keyClicks(picker->txtItem(), "PARACET");
    EXPECT_EQ(picker->model()->rowCount(), 10);   // nothing asked yet
    // The search waits until 350 ms have passed. The waits of 600 ms below leave 250 ms for the
    // timer to fire and the query to finish.
    EXPECT_EQ(picker->Timer1()->interval(), 350);
    QTest::qWait(600);
    EXPECT_EQ(codes(), QStringList{"X1"});        // the blank-stripped compare; inactive X2 never
    EXPECT_FALSE(picker->Timer1()->isActive());   // it stops itself

    // A text that finds nothing leaves the rows; at most 25 rows come back.
    picker->txtItem()->setText("NOTHING");
    QTest::qWait(600);
    EXPECT_EQ(codes(), QStringList{"X1"});
    picker->txtItem()->setText("PARA X");
    QTest::qWait(600);
    EXPECT_EQ(picker->model()->rowCount(), 25);

    // F2 moves on to composition, then back to code.
    QTest::keyClick(picker->txtItem(), Qt::Key_F2);
    EXPECT_EQ(picker->txtItem()->toolTip(), "Composition");
    // Changing the search column empties the box, as the text was meant for the column before.
    EXPECT_TRUE(picker->txtItem()->text().isEmpty());
    QTest::keyClick(picker->txtItem(), Qt::Key_F2);
    EXPECT_EQ(picker->txtItem()->toolTip(), "ItemCode");
}

TEST_P(ItemPickerTest, EnterRightAfterTheLettersTakesWhatTheyFind)
{
    // A fast typist: Enter comes before the pause that starts the search; the
    // list still holds the ten items of the login, none of them "PARACET".
    picker->ReloadData();
    picker->ShowMe();
    QTest::keyClick(picker->txtItem(), Qt::Key_F2);
    QTest::keyClicks(picker->txtItem(), "PARACET");
    // A running timer shows that the search has not been made yet, so the item can come only from
    // what Enter itself does.
    ASSERT_TRUE(picker->Timer1()->isActive());
    // Enter does not wait for the pause: it stops the timer, makes the search at once and takes
    // the item found, X1.
    QTest::keyClick(picker->txtItem(), Qt::Key_Return);
    EXPECT_FALSE(picker->Timer1()->isActive());
    EXPECT_EQ(gItemSelection().value("ItemID"), "20");
    EXPECT_EQ(gItemSelection().value("itemcode"), "X1");
}

TEST_P(ItemPickerTest, CodeTypedThatTheListHoldsSelectsAtOnce)
{
    picker->ReloadData();
    picker->ShowMe();
    QTest::keyClicks(picker->txtItem(), "a05");
    // The code is found in the loaded list whatever the case: "a05" selects A05, the fifth of ten
    // rows, so the label reads 5/10.
    EXPECT_EQ(picker->model()->row(picker->selectedRow()).col[itemsearch::ItemCode], "A05");
    EXPECT_EQ(picker->lblIteminfo()->text(), "5/10");
    EXPECT_EQ(picker->model()->markedRow(), picker->selectedRow());
    // The header of the key column carries the key of the marked row, which is the item ID
    // followed by "Key".
    EXPECT_EQ(picker->model()->headerData(ItemListModel::kKeyColumn, Qt::Horizontal, Qt::DisplayRole), "5Key");
    // The first code with this beginning is given: the list ends at A10, so "A1" finds that one.
    // Without a match the result is an empty text.
    EXPECT_EQ(picker->KeypressSearchItem("A1"), "A10");
    EXPECT_EQ(picker->KeypressSearchItem("Q"), "");
}

TEST_P(ItemPickerTest, LoadOnStartupSearchesOnlyTheList)
{
    gSettings().gBlnLoadOnStartup = true;
    picker->ReloadData();
    // 12 items A01 to A12, X1 and the thirty P items make 43; the inactive X2 is not loaded.
    EXPECT_EQ(picker->model()->rowCount(), 43);    // every active item
    EXPECT_EQ(codes().first(), "A01");
    picker->ShowMe();
    QTest::keyClicks(picker->txtItem(), "ZZ");
    QTest::qWait(500);
    EXPECT_EQ(picker->model()->rowCount(), 43);    // no database search
}

// The columns shown fill the list: the last one (the composition) takes the
// room left instead of being cut short beside an empty stretch.
TEST_P(ItemPickerTest, TheColumnsShownFillTheList)
{
    picker->ReloadData();
    picker->resize(880, 440);
    picker->ShowMe();
    QTreeView* list = picker->lsvGlobalList();
    QHeaderView* h = list->header();
    int last = -1;
    // Goes from the rightmost place to the left and skips columns that are hidden or have no
    // width. The place on screen is turned into the logical index, as the two differ once columns
    // are moved.
    for (int v = h->count() - 1; v >= 0 && last < 0; --v)
        if (!h->isSectionHidden(h->logicalIndex(v)) && h->sectionSize(h->logicalIndex(v)) > 0) last = h->logicalIndex(v);
    ASSERT_GE(last, 0);
    // The right edge of the last visible column has to meet the edge of the viewport, with no gap
    // and no overhang.
    EXPECT_EQ(h->sectionViewportPosition(last) + h->sectionSize(last), list->viewport()->width());
}

TEST_P(ItemPickerTest, ChoiceFillsTheSelectionOnce)
{
    // 12 in and 2 out leave 10, the stock expected both in the label and as QOH in the selection.
    itemtest::addBatch(db, 1, 20, "B1", QDate(2027, 1, 31), 12, 2);
    gSettings().gBlnLoadOnStartup = true;
    picker->ReloadData();
    picker->ShowMe();
    QTest::keyClicks(picker->txtItem(), "X1");
    EXPECT_EQ(picker->lblQty()->text(), "10");
    QTest::keyClick(picker->txtItem(), Qt::Key_Return);
    const ItemSelection& s = gItemSelection();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(s.value("ItemID"), "20");
    EXPECT_EQ(s.value("itemcode"), "X1");
    EXPECT_EQ(s.value("Srate"), "12.5");
    EXPECT_EQ(s.value("PRATE"), "5");
    EXPECT_EQ(s.value("MRP"), "12.5");
    EXPECT_EQ(s.value("RateInclusive"), "Yes");
    EXPECT_EQ(s.value("Manufacturer"), "CIP");
    EXPECT_EQ(s.value("Conversion"), "10");
    EXPECT_EQ(s.value("SratePer"), "PARACETAMOL");
    EXPECT_EQ(s.value("QOH"), "10");
    EXPECT_EQ(s.count(), 21);

    // A second Enter finds the picker hidden and chooses nothing.
    gItemSelection().clear();
    // cmdOK_Click is called directly because the picker is already hidden. It must not fill the
    // selection a second time.
    picker->cmdOK_Click();
    EXPECT_TRUE(gItemSelection().isEmpty());

    // An item without stock history gives QOH 0.
    picker->ShowMe();
    // The box is emptied so that the code typed next stands alone and is not added to an earlier
    // text.
    picker->txtItem()->clear();
    QTest::keyClicks(picker->txtItem(), "A02");
    picker->cmdOK_Click();
    EXPECT_EQ(gItemSelection().value("QOH"), "0");
    EXPECT_EQ(gItemSelection().value("RateInclusive"), "No");
}

TEST_P(ItemPickerTest, EscHidesWithoutAChoice)
{
    picker->ReloadData();
    picker->ShowMe();
    QTest::keyClick(picker->txtItem(), Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(gItemSelection().isEmpty());
}

TEST_P(ItemPickerTest, BatchFrame)
{
    itemtest::addBatch(db, 1, 1, "LATE", QDate(2027, 6, 30), 5);
    // Added second but expiring first, so the order in the frame must come from the expiry date. 8
    // in and 3 out leave 5, shown as 5.00 by the quantity format.
    itemtest::addBatch(db, 2, 1, "SOON", QDate(2026, 2, 28), 8, 3);
    gSettings().gQtyFormat = "#0.00";
    picker->ReloadData();
    picker->ShowMe();

    QTest::keyClicks(picker->txtItem(), "A02");
    // A02 has no batch, so F11 gives a message and the frame stays shut.
    QTest::keyClick(picker->txtItem(), Qt::Key_F11);
    EXPECT_TRUE(prompts->wasShown("No stock available for this item"));
    EXPECT_FALSE(picker->fraGodownStock()->isVisible());

    picker->txtItem()->clear();
    QTest::keyClicks(picker->txtItem(), "A01");
    QTest::keyClick(picker->txtItem(), Qt::Key_F11);
    ASSERT_TRUE(picker->fraGodownStock()->isVisible());
    QTableWidget* g = picker->msgStockView();
    ASSERT_EQ(g->rowCount(), 3);   // two batches and the empty row
    EXPECT_EQ(g->item(0, 0)->text(), "SOON");
    EXPECT_EQ(g->item(0, 1)->text(), "5.00");
    EXPECT_EQ(g->item(0, 2)->text(), "Feb/26");
    EXPECT_EQ(g->item(1, 0)->text(), "LATE");
    EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "Expiry");
    // F11 works as a switch: this press closes the frame and the next opens it again for the Esc
    // check.
    QTest::keyClick(picker->txtItem(), Qt::Key_F11);
    EXPECT_FALSE(picker->fraGodownStock()->isVisible());
    QTest::keyClick(picker->txtItem(), Qt::Key_F11);
    QTest::keyClick(picker->txtItem(), Qt::Key_Escape);   // Esc hides the frame first
    EXPECT_FALSE(picker->fraGodownStock()->isVisible());
    EXPECT_TRUE(picker->isVisible());
}

TEST_P(ItemPickerTest, SavedItemsComeIntoTheListByCode)
{
    gSettings().gBlnLoadOnStartup = true;
    picker->ReloadData();
    itemtest::addItem(db, {200, "A015", "NEW ONE"});
    // The row was added behind the picker's back. This call reads the one item again and puts it
    // in its place without a full reload.
    picker->AddupdateGloball(200);
    const QStringList c = codes();
    // Codes sort as text, so A015 comes after A01 and before A02.
    EXPECT_EQ(c.indexOf("A015"), c.indexOf("A01") + 1);
    const int r = picker->model()->rowOfItem(200);
    EXPECT_EQ(picker->model()->row(r).col[itemsearch::SRate], "10");   // as a reload shows it
    EXPECT_EQ(picker->model()->row(r).col[itemsearch::MnfCode], "CIP");
    db.exec("UPDATE tblItemMaster SET ActiveStatus = 0 WHERE ItemID = 200");
    // The same call also removes: an item that has become inactive leaves the list, and rowOfItem
    // then gives -1.
    picker->AddupdateGloball(200);
    EXPECT_EQ(picker->model()->rowOfItem(200), -1);
}

TEST_P(ItemPickerTest, CallerDownAndUpMoveTheSelection)
{
    picker->ReloadData();
    // The first row, A01, counts as selected after loading, so the first step gives A02. The call
    // also shows the picker, which ShowMe has not done here.
    EXPECT_EQ(picker->selectNext(), "A02");
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->selectNext(), "A03");
    EXPECT_EQ(picker->selectPrevious(), "A02");
    // Starting a search hands over the caller's box, the list tag and the text already typed, and
    // the tag replaces "Sales" from SetUp.
    picker->startSearch(&callerBox, "Purchase", "A0");
    EXPECT_EQ(picker->txtItem()->text(), "A0");
    EXPECT_EQ(picker->listTag(), "Purchase");
}

VARNOK_DB_TEST(ItemPickerTest);

} // namespace
