#pragma once
// Small helpers for the widget tests: showing a window with the focus, and
// acting on the next modal dialog (which runs its own event loop).

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace uitest {

// Shows the window and makes it the active one, so that focus changes work.
inline bool activate(QWidget* w)
{
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// A key pressed where a user's key goes: into the open drop-down list when one
// is shown, else into the widget with the focus; then the events it posted.
// False when there is neither.
inline bool pressAsUser(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* list = popup ? popup->findChild<QAbstractItemView*>() : nullptr;
    QWidget* to = list ? list : QApplication::focusWidget();
    if (!to) return false;
    QTest::keyClick(to, Qt::Key(key), mods);
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
    return true;
}

// Runs fn on the next modal window of type T once it is shown (polled from the
// event loop of its exec()). fn must close it.
template <typename T>
void onNextModal(std::function<void(T*)> fn, int attempts = 200)
{
    QTimer::singleShot(5, [fn, attempts] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            fn(w);
            return;
        }
        if (attempts > 0) onNextModal<T>(fn, attempts - 1);
    });
}

// The visible top-level windows of type T (windows opened without a main window).
template <typename T>
QList<T*> visibleWindows()
{
    QList<T*> out;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<T*>(top); w && w->isVisible()) out << w;
    return out;
}

} // namespace uitest
