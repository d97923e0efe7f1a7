#pragma once
// What a report selector's Show reads from the window: the chosen kind, the
// period, the item or party box, each list's text, index and id, the ticks of
// the ageing list and the check boxes. A run takes one of these and nothing
// else, so that tests run every kind without widgets.

#include "reportwindow/AccountsBooks.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <vector>

namespace reports::selector {

// One list box as Show finds it: its text, chosen index (-1: none) and the
// chosen entry's id (0 for lists of plain values and for the "all" entry).
struct ListChoice {
    QString text;
    int index = -1;
    qint64 id = 0;
    bool visible = false;
    int count = 0;
    // An entry after the "all" entry at index 0 is chosen.
    bool chosen() const { return index > 0; }
};

struct SelectorState {
    QString key;                 // the tree node's key ("" for none)
    QString nodeText;            // the node's text
    QDate from, to;
    QString boxText;             // the item's code or the party's name
    QString boxTag;              // ItemID / LedgerID; "" or "0": nothing chosen
    QMap<QString, ListChoice> lists;                      // by control name
    std::vector<reportwindow::ListEntry> ticks;           // lstSelect
    QMap<QString, bool> checks;                           // check boxes by name
    QMap<QString, QDate> dates;                           // further date pickers by name

    qint64 tagId() const { return boxTag.trimmed().toLongLong(); }
    ListChoice list(const QString& name) const { return lists.value(name); }
    bool checked(const QString& name) const { return checks.value(name, false); }
    QDate date(const QString& name) const { return dates.value(name); }
};

} // namespace reports::selector
