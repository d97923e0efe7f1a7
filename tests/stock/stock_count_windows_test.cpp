// The opening-stock, physical-stock and expired-stock windows driven as a
// user does: save, reopen, save again, delete; count a rack; tick expiring
// batches into a new purchase return.
#include "StockFixture.h"

#include "core/Numbers.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/GridEditController.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "stock/Register.h"
#include "stock/frmOpeningStock.h"
#include "stock/frmRackStock.h"
#include "stock/frmStockJournal.h"
#include "stock/frmSubWindowExpiry.h"
#include "support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include "ui/UiHelpers.h"

using namespace stock;

namespace {

class StockCountWindowsTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gBlnAdmin = true;
        stock::registerWindows();
        addItem(1, "PA1");
        addItem(2, "PB2");
    }
    void TearDown() override
    {
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<frmStockJournal*>(w) || qobject_cast<frmOpeningStock*>(w) ||
                qobject_cast<frmRackStock*>(w) || qobject_cast<frmSubWindowExpiry*>(w))
                windows << w;
        for (const QPointer<QWidget>& w : windows) delete w.data();
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        gLogin().gBlnAdmin = false;
        StockDbTest::TearDown();
    }
    static OpeningLine oline(qint64 item, const QString& batch, double qty)
    {
        OpeningLine l;
        l.itemId = item;
        l.set(OColItem, "Item " + QString::number(item));
        l.set(OColBatch, batch);
        l.expiry = QDate(2027, 6, 30);
        l.set(OColRack, "R1");
        l.set(OColRackWas, "R1");
        l.set(OColSRInc, "NO");
        l.set(OColPRate, "10");
        l.set(OColPtr, "11");
        l.set(OColSRate, "15");
        l.set(OColMrp, "20");
        openingTyped(l, OColQty, plainNumber(qty), "#0.00");
        return l;
    }
    template <class W> W* open(const QString& cls, bool edit = false, qint64 id = 0, bool flag = false)
    {
        shell::WindowRequest req;
        req.key = cls;
        req.editMode = edit;
        req.refId = id;
        req.flag = flag;
        const auto* f = shell::windowFactory(cls);
        if (!f) return nullptr;
        auto* w = qobject_cast<W*>((*f)(req, nullptr));
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->show();
        }
        return w;
    }
    // The window as the day's first login opens it: its list read beside.
    static frmSubWindowExpiry* openAtLogin()
    {
        shell::WindowRequest req;
        req.key = "ExpiredStockAtLogin";
        req.flag = true;
        const auto* f = shell::windowFactory("frmSubWindowExpiry");
        return f ? qobject_cast<frmSubWindowExpiry*>((*f)(req, nullptr)) : nullptr;
    }
};
VARNOK_DB_TEST(StockCountWindowsTest);

TEST_P(StockCountWindowsTest, OpeningStockSavedReopenedSavedAgainAndDeleted)
{
    auto* w = open<frmOpeningStock>("frmOpeningStock");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Opening Stock");
    // Delete on a voucher never saved closes the window and changes nothing.
    const QStringList empty = snapshot();
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    w->cmdDelete_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(snapshot(), empty);

    w = open<frmOpeningStock>("frmOpeningStock");
    w->addLine(oline(1, "X1", 5));
    w->addLine(oline(2, "Y1", -2));
    w->cmdSave_Click();
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 5);
    EXPECT_DOUBLE_EQ(qoh(2, "Y1"), -2);
    EXPECT_EQ(w->gridController()->lineCount(), 0);   // the next new voucher
    const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));

    auto* r = open<frmOpeningStock>("frmOpeningStock", true, id);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->gridController()->lineCount(), 2);
    EXPECT_EQ(r->dtpVchDate->minimumDate(), r->dtpVchDate->date());   // cannot move before the saved date
    r->gridController()->setText(0, OColQty, "4");
    r->cmdSave_Click();
    EXPECT_FALSE(r->isVisible());   // a stored voucher closes after its save
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 4);
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 4);

    r = open<frmOpeningStock>("frmOpeningStock", true, id);
    prompts->expect("Are you sure to delete this entry", ui::Yes);
    r->cmdDelete_Click();
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_EQ(count("tblStockHistory"), 0);
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 0);
}

