#pragma once
// Shared form routines: one look and one keyboard behaviour for every window.
//
// A window calls SetFormStyle(this) once when it loads. That styles every
// control and installs one shared event filter on the window and every control
// on it (also controls added later), which gives:
//   - the focus colour on entry (whole text selected, a drop-down list opened) and
//     the normal colour on exit (FocusTo) for text boxes, combo boxes and date
//     boxes; grids and lists take it when their window calls FocusTo;
//   - Enter to the next field and Shift+Enter to the previous one in line edits,
//     combo boxes, check boxes, option buttons, date and number boxes
//     (ChangeFocus, ComboKeyNav); multi-line boxes move on only after their last
//     allowed line (EnterKeyNav);
//   - the window's function keys from a combo box's open list: the list closes
//     keeping the box's entry and the key goes on as from the box (F4 stays
//     the list's own key);
//   - the key filters a control is marked with (SetKeyFilter): numeric boxes with
//     the calculator on a letter (NumKeyPress), whole numbers, letters only,
//     percentages.
// Buttons keep Enter (it presses them); lists, trees and grids keep their own keys;
// a grid's floating editors get their keys from the grid edit controller.
// A window that handles a key itself installs its own event filter on the
// control after SetFormStyle: the later filter sees the key first.
//
// Key arguments follow the original routines: KeyCode is a Qt::Key, Shift the
// modifiers; KeyAscii is the character code (8 for Backspace) and is set to 0
// to cancel the key.

#include <QColor>
#include <QString>
#include <qnamespace.h>
#include <QVector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableView;
class QTableWidget;
class QWidget;
class QKeyEvent;

namespace mdlControlManager {

// A colour number as the settings keep it (&HBBGGRR as a decimal text such as
// "12640511", or "&HC0E0FF") to a QColor, and back to its decimal text.
QColor ColorFromNumber(const QString& number);
QString NumberFromColor(const QColor& c);
// The focus colour (gFocusColor, set to &HFFC0FF when empty).
QColor FocusColor();

// Styles the window and every control on it; with blnFormKeys also installs the
// shared keyboard and focus behaviour described above.
void SetFormStyle(QWidget* form, bool blnFormKeys = true);

// Focus painting: blnFocus True on getting the focus, False on losing it.
void FocusTo(QWidget* ctl, bool blnFocus);

// Enter moves to the next control, Shift+Enter to the previous one, from the
// control that has the focus. True when the focus was moved (swallow the key).
bool ChangeFocus(int KeyCode, Qt::KeyboardModifiers Shift);
// Moves the focus on from `from` as Tab (next) or Shift+Tab would.
void MoveFocus(QWidget* from, bool next);

// Multi-line box: Enter moves on only when the text already holds maxLines - 1
// line breaks (maxLines 0 counts as 3); Shift+Enter moves back. True when the
// focus was moved (swallow the key); False lets Enter add a line.
bool EnterKeyNav(int KeyCode, Qt::KeyboardModifiers Shift, QPlainTextEdit* ctl, int maxLines);

// Combo box: Enter in an editable combo with items, a typed text and no chosen
// entry first chooses the first entry beginning with the text; then as ChangeFocus.
bool ComboKeyNav(QComboBox* combo, int KeyCode, Qt::KeyboardModifiers Shift);

// Key-press filters (KeyAscii set to 0 cancels the key).
// Numeric box: digits, Backspace and one "." pass ("." not with blnInteger);
// a letter puts 1 into a box that reads 0 and opens the calculator on the box.
void NumKeyPress(int& KeyAscii, QLineEdit* ctl, bool blnInteger);
// Letters and Backspace pass.
void AlphaKeyPress(int& KeyAscii, QLineEdit* ctl);
// Percentage box: digits, Backspace and one "." while the text stays at most 100.
void NumericKeyPressText(int& KeyAscii, QLineEdit* ctl);
// True for a digit, Backspace, or "." when the text has none yet.
bool IsNumericKey(int KeyAscii, const QLineEdit* ctl);

// The key filter a box gets from the shared behaviour of SetFormStyle.
enum class KeyFilter { None, Numeric, Integer, Alpha, Percent };
void SetKeyFilter(QLineEdit* box, KeyFilter filter);
// Number of lines a multi-line box takes before Enter moves on (0 means 3).
void SetMaxLines(QPlainTextEdit* box, int maxLines);
// Leaves a control's Enter key alone (the window handles it).
void SetEnterNav(QWidget* ctl, bool on);
// A list box whose list stays shut when the box is entered (Tab); F4 or Alt+Down
// opens it.
void KeepListShut(QComboBox* box);

// Chooses the first entry whose item data (Qt::UserRole) equals id; no change
// when none does.
void SelectByItemData(QComboBox* combo, qint64 id);

// Required field: an empty text box, or a combo box without a chosen entry,
// shows "Please enter " + the control's name without its three-letter prefix,
// takes the focus and gives False.
bool CheckRequired(QWidget* ctl);

// Gives target the rows and columns of source, every cell's text, the column
// and row data (header items' Qt::UserRole) and the headings; with blnCells
// also each cell's alignment, bold, background, font size and text colour.
void CopyGridFormat(const QTableWidget* source, QTableWidget* target, bool blnCells);

// Spreads the grid's width less 400 twips over its columns of non-zero width, in
// proportion to their widths; hidden (zero-width) columns stay hidden.
void FitGridColumns(QTableView* grid);
// The arithmetic of FitGridColumns on widths in twips.
QVector<double> FitColumnWidths(const QVector<double>& widths, double gridWidth);

// Selection by item number (Qt::UserRole) / by trimmed item text. Get
// (blnSet False) returns the chosen items, numbers each followed by a comma,
// texts joined by commas. Set chooses every item when csv is blank; otherwise
// walks the list and the values together in list order. An item with a tick box counts
// as chosen when ticked, any other item when selected.
QString ListSelection(QListWidget* list, bool blnSet, const QString& csv = {});
QString ListBoxSelection(QListWidget* list, bool blnSet, const QString& csv = {});

// The amount as "##0.00", right-aligned in 11 characters; empty for a blank text.
QString RightAlignAmount(const QString& text);
// "#0." followed by n zeros; "#0" for 0.
QString DecimalFormat(int n);

} // namespace mdlControlManager

namespace mdlAgentry {
// Keeps the window above the others (or not), without moving, sizing or
// activating it.
void SetTopMost(QWidget* window, bool blnTop);
} // namespace mdlAgentry
