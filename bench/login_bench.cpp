// From the login's OK to the main window ready (user check with the company
// connection and the upkeep's short part, settings, explorer shown; the login
// window shown and its events handled first, as while the user types) on the demo
// company of a first run (LoginToMainWindow) and on the generated wholesaler
// year (LoginGeneratedYear; _floor: what a login needs at its least, see
// BM_LoginGeneratedYearFloor). SQLite always; PostgreSQL too when VARNOK_TEST_PG
// (or VARNOK_BENCH_PG) names a server.
#include "BenchSupport.h"

#include "core/AppPaths.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/db/DatabaseServer.h"
#include "core/db/StatementCounts.h"
#include "core/mdlSalesPrint.h"
#include "core/provision/Provision.h"
#include "core/shell/ExplorerLists.h"
#include "core/shell/MainWindow.h"
#include "core/shell/PasswordHash.h"
#include "core/shell/SavedPassword.h"
#include "core/shell/frmLogin.h"
#include "core/shell/Startup.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "app/ProgramWindows.h"
#include "stock/frmSubWindowExpiry.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QFile>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QAbstractTableModel>
#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

class QuietPrompter : public ui::Prompter {
public:
    int ask(const ui::PromptRequest& r) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return (r.buttons & ui::Ok) ? ui::Ok : ui::No;
    }
    QString input(const QString&, const QString&, const QString& d, bool* ok) override
    {
        if (ok)
            *ok = false;
        return d;
    }
};

QString pgDescription()
{
    QString d = qEnvironmentVariable("VARNOK_BENCH_PG");
    if (d.isEmpty())
        d = qEnvironmentVariable("VARNOK_TEST_PG");
    return d;
}

// A provisioned server install (startup, model and demo databases) in a
// temporary data folder, on SQLite or on the PostgreSQL server.
struct Install {
    std::unique_ptr<QTemporaryDir> tmp;
    db::ServerConfig server;
    provision::DatabaseNames names;

    explicit Install(db::Engine e)
    {
        tmp = std::make_unique<QTemporaryDir>();
        AppPaths::setDataFolder(tmp->path());
        ui::Registry::setRoot(tmp->filePath("registry"));
        resetGlobals();
        gLogin().gTitle = "Varnok v7.2";
        if (e == db::Engine::SQLite) {
            server = db::ServerConfig::sqlite(tmp->filePath("Data"));
        } else {
            server = db::ServerConfig::fromDescription(pgDescription());
            const QString pid = QString::number(QCoreApplication::applicationPid());
            names.startup = "vkb_startup_" + pid;
            names.model = "vkb_model_" + pid;
            names.demo = "vkb_demo_" + pid;
            const db::DatabaseServer s(server);
            for (const QString& n : {names.startup, names.model, names.demo})
                s.drop(n);
        }
        mdlConnection::databaseNames() = names;
        const QString setting = server.description();
        mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("Network.ini"), false, "SERVER");
        mdlSalesPrint::ReadWriteTextFile(AppPaths::resourceFile("ServerName.ini"), false, setting);
        gLogin().gServerName = setting;
        if (!provision::FirstRun(db::DatabaseServer(server), {}, names))
            throw std::runtime_error("first run failed");
        if (!server.isSqlite()) {
            // The company list names the demo company by its usual code; here it has its own.
            db::Database s = db::Database::open(server, names.startup);
            s.exec("UPDATE tblCompany SET CompanyCode = ? WHERE CompanyID = ?", {names.demo, provision::kDemoCompanyId});
            s.close();
        }
    }
    ~Install()
    {
        resetGlobals();
        if (!server.isSqlite()) {
            const db::DatabaseServer s(server);
            for (const QString& n : {names.startup, names.model, names.demo}) {
                try {
                    s.drop(n);
                } catch (...) {
                }
            }
        }
        mdlConnection::databaseNames() = provision::DatabaseNames{};
        AppPaths::setDataFolder({});
        ui::Registry::setRoot({});
    }
};

