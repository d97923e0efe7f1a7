// The main window: Esc on printed reports, closing all windows, the menus.
#include "ShellFixture.h"

#include "core/shell/frmExplorer.h"
#include "core/ui/AboutWindows.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMdiArea>
#include <QMap>
#include <QMdiSubWindow>
#include <QTabWidget>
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

// Alt+F4 asks "Exit?" before any window is touched: No leaves every window
// as it was. Going on, a window with unsaved work asks its own question, and
// its No keeps it and the program open.
TEST_F(MainWindowTest, ExitAsksBeforeAnyWindowCloses)
{
    class Unsaved : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override
        {
            if (ui::msgBox("Close with unsaved work?", ui::YesNo, ui::Icon::Question) == ui::Yes) e->accept();
            else e->ignore();
        }
    };
    main().show();
    QPointer<QWidget> plain = addChild(main(), "frmCategory");
    QPointer<QWidget> work = new Unsaved;
    work->setObjectName("frmReceipt");
    QMdiSubWindow* sw = main().addChildWindow(work);
    sw->show();
    main().mdiArea()->setActiveSubWindow(sw);

    prompts->expect("Do you Want to Exit Varnok", ui::No);
    main().close();
    prompts->verifyAllShown();
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(work.isNull());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(work->isVisible());
    EXPECT_EQ(main().mdiArea()->activeSubWindow(), sw);
    EXPECT_EQ(shelltest::endCalls(), 0);

    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    prompts->expect("Close with unsaved work?", ui::No);
    main().close();
    prompts->verifyAllShown();
    ASSERT_FALSE(work.isNull());
    EXPECT_TRUE(work->isVisible());
    EXPECT_EQ(shelltest::endCalls(), 0);

    prompts->expect("Do you Want to Exit Varnok", ui::Yes);
    prompts->expect("Close with unsaved work?", ui::Yes);
    main().close();
    prompts->verifyAllShown();
    EXPECT_EQ(shelltest::endCalls(), 1);
}

// Alt+letter in a child window is the window's first: its own "&OK" and
// "&Date:" win over "T&ools" and a menu letter the window shows; a window left
// open behind the active one ("&To:") owns nothing, so "&Transaction" opens;
// a menu letter the active window does not show opens that menu, and a letter
// nobody owns types nothing.
TEST_F(MainWindowTest, ChildWindowLettersComeBeforeTheMenus)
{
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    // A selector left open behind: its "To:" box has the letter of "&Transaction".
    auto* selector = new QWidget;
    selector->setObjectName("frmAccountsReport");
    auto* toLabel = new QLabel("&To:", selector);
    auto* to = new QLineEdit(selector);
    toLabel->setBuddy(to);
    (new QVBoxLayout(selector))->addWidget(to);
    selector->layout()->addWidget(toLabel);
    main().addChildWindow(selector)->show();

    auto* w = new QWidget;
    w->setObjectName("frmRackStock");
    auto* box = new QLineEdit(w);
    auto* label = new QLabel("&Date:", w);
    auto* date = new QLineEdit(w);
    label->setBuddy(date);
    auto* ok = new QPushButton("&OK", w);
    auto* masters = new QLabel("&Manufacturer:", w);
    auto* mnf = new QLineEdit(w);
    masters->setBuddy(mnf);
    auto* layout = new QVBoxLayout(w);
    for (QWidget* c : {static_cast<QWidget*>(box), static_cast<QWidget*>(label), static_cast<QWidget*>(date),
                       static_cast<QWidget*>(ok), static_cast<QWidget*>(masters), static_cast<QWidget*>(mnf)})
        layout->addWidget(c);
    int pressed = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
    QMdiSubWindow* sw = main().addChildWindow(w);
    sw->show();
    main().mdiArea()->setActiveSubWindow(sw);
    box->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), box);
    // The window keeps the letters its captions show.
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(masters->text(), "&Manufacturer:");

    auto openMenu = [&]() -> QMenu* {
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
            if (m->isVisible()) return m;
        return nullptr;
    };
    auto closeMenus = [&] {
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>()) m->close();
        main().menuBar()->setActiveAction(nullptr);
        QApplication::processEvents();
        QApplication::setActiveWindow(&main());
        main().mdiArea()->setActiveSubWindow(sw);
        box->setFocus();
        QApplication::processEvents();
    };
    // The window's own letters.
    QTest::keyClick(box, Qt::Key_O, Qt::AltModifier);
    QTest::qWait(150);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(openMenu(), nullptr);
    closeMenus();
    QTest::keyClick(box, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), mnf);
    EXPECT_EQ(openMenu(), nullptr);
    closeMenus();
    QTest::keyClick(box, Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), date);
    EXPECT_EQ(openMenu(), nullptr);
    closeMenus();
    // Letters the active window does not show: the menus'.
    struct Case { Qt::Key key; const char* menu; };
    for (const Case& c : {Case{Qt::Key_T, "&Transaction"}, Case{Qt::Key_R, "&Reports"}}) {
        SCOPED_TRACE(c.menu);
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        QMenu* m = openMenu();
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->title(), c.menu);
        closeMenus();
    }
    EXPECT_NE(QApplication::focusWidget(), to);
    // A letter nobody owns types nothing.
    QTest::keyClick(box, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(openMenu(), nullptr);
    EXPECT_EQ(pressed, 1);
}

