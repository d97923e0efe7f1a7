#pragma once
// Text files written and read whole by the print routines.

#include <QString>

namespace mdlSalesPrint {

// The separator line put between appended texts.
inline constexpr const char* kSeparatorLine = "*======================================*";

// Read (blnRead): the whole file, "" when it cannot be read.
// Write: replaces the file with `text`; with blnAppend, adds a line break, the
// separator line, a line break and `text` to an existing file (a missing file is
// created with `text`). A write returns "".
QString ReadWriteTextFile(const QString& path, bool blnRead, const QString& text = {},
                          bool blnAppend = false);

} // namespace mdlSalesPrint
