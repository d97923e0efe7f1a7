#pragma once
// The product list's look-up: items (active or not) with a manufacturer row whose
// composition, name or rack holds a text, by manufacturer and item name.

#include "core/db/Database.h"
#include <QString>
#include <QStringList>
#include <vector>

namespace masters::productlist {

enum class Field { Composition, ProductName, Rack };

struct Result {
    QStringList headings;                 // SL, MnfName, ItemName, Unit, Composition, PRate, SRate, MRP, ActiveStatus
    std::vector<QVariantList> rows;
};

// The text may stand anywhere in the field; quotes, "%" and "_" are ordinary
// characters. An empty text lists every item.
Result search(const db::Database& db, Field field, const QString& text);
QStringList compositions(const db::Database& db);

} // namespace masters::productlist
