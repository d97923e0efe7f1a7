/*
 * Packs the rows of a return section into 64-bit words and turns them back into texts. Adding a
 * row notes where it starts and appends one word per cell, either a figure in paise or a position
 * in the pool of distinct texts. Reading finds the row's span and decodes each word by its two low
 * bits.
 */
#include "returns/Section.h"

#include <cmath>

namespace returns {

QStringList Section::headings() const
{
    QStringList out;
    for (const Column& c : columns) out << c.heading;
    return out;
}

int Section::columnOf(const QString& heading) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).heading.compare(heading, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString Section::text(int row, int col) const { return rows.text(row, col); }

void SectionRows::clear()
{
    m_cells.clear();
    m_starts.clear();
    m_texts.clear();
    m_index.clear();
}

void SectionRows::reserve(int rows, int cellsPerRow)
{
    m_starts.reserve(rows);
    m_cells.reserve(qsizetype(rows) * cellsPerRow);
}

// A row ends where the next one starts, the last at the end of the cells: starts {0, 3} with 5
// cells give rows of 3 and 2.
int SectionRows::cellCount(int row) const
{
    if (row < 0 || row >= m_starts.size()) return 0;
    const qsizetype end = row + 1 < m_starts.size() ? m_starts.at(row + 1) : m_cells.size();
    return int(end - m_starts.at(row));
}

// The 0 given outside the row is also the word of an empty text, so text(), isPaise() and paise()
// need no range check.
quint64 SectionRows::cell(int row, int col) const
{
    if (col < 0 || col >= cellCount(row)) return 0;
    return m_cells.at(m_starts.at(row) + col);
}

QString SectionRows::cellText(quint64 cell) const
{
    switch (cell & 3u) {
    case 1: return m_texts.at(qsizetype(cell >> 2));
    // Shifting the signed value keeps the minus of a negative figure.
    case 2: return paiseText(qint64(cell) >> 2);
    default: return {};
    }
}

QString SectionRows::text(int row, int col) const { return cellText(cell(row, col)); }

bool SectionRows::isPaise(int row, int col) const { return (cell(row, col) & 3u) == 2; }

qint64 SectionRows::paise(int row, int col) const
{
    const quint64 c = cell(row, col);
    return (c & 3u) == 2 ? qint64(c) >> 2 : 0;
}

QStringList SectionRows::at(int row) const
{
    QStringList out;
    const int n = cellCount(row);
    out.reserve(n);
    for (int c = 0; c < n; ++c) out << cellText(m_cells.at(m_starts.at(row) + c));
    return out;
}

quint64 SectionRows::textCell(const QString& text)
{
    if (text.isEmpty()) return 0;
    auto it = m_index.constFind(text);
    qint32 i;
    if (it != m_index.constEnd()) {
        i = it.value();
    } else {
        // Read before the append, so it is the position the text is about to take.
        i = qint32(m_texts.size());
        m_texts << text;
        m_index.insert(text, i);
    }
    return (quint64(i) << 2) | 1u;
}

SectionRows& SectionRows::operator<<(const QStringList& row)
{
    // Noted before the cells go in; an empty list still makes a row, with no cells.
    m_starts << qint32(m_cells.size());
    for (const QString& t : row) m_cells << textCell(t);
    return *this;
}

void SectionRows::append(std::initializer_list<CellValue> row)
{
    m_starts << qint32(m_cells.size());
    for (const CellValue& v : row) m_cells << (v.isPaise() ? paiseCell(v.paiseValue()) : textCell(v.text()));
}

// The sign is written apart because -5 / 100 is 0 and would lose it; -5 gives "-0.05".
QString paiseText(qint64 paise)
{
    const bool negative = paise < 0;
    const quint64 a = negative ? quint64(-paise) : quint64(paise);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(int(a % 100), 2, 10, QChar('0'));
}

qint64 toPaise(double amount)
{
    // The figures are sums of two-decimal amounts: the nearest paisa, half away
    // from zero, after taking off the float noise of the sum.
    const double cents = amount * 100.0;
    // 1.005 * 100 comes out just under 100.5; rounding at six decimals first restores 100.5, which
    // then gives 101.
    return qint64(std::llround(std::round(cents * 1e6) / 1e6));
}

// A text that is no number gives 0, just as a real zero does.
qint64 textPaise(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? toPaise(v) : 0;
}

} // namespace returns
