/*
 * Puts guards in front of the shared routines for the shell. Settings and the activity log are
 * reached only while the login's connection is open; otherwise the default is returned or the
 * entry is dropped.
 */
#include "core/shell/ShellServices.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"

namespace shell {

QString adminOnlyText() { return QStringLiteral("Only a user of the ADMIN group may use this command."); }

bool checkRights(int mode, const QString& caption, bool adminOnly)
{
    // Mode 0 means no permission check, so a call with mode 0 and adminOnly false passes at once.
    if (mode != 0 && !mdlControlManager::CheckPermission(mode, caption))
        return false;
    if (adminOnly && !gLogin().gBlnAdmin) {
        ui::msgBox(adminOnlyText(), ui::Ok, ui::Icon::Critical);
        return false;
    }
    return true;
}

QString appSetting(const QString& key, const QString& defaultValue)
{
    if (!gLogin().gAdoConnection.isOpen())
        return defaultValue;
    return mdlMain::AppSetting(key, false, defaultValue);
}

// With the connection closed the "0" default makes this false.
bool appSettingIsOne(const QString& key) { return Numbers::Val(appSetting(key, "0")) == 1; }

void writeUserLog(const QString& activity)
{
    if (gLogin().gAdoConnection.isOpen())
        mdlMain::WriteUserLog(activity);
}

void loadSettings() { mdlMain::LoadSettings(); }

} // namespace shell
