#pragma once
// The lines whose rates the item master takes: a save that writes the items'
// last rates (purchases, stock vouchers) takes each item's from its last line.

#include <QHash>
#include <algorithm>
#include <vector>

namespace document {

// The last line of each item among the lines (Line has an itemId), in
// ascending item order (the order item rows are locked in).
template <typename Line>
std::vector<const Line*> lastLinePerItem(const std::vector<Line>& lines)
{
    QHash<qint64, size_t> at;   // an item's place in `last`
    std::vector<const Line*> last;
    for (const Line& l : lines) {
        const auto found = at.constFind(l.itemId);
        if (found == at.constEnd()) {
            at.insert(l.itemId, last.size());
            last.push_back(&l);
        } else {
            last[*found] = &l;
        }
    }
    std::sort(last.begin(), last.end(), [](const Line* x, const Line* y) { return x->itemId < y->itemId; });
    return last;
}

} // namespace document
