/*
 * Helpers that reach a window through its MDI frame when it has one and directly when it stands
 * alone, and that turn stored states and typed text into form values.
 */
#include "masters/parties/PartyForms.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

namespace masters {

void closeWindow(QWidget* w)
{
    if (!w)
        return;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sw->close();
    else
        w->close();
}

void centreWindow(QWidget* w)
{
    QWidget* f = w;
    QSize area;
    if (auto* sw = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sw && sw->mdiArea()) {
        f = sw;
        area = sw->mdiArea()->viewport()->size();
    } else if (QScreen* s = QGuiApplication::primaryScreen()) {
        area = s->availableSize();
    }
    // The lower bound of 0 keeps the top left corner in view: a frame 1200 wide in an area of 1000
    // would land at -100 and goes to 0 instead.
    f->move(qMax(0, (area.width() - f->width()) / 2), qMax(0, (area.height() - f->height()) / 2));
}

void fillStates(QComboBox* cbo)
{
    cbo->clear();
    const auto rs = companyDb().rows("SELECT StateId, State FROM tblStates WHERE StateId > 0 ORDER BY State");
    for (const db::Row& r : rs)
        cbo->addItem(db::toText(r["State"]), db::toInt(r["StateId"]));
    if (cbo->count() > 0)
        cbo->setCurrentIndex(0);
}

double numberOf(const QString& text) { return Numbers::Val(text.trimmed()); }

} // namespace masters
