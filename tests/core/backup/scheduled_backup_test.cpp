// When the automatic backup is due, where it goes, and the Backup and Restore
// menu entries: which program starts with which arguments.

#include "support/DbDatesTest.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/backup/BackupProgram.h"
#include "core/mdlMain.h"
#include "core/shell/ShellServices.h"
#include "support/DbTest.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Checks the backup scheduling rule on its own, then the scheduled run and the two menu commands
// against a test database. The fixture swaps the launcher for one that records program, arguments
// and environment and reports success, so no backup program really runs. Settings and the shared
// login state decide each outcome, and the tests change one of them at a time before calling the
// code. Results are read from the recorded launches and from the prompts shown, both of which add
// up within a test unless cleared.
struct Launch {
    QString program;
    QStringList args;
    QProcessEnvironment env;
};

// Gives an empty string both when the option is absent and when it is the last argument with no
// value after it, so a comparison with a non-empty value fails in either case.
QString argAfter(const QStringList& args, const QString& opt) {
    const int i = args.indexOf(opt);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : QString();
}

} // namespace

// The day the interval is reached already counts: 10 January plus 3 days is 13 January, so the
// 12th is not due and the 13th is. The interval is judged before the date, since an unreadable
// date is due with 7 but not with -1.
TEST(BackupDue, IntervalAgainstBackupDate) {
    struct Case { int interval; const char* last; QDate appDate; bool due; };
    const Case cases[] = {
        {3, "10-Jan-2024", QDate(2024, 1, 12), false},
        {3, "10-Jan-2024", QDate(2024, 1, 13), true},
        {3, "10-Jan-2024", QDate(2024, 1, 20), true},
        {1, "13/01/2024", QDate(2024, 1, 13), false},
        {0, "10-Jan-2020", QDate(2024, 1, 13), false},
        {-3, "10-Jan-2020", QDate(2024, 1, 13), false},   // a negative interval is off too
        {-1, "not a date", QDate(2024, 1, 13), false},
        {-5, "20-Jan-2024", QDate(2024, 1, 13), false},
        {7, "12/12/2000", QDate(2024, 1, 13), true},   // the default date
        {7, "not a date", QDate(2024, 1, 13), true},   // unreadable counts as due
    };
    for (const Case& c : cases)
        EXPECT_EQ(backup::isBackupDue(c.interval, c.last, c.appDate), c.due) << c.interval << " " << c.last;
}

// Each test starts from a backup that is just due: server station, interval 3, last backup 10
// January, program date 13 January, and an existing backup folder.
class ScheduledBackupTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // lines below would go on without a prepared database.
        if (IsSkipped()) return;
        backup::setLauncher([this](const QString& program, const QStringList& args,
                                   const QProcessEnvironment& env, QString*) {
            launches.push_back({program, args, env});
            return true;
        });
        gLogin().gBlnServer = true;
        gLogin().gAppDate = QDate(2024, 1, 13);
        mdlMain::AppSetting("intBackupInterval", true, "3");
        mdlMain::AppSetting("BackupDate", true, "10-Jan-2024");
        folder = tmp->filePath("MyBackups");
        QDir().mkpath(folder);
        mdlMain::AppSetting("StrBackupString", true, folder);
    }
    void TearDown() override {
        // The recording launcher holds a pointer to this fixture, so it must be taken out before
        // the fixture is destroyed.
        backup::setLauncher({});
        DbTest::TearDown();
    }
    // Tests that expect a launch skip themselves when this is false.
    bool programBuilt() const { return QFileInfo(backup::backupProgramPath()).isFile(); }
    std::vector<Launch> launches;
    QString folder;
};

