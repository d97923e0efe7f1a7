// The settings window: what it shows for a fresh company, what Apply stores,
// the bulk item updates and the backup purge.
#include "CompanyFixture.h"

#include "company/AppOptions.h"
#include "company/frmOptions.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>

using namespace company;

class AppOptionsTest : public CompanyTest {
protected:
    // Reads the table directly, past the settings kept in memory. A key that was never stored
    // gives an empty text.
    QString stored(const QString& key)
    {
        return db::toText(db.scalar("SELECT ValueName FROM tblAppSettings WHERE KeyName = ?", {key}));
    }
    qint64 storedKeys() { return count("tblAppSettings"); }
};

TEST_P(AppOptionsTest, FreshCompanyShowsTheProgramsOwnValuesAndApplyChangesNothing)
{
    // Taken before the window exists, so keys written by merely opening it would be noticed too.
    const qint64 before = storedKeys();
    // The constructor already fills the controls, so no load call follows.
    QPointer<frmOptions> w = new frmOptions;
    auto cb = [&](const char* n) { return w->findChild<QComboBox*>(n); };
    auto ck = [&](const char* n) { return w->findChild<QCheckBox*>(n)->isChecked(); };
    EXPECT_EQ(cb("txtCurrencyFormat")->currentText(), "2");
    EXPECT_EQ(cb("txtQtyFormat")->currentText(), "2");
    EXPECT_EQ(cb("cboCurrencyFormat")->currentIndex(), 1);   // a new company: lakh and crore
    EXPECT_EQ(cb("CboState")->currentData().toInt(), 32);
    EXPECT_EQ(cb("cboBackupInterval")->currentText(), "<None>");
    EXPECT_TRUE(ck("chkLoadonStartup"));
    EXPECT_TRUE(ck("chkTaxForFree"));
    EXPECT_TRUE(ck("chkShowExpired"));
    EXPECT_TRUE(ck("chkAutoSrate"));
    EXPECT_FALSE(ck("chkArab"));
    EXPECT_EQ(w->findChild<QLineEdit*>("txtLeft")->text(), "0.05");

    ASSERT_TRUE(w->cmdApply_Click());
    // Values shown only because they are the defaults are not written: Apply stores differences,
    // and here there are none, so the log stays empty as well.
    EXPECT_EQ(storedKeys(), before);
    EXPECT_EQ(count("tbluserLogs"), 0);
    delete w;
}

TEST_P(AppOptionsTest, ApplyStoresWhatWasChangedInOneGo)
{
    // Both rows must be in place before the window is built, because it reads the settings in its
    // constructor.
    db.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('intBackupInterval', '7')");
    db.exec("INSERT INTO tblAppSettings (KeyName, ValueName) VALUES ('BLNArabCurrency', '1')");
    gLogin().gBlnServer = true;
    QPointer<frmOptions> w = new frmOptions;
    EXPECT_EQ(w->findChild<QComboBox*>("cboBackupInterval")->currentText(), "SevenDaysBlock");
    EXPECT_TRUE(w->findChild<QCheckBox*>("chkArab")->isChecked());   // the stored value is shown

    // A margin of one inch, Turbo loading off, amount decimals 3, an existing backup folder.
    w->findChild<QLineEdit*>("txtLeft")->setText("1");
    w->findChild<QCheckBox*>("chkLoadonStartup")->setChecked(false);
    w->findChild<QComboBox*>("txtCurrencyFormat")->setCurrentIndex(3);
    w->findChild<QLineEdit*>("txtbackupPath")->setText(tmp->path());
    ASSERT_TRUE(w->cmdApply_Click());
    // The margin is stored in another unit than the one typed: 1 becomes 1845, and the field shows
    // it again as 1.00.
    EXPECT_EQ(stored("INTREPORT_LEFT"), "1845");
    // The key works the other way round from the box: unticked is stored as 1.
    EXPECT_EQ(stored("BLNLOADONSTARTUP"), "1");
    EXPECT_EQ(stored("NOKAMT"), "3");
    EXPECT_EQ(stored("intBackupInterval"), "7");
    EXPECT_EQ(stored("INTREPORT_RIGHT"), "");   // untouched keys stay unstored
    EXPECT_EQ(w->findChild<QLineEdit*>("txtLeft")->text(), "1.00");
    // Apply also renews the settings in memory, so the new format holds without another login.
    EXPECT_EQ(gSettings().gAmtFormat, Numbers::decimalPattern(3));
    // Four changed values make one log entry, not one for each key.
    EXPECT_EQ(count("tbluserLogs", "Action LIKE 'Application settings changed%'"), 1);

    // Zero decimals are asked for; No keeps two.
    w->findChild<QComboBox*>("txtCurrencyFormat")->setCurrentIndex(0);
    prompts->expect("Are you sure to Set the currency format to Zero Decimals", ui::No);
    // Answering No does not cancel Apply. It succeeds and stores 2, not the 3 that was set before.
    ASSERT_TRUE(w->cmdApply_Click());
    prompts->verifyAllShown();
    EXPECT_EQ(stored("NOKAMT"), "2");

    // An interval with a missing folder is refused before anything is stored.
    w->findChild<QLineEdit*>("txtbackupPath")->setText(tmp->filePath("no such folder"));
    w->findChild<QLineEdit*>("txtLeft")->setText("2");
    EXPECT_FALSE(w->cmdApply_Click());
    EXPECT_EQ(prompts->last(), "Please choose a correct  backup path");
    // The margin of 2 was valid, yet it is not stored either, since one bad field stops the whole
    // Apply.
    EXPECT_EQ(stored("INTREPORT_LEFT"), "1845");

    // Without the right to change the settings nothing is stored.
    gLogin().gAccessLevel = QString(QChar(0x00DC)) + "Application Settings" + QChar(0x00DC) + QChar(0x00DC);
    // The valid folder is put back so that the missing right is the only reason left for the
    // refusal.
    w->findChild<QLineEdit*>("txtbackupPath")->setText(tmp->path());
    EXPECT_FALSE(w->cmdApply_Click());
    EXPECT_EQ(stored("INTREPORT_LEFT"), "1845");
    // The access string is global state and would restrict the steps that follow.
    gLogin().gAccessLevel.clear();
    delete w;
}

