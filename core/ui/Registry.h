#pragma once
// The per-user settings store, addressed as (application name, section, key).
// Each application name is one INI file under the registry folder.

#include <QString>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSettings;

namespace ui::Registry {

// Folder holding the store; defaults to "registry" under the data folder.
void setRoot(const QString& folder);
QString root();

QString get(const QString& app, const QString& section, const QString& key,
            const QString& defaultValue = {});
// Several values of one application read at one look at its file (a window
// reading its choices as it makes a new document ready).
class Reader {
public:
    explicit Reader(const QString& app);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    QString get(const QString& section, const QString& key, const QString& defaultValue = {}) const;
private:
    std::unique_ptr<QSettings> m_settings;
};
void set(const QString& app, const QString& section, const QString& key, const QString& value);
// Writes many values of one section at once: one settings object, one write of
// the file.
void setMany(const QString& app, const QString& section,
             const QList<QPair<QString, QString>>& keysAndValues);
void remove(const QString& app, const QString& section, const QString& key = {});
bool contains(const QString& app, const QString& section, const QString& key);
QStringList keys(const QString& app, const QString& section);

} // namespace ui::Registry
