/*
 * Presents a Qt item model as a grid that the printers can read. The rows of m_headingRows come
 * first, then the model's own horizontal header, then its data rows, which modelRow maps back to
 * model rows. Values are fetched from the model at each call, so a model that changes during a
 * print changes the grid under the printer. Without a model the grid has no columns.
 */
#include "printing/ModelGrid.h"

#include <QAbstractItemModel>
#include <QBrush>

namespace printing {

ModelGrid::ModelGrid(const QAbstractItemModel* model) : m_model(model) {}

int ModelGrid::rows() const { return fixedRows() + (m_model ? m_model->rowCount() : 0); }
int ModelGrid::cols() const { return m_model ? m_model->columnCount() : 0; }

QString ModelGrid::text(int row, int col) const
{
    if (!m_model || col < 0 || col >= cols()) return {};
    // With two heading rows, rows 0 and 1 come from here and row 2 from the model's header; a
    // heading row with too few texts prints blanks.
    if (row < int(m_headingRows.size())) return m_headingRows[row].value(col);
    if (row == int(m_headingRows.size()))
        return m_model->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    return m_model->data(m_model->index(modelRow(row), col), Qt::DisplayRole).toString();
}

double ModelGrid::colWidth(int col) const
{
    // Hiding goes before a set width, as 0 is what tells the printers to skip a column.
    if (m_hidden.contains(col)) return 0;
    return col < m_widths.size() ? m_widths[col] : m_defaultWidth;
}

QVariant ModelGrid::colData(int col) const
{
    // An invalid value makes the text pages work out the characters from colWidth instead.
    return m_chars.contains(col) ? QVariant(m_chars.value(col)) : QVariant();
}

QVariant ModelGrid::rowData(int row) const
{
    if (!m_model || row < fixedRows()) return {};
    // The row markers, such as kTitleRowData, are read from the user role of the model's first
    // column.
    return m_model->data(m_model->index(modelRow(row), 0), Qt::UserRole);
}

int ModelGrid::gridAlignment(int a)
{
    const int h = a & Qt::AlignHorizontal_Mask;
    const int v = a & Qt::AlignVertical_Mask;
    if (!h && !v) return AlignGeneral;
    // The codes run in threes, top, centre, bottom, for each side: right with no vertical flag
    // gives 6 + 1 = AlignRightCentre.
    const int base = (h & Qt::AlignRight) ? AlignRightTop : (h & Qt::AlignHCenter) ? AlignCentreTop : AlignLeftTop;
    const int down = (v & Qt::AlignBottom) ? 2 : (v & Qt::AlignTop) ? 0 : 1;
    return base + down;
}

int ModelGrid::colAlignment(int col) const
{
    // The first data row speaks for the whole column, so an empty model has no alignment to give.
    if (!m_model || m_model->rowCount() == 0) return AlignGeneral;
    return gridAlignment(m_model->data(m_model->index(0, col), Qt::TextAlignmentRole).toInt());
}

int ModelGrid::fixedAlignment(int col) const
{
    if (!m_model) return AlignLeftCentre;
    const QVariant v = m_model->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole);
    return v.isValid() ? gridAlignment(v.toInt()) : AlignCentreCentre;
}

int ModelGrid::cellAlignment(int row, int col) const
{
    if (!m_model || row < fixedRows()) return AlignGeneral;
    return gridAlignment(m_model->data(m_model->index(modelRow(row), col), Qt::TextAlignmentRole).toInt());
}

int ModelGrid::cellFontStyle(int row, int col) const
{
    if (!m_model || row < fixedRows()) return 0;
    const QVariant v = m_model->data(m_model->index(modelRow(row), col), Qt::FontRole);
    if (!v.isValid()) return 0;
    const QFont f = v.value<QFont>();
    // Bold and underlined gives 1 + 4 = 5.
    return (f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0);
}

// Merging is on only for the added heading rows; the model's header row stays unmerged.
int ModelGrid::mergeCells() const { return m_headingRows.isEmpty() ? MergeNever : MergeRestrictRows; }
bool ModelGrid::mergeRow(int row) const { return row < int(m_headingRows.size()); }

QColor ModelGrid::cellBackColor(int row, int col) const
{
    if (!m_model || row < fixedRows()) return {};
    const QVariant v = m_model->data(m_model->index(modelRow(row), col), Qt::BackgroundRole);
    // An invalid colour lets the grid's background show.
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

QColor ModelGrid::cellForeColor(int row, int col) const
{
    if (!m_model || row < fixedRows()) return Qt::black;
    const QVariant v = m_model->data(m_model->index(modelRow(row), col), Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor(Qt::black);
}

} // namespace printing
