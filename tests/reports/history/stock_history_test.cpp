// The stock history window: an item's opening line, movements and totals, the
// kind and batch narrowing, each line opening its document, the export; and
// its cheque register mode with the literal cheque-number search.

#include "core/Globals.h"
#include "core/shell/ShellFixture.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "masters/items/ItemSelection.h"
#include "masters/items/frmSubWindow.h"
#include "reports/history/Register.h"
#include "reports/history/StockHistory.h"
#include "reports/history/frmStockHistory.h"
#include "sales/Register.h"
#include "sales/SalesFixture.h"
#include "sales/frmOlvoSales.h"
#include "ui/UiHelpers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace reports::history;

namespace {

// Drives the stock history window and its cheque register mode at two levels: the query functions
// that return lines and totals, and the window that shows them. Tests write ledger rows with hist
// or cheques with note, then either call the query directly or open the window through its
// registered factory, fill its boxes and press Show. The window pointer, the item selection, the
// picker and the login and format settings outlive a single call, so SetUp resets the settings and
// TearDown clears the rest. Dates default to April 2025, which makes earlier rows the opening
// balance.
class StockHistoryTest : public SalesDbTest {
protected:
    const QDate from{2025, 4, 1}, to{2025, 4, 30};
    qint64 nextHist = 100;

    void SetUp() override
    {
        SalesDbTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so without this check
        // the lines below would still run.
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        // The two formats differ on purpose: a quantity of 5 shows as "5" in a line but as "5.00"
        // in the totals, which tells the tests which format was applied.
        gSettings().gQtyFormat = "#0";
        gSettings().gAmtFormat = "#0.00";
        addItem(1, "PCM500");
        addItem(2, "DOLO650");
    }
    void TearDown() override
    {
        // exists() is asked first so that teardown touches the picker only when a test has brought
        // it up.
        if (masters::frmSubWindow::exists()) masters::frmSubWindow::instance()->hide();
        masters::gItemSelection().clear();
        shell::clearRegistry();
        // The window goes before the base class tears down the database it was opened on. A test
        // that never opened one, or gave its window away, leaves a null pointer, which delete
        // accepts.
        delete w;
        SalesDbTest::TearDown();
    }
    // Writes one ledger row under the next id, starting at 100. The purchase value is passed in,
    // while the others follow from the quantity: 50 per unit out for the sales value and 112 per
    // unit for the MRP value. For example, 5 in gives an MRP value of 560 and 3 out gives a sales
    // value of 150.
    void hist(const QDate& date, const QString& kind, qint64 ref, double in, double out, const QString& batch,
              qint64 item = 1, double pvalue = 0)
    {
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, AdnlRefID, ItemID, Batch, "
                "QtyIN, QtyOut, PvalueIN, PvalueOut, SValueIN, SValueOut, MrpValueIN, MrpValueOut, blnNonSaleable) "
                "VALUES (?, ?, ?, ?, '', ?, ?, ?, ?, ?, 0, 0, ?, ?, ?, 0)",
                {nextHist++, date, kind, ref, item, batch, in, out, pvalue, out * 50, in * 112, out * 112});
    }
    HistoryResult run(const QString& kind = {}, bool allBatches = true, const QString& batch = {})
    {
        // Fixed to item 1 and the fixture's April period, so rows for other items or dates must
        // drop out by themselves.
        return StockHistory(db, {1, kind, allBatches, batch, from, to});
    }
    // Puts the line's text back in front as column 0. An index into subItems is therefore one less
    // than the column: subItems[3] is column 4.
    static QStringList cells(const ListLine& l) { return QStringList{l.text} + l.subItems; }

