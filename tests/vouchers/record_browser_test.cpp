// The record browser as a user works it: lists of a kind for a period with
// their keys, sorting, New/Edit through the window registry, Delete with the
// entry leaving the list only when the record is gone, and the deactivation
// offer colouring an item green.

#include "VoucherFixture.h"

#include "core/shell/ExplorerLists.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/BrowserLists.h"
#include "vouchers/Register.h"
#include "vouchers/frmEditWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPointer>
#include "vouchers/BrowserModel.h"
#include <QTableView>
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QToolBar>

using namespace vouchers;

namespace {

// Records what the browser asks of the program.
class RecordingHost : public BrowserHost {
public:
    // Keeps the request by value, because open receives it by reference and a test reads it only
    // after that call has returned.
    struct Opened { QString cls; shell::WindowRequest req; bool fresh; };
    std::vector<Opened> opened;
    QStringList dispatched, commands;
    // Returns null instead of building a window, so a test judges an opening by what was appended
    // to opened, never by the pointer. The three methods write to separate lists, which shows by
    // which route a command left the browser.
    QWidget* open(const QString& cls, const shell::WindowRequest& req, bool fresh) override
    {
        opened.push_back({cls, req, fresh});
        return nullptr;
    }
    void dispatch(const QString& key) override { dispatched << key; }
    void menuCommand(const QString& name) override { commands << name; }
};

} // namespace

class RecordBrowserTest : public VoucherDbTest {
protected:
    // The base SetUp may skip the test, but a skip doesn't stop this override from running on, so
    // it has to return itself before touching the shared state.
    void SetUp() override
    {
        VoucherDbTest::SetUp();
        if (IsSkipped()) return;
        // The admin flag doesn't lift a denial: the rights tests below leave it set and are still
        // refused once a node is named in gAccessLevel.
        gLogin().gBlnAdmin = true;
        shell::explorerLists() = shell::ExplorerLists::build({true, true, true, true});
        // The program keeps a pointer to this fixture's member, so it must not outlive the test;
        // TearDown takes it back.
        setBrowserHost(&host);
    }
    // Runs for a skipped test as well. The host is withdrawn first, since the pointer would dangle
    // once the fixture is destroyed.
    void TearDown() override
    {
        setBrowserHost(nullptr);
        VoucherDbTest::TearDown();
    }
    // Derives number and AutoNum from the id, so a list can be checked by its numbers: bill(3,
    // ...) is listed as "S3". The ledger and party are the same for each bill; only kind, date and
    // amount vary.
    void bill(qint64 id, const QString& kind, const QDate& date, double amount = 100)
    {
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Party, BillAmt, MOP) "
                "VALUES (?, ?, ?, ?, ?, 102, 'ANAND MEDICALS', ?, 'Cash')",
                {id, "S" + QString::number(id), id, date, kind, amount});
    }
    // Reads through the model's indexes, so it yields the display text as formatted and the rows
    // in their current sort order.
    static QStringList column(QAbstractItemModel* m, int c)
    {
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    }
    // Collects the keys in row order, so a comparison with it checks the order of the entries as
    // well as their ids.
    static QStringList keys(frmEditWindow* w)
    {
        QStringList out;
        for (int r = 0; r < w->model()->rowCount(); ++r) out << w->keyOf(r);
        return out;
    }
    RecordingHost host;
};

TEST_P(RecordBrowserTest, KeysCarryTheRecordIds)
{
    db.exec("INSERT INTO tblCategories (CategoryID, Category, Remarks) VALUES (12, 'TABLETS', '')");
    // The answer has to be queued before the save, which asks for the starting number.
    prompts->expectInput("Please enter the starting ", "1");
    // Two customers make two lines, so the voucher gets two tblNotes rows under a single VchId.
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}, {kFarCustomer, 50}});
    ASSERT_TRUE(store().save(v).saved);
    const auto lineIds = db.rows("SELECT ID FROM tblNotes WHERE VchId = ? ORDER BY ID", {v.vchId});

    // A QPointer turns null when its widget is destroyed, so it can't dangle if closing the window
    // deletes it.
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Category");
    EXPECT_EQ(w->windowTitle(), "Varn Nok Edit Window [Category]");
    EXPECT_TRUE(keys(w).contains("12Key"));
    EXPECT_EQ(idOfKey("12Key"), 12);
    EXPECT_EQ(w->model()->headerData(0, Qt::Horizontal).toString(), "Category");

    w->DisplayEditData("Receipt");
    const QString k1 = QString::number(v.vchId) + "Key" + QString::number(db::toInt(lineIds[0][0])) + "Key";
    const QString k2 = QString::number(v.vchId) + "Key" + QString::number(db::toInt(lineIds[1][0])) + "Key";
    EXPECT_EQ(keys(w), (QStringList{k1, k2}));   // one entry per line
    // Only the leading number counts, so the second line resolves to the same voucher as the
    // first; a command on either line acts on the whole voucher.
    EXPECT_EQ(idOfKey(k2), v.vchId);
    EXPECT_EQ(w->model()->headerData(2, Qt::Horizontal).toString(), "DRLedger");
    EXPECT_EQ(column(w->model(), 3), (QStringList{"ANAND MEDICALS", "BANGALORE PHARMA"}));
    EXPECT_EQ(column(w->model(), 4), (QStringList{"100.00", "50.00"}));
    w->close();
}

