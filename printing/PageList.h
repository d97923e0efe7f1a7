#pragma once
// The page list typed into a print dialog: "1,3", "2-4,7", "4-", "-5".

#include <QList>
#include <QString>

namespace printing {

// The pages in the order typed, duplicates kept; empty when the text names no
// page. A digit extends the current number; "," or a blank ends it; "-" opens
// a range from the number before it; other characters are ignored. A range
// from s to e adds s+1 ... e-1 and then e (so "5-3" gives 5, 3).
QList<int> ParsePageList(const QString& text);

// The page box leaving the focus: an empty box clears the list; a text that
// names no page shows "Selected page range invalid, please try again." and
// leaves the list empty. False only in that last case.
bool ValidatePageList(const QString& text, QList<int>* pages);

} // namespace printing
