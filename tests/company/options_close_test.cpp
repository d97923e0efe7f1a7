// The settings window's buttons: OK stores what was changed and closes; Cancel
// (and Esc) closes, asking first when a change would be lost.
#include "CompanyFixture.h"

#include "company/frmOptions.h"
#include "core/shell/ShellServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace company;

class OptionsCloseTest : public CompanyTest {
protected:
    QString stored(const QString& key)
    {
        return db::toText(db.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?", {key}));
    }
    // The window as the menu shows it.
    frmOptions* open()
    {
        auto* w = new frmOptions;
        w->show();
        return w;
    }
    bool gone(const QPointer<frmOptions>& w)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return w.isNull() || !w->isVisible();
    }
    void click(QWidget* w, const char* button) { QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton); }
};

TEST_P(OptionsCloseTest, OkStoresAndCloses)
{
    QPointer<frmOptions> w = open();
    w->findChild<QCheckBox*>("chkMfgDate")->click();
    auto* major = w->findChild<QLineEdit*>("txtMajor");
    major->clear();
    QTest::keyClicks(major, "Dirhams");
    click(w, "cmdOK");
    EXPECT_TRUE(gone(w));
    EXPECT_EQ(stored("MfgDate"), "1");
    EXPECT_EQ(stored("MAJORCURRENCY"), "Dirhams");
    EXPECT_TRUE(gSettings().gBlnMfgDate);   // in effect at once

    // Nothing changed: OK closes without storing or asking.
    const qint64 keys = count("tblAppSettings");
    prompts->clear();
    w = open();
    click(w, "cmdOK");
    EXPECT_TRUE(gone(w));
    EXPECT_EQ(count("tblAppSettings"), keys);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(OptionsCloseTest, OkThatCannotStoreKeepsTheWindow)
{
    // The administrators' alone: a clerk's OK stores nothing and keeps the window.
    gLogin().gBlnAdmin = false;
    QPointer<frmOptions> w = open();
    w->findChild<QCheckBox*>("chkOrder")->click();
    click(w, "cmdOK");
    EXPECT_FALSE(gone(w));
    EXPECT_EQ(prompts->last(), shell::adminOnlyText());
    EXPECT_NE(stored("Order"), "1");
    gLogin().gBlnAdmin = true;
    delete w;
}

TEST_P(OptionsCloseTest, CancelAsksOnlyWhenSomethingChanged)
{
    // Unchanged: Cancel and Esc close without a question.
    for (const bool esc : {false, true}) {
        QPointer<frmOptions> w = open();
        if (esc)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            click(w, "cmdCancel");
        EXPECT_TRUE(gone(w));
    }
    EXPECT_TRUE(prompts->texts().isEmpty());

    // Changed: No keeps the window and the change; Yes closes without storing.
    for (const bool esc : {false, true}) {
        SCOPED_TRACE(esc ? "Esc" : "Cancel");
        QPointer<frmOptions> w = open();
        w->findChild<QCheckBox*>("chkMfgDate")->click();
        prompts->expect(frmOptions::discardText(), ui::No);
        esc ? QTest::keyClick(w, Qt::Key_Escape) : click(w, "cmdCancel");
        ASSERT_FALSE(gone(w));
        EXPECT_TRUE(w->isChanged());
        prompts->expect(frmOptions::discardText(), ui::Yes);
        esc ? QTest::keyClick(w, Qt::Key_Escape) : click(w, "cmdCancel");
        EXPECT_TRUE(gone(w));
        EXPECT_NE(stored("MfgDate"), "1");
        prompts->verifyAllShown();
    }

    // Apply stores; Cancel afterwards has nothing to ask.
    QPointer<frmOptions> w = open();
    w->findChild<QCheckBox*>("chkMfgDate")->click();
    click(w, "cmdApply");
    EXPECT_EQ(stored("MfgDate"), "1");
    prompts->clear();
    click(w, "cmdCancel");
    EXPECT_TRUE(gone(w));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

VARNOK_DB_TEST(OptionsCloseTest);