    // Builds the window the way the shell does, by a request to the registered factory; flag and
    // statement select the cheque register.
    frmStockHistory* open(bool cheques)
    {
        reports::history::registerWindows();
        shell::WindowRequest req;
        req.key = cheques ? "ChequeRegister" : "StockHistory";
        req.flag = cheques;
        req.statement = cheques ? "ChequeRegister" : "";
        w = qobject_cast<frmStockHistory*>((*shell::windowFactory("frmStockHistory"))(req, nullptr));
        EXPECT_NE(w, nullptr);
        // Closing must not destroy the window, because the fixture still holds the pointer and
        // deletes it in TearDown.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        return w;
    }
    template <typename T> T* child(const char* name) const { return w->findChild<T*>(name); }
    // The item as the picker hands it back when the item box gets the focus.
    void chooseItem(qint64 id, const QString& name)
    {
        masters::gItemSelection().clear();
        masters::gItemSelection().add("ItemID", QString::number(id));
        masters::gItemSelection().add("ItemName", name);
        // Makes the window read the selection just filled, so no picker has to be operated by
        // hand.
        w->takeOverSelection();
    }
    void dates(const QDate& f, const QDate& t)
    {
        child<QDateEdit>("dtpFrom")->setDate(f);
        child<QDateEdit>("dtpTo")->setDate(t);
    }

    frmStockHistory* w = nullptr;
};

TEST_P(StockHistoryTest, NothingBeforeThePeriodGivesNoOpeningLine)
{
    hist({2025, 4, 5}, "Purchase", 7, 5, 0, "B1", 1, 200);
    hist({2025, 4, 5}, "Purchase", 7, 9, 0, "B1", 2);   // another item
    const HistoryResult r = run();
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(cells(r.lines[0]), (QStringList{"1", "Purchase", "05-Apr-2025", "B1", "5", "0", " 200.00", "0.00",
                                              "0.00", "0.00", "560.00", "0.00", "7", ""}));
    // The key joins the ledger id, 100 for the first row, to the line number 1.
    EXPECT_EQ(r.lines[0].key, "100Key1");
    // Quantities in the lines take the quantity format, the totals the amount format.
    EXPECT_EQ(r.qtyInText(), "Qty IN : 5.00");
    EXPECT_EQ(r.qtyOutText(), "Qty Out : 0.00");
    EXPECT_EQ(r.balanceText(), "Qty on Hand  : 5.00");
}

TEST_P(StockHistoryTest, OpeningLineMovementsAndTotalsNarrowedByKindAndBatch)
{
    hist({2025, 3, 2}, "Purchase", 1, 10, 0, "B1", 1, 400);
    hist({2025, 3, 9}, "Sales", 2, 0, 3, "B1");
    hist({2025, 3, 9}, "Purchase", 3, 6, 0, "B2", 1, 240);
    // The sale is written before the purchase of the same day, so listing by ledger id would give
    // the wrong order.
    hist({2025, 4, 3}, "Sales", 4, 0, 2, "B2");
    hist({2025, 4, 3}, "Purchase", 5, 4, 0, "B1", 1, 160);
    hist({2025, 5, 1}, "Sales", 6, 0, 1, "B1");   // after the period

    const HistoryResult all = run();
    // Three lines stand for six rows: three March rows merge into the opening line, two fall in
    // April and the May sale is left out.
    ASSERT_EQ(all.lines.size(), 3);
    EXPECT_EQ(all.lines[0].key, "OpeningKey");
    // The opening line is dated on the first day of the period and holds net figures: 10 - 3 + 6 =
    // 13 units, 400 + 240 = 640 purchase value, 3 x 50 = 150 as negative sales value, and 13 x 112
    // = 1456 MRP value.
    EXPECT_EQ(cells(all.lines[0]), (QStringList{"1", "Opening", "01-Apr-2025", "ALL BATCHES", "13", "0", " 640.00",
                                                "0", "-150.00", "0", "1456.00", "0", "0", "0"}));
    // Same day: by kind.
    EXPECT_EQ(all.lines[1].kind(), "Purchase");
    EXPECT_EQ(all.lines[1].text, "2");
    EXPECT_EQ(all.lines[2].kind(), "Sales");
    // The net opening quantity counts wholly as IN: 13 + 4 = 17. Out holds only the 2 sold in the
    // period, which leaves 15.
    EXPECT_EQ(all.qtyInText(), "Qty IN : 17.00");
    EXPECT_EQ(all.qtyOutText(), "Qty Out : 2.00");
    EXPECT_EQ(all.balanceText(), "Qty on Hand  : 15.00");

    struct Case {
        const char* name;
        QString kind;
        bool allBatches;
        QString batch;
        QStringList opening;   // the opening line's quantity, empty when there is none
        QStringList kinds;
        double in, out;
    };
    // With sales only, the opening is -3 and goes into IN with its sign, so IN is -3 and Out 2.
    // For batch B1 the opening is 10 - 3 = 7, and April's 4 make 11. An empty batch with
    // allBatches off matches no row here rather than all of them.
    const std::vector<Case> cases = {
        // A kind also narrows the opening line to that kind's earlier movements.
        {"sales only", "Sales", true, "", {"-3"}, {"Opening", "Sales"}, -3, 2},
        {"batch B1", "", false, "B1", {"7"}, {"Opening", "Purchase"}, 11, 0},
        // A batch typed that no list offers still filters on its text.
        {"unknown batch", "", false, "ZZ9", {}, {}, 0, 0},
        {"empty batch", "", false, "", {}, {}, 0, 0},
        {"kind and batch", "Purchase", false, "B2", {"6"}, {"Opening"}, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryResult r = run(c.kind, c.allBatches, c.batch);
        QStringList kinds;
        for (const ListLine& l : r.lines) kinds << l.kind();
        EXPECT_EQ(kinds, c.kinds);
        // A case without an opening may have no lines at all, so the first line is read only when
        // one is expected.
        if (!c.opening.isEmpty()) {
            EXPECT_EQ(r.lines[0].subItems[3], c.opening[0]);
        }
        EXPECT_DOUBLE_EQ(r.qtyIn, c.in);
        EXPECT_DOUBLE_EQ(r.qtyOut, c.out);
    }
    // The totals agree with a plain sum over the ledger.
    EXPECT_DOUBLE_EQ(all.qtyIn - all.qtyOut,
                     db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory "
                                            "WHERE ItemID = 1 AND VchDate <= ?", {to})));
}

