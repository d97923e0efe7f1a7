#include "core/provision/Provision.h"

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/mdlMain.h"
#include "core/provision/frmInitialize.h"
#include "core/schema/Schema.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTime>
#include <memory>

namespace provision {

namespace {

// A step of the first run failed; the text is shown to the user.
struct StepError {
    QString text;
};

// Makes a database under a temporary name and puts it in place only once it
// is complete, so that a failure never leaves a half-made database behind.
void buildDatabase(const db::DatabaseServer& server, const QString& name,
                   const std::function<void(const db::Database&)>& fill) {
    const QString tmp = "vkprov_" + name.left(40);
    server.drop(tmp);
    server.create(tmp);
    try {
        {
            db::Database d = server.open(tmp);
            {
                db::Transaction t(d);
                fill(d);
                t.commit();
            }
            d.close();
        }
        server.replace(name, tmp);
    } catch (...) {
        try {
            server.drop(tmp);
        } catch (...) {
        }
        throw;
    }
}

void insertDemoRow(const db::Database& startup) {
    startup.exec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, "
                 "ApplicationID, ACTIVE) VALUES (?, ?, ?, ?, ?, ?)",
                 {kDemoCompanyId, kDemoDb, kDemoDb, QStringLiteral("Varnok36"), kApplicationId,
                  QStringLiteral("1")});
}

bool demoRowListed(const db::Database& startup) {
    return startup.scalar("SELECT COUNT(*) FROM tblCompany WHERE CompanyID = ?", {kDemoCompanyId})
               .toInt() > 0;
}

} // namespace

QString firstRunLogFile() { return AppPaths::resourceFile("dblog.txt"); }

bool isProvisioned() { return QFileInfo::exists(firstRunLogFile()); }

QStringList workingFolders() {
    // The data folder stands where the original kept its data root; the
    // database engine's own folders become folders beside the databases.
    const QDir data(AppPaths::dataFolder());
    return {data.filePath("Mssql7"),  data.filePath("Mssql7/NokTemp"), data.filePath("Mssql7/Data"),
            data.absolutePath(),      data.filePath("NokTemp"),        data.filePath("Data")};
}

QString serverDataFolder(const QString& serverName) {
    QString safe;
    for (const QChar c : serverName) {
        if (c == '\\') continue;
        safe += (c.isLetterOrNumber() || c == '_' || c == '-' || c == '.') ? c : QChar('_');
    }
    if (safe.isEmpty()) safe = QStringLiteral("local");
    return QDir(AppPaths::dataFolder()).filePath("Data/" + safe);
}

void SetStartupDB(const db::Database& startup) {
    try {
        db::Transaction t(startup);   // a savepoint when the caller holds a transaction
        schema::buildStartupSchema(startup);
        t.commit();
    } catch (const db::DbError&) {
        // An existing table or index is simply kept.
    }
    try {
        if (demoRowListed(startup)) return;
        startup.tryExec("DELETE FROM tblCompany WHERE CompanyID = ? OR CompanyCode = ?",
                        {kDemoCompanyId, kDemoDb});
        startup.tryExec("INSERT INTO tblCompany (CompanyID, CompanyCode, CompanyName, Application, "
                        "ApplicationID, ACTIVE) VALUES (?, ?, ?, ?, ?, ?)",
                        {kDemoCompanyId, kDemoDb, kDemoDb, QStringLiteral("Varnok36"),
                         kApplicationId, QStringLiteral("1")});
    } catch (const db::DbError&) {
    }
}

void AddApplicationField(const db::Database& startup) {
    if (!gLogin().gBlnServer) return;
    // Temporary databases of an interrupted restore or copy are removed here,
    // at the next login on the server, through the startup connection.
    try {
        if (startup.isOpen()) db::DatabaseServer(startup.server()).removeLeftovers(startup);
    } catch (const db::DbError&) {
    }
    try {
        if (!demoRowListed(startup)) {
            try {
                insertDemoRow(startup);
            } catch (const db::DbError&) {
                // A company already holds the demo's code or name: keep it.
            }
        }
    } catch (const db::DbError&) {
    }
    // The company list's later columns: the list's columns read once, and
    // once this process has seen them all on this server's list, not again.
    static QSet<QString> complete;
    const QString list = startup.server().description() + QLatin1Char('\n') + startup.name();
    if (!complete.contains(list)) {
        const db::Dialect& d = startup.dialect();
        try {
            QSet<QString> have;
            for (const QString& c : d.columns(startup, "tblCompany")) have.insert(c.toLower());
            static const std::pair<const char*, const char*> later[] = {
                {"FyStartDate", "{DATE}"}, {"FyEndDate", "{DATE}"}, {"ACTIVE", "{TEXT}"}, {"Application", "{TEXT}"}};
            for (const auto& [column, type] : later)
                if (!have.contains(QString::fromLatin1(column).toLower()))
                    startup.exec(QString(startup.engine() == db::Engine::PostgreSQL
                                             ? "ALTER TABLE tblCompany ADD COLUMN IF NOT EXISTS "
                                             : "ALTER TABLE tblCompany ADD COLUMN ") +
                                 QString::fromLatin1(column) + " " + d.ddl(QString::fromLatin1(type)));
            complete.insert(list);
        } catch (const db::DbError&) {
        }
    }
    // A company neither active nor inactive is listed as active.
    startup.tryExec("UPDATE tblCompany SET ACTIVE = ? WHERE ACTIVE IS NULL OR ACTIVE NOT IN (?, ?)",
                    {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("0")});
}

