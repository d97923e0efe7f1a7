#pragma once
// Small form helpers shared by the party and account windows.

#include <QString>

class QComboBox;
class QWidget;

namespace masters {

// Closes a window, its MDI frame included.
void closeWindow(QWidget* w);
// Centres a window on the screen (or in the main window's area).
void centreWindow(QWidget* w);
// Fills the state list from tblStates (item data StateId), sorted by name.
void fillStates(QComboBox* cbo);
// Number value of a box's text as the windows read it (0 when it holds none).
double numberOf(const QString& text);

} // namespace masters