TEST_P(StockHistoryTest, EachKindOpensItsDocumentWindow)
{
    struct Case {
        QString kind;
        QString window;      // empty: nothing opens
        // The four stock journal kinds share one window and differ only in this mode number and
        // the caption.
        int winMode;
        bool listOff;
        // What this carries depends on the window: the item's id for a purchase, whether an item
        // was chosen for the stock journal, and an invalid variant where nothing is passed.
        QVariant fifth;
    };
    const std::vector<Case> cases = {
        {"Opening Stock", "frmOpeningStock", 0, true, false},
        {"Purchase", "frmPurchase", 0, true, qint64(1)},
        {"Sales", "frmOlvoSales", 0, true, false},
        {"SalesCash", "frmOlvoSales", 0, true, false},
        {"Estimate", "frmOlvoSales", 0, true, false},
        {"Physical Stock", "frmRackStock", 0, true, {}},
        {"Sales Return", "frmStockJournal", 5, true, true},
        {"Purchase Return", "frmStockJournal", 6, true, true},
        {"Delivery Note", "frmStockJournal", 4, true, true},
        {"Receipt Note", "frmStockJournal", 3, false, true},
        {"Opening", "", 0, false, {}},
        {"Stock Adjustment", "", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.toStdString());
        // Laid out as a real line is: the document id 42 sits at subItems[11], which is column 12,
        // and the additional reference at subItems[12]. The spaces around A7 must be trimmed on
        // the way.
        ListLine line{"9Key2", "2", {c.kind, "03-Apr-2025", "B1", "1", "0", "", "", "", "", "", "", "42", " A7 "}};
        const auto t = documentOf(line, 1);
        ASSERT_EQ(t.has_value(), !c.window.isEmpty());
        // The kinds that open nothing end here; reading the empty optional below would be invalid.
        if (!t) continue;
        EXPECT_EQ(t->window, c.window);
        EXPECT_EQ(t->request.refId, 42);
        EXPECT_TRUE(t->request.editMode);
        EXPECT_EQ(t->request.winMode, c.winMode);
        EXPECT_EQ(t->listOff, c.listOff);
        EXPECT_EQ(t->request.fifth, c.fifth);
        // The opening stock window is left out of this check; for the others the reference must
        // arrive trimmed.
        if (c.window != "frmOpeningStock") {
            EXPECT_EQ(t->request.adnlRefNo, "A7");
        }
        if (c.window == "frmStockJournal") {
            EXPECT_EQ(t->request.caption, c.kind);
        }
    }
    // Without an item in the box the stock journal is told no item was chosen.
    ListLine back{"9Key2", "2", {"Sales Return", "", "", "", "", "", "", "", "", "", "", "42", ""}};
    EXPECT_EQ(documentOf(back, 0)->request.fifth, false);
}