// The connections other benchmarks left in the program's globals (their
// generated databases, shared for the whole run) are set aside while the
// logins run and put back after: the install and the login close whatever
// the globals hold when they start and end, which must be the login's own.
class SetAsideConnections {
public:
    SetAsideConnections()
        : m_company(std::exchange(gLogin().gAdoConnection, db::Database())),
          m_startup(std::exchange(gLogin().gStartupConnection, db::Database()))
    {
    }
    ~SetAsideConnections()
    {
        gLogin().gAdoConnection = m_company;
        gLogin().gStartupConnection = m_startup;
    }
    SetAsideConnections(const SetAsideConnections&) = delete;
    SetAsideConnections& operator=(const SetAsideConnections&) = delete;

private:
    db::Database m_company, m_startup;
};

// Logs in as ADMIN from the login window over and over (the first login, which
// runs the upkeep's long stage once, is not timed). `generated`: the company
// opened is the generated year of the engine instead of the demo company.
void runLogins(benchmark::State& state, db::Engine engine, bool generated)
{
    QuietPrompter prompter;
    ui::setPrompter(&prompter);
    shell::SavedPassword::setEnabled(false);
    frmMDIMain::setEndProgramHandler([](int) {});
    const SetAsideConnections setAside;
    QString companyDb, genFile;
    QDateTime started;
    if (generated) {
        const bench::OpenedDb* o = bench::openedDatabase(state, engine);
        if (!o) return;
        companyDb = o->db.name();
        genFile = o->db.qdb().databaseName();
        started = QDateTime::currentDateTime().addSecs(-1);
    }
    {
        Install install(engine);
        if (generated) {
            // The demo company's entry names the generated year; on SQLite its
            // file is linked into the install's data folder.
            if (install.server.isSqlite())
                QFile::link(genFile, db::DatabaseServer(install.server).sqliteFile(companyDb));
            db::Database s = db::Database::open(install.server, install.names.startup);
            s.exec("UPDATE tblCompany SET CompanyCode = ? WHERE CompanyID = ?", {companyDb, provision::kDemoCompanyId});
            s.close();
        }
        frmMDIMain main(nullptr, QDate(2024, 1, 21));
        main.show();
        // The first login runs the upkeep's long stage once (marker then set).
        {
            frmLogin* l = main.showLogin();
            l->txtUserName()->setEditText("ADMIN");
            l->txtPassword()->setText("quort");
            if (!l->cmdOK_Click()) state.SkipWithError("the first login failed");
            QApplication::processEvents();
        }
        double startMs = 0, opened = 0;
        for (auto _ : state) {
            frmLogin* l = main.showLogin();
            l->txtUserName()->setEditText("ADMIN");
            l->txtPassword()->setText("quort");
            QApplication::processEvents();
            QElapsedTimer t;
            const qint64 before = db::connectionsOpened();
            t.start();
            const bool ok = l->cmdOK_Click();
            opened += double(db::connectionsOpened() - before);
            startMs += l->logic().lastStartMs();
            QApplication::processEvents();
            state.SetIterationTime(t.nsecsElapsed() / 1e9);
            if (!ok) {
                state.SkipWithError("login failed");
                break;
            }
        }
        // Of the whole: the start of work after the user check (settings, upkeep, explorer).
        state.counters["startWork_ms"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
        // New connections (server sessions) opened from OK to the main window.
        state.counters["connections"] = benchmark::Counter(opened, benchmark::Counter::kAvgIterations);
        if (generated)
            gLogin().gAdoConnection.exec("DELETE FROM tbluserLogs WHERE Timeof >= ?", {started});
        gLogin().gAdoConnection.close();
        gLogin().gStartupConnection.close();
    }
    frmMDIMain::setEndProgramHandler({});
    ui::setPrompter(nullptr);
}

void BM_LoginToMainWindow(benchmark::State& state)
{
    const auto engine = state.range(0) == 0 ? db::Engine::SQLite : db::Engine::PostgreSQL;
    if (engine == db::Engine::PostgreSQL && pgDescription().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_TEST_PG)");
        return;
    }
    runLogins(state, engine, false);
}

