#pragma once
// The item picker's queries: the catalogue at login, the search as the user
// types, the stock on hand and the stock by batch. Only active items whose
// category and manufacturer rows exist are ever listed.

#include "core/db/Database.h"
#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace masters::itemsearch {

// Columns of a picker row, numbered as the list shows them (1 the item code).
enum Col {
    ItemCode = 1, ItemName, Category, Unit, PRate, SRate, MRP, CstPer, GstPer, Rack,
    MnfCode, RateInclusive, Conversion, Composition, SratePercentage, Pack, Discount,
    PstPer, BlnMedicine,
    ColCount = 20   // one past the last
};

struct PickerRow {
    qint64 itemId = 0;
    std::array<QString, ColCount> col;   // col[0] unused
    QString key() const { return QString::number(itemId) + "Key"; }
};

// The searched column: item code, item name or composition (the picker's F2).
enum class SearchColumn { Code = 0, Name = 1, Composition = 2 };
enum class Match { BeginsWith, Contains };

// The first `limit` active items by code (all of them when limit is 0).
std::vector<PickerRow> loadItems(const db::Database& db, int limit);

// The item's row as the load shows it; empty when the picker does not list it.
std::vector<PickerRow> loadItem(const db::Database& db, qint64 itemId);

// At most `limit` active items whose column begins with (or contains) the text,
// letter case aside; the column with its blanks removed is compared too, so
// "PARACET" finds "PARA CETAMOL". Quotes, "%" and "_" in the text are ordinary
// characters. Ordered by the column with its blanks removed (an index serves it).
std::vector<PickerRow> searchItems(const db::Database& db, SearchColumn column, Match match,
                                   const QString& text, int limit);

// The statement text and parameters of searchItems (for the plan checks).
QString searchSql(const db::Database& db, SearchColumn column, Match match, const QString& text,
                  int limit, db::Params* params);

// Stock on hand of an item over its saleable stock-ledger rows (0 without rows).
double stockBalance(const db::Database& db, qint64 itemId);

struct BatchQty {
    QString batch;
    QDate expiry;
    QVariant qty;   // NULL when the batch has no stock-ledger rows
};
// The item's batches with their stock on hand, soonest expiry first.
std::vector<BatchQty> batchStock(const db::Database& db, qint64 itemId);

// SQL of the search key of a column: lower case, blanks removed, compared byte by
// byte; the item table has an index on it for each searched column.
QString searchKey(const db::Database& db, const QString& columnExpr);
// Condition "the key begins with the bound text" that the index serves; appends
// its parameters.
QString keyBeginsWith(const db::Database& db, const QString& key, const QString& text,
                      db::Params* params);

} // namespace masters::itemsearch
