/*
 * Creates labels, boxes and buttons without a parent and hands them to the caller, who owns them
 * until a layout or a parent widget takes them over. The pair builder ties a caption to its
 * control and puts both in adjoining grid cells.
 */
#include "core/ui/FormWidgets.h"
#include "core/ui/TypedDate.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace ui {

QLabel* caption(const QString& text, QWidget* buddy)
{
    auto* l = new QLabel(text);
    if (buddy) l->setBuddy(buddy);
    return l;
}

QLabel* totalLabel(const char* name, int minWidth)
{
    auto* l = named(new QLabel(QStringLiteral("0")), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(minWidth);
    return l;
}

QComboBox* combo(const char* name, const QStringList& items)
{
    auto* c = named(new QComboBox, name);
    c->addItems(items);
    return c;
}

QPushButton* button(const char* name, const QString& text, const QIcon& icon)
{
    return named(new QPushButton(icon, text), name);
}

QDateEdit* dateBox(const char* name)
{
    auto* d = named(new QDateEdit, name);
    d->setDisplayFormat(QStringLiteral("dd/MMM/yyyy"));
    d->setCalendarPopup(true);
    acceptTypedDates(d);
    return d;
}

QLabel* addPair(QGridLayout* g, int row, int col, const QString& text, QWidget* w, int colSpan)
{
    QLabel* l = caption(text, w);
    g->addWidget(l, row, col);
    // With col 2 and colSpan 3 the caption sits in column 2 and the control covers columns 3 to 5,
    // so the next pair can start at column 6.
    g->addWidget(w, row, col + 1, 1, colSpan);
    return l;
}

void columnedList(QComboBox* box)
{
    auto* view = new QTreeView;
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    // The combo box takes ownership of the view, so it is not deleted here.
    box->setView(view);
}

} // namespace ui