// The same into the generated wholesaler year.
void BM_LoginGeneratedYear(benchmark::State& state, db::Engine engine)
{
    if (engine == db::Engine::PostgreSQL && pgDescription().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_TEST_PG)");
        return;
    }
    runLogins(state, engine, true);
}

// The floor of LoginGeneratedYear: what a login needs at its least, on a
// connection to the generated year already open (the login's is opened while
// the user types): the user's row with the group's rights and the password
// checked against its hash, the log row written, the company record and both
// settings tables read (this system's and the company-wide, in one
// statement), each statement prepared once for all the logins; then a plain
// list of the explorer's categories shown and painted.
void BM_LoginGeneratedYearFloor(benchmark::State& state, db::Engine engine)
{
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const db::Database& db = o->db;
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    const QString system = QStringLiteral("varnok_bench");
    QListWidget explorer;
    explorer.resize(240, 600);
    explorer.show();
    QApplication::processEvents();
    for (auto _ : state) {
        explorer.clear();
        explorer.repaint();
        QElapsedTimer t;
        t.start();
        const auto user = db.rows("SELECT u.Pwd, u.Status, g.GroupName, g.AccessLevel, u.UserName FROM tblUserMaster u "
                                  "JOIN tblUserGroupMaster g ON g.ID = u.GroupID WHERE u.UserName = ? "
                                  "ORDER BY u.UserID LIMIT 1",
                                  {QStringLiteral("ADMIN")});
        if (user.empty() || !PasswordHash::verify(db::toText(user.front()[0]), "quort")) {
            state.SkipWithError("the floor's user check failed");
            break;
        }
        const QTime now = QTime::currentTime();
        db.exec("INSERT INTO tbluserLogs (LoginName, DateOf, Timeof, Action) VALUES (?, ?, ?, ?)",
                {QStringLiteral("ADMIN"), QDate::currentDate(),
                 QDateTime(QDate(1900, 1, 1), QTime(now.hour(), now.minute(), now.second())),
                 QStringLiteral("Successfull user login")});
        const auto company = db.rows("SELECT * FROM tblCompanyMaster LIMIT 1");
        const auto settings = db.rows("SELECT 0, KeyName, ValueName FROM tblSettings WHERE SystemName = ? AND ValueName "
                                      "IS NOT NULL UNION ALL SELECT 1, KeyName, ValueName FROM tblAppSettings",
                                      {system});
        explorer.addItems(shell::ExplorerLists::build({true, false, false, false}).categories);
        explorer.repaint();
        QApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        benchmark::DoNotOptimize(company);
        benchmark::DoNotOptimize(settings);
    }
    db.exec("DELETE FROM tbluserLogs WHERE Timeof >= ?", {started});
}

// ------------------------------------------------------------------ the first login of a process

// A user of the administrators' group with a password of its own: a shop's
// day starts so (ADMIN's default password would lead on to its change).
// Added to the generated year for the first-login rows, removed after them.
const QString kDeskUser = QStringLiteral("DESKBENCH");
const QString kDeskPassword = QStringLiteral("first-login");
const QString kDeskCompany = QStringLiteral("Varnok Bench Medical Distributors");

// The arguments of the step in its own process.
struct FirstLoginArgs {
    bool floor = false;
    bool alert = false;             // the expired-stock list is due (the floor reads and shows it)
    QString folder;                 // the install's data folder
    provision::DatabaseNames names;
    QString companyDb;
    QDate workingDate;

    QStringList toList() const
    {
        return {floor ? "floor" : "login", folder, names.startup, names.model, names.demo, companyDb,
                workingDate.toString(Qt::ISODate), alert ? "alert" : "-"};
    }
    static FirstLoginArgs fromList(const QStringList& a)
    {
        FirstLoginArgs f;
        if (a.size() < 8) return f;
        f.floor = a[0] == "floor";
        f.folder = a[1];
        f.names.startup = a[2];
        f.names.model = a[3];
        f.names.demo = a[4];
        f.companyDb = a[5];
        f.workingDate = QDate::fromString(a[6], Qt::ISODate);
        f.alert = a[7] == "alert";
        return f;
    }
};

