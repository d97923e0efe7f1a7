/*
 * Stores a report as rows of text and formatting, with the headings in row 0, and serves it to Qt
 * views as a table model in which row 0 becomes the header and the other rows move up by one. A
 * row starts plain, holding texts and at most one background colour, and turns into a styled row
 * with a full cell per column once it needs more. Readers handle both forms without converting.
 * Changes go straight into the rows without telling the views, so refreshViews has to follow them.
 */
#include "reportwindow/ReportGrid.h"

#include <QFont>
#include <cmath>

namespace reportwindow {

ReportGrid::ReportGrid(QObject* parent) : QAbstractTableModel(parent) { setRows(2); }

void ReportGrid::setRows(int n)
{
    n = qMax(0, n);
    const int old = rows();
    m_rows.resize(n);
    for (int r = old; r < n; ++r) m_rows[r] = RowRec{};
}

void ReportGrid::setCols(int n)
{
    n = qMax(0, n);
    m_cols = n;
    // One set bit for each column that stays: 3 columns give binary 111. From 64 columns on the
    // mask is full, as shifting a 64-bit value by 64 is undefined.
    const quint64 kept = n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
    for (RowRec& r : m_rows) {
        if (r.styled()) r.cells.resize(n);
        else if (!r.texts.isEmpty()) r.texts.resize(n);
        // Clears the bits of dropped columns, so widening the grid again doesn't bring their
        // colour back.
        r.bandColumns &= kept;
    }
    m_widths.resize(n);
    m_align.resize(n);
}

int ReportGrid::addRow()
{
    m_rows.append(RowRec{});
    return lastRow();
}

void ReportGrid::removeRow(int row)
{
    if (row < 0 || row >= rows()) return;
    m_rows.removeAt(row);
    // Keeps the same row on top when one above it goes: topRow 5 becomes 4 after row 2 is removed.
    if (topRow > row) --topRow;
}

// Columns, widths and alignments stay, but the heading row comes back blank, so headings are set
// after this call.
void ReportGrid::reset(int dataRows)
{
    m_rows.clear();
    setRows(1 + qMax(0, dataRows));
    wordWrap = false;
    mergeColumn0 = false;
    topRow = 0;
}

QString ReportGrid::text(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return {};
    const RowRec& r = m_rows[row];
    if (r.styled()) return r.cells[col].text;
    return col < r.texts.size() ? r.texts[col] : QString();
}

// Turns a plain row into a styled one (its texts and background move into the cells).
GridCell& ReportGrid::styledCell(RowRec& r, int col)
{
    // col must be in range, which the callers check. The band colour is copied into the cells
    // before it is cleared.
    if (!r.styled()) {
        r.cells = QVector<GridCell>(m_cols);
        for (int c = 0; c < r.texts.size() && c < m_cols; ++c) r.cells[c].text = std::move(r.texts[c]);
        for (int c = 0; c < m_cols; ++c)
            if (r.banded(c)) r.cells[c].back = r.band;
        r.texts = {};
        r.band = QColor();
        r.bandColumns = 0;
    }
    return r.cells[col];
}

// Asking for a cell turns its row into a styled one, even if nothing is then changed; cell() reads
// without that. The pointer leads into the row's own storage, so don't keep it across row or
// column changes.
GridCell* ReportGrid::cellRef(int row, int col)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return nullptr;
    return &styledCell(m_rows[row], col);
}

GridCell ReportGrid::cell(int row, int col) const
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return {};
    const RowRec& r = m_rows[row];
    if (r.styled()) return r.cells[col];
    GridCell c;
    if (col < r.texts.size()) c.text = r.texts[col];
    if (r.banded(col)) c.back = r.band;
    return c;
}

void ReportGrid::setText(int row, int col, const QString& text)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return;
    RowRec& r = m_rows[row];
    if (r.styled()) {
        r.cells[col].text = text;
        return;
    }
    if (r.texts.isEmpty()) {
        // A null text leaves an untouched plain row without storage; an empty but non-null one
        // allocates the full width.
        if (text.isNull()) return;
        r.texts = QVector<QString>(m_cols);
    }
    r.texts[col] = text;
}
void ReportGrid::setBold(int row, int col, bool on) { if (GridCell* c = cellRef(row, col)) c->bold = on; }
void ReportGrid::setItalic(int row, int col, bool on) { if (GridCell* c = cellRef(row, col)) c->italic = on; }
void ReportGrid::setUnderline(int row, int col, bool on) { if (GridCell* c = cellRef(row, col)) c->underline = on; }
void ReportGrid::setFontSize(int row, int col, double size) { if (GridCell* c = cellRef(row, col)) c->fontSize = size; }
void ReportGrid::setBack(int row, int col, const QColor& color)
{
    if (row < 0 || row >= rows() || col < 0 || col >= m_cols) return;
    RowRec& r = m_rows[row];
    // A plain row takes one colour for any of its first 64 columns without
    // becoming a styled one.
    if (!r.styled() && col < 64 && color.isValid() && (r.bandColumns == 0 || r.band == color)) {
        r.band = color;
        r.bandColumns |= quint64(1) << col;
        return;
    }
    // Reached for a styled row, a column from 64 on, an invalid colour or a second colour: red on
    // column 0 and blue on column 1 can't share one band.
    styledCell(r, col).back = color;
}

