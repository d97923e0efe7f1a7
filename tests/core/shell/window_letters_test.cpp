// Every window the program registers, opened as the menus open it, lists its
// Alt letters: no window gives one letter to two controls shown together (each
// page of its tabs taken in turn). The login is listed too. Each letter a
// window shows reaches its control, a menu's letter included; a menu opens by
// a letter the window does not show, or F10; a letter nobody owns types
// nothing. A dialog's own letters are its own: End of Year's Alt+O presses OK.
// Every letter a window shows counts, whether its caption leads to a box or
// not: a letter that reaches nothing (and so a menu of the main window), or
// reaches two controls or another control than its own, is a fault.
#include "ShellFixture.h"

#include "app/ProgramWindows.h"
#include "company/Register.h"
#include "company/YearEnd.h"
#include "core/shell/ChildMnemonics.h"
#include "core/shell/frmLogin.h"
#include "masters/Masters.h"
#include "printing/Register.h"
#include "purchase/Register.h"
#include "reports/Register.h"
#include "reportwindow/Register.h"
#include "returns/Register.h"
#include "sales/Register.h"
#include "stock/Register.h"
#include "core/ui/Prompt.h"
#include "support/TopWindows.h"
#include "ui/UiHelpers.h"
#include "vouchers/Register.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QSignalBlocker>
#include <QTest>
#include <memory>
#include <iostream>

namespace letters {

// The Alt letter of a caption ("&OK" -> 'O'), or a null character.
QChar letterOf(const QString& text)
{
    const QKeySequence k = QKeySequence::mnemonic(text);
    if (k.isEmpty()) return {};
    const int key = k[0].key();
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return QChar(key);
    return {};
}

// A label shows a letter when its text marks one, its box or not (a label
// once linked to a box keeps the line under its letter); a text with markup
// has no letters.
bool showsALetter(const QLabel* l)
{
    if (l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
        return false;
    return !letterOf(l->text()).isNull();
}

QString nameOf(const QWidget* c, const QString& text)
{
    return c->objectName().isEmpty() ? text : c->objectName();
}

// Each letter shown now, as the press of its Alt key finds it: nothing (the
// key goes on to the menus), two controls, or a control that is not the
// caption's own.
QStringList reachFaults(QWidget* window, const QString& menus)
{
    QStringList faults;
    auto check = [&](const QString& text, QWidget* c) {
        const QChar l = letterOf(text);
        if (l.isNull()) return;
        QKeyEvent k(QEvent::KeyPress, Qt::Key(l.unicode()), Qt::AltModifier);
        int count = 0;
        QWidget* hit = shell::ChildMnemonics::target(window, &k, nullptr, &count);
        const QString who = QString("%1 of %2").arg(l).arg(nameOf(c, text));
        if (count == 0) {
            QString why;
            if (auto* label = qobject_cast<QLabel*>(c))
                why = !label->buddy() ? QString(", the caption leads to no box")
                                      : QString(", its box %1 is %2").arg(label->buddy()->objectName(),
                                                                          label->buddy()->isEnabled() ? "hidden" : "greyed");
            else if (!c->isEnabled())
                why = ", greyed";
            faults << who + " reaches nothing" + why +
                          (menus.contains(l) ? QString(" (a menu of the main window opens)") : QString());
        }
        else if (count > 1)
            faults << who + QString(" reaches %1 controls").arg(count);
        else if (hit != c)
            faults << who + " reaches " + nameOf(hit, QString("another control"));
    };
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || c->window() != window->window()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) check(b->text(), b);
        else if (auto* l = qobject_cast<QLabel*>(c); l && showsALetter(l)) check(l->text(), l);
        else if (auto* g = qobject_cast<QGroupBox*>(c)) check(g->title(), g);
        else if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i) check(t->tabText(i), t);
    }
    return faults;
}

