#pragma once
// Fitting values into the fixed columns of a dot-matrix page: a figure is
// never cut (one too wide fills its cell with "#", as spreadsheets do, so that
// no other figure is read), and a name goes on as many lines as it needs.

#include <QByteArray>
#include <QList>

namespace printing {

// Digits with at most a sign, decimal point, grouping commas, "/" or "%".
bool isFigure(const QByteArray& value);
// The value when it fits in w; else w times "#" for a figure, the first w
// characters of a text.
QByteArray fitCell(const QByteArray& value, int w);
// A text cut into pieces of at most w characters, at a blank where one
// falls inside the piece (at least one piece).
QList<QByteArray> wrapWords(const QByteArray& text, int w);

} // namespace printing
