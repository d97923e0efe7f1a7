#pragma once
// The batch editor floating over a count window's Batch cell: the item's
// batches as its list (most in hand first), the cell's text kept in the box.
// A failing read leaves the list empty; the text typed still counts.

#include <QString>

class QComboBox;

namespace stock {

void fillBatchEditor(QComboBox* box, qint64 itemId, const QString& kept);

} // namespace stock
