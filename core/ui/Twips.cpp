/*
 * Reads and sets column widths in twips through the view's header, which headerOf finds for table
 * and tree views. For other views a width reads as 0 and setting one does nothing.
 */
#include "core/ui/Twips.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace ui {

static QHeaderView* headerOf(const QAbstractItemView* view)
{
    if (auto* t = qobject_cast<const QTableView*>(view)) return t->horizontalHeader();
    if (auto* t = qobject_cast<const QTreeView*>(view)) return t->header();
    return nullptr;
}

int columnCount(const QAbstractItemView* view)
{
    if (auto* h = headerOf(view)) return h->count();
    return view && view->model() ? view->model()->columnCount() : 0;
}

double columnTwips(const QAbstractItemView* view, int column)
{
    QHeaderView* h = headerOf(view);
    if (!h || column < 0 || column >= h->count() || h->isSectionHidden(column)) return 0;
    return twipsFromPx(h->sectionSize(column));
}

void setColumnTwips(QAbstractItemView* view, int column, double twips)
{
    QHeaderView* h = headerOf(view);
    if (!h || column < 0 || column >= h->count()) return;
    // A hidden section would only remember the new size, so it is shown first.
    if (h->isSectionHidden(column)) h->showSection(column);
    // A small positive width stays visible: 5 twips round to 0 pixels and are raised to 1.
    h->resizeSection(column, twips <= 0 ? 0 : std::max(1, pxFromTwips(twips)));
}

} // namespace ui