TEST_P(StockCountWindowsTest, OpeningStockRackQuestion)
{
    db.exec("UPDATE tblItemMaster SET Rack = 'R1'");
    auto* w = open<frmOpeningStock>("frmOpeningStock");
    w->addLine(oline(1, "X1", 5));
    w->gridController()->setText(0, OColRack, "R4");
    prompts->expect("Are you sure to update ItemMaster Rack R1 to R4", ui::No);
    w->msg->setCurrentCell(0, OColQty);
    EXPECT_EQ(w->gridController()->text(0, OColRack), "R1");
    w->gridController()->setText(0, OColRack, "R4");
    prompts->expect("Are you sure to update ItemMaster Rack R1 to R4", ui::Yes);
    w->msg->setCurrentCell(0, OColPRate);
    w->msg->setCurrentCell(0, OColQty);
    EXPECT_EQ(db::toText(db.scalar("SELECT Rack FROM tblItemMaster WHERE ItemID = 1")), "R4");
}

TEST_P(StockCountWindowsTest, PhysicalCountOfARackAndTransfer)
{
    db.exec("UPDATE tblItemMaster SET Rack = 'R1'");
    addBatch(1, 1, "X1", 10.24);
    addBatch(2, 2, "Y1", 4);
    auto* w = open<frmRackStock>("frmRackStock");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Physical Stock");
    w->FillRackStock("R1");
    ASSERT_EQ(w->gridController()->lineCount(), 2);
    w->typeCell(0, PColActual, "10");
    EXPECT_EQ(w->gridController()->text(0, PColDiff), "-0.2");
    w->cmdSave_Click();
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 10);
    EXPECT_EQ(rowsAsText("SELECT ItemID, QtyOut FROM tblStockJournalDetail"), QStringList({"1|0.24"}));
    EXPECT_EQ(rowsAsText("SELECT Rack FROM tblStockJournal"), QStringList({"R1"}));

    w->FillRackStock("R1");
    w->cboNewRack->setEditText("R9");
    prompts->expect("Are you sure to change Rack to New Rack for Selected Items", ui::Yes);
    w->cmdTransfer_Click();
    EXPECT_EQ(rowsAsText("SELECT DISTINCT Rack FROM tblItemMaster"), QStringList({"R9"}));
}

// At 1024 pixels every caption of the count's and the opening stock's grid
// shows whole in its column, and the columns fit the window across.
TEST_P(StockCountWindowsTest, GridCaptionsShowWholeAt1024)
{
    auto check = [](QWidget* w, QTableWidget* grid) {
        w->resize(1024, 700);
        QApplication::processEvents();
        const QHeaderView* h = grid->horizontalHeader();
        const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
        // A column's caption is drawn bold while the cursor is in it.
        QFont bold = h->font();
        bold.setBold(true);
        const QFontMetrics current(bold);
        int across = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnHidden(c) || h->sectionSize(c) == 0) continue;
            across += h->sectionSize(c);
            const QString caption = grid->horizontalHeaderItem(c)->text();
            EXPECT_LE(current.horizontalAdvance(caption) + margin, h->sectionSize(c))
                << w->windowTitle().toStdString() << ": " << caption.toStdString();
        }
        // Room for the scroll bar a long voucher brings.
        const int scrollBar = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        const int rowHeads = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
        EXPECT_LE(across, grid->width() - 2 * grid->frameWidth() - rowHeads - scrollBar)
            << w->windowTitle().toStdString();
    };
    auto* count = open<frmRackStock>("frmRackStock");
    ASSERT_TRUE(count);
    check(count, count->msg);
    auto* opening = open<frmOpeningStock>("frmOpeningStock");
    ASSERT_TRUE(opening);
    check(opening, opening->msg);
}

