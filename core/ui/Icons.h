#pragma once
// The program's pictures: icons by their freedesktop names, taken from the
// desktop's icon theme when it has them and otherwise from the pictures bundled
// with the program (resources/icons), and the program's logo.

#include <QIcon>
#include <QPixmap>
#include <QString>

class QAbstractButton;

namespace ui {

// The icon of a freedesktop name ("document-new", "go-previous", ...): the theme's,
// else the bundled one; a null icon when neither has it.
QIcon icon(const QString& name);
// True when the program bundles a picture for the name.
bool hasBundledIcon(const QString& name);

// The icon name for the caption of a usual command button ("&Save", "Print",
// "Close", "Delete", "OK", "Cancel", ...); empty when the caption is not one.
QString iconNameForCaption(const QString& caption);
// Gives a command button the icon of its caption (when it has none yet).
void setCaptionIcon(QAbstractButton* button);

// The program's logo, `height` pixels high: a green cross and the name "Varnok".
QPixmap logo(int height);
// The green cross alone, as the icon of the program's windows.
QIcon appIcon();

} // namespace ui
