#pragma once
// Screen size for centring windows, and fitting texts into fixed columns for the
// text-mode printouts.

#include <QString>

class QWidget;

namespace mdlMenu {

// Usable screen width in twips (15 twips per pixel); 0 when there is no screen.
double ScreenWidth();
// Usable screen height in twips, less a window caption and, while it is shown,
// the main window's status bar.
double ScreenHeight();
// The main window registers its status bar here (nullptr: none).
void setStatusBar(QWidget* bar);

// Fits a text into `width` character columns. Alignment: 2 centre, 3 left,
// 4 right (anything else gives ""). A text with CRs is fitted line by line and
// joined with CR LF. doubleWidth halves the width and starts each line with
// ESC SO. `text` is left holding the (last) line as cut.
QString WrapText(QString& text, int width, int alignment, bool doubleWidth);
QString WrapText(const QString& text, int width, int alignment, bool doubleWidth);

} // namespace mdlMenu
