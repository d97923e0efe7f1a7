#pragma once
// Windows-1252, the single-byte code page of the print scheme files.

#include <QByteArray>
#include <QString>

namespace printing::cp1252 {

// Bytes to text; the five bytes Windows-1252 leaves undefined map to U+0081 etc.
QString decode(const QByteArray& bytes);
// Text to bytes; a character outside the code page becomes "?".
QByteArray encode(const QString& text);

} // namespace printing::cp1252
