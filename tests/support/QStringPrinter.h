#pragma once
// GoogleTest shows a QString in its failure messages as its text in quotes.
// One definition for every test file: files of one batch share it.

#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