bool FirstRun(const db::DatabaseServer& server, const ProgressFn& progress, const DatabaseNames& names) {
    auto show = [&](int value, const QString& text) {
        if (progress) progress(value, text);
    };
    // Runs one step: an error about something that already exists is passed
    // over, any other ends the first run.
    auto step = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (const db::DbError& e) {
            if (!e.text().contains("already exists", Qt::CaseInsensitive)) throw StepError{e.text()};
        } catch (const StepError&) {
            throw;
        } catch (const std::exception& e) {
            const QString text = QString::fromLocal8Bit(e.what());
            if (!text.contains("already exists", Qt::CaseInsensitive)) throw StepError{text};
        }
    };

    for (const QString& n : {names.startup, names.model, names.demo}) {
        if (!db::isValidCompanyCode(n)) {
            ui::msgBox(db::companyCodeError(n), ui::Ok, ui::Icon::Critical);
            return false;
        }
    }

    try {
        // Is the startup database there? When the question fails it counts as
        // present, so that nothing is made over it.
        bool startupMissing = false;
        try {
            startupMissing = !server.exists(names.startup);
        } catch (const db::DbError&) {
            startupMissing = false;
        }

        step([&] { ui::Registry::set("aNOK2011", "Settings", "SQLServerName", gLogin().gServerName); });

        show(0, "Varnak is setting up components for its first run.....");
        show(20, "Varnak is setting up components for its first run.....");

        step([&] {
            for (const QString& f : workingFolders()) {
                if (!QDir().mkpath(f)) throw StepError{QStringLiteral("Cannot create the folder %1.")
                                                           .arg(QDir::toNativeSeparators(f))};
            }
        });
        show(30, "Varnak is setting up components for its first run.....");
        show(40, "Varnak is setting up components for its first run.....");
        show(50, "Varnak is Initializing Database.....");

        step([&] {
            const QString f = serverDataFolder(gLogin().gServerName);
            if (!QDir().mkpath(f))
                throw StepError{QStringLiteral("Cannot create the folder %1.").arg(QDir::toNativeSeparators(f))};
        });

        if (startupMissing) {
            step([&] {
                buildDatabase(server, names.startup, [](const db::Database& d) { SetStartupDB(d); });
            });
        }
        show(55, "Varnak is Initializing Startup Database.....");

        // The demo company is made once; its data is never replaced.
        step([&] {
            if (server.exists(names.demo)) return;
            buildDatabase(server, names.demo, [](const db::Database& d) {
                schema::buildCompanySchema(d);
                FillDemoCompany(d);
            });
        });
        show(75, "Varnak is Initializing Templates Database.....");

        // The model holds only the layout and seed rows: rebuilt from the code.
        step([&] {
            buildDatabase(server, names.model, [](const db::Database& d) { schema::buildCompanySchema(d); });
        });
        show(95, "Varnak is Completed Initializing Database.....");
        show(95, "Varnok is Completed Initializing Database.....");
        show(95, "Get ready to run Varnak for first time");

        step([&] {
            const QString log = firstRunLogFile();
            if (QFileInfo::exists(log)) return;
            QFile f(log);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
                throw StepError{QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(log), f.errorString())};
            const QString line = "Varnok DATABASE LOADED SUCCESSFULLY on" + Dates::shortDate(QDate::currentDate()) +
                                 " at " + QTime::currentTime().toString("HH:mm:ss") +
                                 " on system : " + mdlMain::GetSystemName();
            f.write(line.toLocal8Bit());
            f.close();
            if (f.error() != QFileDevice::NoError)
                throw StepError{QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(log), f.errorString())};
        });
        show(100, "Get ready to run Varnak for first time");
        show(100, "Varnok is Creating Setuplog.....");
        return true;
    } catch (const StepError& e) {
        ui::msgBox(e.text, ui::Ok, ui::Icon::Critical);
        return false;
    }
}

bool FirstRunWithWindow(const db::DatabaseServer& server, const DatabaseNames& names) {
    auto window = std::make_unique<frmInitialize>();
    window->show();
    const bool ok = FirstRun(
        server, [&](int value, const QString& text) { window->setStep(value, text); }, names);
    window->close();
    return ok;
}

} // namespace provision
