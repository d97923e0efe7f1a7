#include "sales/SalesLines.h"

#include "core/Dates.h"
#include "core/document/Figures.h"
#include "sales/SalesBillCalc.h"
#include "sales/SalesLineTable.h"

#include <QHash>
#include <QRegularExpression>

namespace sales {

namespace {

// The columns that hold text or dates, not figures.
bool isTextColumn(int col)
{
    switch (col) {
    case ColItemCode: case ColItemName: case ColBatch: case ColExpiry: case ColRateIncl: case ColMfgDate:
    case ColMnfCode: case ColSchemes:
        return true;
    default:
        return false;
    }
}

// A date cell ("dd/MMM/yy"); invalid when empty or unreadable.
QDate cellDate(const QString& text) { return text.trimmed().isEmpty() ? QDate() : Dates::parse(text.trimmed()); }

bool isBlankCell(const QString& text)
{
    static const QRegularExpression notNumeric(QStringLiteral("[^0-9.+\\- ]"));
    const QString t = text.trimmed();
    return t.isEmpty() || (document::cellValue(t) == 0 && !t.contains(notNumeric));
}

// The figures a user types in a line: each must be a number a bill holds.
struct TypedFigure { int col; const char* name; document::Figure kind; };
const TypedFigure kTyped[] = {{ColQty, "quantity", document::Figure::Quantity},
                              {ColFree, "free quantity", document::Figure::Quantity},
                              {ColRate, "rate", document::Figure::Amount},
                              {ColMrp, "MRP", document::Figure::Amount},
                              {ColDiscPer, "discount %", document::Figure::Percent},
                              {ColDiscAmt, "discount", document::Figure::Amount}};

QString nameOfLine(const QString& code, int row, const QString& figure)
{
    return QStringLiteral("the %1 of line %2").arg(figure).arg(row) +
           (code.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(code));
}

} // namespace

SalesLines readLines(const LineTable& grid)
{
    SalesLines out;
    const int rows = grid.rowCount();
    out.lines.resize(size_t(std::max(0, rows - 1)));
    // The cells are checked, not rewritten: the bill works its amounts out
    // from them as typed.
    const document::Formats asTyped = document::Formats::asTyped();
    // A bill's lines share few dates: each text is read once.
    QHash<QString, QDate> dates;
    auto dateOf = [&](const QString& text) {
        auto it = dates.constFind(text);
        if (it == dates.cend()) it = dates.insert(text, cellDate(text));
        return *it;
    };
    for (int r = 1; r < rows; ++r) {
        SalesLine& l = out.row(r);
        l.itemId = grid.itemId(r);
        l.code = grid.cell(r, ColItemCode).trimmed();
        l.name = grid.cell(r, ColItemName);
        l.batch = grid.cell(r, ColBatch);
        l.expiry = dateOf(grid.cell(r, ColExpiry));
        l.mfgDate = dateOf(grid.cell(r, ColMfgDate));
        l.rateInclusive = grid.cell(r, ColRateIncl).trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
        for (int c = 1; c < ColCount && l.blank; ++c)
            if (c != ColBatch && !isBlankCell(grid.cell(r, c))) l.blank = false;
        for (int c = 0; c < ColCount; ++c)
            if (!isTextColumn(c)) l[c] = grid.value(r, c);
        // A figure is named only for the message of one that cannot be kept.
        document::FigureReader typed(asTyped);
        for (const TypedFigure& f : kTyped) {
            const QString text = grid.cell(r, f.col);
            QString problem;
            if (document::readFigure(text, f.kind, QString(), asTyped, &problem)) continue;
            typed.read(text, f.kind, nameOfLine(l.code, r, QLatin1String(f.name)), r, f.col);
            l.badFigure = typed.refusal().message;
            break;
        }
    }
    return out;
}

void showLines(LineTable& grid, SalesLines& lines)
{
    for (const ShownCell& s : lines.shown) grid.setCell(s.row, s.col, s.text);
    lines.shown.clear();
}

void CalcAmounts(LineTable& grid, BillBoxes& boxes, const CalcSettings& settings)
{
    SalesLines lines = readLines(grid);
    CalcAmounts(lines, boxes, settings);
    showLines(grid, lines);
}

QString GetTaxSplitString(const LineTable& grid) { return GetTaxSplitString(readLines(grid)); }

QString lineName(const SalesLines& lines, int row, const QString& figure)
{
    return nameOfLine(lines.row(row).code, row, figure);
}

} // namespace sales
