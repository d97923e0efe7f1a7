// The item master: required fields, pack, GST halves, duplicates, category
// defaults, and edits that keep the columns the window does not show.

#include "ItemFixture.h"
#include "core/Globals.h"
#include "masters/items/ItemMaster.h"
#include "masters/items/frmNewItem.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

using namespace masters;

namespace {

// Fills in the item window, saves, and compares the stored row and the prompts with what is
// expected. SetUp seeds the categories and manufacturers before the window is built, since
// choose() picks them by text from its combo boxes, and then opens the window for a new item.
// fill() makes the four required entries, and each test spoils one of them or adds to them.
// leave() stands in for the user moving out of a box, which is when the window splits the IGST
// rate or looks up a typed code.
class ItemMasterTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        itemtest::addCategory(db, 2, "TABLETS", "3004", 12);
        itemtest::addCategory(db, 3, "EMPTY");
        // NULL in these columns makes EMPTY a category without defaults, which must show as blank
        // boxes and not as zeros.
        db.exec("UPDATE tblCategories SET HSNCODE = NULL, CGSTTaxPer = NULL, SGSTTaxPer = NULL, IGSTTaxPer = NULL, "
                "CessPer = NULL WHERE CategoryID = 3");
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        itemtest::addManufacturer(db, 2, "SUN PHARMA", "SUN");
        w = std::make_unique<frmNewItem>();
        // The first argument asks for a new item; the edit test passes false with the ID of the
        // item to load.
        w->LoadWindow(true, 0);
    }
    void TearDown() override
    {
        w.reset();
        DbTest::TearDown();
    }
    template <typename T = QLineEdit>
    T* c(const char* name) { return w->findChild<T*>(name); }
    // The focus-out event is sent straight to the box, so its handling runs even where the
    // platform gives no real focus. sendEvent returns after delivery, so the result can be checked
    // on the next line.
    void leave(QWidget* box)
    {
        QFocusEvent fe(QEvent::FocusOut);
        QApplication::sendEvent(box, &fe);
    }
    void choose(const char* combo, const QString& text)
    {
        auto* cb = c<QComboBox>(combo);
        // findText gives -1 for an unknown text, and setting that index clears the choice. A
        // misspelt name here would show up later as a missing category or manufacturer.
        cb->setCurrentIndex(cb->findText(text));
    }
    void fill(const QString& code, const QString& name)
    {
        c("txtitemcode")->setText(code);
        c("txtItemName")->setText(name);
        choose("cbocategory", "TABLETS");
        choose("cboManufacturer", "CIPLA LTD");
    }
    std::unique_ptr<frmNewItem> w;
};

TEST_P(ItemMasterTest, RequiredFieldsInOrder)
{
    // Each row spoils one required entry. The name " " shows that blanks alone do not count as a
    // name.
    const struct { const char* code; const char* name; bool cat; bool mnf; const char* message; } cases[] = {
        {"", "X", true, true, "Please enter ItemCode"},
        {"C1", " ", true, true, "Please enter ItemName"},
        {"C1", "N1", true, false, "Please enter Manufacturer"},
    };
    for (const auto& k : cases) {
        prompts->clear();
        fill(k.code, k.name);
        if (!k.mnf)
            c<QComboBox>("cboManufacturer")->setCurrentIndex(-1);
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_EQ(prompts->last(), k.message);
    }
    // The manufacturer is still unset from the last case and the code is still C1. Getting the
    // category message therefore shows that the category is checked before the manufacturer.
    c<QComboBox>("cbocategory")->setCurrentIndex(-1);
    c("txtItemName")->setText("N1");
    prompts->clear();
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Please enter category");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 0);
}

