#pragma once
// The figures of the stock history window: one item's movements over a period
// with the line before it (its opening), the quantity totals, and the cheques
// of the accounts vouchers (the window's cheque register mode). Plain
// functions on the company database; the window only shows what they return.

#include "core/db/Database.h"
#include "core/shell/WindowRegistry.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

namespace reports::history {

// One line of the list: its key, its text (first column) and the sub-items
// that follow it. Stock lines carry thirteen sub-items: the eleven shown ones,
// then RefID and AdnlRefID (not shown).
struct ListLine {
    QString key;
    QString text;
    QStringList subItems;
    // The kind in the second column ("Sales", "Opening", "Receipt", …).
    QString kind() const { return subItems.value(0); }
};

// What narrows the stock history. An empty kind means every kind; with
// allBatches false the batch is matched as typed (an empty text matches an
// empty batch).
struct HistoryFilter {
    qint64 itemId = 0;
    QString kind;
    bool allBatches = true;
    QString batch;
    QDate from, to;
};

struct HistoryResult {
    QVector<ListLine> lines;     // the opening line (when there is history before From) first
    double qtyIn = 0, qtyOut = 0;
    QString qtyInText() const;       // "Qty IN : 5.00" (amount format)
    QString qtyOutText() const;      // "Qty Out : 0.00"
    QString balanceText() const;     // "Qty on Hand  : 5.00"
};

// The twelve shown headings of the stock list.
QStringList historyHeadings();
// Widths of those columns in twips.
QVector<int> historyWidths();

// The item's history: opening line, movements by date and kind, totals.
// Throws db::DbError when a statement fails.
HistoryResult StockHistory(const db::Database& db, const HistoryFilter& f);

// The kinds of movement in the stock ledger, sorted (the kind list after
// "<All Vouchers>").
QStringList historyKinds(const db::Database& db);
// The item's batches that expire after `workingDate`, by expiry (the batch list
// after "<ALL>").
QStringList itemBatches(const db::Database& db, qint64 itemId, const QDate& workingDate);

// ---- cheque register

// An empty number, kind or status means no filter on it. The number is
// looked for anywhere in the cheque number, its characters taken literally.
struct ChequeFilter {
    QString number;
    QString kind;
    QString status;
    QDate from, to;
};

struct ChequeResult {
    QStringList headings;        // "VchNo", "VchType", … (empty when no cheque is listed)
    QVector<ListLine> lines;     // key "<VchId>Key<ID>Key", text VchNo
};

// Cheques dated From..To with a cheque number, by cheque date, kind, amount
// and number. Throws db::DbError when the statement fails.
ChequeResult ChequeRegister(const db::Database& db, const ChequeFilter& f);

// The kinds of postings (after "<All Vouchers>") and the cheque statuses
// (after "<ALL>").
QStringList voucherKinds(const db::Database& db);
QStringList chequeStatuses(const db::Database& db);

// ---- opening a line's document

// The window and request that open the document behind a line, or nothing.
struct DocumentTarget {
    QString window;              // registered class name
    shell::WindowRequest request;
    bool listOff = true;         // the list is disabled while the window loads
    bool freshInstance = false;  // an open instance is closed first
};

// Stock mode: by the line's kind, its RefID and AdnlRefID; itemId is the
// item in the item box (0: none), handed to the purchase window and telling
// the stock journal that an item was chosen.
std::optional<DocumentTarget> documentOf(const ListLine& line, qint64 itemId);
// Cheque mode: receipts, payments, contras and journals open the voucher whose
// id leads the line's key; other kinds open nothing.
std::optional<DocumentTarget> voucherOf(const ListLine& line);

} // namespace reports::history