// Each letter of the window's controls shown now, with the controls holding it.
QMap<QChar, QStringList> lettersShown(QWidget* window)
{
    QMap<QChar, QStringList> out;
    auto add = [&](const QString& text, const QWidget* c) {
        const QChar l = letterOf(text);
        if (!l.isNull()) out[l] << (c->objectName().isEmpty() ? QString(text) : c->objectName());
    };
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(window) || c->window() != window->window()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) add(b->text(), b);
        else if (auto* l = qobject_cast<QLabel*>(c); l && showsALetter(l)) add(l->text(), l);
        else if (auto* g = qobject_cast<QGroupBox*>(c)) add(g->title(), g);
        else if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i), t);
    }
    return out;
}

// The letters given twice in the window, each page of its tabs in turn.
QStringList twice(QWidget* window, QMap<QChar, QStringList>* all, const QString& menus = {})
{
    QStringList faults;
    auto check = [&](const QString& where) {
        for (const QString& f : reachFaults(window, menus)) faults << f + where;
        const QMap<QChar, QStringList> shown = lettersShown(window);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
            for (const QString& c : it.value())
                if (!(*all)[it.key()].contains(c)) (*all)[it.key()] << c;
            if (it.value().size() > 1)
                faults << QString("%1%2: %3").arg(it.key()).arg(where, it.value().join(" and "));
        }
    };
    check(QString());
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(window)) continue;
        const int was = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == was) continue;
            tabs->setCurrentIndex(i);
            check(" (page " + tabs->tabText(i) + ")");
        }
        tabs->setCurrentIndex(was);
    }
    faults.removeDuplicates();
    return faults;
}

QString listing(const QMap<QChar, QStringList>& all)
{
    QStringList parts;
    for (auto it = all.cbegin(); it != all.cend(); ++it) parts << QString(it.key()) + "=" + it.value().join("/");
    return parts.join(' ');
}

void settleEvents()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

} // namespace letters

using namespace letters;

class WindowLettersTest : public ShellDbTest {
protected:
    void SetUp() override
    {
        ShellDbTest::SetUp();
        if (IsSkipped()) return;
        gLogin().gAccessLevel.clear();
        gLogin().gBlnAdmin = true;
        app::registerProgramWindows();
        ASSERT_TRUE(uitest::activate(&main()));
    }
    // The letters of the menu bar's menus.
    int pressEveryLetter(QPointer<QWidget> w, QWidget* window);
    QString menuLetters()
    {
        QString out;
        for (QAction* a : main().menuBar()->actions())
            if (a->menu() && a->isVisible()) out += letterOf(a->text());
        return out;
    }
};
VARNOK_DB_TEST(WindowLettersTest);

TEST_P(WindowLettersTest, NoWindowGivesALetterTwice)
{
    const QString menus = menuLetters();
    ASSERT_FALSE(menus.isEmpty());
    std::cout << "menu bar: " << menus.toStdString() << "\n";
    int listed = 0;
    for (const QString& cls : shell::registeredWindows()) {
        SCOPED_TRACE(cls.toStdString());
        shell::WindowRequest req;
        req.key = cls;
        prompts->clear();
        QPointer<QWidget> w = main().openWindow(cls, req, shell::Instance::New);
        settleEvents();
        if (!w) continue;
        ++listed;
        QWidget* window = w->window() == &main() ? w.data() : w->window();
        QMap<QChar, QStringList> all;
        for (const QString& f : twice(window, &all, menus)) ADD_FAILURE() << "letter: " << f.toStdString();
        std::cout << cls.toStdString() << ": " << listing(all).toStdString() << "\n";
        if (w) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                sw->setAttribute(Qt::WA_DeleteOnClose);
                main().closeChildWindow(w);
            } else {
                w->close();
            }
        }
        settleEvents();
    }
    EXPECT_GT(listed, 40);

    // The login is a window of its own.
    frmLogin* login = main().showLogin();
    ASSERT_NE(login, nullptr);
    settleEvents();
    QMap<QChar, QStringList> all;
    for (const QString& f : twice(login, &all)) ADD_FAILURE() << "login: " << f.toStdString();
    std::cout << "frmLogin: " << listing(all).toStdString() << "\n";
    login->close();
    settleEvents();
}

