/*
 * Sends valid URLs and file paths to the installed handler, or to QDesktopServices when there is
 * none, and returns that call's result.
 */
#include "core/ui/Desktop.h"

#include <QDesktopServices>

namespace ui {

namespace {
OpenHandler& handler()
{
    static OpenHandler h;
    return h;
}
} // namespace

void setOpenHandler(OpenHandler h) { handler() = std::move(h); }

bool openUrl(const QUrl& url)
{
    if (!url.isValid()) return false;
    if (handler()) return handler()(url);
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

} // namespace ui
