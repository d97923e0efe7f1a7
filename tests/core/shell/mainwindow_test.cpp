// The main window: Esc on printed reports, closing all windows, the menus.
#include "ShellFixture.h"

#include "core/shell/frmExplorer.h"
#include "core/ui/AboutWindows.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

namespace {

QWidget* addChild(frmMDIMain& m, const QString& name)
{
    auto* w = new QWidget;
    w->setObjectName(name);
    QMdiSubWindow* sw = m.addChildWindow(w);
    sw->show();
    m.mdiArea()->setActiveSubWindow(sw);
    return w;
}

// A prompter that, while its message box waits, has Esc pressed on the report.
class EscWhileWaiting : public ui::Prompter {
public:
    QWidget* target = nullptr;
    bool waiting = false;
    int ask(const ui::PromptRequest&) override
    {
        waiting = true;
        QTest::keyClick(target, Qt::Key_Escape);
        waiting = false;
        return ui::Ok;
    }
    QString input(const QString&, const QString&, const QString&, bool* ok) override
    {
        if (ok)
            *ok = false;
        return {};
    }
    bool isWaiting() const override { return waiting; }
};

} // namespace

class MainWindowTest : public ShellUiTest {};

TEST_F(MainWindowTest, EscClosesTheActivePrintedReportOnly)
{
    main().show();
    QPointer<QWidget> report = addChild(main(), "rptPurchasePriceList");
    QTest::keyClick(report, Qt::Key_Escape, Qt::NoModifier);
    QApplication::processEvents();
    EXPECT_TRUE(report.isNull() || !report->isVisible());

    // An ordinary window keeps its Esc.
    QPointer<QWidget> bill = addChild(main(), "frmOlvoSales");
    QTest::keyClick(bill, Qt::Key_Escape);
    EXPECT_FALSE(bill.isNull());
    EXPECT_TRUE(bill->isVisible());

    // A held-down Esc (auto-repeat) closes nothing.
    QPointer<QWidget> r2 = addChild(main(), "rptStock");
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(r2, &repeat);
    EXPECT_FALSE(r2.isNull());
}

TEST_F(MainWindowTest, EscAnsweringAMessageBoxLeavesTheReportOpen)
{
    main().show();
    QPointer<QWidget> report = addChild(main(), "rptSales");
    EscWhileWaiting p;
    p.target = report;
    ui::setPrompter(&p);
    ui::msgBox("Printing finished");
    ui::setPrompter(&*prompts);
    QApplication::processEvents();
    ASSERT_FALSE(report.isNull());
    EXPECT_TRUE(report->isVisible());
}

TEST_F(MainWindowTest, CloseAllSkipsRefusingWindowsAndShowsTheExplorer)
{
    main().show();
    QPointer<QWidget> a = addChild(main(), "frmCategory");

    class Stubborn : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    auto* s = new Stubborn;
    s->setObjectName("frmLedgerSubWindow");
    main().addChildWindow(s)->show();

    main().mnuCloseallZ_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(s->isVisible());
    EXPECT_TRUE(main().explorer()->isVisible());
}

// A document window closing itself (Esc, its Close button) leaves no empty
// frame behind; closing the frame still closes the window.
TEST_F(MainWindowTest, WindowClosingItselfTakesItsFrameAlong)
{
    main().show();
    QWidget* w = addChild(main(), "frmPurchase");
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QMdiSubWindow> sw = qobject_cast<QMdiSubWindow*>(w->parentWidget());
    ASSERT_FALSE(sw.isNull());
    w->close();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(sw.isNull());
    EXPECT_FALSE(main().mdiArea()->subWindowList().contains(sw.data()));

    QPointer<QWidget> other = addChild(main(), "frmCategory");
    QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(other->parentWidget());
    frame->close();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(other.isNull());
}

TEST_F(MainWindowTest, MenusAndStatusBar)
{
    for (const char* name : {"mnuSales", "mnuCloseallZ", "mnulogout", "mnuGSTReturns", "mnuCalculator"})
        EXPECT_NE(main().menuAction(name), nullptr) << name;
    EXPECT_EQ(main().menuAction("mnuSales")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(main().menuAction("mnulogout")->shortcut(), QKeySequence("Shift+F9"));
    EXPECT_EQ(main().statusPanel(1), "User:");
    EXPECT_FALSE(main().statusPanel(4).isEmpty());

    // Handlers other windows call by name: mnuCustomer (the Supplier item) and mnuLedger.
    shelltest::registerFake("frmLedger");
    main().runMenuCommand("mnuCustomer");
    main().runMenuCommand("mnuLedger");
    ASSERT_EQ(shelltest::opened().size(), 2u);
    EXPECT_EQ(shelltest::opened()[0].req.key, "Supplier");
    EXPECT_FALSE(shelltest::opened()[0].req.flag);
    EXPECT_EQ(shelltest::opened()[1].req.key, "Ledger");
    EXPECT_TRUE(shelltest::opened()[1].req.flag);

    // A direct menu item whose window comes later.
    main().menuAction("mnuItem")->trigger();
    EXPECT_EQ(prompts->last(), "This window is not available in this version.");

    // Transparent: first use translucent, second opaque, third translucent.
    for (int i = 0; i < 3; ++i)
        main().runMenuCommand("mnuTransparent");
    EXPECT_NEAR(main().windowOpacity(), 190 / 255.0, 0.01);
}

TEST_F(MainWindowTest, SupportWindowOnThe10th20thAnd30th)
{
    auto supportShown = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSupport*>(w) && w->isVisible())
                return true;
        return false;
    };
    EXPECT_FALSE(supportShown());   // the fixture's window loaded on the 21st
    {
        frmMDIMain m(nullptr, QDate(2024, 1, 20));
        m.show();   // the support window follows the main window, above it
        EXPECT_TRUE(QTest::qWaitFor(supportShown, 2000));
    }
    EXPECT_FALSE(supportShown());
}
