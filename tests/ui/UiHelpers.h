#pragma once
// Small helpers for the widget tests: showing a window with the focus, and
// acting on the next modal dialog (which runs its own event loop).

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
