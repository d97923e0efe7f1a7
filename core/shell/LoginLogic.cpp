/*
 * Takes a user from the server files and the company list through the password check to a ready
 * main window. loadCompanies opens the startup database, LogCheck opens the company database and
 * checks the user, and startWork then works with the rights, user name and connection held in
 * gLogin(). startWork is a chain of steps that may fail one by one, and later steps read what
 * earlier ones stored. m_main may be null; work on the main window is then left out.
 * InheritBillSettings, called near the end of startWork, carries print files and settings keys
 * over from a related company code.
 */
#include "core/shell/LoginLogic.h"
#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/db/DatabaseServer.h"
#include "core/mdlMain.h"
#include "core/mdlSalesPrint.h"
#include "core/provision/Provision.h"
#include "core/schema/Seeds.h"
#include "core/schema/Upkeep.h"
#include "core/shell/MainWindow.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/SavedPassword.h"
#include "core/shell/ShellServices.h"
#include "core/shell/VersionMemory.h"
#include "core/shell/WindowRegistry.h"
#include "core/shell/frmExplorer.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "core/ui/ServerText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <optional>

namespace shell {
namespace {

// Runs one step of the start of work; a step that fails is skipped.
template <class F>
void step(F&& f)
{
    // The catch takes exceptions of every type, so a failure neither reaches the caller of
    // startWork nor stops the steps after it. The rest of the failing step is lost, which is why
    // unrelated work belongs in steps of its own.
    try {
        f();
    } catch (...) {
    }
}

QString resourceText(const QString& name)
{
    return mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile(name), true);
}

void writeResource(const QString& name, const QString& text)
{
    // Reading first leaves the file untouched when the text is already right, so repeated logins
    // do not rewrite it.
    if (resourceText(name) != text)
        mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile(name), false, text);
}

// A registry value written only when it changes (each write rewrites the store's file).
void setValue(const QString& app, const QString& key, const QString& value)
{
    // The contains test makes a missing key count as changed even when the new value is empty;
    // comparing the values alone could not tell the two apart.
    if (!ui::Registry::contains(app, "Settings", key) || ui::Registry::get(app, "Settings", key) != value)
        ui::Registry::set(app, "Settings", key, value);
}

} // namespace

// ------------------------------------------------------------------ files

bool LoginLogic::installDefaultsIfFresh()
{
    const QString network = AppPaths::resourceFile("Network.ini");
    const QString server = AppPaths::resourceFile("ServerName.ini");
    // One of the two files is enough to count as an existing installation, and then neither is
    // touched. With both missing, the defaults below make readIsServer return true.
    if (QFileInfo::exists(network) || QFileInfo::exists(server))
        return false;
    writeResource("Network.ini", "SERVER");
    writeResource("ServerName.ini", "local");
    return true;
}

// Read as a person typed it: blanks and a line end around the word are no part of it.
bool LoginLogic::readIsServer() { return resourceText("Network.ini").trimmed().toUpper() == "SERVER"; }

QString LoginLogic::readServerName() { return resourceText("ServerName.ini").trimmed(); }

// Goes through writeResource, so choosing the same server again writes nothing.
void LoginLogic::writeServerName(const QString& serverSetting) { writeResource("ServerName.ini", serverSetting); }

// ------------------------------------------------------------------ window load

QList<CompanyEntry> LoginLogic::loadCompanies()
{
    // The order matters: a server computer without its databases is provisioned first, then the
    // startup database is opened afresh, and only then are the companies read. Database errors are
    // not caught here and reach the caller.
    LoginState& g = gLogin();
    if (g.gBlnServer && !provision::isProvisioned()) {
        const db::DatabaseServer server(mdlConnection::serverConfig());
        if (m_main)
            provision::FirstRunWithWindow(server, mdlConnection::databaseNames());
        else
            provision::FirstRun(server, {}, mdlConnection::databaseNames());
    }
    // The old connection is closed before the new one is opened, because this method can run again
    // after another server was chosen.
    g.gStartupConnection.close();
    g.gStartupConnection = mdlConnection::OpenStartupDb();
    // Runs before the query below, which filters on ApplicationID.
    if (g.gBlnServer)
        provision::AddApplicationField(g.gStartupConnection);

    QList<CompanyEntry> list;
    // Inactive companies are left out, and the highest CompanyID comes first in the list.
    for (const db::Row& r : g.gStartupConnection.rows(
             "SELECT CompanyID, CompanyCode, CompanyName FROM tblCompany "
             "WHERE ApplicationID IN (6) AND ACTIVE = ? ORDER BY CompanyID DESC",
             {QStringLiteral("1")})) {
        CompanyEntry e;
        e.id = db::toInt(r[0]);
        e.code = db::toText(r[1]);
        e.name = db::toText(r[2]);
        list << e;
    }
    return list;
}