TEST_P(ItemMasterTest, SaveNewItem)
{
    fill("PCM500", "PARACETAMOL 500");
    c("txtPack")->setText("0");
    c("txtMRP")->setText("12.50");
    c("txtIGST")->setText("12");
    // Leaving the box splits the rate: 12 gives 6 for CGST and 6 for SGST.
    leave(c("txtIGST"));
    EXPECT_EQ(c("txtCGST")->text(), "6");
    EXPECT_EQ(c("txtSGst")->text(), "6");
    c("txtIGST")->setText("0");
    leave(c("txtIGST"));
    EXPECT_EQ(c("txtCGST")->text(), "6");   // 0 leaves them
    // Setting the text sends no focus-out, so the halves saved below are the 6 and 6 from the
    // first time the box was left.
    c("txtIGST")->setText("12");
    ASSERT_TRUE(w->cmdSave_Click());
    const auto rows = db.rows("SELECT ItemID, Conversion, SRate, MRP, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, mnfID, "
                              "Manufacturer, CategoryID, Discount, ActiveStatus FROM tblItemMaster");
    ASSERT_EQ(rows.size(), 1u);
    const db::Row& r = rows.front();
    // The table was empty, so the first item gets ID 1, and the window then offers 2 for the next.
    EXPECT_EQ(db::toInt(r[0]), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(r[1]), 1);     // pack 0 saved as 1
    EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 12.5);  // sale rate = MRP
    EXPECT_DOUBLE_EQ(db::toDouble(r[4]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(r[5]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(r[6]), 12);
    EXPECT_EQ(db::toInt(r[7]), 1);
    EXPECT_EQ(db::toText(r[8]), "CIPLA LTD");
    EXPECT_EQ(db::toInt(r[9]), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(r[10]), 0);
    EXPECT_EQ(db::toInt(r[11]), 1);
    // The window is ready for the next item.
    EXPECT_EQ(c("txtItemID")->text(), "2");
    EXPECT_TRUE(c("txtitemcode")->text().isEmpty());
}

TEST_P(ItemMasterTest, DuplicateCodeOrName)
{
    // The window was opened before this row was added, so the clash has to be found in the
    // database and not in anything read at opening.
    itemtest::addItem(db, {1, "PCM500", "PARACETAMOL 500"});
    // Each pair clashes in one field alone and differs from the stored text in case: "pcm500"
    // against PCM500, then "Paracetamol 500" against PARACETAMOL 500.
    for (auto [code, name] : std::initializer_list<std::pair<const char*, const char*>>{{"pcm500", "OTHER"}, {"OTHER", "Paracetamol 500"}}) {
        prompts->clear();
        fill(code, name);
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_EQ(prompts->last(), " An item with the same ItemName or ItemCode already exists. Please choose a "
                                   "different one to continue");
        EXPECT_EQ(c("txtitemcode")->text(), code);   // the entries stay
    }
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 1);
}

TEST_P(ItemMasterTest, EditKeepsWhatTheWindowDoesNotShow)
{
    itemtest::addItem(db, {7, "PCM500", "PARACETAMOL 500"});   // pack 10, PTR 7.5, tax class 3, HSN id 44
    // These two columns get values of their own so that a save which resets them to a default is
    // noticed.
    db.exec("UPDATE tblItemMaster SET IntLocal = 2, LedgerID = 555 WHERE ItemID = 7");
    ASSERT_TRUE(w->LoadWindow(false, 7));
    EXPECT_EQ(c("txtPack")->text(), "10");
    EXPECT_EQ(c("txtMRP")->text(), "10.00");
    c("txtItemName")->setText("PARACETAMOL 500 TAB");
    ASSERT_TRUE(w->cmdSave_Click());
    const auto r = db.rows("SELECT ItemID, ItemName, Conversion, PTR, TaxClassID, HSNID, IntLocal, LedgerID "
                           "FROM tblItemMaster").front();
    // The ID must stay 7: an edit rewrites the same item and does not take a new number.
    EXPECT_EQ(db::toInt(r[0]), 7);
    EXPECT_EQ(db::toText(r[1]), "PARACETAMOL 500 TAB");
    EXPECT_DOUBLE_EQ(db::toDouble(r[2]), 10);
    // From here on come the columns the window does not show. A save built from the boxes alone
    // would lose them, so they have to be carried over from the stored row.
    EXPECT_DOUBLE_EQ(db::toDouble(r[3]), 7.5);
    EXPECT_EQ(db::toInt(r[4]), 3);
    EXPECT_EQ(db::toInt(r[5]), 44);
    EXPECT_EQ(db::toInt(r[6]), 2);
    EXPECT_EQ(db::toInt(r[7]), 555);
}