// A child window that sets a caption again after it was opened (the stock
// vouchers' "Vch &No:" on every new voucher) keeps its letter working: Alt+N
// reaches the number box, and two captions of one letter are told apart.
TEST_F(MainWindowTest, ACaptionSetAgainKeepsAWorkingLetter)
{
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    auto* w = new QWidget;
    w->setObjectName("frmRackStock");
    auto* box = new QLineEdit(w);
    auto* label = new QLabel("Vch &No:", w);
    auto* number = new QLineEdit(w);
    label->setBuddy(number);
    auto* narration = new QLabel("&Narration:", w);
    auto* text = new QLineEdit(w);
    narration->setBuddy(text);
    auto* layout = new QVBoxLayout(w);
    for (QWidget* c : {static_cast<QWidget*>(box), static_cast<QWidget*>(label), static_cast<QWidget*>(number),
                       static_cast<QWidget*>(narration), static_cast<QWidget*>(text)})
        layout->addWidget(c);
    QMdiSubWindow* sw = main().addChildWindow(w);
    sw->show();
    main().mdiArea()->setActiveSubWindow(sw);
    EXPECT_EQ(label->text(), "Vch &No:");
    EXPECT_EQ(narration->text(), "N&arration:");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        label->setText("Vch &No:");   // the window's next voucher
        narration->setText("&Narration:");
        box->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), number);
        EXPECT_EQ(label->text(), "Vch &No:");
        QTest::keyClick(number, Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), text);
    }
}

// A child window's tabs turn by Ctrl+PageDown / Ctrl+PageUp (Ctrl+Tab is the
// main area's): the page's first box takes the focus; a disabled page is
// passed over; the last page turns to the first.
TEST_F(MainWindowTest, CtrlPageTurnsTheTabsOfAChildWindow)
{
    main().show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main()));
    auto* w = new QWidget;
    w->setObjectName("frmOptions");
    auto* tabs = new QTabWidget(w);
    QList<QWidget*> boxes;
    for (const char* name : {"Options", "Tax", "Currency", "Backup"}) {
        auto* page = new QWidget;
        QWidget* box = new QLineEdit(page);
        if (QString(name) == "Backup") {
            auto* list = new QComboBox(page);
            list->addItems({"<None>", "Daily"});
            delete box;
            box = list;
        }
        (new QVBoxLayout(page))->addWidget(box);
        boxes << box;
        tabs->addTab(page, name);
    }
    tabs->setTabEnabled(2, false);
    (new QVBoxLayout(w))->addWidget(tabs);
    QMdiSubWindow* sw = main().addChildWindow(w);
    sw->show();
    main().mdiArea()->setActiveSubWindow(sw);
    boxes[0]->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), boxes[0]);

    struct Step { Qt::Key key; int page; };
    const Step steps[] = {{Qt::Key_PageDown, 1}, {Qt::Key_PageDown, 3}, {Qt::Key_PageDown, 0},
                          {Qt::Key_PageUp, 3}, {Qt::Key_PageUp, 1}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.page);
        QTest::keyClick(QApplication::focusWidget(), st.key, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), st.page);
        EXPECT_EQ(QApplication::focusWidget(), boxes[st.page]);
    }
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