// ------------------------------------------------------------------ user check

QString LoginLogic::blockedText() { return QStringLiteral("This user is blocked. Ask the administrator."); }

QString LoginLogic::failureText()
{
    return QStringLiteral("Application can't log you on. The Password or Username is incorrect");
}

QString LoginLogic::emptyUserText() { return QStringLiteral("Please Enter a valid user name to log you on"); }

QString LoginLogic::serviceLoginPassword()
{
    // Off unless the setting holds a password.
    return ui::Registry::get(AppPaths::programName(), "Settings", "SERVICELOGIN", QString());
}

bool LoginLogic::serverReachable()
{
    // The returned list is dropped; asking for it is what shows whether the server answers. Any
    // exception counts as not reachable, whatever its cause.
    try {
        const db::DatabaseServer server(mdlConnection::serverConfig());
        server.list();
        return true;
    } catch (...) {
        return false;
    }
}

QString LoginLogic::unreachableText()
{
    return QStringLiteral("Cannot reach the database server %1.\n"
                          "Please check that the server computer is switched on and its database service "
                          "is running, or choose another server.")
        .arg(ui::serverDisplayName(gLogin().gServerName));
}

bool LoginLogic::reportUnreachable()
{
    // Returns true only for Yes. LogCheck keeps the answer in m_chooseServer.
    return ui::msgBox(unreachableText() + "\n\nDo you want to choose the database server now?", ui::YesNo,
                      ui::Icon::Warning) == ui::Yes;
}

namespace {
// LogCheck reads these columns by position (0 Pwd to 4 UserName), so a change of their order must
// be made there too. The join drops a user whose group is missing, and when a name occurs twice
// the row with the lowest UserID is taken.
const QString kUserCheck = QStringLiteral("SELECT u.Pwd, u.Status, g.GroupName, g.AccessLevel, u.UserName "
                                          "FROM tblUserMaster u JOIN tblUserGroupMaster g ON g.ID = u.GroupID "
                                          "WHERE u.UserName = ? ORDER BY u.UserID LIMIT 1");
// All columns are fetched because copyCompanyRecord looks them up by name.
const QString kCompanyRecord = QStringLiteral("SELECT * FROM tblCompanyMaster LIMIT 1");
} // namespace

void LoginLogic::readAhead(const db::Database& company)
{
    // Runs the statements that LogCheck and copyCompanyRecord will use, through the same
    // constants, and drops the rows. A database error is ignored here because the login runs the
    // statements again and deals with errors itself.
    try {
        company.rows(kUserCheck, {QString()});
        company.rows(kCompanyRecord);
        mdlMain::LoginSettingsRead::prepare(company);
    } catch (const db::DbError&) {
    }
}