TEST_P(AppOptionsTest, BulkUpdatesAndTaxChangeAreCheckedAndLogged)
{
    addItem(1);
    addItem(2);
    // Both items start with the same rate and exclusive prices, so each update has to reach
    // exactly two.
    db.exec("UPDATE tblItemMaster SET GstPer = 5, RateInclusive = 0");
    QPointer<frmOptions> w = new frmOptions;
    prompts->expect("Are you sure you want to update all items to Inclusive of Tax", ui::Yes);
    w->bulkUpdate(0);
    EXPECT_EQ(count("tblItemMaster", "RateInclusive = 1"), 2);
    EXPECT_EQ(count("tbluserLogs", "Action = 'Change To Sales Inclusive: 2 items'"), 1);

    w->findChild<QLineEdit*>("txtGst")->setText("5");
    // txtGst selects the items by their present rate and txtVAT gives the new one: items at 5 go
    // to 12.
    w->findChild<QLineEdit*>("txtVAT")->setText("12");
    prompts->expect("Are you sure you want to update the itemtaxes", ui::Yes);
    w->cmdChange_Click();
    EXPECT_TRUE(prompts->last().startsWith("VAT Percentages updated for [2] Items "));
    EXPECT_EQ(count("tblItemMaster", "GstPer = 12"), 2);

    // Refused without the right: no question, nothing changed.
    gLogin().gAccessLevel = QString(QChar(0x00DC)) + "EDIT" + QChar(0x00DC) + QChar(0x00DC);
    w->bulkUpdate(1);
    EXPECT_EQ(prompts->last(), "User Permission denied for Updation.");
    // Index 1 is another of the bulk updates; both items keep the value that update 0 gave them.
    EXPECT_EQ(count("tblItemMaster", "RateInclusive = 1"), 2);
    gLogin().gAccessLevel.clear();
    delete w;
}

TEST_P(AppOptionsTest, PurgeKeepsEachCompanysNewestAndOtherFiles)
{
    QDir dir(tmp->filePath("bk"));
    ASSERT_TRUE(dir.mkpath("."));
    // SHOP keeps its file of 20250301 and loses that of 20250101. SHOP_2025 is a company of its
    // own, so its file of 20250101 stays and only that of 20240101 goes. Names without both date
    // and time, or with another ending, are not touched.
    const QStringList files = {"SHOP_20250101_100000.bak", "SHOP_20250301_100000.bak", "SHOP_2025_20250101_090000.bak",
                               "SHOP_2025_20240101_090000.bak", "notes.bak", "SHOP_20250101.bak", "photo.zip"};
    for (const QString& f : files) {
        QFile file(dir.filePath(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList gone = options::purgeBackups(dir.path());
    // Sorted so that the comparison does not depend on the order of deletion.
    gone.sort();
    EXPECT_EQ(gone, (QStringList{"SHOP_20250101_100000.bak", "SHOP_2025_20240101_090000.bak"}));
    // Seven files less the two purged leave five, which shows that the returned names were really
    // deleted.
    EXPECT_EQ(dir.entryList(QDir::Files).size(), files.size() - 2);
}

VARNOK_DB_TEST(AppOptionsTest);
