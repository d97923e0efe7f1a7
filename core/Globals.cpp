/*
 * Keeps both process-wide records as function statics, built on first use and reset in place, so
 * references to them stay valid.
 */
#include "core/Globals.h"

LoginState& gLogin() {
    static LoginState s;
    return s;
}

SettingsCache& gSettings() {
    static SettingsCache s;
    return s;
}

void resetGlobals() {
    gLogin().gAdoConnection.close();
    gLogin().gStartupConnection.close();
    gLogin() = LoginState{};
    gSettings() = SettingsCache{};
}