TEST_P(RecordBrowserTest, PeriodIncludesBothEndsAndQuotationListsEstimates)
{
    // The dates sit on the first day of the period, inside it, on its last day and one day past
    // it. With 1 to 10 April chosen, S1 to S3 are listed and S4 is not. Bill 5 falls inside the
    // period but is of another kind, so it must stay out of the Sales list.
    bill(1, "Sales", QDate(2025, 4, 1));
    bill(2, "Sales", QDate(2025, 4, 5));
    bill(3, "Sales", QDate(2025, 4, 10));
    bill(4, "Sales", QDate(2025, 4, 11));
    bill(5, "Estimate", QDate(2025, 4, 10));
    QPointer<frmEditWindow> w = new frmEditWindow;
    // The dates are set before DisplayEditData so that the list is loaded for this period.
    w->findChild<QDateEdit*>("dtpFrom")->setDate(QDate(2025, 4, 1));
    w->findChild<QDateEdit*>("dtpTo")->setDate(QDate(2025, 4, 10));
    w->DisplayEditData("Sales");
    // The latest bill comes first; dates and ids rise together in these rows.
    EXPECT_EQ(column(w->model(), 0), (QStringList{"S3", "S2", "S1"}));
    EXPECT_EQ(column(w->model(), 1).front(), "10/Apr/2025");

    // The browser turns the requested name into the stored kind, so title and currentKind say
    // "Estimate", while the registry keeps the name as it was asked for, "Quotation".
    w->DisplayEditData("Quotation");
    EXPECT_EQ(w->windowTitle(), "Varn Nok Edit Window [Estimate]");
    EXPECT_EQ(w->currentKind(), "Estimate");
    EXPECT_EQ(column(w->model(), 0), QStringList{"S5"});
    EXPECT_EQ(ui::Registry::get(gLogin().gApp, "Setings", "ExpDef"), "Quotation");

    // A separator matches no list: the estimates stay on show.
    w->DisplayEditData("================");
    EXPECT_EQ(column(w->model(), 0), QStringList{"S5"});
    w->close();
}

TEST_P(RecordBrowserTest, HeaderClicksSortAsTextFirstDescending)
{
    // The codes are inserted out of order, so the ascending list checked first can't simply be the
    // order of insertion.
    for (const auto& [id, code] : std::vector<std::pair<int, QString>>{{601, "B2"}, {602, "A10"}, {603, "C1"}})
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (?, ?, ?, 1)",
                {id, code, "ITEM " + code});
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Items");
    EXPECT_EQ(column(w->model(), 0), (QStringList{"A10", "B2", "C1"}));
    EXPECT_EQ(w->model()->headerData(10, Qt::Horizontal).toString(), "ActiveStatus");
    // Emitting the header's signal runs the sort without a mouse click, so the window needn't be
    // shown.
    emit w->list()->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(w->model(), 0), (QStringList{"C1", "B2", "A10"}));
    // This click is on another column and yet sorts ascending: the direction flips from one click
    // to the next and doesn't start again at descending for a new column. The item names are built
    // from the codes, so the codes show the order in either case.
    emit w->list()->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(w->model(), 0), (QStringList{"A10", "B2", "C1"}));
    w->close();
}

