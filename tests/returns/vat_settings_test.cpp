// The VAT return's settings schemes: sixteen keys per scheme and workstation,
// saved all or none, loaded with this workstation's rows winning.
#include "VatFixture.h"

#include "core/db/Dialect.h"
#include "returns/VatSettings.h"

using namespace returns::vat;

// Checks how the VAT form's boxes and tax amounts are kept as rows of tblVATSettings, told apart
// by scheme, key and workstation. A Form10 goes in through saveScheme and comes back into another
// one through FillSchemeValues. The helpers here query the table directly, so what was stored is
// checked apart from the loading code. DESK1 and DESK2 play two workstations sharing one database.
class VatSettingsTest : public VatTest {
protected:
    // Counts rows, not distinct keys, so a second save that added rows instead of replacing them
    // would show as 32.
    int rowCount(const QString& scheme, const QString& system)
    {
        return int(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVATSettings WHERE SchemeName = ? AND SystemName = ?",
                                       {scheme, system})));
    }
    QString stored(const QString& scheme, const QString& key, const QString& system = "DESK1")
    {
        return db::toText(db.scalar(
            "SELECT ValueName FROM tblVATSettings WHERE SchemeName = ? AND KeyName = ? AND SystemName = ?",
            {scheme, key, system}));
    }
    // The values are picked for their edge cases: an apostrophe and a line break in the address, a
    // box that has no key, an amount with a comma and a trailing letter, and one with a trailing
    // zero.
    static Form10 filled()
    {
        Form10 f;
        f.boxes["txtDealerAdd"] = "St. Mary's Road\nKochi";
        f.boxes["txtDealerName"] = "MEDI HALL";
        f.boxes["txtCSTNo"] = "NOT SAVED";
        f.tax.setText(kExcessCredit, 1, "1,250.50x");
        f.tax.setText(kReverseTax, 1, "12.50");
        return f;
    }
};

TEST_P(VatSettingsTest, TableIsMadeOnlyWhenMissing)
{
    // The row goes in first, so finding it afterwards proves the existing table was not made anew.
    db.exec("INSERT INTO tblVATSettings (SchemeName, KeyName, ValueName, SystemName) VALUES ('S', 'K', 'V', 'D')");
    CreateVATSettingsTable(db);   // present: left as it is
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVATSettings")), 1);
    db.dialect().dropTableIfExists(db, "tblVATSettings");
    CreateVATSettingsTable(db);
    // Lower-cased so that the check fixes the column names and their order but not their letter
    // case.
    EXPECT_EQ(db.dialect().columns(db, "tblVATSettings").join(',').toLower(), "schemename,keyname,valuename,systemname");
}

TEST_P(VatSettingsTest, SaveTwiceKeepsSixteenRowsAndLoadsBack)
{
    Form10 f = filled();
    saveScheme(db, "<DEFAULT>", f, "DESK1");
    f.boxes["txtDealerName"] = "MEDI HALL NEW";
    f.tax.setText(kCapitalGoods, 1, "");
    saveScheme(db, "<DEFAULT>", f, "DESK1");
    EXPECT_EQ(rowCount("<DEFAULT>", "DESK1"), 16);
    EXPECT_EQ(stored("<DEFAULT>", "VAT_NAME"), "MEDI HALL NEW");
    EXPECT_EQ(stored("<DEFAULT>", "VAT_TAX_CREDIT"), "1");   // the leading number of "1,250.50x"
    // An emptied amount is stored as 0, while an emptied text box, such as txtYear below, is
    // stored empty.
    EXPECT_EQ(stored("<DEFAULT>", "VAT_CAPITAL_GOODS"), "0");
    // The amount is stored as a number's text, so "12.50" loses its trailing zero.
    EXPECT_EQ(stored("<DEFAULT>", "VAT_REVERSE_TAX"), "12.5");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVATSettings WHERE KeyName = 'VAT_CST'")), 0);

    Form10 loaded;
    // The presets show what loading overwrites: txtCSTNo has no key and must survive, while
    // txtYear has a stored empty value and must be cleared.
    loaded.boxes["txtCSTNo"] = "FROM COMPANY";
    loaded.boxes["txtYear"] = "KEPT";
    loaded.boxes["txtHelpline"] = "OLD";
    FillSchemeValues(db, "<DEFAULT>", "DESK1", loaded);
    EXPECT_EQ(loaded.boxes.value("txtDealerAdd"), "St. Mary's Road\nKochi");
    EXPECT_EQ(loaded.boxes.value("txtDealerName"), "MEDI HALL NEW");
    EXPECT_EQ(loaded.boxes.value("txtCSTNo"), "FROM COMPANY");
    EXPECT_EQ(loaded.boxes.value("txtYear"), "");   // saved empty
    EXPECT_EQ(loaded.tax.text(kCapitalGoods, 1), "0");
    EXPECT_EQ(loaded.tax.text(kReverseTax, 1), "12.5");

    // A scheme never saved loads nothing.
    Form10 untouched;
    untouched.boxes["txtDealerName"] = "AS IT WAS";
    FillSchemeValues(db, "OTHER", "DESK1", untouched);
    EXPECT_EQ(untouched.boxes.value("txtDealerName"), "AS IT WAS");
    // Sixteen rows carry this scheme name, yet it is listed once.
    EXPECT_EQ(schemeNames(db), QStringList{"<DEFAULT>"});
}

