// The keys of the main window with real windows open: a window opened from
// the menus has the focus in its first box with no list dropped; with a
// report selector open (also behind its report) the Alt keys of the menus
// open the menus; new windows open cascaded.
#include "ShellFixture.h"

#include "masters/Masters.h"
#include "reportwindow/Register.h"
#include "returns/Register.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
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
