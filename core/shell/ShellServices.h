#pragma once
// The shared routines the shell calls, in one place: rights check, settings,
// activity log. Each forwards to the shared routine of the same name.

#include <QString>

namespace shell {

// CheckPermission(mode, caption); with adminOnly also requires the ADMIN group.
bool checkRights(int mode, const QString& caption, bool adminOnly = false);
// "Only a user of the ADMIN group may use this command."
QString adminOnlyText();

QString appSetting(const QString& key, const QString& defaultValue);
// True when the company-wide setting reads as exactly 1.
bool appSettingIsOne(const QString& key);
void writeUserLog(const QString& activity);
void loadSettings();

} // namespace shell