TEST_P(RecordBrowserTest, NewAndEditGoThroughTheirWindows)
{
    bill(7, "SalesCash", QDate(2025, 4, 10));
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("SalesCash");
    // Nothing is selected by the test, so Edit takes the entry that is current after loading, here
    // the only one, bill 7.
    w->tbToolBar_ButtonClick("Edit");
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].cls, "frmOlvoSales");
    EXPECT_EQ(host.opened[0].req.vchType, "SalesCash");
    EXPECT_TRUE(host.opened[0].req.editMode);
    EXPECT_EQ(host.opened[0].req.refId, 7);
    // For a voucher kind New goes out through dispatch with the kind as its key, whereas Edit asks
    // the host to open a window with the record's id.
    w->tbToolBar_ButtonClick("New");
    EXPECT_EQ(host.dispatched, QStringList{"SalesCash"});

    // Masters go through menu commands instead. Supplier and customer share a window, hence
    // "mnuCustomer" for a supplier.
    w->DisplayEditData("Supplier");
    w->tbToolBar_ButtonClick("New");
    w->DisplayEditData("Category");
    w->tbToolBar_ButtonClick("New");
    w->DisplayEditData("Ledger");
    w->tbToolBar_ButtonClick("New");
    EXPECT_EQ(host.commands, (QStringList{"mnuCustomer", "mnuCategory", "mnuLedger"}));

    // The name shown, "Debit Note", becomes the voucher type "DebitNote", and the window is the
    // one named for credit notes; vchType is what tells the two apart.
    w->DisplayEditData("Debit Note");
    w->tbToolBar_ButtonClick("New");
    EXPECT_EQ(host.opened.back().cls, "frmCreditNote");
    EXPECT_EQ(host.opened.back().req.vchType, "DebitNote");
    EXPECT_FALSE(host.opened.back().req.editMode);
    w->close();
}

// New on a report kind opens its selector only after the selector's open
// right, as the menus do.
TEST_P(RecordBrowserTest, NewOnAReportKindChecksTheSelectorsOpenRight)
{
    const struct { const char* kind; const char* cls; } cases[] = {
        {"Sales Reports", "frmSalesReport"},
        {"Purchase Reports", "frmPurchaseReport"},
        {"Stock Reports", "frmStockReport"},
    };
    QPointer<frmEditWindow> w = new frmEditWindow;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        w->DisplayEditData(c.kind);
        // gAccessLevel lists what is denied, each name enclosed in the character 0x00DC. Here it
        // denies exactly the kind under test.
        gLogin().gAccessLevel = QString(QChar(0x00DC)) + c.kind + QChar(0x00DC);
        // The recorder and the prompts are emptied for each kind, as otherwise a window or refusal
        // from the previous round would satisfy or spoil the checks.
        host.opened.clear();
        prompts->clear();
        w->tbToolBar_ButtonClick("New");
        EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
        EXPECT_TRUE(host.opened.empty());

        // Another selector's right denied: this one opens.
        gLogin().gAccessLevel = QStringLiteral("\u00DCOrder Reports\u00DC");
        w->tbToolBar_ButtonClick("New");
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0].cls, c.cls);
        EXPECT_FALSE(host.opened[0].fresh);
    }
    // The rights text belongs to the global login, not to the fixture, so it is emptied before the
    // test ends.
    gLogin().gAccessLevel.clear();
    w->close();
}

TEST_P(RecordBrowserTest, EmptyListAndRefusedDeletesKeepTheList)
{
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Sales");
    // The two refusals below depend on there being no row to act on. The message puts the kind
    // after a fixed "an", hence "an Sales".
    ASSERT_EQ(w->model()->rowCount(), 0);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(prompts->last(), "Select an Sales to delete.");
    w->tbToolBar_ButtonClick("Edit");
    EXPECT_EQ(prompts->last(), "Select an Sales to edit.");

    // A sales order a bill was made from is refused and stays listed.
    db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, LedgerId, Party, BillAmount) "
            "VALUES (3, '3', ?, 'SalesOrder', 102, 'ANAND MEDICALS', 50)",
            {QDate(2025, 4, 10)});
    // OrderInvNo 3 matches the order's InvId 3, and this link is what makes the order count as
    // billed.
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, OrderInvNo) "
            "VALUES (8, 'S8', 8, ?, 'Sales', 102, 3)",
            {QDate(2025, 4, 10)});
    // The browser's "Sales Order" lists rows stored as 'SalesOrder'.
    w->DisplayEditData("Sales Order");
    ASSERT_EQ(w->model()->rowCount(), 1);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(prompts->last(), "You have transactions assiciated with this sales order. You can't delete it now");
    // Both the list and the table are checked, because an entry dropped from view while its row
    // survives would be as wrong as the reverse.
    EXPECT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblOrder"), 1);
    w->close();
}

