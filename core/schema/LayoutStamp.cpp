#include "core/schema/LayoutStamp.h"
#include "core/schema/Upkeep.h"
#include "core/db/Dialect.h"

#include <QRegularExpression>

#include <optional>

namespace schema {

QString programRelease()
{
#if defined(VARNOK_VERSION_MAJOR)
    return QStringLiteral("%1.%2.%3").arg(VARNOK_VERSION_MAJOR).arg(VARNOK_VERSION_MINOR).arg(VARNOK_VERSION_PATCH);
#else
    return QStringLiteral("3.6.0");
#endif
}

LayoutStamp layoutStampOf(const QVariant& version, const QVariant& release)
{
    LayoutStamp s;
    // A version is a whole number; one written with a decimal part ("2.0",
    // "1.5") is read by its number, a part beyond a whole version counting as
    // the next one: a newer layout is never taken for none and overwritten.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d*))?"));
    const QRegularExpressionMatch m = number.match(db::toText(version));
    if (m.hasMatch()) {
        bool ok = false;
        const qint64 whole = m.captured(1).left(9).toLongLong(&ok);
        const bool beyond = m.captured(2).contains(QRegularExpression(QStringLiteral("[1-9]")));
        s.version = ok ? int(whole + (beyond ? 1 : 0)) : 0;
    }
    s.release = db::toText(release).trimmed();
    return s;
}

LayoutStamp readLayoutStamp(const db::Database& db)
{
    if (!db.dialect().tableExists(db, QStringLiteral("tblAppSettings"))) return {};
    try {
        std::optional<db::Transaction> sp;
        if (db.inTransaction()) sp.emplace(db);
        const auto rows = db.rows("SELECT (SELECT ValueName FROM tblAppSettings WHERE KeyName = ?), "
                                  "(SELECT ValueName FROM tblAppSettings WHERE KeyName = ?)",
                                  {QLatin1String(kLayoutVersionKey), QLatin1String(kLayoutReleaseKey)});
        if (sp) sp->commit();
        if (!rows.empty()) return layoutStampOf(rows.front()[0], rows.front()[1]);
    } catch (const db::DbError&) {
        // a database without the settings table (made by a very old program)
    }
    return {};
}

QString newerLayoutText(const QString& company, const LayoutStamp& stamp)
{
    if (stamp.version <= kLayoutVersion) return {};
    const QString needed = stamp.release.isEmpty() ? QStringLiteral("a newer release") : "Varnok " + stamp.release;
    return QStringLiteral("The company %1 was brought up to date by %2, which is newer than this program "
                          "(Varnok %3). Install %2 or later on this computer to open it.")
        .arg(company, needed, programRelease());
}

int stampLayout(const db::Database& db, const LayoutStamp& stored)
{
    if (stored.version >= kLayoutVersion) return 0;
    return detail::writeAppSetting(db, kLayoutVersionKey, QString::number(kLayoutVersion)) +
           detail::writeAppSetting(db, kLayoutReleaseKey, programRelease());
}

} // namespace schema
