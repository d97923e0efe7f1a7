#include "vouchers/VoucherList.h"

#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"

#include "vouchers/LinesGrid.h"

#include <QApplication>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>

namespace vouchers {

VoucherList::VoucherList(QListWidget* list, QLineEdit* vchNo, std::function<QDate()> fromDate,
                         std::function<QString()> kind, std::function<void(qint64 id)> load)
    : QObject(list), m_list(list), m_vchNo(vchNo), m_from(std::move(fromDate)), m_kind(std::move(kind)),
      m_load(std::move(load))
{
    m_list->hide();
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { chosen(item); });
}

void VoucherList::toggle()
{
    if (hideIfOpen()) {
        m_vchNo->setFocus();
        return;
    }
    m_list->clear();
    auto* fresh = new QListWidgetItem("<New>");
    fresh->setData(Qt::UserRole, 0);
    m_list->addItem(fresh);
    try {
        const db::Database db = companyDb();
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
    m_list->move(m_vchNo->mapTo(m_list->parentWidget(), QPoint(0, m_vchNo->height())));
    m_list->show();
    m_list->raise();
    m_list->setFocus();
}

bool VoucherList::hideIfOpen()
{
    if (!m_list->isVisible()) return false;
    m_list->hide();
    return true;
}

void VoucherList::chosen(QListWidgetItem* item)
{
    QListWidgetItem* it = item ? item : m_list->currentItem();
    if (!it || !m_list->isVisible()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_load(it->data(Qt::UserRole).toLongLong());
    QApplication::restoreOverrideCursor();
    m_list->setFocus();
}

bool VoucherKeys::handle(int key) const
{
    switch (key) {
    case Qt::Key_F5: save(); return true;
    case Qt::Key_F7:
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
