#include "core/posting/DocumentStamp.h"

#include <QCryptographicHash>

#include <cstring>

namespace posting {

struct RowsStamper::Hash {
    QCryptographicHash sha1{QCryptographicHash::Sha1};
};

RowsStamper::RowsStamper() = default;

RowsStamper::~RowsStamper() = default;

void RowsStamper::add(const void* data, qsizetype n)
{
    if (m_used + n > qsizetype(sizeof m_bytes)) {
        if (!m_hash) m_hash = std::make_unique<Hash>();
        m_hash->sha1.addData(QByteArrayView(m_bytes, m_used));
        m_used = 0;
        if (n > qsizetype(sizeof m_bytes)) {
            m_hash->sha1.addData(QByteArrayView(static_cast<const char*>(data), n));
            return;
        }
    }
    std::memcpy(m_bytes + m_used, data, std::size_t(n));
    m_used += n;
}

void RowsStamper::startSet()
{
    ++m_sets;
    add("#", 1);
}

void RowsStamper::row(const db::Row& r)
{
    if (m_sets == 1) m_firstHasRow = true;
    add("\n", 1);
    for (const QVariant& v : r.values) {
        // Null, numbers by their exact bits, text by its characters, anything
        // else by its own full-precision text; each marked with its kind. A
        // bill of a thousand lines is some sixty thousand values: none is
        // turned into text to be hashed.
        if (v.isNull()) {
            add("\x01", 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Double:
                add("d", 1);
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
                add("t", 1);
                add(text.constData(), text.size());
            }
            }
        }
        add("\x1f", 1);
    }
}

QString RowsStamper::take()
{
    QString out;
    if (m_firstHasRow) {
        if (!m_hash) m_hash = std::make_unique<Hash>();
        m_hash->sha1.addData(QByteArrayView(m_bytes, m_used));
        out = QString::fromLatin1(m_hash->sha1.result().toHex());
    }
    m_hash.reset();   // the next stamp's hash is made new: that costs less than putting one back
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
        if (q == 0 && sets.back().empty()) return {};
    }
    return rowsStamp(sets);
}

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

void execOneRow(const db::Database& db, const QString& sql, const db::Params& params, const QString& noun)
{
    if (db.execAffected(sql, params) != 1) throw ChangedElsewhere(noun);
}

bool isLockConflict(const db::DbError& e)
{
    const QString code = e.nativeCode();
    return code == QLatin1String("40P01") || code == QLatin1String("55P03") || code == QLatin1String("40001") ||
           e.text().contains(QLatin1String("deadlock detected"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("lock timeout"), Qt::CaseInsensitive) ||
           e.text().contains(QLatin1String("could not obtain lock"), Qt::CaseInsensitive);
}

void retryOnLockConflict(const db::Database& db, const std::function<void()>& body,
                         const std::function<void()>& before)
{
    const bool canRetry = !db.inTransaction();
    for (int attempt = 0;; ++attempt) {
        if (before) before();
        try {
            body();
            return;
        } catch (const ChangedElsewhere&) {
            throw;
        } catch (const db::DbError& e) {
            if (!canRetry || attempt > 0 || !isLockConflict(e)) throw;
        }
    }
}

QString serverBusyText() { return QStringLiteral("Database server is busy. Please save again to  proceed"); }

} // namespace posting
