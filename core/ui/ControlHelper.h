#pragma once
// Combo-box completion, the in-list check of combo boxes and the saved column
// widths of grids and list views. The grid's floating editors are the grid edit
// controller's (GridEditController.h).

#include <QString>
#include <qnamespace.h>

class QAbstractItemView;
class QComboBox;

namespace ControlHelper {

// Completes the text typed into an editable combo from its list and chooses the
// matching entry (the completed part is left selected, so typing goes on over
// it). Called on key release; editing and moving keys complete nothing.
void ComboComplete(QComboBox* combo, int KeyCode, Qt::KeyboardModifiers Shift);
// Completes on every key release of the box (and turns Qt's own completer off).
void AttachCompletion(QComboBox* combo);

// Chooses the entry equal to text (letter case aside). With blnCheck, a text that
// is no entry is refused with `message`, or "Select from the list" when the
// message is empty, and the result is True (cancel: keep the focus in the box).
// An empty text is accepted.
bool CheckInList(QComboBox* combo, const QString& message, const QString& text, bool blnCheck = true);
// The box cannot be left while its text is no entry of its list: on leaving it,
// the in-list check runs and a refused text brings the focus back. Moving to a
// control whose property "causesValidation" is false (a Close button) is let go.
void RequireInList(QComboBox* combo, const QString& message = {});

// Column widths of a grid or list view (QTableView, QTreeView), saved per name
// (the window's name, or a caller's name) under the registry application name
// app, section "Settings", in twips.
void SaveColumnWidths(const QAbstractItemView* view, const QString& app, const QString& name);
// Gives back the widths the last save stored under that name; False, and no
// change, when none was saved.
bool RestoreColumnWidths(QAbstractItemView* view, const QString& app, const QString& name);
// The registry key the widths are kept under.
QString ColumnWidthsKey(const QAbstractItemView* view, const QString& name);

} // namespace ControlHelper
