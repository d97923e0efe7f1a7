// The keys of the main window with real windows open: a window opened from
// the menus has the focus in its first box with no list dropped; with a
// report selector open (also behind its report) the Alt keys of the menus
// open the menus; new windows open cascaded.
#include "ShellFixture.h"

#include "core/shell/ChildMnemonics.h"
#include "core/shell/frmExplorer.h"
#include "masters/Masters.h"
#include "masters/items/ItemFixture.h"
#include "vouchers/Register.h"
#include "vouchers/BrowserModel.h"
#include "vouchers/frmEditWindow.h"
#include "reportwindow/Register.h"
#include "returns/Register.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>
#include <QTableView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

class WindowKeysTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        masters::registerPartyWindows();
        vouchers::registerWindows();
        returns::registerWindows();
        reportwindow::registerWindows();
        ASSERT_TRUE(uitest::activate(&main()));
    }
    void settle()
    {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    }
    QMenu* openMenu()
    {
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
            if (m->isVisible()) return m;
        return nullptr;
    }
    void closeMenus()
    {
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>()) m->close();
        main().menuBar()->setActiveAction(nullptr);
        uitest::activate(&main());
        settle();
    }
    // The first box of the window in its tab order that takes the keys.
    static QWidget* firstBox(QWidget* w)
    {
        for (QWidget* c = w->nextInFocusChain(); c && c != w; c = c->nextInFocusChain())
            if (w->isAncestorOf(c) && c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus))
                return c;
        return nullptr;
    }
};
VARNOK_DB_TEST(WindowKeysTest);

TEST_P(WindowKeysTest, WindowsOpenWithTheFocusInTheirFirstBoxAndNoListDropped)
{
    for (const char* cls : {"frmPriceListColumnar", "frmAccountGroup", "frmGSTR2Returns"}) {
        SCOPED_TRACE(cls);
        shell::WindowRequest req;
        req.key = cls;
        QWidget* w = main().openWindow(cls, req);
        ASSERT_NE(w, nullptr);
        settle();
        QTest::qWait(20);
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        for (QComboBox* c : w->findChildren<QComboBox*>()) EXPECT_FALSE(c->view()->isVisible()) << c->objectName().toStdString();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QWidget* first = firstBox(w);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(focus == first || first->isAncestorOf(focus))
            << focus->objectName().toStdString() << " instead of " << first->objectName().toStdString();
        // The menus' keys are the menus'.
        QTest::keyClick(focus, Qt::Key_T, Qt::AltModifier);
        QMenu* m = openMenu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title(), "&Transaction");
        closeMenus();
        main().closeChildWindow(w);
        settle();
    }
}

// The Accounts Report selector has a "&To:" box; open, and behind a window
// opened after it, Alt+T, Alt+M and Alt+R open the menus.
// The menus' letters that the window does not show open the menus, in the
// selector and in a report before it.
TEST_P(WindowKeysTest, SelectorLeavesTheMenuKeysToTheMenus)
{
    shell::WindowRequest req;
    req.key = "frmAccountsReport";
    QWidget* selector = main().openWindow("frmAccountsReport", req);
    ASSERT_NE(selector, nullptr);
    settle();
    // A report window in front of it.
    auto* report = new QWidget;
    report->setObjectName("frmAccDisplay");
    auto* grid = new QLineEdit(report);
    (new QVBoxLayout(report))->addWidget(grid);
    QMdiSubWindow* sw = main().addChildWindow(report);
    sw->show();
    struct Place { const char* name; QWidget* focus; };
    for (const Place& p : {Place{"in the selector", firstBox(selector)}, Place{"in the report before it", grid}}) {
        SCOPED_TRACE(p.name);
        ASSERT_NE(p.focus, nullptr);
        if (p.focus == grid) main().mdiArea()->setActiveSubWindow(sw);
        p.focus->setFocus();
        settle();
        struct Case { Qt::Key key; const char* menu; };
        for (const Case& c : {Case{Qt::Key_T, "&Transaction"}, Case{Qt::Key_M, "&Masters"}, Case{Qt::Key_R, "&Reports"}}) {
            SCOPED_TRACE(c.menu);
            // A letter the active window shows is its own (the selector's "&To").
            QKeyEvent k(QEvent::KeyPress, c.key, Qt::AltModifier);
            QWidget* window = p.focus == grid ? report : selector;
            if (shell::ChildMnemonics::target(window, &k, QApplication::focusWidget())) continue;
            QWidget* before = QApplication::focusWidget();
            ASSERT_NE(before, nullptr);
            QTest::keyClick(before, c.key, Qt::AltModifier);
            QMenu* m = openMenu();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->title(), c.menu);
            closeMenus();
            p.focus->setFocus();
            settle();
        }
    }
}