TEST_P(StockHistoryTest, WindowShowsTheItemsHistoryAndTotals)
{
    // The batches separate the conditions on the list: OLD has expired, X1 belongs to item 2, and
    // B0 has the higher id but the earlier expiry, so id order would not pass.
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry) VALUES (1, 1, 'B1', ?), (2, 1, 'B0', ?), "
            "(3, 1, 'OLD', ?), (4, 2, 'X1', ?)",
            {QDate(2027, 6, 30), QDate(2026, 1, 31), QDate(2025, 1, 31), QDate(2027, 1, 1)});
    hist({2025, 3, 2}, "Purchase", 1, 10, 0, "B1");
    hist({2025, 4, 3}, "Sales", 4, 0, 2, "B1");
    hist({2025, 4, 4}, "Sales", 5, 0, 1, "B0");
    open(false);
    EXPECT_EQ(w->windowTitle(), "Stock History");
    EXPECT_EQ(child<QLabel>("lblitem")->text(), "&Item");
    EXPECT_EQ(child<QLabel>("lblSerialNo")->text(), "Batch:");
    auto* kinds = child<QComboBox>("cboVchType");
    EXPECT_EQ(kinds->itemText(0), "<All Vouchers>");
    // The kinds come to two plus the "all" entry at index 0.
    EXPECT_EQ(kinds->count(), 3);   // Purchase, Sales
    auto* list = child<QTreeWidget>("lvwHistory");
    EXPECT_EQ(list->columnCount(), 14);
    EXPECT_EQ(list->headerItem()->text(1), "VoucherType.");
    // Column 12 holds the document's id, which opening a line needs but the user does not see.
    EXPECT_TRUE(list->isColumnHidden(12));

    // Show without an item: the message, and the picker opens on the box.
    prompts->expect("Please select an item to show details");
    child<QPushButton>("cmdShow")->click();
    prompts->verifyAllShown();
    // The refused Show leaves the picker open, so it is put away before an item is chosen
    // directly.
    masters::frmSubWindow::instance()->hide();

    chooseItem(1, "Item PCM500");
    EXPECT_EQ(child<QLineEdit>("txtItem")->text(), "Item PCM500");
    auto* batches = child<QComboBox>("cboSerialNo");
    // "<ALL>", then the batches expiring after the working date, soonest first.
    QStringList got;
    for (int i = 0; i < batches->count(); ++i) got << batches->itemText(i);
    EXPECT_EQ(got, (QStringList{"<ALL>", "B0", "B1"}));
    EXPECT_EQ(batches->currentIndex(), 0);

    dates(from, to);
    child<QPushButton>("cmdShow")->click();
    // The opening of 10 from March, then the two April sales. Out is 2 + 1 = 3, so 7 remain.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Opening");
    EXPECT_EQ(list->topLevelItem(0)->text(4), "10");
    EXPECT_EQ(child<QLabel>("lblQtyIN")->text(), "Qty IN : 10.00");
    EXPECT_EQ(child<QLabel>("lblQtyOut")->text(), "Qty Out : 3.00");
    EXPECT_EQ(child<QLabel>("lblQtyBalance")->text(), "Qty on Hand  : 7.00");

    // A batch typed that the list lacks still filters; then one of the list.
    batches->setEditText("NOSUCH");
    child<QPushButton>("cmdShow")->click();
    // An empty result must also reset the totals; those of the previous Show may not stay on the
    // labels.
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(child<QLabel>("lblQtyBalance")->text(), "Qty on Hand  : 0.00");
    batches->setCurrentIndex(1);   // B0
    child<QPushButton>("cmdShow")->click();
    // B0 has no movement before April, so its single sale stands without an opening line.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(3), "B0");

    // A kind narrows the list.
    batches->setCurrentIndex(0);
    kinds->setCurrentIndex(kinds->findText("Purchase"));
    child<QPushButton>("cmdShow")->click();
    // April has only sales, so Purchase leaves just the opening line built from March's 10.
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "Opening");
}

