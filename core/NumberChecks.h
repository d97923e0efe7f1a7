#pragma once
// Reading figures typed, pasted or imported into a document, and the limits a
// document holds. Every quantity, rate or amount cell of a bill is read and
// checked here, so that sales, purchase and the invoice import agree.

#include <QString>

namespace Numbers {

// The largest figures a document holds: a line's quantity (99,99,999) and any
// rate or amount (99,99,99,999.99). Anything larger is refused where it is
// typed, saved or imported.
constexpr double kMaxQuantity = 9999999.0;
constexpr double kMaxAmount = 999999999.99;
// The characters a box for a figure takes: the largest amount with its
// decimals, written with its grouping commas and a sign ("-99,99,99,999.99").
constexpr int kAmountBoxLength = 16;

// Strict reading of a quantity, rate or amount cell. Blanks around the number,
// one leading "+" or "-", grouping commas between digits ("1,000", "1,00,000")
// and one decimal point are read; anything else ("5abc", "1e5", "1.2.3",
// "inf", "1,,0") is not a number. An empty text reads as 0.
// Returns false when the text is not a number; *value is then 0.
bool readNumber(const QString& text, double* value);

// Checks one figure of a document line and returns what is wrong with it, or
// an empty text when it is fine: not a number, not finite, negative (unless
// allowed) or above `limit`. `what` names the figure and the line, e.g.
// "the quantity of line 2 (PARACETAMOL)".
QString figureProblem(const QString& what, const QString& text, double limit, bool allowNegative = false);
// The same for a value already read (from a calculation or a file).
QString valueProblem(const QString& what, double value, double limit, bool allowNegative = false);

} // namespace Numbers
