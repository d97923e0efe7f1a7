#pragma once
// The party picker's answer: a keyed collection that the caller reads after a
// choice ("LedgerID", "LedgerName", "AliasName", "Address", "Phone", "TaxNo",
// "DLNos", "Balance"). Keys compare without regard to capitals. An empty
// collection means that nothing was chosen since the caller last cleared it.

#include <QHash>
#include <QString>

class LedgerSelection {
public:
    bool isEmpty() const { return m_values.isEmpty(); }
    int count() const { return int(m_values.size()); }
    bool contains(const QString& key) const { return m_values.contains(key.toLower()); }
    // "" for a key the collection does not hold.
    QString value(const QString& key) const { return m_values.value(key.toLower()); }
    QString operator[](const QString& key) const { return value(key); }
    void set(const QString& key, const QString& value) { m_values.insert(key.toLower(), value); }
    void clear() { m_values.clear(); }
    // The chosen ledger's id (0 when none).
    qint64 ledgerId() const { return value("LedgerID").toLongLong(); }

private:
    QHash<QString, QString> m_values;
};

// The one collection of the process.
LedgerSelection& gLedgerSelection();
