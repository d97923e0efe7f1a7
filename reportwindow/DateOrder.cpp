/*
 * Stops a report whose To precedes its From with a message; equal dates pass, and so does a period
 * with an invalid date.
 */
#include "reportwindow/DateOrder.h"

#include "core/Dates.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace reportwindow {

QString dateOrderText(const QDate& from, const QDate& to)
{
    return QStringLiteral("The To date %1 is before the From date %2. Please correct the dates.")
        .arg(Dates::shortDate(to), Dates::shortDate(from));
}

bool datesInOrder(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || to >= from) return true;
    // QPointer turns null if the widget is destroyed while the message is open.
    const QPointer<QWidget> was = QApplication::focusWidget();
    ui::msgBox(dateOrderText(from, to), ui::Ok, ui::Icon::Information);
    if (was && was->isVisible()) was->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace reportwindow