TEST_P(RecordBrowserTest, DeletedVoucherLeavesTheListRefusedOneStays)
{
    prompts->expectInput("Please enter the starting ", "1");
    AccountsVoucher v = voucher("Receipt", "Dr", kCash, {{kCustomer, 100}});
    ASSERT_TRUE(store().save(v).saved);
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Receipt");
    ASSERT_EQ(w->model()->rowCount(), 1);
    // Answering No must leave both the list entry and the note. The second attempt on the same
    // entry then shows that a declined delete has changed nothing that blocks a later one.
    prompts->expect("Are you sure to delete this Voucher", ui::No);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(notes(), 1);
    prompts->expect("Are you sure to delete this Voucher", ui::Yes);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(w->model()->rowCount(), 0);
    EXPECT_EQ(notes(), 0);
    // Deleting the voucher has to take its ledger postings along, or they would stay in the
    // accounts without a voucher.
    EXPECT_EQ(postings(), 0);
    // Fails if a queued question was never asked, for instance if the second delete had gone ahead
    // without asking.
    prompts->verifyAllShown();
    w->close();
}

TEST_P(RecordBrowserTest, ItemInUseTurnsGreenOnDeactivation)
{
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (701, 'C500', 'CROCIN', 1)");
    // A single stock movement puts the item in use, so Delete offers to deactivate it rather than
    // remove it.
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) "
            "VALUES (1, 'Purchase', 1, 701, 'B1', 10, 2)");
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Items");
    ASSERT_EQ(w->model()->rowCount(), 1);
    prompts->expect("Are you sure to deactivate this item", ui::No);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(count("SELECT ActiveStatus FROM tblItemMaster WHERE ItemID = 701"), 1);
    // After No the colour must still differ from green, which proves that the green seen later
    // comes from the deactivation and not from being in use.
    EXPECT_NE(w->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    prompts->expect("Are you sure to deactivate this item", ui::Yes);
    w->tbToolBar_ButtonClick("Delete");
    EXPECT_EQ(count("SELECT ActiveStatus FROM tblItemMaster WHERE ItemID = 701"), 0);
    // A deactivated item keeps its row, unlike a deleted one; only ActiveStatus goes from 1 to 0.
    ASSERT_EQ(w->model()->rowCount(), 1);
    EXPECT_EQ(w->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
    prompts->verifyAllShown();
    w->close();
}

TEST_P(RecordBrowserTest, RegisteredAndReachable)
{
    // The registry is global, so it is emptied first; the two windows found below must then come
    // from registerWindows.
    shell::clearRegistry();
    vouchers::registerWindows();
    ASSERT_TRUE(shell::hasWindow("frmEditWindow"));
    ASSERT_TRUE(shell::hasWindow("frmSearch"));
    bill(1, "Estimate", QDate(2025, 4, 10));
    shell::WindowRequest req;
    req.key = "EditWindow";
    req.vchType = "Quotation";
    // The null second argument means there is no open browser, so the factory creates one. The
    // hasWindow assertions above end the test before this dereference if nothing was registered.
    QPointer<QWidget> w = (*shell::windowFactory("frmEditWindow"))(req, nullptr);
    ASSERT_TRUE(w);
    auto* e = qobject_cast<frmEditWindow*>(w.data());
    EXPECT_EQ(e->currentKind(), "Estimate");
    EXPECT_EQ(e->model()->rowCount(), 1);
    // The price-list window's refresh reuses the open browser.
    req.key = "DisplayEditData";
    req.vchType = "PriceList";
    // With the open window passed in, the factory must hand back that same window, now showing the
    // new kind, and not a second one.
    EXPECT_EQ((*shell::windowFactory("frmEditWindow"))(req, w), w.data());
    EXPECT_EQ(e->currentKind(), "PriceList");
    // A kind whose window is not registered: the not-available message.
    setBrowserHost(nullptr);
    e->DisplayEditData("Items");
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (9, 'X', 'X', 1)");
    // The list was loaded before the item was inserted, so it has to be loaded again for Edit to
    // have an entry to act on.
    e->DisplayEditData("Items");
    e->tbToolBar_ButtonClick("Edit");
    EXPECT_EQ(prompts->last(), shell::notAvailableText());
    w->close();
    shell::clearRegistry();
}

VARNOK_DB_TEST(RecordBrowserTest);

// A stored record opened or deleted from the browser is guarded by its
// node of the rights tree, whatever the browser calls the kind.
TEST_P(RecordBrowserTest, EditAndDeleteCheckTheRightsNodeOfTheKind)
{
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, Amount, MOP) VALUES "
            "(41, '1', 'Delivery Note', ?, 100, 0, 'Cash'), (42, '1', 'Receipt Note', ?, 101, 0, 'Cash')",
            {QDate(2025, 4, 10), QDate(2025, 4, 10)});
    // The browser's kind has no space while the rights node does, so denying "Delivery Note" must
    // stop commands for "DeliveryNote". A check that compared the kind itself would let them
    // through.
    const struct { const char* kind; const char* node; qint64 id; } cases[] = {
        {"DeliveryNote", "Delivery Note", 41},
        {"ReceiptNote", "Receipt Note", 42},
    };
    // Calls the commands directly, without a window, so the refusal is shown to come from them and
    // not from the toolbar.
    BrowserCommands commands(db);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        gLogin().gAccessLevel = QString(QChar(0x00DC)) + c.node + QChar(0x00DC);
        host.opened.clear();
        prompts->clear();
        EXPECT_EQ(commands.editRecord(c.kind, c.id), nullptr);
        EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
        EXPECT_TRUE(host.opened.empty());
        // Cleared between the two commands, so the message seen next can only be the delete's own
        // refusal.
        prompts->clear();
        EXPECT_EQ(commands.deleteRecord(c.kind, c.id, "1"), DeleteOutcome::Refused);
        EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournal WHERE VchID = ?", {c.id})), 1);

        // Another node denied: the record opens.
        gLogin().gAccessLevel = QStringLiteral("\u00DCOrder Reports\u00DC");
        // The returned pointer says nothing here, as the recording host returns null even when it
        // is asked to open; the check is on host.opened.
        commands.editRecord(c.kind, c.id);
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0].cls, "frmStockJournal");
        EXPECT_EQ(host.opened[0].req.refId, c.id);
    }
    gLogin().gAccessLevel.clear();
}

