#pragma once
// The report grid as the plain print reads it: row 0 the headings, widths in
// twips (a default width counts as 1000), row data 100 on total rows.

#include "printing/GridSource.h"
#include "reportwindow/ReportGrid.h"

namespace reportwindow {

class PlainGrid : public printing::GridSource {
public:
    explicit PlainGrid(const ReportGrid& g) : m_g(g) {}
    int rows() const override { return m_g.rows(); }
    int cols() const override { return m_g.cols(); }
    QString text(int r, int c) const override { return m_g.text(r, c); }
    double colWidth(int c) const override { return m_g.colWidth(c) < 0 ? 1000 : m_g.colWidth(c); }
    double rowHeight(int r) const override { return m_g.rowHeight(r); }
    QVariant rowData(int r) const override { return m_g.rowData(r); }
private:
    const ReportGrid& m_g;
};

} // namespace reportwindow