// Windows opened one after another stand cascaded, each title bar showing.
TEST_P(WindowKeysTest, NewWindowsOpenCascaded)
{
    QList<QMdiSubWindow*> subs;
    for (const char* cls : {"frmAccountGroup", "frmAccountsReport"}) {
        shell::WindowRequest req;
        req.key = cls;
        QWidget* w = main().openWindow(cls, req);
        ASSERT_NE(w, nullptr);
        subs << qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(subs.back(), nullptr);
        settle();
    }
    EXPECT_GT(subs[1]->geometry().top(), subs[0]->geometry().top());
    EXPECT_GT(subs[1]->geometry().left(), subs[0]->geometry().left());
    const QRect area = main().mdiArea()->viewport()->rect();
    for (QMdiSubWindow* s : subs) EXPECT_TRUE(area.contains(s->geometry())) << s->widget()->objectName().toStdString();
}

// The Edit Window by keys, as F2 opens it for a kind: the focus on its rows,
// Down to the next record, Enter opens it, the change saved by F5 shows in
// the row when the browser is back in front; its kind list stays shut.
TEST_P(WindowKeysTest, TheEditWindowByKeys)
{
    for (int i = 1; i <= 3; ++i)
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Type, OpBalance, StateID) "
                "VALUES (?, ?, ?, 'CUSTOMER', 10, 'Dr', 0, 32)",
                {600 + i, QString("C00%1").arg(i), QString("ROAD CUSTOMER %1").arg(i)});
    shell::WindowRequest req;
    req.key = "EditWindow";
    req.vchType = "Customer";   // as the explorer's F2 asks for it
    QPointer<QWidget> opened = main().openWindow("frmEditWindow", req, shell::Instance::Shared, {});
    auto* ew = qobject_cast<vouchers::frmEditWindow*>(opened.data());
    ASSERT_NE(ew, nullptr);
    settle();
    QTableView* rows = ew->list();
    auto* kinds = ew->findChild<QComboBox*>("cboVchType");
    ASSERT_NE(kinds, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), rows);
    ASSERT_GE(ew->model()->rowCount(), 3);
    EXPECT_EQ(rows->currentIndex().row(), 0);
    // One Tab from the kind list reaches the rows; the list stays shut.
    kinds->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(kinds, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rows);
    EXPECT_FALSE(kinds->view()->isVisible());
    const QString kind = kinds->currentText();
    // Down moves the row, not the kind.
    QTest::keyClick(rows, Qt::Key_Down);
    settle();
    EXPECT_EQ(rows->currentIndex().row(), 1);
    EXPECT_EQ(kinds->currentText(), kind);
    const QString key = ew->keyOf(1);
    // Enter opens the record.
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    QWidget* record = QApplication::focusWidget() ? QApplication::focusWidget()->window() : nullptr;
    QWidget* customer = nullptr;
    for (QMdiSubWindow* sw : main().mdiArea()->subWindowList())
        if (sw->widget() && sw->widget()->objectName() == "frmCustomer") customer = sw->widget();
    ASSERT_NE(customer, nullptr) << (record ? record->objectName().toStdString() : std::string("no window"));
    auto* name = customer->findChild<QLineEdit*>("txtAliasName");
    ASSERT_NE(name, nullptr);
    ASSERT_TRUE(name->text().startsWith("ROAD CUSTOMER"));
    // The change, typed, and F5 saves it; the record window closes.
    name->setFocus();
    settle();
    name->selectAll();
    QTest::keyClicks(name, "RENAMED BY KEYS");
    QTest::keyClick(name, Qt::Key_F5);
    settle();
    QTest::qWait(20);
    settle();
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblLedger WHERE LAliasName = 'RENAMED BY KEYS'")), 1);
    // The browser is in front again: the row shows the saved record, the
    // focus is on the rows and the kind list is shut.
    ASSERT_TRUE(ew);
    EXPECT_EQ(main().mdiArea()->activeSubWindow(), ew->parentWidget());
    int at = -1;
    for (int r = 0; r < ew->model()->rowCount(); ++r)
        if (ew->keyOf(r) == key) at = r;
    ASSERT_GE(at, 0);
    QStringList shown;
    for (int c = 0; c < ew->model()->columnCount(); ++c) shown << ew->model()->index(at, c).data().toString();
    EXPECT_TRUE(shown.contains("RENAMED BY KEYS")) << shown.join(", ").toStdString();
    EXPECT_EQ(rows->currentIndex().row(), at);
    EXPECT_EQ(QApplication::focusWidget(), rows)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
    EXPECT_FALSE(kinds->view()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// From the Edit Window's rows the keys reach the rest of the window: Shift+Tab
// the kind list (shut), Tab the dates; from the kind list Tab comes back to
// the rows, whose Left and Right still move along a row.
TEST_P(WindowKeysTest, TheEditWindowsKindListIsReachedFromItsRows)
{
    shell::WindowRequest req;
    req.key = "EditWindow";
    req.vchType = "Customer";
    QPointer<QWidget> opened = main().openWindow("frmEditWindow", req, shell::Instance::Shared, {});
    auto* ew = qobject_cast<vouchers::frmEditWindow*>(opened.data());
    ASSERT_NE(ew, nullptr);
    settle();
    QTableView* rows = ew->list();
    auto* kinds = ew->findChild<QComboBox*>("cboVchType");
    ASSERT_NE(kinds, nullptr);
    struct Case { Qt::KeyboardModifiers mods; const char* reaches; };
    for (const Case& c : {Case{Qt::ShiftModifier, "cboVchType"}, Case{Qt::NoModifier, "dtpFrom"}}) {
        SCOPED_TRACE(c.reaches);
        rows->setFocus(Qt::OtherFocusReason);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), rows);
        QTest::keyClick(rows, c.mods & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, c.mods);
        settle();
        QWidget* now = QApplication::focusWidget();
        auto* target = ew->findChild<QWidget*>(c.reaches);
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(now == target || (now && target->isAncestorOf(now)))
            << (now ? now->objectName().toStdString() : std::string("nothing"));
        EXPECT_FALSE(kinds->view()->isVisible());
    }
    // Back from the kind list to the rows.
    kinds->setFocus(Qt::OtherFocusReason);
    settle();
    QTest::keyClick(kinds, Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), rows);
}

