// Settings stores: company-wide and per-system settings, the settings cache and
// the small settings files.
#include "core/Globals.h"
#include "core/db/Dialect.h"
#include "core/db/StatementCounts.h"
#include "core/mdlMain.h"
#include "core/mdlSalesPrint.h"
#include "core/ui/Registry.h"
#include "support/DbTest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

using namespace mdlMain;

namespace {

// The schema makes these tables; this keeps the tests independent of the order
// in which the schema grows.
void ensureSettingsTables(const db::Database& d) {
    // The names in braces are not SQL: ddl() works on the text before it runs, so a plain exec of
    // this string would not do. IF NOT EXISTS leaves a table that is already there, with its rows,
    // as it is.
    d.exec(d.dialect().ddl("CREATE TABLE IF NOT EXISTS tblAppSettings (ID {IDENTITY}, "
                           "KeyName {TEXT}, ValueName {TEXT})"));
    // No unique key is declared on KeyName and SystemName, so the tests can insert the same key
    // for several systems with plain SQL.
    d.exec(d.dialect().ddl("CREATE TABLE IF NOT EXISTS tblSettings (ID {IDENTITY}, "
                           "KeyName {TEXT}, ValueName {TEXT}, SystemName {TEXT})"));
}

int count(const db::Database& d, const QString& sql, const db::Params& p = {}) {
    return int(db::toInt(d.scalar(sql, p)));
}

// Texts that must pass every routine unchanged and harmlessly.
const QStringList kAwkward = {
    "O'Brien's", "50%_off", R"(C:\Temp\new)", "Ü-₹ 100", "x'); drop table tblSettings; --",
    "\"quoted\"",
};

// Opened without the Text flag, so "\r\n" reaches the expectations unchanged and line ends are
// compared exactly.
QString readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// WriteOnly empties an existing file first. The QFile closes as the function returns, so the
// content is on disk before the routine under test opens it.
void writeFile(const QString& path, const QString& content) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content.toUtf8());
}

} // namespace

class SettingsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the next
        // line would use a database that was never set up.
        if (IsSkipped()) return;
        ensureSettingsTables(db);
    }
};

TEST_P(SettingsTest, AppSettingStoresAndReadsAwkwardKeysAndValues) {
    for (const QString& text : kAwkward) {
        SCOPED_TRACE(text.toStdString());
        // A write answers with an empty text. The read below passes a default that differs from
        // the stored value, so a lost row cannot look like a success.
        EXPECT_EQ(AppSetting("K " + text, true, "V " + text), "");
        EXPECT_EQ(AppSetting("K " + text, false, "default"), "V " + text);
    }
    // Writing again changes the one row; keys ignore letter case.
    AppSetting("NOKAMT", true, "2");
    // A second and a third spelling of the key follow: the write must find the row of the first
    // one, and the read must then give 3 and not its default 9.
    AppSetting("nokamt", true, "3");
    EXPECT_EQ(AppSetting("NokAmt", false, "9"), "3");
    EXPECT_EQ(count(db, "select count(*) from tblAppSettings where KeyName = ?", {"NOKAMT"}), 1);
    // One of the awkward texts carries a drop of this very table, so the table still being there
    // shows that keys and values were never run as SQL.
    EXPECT_TRUE(db.dialect().tableExists(db, "tblSettings"));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join("|").toStdString();
}

// An empty value, a NULL and a missing row all read as the default here. SystemSetting differs on
// two points: it keeps a stored empty value, and a read of a missing key stores the default.
TEST_P(SettingsTest, AppSettingReadGivesDefaultForMissingOrEmptyAndStoresNothing) {
    db.exec("insert into tblAppSettings (KeyName, ValueName) values ('EMPTY', '')");
    db.exec("insert into tblAppSettings (KeyName, ValueName) values ('NULLED', NULL)");
    EXPECT_EQ(AppSetting("EMPTY", false, "dflt"), "dflt");
    EXPECT_EQ(AppSetting("NULLED", false, "dflt"), "dflt");
    EXPECT_EQ(AppSetting("MISSING", false, "dflt"), "dflt");
    EXPECT_EQ(count(db, "select count(*) from tblAppSettings where KeyName = 'MISSING'"), 0);
}