TEST_P(ScheduledBackupTest, DueOnlyWhenTheIntervalHasPassed) {
    if (!programBuilt()) GTEST_SKIP() << "varnokbackup is not built";
    gLogin().gAppDate = QDate(2024, 1, 12);
    mdlConnection::RunScheduledBackup();
    EXPECT_TRUE(launches.empty());

    gLogin().gAppDate = QDate(2024, 1, 13);
    mdlConnection::RunScheduledBackup();
    // An ASSERT, because launches[0] is read next and an empty list would be out of range.
    ASSERT_EQ(launches.size(), 1u);
    const QStringList& a = launches[0].args;
    EXPECT_EQ(launches[0].program, backup::backupProgramPath());
    EXPECT_EQ(argAfter(a, "--mode"), "auto");
    EXPECT_EQ(argAfter(a, "--folder"), folder);
    EXPECT_EQ(argAfter(a, "--database"), dbName);
    EXPECT_EQ(argAfter(a, "--server"), db.server().description());
    // Joined into one string so the word is found in option names and values alike.
    EXPECT_FALSE(a.join(' ').contains("password"));
    // The program reads its arguments back as they were meant.
    backup::ProgramRequest r;
    QString err;
    ASSERT_TRUE(backup::parseProgramArguments(a, &r, &err)) << err.toStdString();
    EXPECT_EQ(r.mode, backup::ProgramMode::Automatic);
    EXPECT_EQ(r.database, dbName);
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_P(ScheduledBackupTest, MissingFolderFallsBackThenIsReported) {
    if (!programBuilt()) GTEST_SKIP() << "varnokbackup is not built";
    mdlMain::AppSetting("StrBackupString", true, tmp->filePath("gone"));
    // The set folder was never created, so the default one must exist for the fallback to be
    // taken.
    QDir().mkpath(backup::defaultBackupFolder());
    mdlConnection::RunScheduledBackup();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(argAfter(launches[0].args, "--folder"), backup::defaultBackupFolder());

    QDir(backup::defaultBackupFolder()).removeRecursively();
    mdlConnection::RunScheduledBackup();
    // Still the one launch from the first run; with both folders missing the second adds a prompt
    // instead.
    EXPECT_EQ(launches.size(), 1u);
    ASSERT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(prompts->last(), "Backup folder not found");
    EXPECT_EQ(prompts->shown()[0].icon, ui::Icon::Information);
}

TEST_P(ScheduledBackupTest, NothingOnClientsWithoutIntervalOrOnTheReservedServer) {
    // The backup is due by date throughout, so only the condition changed here can hold it back.
    gLogin().gBlnServer = false;
    mdlConnection::RunScheduledBackup();
    gLogin().gBlnServer = true;
    gLogin().gServerName = "nobackup";
    mdlConnection::RunScheduledBackup();
    // Puts an ordinary server name back, leaving the interval as the only reason not to start.
    gLogin().gServerName = "local";
    for (const char* interval : {"0", "-3", "-1"}) {
        mdlMain::AppSetting("intBackupInterval", true, interval);
        mdlConnection::RunScheduledBackup();
    }
    EXPECT_TRUE(launches.empty());
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_P(ScheduledBackupTest, BackupMenuStartsTheProgramOnTheServerOnly) {
    if (!programBuilt()) GTEST_SKIP() << "varnokbackup is not built";
    // The inner folder makes sqlBk non-empty, so its absence after the click shows that the whole
    // tree was removed.
    QDir().mkpath(QDir(AppPaths::dataFolder()).filePath("sqlBk/old"));
    gLogin().gBlnServer = false;
    backup::mnurunbackupZ_Click();
    EXPECT_TRUE(launches.empty());
    EXPECT_EQ(prompts->last(), "Unable to backup from Client System");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Critical);

    gLogin().gBlnServer = true;
    backup::mnurunbackupZ_Click();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(argAfter(launches[0].args, "--mode"), "1");
    EXPECT_EQ(argAfter(launches[0].args, "--database"), dbName);
    EXPECT_FALSE(QFileInfo::exists(QDir(AppPaths::dataFolder()).filePath("sqlBk")));

    // A group denied the command is stopped by the rights check.
    gLogin().gAccessLevel = QString::fromUtf8("ÜBACKUP DATABASEÜ");
    // Drops the earlier client refusal, so the prompt found below comes from this click.
    prompts->clear();
    backup::mnurunbackupZ_Click();
    EXPECT_EQ(launches.size(), 1u);
    EXPECT_TRUE(prompts->wasShown("User Permission denied for all Activities."));
}

TEST_P(ScheduledBackupTest, RestoreMenuAsksThenStartsTheProgramAndEnds) {
    if (!programBuilt()) GTEST_SKIP() << "varnokbackup is not built";
    const QString question = "Restore operation requires to close the application in Server and all client "
                             "systems. Click Yes after closing client systems";
    // Only a user of the ADMIN group restores, whichever menu offered the command.
    gLogin().gBlnAdmin = false;
    // The return value tells whether the application is to end: false on a refusal or a No, true
    // once the restore program has been started.
    EXPECT_FALSE(backup::mnucompactZ_Click());
    EXPECT_EQ(prompts->last(), shell::adminOnlyText());
    EXPECT_TRUE(launches.empty());
    prompts->clear();

    gLogin().gBlnAdmin = true;
    // Queues the answer for the next question, so it has to come before the click.
    prompts->expect(question, ui::No);
    EXPECT_FALSE(backup::mnucompactZ_Click());
    EXPECT_TRUE(launches.empty());

    gLogin().gBlnServer = false;   // restoring works from a client too
    prompts->expect(question, ui::Yes);
    EXPECT_TRUE(backup::mnucompactZ_Click());
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(argAfter(launches[0].args, "--mode"), "0");
    EXPECT_EQ(prompts->shown().back().buttons, int(ui::YesNo));
    prompts->verifyAllShown();
}

VARNOK_DB_TEST_DATES(ScheduledBackupTest);