qint32 ReportGrid::rowData(int row) const { return row >= 0 && row < rows() ? m_rows[row].data : 0; }
void ReportGrid::setRowData(int row, qint32 value) { if (row >= 0 && row < rows()) m_rows[row].data = value; }
int ReportGrid::rowHeight(int row) const { return row >= 0 && row < rows() ? m_rows[row].height : -1; }
void ReportGrid::setRowHeight(int row, int twips) { if (row >= 0 && row < rows()) m_rows[row].height = twips; }

double ReportGrid::colWidth(int col) const { return col >= 0 && col < m_cols ? m_widths[col] : 0; }
void ReportGrid::setColWidth(int col, double twips) { if (col >= 0 && col < m_cols) m_widths[col] = twips; }
// The share becomes a fixed width at once: 0.25 of 10000 stores 2500, which stays if m_width
// changes later.
void ReportGrid::setColShare(int col, double share) { setColWidth(col, std::round(m_width * share)); }

void ReportGrid::setFormatString(const QString& format)
{
    const QStringList fields = format.split('|');
    // The grid widens for extra fields but doesn't narrow; columns beyond the last field keep
    // their heading and alignment.
    if (fields.size() > m_cols) setCols(int(fields.size()));
    if (rows() == 0) setRows(1);
    for (int c = 0; c < int(fields.size()); ++c) {
        QString f = fields[c];
        Qt::Alignment a = Qt::AlignLeft;
        // One leading mark sets the alignment and is cut off, so ">Values" becomes a right-aligned
        // "Values".
        if (f.startsWith('<')) f.remove(0, 1);
        else if (f.startsWith('>')) { a = Qt::AlignRight; f.remove(0, 1); }
        else if (f.startsWith('^')) { a = Qt::AlignHCenter; f.remove(0, 1); }
        m_align[c] = a;
        setText(0, c, f);
    }
}

Qt::Alignment ReportGrid::colAlignment(int col) const
{
    return col >= 0 && col < m_cols && m_align[col] ? m_align[col] : Qt::Alignment(Qt::AlignLeft);
}

int ReportGrid::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : qMax(0, rows() - 1); }
int ReportGrid::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_cols; }

static QVariant plainRole(const QString& text, const QColor& back, Qt::Alignment align, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::BackgroundRole:
        return back.isValid() ? QVariant(back) : QVariant();
    case Qt::TextAlignmentRole:
        return int(align | Qt::AlignVCenter);
    default:
        return {};
    }
}

static QVariant cellRole(const GridCell& c, Qt::Alignment align, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return c.text;
    case Qt::FontRole:
        // With no font setting on the cell no font is returned, and the view uses its own.
        if (c.bold || c.italic || c.underline || c.fontSize > 0 || !c.fontName.isEmpty()) {
            QFont f;
            if (!c.fontName.isEmpty()) f.setFamily(c.fontName);
            if (c.fontSize > 0) f.setPointSizeF(c.fontSize);
            f.setBold(c.bold);
            f.setItalic(c.italic);
            f.setUnderline(c.underline);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        return c.back.isValid() ? QVariant(c.back) : QVariant();
    case Qt::ForegroundRole:
        return c.fore.isValid() ? QVariant(c.fore) : QVariant();
    case Qt::TextAlignmentRole:
        return int(align | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ReportGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int r = index.row() + 1, c = index.column();
    // Catches an index taken before rows or columns were removed.
    if (r >= rows() || c >= m_cols) return {};
    const RowRec& row = m_rows[r];
    // The row's data, as the grid print reads it (a statement's title row).
    if (role == Qt::UserRole) return c == 0 ? QVariant(row.data) : QVariant();
    if (row.styled()) return cellRole(row.cells[c], colAlignment(c), role);
    return plainRole(c < row.texts.size() ? row.texts[c] : QString(), row.banded(c) ? row.band : QColor(),
                     colAlignment(c), role);
}

QVariant ReportGrid::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || rows() == 0 || section < 0 || section >= m_cols)
        return QAbstractTableModel::headerData(section, o, role);
    if (role == Qt::DisplayRole) return text(0, section);
    if (role == Qt::TextAlignmentRole) return int(colAlignment(section) | Qt::AlignVCenter);
    return {};
}

// The full reset makes the views read sizes and contents again; layoutApplied comes after it, so
// its receivers find the model already reset.
void ReportGrid::refreshViews()
{
    beginResetModel();
    endResetModel();
    emit layoutApplied();
}

} // namespace reportwindow
