/*
 * Adds one behaviour to the shared selector window: when the item box gains the focus, the
 * application-wide item selection is copied into the box and into the selector model. The model
 * then fills its batch list for that item, and the list is mirrored into the cboVchType combo.
 */
#include "reports/stocksel/frmStockReport.h"

#include "core/ui/ControlHelper.h"
#include "masters/items/ItemSelection.h"
#include "reports/stocksel/StockSelector.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

namespace reports::stocksel {

frmStockReport::frmStockReport(QWidget* parent) : SelectorWindow(stockSelectorSpec(), parent)
{
    // Seen before the frame's own filter, which takes the item's code and id.
    itemBox()->installEventFilter(this);
    if (QComboBox* c = combo("cboSelect")) ControlHelper::RequireInList(c, "Select an Item from the list");
}

bool frmStockReport::eventFilter(QObject* o, QEvent* e)
{
    if (o == itemBox() && e->type() == QEvent::FocusIn) takeItemBatches();
    return SelectorWindow::eventFilter(o, e);
}

void frmStockReport::takeItemBatches()
{
    // Other report kinds leave the box and the combo untouched on focus.
    if (!takesBatches(currentKey())) return;
    const masters::ItemSelection& s = masters::gItemSelection();
    if (s.isEmpty()) return;
    // The selection stays: each return to the box fills the list again.
    itemBox()->setText(s.value("ItemCode"));
    itemBox()->setProperty("Tag", s.value("ItemID"));
    selector::SelectorModel& m = model();
    m.boxText = s.value("ItemCode");
    m.boxTag = s.value("ItemID");
    fillBatchList(m, s.value("ItemID").trimmed().toLongLong());
    QComboBox* c = combo("cboVchType");
    if (!c) return;
    const selector::ListBox& b = m.list("cboVchType");
    // Clearing and refilling would otherwise emit index changes while the list is still half
    // built.
    const QSignalBlocker block(c);
    c->clear();
    for (int i = 0; i < b.texts.size(); ++i) c->addItem(b.texts[i], b.ids.value(i));
    c->setCurrentIndex(b.index);
}

} // namespace reports::stocksel
