#pragma once
// Telling whether a stored document is still the one a window opened.
//
// A window keeps the stamp of the document it loaded. Its re-save, cancel and
// delete take the document's lock (posting::lockDocument), read the stamp again
// and refuse when it differs: another station changed, cancelled or deleted
// the document meanwhile, or deleted it and a new document took its id.

#include "core/db/Database.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace posting {

// Every column of every row the queries return for the id (each query takes
// the id as its only parameter), as one text. Equal stamps mean equal rows.
// Empty when the first query returns no row. Throws db::DbError.
QString storedStamp(const db::Database& db, const QStringList& queries, qint64 id);
// The same for queries that take parameters of their own (a document kept
// under its id and its kind, say); the first query names the document.
struct StampQuery {
    QString sql;
    db::Params params;
};
QString storedStamp(const db::Database& db, const std::vector<StampQuery>& queries);
// The same stamp of rows already read (one list per query, in order), for a
// window that takes the stamp from the very rows it shows.
QString rowsStamp(const std::vector<std::vector<db::Row>>& sets);

// The same stamp taken from rows as they are read, none kept: startSet() ahead
// of each query's rows, row() for each, then take(), which starts the next
// stamp. A stamp whose first set has no row is empty, as rowsStamp's.
class RowsStamper {
public:
    RowsStamper();
    ~RowsStamper();
    RowsStamper(const RowsStamper&) = delete;
    RowsStamper& operator=(const RowsStamper&) = delete;
    void startSet();
    void row(const db::Row& r);
    // The same stamp of a row read as a view: on SQLite from its stored values
    // (text read as it is stored), none made a QVariant.
    void row(const db::RowView& r);
    QString take();

private:
    void add(const void* data, qsizetype n);
    void flush();
    void value(const QVariant& v);
    struct Hash;
    std::unique_ptr<Hash> m_hash;
    std::vector<db::RowView::Cell> m_cells;   // a viewed row's values
    char m_bytes[4096];   // gathered for the hash, which pays for each piece it is handed
    qsizetype m_used = 0;
    int m_sets = 0;
    bool m_firstHasRow = false;
};
// The stamp of a stored sales or purchase order (its header and lines); empty
// when there is none.
QString orderStamp(const db::Database& db, qint64 orderId);

// What a re-save, cancel or delete says when its document is no longer the
// one that was opened; noun is "bill", "order", ...
QString changedElsewhereText(const QString& noun = QStringLiteral("bill"));

// Why a stored document shown as it was opened (its stamp `opened`) no longer
// is what is stored: changedElsewhereText() when `storedNow` reads another
// stamp, the error's text when it cannot be read; empty while it is the same
// (and when no stamp was kept).
QString changedSinceOpened(const QString& opened, const std::function<QString()>& storedNow,
                           const QString& noun = QStringLiteral("bill"));

// Thrown inside a save's transaction when the stored document is no longer the
// one that was opened; the save rolls back and shows what() to the user.
struct ChangedElsewhere : db::DbError {
    explicit ChangedElsewhere(const QString& noun = QStringLiteral("bill"))
        : db::DbError(changedElsewhereText(noun)) {}
};

// Runs a header UPDATE/DELETE that must touch exactly the one stored row;
// throws ChangedElsewhere otherwise.
void execOneRow(const db::Database& db, const QString& sql, const db::Params& params,
                const QString& noun = QStringLiteral("bill"));

// A deadlock or lock time-out reported by the server.
bool isLockConflict(const db::DbError& e);

// Runs one save transaction (body opens and commits it) and, when it fails on a
// deadlock or lock time-out and no outer transaction is open, runs it once more.
// before() is called ahead of each run to put the document back as it was.
// A second conflict is thrown to the caller.
void retryOnLockConflict(const db::Database& db, const std::function<void()>& body,
                         const std::function<void()>& before = {});

// "Database server is busy. Please save again to  proceed"
QString serverBusyText();

} // namespace posting
