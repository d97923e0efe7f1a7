#pragma once
// Code page 437, the character table a dot-matrix printer uses after ESC t 1.
// Characters the table lacks go out as a plain equivalent ("—" as "-", "₹" as
// "Rs.", "é" where missing as "e"), never as a different letter.

#include <QByteArray>
#include <QString>

namespace printing::cp437 {

QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);
// The text as the printer shows it: every character the table lacks replaced
// by its plain equivalent.
inline QString printable(const QString& text) { return decode(encode(text)); }

} // namespace printing::cp437