bool LoginLogic::LogCheck(const QString& userName, const QString& password)
{
    LoginState& g = gLogin();
    // These describe the latest attempt only. Without the reset, a second try could still carry
    // the server failure or the default password mark of the first; startWork reads
    // m_defaultPassword at its end.
    m_serverDown = m_chooseServer = m_defaultPassword = false;
    if (userName.trimmed().isEmpty()) {
        ui::msgBox(emptyUserText(), ui::Ok, ui::Icon::Information);
        return false;
    }
    // An empty password never logs in (a user without a password cannot log in).
    if (password.isEmpty()) {
        ui::msgBox(failureText(), ui::Ok, ui::Icon::Information);
        return false;
    }
    try {
        if (!mdlConnection::OpenCompanyDb())
            throw db::DbError("The company database cannot be opened.");
        // A company a newer program brought up to date is not worked on here.
        if (const QString newer = mdlConnection::layoutRefusal(); !newer.isEmpty()) {
            // OpenCompanyDb has already succeeded at this point, so the connection is closed again
            // before the refusal is shown.
            mdlConnection::CloseCompanyDb();
            ui::msgBox(newer, ui::Ok, ui::Icon::Critical);
            return false;
        }
        // Cleared before the user is looked up, so a failed attempt cannot keep the administrator
        // flag of the user before.
        g.gBlnAdmin = false;
        if (m_main)
            m_main->setWindowTitle("Varnok");

        // The service login (its password is a setting; an empty one switches it off).
        const QString service = serviceLoginPassword();
        if (userName.toUpper() == "QEL" && !service.isEmpty() && password.toUpper() == service.toUpper()) {
            g.gBlnAdmin = true;
            g.gAccessLevel.clear();   // never the rights of the user before
            return true;
        }

        std::vector<db::Row> rows;
        try {
            // The rethrow below ends in the outer catch. It is taken when the server is gone or
            // the upkeep has already been done, since a second upkeep would not change the
            // outcome; otherwise the query gets exactly one more try.
            rows = g.gAdoConnection.rows(kUserCheck, {userName});
        } catch (const db::DbError&) {
            // A layout too old (or changed from outside) for the user check:
            // the upkeep brings it up to date first, then the check again.
            if (!serverReachable() || mdlConnection::upkeepDoneAfterLogin()) throw;
            mdlConnection::runSchemaUpkeepAfterLogin();
            rows = g.gAdoConnection.rows(kUserCheck, {userName});
        }
        if (!rows.empty()) {
            const db::Row& r = rows.front();
            const QString stored = db::toText(r[0]);
            // The test for an empty stored password comes first, so a user record without a
            // password is refused before verify is asked.
            if (!stored.isEmpty() && PasswordHash::verify(stored, password)) {
                // A deactivated user (status 0; an older row without a status
                // is active) is told so, but only after the right password.
                if (!r[1].isNull() && db::toInt(r[1]) == 0) {
                    ui::msgBox(blockedText(), ui::Ok, ui::Icon::Information);
                    return false;
                }
                // The group name decides, with outer blanks and letter case ignored: " Admin "
                // counts as ADMIN. The access level is kept as text beside it.
                g.gBlnAdmin = db::toText(r[2]).trimmed().toUpper() == "ADMIN";
                g.gAccessLevel = db::toText(r[3]);
                // Taken from the record, not from what was typed, so later code sees the name as
                // it is stored. The default password check and the UPDATE below rely on it.
                g.gUserName = db::toText(r[4]);
                m_defaultPassword = g.gUserName.toUpper() == "ADMIN" && password == schema::defaultAdminPassword();
                if (!PasswordHash::isHashed(stored)) {
                    // A clear password of an older database becomes a hash now.
                    step([&] {
                        // The hash is made from the typed password, which verify has just
                        // accepted. If the update fails, the step swallows the error, the login
                        // still succeeds and the next one tries again.
                        g.gAdoConnection.exec("UPDATE tblUserMaster SET Pwd = ? WHERE UserName = ?",
                                              {PasswordHash::make(password), g.gUserName});
                    });
                }
                return true;
            }
        }
        if (m_main)
            m_main->setWindowTitle("My Shop");
    } catch (...) {
        // A server that does not answer is no wrong password.
        if (!serverReachable()) {
            // Reached when something above threw and the server does not answer. The caller can
            // tell this from a refused password by m_serverDown, and m_chooseServer says whether
            // the user wants to pick another server.
            m_serverDown = true;
            m_chooseServer = reportUnreachable();
            return false;
        }
    }
    // An unknown name, a wrong password and an error on a server that does answer all end here
    // with the same text, so the message does not tell whether the user name exists.
    ui::msgBox(failureText(), ui::Ok, ui::Icon::Information);
    return false;
}

// ------------------------------------------------------------------ start of work

QString LoginLogic::mainCaption()
{
    // One product name and one version on every caption: "Varnok 3.6.0 [company]".
    return QStringLiteral("Varnok ") + runningVersion().text() + " [" + gLogin().gCompanyName + "]";
}