// Several settings read together read as each read alone.
TEST_P(SettingsTest, AppSettingsReadManyAsAppSettingReadsEach) {
    db.exec("insert into tblAppSettings (KeyName, ValueName) values ('EMPTY', '')");
    db.exec("insert into tblAppSettings (KeyName, ValueName) values ('NULLED', NULL)");
    AppSetting("ORDER", true, "1");
    AppSetting("K " + kAwkward.at(4), true, "V " + kAwkward.at(4));
    // Order is asked for twice, in two spellings and with defaults 0 and x. Both places must give
    // the stored 1, so the answers follow the places in the list and a repeated key is not merged.
    const QList<QPair<QString, QString>> keys = {
        {"Order", "0"}, {"EMPTY", "e"}, {"NULLED", "n"}, {"MISSING", "m"}, {"K " + kAwkward.at(4), "a"}, {"order", "x"}};
    QStringList each;
    for (const auto& [key, def] : keys) each << AppSetting(key, false, def);
    // The single reads are pinned to literal values first; otherwise a mistake shared by both
    // routines would pass the comparison that follows.
    EXPECT_EQ(each, QStringList({"1", "e", "n", "m", "V " + kAwkward.at(4), "1"}));
    EXPECT_EQ(AppSettings(keys), each);

    // A missing table is made, as for one setting.
    db.dialect().dropTableIfExists(db, "tblAppSettings");
    EXPECT_EQ(AppSettings({{"ShowRates", "0"}, {"Order", "0"}}), QStringList({"0", "0"}));
    EXPECT_TRUE(db.dialect().tableExists(db, "tblAppSettings"));
}

TEST_P(SettingsTest, AppSettingMakesAMissingTableFromThisSystemsSettings) {
    db.dialect().dropTableIfExists(db, "tblAppSettings");
    // The row of another system comes first, with a different value. If the system name were
    // ignored, the new table could take 1 instead of 3.
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
            {"NOKAMT", "1", "OLDER"});
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
            {"NOKAMT", "3", "local"});   // the latest value of this system wins
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
            {"MAJORCURRENCY", "Dirham", "local"});
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, ?)",
            {"OTHERONLY", "x", "OTHER"});

    // This one read finds no table, makes it, fills it from the rows of system "local" and shows
    // the prompt checked below.
    EXPECT_EQ(AppSetting("NOKAMT", false, "2"), "3");
    EXPECT_EQ(prompts->texts(), QStringList{"Please Reset application Settings."});
    // The key was not asked for when the table was made, yet its value is there: all of this
    // system's keys are taken over in one go, and the second read causes no second prompt.
    EXPECT_EQ(AppSetting("MAJORCURRENCY", false, "Rupees"), "Dirham");
    EXPECT_EQ(AppSetting("OTHERONLY", false, "none"), "none");
    EXPECT_EQ(prompts->texts().size(), 1);

    // A write that finds the table missing is not lost either.
    db.dialect().dropTableIfExists(db, "tblAppSettings");
    prompts->clear();
    // The write has to make the table and then still store its own value. The read after it passes
    // an empty default, so "kept" can only come from the table.
    EXPECT_EQ(AppSetting("NEWKEY", true, "kept"), "");
    EXPECT_EQ(AppSetting("NEWKEY", false, ""), "kept");
}

TEST_P(SettingsTest, SettingsLeaveTheCallersTransactionUsable) {
    db.dialect().dropTableIfExists(db, "tblAppSettings");
    db.exec(db.dialect().ddl("CREATE TABLE tstTx (ID {ID})"));
    {
        // The settings calls sit between two inserts. A rollback inside them would lose row 1, and
        // a failed statement that spoiled the transaction would stop row 2 or the commit; the
        // count of 2 rules out both.
        db::Transaction t(db);
        db.exec("insert into tstTx (ID) values (1)");
        EXPECT_EQ(AppSetting("MISSING", false, "d"), "d");   // makes the table
        EXPECT_EQ(SystemSetting("PRINTER", false, "LPT1"), "LPT1");
        db.exec("insert into tstTx (ID) values (2)");
        t.commit();
    }
    EXPECT_EQ(count(db, "select count(*) from tstTx"), 2);
    // The read inside the transaction stored its default LPT1, and that row was committed along
    // with the two inserts, so the new default is ignored.
    EXPECT_EQ(SystemSetting("PRINTER", false, "other"), "LPT1");
}

