#pragma once
// The last version run, remembered under "VNokSTD" / "Settings" as
// App.Major, App.Minor, App.Revision.

#include <QString>

namespace shell {

struct AppVersion {
    int major = 0, minor = 0, revision = 0;
    QString text() const;                       // "3.6.0"
    // Compares the three numbers as one version: 3.0.0 is newer than 2.9.0.
    bool operator<(const AppVersion& o) const;
    bool operator==(const AppVersion& o) const = default;
};

// The running program's version.
AppVersion runningVersion();

namespace VersionMemory {
// The remembered version; a missing or unreadable part counts as 0.
AppVersion remembered();
void remember(const AppVersion& v);
// True when the running version is older than the remembered one.
bool isDowngrade(const AppVersion& running, const AppVersion& remembered);
} // namespace VersionMemory

} // namespace shell
