#include "core/posting/DocumentStamp.h"

#include <QCryptographicHash>

#include <cstring>

namespace posting {

QString rowsStamp(const std::vector<std::vector<db::Row>>& sets)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // The bytes go to the hash in large pieces (the hash is the same
    // whatever the pieces): a value is a few bytes, and a bill has thousands.
    struct Feed {
        QCryptographicHash& hash;
        std::size_t used = 0;
        char pending[1 << 14];
        void addData(QByteArrayView bytes)
        {
            if (used + std::size_t(bytes.size()) > sizeof pending) {
                flush();
                if (std::size_t(bytes.size()) > sizeof pending) {
                    hash.addData(bytes);
                    return;
                }
            }
            std::memcpy(pending + used, bytes.data(), std::size_t(bytes.size()));
            used += std::size_t(bytes.size());
        }
        void flush()
        {
            hash.addData(QByteArrayView(pending, qsizetype(used)));
            used = 0;
        }
    } feed{hash, 0, {}};
    for (std::size_t q = 0; q < sets.size(); ++q) {
        if (q == 0 && sets.at(q).empty()) return {};
        feed.addData(QByteArrayView("#", 1));
        for (const db::Row& r : sets.at(q)) {
            feed.addData(QByteArrayView("\n", 1));
            for (int i = 0; i < r.count(); ++i) {
                const QVariant& v = r.values.at(i);
                // Null, numbers by their exact bits, text by its characters,
                // anything else by its own full-precision text; each marked
                // with its kind. A bill of a thousand lines is some sixty
                // thousand values: none is turned into text to be hashed.
                if (v.isNull()) {
                    feed.addData(QByteArrayView("\x01", 1));
                } else {
                    switch (v.typeId()) {
                    case QMetaType::Double:
                    case QMetaType::Float: {
                        const double d = v.toDouble();
                        feed.addData(QByteArrayView("d", 1));
                        feed.addData(QByteArrayView(reinterpret_cast<const char*>(&d), sizeof d));
                        break;
                    }
                    case QMetaType::Int:
                    case QMetaType::UInt:
                    case QMetaType::LongLong:
                    case QMetaType::ULongLong:
                    case QMetaType::Short:
                    case QMetaType::UShort:
                    case QMetaType::Bool: {
                        const qint64 n = v.toLongLong();
                        feed.addData(QByteArrayView("i", 1));
                        feed.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
                        break;
                    }
                    case QMetaType::QString: {
                        const QString& t = *static_cast<const QString*>(v.constData());
                        feed.addData(QByteArrayView("s", 1));
                        feed.addData(QByteArrayView(reinterpret_cast<const char*>(t.constData()),
                                                    qsizetype(t.size()) * qsizetype(sizeof(QChar))));
                        break;
                    }
                    default:
                        feed.addData(QByteArrayView("t", 1));
                        feed.addData(v.toString().toUtf8());
                    }
                }
                feed.addData(QByteArrayView("\x1f", 1));
            }
        }
    }
    feed.flush();
    return QString::fromLatin1(hash.result().toHex());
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