// A batch the rack list does not show is counted on a line typed by hand:
// item from the picker, batch from its list (bringing the quantity on hand),
// the count typed; saved, reopened and saved again.
TEST_P(StockCountWindowsTest, PhysicalCountOfALineTypedByHand)
{
    addBatch(1, 1, "X1", 10);
    db.exec("UPDATE tblItemMaster SET ItemName = 'PARACETAMOL 500', RateInclusive = 1 WHERE ItemID = 1");
    auto* w = open<frmRackStock>("frmRackStock");
    ASSERT_TRUE(w);
    ASSERT_TRUE(uitest::activate(w));
    auto focus = [] {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        return QApplication::focusWidget();
    };
    w->msg->setFocus();
    w->gridController()->goTo(0, PColItem);
    ASSERT_EQ(focus(), w->cbo);
    // Enter on a line without its item goes nowhere.
    QTest::keyClick(w->cbo, Qt::Key_Return);
    EXPECT_EQ(focus(), w->cbo);
    auto& sel = masters::gItemSelection();
    sel.clear();
    sel.add("ItemID", "1");
    sel.add("ItemName", "PARACETAMOL 500");
    sel.add("Prate", "8");
    sel.add("Srate", "12");
    sel.add("MRP", "15");
    sel.add("SratePerOnPTR", "0");
    w->msg->setFocus();
    w->cbo->setFocus();
    ASSERT_EQ(focus(), w->cboBatch) << (focus() ? focus()->objectName().toStdString() : "none");
    EXPECT_EQ(w->gridController()->text(0, PColItem), "PARACETAMOL 500");
    EXPECT_EQ(w->gridController()->text(0, PColRateIncl), "YES");
    QTest::keyClicks(w->cboBatch, "X1");
    QTest::keyClick(w->cboBatch, Qt::Key_Return);
    EXPECT_EQ(w->gridController()->text(0, PColQty), "10");
    EXPECT_EQ(w->gridController()->text(0, PColDiff), "0.0");
    w->typeCell(0, PColActual, "7");
    EXPECT_EQ(w->gridController()->text(0, PColDiff), "-3.0");
    EXPECT_EQ(w->gridController()->lineCount(), 1);
    w->cmdSave_Click();
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 7);
    EXPECT_EQ(rowsAsText("SELECT ItemID, Batch, QtyOut FROM tblStockJournalDetail"), QStringList({"1|X1|3"}));

    const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));
    auto* r = open<frmRackStock>("frmRackStock", true, id);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->gridController()->lineCount(), 1);
    r->typeCell(0, PColActual, "6");
    prompts->expect("You are trying to update a Physical stock Voucher", ui::Yes);
    r->cmdSave_Click();
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 6);
    EXPECT_EQ(rowsAsText("SELECT ItemID, Batch, QtyOut FROM tblStockJournalDetail"), QStringList({"1|X1|4"}));
}

TEST_P(StockCountWindowsTest, ExpiredBatchesTickedIntoANewPurchaseReturn)
{
    gLogin().gAppDate = QDate(2025, 3, 15);
    addBatch(1, 1, "FEB", 6);
    addBatch(2, 2, "FEB2", 3);
    addBatch(3, 2, "MAR", 3);
    db.exec("UPDATE tblStock SET Expiry = ? WHERE StockId IN (1, 2)", {QDate(2025, 2, 28)});
    // from the login's request the list is searched once
    auto* e = open<frmSubWindowExpiry>("frmSubWindowExpiry", false, 0, true);
    ASSERT_TRUE(e);
    ASSERT_EQ(e->lsvGlobalList->model()->rowCount(), 2);
    EXPECT_EQ(e->dtpExpFromDate->date(), QDate(2025, 2, 15));
    // nothing ticked: no lines
    auto* j = e->cmdExportToReturn_Click();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->readVoucher().lines.size(), 0u);

    QAbstractItemModel* list = e->lsvGlobalList->model();
    for (int r = 0; r < 2; ++r) list->setData(list->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    j = e->cmdExportToReturn_Click();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->windowTitle(), "Purchase Return");
    Voucher v = j->readVoucher();
    ASSERT_EQ(v.lines.size(), 2u);
    EXPECT_EQ(v.lines[0].at(ColQtyOut), "6");
    EXPECT_EQ(v.lines[1].at(ColQtyOut), "3");
    // amounts and totals as the journal computes them for a purchase return
    Voucher expect = v;
    StockJournalCalc calc(32);
    ItemTaxTable rates;
    rates.insert(1, ItemTaxRates{6, 6, 12, 5, 2});
    rates.insert(2, ItemTaxRates{6, 6, 12, 5, 2});
    calc.ChangeTaxPercentages(expect, -1, rates);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(v.lines[i].at(ColAmount), expect.lines[i].at(ColAmount));
    EXPECT_GT(Numbers::Val(v.lines[0].at(ColAmount)), 0);
    calc.CalculateAmount(v);
    EXPECT_DOUBLE_EQ(v.amount, expect.amount);
    EXPECT_EQ(j->findChild<QLabel*>("txtBalance")->text(), Numbers::Format(expect.amount, "#0.00"));
}