QString LoginLogic::versionFileText()
{
    // Minor is padded to two digits and revision to four, so version 3.6.0 becomes "3.06.0000".
    // startWork compares this text with the one in AppVersion.INI, so a change of the format makes
    // it rewrite the file.
    const AppVersion v = runningVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor, 2, 10, QChar('0')).arg(v.revision, 4, 10, QChar('0'));
}

QString LoginLogic::companyAddress(const QString& app)
{
    // Reads the values that copyCompanyRecord stored under the company's key, so it has to run
    // after that method.
    auto get = [&](const char* k) { return ui::Registry::get(app, "Settings", QString::fromLatin1(k)); };
    // A blank part vanishes together with its comma: address "12 Hill Road", city "Pune" and a
    // blank state give "12 Hill Road, Pune". Phone and fax follow after a carriage return.
    auto part = [](const QString& v) { return v.trimmed().isEmpty() ? QString() : ", " + v; };
    return get("ADD") + part(get("CITY")) + part(get("STATE")) + part(get("PIN")) + part(get("CON")) +
           "\r" + (get("PH").trimmed().isEmpty() ? QString() : ", Ph: " + get("PH")) + part(get("FAX"));
}

void LoginLogic::copyCompanyRecord()
{
    LoginState& g = gLogin();
    const auto rows = g.gAdoConnection.rows(kCompanyRecord);
    // The early return leaves the financial year at the dates startWork set before the call, as
    // there is no record to take them from.
    if (rows.empty()) {
        // No company record yet: the company window for a new company.
        if (m_main) {
            WindowRequest req;
            req.key = "CreateCompany";
            req.flag = true;
            m_main->openWindow("frmCompanySettings", req);
        }
        return;
    }
    const db::Row& r = rows.front();
    struct Map {
        const char* key;
        const char* column;
    };
    // Pairs each registry key with its column in tblCompanyMaster. A new pair here is all that is
    // needed to have another column copied.
    static const Map map[] = {
        {"CID", "CompanyID"},     {"CN", "CompanyName"},      {"ADD", "Address"},
        {"CITY", "City"},         {"STATE", "Stateorprovince"}, {"PIN", "postalcode"},
        {"CON", "country"},       {"PH", "phonenumber"},      {"FAX", "Faxnumber"},
        {"LICENCENO", "email_ID"}, {"TYPE", "Type"},          {"CST", "CST"},
        {"KGST", "KGST"},
    };
    // Column names compare without regard to case (the engines report them differently).
    auto value = [&](const char* column) -> QVariant { return r.value(QString::fromLatin1(column)); };
    for (const Map& m : map) {
        // A null column is skipped, so the registry keeps the value it had before instead of being
        // emptied.
        const QVariant v = value(m.column);
        if (!v.isNull() && v.isValid())
            setValue(g.gApp, QString::fromLatin1(m.key), db::toText(v));
    }
    const QDate start = db::toDate(value("FyStartDate"));
    const QDate end = db::toDate(value("FyEndDate"));
    // An invalid start date leaves the earlier value in place; the end date is handled separately,
    // so one can change without the other.
    if (start.isValid())
        g.gFyStartDate = start;
    if (end.isValid())
        g.gFyEndDate = end;
    else if (start.isValid())
        g.gFyEndDate = start.addMonths(12);

    // Needs gAppDate, which startWork sets before this call. The last day of the year itself
    // passes: with a year ending 31 March 2004, the question appears from 1 April 2004 on. A date
    // before the year's start is dealt with later by dateInsideYear.
    if (g.gAppDate > g.gFyEndDate) {
        ui::msgBox("Please Correct Financial years", ui::Ok, ui::Icon::Information);
        if (m_main) {
            WindowRequest req;
            req.key = "CompanySettings";
            req.flag = false;  // the current company
            req.fifth = true;  // Save enabled
            m_main->openWindow("frmCompanySettings", req);
        }
    }
}