namespace letters {

// The control a shown letter belongs to, and where the focus goes when the
// letter is pressed (a button with no focus of its own: none).
struct Shown {
    QChar letter;
    QWidget* control;
    QWidget* focusTo;
    QString name;
};

bool usableHere(const QWidget* w) { return w->isVisible() && w->isEnabled(); }

QList<Shown> shownLetters(QWidget* window)
{
    QList<Shown> out;
    auto add = [&](const QString& text, QWidget* c, QWidget* focusTo) {
        const QChar l = letterOf(text);
        if (!l.isNull())
            out.push_back({l, c, focusTo, c->objectName().isEmpty() ? QString(text) : c->objectName()});
    };
    // Every caption shown, greyed or not, its box or not: a greyed button and
    // a label without a usable box take no focus, and the key must find them
    // all the same.
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (!c->isVisible() || c->window() != window->window()) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            add(b->text(), b, b->focusPolicy() == Qt::NoFocus || !b->isEnabled() ? nullptr : b);
        else if (auto* l = qobject_cast<QLabel*>(c); l && showsALetter(l))
            add(l->text(), l, l->buddy() && usableHere(l->buddy()) ? l->buddy() : nullptr);
    }
    return out;
}

bool aMenuIsOpen(QMainWindow& main)
{
    if (main.menuBar()->activeAction()) return true;
    for (QMenu* m : main.menuBar()->findChildren<QMenu*>())
        if (m->isVisible()) return true;
    return false;
}

// A prompter for the walk: every text recorded, every question answered No
// (Cancel where it is offered), so that nothing is saved or dropped.
struct WalkPrompts : ui::Prompter {
    QStringList shown;
    int ask(const ui::PromptRequest& req) override
    {
        shown << req.text;
        if (req.buttons & ui::Cancel) return ui::Cancel;
        if (req.buttons & ui::No) return ui::No;
        return ui::Ok;
    }
    QString input(const QString&, const QString&, const QString&, bool* ok) override
    {
        if (ok) *ok = false;
        return {};
    }
};

// The window in front again: what a press opened besides it (a picker, a
// list) is put away.
void frontAgain(QMainWindow& main, QWidget* window)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && t != &main && t != window->window() && !qobject_cast<QMenu*>(t)) t->hide();
    if (auto* sw = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        QApplication::setActiveWindow(&main);
        sw->mdiArea()->setActiveSubWindow(sw);
    } else {
        QApplication::setActiveWindow(window->window());
    }
    settleEvents();
}

// Notes that a control, or a box inside it, took the focus.
struct FocusWatch : QObject {
    bool taken = false;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) taken = true;
        return false;
    }
};

void shutMenus(QMainWindow& main)
{
    for (QMenu* m : main.menuBar()->findChildren<QMenu*>())
        if (m->isVisible()) m->close();
    main.menuBar()->setActiveAction(nullptr);
    settleEvents();
}

} // namespace letters

