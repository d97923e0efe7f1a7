/*
 * Keeps settings in INI files through QSettings. A call turns the application name into a file and
 * the section and key into one lower-case path, then reads or changes that entry. Writers go
 * through root(), which makes the folder, and sync before they return; readers go through
 * readRoot(), which makes nothing.
 */
#include "core/ui/Registry.h"
#include "core/AppPaths.h"

#include <QDir>
#include <QSettings>

namespace ui::Registry {

static QString& rootOverride() {
    static QString r;
    return r;
}

void setRoot(const QString& folder) { rootOverride() = folder; }

QString root() {
    const QString r = rootOverride().isEmpty() ? AppPaths::subFolder("registry") : rootOverride();
    QDir().mkpath(r);
    return r;
}

// The folder as root() names it, without making it: reading needs none (a
// missing folder holds no values, as a new empty one would).
static QString readRoot() {
    return rootOverride().isEmpty() ? QDir(AppPaths::dataFolderPath()).filePath("registry") : rootOverride();
}

// Application names become file names: keep letters, digits, '_', '-', '.'.
static QString fileIn(const QString& folder, const QString& app) {
    // "My App" becomes "my_app.ini". Names that differ just in letter case or in replaced
    // characters share one file.
    QString safe;
    for (QChar c : app) safe += (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.') ? c : QChar('_');
    if (safe.isEmpty()) safe = "_";
    return QDir(folder).filePath(safe.toLower() + ".ini");
}

static QString fileFor(const QString& app) { return fileIn(root(), app); }
static QString fileToRead(const QString& app) { return fileIn(readRoot(), app); }

// The store ignores letter case in sections and keys, as the Windows registry did.
static QString path(const QString& section, const QString& key) {
    // QSettings takes '/' as its group separator, so one inside a name would open a deeper group,
    // which keys() does not list. Section "Main" with key "A/B" is stored as "main/a_b".
    QString s = section.toLower(), k = key.toLower();
    s.replace('/', '_');
    k.replace('/', '_');
    return s + "/" + k;
}

QString get(const QString& app, const QString& section, const QString& key, const QString& def) {
    return Reader(app).get(section, key, def);
}

Reader::Reader(const QString& app) : m_settings(std::make_unique<QSettings>(fileToRead(app), QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
Reader::~Reader() = default;

QString Reader::get(const QString& section, const QString& key, const QString& def) const {
    const QVariant v = m_settings->value(path(section, key));
    // The default stands in for a missing entry only; a stored empty text comes back empty.
    return v.isValid() ? v.toString() : def;
}

void set(const QString& app, const QString& section, const QString& key, const QString& value) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    s.setValue(path(section, key), value);
    s.sync();
}

void setMany(const QString& app, const QString& section,
             const QList<QPair<QString, QString>>& keysAndValues) {
    if (keysAndValues.isEmpty()) return;
    QSettings s(fileFor(app), QSettings::IniFormat);
    for (const auto& kv : keysAndValues) s.setValue(path(section, kv.first), kv.second);
    s.sync();
}

void remove(const QString& app, const QString& section, const QString& key) {
    QSettings s(fileFor(app), QSettings::IniFormat);
    // An empty key removes the whole section with its values.
    if (key.isEmpty()) s.remove(section.toLower().replace('/', '_'));
    else s.remove(path(section, key));
    s.sync();
}

bool contains(const QString& app, const QString& section, const QString& key) {
    QSettings s(fileToRead(app), QSettings::IniFormat);
    return s.contains(path(section, key));
}

QStringList keys(const QString& app, const QString& section) {
    QSettings s(fileToRead(app), QSettings::IniFormat);
    s.beginGroup(section.toLower().replace('/', '_'));
    // The names come back as path() stored them, in lower case and with '_' for '/', not as the
    // caller spelled them.
    return s.childKeys();
}

} // namespace ui::Registry
