#pragma once
// Deletes the top-level windows of the given classes that a window test left
// open. A window may own another (a report's drill-down): each is deleted
// through a guard, so one deleted with its owner is not deleted twice.
#include <QApplication>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace testsupport {

template <class... Windows>
void deleteTopWindows()
{
    QList<QPointer<QWidget>> open;
    for (QWidget* w : QApplication::topLevelWidgets())
        if ((qobject_cast<Windows*>(w) || ...)) open << w;
    for (const QPointer<QWidget>& w : open) delete w.data();
}

} // namespace testsupport
