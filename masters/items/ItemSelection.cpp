/*
 * Keeps key and value pairs in the order they were added and finds them by walking the list, with
 * one instance shared by the whole program.
 */
#include "masters/items/ItemSelection.h"

#include <QStringList>

namespace masters {

bool ItemSelection::contains(const QString& key) const
{
    for (const auto& e : m_entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString ItemSelection::value(const QString& key) const
{
    for (const auto& e : m_entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0)
            return e.second;
    return {};
}

void ItemSelection::add(const QString& key, const QString& value)
{
    for (auto& e : m_entries)
        if (e.first.compare(key, Qt::CaseInsensitive) == 0) {
            // The entry keeps its place and first spelling: adding "Srate" after "SRate" changes
            // only the value.
            e.second = value;
            return;
        }
    m_entries.append({key, value});
}

QStringList ItemSelection::keys() const
{
    QStringList k;
    for (const auto& e : m_entries)
        k << e.first;
    return k;
}

ItemSelection& gItemSelection()
{
    static ItemSelection s;
    return s;
}

} // namespace masters