// At login the expired-stock window opens at once and its list is read
// beside; the window closes again when nothing expires in its period. Its
// balance shows once an item is chosen, as that item's stock.
TEST_P(StockCountWindowsTest, ExpiredWindowAtLoginOnlyWhenStockExpires)
{
    gLogin().gAppDate = QDate(2025, 3, 15);
    addBatch(1, 1, "FEB", 6);
    QPointer<frmSubWindowExpiry> none = openAtLogin();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->loading());
    EXPECT_SOON(none.isNull());   // nothing expires: the window goes again

    db.exec("UPDATE tblStock SET Expiry = ?", {QDate(2025, 2, 28)});
    QPointer<frmSubWindowExpiry> e = openAtLogin();
    ASSERT_TRUE(e);
    e->setAttribute(Qt::WA_DeleteOnClose, false);
    e->show();
    // While the rows are read the list is hidden and cannot be searched again.
    ASSERT_TRUE(e->loading());
    EXPECT_TRUE(e->lblLoading->isVisible());
    EXPECT_FALSE(e->lsvGlobalList->isVisible());
    EXPECT_FALSE(e->cmdSearch->isEnabled());
    EXPECT_SOON(!e->loading());
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->lblLoading->isVisible());
    EXPECT_TRUE(e->lsvGlobalList->isVisible());
    EXPECT_TRUE(e->cmdSearch->isEnabled());
    ASSERT_EQ(e->lsvGlobalList->model()->rowCount(), 1);
    EXPECT_EQ(e->lsvGlobalList->model()->index(0, 9).data().toString(), "FEB");
    EXPECT_FALSE(e->lblQty->isVisible());
    e->itemClicked(0);
    EXPECT_TRUE(e->lblQty->isVisible());
    EXPECT_EQ(e->lblQty->text(), "6");
}

// The window closed, or searched again by hand, before the rows come: the
// read is ended, nothing fills the window, nothing is left waiting.
TEST_P(StockCountWindowsTest, ExpiredWindowClosedOrSearchedAgainWhileItsListIsRead)
{
    gLogin().gAppDate = QDate(2025, 3, 15);
    addBatch(1, 1, "FEB", 6);
    db.exec("UPDATE tblStock SET Expiry = ?", {QDate(2025, 2, 28)});
    QPointer<frmSubWindowExpiry> e = openAtLogin();
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->loading());
    e->close();
    EXPECT_SOON(e.isNull());
    QTest::qWait(50);

    // "&Search" (and F8, ReloadData) while it loads: the search runs at once.
    e = openAtLogin();
    ASSERT_TRUE(e);
    e->setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(e->loading());
    e->ReloadData();
    EXPECT_FALSE(e->loading());
    ASSERT_EQ(e->lsvGlobalList->model()->rowCount(), 1);
    QTest::qWait(50);
    EXPECT_EQ(e->lsvGlobalList->model()->rowCount(), 1);
}