// The program's login in a process of its own, on the workstation the parent
// set up: the main window and the login window shown, the user's name and
// password typed (the company's connection opened meanwhile), then OK timed
// to the main window ready, and when the expired-stock list is due, on to
// that list filled and painted. The line "<ns> <startWork ms> <connections>
// <list ms> <fill ms>": list ms from OK to the list shown, fill ms the time
// the window's thread spent putting the rows into the list and painting it
// (0 when no list was due).
QString firstLoginOfProcess(const FirstLoginArgs& a)
{
    static QuietPrompter prompter;
    ui::setPrompter(&prompter);
    shell::SavedPassword::setEnabled(false);
    frmMDIMain::setEndProgramHandler([](int) {});
    mdlMain::SetDateFormat();
    gLogin().gTitle = "Varnok";
    app::registerProgramWindows();
    QElapsedTimer t;
    qint64 ns = 0, startMs = 0, opened = 0;
    double listMs = 0, fillMs = 0;
    bool ok = false;
    {
        frmMDIMain main(nullptr, a.workingDate);
        main.showMaximized();
        frmLogin* l = main.showLogin();
        QApplication::processEvents();
        l->txtUserName()->setEditText(kDeskUser);
        l->txtPassword()->setText(kDeskPassword);
        l->dtpAppDate()->setDate(a.workingDate);
        QApplication::processEvents();
        const qint64 before = db::connectionsOpened();
        t.start();
        ok = l->cmdOK_Click();
        if (ok) startMs = l->logic().lastStartMs();
        QApplication::processEvents();
        ns = t.nsecsElapsed();
        opened = db::connectionsOpened() - before;
        if (ok && a.alert) {
            // The list read beside: the main window's events go on until it is filled.
            const QPointer<stock::frmSubWindowExpiry> w =
                qobject_cast<stock::frmSubWindowExpiry*>(main.findChildWindow("frmSubWindowExpiry"));
            while (w && w->loading()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (w && !w->rows().empty()) {
                QElapsedTimer paint;
                paint.start();
                w->lsvGlobalList->repaint();
                QApplication::processEvents();
                listMs = double(t.nsecsElapsed()) / 1e6;
                fillMs = w->lastFillMs() + double(paint.nsecsElapsed()) / 1e6;
            } else {
                ok = false;   // the list was due and did not come
            }
        }
        main.hide();
        gLogin().gAdoConnection.close();
        gLogin().gStartupConnection.close();
    }
    frmMDIMain::setEndProgramHandler({});
    ui::setPrompter(nullptr);
    if (!ok) return {};
    return QString("%1 %2 %3 %4 %5").arg(ns).arg(startMs).arg(opened).arg(listMs).arg(fillMs);
}

// Rows read shown as they are.
class RowsModel : public QAbstractTableModel {
public:
    explicit RowsModel(std::vector<db::Row> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex& = {}) const override { return int(m_rows.size()); }
    int columnCount(const QModelIndex& = {}) const override
    {
        return m_rows.empty() ? 0 : int(m_rows.front().values.size());
    }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole) return {};
        return db::toText(m_rows[size_t(i.row())][i.column()]);
    }

private:
    std::vector<db::Row> m_rows;
};

