/*
 * Parses the server setting into a ServerConfig and returns just "local" or its host and port.
 */
#include "core/ui/ServerText.h"
#include "core/db/Database.h"

namespace ui {

QString serverDisplayName(const QString& serverSetting)
{
    const db::ServerConfig c = db::ServerConfig::fromDescription(serverSetting.trimmed());
    if (c.isSqlite())
        return QStringLiteral("local");
    return c.host + ":" + QString::number(c.port);
}

} // namespace ui