// The list as the user works it: a heading click sorts by that column's text,
// descending first, then the other way; the entry clicked is marked blue and
// bold and the one before returns to normal, also after a sort; the
// type-ahead finds the first entry of the code typed; a tick selects its entry
// and shows its balance; the right button reverses every tick.
TEST_P(StockCountWindowsTest, ExpiredListSortsMarksFindsAndTicks)
{
    gLogin().gAppDate = QDate(2025, 3, 15);
    addItem(3, "PC3");
    addBatch(1, 1, "FEB", 6);
    addBatch(2, 2, "B10", 3);
    addBatch(3, 3, "B9", 4);
    db.exec("UPDATE tblStock SET Expiry = ?", {QDate(2025, 2, 28)});
    auto* e = open<frmSubWindowExpiry>("frmSubWindowExpiry", false, 0, true);
    ASSERT_TRUE(e);
    QAbstractItemModel* m = e->lsvGlobalList->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->columnCount(), 15);
    EXPECT_EQ(m->headerData(8, Qt::Horizontal).toString(), "QOH");
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    };
    EXPECT_EQ(column(0), QStringList({"PA1", "PB2", "PC3"}));
    EXPECT_EQ(m->index(0, 8).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    e->itemClicked(1);   // PB2
    auto marked = [&](int r) {
        return m->index(r, 3).data(Qt::FontRole).value<QFont>().bold() &&
               m->index(r, 3).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::blue);
    };
    EXPECT_TRUE(marked(1));
    EXPECT_EQ(e->lblQty->text(), "3");
    // by batch as text: descending first, then ascending
    emit e->lsvGlobalList->horizontalHeader()->sectionClicked(9);
    EXPECT_EQ(column(9), QStringList({"FEB", "B9", "B10"}));
    EXPECT_TRUE(marked(2));   // the mark stays with its entry
    emit e->lsvGlobalList->horizontalHeader()->sectionClicked(9);
    EXPECT_EQ(column(9), QStringList({"B10", "B9", "FEB"}));
    e->itemClicked(2);   // PA1
    EXPECT_TRUE(marked(2));
    EXPECT_FALSE(marked(0));
    EXPECT_EQ(e->lblQty->text(), "6");

    EXPECT_EQ(e->KeypressSearchItem("pc"), "PC3");
    EXPECT_EQ(e->lsvGlobalList->currentIndex().row(), 1);
    EXPECT_TRUE(marked(1));
    EXPECT_EQ(e->KeypressSearchItem("X"), "");

    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);   // PB2 ticked
    EXPECT_EQ(e->lsvGlobalList->currentIndex().row(), 0);
    EXPECT_EQ(e->lblQty->text(), "3");
    emit e->lsvGlobalList->customContextMenuRequested({});
    QStringList ticks;
    for (int r = 0; r < 3; ++r) ticks << QString::number(m->index(r, 0).data(Qt::CheckStateRole).toInt());
    EXPECT_EQ(ticks, QStringList({"0", "2", "2"}));
    frmStockJournal* j = e->cmdExportToReturn_Click();
    ASSERT_TRUE(j);
    const Voucher v = j->readVoucher();
    ASSERT_EQ(v.lines.size(), 2u);   // in the list's order
    EXPECT_EQ(v.lines[0].at(ColBatch), "B9");
    EXPECT_EQ(v.lines[1].at(ColBatch), "FEB");
}

// A list read beside that fails shows the message the search by hand shows,
// and leaves the window to be searched again.
TEST_P(StockCountWindowsTest, ExpiredListReadBesideThatFailsSaysWhatTheSearchSays)
{
    db.exec("DROP VIEW VwStockQty");
    auto* e = open<frmSubWindowExpiry>("frmSubWindowExpiry");
    ASSERT_TRUE(e);
    e->cmdSearch_Click();
    const QString searchText = prompts->last();
    ASSERT_FALSE(searchText.isEmpty());
    const int shown = int(prompts->texts().size());
    e->searchBeside();
    ASSERT_TRUE(e->loading());
    EXPECT_SOON(!e->loading());
    EXPECT_EQ(int(prompts->texts().size()), shown + 1);
    EXPECT_EQ(prompts->last(), searchText);
    EXPECT_TRUE(e->cmdSearch->isEnabled());
    EXPECT_FALSE(e->lblLoading->isVisible());
    EXPECT_EQ(e->lsvGlobalList->model()->rowCount(), 0);
}

TEST_P(StockCountWindowsTest, ExpiredWindowFromTheMenuDoesNotSearch)
{
    addBatch(1, 1, "FEB", 6);
    db.exec("UPDATE tblStock SET Expiry = ?", {QDate(2025, 4, 30)});
    auto* e = open<frmSubWindowExpiry>("frmSubWindowExpiry");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->lsvGlobalList->model()->rowCount(), 0);
    db.exec("UPDATE tblLedger SET MnfIds = '3,x' WHERE LID = 101");
    e->setSupplier("GEN SUPP", 101);
    EXPECT_EQ(prompts->last(), "The manufacturer list of this supplier is not valid");
    db.exec("UPDATE tblLedger SET MnfIds = '' WHERE LID = 101");
    e->setSupplier("GEN SUPPLIER", 101);
    EXPECT_EQ(prompts->last(), "Please select the manufacturers for this supplier");
}

} // namespace

