// Party picker: the two lists, the search, the balance, the choice and the keys.

#include "core/Globals.h"
#include "core/posting/mdlAccounts.h"
#include "core/shell/WindowRegistry.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "support/DbTest.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

using masters::frmLedgerSubWindow;

namespace {

class PartyPickerTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        gLogin().gAppDate = QDate(2024, 6, 30);
        gLogin().gFyStartDate = QDate(2024, 4, 1);
        addLedger(200, "C-ANU", "ANU MEDICALS", "CUSTOMER");
        addLedger(201, "B-BABU", "BABU STORES", "customer");
        addLedger(202, "PHARMA DIST", "PHARMA DIST", "Supplier");
        addLedger(203, "RENT", "RENT", "InDirect Expense");
        addLedger(204, "Z-EMP", "Z EMPLOYEE", "Employee");
        picker = frmLedgerSubWindow::instance();
        picker->cmdREfresh_Click();
        gLedgerSelection().clear();
    }
    void TearDown() override {
        if (picker) {
            picker->FocusControl = nullptr;
            picker->hide();
        }
        gLedgerSelection().clear();
        DbTest::TearDown();
    }
    void addLedger(qint64 id, const QString& name, const QString& alias, const QString& group) {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, Address, Phone, Fax, DlNos) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {id, name, alias, group, "  " + alias + " ROAD  ", "0471", "32ABCDE1234F1Z5", "DL-" + name});
    }
    QStringList texts(QTreeWidget* l) {
        QStringList out;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            out << l->topLevelItem(i)->text(0);
        return out;
    }
    frmLedgerSubWindow* picker = nullptr;
};

TEST_P(PartyPickerTest, ListsCustomersAndSuppliersByGroupIgnoringCase) {
    picker->SetDisplay(true);
    EXPECT_EQ(picker->partyCaption(), "Customer");
    EXPECT_TRUE(picker->isCustomerListShown());
    EXPECT_EQ(picker->customerList()->objectName(), "lvwSuppliers");
    // Ordered by name: the seeded general customer, ANU, BABU.
    EXPECT_EQ(texts(picker->customerList()), (QStringList{"<GENERAL CUSTOMER>", "C-ANU", "B-BABU"}));
    EXPECT_EQ(texts(picker->supplierList()), (QStringList{"<General Supplier>  [Cr]", "PHARMA DIST"}));
    QTreeWidgetItem* anu = picker->rowFor(true, 200);
    ASSERT_NE(anu, nullptr);
    EXPECT_EQ(anu->data(0, Qt::UserRole).toString(), "200Key");
    EXPECT_EQ(anu->text(1), "ANU MEDICALS");
    EXPECT_EQ(anu->text(2), "ANU MEDICALS ROAD");
    EXPECT_EQ(anu->text(4), "32ABCDE1234F1Z5");
    EXPECT_EQ(anu->text(5), "DL-C-ANU");
    EXPECT_EQ(picker->customerList()->headerItem()->text(0), "CustCode");
    EXPECT_EQ(picker->supplierList()->headerItem()->text(0), "Supplier");

    picker->SetDisplay(false);
    EXPECT_EQ(picker->partyCaption(), "Supplier");
    EXPECT_FALSE(picker->isCustomerListShown());
}

// Where the list is shown narrow, its line of keys is read whole.
TEST_P(PartyPickerTest, TheKeysLineIsReadWholeOnANarrowList) {
    picker->SetDisplay(true);
    // Inside the main window it is a child window, held to the size it is
    // given whatever its own minimum.
    QWidget holder;
    holder.resize(800, 600);
    picker->setParent(&holder);
    picker->setGeometry(0, 0, 480, 400);
    holder.show();
    picker->show();
    QApplication::processEvents();
    struct Unhold {
        QWidget* w;
        ~Unhold() { w->setParent(nullptr); }
    } unhold{picker};
    ASSERT_EQ(picker->width(), 480);
    auto* help = picker->findChild<QLabel*>("lblHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_LE(help->geometry().right(), picker->width());
    const QRect needed = help->fontMetrics().boundingRect(QRect(0, 0, help->contentsRect().width(), 10000),
                                                          Qt::TextWordWrap, help->text());
    EXPECT_LE(needed.width(), help->contentsRect().width());
    EXPECT_LE(needed.height(), help->contentsRect().height());
}

TEST_P(PartyPickerTest, SearchMatchesTheCodeAndShowsTheBalance) {
    {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, "Sales", QDate(2024, 5, 1), 201, 1, "1", 1250, 1, 0, "1", "", 0);
        t.commit();
    }
    picker->SetDisplay(true);
    EXPECT_EQ(picker->KeypressSearchItem("b-b"), "B-BABU");
    EXPECT_EQ(picker->selectedLedgerId(), 201);
    EXPECT_EQ(picker->balanceText(), "1250.00  Dr");
    // The name is not searched.
    EXPECT_EQ(picker->KeypressSearchItem("BABU"), "");

    picker->cmdOK_Click();
    const LedgerSelection& s = gLedgerSelection();
    EXPECT_EQ(s.ledgerId(), 201);
    EXPECT_EQ(s["LEDGERID"], "201");
    EXPECT_EQ(s["LedgerName"], "B-BABU");
    EXPECT_EQ(s["AliasName"], "BABU STORES");
    EXPECT_EQ(s["Address"], "BABU STORES ROAD");
    EXPECT_EQ(s["Phone"], "0471");
    EXPECT_EQ(s["TaxNo"], "32ABCDE1234F1Z5");
    EXPECT_EQ(s["DLNos"], "DL-B-BABU");
    EXPECT_EQ(s["Balance"], "1250.00  Dr");
    EXPECT_EQ(s.count(), 8);
}

