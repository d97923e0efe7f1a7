#pragma once
// Folders of the program on this machine.

#include <QString>

namespace AppPaths {

// The data folder (QStandardPaths::AppDataLocation unless set, e.g. by tests).
QString dataFolder();
// The same folder's path, without making it (for reading what may be there).
QString dataFolderPath();
void setDataFolder(const QString& folder);
// "Resources" under the data folder: ServerName.ini, Network.ini, dblog.txt, …
QString resourcesFolder();
QString resourceFile(const QString& name);
// A folder under the data folder, created when missing (e.g. "Backup", "NokTemp").
QString subFolder(const QString& name);
// The program's own name (executable name without extension).
QString programName();
// Folder of the running executable (where tools like the backup program sit).
QString programFolder();

} // namespace AppPaths