// Both stock voucher windows worked by their keys: F5 saves a new voucher,
// F3 lists the stored ones and Enter opens the chosen one, a change is saved
// again (the stored voucher closes), F7 deletes it after the question. A
// voucher that cannot be read is shown empty and neither saved nor deleted;
// Escape in the item editor leaves the window open.
TEST_P(StockCountWindowsTest, StoredVoucherListedChangedAndDeletedByKeysInBothWindows)
{
    addBatch(1, 1, "X1", 10);
    struct Case {
        const char* cls;
        const char* kind;
        std::function<void(StockVoucherWindow*)> fill, change;
        const char* changeQuestion;   // asked when a stored voucher is saved again
        qint64 item;
        const char* batch;
        double before, saved, changed;
    };
    const Case cases[] = {
        {"frmOpeningStock", "Opening Stock",
         [](StockVoucherWindow* w) { static_cast<frmOpeningStock*>(w)->addLine(oline(2, "Y1", 5)); },
         [](StockVoucherWindow* w) { w->gridController()->setText(0, OColQty, "4"); }, "", 2, "Y1", 0, 5, 4},
        {"frmRackStock", "Physical Stock",
         [](StockVoucherWindow* w) {
             auto* r = static_cast<frmRackStock*>(w);
             r->FillItemStock(1);
             r->typeCell(0, PColActual, "7");
         },
         [](StockVoucherWindow* w) { static_cast<frmRackStock*>(w)->typeCell(0, PColActual, "6"); },
         "You are trying to update a Physical stock Voucher", 1, "X1", 10, 7, 6},
    };
    auto key = [](QWidget* w, QWidget* to, Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        to->setFocus();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), to) << w->objectName().toStdString();
        QTest::keyClick(to, k, mods);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        auto* w = open<StockVoucherWindow>(c.cls);
        ASSERT_TRUE(w);
        ASSERT_TRUE(uitest::activate(w));
        c.fill(w);
        key(w, w->txtVchNo, Qt::Key_F5);
        ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(qoh(c.item, c.batch), c.saved);
        EXPECT_EQ(w->gridController()->lineCount(), 0);
        const qint64 id = db::toInt(db.scalar("SELECT VchID FROM tblStockJournal"));

        // F3 lists it; Enter on it opens it.
        key(w, w->txtVchNo, Qt::Key_F3);
        ASSERT_TRUE(w->lstBillNos->isVisible());
        ASSERT_EQ(w->lstBillNos->count(), 2);
        EXPECT_EQ(w->lstBillNos->item(0)->text(), "<New>");
        w->lstBillNos->setCurrentRow(1);
        key(w, w->lstBillNos, Qt::Key_Return);
        EXPECT_FALSE(w->lstBillNos->isVisible());
        EXPECT_TRUE(w->mblnEditMode);
        EXPECT_EQ(w->vchId(), id);
        ASSERT_EQ(w->gridController()->lineCount(), 1);

        // Escape in the item editor is the picker's, not the window's.
        w->msg->setFocus();
        w->gridController()->goTo(0, 1);
        key(w, w->cbo, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible());

        c.change(w);
        if (*c.changeQuestion) prompts->expect(c.changeQuestion, ui::Yes);
        key(w, w->txtVchNo, Qt::Key_F5);
        EXPECT_FALSE(w->isVisible());   // a stored voucher closes after its save
        EXPECT_DOUBLE_EQ(qoh(c.item, c.batch), c.changed);
        EXPECT_EQ(count("tblStockJournal"), 1);

        auto* r = open<StockVoucherWindow>(c.cls, true, id);
        ASSERT_TRUE(r);
        ASSERT_TRUE(uitest::activate(r));
        prompts->expect("Are you sure to delete this entry", ui::Yes);
        key(r, r->txtVchNo, Qt::Key_F7);
        EXPECT_FALSE(r->isVisible());
        EXPECT_EQ(count("tblStockJournal"), 0);
        EXPECT_DOUBLE_EQ(qoh(c.item, c.batch), c.before);

        // The deleted voucher, opened again, cannot be read.
        const QStringList kept = snapshot();
        prompts->expect(QString("The %1 could not be read. It is shown empty and cannot be saved or deleted here.")
                            .arg(c.kind));
        auto* gone = open<StockVoucherWindow>(c.cls, true, id);
        ASSERT_TRUE(gone);
        ASSERT_TRUE(uitest::activate(gone));
        EXPECT_EQ(gone->gridController()->lineCount(), 0);
        EXPECT_FALSE(gone->cmdSave->isEnabled());
        EXPECT_FALSE(gone->cmdcancel->isEnabled());
        c.fill(gone);
        key(gone, gone->txtVchNo, Qt::Key_F5);
        key(gone, gone->txtVchNo, Qt::Key_F7);
        EXPECT_EQ(snapshot(), kept);
        prompts->verifyAllShown();
        delete gone;
        delete r;
        delete w;
    }
}