TEST_P(PartyPickerTest, KeysSwapListsChooseAndClose) {
    QLineEdit caller;
    picker->popup("Purchase", &caller, false);
    EXPECT_EQ(picker->callerTag(), "Purchase");
    EXPECT_EQ(picker->supplierList()->property("Tag").toString(), "Purchase");

    // F12 swaps; the choice then comes from the newly shown list.
    EXPECT_TRUE(picker->handleKey(Qt::Key_F12, Qt::NoModifier));
    EXPECT_EQ(picker->partyCaption(), "Customer [F12]");
    picker->KeypressSearchItem("C-");
    EXPECT_TRUE(picker->handleKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(gLedgerSelection().ledgerId(), 200);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(picker->handleKey(Qt::Key_F12, Qt::NoModifier));
    EXPECT_EQ(picker->partyCaption(), "Supplier [F12]");

    // Esc closes without touching the collection.
    picker->popup("Purchase", &caller, false);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_TRUE(picker->handleKey(Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(gLedgerSelection().ledgerId(), 200);

    // Closing the window only hides it until the program ends.
    picker->popup("Purchase", &caller, false);
    picker->close();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_NE(frmLedgerSubWindow::instance(), nullptr);
}

TEST_P(PartyPickerTest, ArrowsInTheSearchBoxMoveThroughTheList) {
    picker->popup("Sales", nullptr, true);
    picker->customerList()->setCurrentItem(picker->customerList()->topLevelItem(0));
    QTest::keyClick(picker->searchBox(), Qt::Key_Down);
    EXPECT_EQ(picker->searchBox()->text(), "C-ANU");
    EXPECT_EQ(picker->selectedLedgerId(), 200);
    QTest::keyClick(picker->searchBox(), Qt::Key_Down);
    EXPECT_EQ(picker->selectedLedgerId(), 201);
    QTest::keyClick(picker->searchBox(), Qt::Key_Up);
    EXPECT_EQ(picker->selectedLedgerId(), 200);
}

// Each use of the picker starts from the same state, whatever the use before
// left: the search box holds only the text the caller hands over, the keys go
// to the list (or on into the search box after a handed text), and the list
// asked for is shown.
TEST_P(PartyPickerTest, EachUseStartsFromTheCallersText) {
    QWidget window;
    auto* caller = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    struct Use {
        const char* typed;     // handed over by the caller
        bool customers;
        const char* more;      // typed on in the picker, then Esc
        qint64 marked;         // the row marked when the picker opens
        bool keysInSearchBox;
    } uses[] = {
        {"B-", true, "BAB", 201, true},
        {"", true, "", 100, false},           // not "B-BAB" from the use before
        {"", false, "", 101, false},          // after F12 below: the list asked for
        {"PH", false, "", 202, true},
        {"c-a", true, "", 200, true},
    };
    for (const Use& u : uses) {
        SCOPED_TRACE(std::string("typed '") + u.typed + "'");
        picker->popup("Sales", caller, u.customers, u.typed);
        QApplication::setActiveWindow(picker);
        QApplication::processEvents();
        EXPECT_EQ(picker->isCustomerListShown(), u.customers);
        EXPECT_EQ(picker->searchBox()->text(), u.typed);
        EXPECT_EQ(picker->selectedLedgerId(), u.marked);
        QWidget* keys = u.keysInSearchBox ? static_cast<QWidget*>(picker->searchBox())
                                          : static_cast<QWidget*>(picker->shownList());
        EXPECT_EQ(QApplication::focusWidget(), keys);
        if (u.keysInSearchBox) {
            // The text handed over is not selected: the next letter goes after it.
            EXPECT_FALSE(picker->searchBox()->hasSelectedText());
            EXPECT_EQ(picker->searchBox()->cursorPosition(), int(qstrlen(u.typed)));
        }
        QTest::keyClicks(keys, u.more);
        QTest::keyClick(keys, Qt::Key_F12);   // the other list, left shown
        QTest::keyClick(picker->shownList(), Qt::Key_Escape);
        EXPECT_FALSE(picker->isVisible());
        EXPECT_TRUE(gLedgerSelection().isEmpty());
    }
}

// Enter on a text that no party's code begins with chooses nothing, whichever
// row was marked before, unless it is the beginning of the marked party's name
// (found by the first letters of its code); the caller gets the focus back and
// an empty choice.
TEST_P(PartyPickerTest, EnterOnATextNoPartyBeginsWithChoosesNothing) {
    addLedger(205, "SUPPLIER SUPA", "SUPA", "Supplier");
    picker->cmdREfresh_Click();
    QWidget window;
    auto* caller = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    struct Case {
        bool customers;
        const char* typed;
        int downs;             // Down keys in the search box after typing
        qint64 chosen;         // 0: nothing
    } cases[] = {
        {true, "C-A", 0, 200},
        {true, "PARA", 0, 0},    // no customer begins with it (a supplier does)
        {true, "C-AX", 0, 0},    // began with a customer's code, then went past it
        {true, "ZZ", 1, 100},    // Down after a text found in no row: the first row
        {false, "PH", 0, 202},
        {false, "C-A", 0, 0},    // a customer's code in the supplier list
        {false, "SUPA", 0, 205}, // "SUP" found SUPPLIER SUPA; "SUPA" is its name
        {false, "SUPX", 0, 0},
        {true, "<GEN CUST", 0, 100},   // "<" found the general customer: its name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed '") + c.typed + "'");
        gLedgerSelection().clear();
        picker->popup("Sales Return", caller, c.customers, QString(c.typed).left(1));
        QApplication::setActiveWindow(picker);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), picker->searchBox());
        QTest::keyClicks(picker->searchBox(), QString(c.typed).mid(1));
        EXPECT_EQ(picker->searchBox()->text(), c.typed);
        for (int i = 0; i < c.downs; ++i) QTest::keyClick(picker->searchBox(), Qt::Key_Down);
        EXPECT_EQ(picker->selectedLedgerId(), c.chosen);
        if (c.chosen == 0) {
            EXPECT_EQ(picker->balanceText(), "");
        }
        QTest::keyClick(picker->searchBox(), Qt::Key_Return);
        EXPECT_FALSE(picker->isVisible());
        if (c.chosen == 0) EXPECT_TRUE(gLedgerSelection().isEmpty());
        else EXPECT_EQ(gLedgerSelection().ledgerId(), c.chosen);
        EXPECT_EQ(QApplication::focusWidget(), caller);
    }
}

TEST_P(PartyPickerTest, F6OnAnEmptyListDoesNothingAndF6OpensTheLedgerAccount) {
    shell::WindowRequest seen;
    int opened = 0;
    shell::registerWindow("frmAccDisplay", [&](const shell::WindowRequest& r, QWidget*) -> QWidget* {
        seen = r;
        ++opened;
        return nullptr;
    });
    db.exec("DELETE FROM tblLedger WHERE GroupName = 'Supplier'");
    picker->cmdREfresh_Click();
    picker->SetDisplay(false);
    EXPECT_TRUE(picker->handleKey(Qt::Key_F6, Qt::NoModifier));
    EXPECT_EQ(opened, 0);

    picker->SetDisplay(true);
    picker->KeypressSearchItem("C-ANU");
    EXPECT_TRUE(picker->handleKey(Qt::Key_F6, Qt::NoModifier));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(seen.statement, "FillLedger");
    EXPECT_EQ(seen.refId, 200);
    EXPECT_EQ(seen.fromDate, QDate(2024, 5, 30));
    EXPECT_EQ(seen.toDate, QDate(2024, 6, 30));
    EXPECT_EQ(seen.caption, "C-ANU");
    shell::clearRegistry();
}

TEST_P(PartyPickerTest, SavedPartiesAreAddedOrUpdatedInSortedPosition) {
    picker->addUpdateRow(true, 300, "NEW PARTY", "A-NEW", "ADDR", "99", "TX");
    QStringList t = texts(picker->customerList());
    EXPECT_EQ(t.indexOf("A-NEW"), t.indexOf("<GENERAL CUSTOMER>") + 1);
    QTreeWidgetItem* it = picker->rowFor(true, 300);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->text(1), "NEW PARTY");
    EXPECT_EQ(it->text(5), "");
    picker->addUpdateRow(true, 300, "RENAMED", "Z-NEW", "ADDR", "99", "TX");
    EXPECT_EQ(texts(picker->customerList()).last(), "Z-NEW");
    EXPECT_EQ(picker->rowFor(true, 300)->text(1), "RENAMED");
}

} // namespace

VARNOK_DB_TEST(PartyPickerTest);