TEST_P(StockHistoryTest, MenuItemsOpenTheirMode)
{
    shelltest::ShellEnv env;
    env.setUp();
    reports::history::registerWindows();
    // Returns the single open history window, or null when there is none. It runs pending events
    // first, so that the effects of the menu action have taken place before the windows are
    // counted.
    const auto only = [&] {
        QApplication::processEvents();
        const QList<QWidget*> open = env.main->childWindows("frmStockHistory");
        EXPECT_EQ(open.size(), 1);
        return open.isEmpty() ? nullptr : qobject_cast<frmStockHistory*>(open.front());
    };
    struct Case {
        QString how;
        bool cheques;
        // The order goes from cheque register to stock history and back, so a mode left over from
        // the window before would show up in either direction.
        QString caption;
    };
    // Each opening starts a fresh window in its mode, in place of the open one.
    for (const Case& c : std::vector<Case>{{"mnuChequeRegister", true, "Cheque Register"},
                                           {"mnuStockHistory", false, "Stock History"},
                                           {"mnuChequeRegister", true, "Cheque Register"}}) {
        SCOPED_TRACE(c.how.toStdString());
        QAction* item = env.main->menuAction(c.how);
        ASSERT_NE(item, nullptr);
        item->trigger();
        frmStockHistory* opened = only();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->mblnChequeRegister, c.cheques);
        EXPECT_EQ(opened->windowTitle(), c.caption);
    }
    env.tearDown();
}

TEST_P(StockHistoryTest, KeysOfTheWindow)
{
    open(false);
    // Focus checks need an active window: without one, focusWidget() does not follow setFocus.
    ASSERT_TRUE(uitest::activate(w));
    auto* item = child<QLineEdit>("txtItem");
    item->setFocus();
    QApplication::processEvents();
    // F9 to the list; Enter moves on from the boxes; a letter in the item box opens the picker.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    EXPECT_EQ(QApplication::focusWidget(), w->list());
    item->setFocus();
    QTest::keyClick(item, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), child<QComboBox>("cboSerialNo"));
    // The key goes straight to the item box although the focus has moved to the batch box. The
    // picker must remember the item box as the control it was opened for.
    QTest::keyClick(item, Qt::Key_P);
    auto* picker = masters::frmSubWindow::instance();
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->FocusControl.data(), item);
    picker->hidePicker();
    // Esc closes the window.
    QPointer<frmStockHistory> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    // From here the window may delete itself; clearing w keeps TearDown from deleting it a second
    // time.
    w = nullptr;
    QTest::keyClick(alive->list(), Qt::Key_Escape);
    QApplication::processEvents();
    // processEvents does not handle deferred deletions outside a running event loop, so they are
    // sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    // Does nothing if the window is already gone, and otherwise cleans up one that was merely
    // hidden.
    delete alive.data();
}

TEST_P(StockHistoryTest, ShowIsRefusedWithoutTheRight)
{
    open(false);
    chooseItem(1, "Item PCM500");
    // An entry here takes the right away: the list is empty in the other tests, where Show works.
    // The name stands between two separator characters.
    gLogin().gAccessLevel = QString(QChar(0x00DC)) + "STOCK HISTORY" + QChar(0x00DC);
    prompts->expect("User Permission denied for all Activities.");
    w->cmdShow_Click();
    prompts->verifyAllShown();
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);
}

