#include "printing/GridFit.h"

#include <QtGlobal>

namespace printing {

AcrossFit fitAcross(const std::vector<FitColumn>& columns, double sheetWidth, double pointSize)
{
    AcrossFit f;
    f.pointSize = pointSize;
    double total = 0, give = 0;
    for (const FitColumn& c : columns) {
        f.widths.push_back(c.width);
        total += c.width;
        if (c.width > 0) give += qMax(0.0, c.width - c.least);
    }
    if (sheetWidth <= 0 || total <= sheetWidth) return f;
    // Text columns give up the width above their least, in proportion.
    const double part = give > 0 ? qMin(1.0, (total - sheetWidth) / give) : 0;
    total = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const FitColumn& c = columns[i];
        if (c.width > c.least) f.widths[i] -= (c.width - c.least) * part;
        total += f.widths[i];
    }
    if (total <= sheetWidth) return f;
    // Then the type shrinks, down to the readable least (or the grid's own
    // type when that is smaller still).
    const double least = qMin(kLeastReadablePoints, pointSize > 0 ? pointSize : kLeastReadablePoints);
    const double most = pointSize > 0 ? pointSize / least : 1;
    // A hair over the need, so that the columns do fit the scaled sheet.
    const double need = total / sheetWidth * 1.002;
    if (need <= most) {
        f.factor = need;
        f.pointSize = pointSize / need;
        return f;
    }
    f.factor = most;
    f.pointSize = least;
    f.oneSheet = false;
    return f;
}

QString acrossSheetsMessage(int sheets)
{
    return QStringLiteral("This report is too wide to be read on one sheet across, even in %1-point type.\n"
                          "It will be printed on %2 sheets across, each sheet with the first column.")
        .arg(kLeastReadablePoints)
        .arg(sheets);
}

} // namespace printing
