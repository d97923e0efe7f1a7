/*
 * Opens the shared selector window with the stock movement table and changes its keys: the
 * constructor turns off the inherited Esc shortcuts and binds F6 to Show, and keyPressEvent treats
 * both keys alike when they arrive as plain key events.
 */
#include "reports/movement/frmStockJournalReport.h"

#include "reports/movement/MovementSelector.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>

namespace reports::movement {

frmStockJournalReport::frmStockJournalReport(QWidget* parent) : SelectorWindow(movementSelectorSpec(), parent)
{
    // This window closes only through Close or its close box.
    for (QShortcut* s : findChildren<QShortcut*>())
        if (s->key() == QKeySequence(Qt::Key_Escape)) s->setEnabled(false);
    if (auto* show = findChild<QPushButton*>("cmdShow")) show->setText("&Show [F6]");
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    f6->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f6, &QShortcut::activated, this, &frmStockJournalReport::cmdShow_Click);
}

void frmStockJournalReport::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Accepting the event keeps Qt from passing Esc on to a parent widget.
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        cmdShow_Click();
        return;
    }
    SelectorWindow::keyPressEvent(e);
}

} // namespace reports::movement
