#pragma once
// A small grid for the grid print tests: texts by cell, widths and heights in
// twips, alignments, merge flags and fixed rows and columns.

#include "printing/GridSource.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QVector>

namespace testprint {

class FakeGrid : public printing::GridSource {
public:
    FakeGrid(int rows, int cols, double colWidth = 1000, double rowHeight = 240)
        : m_rows(rows), m_cols(cols), widths(cols, colWidth), heights(rows, rowHeight),
          aligns(cols, printing::AlignLeftCentre)
    {
        gridFont = QFont(QStringLiteral("DejaVu Sans Mono"), 8);
    }
    int m_rows, m_cols;
    QVector<double> widths, heights;
    QVector<int> aligns;
    QHash<QPair<int, int>, QString> texts;
    QHash<int, QVariant> data;
    QHash<QPair<int, int>, int> styles;   // cell font styles: 1 bold, 2 italic, 4 underline
    QSet<int> mergedRows, mergedCols;
    int merge = printing::MergeNever, fixedR = 1, fixedC = 0;
    bool wrap = false;
    QFont gridFont;

    void set(int r, int c, const QString& t) { texts[{r, c}] = t; }

    int rows() const override { return m_rows; }
    int cols() const override { return m_cols; }
    int fixedRows() const override { return fixedR; }
    int fixedCols() const override { return fixedC; }
    QString text(int r, int c) const override { return texts.value({r, c}); }
    double colWidth(int c) const override { return widths.value(c); }
    double rowHeight(int r) const override { return heights.value(r); }
    QVariant colData(int c) const override { return data.value(c); }
    int colAlignment(int c) const override { return aligns.value(c); }
    QFont font() const override { return gridFont; }
    bool wordWrap() const override { return wrap; }
    int cellFontStyle(int r, int c) const override { return styles.value({r, c}); }
    int mergeCells() const override { return merge; }
    bool mergeRow(int r) const override { return mergedRows.contains(r); }
    bool mergeCol(int c) const override { return mergedCols.contains(c); }
};

// A grid of `rows` data rows under one heading row: "Name" (left, 20
// characters) and "Amount" (right, 10 characters), rows "Party i" / "i.00".
inline FakeGrid partyGrid(int rows)
{
    FakeGrid g(rows + 1, 2);
    g.widths = {2000, 1000};
    g.aligns = {printing::AlignLeftCentre, printing::AlignRightCentre};
    g.set(0, 0, QStringLiteral("Name"));
    g.set(0, 1, QStringLiteral("Amount"));
    for (int r = 1; r <= rows; ++r) {
        g.set(r, 0, QStringLiteral("Party %1").arg(r));
        g.set(r, 1, QStringLiteral("%1.00").arg(r));
    }
    return g;
}

} // namespace testprint
