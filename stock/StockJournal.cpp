/*
 * Turns a stock voucher held as grid text into a document of numbers and dates, and maps modes,
 * tax modes and columns to their texts. One template walks the header boxes, charges and lines,
 * and its callers supply the functions that read each figure. readDocument passes a FigureReader
 * that remembers a figure it cannot read, while shownDocument takes cells as they stand for
 * running totals. Both therefore copy the same fields and differ only in how text becomes a number
 * and in whether dates are read.
 */
#include "stock/StockJournal.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"

namespace stock {

QString kindOfMode(int mode)
{
    switch (mode) {
    case ReceiptNote: return QStringLiteral("Receipt Note");
    case DeliveryNote: return QStringLiteral("Delivery Note");
    case SalesReturn: return QStringLiteral("Sales Return");
    case PurchaseReturn: return QStringLiteral("Purchase Return");
    default: return {};
    }
}

int modeOfKind(const QString& kind)
{
    // Walks the enum from ReceiptNote to PurchaseReturn, so the modes must stay consecutive and a
    // new one must fall within these bounds. Empty text matches none of them and gives 0.
    for (int m = ReceiptNote; m <= PurchaseReturn; ++m)
        if (kind.compare(kindOfMode(m), Qt::CaseInsensitive) == 0) return m;
    return 0;
}

const QStringList& taxModeTexts()
{
    // The position of each text is its TaxMode value, so the order here and in the enum must
    // change together.
    static const QStringList t{QStringLiteral("<None>"), QStringLiteral("VAT"), QStringLiteral("KGST"),
                               QStringLiteral("CST"), QStringLiteral("GST")};
    return t;
}

int taxModeFromText(const QString& text, int fallback)
{
    // The list is upper case except "<None>", so that entry is put back in its own spelling before
    // the search. " gst " becomes "GST" and gives 4; a text not in the list gives the fallback.
    const qsizetype i = taxModeTexts().indexOf(text.trimmed().toUpper() == QLatin1String("<NONE>")
                                                   ? QStringLiteral("<None>")
                                                   : text.trimmed().toUpper());
    return i < 0 ? fallback : int(i);
}

double JournalLine::num(int column) const { return document::cellValue(at(column)); }

// The one link between grid columns and numeric fields: lineOf fills a line through it and value()
// reads through it. Text, date and YES/NO columns give nullptr, so a new figure column needs a
// case here or its cell is never read.
double* LineFigures::figure(int column)
{
    switch (column) {
    case ColQtyIn: return &qtyIn;
    case ColQtyOut: return &qtyOut;
    case ColFree: return &free;
    case ColPRate: return &prate;
    case ColPtr: return &ptr;
    case ColSRate: return &srate;
    case ColMrp: return &mrp;
    case ColCgstPer: return &cgstPer;
    case ColCgstAmt: return &cgstAmt;
    case ColSgstPer: return &sgstPer;
    case ColSgstAmt: return &sgstAmt;
    case ColIgstPer: return &igstPer;
    case ColIgstAmt: return &igstAmt;
    case ColAmount: return &amount;
    case ColSratePercent: return &sratePercent;
    case ColTaxable: return &taxable;
    case ColCessAmt: return &cessAmt;
    case ColCessPer: return &cessPer;
    case ColFcPer: return &floodCessPer;
    case ColFcAmt: return &floodCessAmt;
    default: return nullptr;
    }
}

double LineFigures::value(int column) const
{
    // figure() hands out a writable pointer and so is not const; looking it up on a copy keeps
    // this method const. A column without a figure reads as 0.
    LineFigures copy = *this;
    const double* v = copy.figure(column);
    return v ? *v : 0;
}

QString columnName(int column)
{
    // Indexed by Col, so each name must stand at its column's position; the empty strings hold the
    // places of ColAddTax and ColUnused.
    static const char* const names[ColumnCount] = {
        "No", "Item", "Batch", "MfgDate", "Expiry", "Qty+", "Qty-", "Free", "PRate", "PTR", "S.Rate", "MRP",
        "CGST %", "CGST Amt", "SGST %", "SGST Amt", "IGST %", "IGST Amt", "Amount", "S.Rate %", "SalesRateIncl",
        "PurchRateIncl", "Medicine", "", "Taxable", "Cess Amt", "Cess %", "", "FC %", "FC Amt"};
    return column >= 0 && column < ColumnCount ? QLatin1String(names[column]) : QString();
}

namespace {

document::Figure figureKind(int column)
{
    switch (column) {
    case ColQtyIn: case ColQtyOut: case ColFree: return document::Figure::Quantity;
    case ColCgstPer: case ColSgstPer: case ColIgstPer: case ColCessPer: case ColFcPer: case ColSratePercent:
        return document::Figure::Percent;
    default: return document::Figure::Amount;
    }
}

// The line without its dates; `figure` reads the text of one figure cell.
template <typename Read>
StockLine lineOf(const JournalLine& l, const Read& figure)
{
    StockLine d;
    d.itemId = l.itemId;
    d.sourceVchId = l.sourceVchId;
    d.sourceSlNo = l.sourceSlNo;
    d.retInvId = l.retInvId;
    d.row = l.row;
    d.item = l.at(ColItem).trimmed();
    d.batch = l.at(ColBatch).trimmed();
    d.mfgText = l.at(ColMfgDate).trimmed();
    d.expiryText = l.at(ColExpiry).trimmed();
    // Columns before ColQtyIn hold text or dates. Later columns without a figure are skipped
    // before the reader is called, so a "YES" cell is never read as a number.
    for (int c = ColQtyIn; c < ColumnCount; ++c)
        if (double* v = d.f.figure(c)) *v = figure(c);
    d.f.salesRateIncl = l.yes(ColSalesRateIncl);
    d.f.purchRateIncl = l.yes(ColPurchRateIncl);
    d.f.medicine = l.yes(ColMedicine);
    d.f.addTax = l.yes(ColAddTax);
    return d;
}

// The voucher; `box(text, name)`, `charge(i, text)` and `figure(i, line, column)` read its figures.
template <typename Box, typename ChargeAmount, typename Figure>
StockDocument documentOf(const Voucher& v, const Box& box, const ChargeAmount& charge, const Figure& figure)
{
    StockDocument d;
    // Copies only the shared header part. The bill amount, discount and other expenses are text in
    // Voucher and numbers in StockDocument, so they are read one by one below.
    static_cast<VoucherHeader&>(d) = v;
    d.discount = box(v.discount, "the discount");
    d.otherExp = box(v.otherExp, "the other expenses");
    d.retInvValue = box(v.retInvValue, "the bill amount");
    for (size_t i = 0; i < v.charges.size(); ++i) {
        const Charge& c = v.charges[i];
        // A blank amount is told apart from a typed zero: blank leaves amountTyped false and is
        // never read, while "0" sets it true with amount 0.
        StockCharge t{c.name.trimmed(), c.operation.trimmed(), c.narration.trimmed(), 0,
                      !c.amount.trimmed().isEmpty()};
        if (t.amountTyped) t.amount = charge(i, c);
        d.charges.push_back(t);
    }
    // Lines are added in order with none left out, so index i means the same line in both
    // vouchers; readDocument relies on this for its dates and messages.
    for (size_t i = 0; i < v.lines.size(); ++i)
        d.lines.push_back(lineOf(v.lines[i], [&](int c) { return figure(i, v.lines[i], c); }));
    return d;
}

} // namespace

StockDocument readDocument(const Voucher& v, document::FigureReader& read)
{
    using document::Figure;
    StockDocument d = documentOf(
        v, [&](const QString& text, const char* name) { return read.read(text, Figure::Amount, QLatin1String(name)); },
        [&](size_t i, const Charge& c) {
            const QString name = c.name.trimmed().isEmpty()
                                     ? QStringLiteral("charge %1").arg(i + 1)
                                     : QStringLiteral("charge %1 (%2)").arg(i + 1).arg(c.name.trimmed());
            return read.read(c.amount, Figure::Amount, QStringLiteral("the amount of ") + name);
        },
        [&](size_t i, const JournalLine& l, int c) {
            // Both values go into one arg call, so a percent sign in a column name such as "CGST
            // %" or in an item name is not taken for a place marker.
            const QString what = QStringLiteral("the %1 of %2").arg(columnName(c),
                                                                  document::lineName(int(i), l.at(ColItem)));
            return read.read(l.at(c), figureKind(c), what, int(i), c);
        });
    for (size_t i = 0; i < d.lines.size(); ++i) {
        StockLine& l = d.lines[i];
        // The grid's full date wins over the cell text, which may show only two digits of the
        // year; the text is read only when no valid date was kept.
        l.expiry = v.lines[i].expiry.isValid() ? v.lines[i].expiry : readCellDate(l.expiryText);
        l.mfgDate = v.lines[i].mfgDate.isValid() ? v.lines[i].mfgDate : readCellDate(l.mfgText);
    }
    return d;
}

LineFigures shownFigures(const JournalLine& l)
{
    return lineOf(l, [&](int c) { return document::cellValue(l.at(c)); }).f;
}

StockDocument shownDocument(const Voucher& v)
{
    return documentOf(
        v, [](const QString& text, const char*) { return document::cellValue(text); },
        [](size_t, const Charge& c) { return document::cellValue(c.amount); },
        [](size_t, const JournalLine& l, int c) { return document::cellValue(l.at(c)); });
}

bool isVoucherNumber(const QString& no) { return Numbers::Val(no.trimmed()) != 0; }

bool JournalLine::yes(int column) const
{
    return at(column).trimmed().compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

QDate readCellDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The grid's own forms "dd/MMM/yy" and "dd/MMM/yyyy".
    const qsizetype a = t.indexOf('/');
    const qsizetype b = a < 0 ? -1 : t.indexOf('/', a + 1);
    // The second slash must stand four places after the first, leaving exactly three characters
    // for the month. In "05/Mar/24" the slashes are at 2 and 6, giving day 5, "Mar" and year text
    // "24".
    if (a >= 1 && a <= 2 && b == a + 4) {
        bool okDay = false, okYear = false;
        const int day = t.left(a).toInt(&okDay);
        const QString yearText = t.mid(b + 1);
        int year = yearText.toInt(&okYear);
        const int month = Dates::monthFromName(t.mid(a + 1, 3));
        if (okDay && okYear && month != 0 && (yearText.size() == 2 || yearText.size() == 4)) {
            if (yearText.size() == 2) year = Dates::twoDigitYear(year);
            const QDate d(year, month, day);
            // An impossible day such as 31/Feb/24 makes an invalid QDate and falls through to the
            // general parsing below, as does any text that fails the checks above.
            if (d.isValid()) return d;
        }
    }
    QDate d = Dates::parse(t, QStringLiteral("dd/MMM/yy"));
    if (!d.isValid()) d = Dates::parse(t);
    return d;
}

QString cellDate(const QDate& d)
{
    return d.isValid() ? Dates::format(d, QStringLiteral("dd/MMM/yy")) : QString();
}


} // namespace stock
