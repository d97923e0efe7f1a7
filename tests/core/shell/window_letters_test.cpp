// Every window the program registers, opened as the menus open it, lists its
// Alt letters: no window gives one letter to two controls shown together (each
// page of its tabs taken in turn), and a window inside the main area uses no
// letter of the menu bar (the menus keep theirs there). The login is listed
// too. A dialog's own letters are its own: End of Year's Alt+O presses OK.
#include "ShellFixture.h"

#include "company/Register.h"
#include "company/YearEnd.h"
#include "core/shell/frmLogin.h"
#include "masters/Masters.h"
#include "printing/Register.h"
#include "purchase/Register.h"
#include "reports/Register.h"
#include "reportwindow/Register.h"
#include "returns/Register.h"
#include "sales/Register.h"
#include "stock/Register.h"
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
#include <QTest>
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
        else if (auto* l = qobject_cast<QLabel*>(c); l && l->buddy()) add(l->text(), l);
        else if (auto* g = qobject_cast<QGroupBox*>(c)) add(g->title(), g);
        else if (auto* t = qobject_cast<QTabBar*>(c))
            for (int i = 0; i < t->count(); ++i) add(t->tabText(i), t);
    }
    return out;
}

// The letters given twice in the window, each page of its tabs in turn.
QStringList twice(QWidget* window, QMap<QChar, QStringList>* all)
{
    QStringList faults;
    auto check = [&](const QString& where) {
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
        masters::registerWindows();
        printing::registerWindows();
        sales::registerWindows();
        purchase::registerWindows();
        stock::registerWindows();
        vouchers::registerWindows();
        reportwindow::registerWindows();
        reports::registerWindows();
        returns::registerWindows();
        company::registerWindows();
        ASSERT_TRUE(uitest::activate(&main()));
    }
    // The letters of the menu bar's menus.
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
        for (const QString& f : twice(window, &all)) ADD_FAILURE() << "given twice: " << f.toStdString();
        // Inside the main area the menus keep their letters.
        if (w->window() == &main()) {
            for (QChar m : menus)
                if (all.contains(m))
                    ADD_FAILURE() << "the menus' " << QString(m).toStdString() << ": " << all[m].join(" and ").toStdString();
        }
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
    for (const QString& f : twice(login, &all)) ADD_FAILURE() << "login: given twice: " << f.toStdString();
    std::cout << "frmLogin: " << listing(all).toStdString() << "\n";
    login->close();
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