// Each letter the window shows pressed in turn: the control gets it (its box
// or itself takes the focus), no menu opens, and nothing is typed. The
// buttons' commands are held back (their signals blocked) so that no window
// saves, prints or closes meanwhile. The number of letters pressed.
int WindowLettersTest::pressEveryLetter(QPointer<QWidget> w, QWidget* window)
{
    int pressed = 0;
    QSet<QWidget*> opensAWindow;   // boxes whose focus opens a picker
    std::vector<std::unique_ptr<QSignalBlocker>> held;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        held.push_back(std::make_unique<QSignalBlocker>(b));
    for (const Shown& l : shownLetters(window)) {
        SCOPED_TRACE(QString("%1 %2").arg(l.letter).arg(l.name).toStdString());
        if (!w || !window->isVisible()) break;
        frontAgain(main(), window);
        // The press starts from a box of the window that is not the
        // control's (one whose focus opens no other window).
        QWidget* from = QApplication::focusWidget();
        if (!from || from->window() != window->window() || QApplication::activeWindow() != window->window() ||
            from == l.focusTo || (l.focusTo && l.focusTo->isAncestorOf(from))) {
            if (from && QApplication::activeWindow() != window->window()) opensAWindow.insert(from);
            frontAgain(main(), window);
            from = nullptr;
            for (QWidget* c : window->findChildren<QWidget*>()) {
                if (opensAWindow.contains(c) || c == l.focusTo || (l.focusTo && l.focusTo->isAncestorOf(c)) ||
                    !usableHere(c) ||
                    !(c->focusPolicy() & Qt::TabFocus) || c->window() != window->window() ||
                    qobject_cast<QAbstractButton*>(c))
                    continue;
                c->setFocus(Qt::OtherFocusReason);
                settleEvents();
                if (QApplication::focusWidget() == c && QApplication::activeWindow() == window->window()) {
                    from = c;
                    break;
                }
                opensAWindow.insert(c);
                frontAgain(main(), window);
            }
            if (!from) continue;
        }
        QPointer<QWidget> fromGuard = from;
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        const QString before = edit ? edit->text() : QString();
        // The control's box may open a window of its own when it takes the
        // focus (a party box its picker): the focus it took is what counts.
        FocusWatch watch;
        if (l.focusTo) {
            l.focusTo->installEventFilter(&watch);
            for (QWidget* c : l.focusTo->findChildren<QWidget*>()) c->installEventFilter(&watch);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        Qt::Key(l.letter.unicode()), Qt::AltModifier);
        settleEvents();
        ++pressed;
        EXPECT_FALSE(aMenuIsOpen(main())) << "a menu opened";
        shutMenus(main());
        if (edit && fromGuard) {
            EXPECT_EQ(edit->text(), before) << "typed into " << edit->objectName().toStdString();
        }
        if (!l.focusTo) {
            // A button that takes no focus, or a caption with no box to go
            // to: the key must find the caption itself.
            QKeyEvent k(QEvent::KeyPress, Qt::Key(l.letter.unicode()), Qt::AltModifier);
            int count = 0;
            QWidget* hit = shell::ChildMnemonics::target(window, &k, QApplication::focusWidget(), &count);
            EXPECT_TRUE(hit == l.control || count > 1) << "the key goes elsewhere";
            continue;
        }
        QWidget* now = QApplication::focusWidget();
        // Controls sharing a letter take the focus in turn: the key reaches one of them.
        bool shared = false;
        for (const Shown& o : shownLetters(window))
            shared = shared || (o.letter == l.letter && o.control != l.control);
        EXPECT_TRUE(watch.taken || now == l.focusTo || (now && l.focusTo->isAncestorOf(now)) || shared)
            << "the focus is in " << (now ? now->objectName().toStdString() : std::string("nothing"));
    }
    held.clear();
    for (QMenu* m : main().menuBar()->findChildren<QMenu*>()) m->close();
    return pressed;
}

// Every registered window, each letter its shown controls carry pressed in
// turn.
TEST_P(WindowLettersTest, EveryShownLetterReachesItsControl)
{
    WalkPrompts answers;
    ui::setPrompter(&answers);
    int walked = 0, pressed = 0;
    for (const QString& cls : shell::registeredWindows()) {
        SCOPED_TRACE(cls.toStdString());
        shell::WindowRequest req;
        req.key = cls;
        prompts->clear();
        QPointer<QWidget> w = main().openWindow(cls, req, shell::Instance::New);
        settleEvents();
        if (!w) continue;
        QWidget* window = w->window() == &main() ? w.data() : w->window();
        if (!window->isVisible()) {
            window->close();
            continue;
        }
        ++walked;
        pressed += pressEveryLetter(w, window);
        if (w) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
                sw->setAttribute(Qt::WA_DeleteOnClose);
                main().closeChildWindow(w);
            } else {
                w->window()->close();
            }
        }
        settleEvents();
    }
    ui::setPrompter(&*prompts);
    EXPECT_GT(walked, 40);
    EXPECT_GT(pressed, 150);
    std::cout << walked << " windows, " << pressed << " letters pressed\n";
}

