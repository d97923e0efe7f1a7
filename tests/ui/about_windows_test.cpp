// The About window with its system-information window, and the support window.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/ui/AboutWindows.h"
#include "core/ui/Desktop.h"
#include "core/ui/Registry.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// Records what would be opened with the desktop.
struct OpenRecorder {
    QList<QUrl> opened;
    OpenRecorder()
    {
        // The handler holds a pointer to this recorder, so the recorder must stay in place while
        // links may be opened; the destructor puts an empty handler back before the list goes
        // away.
        ui::setOpenHandler([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    ~OpenRecorder() { ui::setOpenHandler({}); }
};

class AboutWindowsTest : public UiTest {};

TEST_F(AboutWindowsTest, AboutShowsTheCompany)
{
    // Set before the window is built, because the label is checked while the window has not been
    // shown yet.
    gLogin().gCompanyName = "SRI KRISHNA MEDICALS";
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), "About Varnok Inventory Control System");
    EXPECT_EQ(about.findChild<QLabel*>("lblLicencedto")->text(), "SRI KRISHNA MEDICALS");
    auto* ok = about.findChild<QPushButton*>("cmdOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(about.findChild<QPushButton*>("cmdSysInfo")->text(), "&System");
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::keyClick(&about, Qt::Key_Escape);   // OK is also the cancel button
    EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutWindowsTest, SupportWindowLinksAndTimer)
{
    // Must exist before the clicks below, so that they add to its list instead of reaching the
    // desktop.
    OpenRecorder rec;
    // Stores the address that the click on Image2 is expected to open.
    ui::Registry::set(AppPaths::programName(), "Support", frmSupport::kVideoTutorialsUrl,
                      "https://videos.example.org/varnok");
    frmSupport s;
    EXPECT_EQ(s.windowTitle(), "QEL Trandor Customer Support");
    auto* timer = s.findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 5000);
    // The timer is expected to run from construction on, before the window is shown.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(s.findChild<QLabel*>("lblSupportEmails")->text(), "support@example.com");

    s.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s));
    QTest::mouseClick(s.findChild<QLabel*>("Label12"), Qt::LeftButton);
    QTest::mouseClick(s.findChild<QLabel*>("Image2"), Qt::LeftButton);
    // An assertion, not an expectation: the test stops here when a click opened nothing, since
    // at(0) and at(1) need both entries. They stand in the order of the clicks.
    ASSERT_EQ(rec.opened.size(), 2);
    EXPECT_EQ(rec.opened.at(0), QUrl("https://example.com/remote-support"));
    EXPECT_EQ(rec.opened.at(1), QUrl("https://videos.example.org/varnok"));

    // The timer closes the window by itself.
    timer->start(20);
    // start(20) replaced the interval of 5000 ms, so exec() should return almost at once. Nothing
    // else here closes the window, and Accepted shows how the timer ends it.
    EXPECT_EQ(s.exec(), QDialog::Accepted);
}

class AboutDbTest : public DbTest {};

TEST_P(AboutDbTest, SystemButtonLogsAndShowsTheMachine)
{
    frmAbout about;
    QString details;
    // Arranged before the click, because the modal window runs its own event loop and the click
    // returns only after it closes. The helper looks every 5 ms, 201 times at most, so the window
    // has about a second to appear.
    uitest::onNextModal<frmSystemInfo>([&](frmSystemInfo* info) {
        // The text is copied out while the window is open; if it never appears, details stays
        // empty and the checks below fail.
        details = info->findChild<QPlainTextEdit*>("txtInfo")->toPlainText();
        info->accept();
    });
    QTest::mouseClick(about.findChild<QPushButton*>("cmdSysInfo"), Qt::LeftButton);
    EXPECT_TRUE(details.contains("Operating system:"));
    EXPECT_TRUE(details.contains("Company database:"));
    // Exactly one row is expected, so a click that logs nothing and one that logs twice both fail.
    EXPECT_EQ(db.scalar("select count(*) from tbluserLogs where Action = ? and LoginName = ?",
                        {"System information checked", "ADMIN"})
                  .toInt(),
              1);
}

// GoogleTest runs a TEST_P body only for a suite that has been instantiated with parameters.
VARNOK_DB_TEST(AboutDbTest);

} // namespace