TEST_P(ItemMasterTest, CategoryDefaultsAndExistingCode)
{
    auto* cat = c<QComboBox>("cbocategory");
    uitest::activate(w.get());
    // The checks below count on the combo having the focus when the choice is made, so the test is
    // skipped where focus cannot be had.
    cat->setFocus();
    if (!cat->hasFocus())
        GTEST_SKIP() << "no focus offscreen";
    choose("cbocategory", "TABLETS");
    EXPECT_EQ(c("txtHSNCode")->text(), "3004");
    EXPECT_EQ(c("txtIGST")->text(), "12");
    // The boxes still hold 3004 and 12 from TABLETS. Choosing a category with NULL defaults must
    // clear them, or the item would be saved with another category's rates.
    choose("cbocategory", "EMPTY");
    EXPECT_TRUE(c("txtHSNCode")->text().isEmpty());
    EXPECT_TRUE(c("txtIGST")->text().isEmpty());
}

TEST_P(ItemMasterTest, TypingAStoredCodeOffersToLoadIt)
{
    itemtest::addItem(db, {7, "PCM500", "PARACETAMOL 500", {}, /*active*/ 0});
    prompts->expect("An Item with the same name exists. Do u want to load it now", ui::Yes);
    c("txtitemcode")->setText("PCM500");
    // The lookup runs on leaving the code box. Yes to the question turns the new entry into an
    // edit of item 7.
    leave(c("txtitemcode"));
    EXPECT_TRUE(w->editMode());
    EXPECT_EQ(c("txtItemID")->text(), "7");
    // Item 7 is stored as inactive, yet the box is expected to be ticked once it is loaded this
    // way.
    EXPECT_TRUE(c<QCheckBox>("chkActive")->isChecked());
}

TEST_P(ItemMasterTest, SaveRefusedByRights)
{
    gLogin().gAccessLevel = "ÜNEWÜ";
    // The entries are complete, so the refusal can come from the access level alone and not from a
    // missing field.
    fill("C1", "N1");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_TRUE(prompts->wasShown("User Permission denied for Creating New."));
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblItemMaster")), 0);
}

// Esc and Ctrl+F4 close the window; typed entries not saved are asked about
// first (No, the default, keeps the window and what was typed).
TEST_P(ItemMasterTest, EscAndCtrlF4CloseAskingAboutUnsavedEntries)
{
    // Shown as the menu shows it, without LoadWindow: untouched, it closes quietly.
    {
        frmNewItem fresh;
        // The window lives on the stack, so it must not delete itself when it closes.
        fresh.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(uitest::activate(&fresh));
        QTest::keyClick(fresh.findChild<QLineEdit*>("txtitemcode"), Qt::Key_Escape);
        EXPECT_FALSE(fresh.isVisible());
        EXPECT_TRUE(prompts->shown().empty());
    }
    // The unique_ptr owns this window, and the loop closes it and shows it again several times, so
    // closing must not destroy it.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    struct Key { const char* name; Qt::Key key; Qt::KeyboardModifiers mods; };
    for (const Key& k : {Key{"Esc", Qt::Key_Escape, Qt::NoModifier}, Key{"Ctrl+F4", Qt::Key_F4, Qt::ControlModifier}}) {
        SCOPED_TRACE(k.name);
        // The pass before ended with "PCM" still typed in. Loading a new item again gives the next
        // key an untouched window.
        w->LoadWindow(true, 0);
        ASSERT_TRUE(uitest::activate(w.get()));
        c("txtitemcode")->setFocus();
        QTest::keyClick(c("txtitemcode"), k.key, k.mods);
        EXPECT_FALSE(w->isVisible()) << "an untouched new item closes without a word";
        EXPECT_TRUE(prompts->shown().empty());

        ASSERT_TRUE(uitest::activate(w.get()));
        c("txtitemcode")->setFocus();
        QTest::keyClicks(c("txtitemcode"), "PCM");
        const QString question = "The item has changes that are not saved. Do you want to close it without saving?";
        // No comes first: the window and the typed text must survive it, so that the same key with
        // Yes can then close the window.
        prompts->expect(question, ui::No);
        QTest::keyClick(c("txtitemcode"), k.key, k.mods);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(c("txtitemcode")->text(), "PCM");
        prompts->expect(question, ui::Yes);
        QTest::keyClick(c("txtitemcode"), k.key, k.mods);
        EXPECT_FALSE(w->isVisible());
        prompts->verifyAllShown();
        // The next pass checks that nothing has been shown, so the prompts of this one have to be
        // dropped.
        prompts->clear();
    }
}

VARNOK_DB_TEST(ItemMasterTest);

} // namespace
