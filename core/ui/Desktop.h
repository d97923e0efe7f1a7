#pragma once
// Opening documents and web pages with the desktop's default application.
// Tests install a handler that records what would be opened.

#include <QString>
#include <QUrl>
#include <functional>

namespace ui {

using OpenHandler = std::function<bool(const QUrl&)>;
// Replaces how URLs and files are opened; an empty handler restores the desktop.
void setOpenHandler(OpenHandler handler);

// Opens a web page (or any URL) with the desktop's browser.
bool openUrl(const QUrl& url);
// Opens a file with the desktop's default application for its type.
bool openFile(const QString& path);

} // namespace ui
