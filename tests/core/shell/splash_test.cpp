// Start-up: the version memory, the second-instance guard, the splash window.
#include "ShellFixture.h"

#include "core/shell/SingleInstance.h"
#include "core/shell/Startup.h"
#include "core/shell/VersionMemory.h"
#include "core/shell/frmSplash.h"
#include "core/ui/Registry.h"

#include <QTest>

using namespace shell;

// Checks what happens before the main window opens. frmSplash::initialise looks for another
// running instance and compares the running version with the remembered one; false from it means
// the program must end. The tests set the remembered version and the answers to the questions
// first, since initialise asks while it runs. The last test takes the same refusal through
// mdlMain::Main.
TEST(VersionMemory, ComparesTheVersionAsAWhole)
{
    struct Case {
        AppVersion running, remembered;
        bool downgrade;
    };
    // The first differing part decides: 3.0.0 after 2.9.0 is no downgrade though its minor part is
    // lower, and 2.9.9 after 3.0.0 is one though its minor part is higher.
    const Case cases[] = {
        {{3, 6, 2}, {3, 6, 5}, true},  {{3, 0, 0}, {2, 9, 0}, false}, {{3, 6, 1}, {3, 6, 1}, false},
        {{3, 6, 0}, {0, 0, 0}, false}, {{2, 9, 9}, {3, 0, 0}, true},  {{3, 7, 0}, {3, 6, 9}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VersionMemory::isDowngrade(c.running, c.remembered), c.downgrade)
            << c.running.text().toStdString() << " after " << c.remembered.text().toStdString();
}

class SplashTest : public UiTest {
protected:
    // Stores the three parts as separate values, which VersionMemory::remembered() puts together
    // again; call it before initialise.
    void remember(const char* major, const char* minor, const char* rev)
    {
        ui::Registry::set("VNokSTD", "Settings", "App.Major", major);
        ui::Registry::set("VNokSTD", "Settings", "App.Minor", minor);
        ui::Registry::set("VNokSTD", "Settings", "App.Revision", rev);
    }
};

TEST_F(SplashTest, OlderVersionAsksAndNoEndsTheProgram)
{
    remember("3", "6", "5");
    frmSplash s;
    prompts->expect("older than previous", ui::No);
    EXPECT_FALSE(s.initialise(nullptr, {3, 6, 2}));
    prompts->verifyAllShown();
    // After No the higher version stays remembered, so the next start of 3.6.2 would ask again.
    EXPECT_EQ(VersionMemory::remembered(), (AppVersion{3, 6, 5}));
}

TEST_F(SplashTest, OlderVersionYesIsRememberedAsADowngrade)
{
    remember("3", "6", "5");
    frmSplash s;
    prompts->expect("The file you are executing is older than previous. Are you sure you want to use an old version",
                    ui::Yes);
    EXPECT_TRUE(s.initialise(nullptr, {3, 6, 2}));
    EXPECT_EQ(prompts->last(), "Version 3.6.2 Downgraded");
    // Yes lowers the memory to 3.6.2, so that version then counts as the same one.
    EXPECT_EQ(VersionMemory::remembered(), (AppVersion{3, 6, 2}));
}

TEST_F(SplashTest, NewerMajorIsNoDowngrade)
{
    remember("2", "9", "0");
    frmSplash s;
    EXPECT_TRUE(s.initialise(nullptr, {3, 0, 0}));
    EXPECT_FALSE(prompts->wasShown("older than previous"));
    EXPECT_EQ(prompts->last(), "Version 3.0.0 Updated");
}

TEST_F(SplashTest, FirstRunSaysUpdatedAndSameVersionSaysNothing)
{
    {
        frmSplash s;
        EXPECT_TRUE(s.initialise(nullptr, {3, 6, 1}));
        EXPECT_EQ(prompts->texts(), QStringList{"Version 3.6.1 Updated"});
        EXPECT_EQ(s.versionText(), "Version 3.6.1");
    }
    // Drops the first run's message, so the empty list below speaks for the second run alone.
    prompts->clear();
    frmSplash s;
    EXPECT_TRUE(s.initialise(nullptr, {3, 6, 1}));
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_EQ(ui::Registry::get("VNokSTD", "Settings", "App.Revision"), "1");
}

TEST_F(SplashTest, ClosesOnItsTimerAClickOrAKey)
{
    frmSplash s;
    ASSERT_TRUE(s.initialise(nullptr, {3, 6, 1}));
    // Five seconds, in milliseconds; the key press below closes the window well before that.
    EXPECT_EQ(s.timer()->interval(), 5000);
    EXPECT_TRUE(s.timer()->isActive());
    s.show();
    QTest::keyClick(&s, Qt::Key_A);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.result(), QDialog::Accepted);
}

TEST_F(SplashTest, SecondInstanceAsksAndNoEndsIt)
{
    // Both objects share one name; the first must hold the lock and listen before the second looks
    // for it.
    SingleInstance first("varnok-test-instance");
    ASSERT_TRUE(first.tryLock());
    ASSERT_TRUE(first.listen());
    SingleInstance second("varnok-test-instance");
    frmSplash s;
    prompts->expect("An instance of Varnok is already running. Are you sure to continue anyway", ui::No);
    EXPECT_FALSE(s.initialise(&second, {3, 6, 0}));
    EXPECT_TRUE(second.otherRunning());
    prompts->verifyAllShown();
}

// Yes to the question goes on with the new program, as its words say.
TEST_F(SplashTest, SecondInstanceYesGoesOn)
{
    // A name of its own keeps this lock apart from the one in the test above.
    SingleInstance first("varnok-test-instance-yes");
    ASSERT_TRUE(first.tryLock());
    ASSERT_TRUE(first.listen());
    SingleInstance second("varnok-test-instance-yes");
    frmSplash s;
    prompts->expect("An instance of Varnok is already running. Are you sure to continue anyway", ui::Yes);
    EXPECT_TRUE(s.initialise(&second, {3, 6, 0}));
    prompts->verifyAllShown();
}

TEST_F(SplashTest, DowngradeNoEndsMainBeforeTheMainWindow)
{
    remember("3", "6", "5");   // the program itself is 3.6.0
    prompts->expect("older than previous", ui::No);
    // Refusing is a normal end, so the exit code is 0 and no main window has been made.
    EXPECT_EQ(mdlMain::Main(), 0);
    prompts->verifyAllShown();
    EXPECT_EQ(shell::mainWindow(), nullptr);
}
