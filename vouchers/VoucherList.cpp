/*
 * Fills a popup list with the vouchers of one kind and hands the entry the user reaches to the
 * window's load callback; a second part turns the shared function keys into the window's callbacks
 * and focus moves. toggle() opens and fills the list, chosen() loads from it, and leave() gives
 * the keys back to the number box. The id last loaded is what keeps one move from loading twice.
 */
#include "vouchers/VoucherList.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"

#include "vouchers/LinesGrid.h"

#include <algorithm>
#include <QApplication>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>

namespace vouchers {

VoucherList::VoucherList(QListWidget* list, QLineEdit* vchNo, std::function<QDate()> fromDate,
                         std::function<QString()> kind, std::function<bool(qint64 id)> load)
    : QObject(list), m_list(list), m_vchNo(vchNo), m_from(std::move(fromDate)), m_kind(std::move(kind)),
      m_load(std::move(load))
{
    m_list->hide();
    m_list->installEventFilter(this);
    // A click, or an arrow moving to another entry, loads that entry.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chosen(item); });
    // The signal can come with no item, and chosen() would take a null as a call for the current
    // entry.
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        if (item) chosen(item);
    });
}

void VoucherList::toggle()
{
    if (hideIfOpen()) {
        m_vchNo->setFocus();
        return;
    }
    // Signals stay blocked until the function returns, so that neither the filling nor
    // setCurrentRow(0) loads a voucher.
    const QSignalBlocker quiet(m_list);
    // "<New>" carries 0, so the mark for nothing loaded has to be -1.
    m_loaded = -1;
    m_list->clear();
    auto* fresh = new QListWidgetItem("<New>");
    fresh->setData(Qt::UserRole, 0);
    m_list->addItem(fresh);
    try {
        const db::Database db = companyDb();
        // A voucher has one row for each of its lines; DISTINCT lists it once.
        for (const db::Row& r : db.rows("SELECT DISTINCT VchId, VchNo FROM tblNotes WHERE Vchdate >= " +
                                            db.dialect().dateParam() + " AND VchType = ? ORDER BY VchNo DESC",
                                        {m_from(), m_kind()})) {
            auto* it = new QListWidgetItem(db::toText(r[1]));
            it->setData(Qt::UserRole, db::toInt(r[0]));
            m_list->addItem(it);
        }
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Under the number box, kept inside the window part it is drawn on.
    QWidget* on = m_list->parentWidget();
    QPoint at = m_vchNo->mapTo(on, QPoint(0, m_vchNo->height()));
    // In a part 800 wide, a list 300 wide under a box at 600 moves left to 500. A list wider than
    // the part starts at 0.
    at.setX(std::max(0, std::min(at.x(), on->width() - m_list->width())));
    m_list->move(at);
    // "<New>" is the current entry without loading anything.
    m_list->setCurrentRow(0);
    m_list->show();
    m_list->raise();
    m_list->setFocus();
}

bool VoucherList::hideIfOpen()
{
    if (!m_list->isVisible()) return false;
    // The keys go back to the number box, not on to the next box.
    if (m_list->hasFocus()) leave();
    else m_list->hide();
    return true;
}

void VoucherList::chosen(QListWidgetItem* item)
{
    QListWidgetItem* it = item ? item : m_list->currentItem();
    if (!it || !m_list->isVisible()) return;
    const qint64 id = it->data(Qt::UserRole).toLongLong();
    // The move to an entry and the click on it load it once.
    if (id == m_loaded) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool loaded = m_load(id);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        leave();
        return;
    }
    // Noted only after a load that succeeded, so an entry the window refused can be chosen again.
    m_loaded = id;
    m_list->setFocus();
}

void VoucherList::leave()
{
    m_list->hide();
    m_vchNo->setFocus();
}

bool VoucherList::eventFilter(QObject* o, QEvent* e)
{
    if (o == m_list && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            leave();
            return true;
        }
    }
    return QObject::eventFilter(o, e);
}

bool VoucherKeys::handle(int key) const
{
    switch (key) {
    case Qt::Key_F5: save(); return true;
    case Qt::Key_F7:
        // With its button disabled the key does nothing, yet it counts as handled and goes no
        // further.
        if (removeButton->isEnabled()) remove();
        return true;
    case Qt::Key_F8:
        if (refreshButton->isEnabled()) refresh();
        return true;
    case Qt::Key_F9:
        if (!lines->msg->hasFocus()) lines->focusFirst();
        return true;
    case Qt::Key_F10:
        if (date->isEnabled()) date->setFocus();
        return true;
    case Qt::Key_Escape:
        if (!list->hideIfOpen()) close();
        return true;
    default: return false;
    }
}

} // namespace vouchers