// An expiry typed as a month, two-digit or four-digit year, is that month's
// last day in the opening-stock and physical-stock windows, in the grid, the
// voucher's lines and the stock ledger.
TEST_P(StockCountWindowsTest, ExpiryTypedAsMonthIsItsLastDay)
{
    auto typeExpiry = [](QWidget* w, ui::GridEditController* ctl, QLineEdit* editor, int row, int column,
                         const QString& text) {
        ASSERT_TRUE(uitest::activate(w));
        ctl->grid()->setFocus();
        ctl->goTo(row, column);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    auto* w = open<frmOpeningStock>("frmOpeningStock");
    ASSERT_TRUE(w);
    w->addLine(oline(1, "X1", 5));
    w->addLine(oline(2, "Y1", 3));
    typeExpiry(w, w->gridController(), w->dtpFloat, 0, OColExpiry, "08/28");
    typeExpiry(w, w->gridController(), w->dtpFloat, 1, OColExpiry, "02/2028");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(w->gridController()->date(0, OColExpiry), QDate(2028, 8, 31));
    EXPECT_EQ(w->gridController()->text(0, OColExpiry), "31/Aug/28");
    w->cmdSave_Click();
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT ItemID, Expiry FROM tblStockJournalDetail ORDER BY ItemID"),
              QStringList({"1|2028-08-31", "2|2028-02-29"}));
    EXPECT_EQ(rowsAsText("SELECT ItemID, Expiry FROM tblStockHistory ORDER BY ItemID"),
              QStringList({"1|2028-08-31", "2|2028-02-29"}));

    // A count of a new batch on the physical-stock sheet.
    auto* r = open<frmRackStock>("frmRackStock");
    ASSERT_TRUE(r);
    r->FillItemStock(1);
    ASSERT_EQ(r->gridController()->lineCount(), 1);
    typeExpiry(r, r->gridController(), r->dtpFloat, 0, PColExpiry, "Sep/28");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(r->gridController()->date(0, PColExpiry), QDate(2028, 9, 30));
}

// Opening stock by keys after a refused save: the first of two lines removed
// leaves the other alone (the entry row stays empty), an expiry typed "1228" is
// refused at Enter with the forms the windows read, "12/28" is taken, and
// the save stores the one line left.
TEST_P(StockCountWindowsTest, OpeningStockLineRemovedAfterARefusalAndExpiryByKeys)
{
    auto* w = open<frmOpeningStock>("frmOpeningStock");
    ASSERT_TRUE(w);
    ASSERT_TRUE(uitest::activate(w));
    w->addLine(oline(1, "X1", 5));
    w->addLine(oline(2, "", 3));   // no batch: refused
    w->cmdSave_Click();
    EXPECT_EQ(prompts->last(), "Please Correct or remove this invalid Entry");
    EXPECT_EQ(count("tblStockJournal"), 0);
    ASSERT_EQ(w->msg->currentRow(), 1);   // the refused line

    w->gridController()->removeLine(0);
    ASSERT_EQ(w->gridController()->lineCount(), 1);
    EXPECT_EQ(w->gridController()->text(0, OColItem), "Item 2");
    EXPECT_TRUE(w->gridController()->isRowEmpty(1));

    auto type = [&](int column, const QString& text) {
        w->msg->setFocus();
        w->gridController()->goTo(0, column);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    };
    w->gridController()->setText(0, OColBatch, "Y1");
    prompts->clear();
    type(OColExpiry, "1228");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(prompts->texts(), QStringList({"Enter the expiry as MM/YY (03/27 or Mar/27)"}));
    EXPECT_EQ(QApplication::focusWidget(), w->dtpFloat);
    EXPECT_EQ(w->msg->currentColumn(), int(OColExpiry));
    type(OColExpiry, "12/28");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(w->gridController()->date(0, OColExpiry), QDate(2028, 12, 31));
    EXPECT_EQ(w->gridController()->lineCount(), 1);

    w->cmdSave_Click();
    ASSERT_EQ(count("tblStockJournal"), 1) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT ItemID, Batch, Expiry FROM tblStockJournalDetail"),
              QStringList({"2|Y1|2028-12-31"}));
    EXPECT_DOUBLE_EQ(qoh(2, "Y1"), 3);
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 0);
}

