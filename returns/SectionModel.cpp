/*
 * Serves one section to a table view from the model's own copy. setSection replaces the copy and
 * the row marks together inside a model reset, so attached views drop their old indexes and read
 * counts and cells afresh.
 */
#include "returns/SectionModel.h"

#include <QBrush>
#include <QColor>

namespace returns {

SectionModel::SectionModel(QObject* parent) : QAbstractTableModel(parent) {}

void SectionModel::setSection(const Section& section)
{
    beginResetModel();
    m_section = section;
    // One flag per row spares data() a search through the marked list; row numbers outside the
    // section are dropped.
    m_marked = QVector<bool>(section.rows.size(), false);
    for (int r : section.marked)
        if (r >= 0 && r < m_marked.size()) m_marked[r] = true;
    endResetModel();
}

int SectionModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_section.rows.size());
}

int SectionModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_section.columnCount();
}

QVariant SectionModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return m_section.text(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (m_section.columns.value(index.column()).kind != CellKind::Text)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Only the first cell of a marked row is coloured.
        if (m_marked.value(index.row()) && index.column() == 0) return QBrush(QColor(255, 210, 160));
        return {};
    default: return {};
    }
}

QVariant SectionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) return m_section.columns.value(section).heading;
    return section + 1;
}

} // namespace returns
