#pragma once
// Small builders for forms made in code: named controls, captions with their
// buddy, right-aligned total boxes and caption/control pairs on a grid.
//
//   txtVchNo = ui::named(new QLineEdit, "txtVchNo");
//   ui::addPair(grid, 0, 0, "Inv. no:", txtVchNo);      // caption at (0,0), box at (0,1)
//   txtNetAmt = ui::totalLabel("txtNetAmt", 90);

#include <QString>
#include <QStringList>

class QComboBox;
class QDateEdit;
class QIcon;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace ui {

// Gives the control its object name (the name windows, tests and saved
// settings know it by) and returns it.
template <typename T>
T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A caption; with a buddy, its "&" letter moves the keyboard to that control.
QLabel* caption(const QString& text, QWidget* buddy = nullptr);
// A framed, right-aligned figure showing "0" until the window fills it.
QLabel* totalLabel(const char* name, int minWidth);
// A combo box holding the given entries.
QComboBox* combo(const char* name, const QStringList& items = {});
// A push button with its caption and icon.
QPushButton* button(const char* name, const QString& text, const QIcon& icon);
// A date box showing "dd/MMM/yyyy" with a calendar drop-down.
QDateEdit* dateBox(const char* name);
// Lets a combo box's drop-down list show several columns (a batch beside its
// expiry and stock): a list without headings or tree lines.
void columnedList(QComboBox* box);
// The caption at (row, col) and its control at (row, col + 1) over colSpan
// columns; returns the caption.
QLabel* addPair(QGridLayout* g, int row, int col, const QString& text, QWidget* w, int colSpan = 1);

} // namespace ui