// Its floor in a process of its own: a plain main window shown and the
// company's connection opened with the login's reads run once (as a login
// does while the user types); then timed: the user's row with the group's
// rights and the password checked against its hash, the log row written, the
// company record and both settings tables read in one statement, a plain
// list of the explorer's categories made, shown and painted, and when the
// expired-stock list is due, its rows (the batches of the working date's
// month with stock) read by one plain statement and shown in a plain table
// over them. The line "<ns> <list ms> <fill ms>": the list shown at the end
// (list ms: the whole), fill ms the table's own part (made, shown, painted).
QString firstLoginFloor(const FirstLoginArgs& a)
{
    AppPaths::setDataFolder(a.folder);
    const db::ServerConfig server = db::ServerConfig::fromDescription(shell::LoginLogic::readServerName());
    const QString userCheck = "SELECT u.Pwd, u.Status, g.GroupName, g.AccessLevel, u.UserName FROM tblUserMaster u "
                              "JOIN tblUserGroupMaster g ON g.ID = u.GroupID WHERE u.UserName = ? "
                              "ORDER BY u.UserID LIMIT 1";
    const QString settingsRead = "SELECT 0, KeyName, ValueName FROM tblSettings WHERE SystemName = ? AND ValueName "
                                 "IS NOT NULL UNION ALL SELECT 1, KeyName, ValueName FROM tblAppSettings";
    const QString system = server.description();
    QMainWindow window;
    window.setCentralWidget(new QLineEdit);
    window.showMaximized();
    QApplication::processEvents();
    qint64 ns = 0;
    double fillMs = 0;
    bool ok = false;
    {
        db::Database db = db::Database::open(server, a.companyDb);
        db.rows(userCheck, {QString()});
        db.rows("SELECT * FROM tblCompanyMaster LIMIT 1");
        db.rows(settingsRead, {system});
        QElapsedTimer t;
        t.start();
        const auto user = db.rows(userCheck, {kDeskUser});
        ok = !user.empty() && PasswordHash::verify(db::toText(user.front()[0]), kDeskPassword);
        const QTime now = QTime::currentTime();
        db.exec("INSERT INTO tbluserLogs (LoginName, DateOf, Timeof, Action) VALUES (?, ?, ?, ?)",
                {kDeskUser, a.workingDate, QDateTime(QDate(1900, 1, 1), QTime(now.hour(), now.minute(), now.second())),
                 QStringLiteral("Successfull user login")});
        const auto company = db.rows("SELECT * FROM tblCompanyMaster LIMIT 1");
        const auto settings = db.rows(settingsRead, {system});
        auto* explorer = new QListWidget(&window);
        explorer->resize(240, 600);
        explorer->addItems(shell::ExplorerLists::build({true, false, false, false}).categories);
        explorer->show();
        explorer->repaint();
        std::unique_ptr<RowsModel> expired;
        std::unique_ptr<QTableView> list;
        if (a.alert) {
            // The batches of the working date's month with stock, read by one
            // plain statement and shown in a plain table.
            expired = std::make_unique<RowsModel>(db.rows(
                "WITH sh AS MATERIALIZED (SELECT s.StockId, s.ItemID, s.Prate, s.PTR, s.SRate, s.Mrp, s.Batch, "
                "s.Expiry, (SELECT SUM(h.QtyIN - h.QtyOut) FROM tblStockHistory h WHERE h.ItemID = s.ItemID AND "
                "h.Batch = s.Batch AND h.blnNonSaleable = 0) AS QOH FROM tblStock s WHERE s.Expiry BETWEEN ? AND ?) "
                "SELECT i.ItemCode, i.ItemName, c.Category, i.Unit, sh.Prate, sh.PTR, sh.SRate, sh.Mrp, sh.QOH, "
                "sh.Batch, sh.Expiry, i.Rack, m.MnfCode, i.RateInclusive, i.Conversion FROM sh JOIN tblItemMaster i "
                "ON i.ItemID = sh.ItemID LEFT JOIN tblCategories c ON c.CategoryID = i.CategoryID LEFT JOIN "
                "tblManufacturers m ON m.MnfID = i.MnfID WHERE i.ActiveStatus = 1 AND sh.QOH > 0 ORDER BY "
                "i.ItemCode, sh.Expiry, sh.Batch, sh.StockId",
                {a.workingDate.addMonths(-1), a.workingDate}));
            QElapsedTimer fill;
            fill.start();
            list = std::make_unique<QTableView>(&window);
            list->setModel(expired.get());
            list->resize(1000, 560);
            list->show();
            list->repaint();
            QApplication::processEvents();
            fillMs = double(fill.nsecsElapsed()) / 1e6;
        }
        QApplication::processEvents();
        ns = t.nsecsElapsed();
        list.reset();
        benchmark::DoNotOptimize(company);
        benchmark::DoNotOptimize(settings);
        db.close();
    }
    if (!ok) return {};
    return QString("%1 %2 %3").arg(ns).arg(a.alert ? double(ns) / 1e6 : 0.0).arg(fillMs);
}