TEST_P(StockHistoryTest, ToBeforeFromIsRefusedNamingBothDates)
{
    // Gives the final Show, with the dates put right, a line to find.
    hist({2025, 4, 3}, "Sales", 4, 0, 2, "B1");
    open(false);
    chooseItem(1, "Item PCM500");
    dates(QDate(2026, 4, 1), QDate(2020, 12, 16));
    w->cmdShow_Click();
    // Stops before last() is called when no message was shown at all.
    ASSERT_FALSE(prompts->texts().isEmpty());
    EXPECT_EQ(prompts->last(), "The To date 16-Dec-2020 is before the From date 01-Apr-2026. Please correct the dates.");
    EXPECT_EQ(w->list()->topLevelItemCount(), 0);
    dates(from, to);
    w->cmdShow_Click();
    // The same window works again once the dates are in order, so the refusal leaves nothing
    // blocked.
    EXPECT_GT(w->list()->topLevelItemCount(), 0);
}

TEST_P(StockHistoryTest, DoubleClickOnASalesLineOpensTheBillAndTheOpeningLineNothing)
{
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 20);   // a purchase in January: the opening line
    addSale(55, "Sales", 31, QDate(2025, 4, 10));
    addSaleLine(55, 1, 50, 2);
    // The bill and its line do not reach the ledger by themselves here. This row links to the bill
    // by its id 55, while 31 is the number shown in the bill window.
    hist({2025, 4, 10}, "Sales", 55, 0, 2, "B1");
    // Without this the history window would find no factory for the sales window.
    sales::registerWindows();
    open(false);
    chooseItem(1, "Item PCM500");
    dates(from, to);
    w->cmdShow_Click();
    auto* list = w->list();
    ASSERT_EQ(list->topLevelItemCount(), 2);

    // The bill opens outside any shell, so it is looked for among the application's top-level
    // widgets.
    const auto salesWindows = [] {
        QList<sales::frmOlvoSales*> out;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<sales::frmOlvoSales*>(t)) out << s;
        return out;
    };
    list->setCurrentItem(list->topLevelItem(0));
    // Item views receive mouse events on their viewport, so the click goes there and not to the
    // list itself.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                       list->visualItemRect(list->topLevelItem(0)).center());
    EXPECT_TRUE(salesWindows().isEmpty());

    list->setCurrentItem(list->topLevelItem(1));
    QTest::keyClick(list, Qt::Key_Return);
    const auto opened = salesWindows();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0]->txtVchNo->text(), "31");
    // Opening a sales line asks for the list to be switched off, so it must be usable again
    // afterwards.
    EXPECT_TRUE(list->isEnabled());
    // TearDown deletes only w, so the bill window is removed here.
    delete opened[0];
}

TEST_P(StockHistoryTest, ExportNamesTheSheetAfterThePeriod)
{
    hist({2024, 4, 5}, "Purchase", 7, 5, 0, "B1");
    open(false);
    chooseItem(1, "Item PCM500");
    dates({2024, 4, 1}, {2025, 3, 31});
    w->cmdShow_Click();
    QString file;
    // Takes the place of opening the finished file and keeps its path. An empty path after the
    // first answer, No, shows that nothing was opened.
    ui::setOpenHandler([&](const QUrl& u) {
        file = u.toLocalFile();
        return true;
    });
    prompts->expect("Do you want to export the displayed data to 'Excel'.", ui::No);
    w->cmdExport_Click();
    EXPECT_TRUE(file.isEmpty());
    prompts->expect("Do you want to export the displayed data to 'Excel'.", ui::Yes);
    w->cmdExport_Click();
    // The handler refers to the local variable file, so it must be removed before the test ends.
    ui::setOpenHandler({});
    ASSERT_FALSE(file.isEmpty());
    xlsx::Reader r;
    ASSERT_TRUE(r.open(file));
    EXPECT_EQ(r.sheetNames(), QStringList{" (01-04-24-31-03-25)"});
    ASSERT_TRUE(r.selectSheet(0));
    EXPECT_EQ(r.text(2, 1), "Stock History From:01-04-24 To:31-03-25");
    // Headings are in row 4 and lines start in row 5. Sheet columns count from 1, so sheet column
    // 2 is list column 1, and column 13 is the list's hidden column 12.
    EXPECT_EQ(r.text(4, 2), "VoucherType.");
    EXPECT_EQ(r.text(5, 2), "Purchase");
    EXPECT_EQ(r.text(5, 13), "7");   // the document's id goes along
}

