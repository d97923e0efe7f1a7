#pragma once
// Reading the figures typed or pasted into a document: one rule for every
// document (bills, orders, vouchers, notes, stock vouchers, opening and
// physical stock).
//
// The text is read as Numbers::readNumber reads it ("1,000" is 1000; "5abc",
// "inf", "1.2.3" are no numbers), then checked against the program's limits
// (a quantity up to 99,99,999, a rate or amount up to 99,99,99,999.99, a tax
// percentage up to 1000) and, unless the figure may be negative, refused below
// zero. An amount read is rounded to the paisa (the amount format's
// decimals). A quantity is kept as typed, in every document: the quantity
// format ("Stock Qty Decimals") is how quantities are shown, never what is
// stored or moved, so that a quantity of 2.5 is stored, moved and priced as
// 2.5 even when the format shows whole numbers (up to six decimals; a
// quantity too small for them is refused).

#include "core/NumberChecks.h"
#include "core/document/Refusal.h"

#include <QString>
#include <optional>

namespace document {

enum class Figure { Quantity, Amount, Percent };

// The decimals a stored quantity keeps (the stock documents' cells).
constexpr int kQuantityDecimals = 6;
// Half the last of those decimals: two quantities closer than this are one.
constexpr double kQuantityHalfUnit = 0.5e-6;

// A quantity worked out from others (a balance, a sum), in those decimals.
double quantityOf(double value);

// A number as a plain text (no grouping, no trailing zeros, up to six
// decimals), as a message names a quantity.
QString plainNumber(double v);

// The largest tax or discount percentage a line holds.
constexpr double kMaxPercent = 1000.0;

double limitOf(Figure f);

// Decimals of a plain number format ("#0.00" -> 2, "#0" -> 0, "0.000" -> 3);
// 2 for a format that is not plain.
int decimalsOf(const QString& pattern);

// The program's formats: how many decimals quantities and amounts keep.
// Below zero: the figure is kept as typed (a bill rounds where it works out
// its amounts, not where it reads a cell).
struct Formats {
    int qtyDecimals = 2;   // how quantities are shown; they are read as typed
    int amtDecimals = 2;
    static Formats of(const QString& qtyFormat, const QString& amtFormat);
    // The settings of the open company (gQtyFormat, gAmtFormat).
    static Formats current();
    // Figures checked against the limits and kept as typed.
    static Formats asTyped() { return Formats{-1, -1}; }
};

// An amount as the documents keep it: to the amount format's decimals, half
// away from zero (as given for Formats::asTyped()). The stock vouchers read
// their boxes so, and every bill keeps the expense or freight it adds so.
double keptAmount(double value, const Formats& formats = Formats::current());

// Reads one figure. `what` names it in a message ("the amount of line 2
// (RENT)"). Returns the value rounded as described above, or nullopt with
// *problem set to the message naming it.
std::optional<double> readFigure(const QString& text, Figure kind, const QString& what, const Formats& formats,
                                 QString* problem, bool allowNegative = false);

// A value already worked out (a line's amount, a total): the same limits,
// rounded the same way.
std::optional<double> checkFigure(double value, Figure kind, const QString& what, const Formats& formats,
                                  QString* problem, bool allowNegative = false);

// Reads the figures of one document in turn and keeps the first refusal: a
// store reads every cell through it and stops when ok() turns false.
class FigureReader {
public:
    explicit FigureReader(Formats formats = Formats::current()) : m_formats(formats) {}

    // The figure (0 once a refusal is kept). line/column say where the
    // window puts the focus; focus is the store's focus code.
    double read(const QString& text, Figure kind, const QString& what, int line = -1, int column = -1,
                bool allowNegative = false, int focus = 0);
    double check(double value, Figure kind, const QString& what, int line = -1, int column = -1,
                 bool allowNegative = false, int focus = 0);

    bool ok() const { return m_refusal.message.isEmpty(); }
    const Refusal& refusal() const { return m_refusal; }
    const Formats& formats() const { return m_formats; }

private:
    double keep(const std::optional<double>& v, const QString& problem, int line, int column, int focus);

    Formats m_formats;
    Refusal m_refusal;
};

// The number a cell shows, for running totals while the user types: read as
// readFigure reads it, else its leading number ("12abc" -> 12); the save
// refuses such a cell.
double cellValue(const QString& text);

// "line 2 (PARACETAMOL)": a document line as messages name it (1-based).
QString lineName(int index, const QString& itemName);

} // namespace document