const bool firstLoginStep = bench::registerChildStep("FirstLogin", [](const QStringList& list) -> QString {
    const FirstLoginArgs a = FirstLoginArgs::fromList(list);
    if (a.folder.isEmpty()) return {};
    if (a.floor) return firstLoginFloor(a);
    AppPaths::setDataFolder(a.folder);
    ui::Registry::setRoot(QDir(a.folder).filePath("registry"));
    mdlConnection::databaseNames() = a.names;
    return firstLoginOfProcess(a);
});

// The day's first login on a workstation: each run starts the benchmark
// program again, which logs in once, from OK to the main window ready, on an
// install whose registry a first login (not timed) filled with what the
// workstation keeps, the upkeep's marker among it. `floor`: its floor, in
// the same way (firstLoginFloor).
void BM_FirstLoginOfProcess(benchmark::State& state, db::Engine engine, bool floor, bool alertDue)
{
    if (engine == db::Engine::PostgreSQL && pgDescription().isEmpty()) {
        state.SkipWithError("no PostgreSQL server (VARNOK_TEST_PG)");
        return;
    }
    const bench::OpenedDb* o = bench::openedDatabase(state, engine);
    if (!o) return;
    const SetAsideConnections setAside;
    const db::Database& year = o->db;
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    // The desk's user, in the administrators' group.
    year.exec("DELETE FROM tblUserMaster WHERE UserName = ?", {kDeskUser});
    year.exec("INSERT INTO tblUserMaster (UserName, UserID, Pwd, GroupID, Status) SELECT ?, COALESCE(MAX(u.UserID), 0) "
              "+ 1, ?, (SELECT MIN(ID) FROM tblUserGroupMaster WHERE GroupName = 'ADMIN'), 1 FROM tblUserMaster u",
              {kDeskUser, PasswordHash::make(kDeskPassword)});
    // The shop's own record, which the generated year lacks (without it the
    // login opens the new company's window), for the generated year's dates.
    const bool addCompany = year.scalar("SELECT COUNT(*) FROM tblCompanyMaster").toInt() == 0;
    if (addCompany)
        year.exec("INSERT INTO tblCompanyMaster (CompanyId, CompanyName, Address, City, StateOrProvince, PostalCode, "
                  "Country, PhoneNumber, Type, CompanyCode, FyStartDate, FyEndDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                  "?, ?, ?, ?)",
                  {provision::kDemoCompanyId, kDeskCompany, QStringLiteral("12 Market Road"), QStringLiteral("Kochi"),
                   QStringLiteral("Kerala"), QStringLiteral("682011"), QStringLiteral("India"),
                   QStringLiteral("0484 2345678"), QStringLiteral("Wholesale"), year.name(), o->sizes.yearStart,
                   o->sizes.yearEnd()});
    double startMs = 0, opened = 0, listMs = 0, fillMs = 0;
    {
        Install install(engine);
        if (install.server.isSqlite())
            QFile::link(year.qdb().databaseName(), db::DatabaseServer(install.server).sqliteFile(year.name()));
        {
            db::Database s = db::Database::open(install.server, install.names.startup);
            s.exec("UPDATE tblCompany SET CompanyCode = ? WHERE CompanyID = ?", {year.name(), provision::kDemoCompanyId});
            s.close();
        }
        FirstLoginArgs a;
        a.floor = false;
        a.folder = AppPaths::dataFolder();
        a.names = install.names;
        a.companyDb = year.name();
        a.workingDate = o->sizes.yearEnd();
        // The workstation's first login ever: the upkeep's long stage, the marker set.
        if (bench::runInChild("FirstLogin", a.toList()).isEmpty())
            state.SkipWithError("the workstation's first login failed");
        a.floor = floor;
        a.alert = alertDue;
        for (auto _ : state) {
            // The expired-stock list was last shown the day before (the day's
            // first login shows it), or already on the working date.
            ui::Registry::set(year.name(), "Settings", "ShowDate",
                              Dates::shortDate(alertDue ? a.workingDate.addDays(-1) : a.workingDate));
            const QStringList out = bench::runInChild("FirstLogin", a.toList()).split(u' ');
            if (out.first().isEmpty()) {
                state.SkipWithError("the login's own process failed");
                break;
            }
            state.SetIterationTime(out[0].toDouble() / 1e9);
            if (floor && out.size() >= 3) {
                listMs += out[1].toDouble();
                fillMs += out[2].toDouble();
            } else if (!floor && out.size() >= 5) {
                startMs += out[1].toDouble();
                opened += out[2].toDouble();
                listMs += out[3].toDouble();
                fillMs += out[4].toDouble();
            }
        }
    }
    year.exec("DELETE FROM tbluserLogs WHERE Timeof >= ?", {started});
    year.exec("DELETE FROM tblUserMaster WHERE UserName = ?", {kDeskUser});
    if (addCompany)
        year.exec("DELETE FROM tblCompanyMaster WHERE CompanyName = ?", {kDeskCompany});
    if (!floor) {
        state.counters["startWork_ms"] = benchmark::Counter(startMs, benchmark::Counter::kAvgIterations);
        state.counters["connections"] = benchmark::Counter(opened, benchmark::Counter::kAvgIterations);
    }
    if (alertDue) {
        // From OK to the expired-stock list shown, and the part of it the
        // window's thread spent filling and painting the list.
        state.counters["list_ms"] = benchmark::Counter(listMs, benchmark::Counter::kAvgIterations);
        state.counters["fill_ms"] = benchmark::Counter(fillMs, benchmark::Counter::kAvgIterations);
    }
}

