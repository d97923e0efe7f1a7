#pragma once
// The login's work without its window: install type and server setting, the
// company list, the user check (LogCheck) and the start of work after a good
// login, and taking over the bill settings of an earlier database.

#include <QDate>
#include <QList>
#include "core/db/Database.h"

#include <QString>

class frmMDIMain;

namespace shell {

struct CompanyEntry {
    qint64 id = 0;
    QString code;   // the company database's name
    QString name;   // shown in the login window
};

class LoginLogic {
public:
    explicit LoginLogic(frmMDIMain* main = nullptr) : m_main(main) {}

    // ---- files of the Resources folder
    // A fresh install (neither Network.ini nor ServerName.ini yet) is a server
    // install on the embedded SQLite default: writes "SERVER" and "local".
    static bool installDefaultsIfFresh();
    // Network.ini upper-cased is exactly "SERVER".
    static bool readIsServer();
    // ServerName.ini, trimmed.
    static QString readServerName();
    static void writeServerName(const QString& serverSetting);

    // ---- window load (after gServerName is known): install type, first run,
    // startup database, company-list upkeep, company list. Throws db::DbError.
    QList<CompanyEntry> loadCompanies();

    // ---- the user check. Returns false with the failure message shown.
    bool LogCheck(const QString& userName, const QString& password);
    // The reads of a login run once on a company connection opened while the
    // user types: the new server session loads what it needs of the tables and
    // the statements are prepared before OK is pressed. Nothing is written;
    // a failure is left to the login itself.
    static void readAhead(const db::Database& company);
    // The failure texts.
    static QString failureText();
    // "This user is blocked. Ask the administrator."
    static QString blockedText();
    static QString emptyUserText();
    // The service login's password setting; empty (the login off) by default.
    static QString serviceLoginPassword();
    // Whether the database server of gServerName answers.
    static bool serverReachable();
    // The message when it does not, naming the server as the status bar shows it.
    static QString unreachableText();
    // Shows that message and asks whether to choose another server; true for Yes.
    static bool reportUnreachable();
    // After a failed LogCheck: the server could not be reached, and the user
    // asked for the server window.
    bool serverWasDown() const { return m_serverDown; }
    bool chooseServer() const { return m_chooseServer; }

    // ---- after a good check: steps 5 to 33 of OK. `companyPos` is the company's
    // position in the list, `user`/`password` as typed.
    struct StartOptions {
        QString userText;
        QString password;
        bool savePassword = false;
        int companyPos = 0;
        QDate appDate;
    };
    void startWork(const StartOptions& o);

    // Said after a login with ADMIN's default password; the change-password
    // window opens next.
    static QString defaultPasswordText();
    // The last good check was ADMIN with the default password.
    bool usedDefaultPassword() const { return m_defaultPassword; }

    // The working date inside the open company's year: the date itself, or
    // the year's nearest day (its first day for a date before it, its last
    // for one after it).
    static QDate dateInsideYear(const QDate& date, const QDate& yearStart, const QDate& yearEnd);
    // Said when the working date was moved inside the year.
    static QString workingDateMovedText(const QDate& from, const QDate& to, const QDate& yearStart,
                                        const QDate& yearEnd);

    // Caption of the main window after a good login.
    static QString mainCaption();
    // "3.06.0000" for 3.6.0.
    static QString versionFileText();
    // gCompanyAddress from the registry copy of the company record.
    static QString companyAddress(const QString& app);

    // Milliseconds of the last startWork (benchmarks).
    qint64 lastStartMs() const { return m_lastStartMs; }

private:
    void copyCompanyRecord();
    void askForNewPassword();
    frmMDIMain* m_main;
    qint64 m_lastStartMs = 0;
    bool m_serverDown = false;
    bool m_chooseServer = false;
    bool m_defaultPassword = false;
};

} // namespace shell

namespace mdlMain {
// Takes over the print schemes and per-system settings of an earlier database of
// the same company, once per company database (server install only).
void InheritBillSettings();
}

namespace db {
class Database;
}

namespace shell::billsettings {
// Copies every file of `folder` whose name holds `find` (any letter case) to the
// name with `find` replaced by `replace`. Errors are shown (warning) and end it.
void replaceFileNames(const QString& folder, const QString& find, const QString& replace);
// Renames the per-system settings keys of tblSettings in the company database
// that hold oldDb (letter case counts) and not yet newDb. Errors are shown
// (information) and end it.
void transferRegistrySettings(const QString& oldDb, const QString& newDb);
// The same renaming on the database `db` (a new period's copy, inside its
// transaction). Throws db::DbError and shows nothing.
void renameSettingsKeys(const db::Database& db, const QString& oldDb, const QString& newDb);
} // namespace shell::billsettings
