/*
 * Supplies the running version and keeps the last remembered one in the registry as three separate
 * numbers. The caller compares the two with isDowngrade() and stores the new one with remember();
 * nothing here does so by itself.
 */
#include "core/shell/VersionMemory.h"
#include "core/ui/Registry.h"

#include <tuple>

namespace shell {

QString AppVersion::text() const
{
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision);
}

bool AppVersion::operator<(const AppVersion& o) const
{
    // The tuples compare from left to right, so 3.0.9 is older than 3.1.0: the minor number
    // decides before the revision is looked at.
    return std::tie(major, minor, revision) < std::tie(o.major, o.minor, o.revision);
}

AppVersion runningVersion()
{
#if defined(VARNOK_VERSION_MAJOR)
    return {VARNOK_VERSION_MAJOR, VARNOK_VERSION_MINOR, VARNOK_VERSION_PATCH};
#else
    return {3, 6, 0};
#endif
}

namespace VersionMemory {

static int part(const char* key)
{
    bool ok = false;
    // Text that is not a whole number fails the conversion and gives 0, so with nothing stored the
    // result is 0.0.0 and no running version counts as a downgrade.
    const int v = ui::Registry::get("VNokSTD", "Settings", QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok ? v : 0;
}

AppVersion remembered() { return {part("App.Major"), part("App.Minor"), part("App.Revision")}; }

void remember(const AppVersion& v)
{
    ui::Registry::set("VNokSTD", "Settings", "App.Major", QString::number(v.major));
    ui::Registry::set("VNokSTD", "Settings", "App.Minor", QString::number(v.minor));
    ui::Registry::set("VNokSTD", "Settings", "App.Revision", QString::number(v.revision));
}

bool isDowngrade(const AppVersion& running, const AppVersion& rememberedVersion)
{
    return running < rememberedVersion;
}

} // namespace VersionMemory
} // namespace shell
