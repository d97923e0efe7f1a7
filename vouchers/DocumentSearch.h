#pragma once
// The document search's query: one kind and the chosen criteria give one
// statement, every value bound.
//
// Numbers: the sales kinds compare the bill's sequence number (the number
// typed with its prefix and other non-digits dropped); purchase bills compare
// the supplier's bill number as text; stock vouchers, orders and accounts
// vouchers compare their number as a number (numbers that are no numbers are
// never found). A number or amount typed that is no number finds nothing.

#include "core/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace vouchers {

enum class SearchOp { None, Equals, NotEqual, Less, Greater, Between };

// "<NONE>", "Equals", "Not Equal to", "Less than", "Greater than", "Between".
SearchOp searchOpOf(const QString& text);
QStringList searchOpTexts(bool full);   // full: with the comparisons and Between

struct SearchCriteria {
    QString kind;   // the node's key ("Sales", "Quotation", "Debit Note"...)
    SearchOp numberOp = SearchOp::None;
    QString numberFrom, numberTo;
    SearchOp dateOp = SearchOp::None;
    QDate dateFrom, dateTo;
    SearchOp amountOp = SearchOp::None;
    QString amountFrom, amountTo;
    SearchOp taxOp = SearchOp::None;
    QString taxMode;
    SearchOp partyOp = SearchOp::None;
    qint64 partyId = 0;
    SearchOp mopOp = SearchOp::None;
    QString mop;
};

struct SearchQuery {
    QString sql;
    db::Params params;
    int keyColumns = 1;
    bool nothing = false;   // a value that can match nothing: no rows, no query
};

// The nineteen kinds of the search, in the tree's order.
const QStringList& searchKinds();
// "Estimate" for "Quotation", "DebitNote" / "CreditNote" for the notes.
QString storedSearchKind(const QString& kind);
// Whether the kind offers the tax criteria (0: disabled, 1: enabled, -1: left as they were).
int taxCriteriaOf(const QString& kind);

// nullopt for a kind that has no documents (the root "Transactions").
std::optional<SearchQuery> buildSearch(const db::Database& db, const SearchCriteria& c);

} // namespace vouchers
