#pragma once
// A return section shown in a grid: its headings and rows, read-only; amounts
// right-aligned; marked rows (an HSN code shorter than required) coloured.

#include "returns/Section.h"

#include <QAbstractTableModel>

namespace returns {

class SectionModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SectionModel(QObject* parent = nullptr);

    void setSection(const Section& section);
    const Section& section() const { return m_section; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Section m_section;
    QVector<bool> m_marked;
};

} // namespace returns
