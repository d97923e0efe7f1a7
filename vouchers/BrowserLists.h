#pragma once
// The record browser's lists: for each kind the query that fills the list,
// with the period bound as dates, and the list's model.
//
// The first column of every query is the record id (the accounts voucher
// lists add the line id as a second hidden column); the entry's key is the id
// followed by "Key" ("12Key"), or "12Key345Key" for a voucher line. The other
// columns are shown, headed by their names.

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

namespace vouchers {

class BrowserModel;

struct BrowserList {
    QString sql;
    db::Params params;
    int keyColumns = 1;          // 2: voucher id and line id
    bool progress = false;       // the filler's progress window
    bool hideList = false;       // nothing to list: the list is hidden
    bool hideWhenEmpty = false;  // items: an empty result leaves the list hidden
    bool disableFrom = false, disableTo = false;
};

// The list of a kind for the period; nullopt for a kind that is no list (the
// list and columns stay as they were).
std::optional<BrowserList> browserList(const db::Database& db, const QString& kind, const QDate& from,
                                       const QDate& to);

// The browser's own kind: "Quotation" lists the estimates.
QString browserKind(const QString& menuText);

// Runs the list's query and fills the model: one row per record, the key in
// column 0's Qt::UserRole and the record id in Qt::UserRole + 1. Dates show as
// "dd/MMM/yyyy", amounts with the amount format. With no rows the model keeps
// its columns. Throws db::DbError.
int fillBrowserModel(const db::Database& db, const BrowserList& list, BrowserModel* model);

// The record id at the start of a key ("12Key345Key" -> 12), 0 when none.
qint64 idOfKey(const QString& key);

// A number filter for the document lists: the condition and its bound
// pattern ("and  InvNo like ?" with "%12%"); empty for an empty number or a
// kind without numbers.
struct NumberFilter {
    QString sql;
    db::Params params;
};
NumberFilter GetVoucherNoSearch(const QString& kind, const QString& number);

} // namespace vouchers