void BM_PasswordVerify(benchmark::State& state)
{
    const QString stored = PasswordHash::make("quort");
    for (auto _ : state)
        benchmark::DoNotOptimize(PasswordHash::verify(stored, "quort"));
}

} // namespace

BENCHMARK(BM_PasswordVerify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoginToMainWindow)
    ->ArgName("pg")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(BM_LoginGeneratedYear, SQLite, db::Engine::SQLite)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_LoginGeneratedYearFloor, SQLite_floor, db::Engine::SQLite)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_LoginGeneratedYear, PostgreSQL, db::Engine::PostgreSQL)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_LoginGeneratedYearFloor, PostgreSQL_floor, db::Engine::PostgreSQL)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
// The day's first login (_expired: with the expired-stock list of the
// working date's month, which the day's first login shows), and the same
// login of a process once the list was shown that day.
#define FIRST_LOGIN(name, engine, floor, alert)                                                   \
    BENCHMARK_CAPTURE(BM_FirstLoginOfProcess, name, engine, floor, alert)                         \
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
FIRST_LOGIN(SQLite, db::Engine::SQLite, false, false)
FIRST_LOGIN(SQLite_floor, db::Engine::SQLite, true, false)
FIRST_LOGIN(SQLite_expired, db::Engine::SQLite, false, true)
FIRST_LOGIN(SQLite_expired_floor, db::Engine::SQLite, true, true)
FIRST_LOGIN(PostgreSQL, db::Engine::PostgreSQL, false, false)
FIRST_LOGIN(PostgreSQL_floor, db::Engine::PostgreSQL, true, false)
FIRST_LOGIN(PostgreSQL_expired, db::Engine::PostgreSQL, false, true)
FIRST_LOGIN(PostgreSQL_expired_floor, db::Engine::PostgreSQL, true, true)
