/*
 * Reduces the rows of a stored document to a SHA-1 text, so that a later read can be compared with
 * what was opened, and guards saves against other stations. RowsStamper marks each value with its
 * kind, gathers the bytes in a small buffer and hands them to Hash when it fills; startSet() must
 * precede the rows of a set, and take() ends the stamp. The stamp functions feed it from query
 * results. The remaining helpers turn a mismatch into a message or ChangedElsewhere, and run a
 * save again after a lock conflict.
 */
#include "core/posting/DocumentStamp.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

namespace posting {

// SHA-1 through the crypto library (which uses the processor's own SHA
// instructions where there are any: a save that checks a hundred thousand rows
// hashes some 25 MB), or Qt's where the library offers none; both give the
// same digest. One per stamper, begun again for each stamp.
struct RowsStamper::Hash {
    Hash()
    {
        // Fetched once for the whole process and shared by the stampers. ctx is already set here,
        // because member initialisers run before the constructor's body; if it is null or the
        // start fails, Qt's hash takes over.
        static EVP_MD* const sha1 = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        if (sha1 && ctx && EVP_DigestInit_ex2(ctx, sha1, nullptr) == 1)
            md = sha1;
        else
            qt = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha1);
    }
    // Accepts a null ctx. The context is a raw pointer owned by this object, which is why copying
    // is deleted.
    ~Hash() { EVP_MD_CTX_free(ctx); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;
    void begin()
    {
        if (begun) return;
        begun = true;
        // The constructor has already started ctx for the first stamp, so fresh skips a second
        // start. Later stamps need one, as a finished context takes no more data.
        if (!md) qt->reset();
        else if (!fresh && EVP_DigestInit_ex2(ctx, md, nullptr) != 1) fail();
        fresh = false;
    }
    void add(const char* data, qsizetype n)
    {
        begin();
        if (!md) qt->addData(QByteArrayView(data, n));
        else if (EVP_DigestUpdate(ctx, data, std::size_t(n)) != 1) fail();
    }
    // The digest of what was added, as 40 hex digits; the next add begins anew.
    QString result()
    {
        // Ensures a started hash even when nothing was added.
        begin();
        // Cleared before the digest is finished, so that even after a failure the next add starts
        // anew.
        begun = false;
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int size = 0;
        if (!md) {
            const QByteArrayView r = qt->resultView();
            size = unsigned(std::min<qsizetype>(r.size(), EVP_MAX_MD_SIZE));
            std::memcpy(digest, r.data(), size);
        } else if (EVP_DigestFinal_ex(ctx, digest, &size) != 1) {
            fail();
        }
        static const char hex[] = "0123456789abcdef";
        // Two digits per byte, high half first: 20 bytes give 40 characters, and a byte 0xA3 gives
        // "a3".
        QString out(qsizetype(size) * 2, Qt::Uninitialized);
        QChar* at = out.data();
        for (unsigned int i = 0; i < size; ++i) {
            *at++ = QLatin1Char(hex[digest[i] >> 4]);
            *at++ = QLatin1Char(hex[digest[i] & 15]);
        }
        return out;
    }
    // What was added is let go.
    void drop() { begun = false; }
    [[noreturn]] static void fail() { throw db::DbError(QStringLiteral("The stamp of the rows could not be made.")); }

    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const EVP_MD* md = nullptr;
    std::unique_ptr<QCryptographicHash> qt;
    bool begun = false, fresh = true;
};

RowsStamper::RowsStamper() = default;

// Defined here because unique_ptr can delete a Hash only where its type is complete.
RowsStamper::~RowsStamper() = default;

void RowsStamper::flush()
{
    // Made on first use, so a stamper that never flushes creates no hash.
    if (!m_hash) m_hash = std::make_unique<Hash>();
    m_hash->add(m_bytes, m_used);
    m_used = 0;
}

void RowsStamper::add(const void* data, qsizetype n)
{
    // With 4000 bytes held, a piece of 200 would reach 4200, over 4096, so the buffer is flushed
    // and the piece starts it again. A piece of 5000 goes straight to the hash, after the flush so
    // that the byte order holds.
    if (m_used + n > qsizetype(sizeof m_bytes)) {
        flush();
        if (n > qsizetype(sizeof m_bytes)) {
            m_hash->add(static_cast<const char*>(data), n);
            return;
        }
    }
    std::memcpy(m_bytes + m_used, data, std::size_t(n));
    m_used += n;
}

void RowsStamper::startSet()
{
    ++m_sets;
    // Marks where a set begins, so a row moved from the end of one set to the start of the next
    // changes the bytes.
    add("#", 1);
}

void RowsStamper::row(const db::Row& r)
{
    // Only a row of the first set makes the document exist; take() relies on this.
    if (m_sets == 1) m_firstHasRow = true;
    add("\n", 1);
    for (const QVariant& v : r.values) value(v);
}

void RowsStamper::row(const db::RowView& r)
{
    if (const db::Row* whole = r.row()) {
        row(*whole);
        return;
    }
    if (m_sets == 1) m_firstHasRow = true;
    add("\n", 1);
    r.cells(m_cells);
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        // Marked and laid out as value() lays out the QVariant the row would
        // have held, so that both give one stamp.
        const db::RowView::Cell& c = m_cells[i];
        // Kind mark, eight bytes of value and end mark, the same ten bytes value() adds in three
        // pieces.
        constexpr qsizetype number = 1 + 8 + 1;
        switch (c.kind) {
        case db::RowView::Kind::Null:
            add("\x01\x1f", 2);
            break;
        case db::RowView::Kind::Integer:
        case db::RowView::Kind::Real: {
            // Flushing first leaves room for all ten bytes in one stretch, so they can be written
            // in place.
            if (m_used + number > qsizetype(sizeof m_bytes)) flush();
            char* at = m_bytes + m_used;
            if (c.kind == db::RowView::Kind::Integer) {
                *at = 'i';
                std::memcpy(at + 1, &c.integer, 8);
            } else {
                *at = 'd';
                std::memcpy(at + 1, &c.real, 8);
            }
            at[9] = '\x1f';
            m_used += number;
            break;
        }
        case db::RowView::Kind::Text: {
            // Its characters as UTF-16, as the QString read would hold them:
            // plain ASCII widened where it lies, anything else decoded.
            const qsizetype n = c.utf8.size();
            // "AB" takes 1 + 4 + 1 = 6 bytes. Up to 2047 ASCII characters fit the buffer exactly;
            // longer text goes through value().
            const qsizetype bytes = 1 + n * qsizetype(sizeof(char16_t)) + 1;
            const bool ascii = std::all_of(c.utf8.begin(), c.utf8.end(), [](char x) { return uchar(x) < 0x80; });
            if (!ascii || bytes > qsizetype(sizeof m_bytes)) {
                value(r.value(int(i)));
                break;
            }
            if (m_used + bytes > qsizetype(sizeof m_bytes)) flush();
            char* at = m_bytes + m_used;
            *at++ = 's';
            for (const char x : c.utf8) {
                const char16_t u = uchar(x);
                // Copied bytewise because the mark before it can leave the target at an odd
                // address.
                std::memcpy(at, &u, sizeof u);
                at += sizeof u;
            }
            *at = '\x1f';
            m_used += bytes;
            break;
        }
        case db::RowView::Kind::Other:
            value(r.value(int(i)));
            break;
        }
    }
}

