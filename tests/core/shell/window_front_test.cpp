// Windows in front and the focus where typing starts: a window opened from the
// menus gets its first box, the explorer stays behind the document windows when
// a child closes, and windows of their own come up above the main window.
#include "ShellFixture.h"

#include "support/WaitFor.h"
#include "core/shell/frmExplorer.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/frmWindowsPrint.h"
#include "printing/frmPreviewAdvanced.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A master-like window: a caption and two boxes; the window itself chose no box.
void registerForm(const QString& className)
{
    shell::registerWindow(className, [className](const shell::WindowRequest&, QWidget* existing) -> QWidget* {
        if (existing) return existing;
        auto* w = new QWidget;
        w->setObjectName(className);
        auto* v = new QVBoxLayout(w);
        v->addWidget(new QLabel("Name:"));
        auto* first = new QLineEdit;
        first->setObjectName("txtFirst");
        auto* second = new QLineEdit;
        second->setObjectName("txtSecond");
        v->addWidget(first);
        v->addWidget(second);
        return w;
    });
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

class WindowFrontTest : public ShellUiTest {};

// The first keys typed after opening a window land in a box: the one named
// for it, else the first box of the window.
TEST_F(WindowFrontTest, OpenedWindowGetsItsFirstBox)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    registerForm("frmPlain");
    registerForm("frmNamed");
    struct Case { const char* cls; const char* focusControl; const char* expected; };
    for (const Case& c : {Case{"frmPlain", "", "txtFirst"}, Case{"frmNamed", "txtSecond", "txtSecond"}}) {
        SCOPED_TRACE(c.cls);
        QWidget* w = main().openWindow(c.cls, {}, shell::Instance::Fresh, c.focusControl);
        ASSERT_NE(w, nullptr);
        settle();
        QWidget* f = QApplication::focusWidget();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->objectName(), c.expected);
        QTest::keyClicks(f, "AB");
        EXPECT_EQ(w->findChild<QLineEdit*>(c.expected)->text(), "AB");
    }
}

// The masters opened from the explorer or the menus name their first box.
TEST_F(WindowFrontTest, MastersNameTheirFirstBox)
{
    struct Case { const char* key; const char* focusControl; };
    for (const Case& c : {Case{"Category", "txtCategory"}, Case{"Items", "txtitemcode"},
                          Case{"Customer", "txtLedgerName"}, Case{"Supplier", "txtAliasName"},
                          Case{"ItemView", "txtItem"}}) {
        SCOPED_TRACE(c.key);
        const shell::DispatchRow* row = shell::findKey(c.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->focusControl, c.focusControl);
    }
}

// A bill and a second window are open; the second closes: the bill comes back
// to the front, not the explorer. Asking for the explorer still shows it.
TEST_F(WindowFrontTest, ExplorerStaysBehindTheDocumentWindows)
{
    main().showExplorer();
    registerForm("frmBill");
    registerForm("frmOther");
    QWidget* bill = main().openWindow("frmBill", {}, shell::Instance::New);
    settle();
    QPointer<QWidget> other = main().openWindow("frmOther", {}, shell::Instance::New);
    settle();
    ASSERT_EQ(main().activeChildWindow(), other.data());
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->close();
    settle();
    EXPECT_EQ(main().activeChildWindow(), bill);
    EXPECT_NE(main().mdiArea()->activeSubWindow(), main().explorerSubWindow());

    main().showExplorer();
    settle();
    EXPECT_EQ(main().mdiArea()->activeSubWindow(), main().explorerSubWindow());
}

// Three windows (an expired-stock list, the accounts report, its report); the
// report closes: the accounts report comes back and the explorer goes behind
// both windows, not between them.
TEST_F(WindowFrontTest, ExplorerGoesBehindEveryWindowWhenOneCloses)
{
    main().showExplorer();
    registerForm("frmFirst");
    registerForm("frmSecond");
    registerForm("frmThird");
    QWidget* first = main().openWindow("frmFirst", {}, shell::Instance::New);
    QWidget* second = main().openWindow("frmSecond", {}, shell::Instance::New);
    QPointer<QWidget> third = main().openWindow("frmThird", {}, shell::Instance::New);
    settle();
    ASSERT_EQ(main().activeChildWindow(), third.data());
    third->setAttribute(Qt::WA_DeleteOnClose);
    third->close();
    settle();
    EXPECT_EQ(main().activeChildWindow(), second);
    const QList<QMdiSubWindow*> stack = main().mdiArea()->subWindowList(QMdiArea::StackingOrder);
    const qsizetype explorer = stack.indexOf(main().explorerSubWindow());
    ASSERT_GE(explorer, 0);
    for (QWidget* w : {first, second}) {
        SCOPED_TRACE(w->objectName().toStdString());
        const qsizetype at = stack.indexOf(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
        ASSERT_GE(at, 0);
        EXPECT_LT(explorer, at);
    }
}

// A window of its own (a preview, a report window) is kept above the main
// window and made the active window when it is shown.
TEST_F(WindowFrontTest, OwnWindowsComeUpAboveTheMainWindow)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    auto preview = std::make_unique<QWidget>(nullptr, Qt::Window);
    preview->setWindowTitle("Preview");
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
    ASSERT_NE(preview->windowHandle(), nullptr);
    EXPECT_EQ(preview->windowHandle()->transientParent(), main().windowHandle());
    EXPECT_SOON_EQ(QApplication::activeWindow(), preview.get());
}

// Yes to "Do you want to Print" on a bill: the text print window is the main
// window's own, in front with the keys, and inside a screen 1,024 pixels wide.
TEST_F(WindowFrontTest, PrintWindowComesToTheFrontWithTheKeys)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    gLogin().gCompanyDb = "SREE2026";
    printing::gBillPrint().reset(201);
    printing::gBillPrint().InvNo = "B-17";
    printing::BillPrintOptions o;
    o.confirm = true;
    o.preview = true;
    prompts->expect("Do you want to Print", ui::Yes);
    QPointer<QWidget> w = printing::PrintBillText("RETAIL-FAST-Sales", o);
    prompts->verifyAllShown();
    ASSERT_NE(w, nullptr);
    settle();
    EXPECT_EQ(w->parentWidget(), &main());
    EXPECT_TRUE(w->isWindow());
    EXPECT_SOON_EQ(QApplication::activeWindow(), w.data());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), w.data());
    const QRect screen = main().screen()->availableGeometry();
    EXPECT_LE(w->frameGeometry().width(), std::min(1024, screen.width()));
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().width() << "x" << w->frameGeometry().height();
    printing::closeTextPrintWindow();
}

// The print windows a bill's keys open fit a screen 1,024 pixels wide.
TEST_F(WindowFrontTest, PrintWindowsFitA1024PixelScreen)
{
    QPointer<QWidget> graphic = printing::openGraphicPrintWindow();
    QPointer<QWidget> text = printing::openTextPrintWindow();
    for (QWidget* w : {graphic.data(), text.data()}) {
        ASSERT_NE(w, nullptr);
        EXPECT_LE(w->minimumSizeHint().width(), 1000) << w->objectName().toStdString();
    }
    printing::closeGraphicPrintWindow();
    printing::closeTextPrintWindow();
}