// The windows as their menu items open them, one of each kind of document:
// every letter shown reaches its own control, as found and as pressed.
TEST_P(WindowLettersTest, WindowsOfTheMenusShowOnlyLettersThatReachTheirControls)
{
    WalkPrompts answers;
    ui::setPrompter(&answers);
    const QString menus = menuLetters();
    static const char* const items[] = {
        "mnuCategory",     "mnuManufacturer", "mnuItem",        "mnuCustomers",      "mnuCustomer",
        "mnuLedgerMaster", "mnuAccountGroup", "mnuSales",       "mnuPettySales",     "mnuSalesCash",
        "mnuSalesCredit",  "mnuEstimate",     "mnuSalesOrder",  "mnuSalesReturn",    "mnuPurchaseOrder",
        "mnuPurchaseReturn", "mnuPhysicalStock", "mnuReceipts", "mnuPayments",       "mnuJournal",
        "mnuContra",       "mnuDebitNote",    "mnuCreditNote",  "mnuOpeningStock",   "mnuReceiptNote",
        "mnuDeliveryNote", "mnuExpiredStock",
    };
    for (const char* item : items) {
        SCOPED_TRACE(item);
        main().runMenuCommand(item);
        settleEvents();
        QPointer<QWidget> w = main().activeChildWindow();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible());
        QMap<QChar, QStringList> all;
        for (const QString& f : twice(w, &all, menus)) ADD_FAILURE() << "letter: " << f.toStdString();
        std::cout << item << " (" << w->objectName().toStdString() << "): " << listing(all).toStdString() << "\n";
        pressEveryLetter(w, w);
        if (w) {
            if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sw->setAttribute(Qt::WA_DeleteOnClose);
            main().closeChildWindow(w);
        }
        settleEvents();
    }
    ui::setPrompter(&*prompts);
}

// The customer window: each caption leads to its own box by its own letter
// (Code No and Name apart, Op Balance by O rather than the Tools menu); a
// menu opened by a letter the window does not show and shut by Esc gives the
// keys back to the window, whose letters then work as before.
TEST_P(WindowLettersTest, CustomerLettersReachTheirBoxesAndEscFromAMenuKeepsTheWindow)
{
    main().runMenuCommand("mnuCustomers");
    settleEvents();
    QPointer<QWidget> w = main().activeChildWindow();
    ASSERT_NE(w, nullptr);
    QMap<QString, QChar> letterOfBox;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() && showsALetter(l)) letterOfBox[l->buddy()->objectName()] = letterOf(l->text());
    for (const char* name : {"txtLedgerName", "txtAliasName", "cboSTATECode", "txtOpeningBalance"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(letterOfBox.contains(name));
        auto* box = w->findChild<QWidget*>(name);
        ASSERT_NE(box, nullptr);
        // From a plain box of the window (the state list drops open when
        // entered): the letter goes to this one.
        QWidget* from = w->findChild<QWidget*>("txtPhone");
        ASSERT_NE(from, nullptr);
        from->setFocus();
        settleEvents();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(letterOfBox[name].unicode()), Qt::AltModifier);
        settleEvents();
        EXPECT_FALSE(aMenuIsOpen(main()));
        shutMenus(main());
        EXPECT_TRUE(QApplication::focusWidget() == box || box->isAncestorOf(QApplication::focusWidget()))
            << letterOfBox[name].toLatin1() << " from " << from->objectName().toStdString() << ", the focus in "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
    }
    EXPECT_NE(letterOfBox["txtLedgerName"], letterOfBox["txtAliasName"]);
    EXPECT_EQ(letterOfBox["txtOpeningBalance"], QChar('O'));
    EXPECT_EQ(letterOfBox["txtAliasName"], QChar('N'));

    // A menu by a letter the window leaves to the menus, shut by Esc.
    QSet<QChar> shown;
    for (const Shown& l : shownLetters(w)) shown.insert(l.letter);
    QChar menu;
    for (QChar m : menuLetters())
        if (!shown.contains(m)) {
            menu = m;
            break;
        }
    ASSERT_FALSE(menu.isNull());
    auto* name = w->findChild<QWidget*>("txtAliasName");
    auto* phone = w->findChild<QWidget*>("txtPhone");
    phone->setFocus();
    settleEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(menu.unicode()), Qt::AltModifier);
    settleEvents();
    ASSERT_NE(main().menuBar()->activeAction(), nullptr);
    QMenu* open = main().menuBar()->activeAction()->menu();
    ASSERT_NE(open, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return open->isVisible(); }, 2000));
    QTest::keyClick(open, Qt::Key_Escape);
    settleEvents();
    EXPECT_FALSE(open->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), phone)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // The window's letter is the window's again: Alt+N goes to the name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    settleEvents();
    EXPECT_FALSE(aMenuIsOpen(main()));
    shutMenus(main());
    EXPECT_TRUE(QApplication::focusWidget() == name || name->isAncestorOf(QApplication::focusWidget()));
    main().closeChildWindow(w);
    settleEvents();
}

