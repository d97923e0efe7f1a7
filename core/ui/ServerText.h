#pragma once
// How the database server of a server setting is shown to the user.

#include <QString>

namespace ui {

// "local" for the embedded database of this computer, "host:port" for a
// database server; never the setting's raw text (which may carry a user name).
QString serverDisplayName(const QString& serverSetting);

} // namespace ui