TEST_P(SettingsTest, SystemSettingStoresTheDefaultOfAMissingKeyPerSystem) {
    // The first read stores 10 as it returns it, which is why the second read gives 10 and not 99.
    EXPECT_EQ(SystemSetting("LEFTMARGIN", false, "10"), "10");
    EXPECT_EQ(SystemSetting("LEFTMARGIN", false, "99"), "10");
    // From here the same key belongs to another system, whose name holds a quote and a backslash.
    // It starts with its own default 20 and is then set to 25, while "local" still reads 10 after
    // the switch back.
    gLogin().gSystemName = "O'Neil\\PC";
    EXPECT_EQ(SystemSetting("LEFTMARGIN", false, "20"), "20");
    EXPECT_EQ(SystemSetting("LEFTMARGIN", true, "25"), "");
    EXPECT_EQ(SystemSetting("LEFTMARGIN", false, "0"), "25");
    gLogin().gSystemName = "local";
    EXPECT_EQ(SystemSetting("LEFTMARGIN", false, "0"), "10");

    // A stored empty value is a value; a NULL one counts as missing.
    SystemSetting("BLANK", true, "");
    EXPECT_EQ(SystemSetting("BLANK", false, "d"), "");
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values ('NULLED', NULL, 'local')");
    EXPECT_EQ(SystemSetting("NULLED", false, "d"), "d");
    // The read before this one replaced the NULL by its default d, so the default e comes too
    // late.
    EXPECT_EQ(SystemSetting("NULLED", false, "e"), "d");

    for (const QString& text : kAwkward) {
        SystemSetting("K" + text, true, text);
        EXPECT_EQ(SystemSetting("K" + text, false, "?"), text);
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(SettingsTest, LoadSettingsFillsTheCacheWithDefaults) {
    bool menuShown = false;
    int hookCalls = 0;
    // The hook captures two local variables by reference, so it must be taken out again before
    // this test ends; a later LoadSettings would otherwise write to variables that are gone.
    setGstMenuHook([&](bool visible) { menuShown = visible; ++hookCalls; });
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values ('PRN', 'Epson', 'local')");
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values ('PRN2', 'HP', 'other')");

    LoadSettings();
    setGstMenuHook({});
    // A reference to the one global cache, not a copy, so it shows what LoadSettings has just
    // filled in.
    const SettingsCache& s = gSettings();
    EXPECT_FALSE(s.gBlnLoadOnStartup);
    EXPECT_TRUE(s.gBlnTaxEnabled);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(s.gAstPercent, 0);
    EXPECT_EQ(s.gQtyFormat, "#0.00");
    EXPECT_EQ(s.gAmtFormat, "#0.00");
    EXPECT_TRUE(s.gBlnAmountInWords);   // a new company: words in lakh and crore
    EXPECT_EQ(s.gMajorCurrency, "Rupees");
    EXPECT_EQ(s.gMinorCurrency, "Paise");
    EXPECT_FALSE(s.gBlnMfgDate);
    EXPECT_TRUE(s.gBlnExpiredOnStartup);
    EXPECT_EQ(s.gStateCode, 32);
    // With no GSTIN stored, both numbers hold the same digits as the default state code 32 and are
    // not left empty.
    EXPECT_EQ(s.gMyGstin, "32");
    EXPECT_EQ(s.gMyEcommerceGstin, "32");
    EXPECT_EQ(s.gItemNameLength, 43);
    // Only the rows of system "local" are copied to the registry, under the name of the company
    // database; the printer of "other" must not turn up there.
    EXPECT_EQ(ui::Registry::get(dbName, "Settings", "PRN"), "Epson");
    EXPECT_FALSE(ui::Registry::contains(dbName, "Settings", "PRN2"));
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(SettingsTest, LoadSettingsConvertsEachKey) {
    struct Case { const char* key; const char* value; std::function<bool()> check; };
    // The reference is bound once and the checks below capture it. The loop resets the cache by
    // assigning to the same object, so each check sees the values of its own round.
    const SettingsCache& s = gSettings();
    // Flags do not convert alike: 2 turns BLNLOADONSTARTUP on but leaves MfgDate and
    // BLNEDITSALERATE off. Numbers round to whole ones, so 2.6 gives three decimals, 2.5 gives two
    // and state code 29.6 becomes 30. Text after a leading number is ignored, as "1abc" shows.
    const std::vector<Case> cases = {
        {"NOKAMT", "3", [&] { return s.gAmtFormat == "#0.000"; }},
        {"NOKAMT", "2.6", [&] { return s.gAmtFormat == "#0.000"; }},
        {"NOKAMT", "2.5", [&] { return s.gAmtFormat == "#0.00"; }},   // half to even
        {"NOKAMT", "0", [&] { return s.gAmtFormat == "#0"; }},
        {"NOKQTY", "1", [&] { return s.gQtyFormat == "#0.0"; }},
        {"MfgDate", "2", [&] { return !s.gBlnMfgDate; }},
        {"MfgDate", "1", [&] { return s.gBlnMfgDate; }},
        {"BLNLOADONSTARTUP", "2", [&] { return s.gBlnLoadOnStartup; }},
        {"BLNTaxEnabled", "0", [&] { return !s.gBlnTaxEnabled; }},
        {"BLNEDITSALERATE", "2", [&] { return !s.gBlnEditSaleRate; }},
        {"BLNPRICELIST", "1", [&] { return s.gBlnPriceList; }},
        {"BLNArabCurrency", "1abc", [&] { return s.gBlnArabCurrency; }},
        {"EXPIREDONSTARTUP", "0", [&] { return !s.gBlnExpiredOnStartup; }},
        {"NOKINWORDS", "x", [&] { return !s.gBlnAmountInWords; }},
        {"NOKINWORDS", "0", [&] { return !s.gBlnAmountInWords; }},   // a stored choice is kept
        {"ASTPCent", "1.25", [&] { return s.gAstPercent == 1.25; }},
        {"INTIMPLEMENTINGSTATECODE", "29.6", [&] { return s.gStateCode == 30; }},
        {"INTITEMCHARLENGTH", "50", [&] { return s.gItemNameLength == 50; }},
        {"MAJORCURRENCY", "Dirham", [&] { return s.gMajorCurrency == "Dirham"; }},
        {"MYGSTIN", "32ABCDE1234F1Z5", [&] { return s.gMyGstin == "32ABCDE1234F1Z5"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Each round starts from a fresh cache, so a value left by the round before cannot satisfy
        // the check.
        gSettings() = SettingsCache{};
        AppSetting(c.key, true, c.value);
        LoadSettings();
        EXPECT_TRUE(c.check());
        // Several cases use the same key, and some expect the defaults of other settings to be in
        // force, so no row may stay for the next round.
        db.exec("delete from tblAppSettings");
    }
    EXPECT_TRUE(prompts->texts().isEmpty());
}

TEST_P(SettingsTest, LoadSettingsStopsAtANegativeDecimalCount) {
    // A marker that LoadSettings would overwrite with Dirham if it went on after the bad value.
    gSettings().gMajorCurrency = "before";
    AppSetting("NOKQTY", true, "3");
    AppSetting("NOKAMT", true, "-1");
    AppSetting("MAJORCURRENCY", true, "Dirham");
    // The test fixes the reading order: NOKQTY is taken over as three decimals, NOKAMT with -1
    // ends the load with a prompt, and MAJORCURRENCY comes after it and stays unread. Moving a key
    // in LoadSettings changes what survives such a stop.
    LoadSettings();
    EXPECT_EQ(gSettings().gQtyFormat, "#0.000");
    EXPECT_EQ(gSettings().gAmtFormat, "#0.00");          // kept
    EXPECT_EQ(gSettings().gMajorCurrency, "before");     // not read
    EXPECT_TRUE(prompts->wasShown("NOKAMT"));
}

TEST_P(SettingsTest, LoadSettingsTakesTheGstinSavedByTheCompanyWindow) {
    AppSetting("MYGSTIN", true, "32OLD");
    // The registry entry and the table row hold different numbers, so the result shows which
    // source wins. The e-commerce number has no entry in either and keeps its default.
    ui::Registry::set(dbName, "Settings", "MYGSTIN", "32NEWGSTIN");
    LoadSettings();
    EXPECT_EQ(gSettings().gMyGstin, "32NEWGSTIN");
    EXPECT_EQ(gSettings().gMyEcommerceGstin, "32");
}

// A thousand per-system keys are copied into the registry with one write of
// the file (the copy runs at every login).
TEST_P(SettingsTest, LoadSettingsCopiesManyKeysAtOnce) {
    {
        // One commit for all thousand rows keeps the preparation short; the timer starts only
        // after it.
        db::Transaction t(db);
        for (int i = 0; i < 1000; ++i)
            db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values (?, ?, 'local')",
                    {QStringLiteral("Key%1").arg(i), QStringLiteral("Value %1\nline").arg(i)});
        t.commit();
    }
    QElapsedTimer timer;
    timer.start();
    // Only this call is timed. The reads of the registry below lie outside the measurement.
    LoadSettings();
    const qint64 ms = timer.elapsed();
    // The first key, the last and two between. Each value contains a line break, which must come
    // back from the registry unchanged.
    for (int i : {0, 1, 517, 999})
        EXPECT_EQ(ui::Registry::get(dbName, "Settings", QStringLiteral("Key%1").arg(i)),
                  QStringLiteral("Value %1\nline").arg(i));
    // The exact number shows that no key was lost and that the line breaks in the values did not
    // produce extra keys.
    EXPECT_EQ(ui::Registry::keys(dbName, "Settings").size(), 1000);
    EXPECT_LT(ms, 1000) << "one write of the file, not one per key";
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// While a login's settings read lives, every read of the start of work comes
// from its one statement: this system's settings into the registry, single
// and several company-wide settings (a key in any case, a missing or empty one
// its default); a setting saved meanwhile is read back as saved; after it, a
// read goes to the database again and sees what another station stored.
TEST_P(SettingsTest, LoginSettingsAreReadInOneStatement) {
    // Rows for these keys may exist already; removing them keeps each key to the one row inserted
    // next.
    db.exec("delete from tblAppSettings where KeyName in ('Order', 'Estimate', 'NOKQTY')");
    db.exec("insert into tblAppSettings (KeyName, ValueName) values ('Order', '1'), ('Estimate', ''), "
            "('NOKQTY', '3')");
    db.exec("insert into tblSettings (KeyName, ValueName, SystemName) values ('PRINTER', 'LX-300', 'local'), "
            "('PRINTER', 'other', 'elsewhere')");
    // Sets the counters back so that the inserts above do not count towards the login read.
    db::resetStatementCounts(db);
    {
        // Building the object runs the one statement, and the object serves the reads until the
        // block ends. It needs a name: an unnamed temporary would be gone at the end of this line.
        const LoginSettingsRead read;
        EXPECT_EQ(db::statementCounts(db).executed, 1);
        db::resetStatementCounts(db);
        EXPECT_EQ(AppSetting("ORDER"), "1");
        EXPECT_EQ(AppSetting("Estimate", false, "0"), "0");
        EXPECT_EQ(AppSetting("NoSuchKey", false, "x"), "x");
        // Single and several settings share the same held rows: NOKQTY is stored as 3, NOKAMT is
        // missing and gives its default 2, and "order" finds the row written as Order.
        EXPECT_EQ(AppSettings({{"NOKQTY", "2"}, {"NOKAMT", "2"}, {"order", "0"}}),
                  QStringList({"3", "2", "1"}));
        LoadSettings();
        EXPECT_EQ(gSettings().gQtyFormat, "#0.000");
        EXPECT_EQ(ui::Registry::get(dbName, "Settings", "PRINTER"), "LX-300");
        // Covers all reads since the reset, including those of LoadSettings; one setting fetched
        // on its own would make this more than 0.
        EXPECT_EQ(db::statementCounts(db).total(), 0);

        // A write goes through to the table and also changes what later reads in this block see;
        // the next two lines check one side each.
        AppSetting("Order", true, "0");
        EXPECT_EQ(AppSetting("Order"), "0");
        EXPECT_EQ(count(db, "select count(*) from tblAppSettings where KeyName = 'Order' and ValueName = '0'"), 1);
    }
    // Plain SQL goes past AppSetting, as a change from another station would. The held value was
    // 3, so reading 7 shows that nothing of the held rows outlives the block.
    db.exec("update tblAppSettings set ValueName = '7' where KeyName = 'NOKQTY'");
    db::resetStatementCounts(db);
    EXPECT_EQ(AppSetting("NOKQTY"), "7");
    EXPECT_GT(db::statementCounts(db).total(), 0);
    EXPECT_TRUE(prompts->texts().isEmpty());
}

VARNOK_DB_TEST(SettingsTest);

// ------------------------------------------------------------------ files

class SettingsFileTest : public UiTest {
protected:
    QString path(const QString& name) const { return tmp->filePath(name); }
};

TEST_F(SettingsFileTest, KeyFileValueReadOfAMissingKeyAddsTheDefault) {
    const QString f = path("Appsettings.ini");
    QString v = "5";
    // The file does not exist yet: reading a missing key creates it with the default as its only
    // line, without a line break at the end.
    EXPECT_EQ(KeyFileValue(f, "SGSTLEDGERIDReceipt", v, false), "5");
    EXPECT_EQ(readFile(f), "SGSTLEDGERIDReceipt=5");
    v = "9";
    EXPECT_EQ(KeyFileValue(f, "SGSTLEDGERIDReceipt", v, false), "5");
    // The variable passed in as the default also receives the stored value, so 9 has been replaced
    // by 5.
    EXPECT_EQ(v, "5");

    v = "7";
    EXPECT_EQ(KeyFileValue(f, " CGSTLEDGERIDReceipt ", v, false), "7");
    // The leading blank of the key is dropped with the trimming of the line, but the blank before
    // "=" is written as given. The next read still finds the key because both sides are trimmed
    // before they are compared.
    EXPECT_EQ(readFile(f), "SGSTLEDGERIDReceipt=5\r\nCGSTLEDGERIDReceipt =7");
    // Keys compare trimmed, with letter case.
    v = "x";
    EXPECT_EQ(KeyFileValue(f, "CGSTLEDGERIDReceipt", v, false), "7");
    v = "lower";
    // The other spelling counts as a missing key, so it gets its own default instead of the stored
    // 7.
    EXPECT_EQ(KeyFileValue(f, "cgstledgeridreceipt", v, false), "lower");
}

TEST_F(SettingsFileTest, KeyFileValueWritesReplaceOrAppendAndNormalise) {
    const QString f = path("kv.ini");
    writeFile(f, "\r\n  A=1  \r\n\r\nB=2\r\n[ApplicationInfo]\r\n");
    EXPECT_EQ(KeyFileValue(f, "B", QString("3"), true), "");
    // One write tidies the whole file: blank lines go, "  A=1  " loses its outer blanks, and the
    // last line ends without a break. The section line has no "=" and is kept.
    EXPECT_EQ(readFile(f), "A=1\r\nB=3\r\n[ApplicationInfo]");
    // The whole text a=b is written, but a read stops at the second "=", so values containing that
    // sign do not come back complete.
    EXPECT_EQ(KeyFileValue(f, "C", QString("a=b"), true), "");
    QString v;
    EXPECT_EQ(KeyFileValue(f, "C", v, false), "a");   // only up to the next "="
    // These texts serve as key and value at once, which works because none of them contains "=". A
    // new entry in kAwkward with that sign would fail here, as the read above shows.
    for (const QString& text : kAwkward) {
        KeyFileValue(f, "K" + text, text, true);
        QString back = "?";
        EXPECT_EQ(KeyFileValue(f, "K" + text, back, false), text.trimmed());
    }
    // A blank key changes nothing.
    const QString before = readFile(f);
    EXPECT_EQ(KeyFileValue(f, "  ", QString("x"), true), "");
    EXPECT_EQ(readFile(f), before);
    // Writing into an empty file.
    writeFile(f, "  \r\n");
    // A file with nothing but blanks counts as empty: the new line comes first, with no line break
    // before it.
    KeyFileValue(f, "Z", QString("1"), true);
    EXPECT_EQ(readFile(f), "Z=1");
}

TEST_F(SettingsFileTest, KeyFileValueReportsAnUnwritableFile) {
    QString v = "d";
    // When the default cannot be stored, the answer is an empty text and not the default d, along
    // with a single warning.
    EXPECT_EQ(KeyFileValue(path("no/such/folder/x.ini"), "K", v, false), "");
    EXPECT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(prompts->shown().front().icon, ui::Icon::Warning);
}

TEST_F(SettingsFileTest, WriteIniFoldsLineBreaksAndKeepsOtherLines) {
    const QString f = path("Appsettings.ini");
    KeyFileValue(f, "SGSTLEDGERIDReceipt", QString("5"), true);
    WriteINI(f, "ApplicationInfo", "LastUser", "line one\r\nline two\nthree");
    // Each "\r" and each "\n" becomes one blank, which is why "\r\n" leaves two blanks after "one"
    // and the lone "\n" leaves one after "two". WriteINI ends the file with a line break, unlike
    // KeyFileValue.
    EXPECT_EQ(readFile(f), "SGSTLEDGERIDReceipt=5\r\n[ApplicationInfo]\r\n"
                           "LastUser=line one  line two three\r\n");
    WriteINI(f, "applicationinfo", "Version", "7.2");
    WriteINI(f, "ApplicationInfo", "LASTUSER", "Ü ₹");
    WriteINI(f, "Other", "K", "v");
    // Section and key are found in any letter case. LASTUSER replaces the line of LastUser in its
    // place and with the new spelling, Version joins the existing section, and the unknown section
    // Other goes to the end.
    EXPECT_EQ(readFile(f), "SGSTLEDGERIDReceipt=5\r\n[ApplicationInfo]\r\nLASTUSER=Ü ₹\r\n"
                           "Version=7.2\r\n[Other]\r\nK=v\r\n");
    QString v;
    // Keys written by KeyFileValue stand before the first section, and both routines can work on
    // the same file without losing each other's lines.
    EXPECT_EQ(KeyFileValue(f, "SGSTLEDGERIDReceipt", v, false), "5");
}

// A line break in a key or value never plants another key in the file.
TEST_F(SettingsFileTest, LineBreaksInKeysAndValuesAreFolded) {
    const QString f = path("Appsettings.ini");
    struct C { const char* key; const char* value; const char* line; };
    // The last column is the complete line expected in the file. For D the value is a lone "\r",
    // which becomes a blank and is then trimmed away, leaving "D=".
    const C cases[] = {
        {"A", "1\r\nADMIN=1", "A=1  ADMIN=1"},
        {"B", "x\ny", "B=x y"},
        {"C\nADMIN", "2", "C ADMIN=2"},
        {"D", "\r", "D="},
    };
    for (const C& c : cases) {
        KeyFileValue(f, c.key, QString::fromUtf8(c.value), true);
        // Compares whole lines, so a value broken over two lines would fail even though its pieces
        // are in the file.
        EXPECT_TRUE(readFile(f).split("\r\n").contains(c.line)) << c.key << ": " << readFile(f).toStdString();
    }
    QString v = "none";
    // Had ADMIN been planted by the first or third case, this would read 1 or 2 and not the
    // default.
    EXPECT_EQ(KeyFileValue(f, "ADMIN", v, false), "none");   // no planted key
    // A first write into a missing file folds too.
    const QString g = path("new.ini");
    KeyFileValue(g, "K", QString("a\nK2=b"), true);
    EXPECT_EQ(readFile(g), "K=a K2=b");

    WriteINI(f, "ApplicationInfo", "Path\nAdmin", "x\ny");
    // The line breaks around the expected text show that the folded entry stands on a line of its
    // own.
    EXPECT_TRUE(readFile(f).contains("\r\nPath Admin=x y\r\n")) << readFile(f).toStdString();
}

TEST_F(SettingsFileTest, ReadWriteTextFileReadsWritesAndAppends) {
    using mdlSalesPrint::ReadWriteTextFile;
    const QString f = path("dblog.txt");
    // A file that does not exist reads as an empty text, without an error.
    EXPECT_EQ(ReadWriteTextFile(f, true), "");
    EXPECT_EQ(ReadWriteTextFile(f, false, "first", true), "");   // appending creates
    EXPECT_EQ(ReadWriteTextFile(f, true), "first");
    ReadWriteTextFile(f, false, "second ₹", true);
    // The separator line is written only between entries: the first append, into a new file, had
    // none before it.
    EXPECT_EQ(ReadWriteTextFile(f, true),
              "first\r\n*======================================*\r\nsecond ₹");
    ReadWriteTextFile(f, false, "whole", false);
    EXPECT_EQ(ReadWriteTextFile(f, true), "whole");
    // A write that cannot be done also answers with an empty text, just as a successful one does,
    // so the result does not tell them apart.
    EXPECT_EQ(ReadWriteTextFile(path("no/dir/x.txt"), false, "x", false), "");
}