// A box the window greys shows no letter on its caption (the key would find
// nothing and go on to the menus); made usable again, the caption has its
// letter back and the key reaches the box.
TEST_P(WindowLettersTest, AGreyedBoxShowsNoLetterUntilItCanBeUsed)
{
    main().runMenuCommand("mnuSalesReturn");
    settleEvents();
    QPointer<QWidget> w = main().activeChildWindow();
    ASSERT_NE(w, nullptr);
    auto* vchNo = w->findChild<QWidget*>("txtVchNo");
    ASSERT_NE(vchNo, nullptr);
    ASSERT_FALSE(vchNo->isEnabled());
    QLabel* caption = nullptr;
    for (QLabel* l : w->findChildren<QLabel*>())
        if (l->buddy() == vchNo) caption = l;
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Vch No:");
    auto* narration = w->findChild<QWidget*>("txtNarration");
    ASSERT_NE(narration, nullptr);
    narration->setFocus();
    settleEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    settleEvents();
    // N is no longer the window's: the key goes where an unshown letter goes.
    EXPECT_NE(QApplication::focusWidget(), vchNo);
    shutMenus(main());
    vchNo->setEnabled(true);
    settleEvents();
    EXPECT_EQ(caption->text(), "Vch &No:");
    narration->setFocus();
    settleEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    settleEvents();
    EXPECT_FALSE(aMenuIsOpen(main()));
    EXPECT_EQ(QApplication::focusWidget(), vchNo);
    shutMenus(main());
    vchNo->setEnabled(false);
    settleEvents();
    EXPECT_EQ(caption->text(), "Vch No:");
    main().closeChildWindow(w);
    settleEvents();
}