// ---- cheque register

class ChequeRegisterTest : public StockHistoryTest {
protected:
    // Writes one note whose number is "V" plus its id. Cheque number and date are variants so that
    // a test can store null, and the row's own ID is left to the database.
    void note(qint64 vch, const QString& kind, const QDate& vchDate, const QVariant& chequeNo,
              const QVariant& chequeDate, double amount, const QString& status = "Pending")
    {
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, amount, VchType, ChequeNo, BankName, ChequeStatus, "
                "ChequeDate, Notes) VALUES (?, ?, ?, ?, ?, ?, 'SBI', ?, ?, 'n')",
                {vch, "V" + QString::number(vch), vchDate, amount, kind, chequeNo, status, chequeDate});
    }
    QStringList numbers(const ChequeFilter& f) const
    {
        QStringList out;
        // Index 4 is column 5, the cheque number.
        for (const ListLine& l : ChequeRegister(db, f).lines) out << l.subItems[4];
        return out;
    }
};

TEST_P(ChequeRegisterTest, NumberKindStatusAndChequeDateChooseTheCheques)
{
    // Each row covers one condition. An empty and a null cheque number are both left out, and
    // voucher 8 shows that the period applies to the cheque date: it is dated in April but appears
    // only under May.
    note(1, "Receipt", {2025, 4, 2}, "104512", QDate(2025, 4, 2), 100);
    note(2, "Payment", {2025, 4, 3}, "4%99", QDate(2025, 4, 3), 200, "Cleared");
    note(3, "Payment", {2025, 4, 4}, "4599", QDate(2025, 4, 4), 300);
    note(4, "Receipt", {2025, 4, 5}, "4_7", QDate(2025, 4, 5), 400);
    note(5, "Receipt", {2025, 4, 6}, "4A7", QDate(2025, 4, 6), 500);
    note(6, "Receipt", {2025, 4, 7}, "", QDate(2025, 4, 7), 600);         // no cheque number
    note(7, "Receipt", {2025, 4, 7}, QVariant(), QDate(2025, 4, 7), 650);
    note(8, "Receipt", {2025, 4, 8}, "4588", QDate(2025, 5, 8), 700);     // voucher inside, cheque after
    note(9, "DebitNote", {2025, 4, 9}, "9045", QDate(2025, 4, 9), 800);

    struct Case {
        const char* name;
        ChequeFilter filter;
        QStringList numbers;
    };
    // As a LIKE wildcard, "4%" would match every number containing a 4, and "4_" would also find
    // 4599 and 4A7. Taken literally, each finds one cheque. A box with only blanks counts as
    // empty.
    const std::vector<Case> cases = {
        {"all in the period", {"", "", "", from, to}, {"104512", "4%99", "4599", "4_7", "4A7", "9045"}},
        {"contains 45", {"45", "", "", from, to}, {"104512", "4599", "9045"}},
        {"percent literally", {"4%", "", "", from, to}, {"4%99"}},
        {"underscore literally", {"4_", "", "", from, to}, {"4_7"}},
        {"blank box", {"  ", "", "", from, to}, {"104512", "4%99", "4599", "4_7", "4A7", "9045"}},
        {"kind", {"", "Payment", "", from, to}, {"4%99", "4599"}},
        {"status", {"", "", "Cleared", from, to}, {"4%99"}},
        {"kind without cheques", {"", "Sales", "", from, to}, {}},
        {"May", {"", "", "", {2025, 5, 1}, {2025, 5, 31}}, {"4588"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbers(c.filter), c.numbers);
    }
    // 9045 ends in the same digits but does not contain 1045, so only one line remains.
    const ChequeResult r = ChequeRegister(db, {"1045", "", "", from, to});
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.headings, (QStringList{"VchNo", "VchType", "VchDate", "ChequeDate", "Amount", "ChequeNo",
                                       "BankName", "ChequeStatus", "Notes"}));
    // The database assigned this ID, so it is read back before the key is checked: the line
    // number, then the ID.
    const qint64 id = db::toInt(db.scalar("SELECT ID FROM tblNotes WHERE VchId = 1"));
    EXPECT_EQ(r.lines[0].key, "1Key" + QString::number(id) + "Key");
    EXPECT_EQ(QStringList{r.lines[0].text} + r.lines[0].subItems,
              (QStringList{"V1", "Receipt", "02-Apr-2025", "02-Apr-2025", "100", "104512", "SBI", "Pending", "n"}));
    // No cheques means no headings either, which is why the window ends up without columns.
    EXPECT_TRUE(ChequeRegister(db, {"", "Sales", "", from, to}).headings.isEmpty());
}