void LoginLogic::startWork(const StartOptions& o)
{
    QElapsedTimer timer;
    timer.start();
    LoginState& g = gLogin();
    const QString program = AppPaths::programName();

    // The upkeep's work that takes time (after an update of the program, or
    // a layout changed from outside) runs now that a user has logged in, in a
    // window that says what it does.
    step([&] { mdlConnection::runSchemaUpkeepAfterLogin(); });
    // Fallback dates for a company without a usable record; copyCompanyRecord replaces them when
    // it finds valid ones.
    step([&] {
        g.gFyStartDate = QDate(2003, 4, 1);
        g.gFyEndDate = QDate(2004, 3, 31);
    });
    g.gAppDate = o.appDate;
    if (m_main)
        m_main->setStatusPanel(2, o.userText);
    step([&] { writeUserLog("Successfull user login"); });
    step([&] { setValue(program, "DefCompany", QString::number(o.companyPos)); });
    // Must come before the next two steps, which read the company name and address back from the
    // registry. The window caption set after them uses that name.
    step([&] { copyCompanyRecord(); });
    step([&] { g.gCompanyName = ui::Registry::get(g.gApp, "Settings", "CN"); });
    step([&] { g.gCompanyAddress = companyAddress(g.gApp); });
    if (m_main) {
        m_main->setStatusPanel(3, g.gCompanyDb);
        m_main->setWindowTitle(mainCaption());
        m_main->refreshBackground();
    }
    step([&] {
        const QString file = QDir(AppPaths::dataFolder()).filePath("AppVersion.INI");
        // The file is written only when the version differs, normally on the first login after an
        // update.
        if (QSettings(file, QSettings::IniFormat).value("Settings/Version").toString() != versionFileText())
            mdlMain::WriteINI(file, "Settings", "Version", versionFileText());
    });
    step([&] {
        // The user name is remembered; the password only in the desktop's keyring.
        if (ui::Registry::contains(program, "Settings", "PWD"))
            ui::Registry::remove(program, "Settings", "PWD");
        if (o.savePassword) {
            setValue(program, "USR", o.userText);
            SavedPassword::save(o.userText, o.password);
        } else {
            // The remembered name is read before it is cleared, because it is needed to find the
            // keyring entry to remove. That may be another user than the one logging in now.
            const QString old = ui::Registry::get(program, "Settings", "USR");
            setValue(program, "USR", QString());
            if (!old.isEmpty())
                SavedPassword::remove(old);
        }
    });
    if (m_main) {
        m_main->setMenuVisible("mnuCompanySettings", g.gBlnServer);
        m_main->setBusy(false);
        m_main->setStatusPanel(5, ui::serverDisplayName(g.gServerName));
    }
    // Set again so that the check below starts from the date chosen at login, whatever the steps
    // and windows in between did to gAppDate.
    g.gAppDate = o.appDate;
    {
        // Work is done on a day of the open year: the reports open on the
        // year's own dates, never on a period that ends before it starts.
        const QDate inside = dateInsideYear(g.gAppDate, g.gFyStartDate, g.gFyEndDate);
        if (inside != g.gAppDate) {
            const QDate typed = g.gAppDate;
            // The background was already refreshed with the date before the move, so it is
            // refreshed once more. The message shows both dates, which is why the typed one is
            // kept.
            g.gAppDate = inside;
            if (m_main)
                m_main->refreshBackground();
            ui::msgBox(workingDateMovedText(typed, inside, g.gFyStartDate, g.gFyEndDate), ui::Ok,
                       ui::Icon::Information);
        }
    }
    step([&] { writeResource("ApplicationID.ini", "6"); });
    // The settings the start of work reads, in one statement; the upkeep's
    // long stage (after an update of the program) writes settings of its own,
    // so they are read from the database again after it.
    std::optional<mdlMain::LoginSettingsRead> settingsRead;
    // If this read fails, the optional stays empty and loadSettings still runs.
    step([&] { settingsRead.emplace(); });
    // Has to precede applySettingsToMenus, the explorer's InitForm and the expired stock check,
    // which depend on the settings.
    step([&] { loadSettings(); });
    if (m_main)
        m_main->applySettingsToMenus();
    // Dropped only when upkeep is still to be done, since that may change settings this object has
    // already read.
    if (!mdlConnection::upkeepDoneAfterLogin())
        settingsRead.reset();
    step([&] { mdlConnection::runSchemaUpkeepAfterLogin(); });
    step([&] { schema::tellUpkeepNotice(g.gAdoConnection, g.gApp, g.gBlnAdmin); });
    // This command and the next are optional: hasCommand is asked first, so a program that has not
    // registered them simply goes on.
    step([&] {
        // What a year-end roll-over that was stopped left behind.
        if (hasCommand("RemoveStoppedRollOvers"))
            runCommand("RemoveStoppedRollOvers");
    });
    step([&] {
        if (hasCommand("PreloadPickers"))
            runCommand("PreloadPickers");
    });
    if (m_main) {
        step([&] {
            // The explorer lists depend on the administrator flag and on settings such as Estimate
            // and Order, so they are built only now that both are known.
            m_main->explorer()->InitForm();
            m_main->showExplorer();
        });
    }
    step([&] { mdlConnection::RunScheduledBackup(); });
    step([&] { mdlMain::InheritBillSettings(); });
    step([&] {
        if (!gSettings().gBlnExpiredOnStartup || !m_main || !hasWindow("frmSubWindowExpiry"))
            return;
        // Holds the working date for which the window was last opened, so it appears once per
        // working date and not at each login. The date is stored after openWindow; if that throws,
        // the next login tries again.
        const QDate shown = Dates::parse(ui::Registry::get(g.gApp, "Settings", "ShowDate", "12/12/2006"));
        if (shown == g.gAppDate)
            return;
        WindowRequest req;
        req.key = "ExpiredStockAtLogin";
        req.flag = true;  // run its search
        m_main->openWindow("frmSubWindowExpiry", req);
        ui::Registry::set(g.gApp, "Settings", "ShowDate", Dates::shortDate(g.gAppDate));
    });
    // Ends the shared read of the settings with the login, so later reads do not get values from
    // this moment. It does nothing when the reset above has already run.
    settingsRead.reset();
    // Measured before the password prompt, so the time the user takes to answer that is not
    // counted.
    m_lastStartMs = timer.elapsed();
    if (m_defaultPassword)
        askForNewPassword();
}