// The Items window: a letter of the menu bar that the window shows is the
// window's; one it does not show opens that menu, as F10 opens the first; a
// letter nobody owns types nothing into the box.
TEST_P(WindowLettersTest, MenusTakeOnlyTheLettersTheWindowDoesNotShow)
{
    shell::WindowRequest req;
    req.key = "frmNewItem";
    QPointer<QWidget> w = main().openWindow("frmNewItem", req, shell::Instance::New);
    ASSERT_NE(w, nullptr);
    settleEvents();
    QSet<QChar> shown;
    for (const Shown& l : shownLetters(w)) shown.insert(l.letter);
    QString menuOnly, both;
    for (QAction* a : main().menuBar()->actions()) {
        const QChar m = letterOf(a->text());
        if (!a->menu() || m.isNull()) continue;
        (shown.contains(m) ? both : menuOnly) += m;
    }
    ASSERT_FALSE(menuOnly.isEmpty());
    // A box of the window to type into.
    QLineEdit* box = nullptr;
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
        if (usableHere(e) && !e->isReadOnly()) {
            box = e;
            break;
        }
    ASSERT_NE(box, nullptr);
    box->setFocus();
    settleEvents();
    // A letter the menus keep: its menu opens.
    QTest::keyClick(box, Qt::Key(menuOnly[0].unicode()), Qt::AltModifier);
    settleEvents();
    ASSERT_NE(main().menuBar()->activeAction(), nullptr);
    EXPECT_EQ(letterOf(main().menuBar()->activeAction()->text()), menuOnly[0]);
    shutMenus(main());
    // F10: the first menu.
    box->setFocus();
    settleEvents();
    QTest::keyClick(box, Qt::Key_F10);
    settleEvents();
    ASSERT_NE(main().menuBar()->activeAction(), nullptr);
    EXPECT_EQ(main().menuBar()->activeAction(), main().menuBar()->actions().first());
    shutMenus(main());
    // A letter nobody owns: nothing typed, no menu.
    QString free;
    for (char c = 'A'; c <= 'Z' && free.isEmpty(); ++c)
        if (!shown.contains(QChar(c)) && !menuOnly.contains(QChar(c)) && !both.contains(QChar(c))) free = QChar(c);
    ASSERT_FALSE(free.isEmpty());
    box->setFocus();
    settleEvents();
    const QString before = box->text();
    QTest::keyClick(box, Qt::Key(free[0].unicode()), Qt::AltModifier);
    settleEvents();
    EXPECT_EQ(box->text(), before);
    EXPECT_FALSE(aMenuIsOpen(main()));
    std::cout << "frmNewItem: menus only " << menuOnly.toStdString() << ", the window's over the menus "
              << both.toStdString() << ", nobody's " << free.toStdString() << "\n";
    main().closeChildWindow(w);
    settleEvents();
}

// End of Year and Application Settings are dialogs of the main window: Alt+O
// presses their OK, the menu bar's Tools menu stays shut.
TEST_P(WindowLettersTest, DialogsOwnAltLettersPressTheirButtons)
{
    struct Case { const char* cls; const char* plan; };
    for (const Case& c : {Case{"frmEndofPeriod", "same"}, Case{"frmOptions", ""}}) {
        SCOPED_TRACE(c.cls);
        shell::WindowRequest req;
        req.key = c.cls;
        QPointer<QWidget> w = main().openWindow(c.cls, req);
        ASSERT_NE(w, nullptr);
        settleEvents();
        EXPECT_TRUE(w->isWindow());
        EXPECT_EQ(w->parentWidget(), &main());
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        auto* ok = w->findChild<QPushButton*>("cmdOK");
        ASSERT_NE(ok, nullptr);
        int pressed = 0;
        QObject::connect(ok, &QPushButton::clicked, [&] { ++pressed; });
        if (QString(c.cls) == "frmEndofPeriod") {
            // OK on the open company itself: the question answered No.
            auto* to = w->findChild<QComboBox*>("cboDestination");
            ASSERT_NE(to, nullptr);
            to->setEditText(dbName);
            prompts->expect(company::yearend::sameCompanyQuestion(), ui::No);
        }
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->window(), w.data());
        QTest::keyClick(focus, Qt::Key_O, Qt::AltModifier);
        settleEvents();
        QTest::qWait(150);   // a button's own key clicks it after a moment
        EXPECT_EQ(pressed, 1);
        for (QMenu* m : main().menuBar()->findChildren<QMenu*>()) EXPECT_FALSE(m->isVisible()) << m->title().toStdString();
        prompts->verifyAllShown();
        if (w) w->close();
        settleEvents();
    }
}