// The physical-stock sheet lists an item's batches with the most stock first
// and those without any stock-ledger row last, on both engines.
TEST_P(StockCountWindowsTest, PhysicalStockListsBatchesWithoutStockLast)
{
    addBatch(1, 1, "X1", 3);
    addBatch(2, 1, "X2", 10);
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR) "
            "VALUES (3, 1, 'X0', ?, 0, 40, 50, 112, 45)",
            {QDate(2027, 6, 30)});
    auto* w = open<frmRackStock>("frmRackStock");
    ASSERT_TRUE(w);
    w->FillItemStock(1);
    ASSERT_EQ(w->gridController()->lineCount(), 3);
    QStringList batches;
    for (int r = 0; r < 3; ++r) batches << w->gridController()->text(r, PColBatch);
    EXPECT_EQ(batches, QStringList({"X2", "X1", "X0"}));
    EXPECT_EQ(w->gridController()->text(2, PColQty), "");
}

// A count saved after goods were sold while counting: the sheet showed 10,
// 2 went out on a delivery note, the count is applied to the 8 left. A count
// that now matches the stock saves nothing.
TEST_P(StockCountWindowsTest, CountSavedAfterASaleIsAppliedToTheStockAtSave)
{
    addParty(200, "RAVI");
    struct Case { qint64 item; const char* batch; const char* counted; double books; bool saved; };
    const Case cases[] = {{1, "X1", "7", 7, true}, {2, "Y1", "8", 8, false}};
    for (const Case& c : cases) addBatch(c.item, c.item, c.batch, 10);   // before any save takes ledger ids
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        auto* w = open<frmRackStock>("frmRackStock");
        ASSERT_TRUE(w);
        w->FillItemStock(c.item);
        ASSERT_EQ(w->gridController()->lineCount(), 1);
        EXPECT_EQ(w->gridController()->text(0, PColQty), "10");

        Voucher sale = voucher(DeliveryNote, {line(c.item, c.batch, 0, 2, 0, 10)});
        ASSERT_TRUE(store().save(sale).saved) << prompts->last().toStdString();
        ASSERT_DOUBLE_EQ(qoh(c.item, c.batch), 8);

        w->typeCell(0, PColActual, c.counted);
        const qint64 before = count("tblStockJournal");
        if (!c.saved) prompts->expect("The stock moved since the sheet was loaded");
        w->cmdSave_Click();
        prompts->verifyAllShown();
        EXPECT_DOUBLE_EQ(qoh(c.item, c.batch), c.books);
        EXPECT_DOUBLE_EQ(batchQty(c.item, c.batch), c.books);
        EXPECT_EQ(count("tblStockJournal"), before + (c.saved ? 1 : 0));
        if (c.saved) {
            EXPECT_EQ(rowsAsText("SELECT d.QOH, d.Actual, d.QtyIN, d.QtyOut FROM tblStockJournalDetail d "
                                 "JOIN tblStockJournal j ON j.VchID = d.VchID WHERE j.VchType = 'Physical Stock'"),
                      QStringList({"8|7|0|1"}));
        }
        delete w;
    }
}