// Items, opened as the menu and the explorer open it, closes on Esc from
// whichever box has the keys (nothing typed: no question).
TEST_P(WindowKeysTest, ItemsClosesOnEsc)
{
    masters::registerWindows();
    itemtest::addCategory(db, 901, "TABLETS 901");
    itemtest::addManufacturer(db, 901, "CIPLA 901", "C901");
    itemtest::addItem(db, {901, "PCM901", "PARACETAMOL 901", {}, 1, 901, 901});
    struct Case { const char* how; const char* box; };
    for (const Case& c : {Case{"keys", nullptr}, Case{"mnuItem", nullptr}, Case{"explorer", nullptr}, Case{"mnuItem", "txtItemName"},
                          Case{"mnuItem", "cbocategory"}, Case{"explorer", "cboManufacturer"}, Case{"edit", nullptr},
                          Case{"edit", "txtItemName"}}) {
        SCOPED_TRACE(std::string(c.how) + " " + (c.box ? c.box : "the first box"));
        if (QString(c.how) == "keys") {
            // Alt+M, then I on the Masters menu, from the explorer's list.
            main().showExplorer();
            settle();
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_M, Qt::AltModifier);
            settle();
            QMenu* masters = openMenu();
            ASSERT_NE(masters, nullptr);
            QTest::keyClick(masters, Qt::Key_I);
        } else if (QString(c.how) == "explorer") {
            main().explorer()->FillListBox(true, true, QString("Items"));
        } else if (QString(c.how) == "edit") {
            // The stored item, opened from the Edit Window by Enter on its row.
            shell::WindowRequest req;
            req.key = "EditWindow";
            req.vchType = "Items";
            auto* ew = qobject_cast<vouchers::frmEditWindow*>(
                main().openWindow("frmEditWindow", req, shell::Instance::Shared, {}));
            ASSERT_NE(ew, nullptr);
            settle();
            ASSERT_GE(ew->model()->rowCount(), 1);
            ew->list()->setFocus();
            ew->list()->selectRow(0);
            QTest::keyClick(ew->list(), Qt::Key_Return);
        } else {
            main().runMenuCommand(c.how);
        }
        settle();
        QPointer<QWidget> w = main().activeChildWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->objectName(), "frmNewItem");
        if (c.box) {
            auto* box = w->findChild<QWidget*>(c.box);
            ASSERT_NE(box, nullptr);
            box->setFocus(Qt::TabFocusReason);
            settle();
        }
        // A list dropped open as its box was entered is shut by the first Esc.
        if (QApplication::activePopupWidget()) {
            QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            settle();
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
            ASSERT_TRUE(w && w->isVisible());
        }
        QPointer<QWidget> focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        const std::string from = focus->objectName().toStdString() + " " + focus->metaObject()->className();
        ASSERT_TRUE(w->isAncestorOf(focus)) << from;
        QTest::keyClick(focus, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << "from " << from;
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
        if (w) main().closeChildWindow(w);
        settle();
    }
}

// Items closes on Esc from each of its boxes and buttons in turn.
TEST_P(WindowKeysTest, ItemsClosesOnEscFromEveryBox)
{
    masters::registerWindows();
    QStringList boxes;
    {
        main().runMenuCommand("mnuItem");
        settle();
        QWidget* w = main().activeChildWindow();
        ASSERT_NE(w, nullptr);
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus) && !c->objectName().isEmpty())
                boxes << c->objectName();
        main().closeChildWindow(w);
        settle();
    }
    ASSERT_GT(boxes.size(), 5);
    for (const QString& name : boxes) {
        SCOPED_TRACE(name.toStdString());
        main().runMenuCommand("mnuItem");
        settle();
        QPointer<QWidget> w = main().activeChildWindow();
        ASSERT_NE(w, nullptr);
        auto* box = w->findChild<QWidget*>(name);
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::OtherFocusReason);
        settle();
        if (QWidget* popup = QApplication::activePopupWidget()) {
            QTest::keyClick(popup, Qt::Key_Escape);
            settle();
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key_Escape);
        settle();
        EXPECT_TRUE(w.isNull() || !w->isVisible()) << "the focus in " << focus->objectName().toStdString() << " "
                                                   << focus->metaObject()->className();
        prompts->clear();
        if (w) main().closeChildWindow(w);
        settle();
    }
}