// Every toolbar button of the browser has a key, given in its tip; Expand and
// Collapse take Alt letters that no menu of the main window uses, pressed in
// the list.
TEST_P(RecordBrowserTest, ToolbarKeysAreInTheTipsAndReachTheButtons)
{
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Category");
    w->show();
    // Qt delivers shortcuts only in the active window, so the window is shown and activated and
    // the list focused before keys are sent.
    QApplication::setActiveWindow(w);
    auto* list = w->findChild<QTableView*>("lsvMain");
    list->setFocus();
    auto* bar = w->findChild<QToolBar*>("tbToolBar");
    ASSERT_NE(bar, nullptr);
    const QStringList menuLetters = {"N", "M", "T", "L", "A", "R", "U", "O", "W", "H"};
    struct Case { const char* button; Qt::Key key; const char* tip; };
    const Case cases[] = {{"Expand", Qt::Key_E, "Expand [Alt+E]"}, {"Collapse", Qt::Key_P, "Collapse [Alt+P]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        QAction* a = bar->findChild<QAction*>(c.button);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->toolTip(), c.tip);
        // The sequence of a bare key gives its letter, such as "E" for Key_E, which is then looked
        // up among the menu letters. A letter found there would make Alt plus that letter
        // ambiguous with a menu.
        EXPECT_FALSE(menuLetters.contains(QKeySequence(c.key).toString()));
        int triggered = 0;
        QObject::connect(a, &QAction::triggered, w, [&] { ++triggered; });
        QTest::keyClick(list, c.key, Qt::AltModifier);
        // Exactly one trigger is wanted: zero means the key never reached the action, two that it
        // is bound twice.
        EXPECT_EQ(triggered, 1);
        EXPECT_TRUE(w->isVisible());
    }
    // The other buttons' tips name their keys too.
    for (QAction* a : bar->actions()) {
        // Separators carry no key, and ExportToExcel is exempt from this check. An opening bracket
        // is taken as the sign that a key is named, as in "Expand [Alt+E]".
        if (!a->isSeparator() && a->objectName() != "ExportToExcel") {
            EXPECT_TRUE(a->toolTip().contains('[')) << a->objectName().toStdString();
        }
    }
    w->close();
}
