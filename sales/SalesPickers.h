#pragma once
// How the sales bill window reaches the item and party pickers. Each picker
// hands its choice back in a selection (keys as the pickers name them:
// "ItemID", "ItemCode", "ItemName", "MRP", "SratePerOnPTR", "PRATE",
// "Manufacturer", "BLNMEDICINE", "QOH" for items; "AliasName", "Address",
// "Phone", "TaxNo", "LedgerID", "DLNos", "Balance" for parties) and then gives
// the focus back to the caller's control, whose focus handler takes it.

#include <QString>
#include <QVariantMap>

class QWidget;

namespace sales::pickers {

// Opens the item picker for `focusControl` with the typed text in its search
// box and the focus. True when the picker took over the typing.
bool showItemPicker(QWidget* focusControl, const QString& typed);
// The caller's Down / Up / Esc while the item box has the focus. Down shows a
// hidden picker; each returns the selected item code ("" when none).
// The focus stays in `caller`, which Esc gives it back to.
QString itemPickerNext(QWidget* caller);
QString itemPickerPrevious(QWidget* caller);
bool itemPickerVisible();
void hideItemPicker();
// The waiting item choice, released (empty when nothing was chosen).
QVariantMap takeItemSelection();
bool hasItemSelection();

// Opens the party picker (customers) for `focusControl`, with `typed` in its
// search box and the focus there when given. True when shown.
bool showPartyPicker(QWidget* focusControl, const QString& typed = QString());
QVariantMap takePartySelection();
// What was typed into the party picker's search box.
QString partyPickerSearchText();
// True when the waiting party choice's code or name begins with `text`
// (letter case aside).
bool partySelectionBeginsWith(const QString& text);
bool hasPartySelection();

// Value of a selection key compared without regard to letter case.
QVariant pick(const QVariantMap& selection, const QString& key);

} // namespace sales::pickers