void RowsStamper::value(const QVariant& v)
{
    // Null, numbers by their exact bits, text by its characters, anything
    // else by its own full-precision text; each marked with its kind. A bill
    // of a thousand lines is some sixty thousand values: none is turned into
    // text to be hashed.
    if (v.isNull()) {
        // A null gives this byte and an empty text gives "s" with nothing after it, so the two
        // differ.
        add("\x01", 1);
    } else {
        switch (v.typeId()) {
        case QMetaType::Double:
            add("d", 1);
            // Raw bits, so 0.0 and -0.0 count as different.
            add(v.constData(), sizeof(double));
            break;
        case QMetaType::LongLong:
            add("i", 1);
            add(v.constData(), sizeof(qint64));
            break;
        case QMetaType::Float: {
            const double d = v.toDouble();
            add("d", 1);
            add(&d, sizeof d);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool: {
            // Widened to 64 bits, so that 7 read as Int and 7 read as LongLong give one stamp.
            const qint64 n = v.toLongLong();
            add("i", 1);
            add(&n, sizeof n);
            break;
        }
        case QMetaType::QString: {
            const QString& t = *static_cast<const QString*>(v.constData());
            add("s", 1);
            add(t.constData(), qsizetype(t.size()) * qsizetype(sizeof(QChar)));
            break;
        }
        default: {
            const QByteArray text = v.toString().toUtf8();
            // A mark of its own keeps such a value apart from a string with the same characters.
            add("t", 1);
            add(text.constData(), text.size());
        }
        }
    }
    add("\x1f", 1);
}

QString RowsStamper::take()
{
    QString out;
    if (m_firstHasRow) {
        // Also creates the hash when the whole document fitted the buffer, so result() has one to
        // work on.
        flush();
        out = m_hash->result();
    } else if (m_hash) {
        // Later sets may have been hashed already although the first was empty; without this their
        // bytes would run into the next stamp.
        m_hash->drop();
    }
    m_used = 0;
    m_sets = 0;
    m_firstHasRow = false;
    return out;
}

QString rowsStamp(const std::vector<std::vector<db::Row>>& sets)
{
    if (sets.empty() || sets.front().empty()) return {};
    RowsStamper stamper;
    for (const std::vector<db::Row>& set : sets) {
        stamper.startSet();
        for (const db::Row& r : set) stamper.row(r);
    }
    return stamper.take();
}

QString storedStamp(const db::Database& db, const QStringList& queries, qint64 id)
{
    std::vector<StampQuery> withId;
    for (const QString& q : queries) withId.push_back({q, {id}});
    return storedStamp(db, withId);
}

QString storedStamp(const db::Database& db, const std::vector<StampQuery>& queries)
{
    std::vector<std::vector<db::Row>> sets;
    for (size_t q = 0; q < queries.size(); ++q) {
        sets.push_back(db.rows(queries[q].sql, queries[q].params));
        // A missing document ends the work here, and the remaining queries are not run.
        if (q == 0 && sets.back().empty()) return {};
    }
    return rowsStamp(sets);
}

// Row order is part of the stamp, hence ORDER BY: the same lines returned in another order would
// look like a change. The header comes first, so a missing order gives an empty stamp.
QString orderStamp(const db::Database& db, qint64 orderId)
{
    return storedStamp(db,
                       {QStringLiteral("SELECT * FROM tblOrder WHERE InvId = ?"),
                        QStringLiteral("SELECT * FROM tblOrderItem WHERE InvID = ? ORDER BY SlNo")},
                       orderId);
}

QString changedElsewhereText(const QString& noun)
{
    return QStringLiteral("This %1 was changed or deleted at another computer. Reopen it to see its present state.")
        .arg(noun);
}

QString changedSinceOpened(const QString& opened, const std::function<QString()>& storedNow, const QString& noun)
{
    if (opened.isEmpty()) return {};
    try {
        // A deleted document reads as an empty stamp, which differs from the opened one and gives
        // the same message.
        return storedNow() == opened ? QString() : changedElsewhereText(noun);
    } catch (const db::DbError& e) {
        return e.text();
    }
}

void execOneRow(const db::Database& db, const QString& sql, const db::Params& params, const QString& noun)
{
    // No row touched means the document is gone or no longer matches the statement's conditions.
    // The exception leaves the caller's transaction to roll back.
    if (db.execAffected(sql, params) != 1) throw ChangedElsewhere(noun);
}

bool isLockConflict(const db::DbError& e)
{
    // PostgreSQL's codes for deadlock, lock not available and serialization failure. The texts
    // catch errors that carry none of these codes.
    const QString code = e.nativeCode();
    return code == QLatin1String("40P01") || code == QLatin1String("55P03") || code == QLatin1String("40001") ||
           e.text().contains(QLatin1String("deadlock detected"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("could not obtain lock"), Qt::CaseInsensitive);
}

void retryOnLockConflict(const db::Database& db, const std::function<void()>& body,
                         const std::function<void()>& before)
{
    // Asked before the body opens its own transaction. Inside an outer one a second run could not
    // restore the work done before it.
    const bool canRetry = !db.inTransaction();
    for (int attempt = 0;; ++attempt) {
        // Outside the try, so an error thrown here goes to the caller without another run.
        if (before) before();
        try {
            body();
            return;
        } catch (const ChangedElsewhere&) {
            // Caught ahead of its base DbError: another run would meet the same changed document.
            throw;
        } catch (const db::DbError& e) {
            // Attempt 0 may go round once more; attempt 1 throws whatever the error. The bare
            // throw keeps the error's own type.
            if (!canRetry || attempt > 0 || !isLockConflict(e)) throw;
        }
    }
}

QString serverBusyText() { return QStringLiteral("Database server is busy. Please save again to  proceed"); }

} // namespace posting
