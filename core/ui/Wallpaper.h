#pragma once
// The background of the main window's working area.

#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace ui {

// A picture of `size` for the main area: the user's wallpaper scaled to cover it
// when one is given, otherwise a soft gradient with the program's logo and, at
// the lower right, `lines` (the company name first, then the working date).
QPixmap desktopBackground(const QSize& size, const QPixmap& wallpaper, const QStringList& lines);

} // namespace ui