TEST_P(ChequeRegisterTest, WindowListsChequesAndEachOpensItsVoucher)
{
    note(12, "Receipt", {2025, 4, 2}, "4512", QDate(2025, 4, 2), 100);
    note(13, "DebitNote", {2025, 4, 3}, "4513", QDate(2025, 4, 3), 200, "Cleared");
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate) VALUES (1, 12, 'Receipt', ?), "
            "(2, 13, 'DebitNote', ?)",
            {QDate(2025, 4, 2), QDate(2025, 4, 3)});
    QList<shell::WindowRequest> seen;
    for (const char* name : {"frmReceipt", "frmCreditNote"})
        shell::registerWindow(name, [&](const shell::WindowRequest& r, QWidget*) -> QWidget* {
            seen << r;
            return nullptr;
        });
    open(true);
    EXPECT_EQ(w->windowTitle(), "Cheque Register");
    EXPECT_EQ(child<QLabel>("lblitem")->text(), "Cheque &Number");
    EXPECT_EQ(child<QLabel>("lblSerialNo")->text(), "Status:");
    EXPECT_TRUE(child<QLabel>("lblQtyIN")->isHidden());
    auto* kinds = child<QComboBox>("cboVchType");
    EXPECT_EQ(kinds->itemText(0), "<All Vouchers>");
    EXPECT_NE(kinds->findText("DebitNote"), -1);
    auto* status = child<QComboBox>("cboSerialNo");
    EXPECT_EQ(status->itemText(0), "<ALL>");
    EXPECT_NE(status->findText("Cleared"), -1);

    // Keys go into the cheque box as typed; no item picker.
    auto* box = child<QLineEdit>("txtItem");
    QTest::keyClicks(box, "45");
    EXPECT_EQ(box->text(), "45");
    // Typing letters or digits in this box opens the picker in stock history mode; here they are
    // the search text.
    EXPECT_FALSE(masters::frmSubWindow::exists() && masters::frmSubWindow::instance()->isVisible());
    dates(from, to);
    child<QPushButton>("cmdShow")->click();
    auto* list = w->list();
    // Both cheque numbers, 4512 and 4513, contain the typed 45.
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->columnCount(), 9);
    EXPECT_EQ(list->headerItem()->text(5), "ChequeNo");

    list->setCurrentItem(list->topLevelItem(0));   // the receipt
    w->openSelectedLine();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].vchType, "Receipt");
    EXPECT_EQ(seen[0].refId, 12);
    list->setCurrentItem(list->topLevelItem(1));   // the debit note opens nothing
    w->openSelectedLine();
    // The count stays at 1, so the second line made no request to either factory.
    EXPECT_EQ(seen.size(), 1);

    // A status narrows; a kind without cheques empties the list and its columns.
    status->setCurrentIndex(status->findText("Cleared"));
    w->cmdShow_Click();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "V13");
    // Back to all statuses, so the empty result below comes only from the search text: neither
    // number contains a percent sign.
    status->setCurrentIndex(0);
    box->setText("4%");
    w->cmdShow_Click();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 0);
    // Nothing to export without columns: no question.
    w->cmdExport_Click();
    EXPECT_FALSE(prompts->wasShown("export"));
}

// A derived fixture does not inherit the TEST_P cases of its base, so each of the two suites is
// named on its own line.
VARNOK_DB_TEST(StockHistoryTest);
VARNOK_DB_TEST(ChequeRegisterTest);

} // namespace