QDate LoginLogic::dateInsideYear(const QDate& date, const QDate& yearStart, const QDate& yearEnd)
{
    // std::clamp is undefined when the lower bound lies above the upper one, so a reversed year
    // returns the date unchanged, as does any invalid date. For the year 1 April 2003 to 31 March
    // 2004, 10 May 2004 becomes 31 March 2004 and 1 January 2004 stays.
    if (!date.isValid() || !yearStart.isValid() || !yearEnd.isValid() || yearEnd < yearStart)
        return date;
    return std::clamp(date, yearStart, yearEnd);
}

QString LoginLogic::workingDateMovedText(const QDate& from, const QDate& to, const QDate& yearStart,
                                         const QDate& yearEnd)
{
    return QStringLiteral("The working date %1 lies outside this company's financial year (%2 to %3). Work goes on "
                          "with the working date %4.")
        .arg(Dates::shortDate(from), Dates::shortDate(yearStart), Dates::shortDate(yearEnd), Dates::shortDate(to));
}

QString LoginLogic::defaultPasswordText()
{
    return QStringLiteral("You have logged in with the default password of ADMIN, which everyone can read in "
                          "the manual. Please choose a new password now.");
}

void LoginLogic::askForNewPassword()
{
    ui::msgBox(defaultPasswordText(), ui::Ok, ui::Icon::Warning);
    // The warning is shown in any case; only the window for the new password needs a main window
    // and a registered class.
    if (!m_main || !hasWindow("frmUserPasswordChange"))
        return;
    WindowRequest req;
    req.key = "ChangePassword";
    // The same text goes along as the caption of the request, so the reason is still at hand once
    // the message box is closed.
    req.caption = defaultPasswordText();
    m_main->openWindow("frmUserPasswordChange", req);
}

// ------------------------------------------------------------------ bill settings

