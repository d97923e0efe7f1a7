#pragma once
// The check that a document's store, arithmetic and print take typed figures:
// the window reads every figure once at its edge, and the source files named
// here read no number from text again. Each document folder's test hands its
// own list of files.

#include <QString>
#include <QStringList>

namespace testsupport {

// The lines of `code` (named `name` in the answer) that read a number from
// text: the program's readers (Numbers::Val, a cell's value, readNumber,
// readFigure, a figure reader's read) and Qt's own conversions to a floating
// number. Comments are passed over. Each hit as "name:line: code".
QStringList textReadersInCode(const QString& name, const QString& code);

// The same over source files given by their path under the source folder; a
// file that cannot be read is a hit of its own.
QStringList textReadersIn(const QStringList& files);

} // namespace testsupport
