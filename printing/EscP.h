#pragma once
// Small helpers that fit text to a column and wrap it in ESC/P printer codes
// for the dot-matrix printouts. Everything is bytes: a printer stream never
// passes through a QString, so box-drawing bytes reach the printer unchanged.

#include <QByteArray>
#include <QString>

namespace mdlReports {

// Alignment codes of PadText.
enum PadAlign { PadLeft = 1, PadRight = 2, PadCentre = 3 };

// `text` fitted to `width` bytes: cut when too long, else padded with blanks
// (1 left, 2 right, 3 centred with the odd blank on the right). A negative
// width counts as 0; width 0 or align 0 means left. Any other align gives "".
QByteArray PadText(const QByteArray& text, int width, int align);

// `text` wrapped in the codes of one style: 1 double width, 2 italic,
// 3 underline, 4 emphasised, 5 double strike, 6 superscript, 7 subscript,
// 8 condensed, 9 condensed off in front; any other style leaves it unchanged.
QByteArray ApplyPrinterStyle(const QByteArray& text, int style);

// Print quality (1 draft, 2 letter quality Roman, 3 letter quality sans serif)
// and pitch (by sizeWord "BIG"/"SMALL" and size 8/10/12) codes, the text, and
// ESC M (back to 12 cpi).
QByteArray ApplyPrinterFont(const QByteArray& text, int quality, int size, const QString& sizeWord);

// A framed block: ESC t 1, then the top line, the text line, lineCount - 1
// empty lines and the bottom line, each ended by CR LF. Frame 1 single line,
// 2 double line, other no frame. Each line is aligned to the frame's own width
// (width + 2) with PadText.
QByteArray BoxText(const QByteArray& text, int width, int lineCount, int frame, int align);

// ESC j commands feeding `lines` sixth-inch lines backwards: ESC j 252 for each
// seven lines while more than seven remain, then ESC j (36 x the rest).
// Nothing for lines <= 0.
QByteArray ReverseFeed(int lines);

// `count` times CR LF.
QByteArray LineFeeds(int count);

// Puts `margin` blanks at the start of `text` and after every CR LF in it.
QByteArray AddLeftMargin(const QByteArray& text, int margin);

} // namespace mdlReports
