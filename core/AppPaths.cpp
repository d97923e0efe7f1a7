/*
 * Builds the data paths from one base folder: an override kept for the process when one is set,
 * otherwise the platform's application data location, otherwise a folder in the home directory.
 * Asking for the base or a named subfolder creates it on disk; only the plain path lookup does
 * not. The base is worked out anew on each call, so a changed override affects later calls but not
 * paths already handed out.
 */
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace AppPaths {

static QString& overrideFolder() {
    static QString f;
    return f;
}

QString dataFolderPath() {
    QString f = overrideFolder();
    if (f.isEmpty()) {
        f = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (f.isEmpty()) f = QDir::homePath() + "/.varnok";
    }
    return f;
}

QString dataFolder() {
    const QString f = dataFolderPath();
    QDir().mkpath(f);
    return f;
}

void setDataFolder(const QString& folder) { overrideFolder() = folder; }

QString resourcesFolder() { return subFolder("Resources"); }

QString resourceFile(const QString& name) { return QDir(resourcesFolder()).filePath(name); }

QString subFolder(const QString& name) {
    const QString p = QDir(dataFolder()).filePath(name);
    QDir().mkpath(p);
    return p;
}

QString programName() {
    const QString path = QCoreApplication::applicationFilePath();
    if (path.isEmpty()) return QStringLiteral("varnok");
    return QFileInfo(path).completeBaseName();
}

QString programFolder() {
    const QString dir = QCoreApplication::applicationDirPath();
    return dir.isEmpty() ? QDir::currentPath() : dir;
}

} // namespace AppPaths