namespace billsettings {

void replaceFileNames(const QString& folder, const QString& find, const QString& replace)
{
    // Copies files under a new name and keeps the originals, so the other company's files stay
    // usable. Letter case is ignored: with find "ABC01" and replace "ABC02", "abc01_Sales.txt" is
    // copied to "ABC02_Sales.txt". An empty find is refused because every name contains it.
    QDir dir(folder);
    if (!dir.exists() || find.isEmpty())
        return;
    // entryList returns a finished list, so copies made inside the loop are not visited.
    for (const QString& name : dir.entryList(QDir::Files)) {
        if (!name.contains(find, Qt::CaseInsensitive))
            continue;
        QString target = name;
        target.replace(find, replace, Qt::CaseInsensitive);
        const QString to = dir.filePath(target);
        // QFile::copy does not overwrite, so an existing target has to go first. The first copy
        // that fails ends the whole run with a message.
        QFile::remove(to);
        if (!QFile::copy(dir.filePath(name), to)) {
            ui::msgBox("Cannot copy " + name + " to " + target, ui::Ok, ui::Icon::Warning);
            return;
        }
    }
}

void renameSettingsKeys(const db::Database& c, const QString& oldDb, const QString& newDb)
{
    // Every key contains an empty text, so without this return the replacement would spoil all of
    // them.
    if (oldDb.isEmpty())
        return;
    QStringList done;
    for (const db::Row& r : c.rows("SELECT KeyName FROM tblSettings")) {
        const QString key = db::toText(r[0]);
        // A key that already holds the new name is left alone. This matters when the new name
        // contains the old one: from "ABC" to "ABC2", the key "ABC2Bill" would otherwise become
        // "ABC22Bill". Unlike the file names, keys are compared with letter case.
        if (key.contains(newDb) || !key.contains(oldDb) || done.contains(key))
            continue;
        // The UPDATE renames all rows with this key at once, so a key that the query returned
        // several times is handled only the first time.
        done << key;
        QString renamed = key;
        renamed.replace(oldDb, newDb);
        c.exec("UPDATE tblSettings SET KeyName = ? WHERE KeyName = ?", {renamed, key});
    }
}

void transferRegistrySettings(const QString& oldDb, const QString& newDb)
{
    // Works on tblSettings of the open company database. An error is shown here and not passed on
    // to InheritBillSettings.
    try {
        renameSettingsKeys(gLogin().gAdoConnection, oldDb, newDb);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
    }
}

} // namespace billsettings
} // namespace shell

namespace mdlMain {

void InheritBillSettings()
{
    const LoginState& g = gLogin();
    if (!g.gBlnServer)
        return;
    // The marker makes the transfer a one-time job for each company key; it is written at the end
    // of this method.
    if (ui::Registry::get(g.gApp, "Settings", "BILLSETTINGS") == "VNOK7MAY2009")
        return;
    try {
        const QString current = GetConnectionPart(g.gConnectionString);
        if (current.isEmpty())
            return;
        // Uses the startup connection that loadCompanies left open, or opens one for this call.
        db::Database startup = g.gStartupConnection.isOpen() ? g.gStartupConnection
                                                             : mdlConnection::OpenStartupDb();
        QString candidate;
        for (const db::Row& r : startup.rows(
                 "SELECT CompanyCode FROM tblCompany WHERE lower(substr(CompanyCode, 1, 3)) = lower(?) "
                 "ORDER BY length(CompanyCode) DESC",
                 {current.left(3)})) {
            // Each match overwrites the one before, and the rows come longest first, so the
            // shortest code other than the current one wins. For current "ABC2009" with "ABC2008"
            // and "ABC07" in the table, candidate ends as "ABC07".
            const QString code = db::toText(r[0]);
            if (code != current)
                candidate = code;
        }
        // Returns without the marker, so a related company added later is still found at a
        // following login.
        if (candidate.isEmpty())
            return;
        shell::billsettings::replaceFileNames(AppPaths::resourceFile("PrintSCH"), candidate, current);
        shell::billsettings::transferRegistrySettings(candidate, current);
        // Written last, so a database error thrown while the candidate is looked up leaves the
        // marker unset and the next login tries again.
        ui::Registry::set(g.gApp, "Settings", "BILLSETTINGS", "VNOK7MAY2009");
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace mdlMain