// Every item of every menu of the main window (submenus too) has an access
// letter no other item of its menu shares, so that one press of the letter in
// the open menu runs the item instead of stepping between namesakes.
TEST_F(MainWindowTest, EveryMenuItemHasALetterOfItsOwn)
{
    struct Case {
        const char* menu;
        std::vector<std::pair<const char*, Qt::Key>> items;   // a few items and their letters
    };
    const Case cases[] = {
        {"mnuSettings", {{"mnuCreateCompany", Qt::Key_R}, {"mnuExit", Qt::Key_X}}},
        {"mnuMasters", {{"mnuItem", Qt::Key_I}, {"mnuCustomers", Qt::Key_U}, {"mnuAccountGroup", Qt::Key_A}}},
        {"mnuTransaction",
         {{"mnuReceipts", Qt::Key_R}, {"mnuPayments", Qt::Key_P}, {"mnuJournal", Qt::Key_J},
          {"mnuContra", Qt::Key_C}, {"mnuDebitNote", Qt::Key_D}, {"mnuCreditNote", Qt::Key_N},
          {"mnuSalesReturn", Qt::Key_T}, {"mnuOpeningStock", Qt::Key_O}}},
        {"mnuAnalysis", {{"mnuStockHistory", Qt::Key_S}, {"mnuAssetRegister", Qt::Key_A}}},
        {"mnuAccounts", {{"mnuTrialBalance", Qt::Key_T}, {"mnuReceiptsPayments", Qt::Key_R}, {"mnuDayBook", Qt::Key_D}}},
        {"mnuMIS", {{"mnuCashFlow", Qt::Key_C}, {"mnuFundFlow", Qt::Key_F}}},
        {"mnuReports", {{"mnuSalesReports", Qt::Key_S}, {"mnuStockReport", Qt::Key_T}, {"mnuGSTReturns", Qt::Key_G}}},
        {"mnuUserAdmin", {{"mnuNewUser", Qt::Key_U}, {"mnulogout", Qt::Key_L}}},
        {"mnuTools", {{"mnuAddPrinter", Qt::Key_A}, {"mnuCalculator", Qt::Key_L}}},
        {"mnuWindow", {{"mnuCascade", Qt::Key_C}, {"mnuTileHorizontally", Qt::Key_H}}},
        {"mnuHelp", {{"mnuAbout", Qt::Key_A}}},
    };
    QStringList covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        auto* menu = main().menuBar()->findChild<QMenu*>(c.menu);
        ASSERT_NE(menu, nullptr);
        covered << c.menu;
        QMap<int, QString> owners;
        int items = 0;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            ++items;
            const QKeySequence letter = QKeySequence::mnemonic(a->text());
            EXPECT_FALSE(letter.isEmpty()) << a->text().toStdString() << " has no letter";
            if (letter.isEmpty()) continue;
            const int key = letter[0].key();
            EXPECT_FALSE(owners.contains(key)) << a->text().toStdString() << " and " << owners.value(key).toStdString();
            owners.insert(key, a->text());
        }
        EXPECT_GT(items, 0);
        for (const auto& [name, key] : c.items) {
            QAction* a = nullptr;
            for (QAction* x : menu->actions())
                if (x->objectName() == name || (x->menu() && x->menu()->objectName() == name)) a = x;
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(QKeySequence::mnemonic(a->text()), QKeySequence(int(Qt::AltModifier) | key)) << name;
        }
    }
    // The table covers every menu the bar holds.
    for (QMenu* m : main().menuBar()->findChildren<QMenu*>())
        if (m->objectName().startsWith("mnu")) {
            EXPECT_TRUE(covered.contains(m->objectName())) << m->objectName().toStdString();
        }
    // The captions keep their words: only the letter is marked.
    EXPECT_EQ(main().menuAction("mnuReceipts")->text(), "&Receipts...");
    EXPECT_EQ(main().menuAction("mnuReceiptsPayments")->text(), "&Receipts && Payments A/C...");
}