TEST_P(VatSettingsTest, ThisWorkstationsRowsWin)
{
    Form10 mine = filled(), theirs = filled();
    theirs.boxes["txtDealerName"] = "FROM DESK2";
    theirs.boxes["txtBranchDetail"] = "ONLY ON DESK2";
    // SHOP is saved on both workstations and BRANCH on DESK2 alone, which gives one scheme with
    // competing rows and one that DESK1 can only take from elsewhere.
    saveScheme(db, "SHOP", mine, "DESK1");
    saveScheme(db, "SHOP", theirs, "DESK2");
    saveScheme(db, "BRANCH", theirs, "DESK2");
    EXPECT_EQ(rowCount("SHOP", "DESK1"), 16);
    EXPECT_EQ(rowCount("SHOP", "DESK2"), 16);

    for (const auto& [system, name] : {std::pair{"DESK1", "MEDI HALL"}, {"DESK2", "FROM DESK2"}}) {
        Form10 f;
        FillSchemeValues(db, "SHOP", system, f);
        EXPECT_EQ(f.boxes.value("txtDealerName"), name) << system;
    }
    // A scheme saved only elsewhere is still loaded.
    Form10 f;
    FillSchemeValues(db, "BRANCH", "DESK1", f);
    EXPECT_EQ(f.boxes.value("txtBranchDetail"), "ONLY ON DESK2");
    // The names come sorted, not in the order of saving, and SHOP appears once although two
    // workstations saved it.
    EXPECT_EQ(schemeNames(db), QStringList({"BRANCH", "SHOP"}));
}

TEST_P(VatSettingsTest, ReadOrStoreOneValue)
{
    // With the flag false the value passed is only a default: the first call finds nothing, stores
    // "2024-25" and returns it, so the second call returns that and ignores "other". With the flag
    // true the value replaces the stored one and the result is empty.
    EXPECT_EQ(ManageVATSettings(db, "S", "VAT_YEAR", "2024-25", false, "DESK1"), "2024-25");
    EXPECT_EQ(ManageVATSettings(db, "S", "VAT_YEAR", "other", false, "DESK1"), "2024-25");
    EXPECT_EQ(ManageVATSettings(db, "S", "VAT_YEAR", "2025-26", true, "DESK1"), "");
    EXPECT_EQ(stored("S", "VAT_YEAR"), "2025-26");
    // Still one row after three calls: storing changed the row and did not add another.
    EXPECT_EQ(rowCount("S", "DESK1"), 1);
}

TEST_P(VatSettingsTest, AFailedSaveChangesNoKey)
{
    Form10 f = filled();
    saveScheme(db, "<DEFAULT>", f, "DESK1");
    // The refusal comes at the last key, after the other keys have been written, so only undoing
    // the whole save can bring back the old name and the 12.5.
    refuseLastKey();
    f.boxes["txtDealerName"] = "CHANGED";
    f.tax.setText(kReverseTax, 1, "99");
    EXPECT_THROW(saveScheme(db, "<DEFAULT>", f, "DESK1"), db::DbError);
    EXPECT_EQ(stored("<DEFAULT>", "VAT_NAME"), "MEDI HALL");
    EXPECT_EQ(stored("<DEFAULT>", "VAT_REVERSE_TAX"), "12.5");
    // A new scheme refused at its last key leaves no rows at all.
    EXPECT_THROW(saveScheme(db, "NEW", f, "DESK1"), db::DbError);
    EXPECT_EQ(rowCount("NEW", "DESK1"), 0);
}

VARNOK_DB_TEST(VatSettingsTest);
