#pragma once
// gItemSelection: the item the picker handed back. Keys compare without regard
// to capitals ("Srate" finds "SRate"); an empty collection means that nothing
// was chosen since the caller last released it.

#include <QList>
#include <QPair>
#include <QString>

namespace masters {

class ItemSelection {
public:
    bool isEmpty() const { return m_entries.isEmpty(); }
    int count() const { return m_entries.size(); }
    bool contains(const QString& key) const;
    // The value of the key; "" when the collection lacks it.
    QString value(const QString& key) const;
    QString operator[](const QString& key) const { return value(key); }
    // Adds or replaces a key.
    void add(const QString& key, const QString& value);
    // Releases the collection (the caller has read it).
    void clear() { m_entries.clear(); }
    QStringList keys() const;

private:
    QList<QPair<QString, QString>> m_entries;
};

ItemSelection& gItemSelection();

} // namespace masters
