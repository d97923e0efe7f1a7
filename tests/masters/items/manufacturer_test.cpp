// Manufacturers: code from the name, new ones handed to the item master's list,
// edits that keep the id.

#include "ItemFixture.h"
#include "masters/items/frmManufacturer.h"
#include "support/DbTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

using namespace masters;

namespace {

// Drives the manufacturer window as a user would, through its boxes and its save, and checks the
// prompts and tblManufacturers afterwards. Each test starts with manufacturer 1 stored and the
// window loaded for a new entry. One test adds a second maker into a combo box passed in by the
// caller, the other edits the first.
class ManufacturerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped()) return;
        itemtest::addManufacturer(db, 1, "CIPLA LTD", "CIP");
        w = new frmManufacturer;
        w->LoadWindow(false, 0);
    }
    void TearDown() override
    {
        // The pointer is null when the setup was skipped, and deleting null does nothing.
        delete w.data();
        DbTest::TearDown();
    }
    QLineEdit* c(const char* name) { return w->findChild<QLineEdit*>(name); }
    QPointer<frmManufacturer> w;
};

TEST_P(ManufacturerTest, NewFromTheItemMasterWithCodeFromName)
{
    QComboBox list;
    list.addItem("CIPLA LTD", 1);
    w->CtlPassed = &list;
    c("txtRoute")->setText("SUN PHARMA");
    // The code is filled when the name box loses focus, so the event is sent directly and handled
    // before the next line.
    QFocusEvent fe(QEvent::FocusOut);
    QApplication::sendEvent(c("txtRoute"), &fe);
    EXPECT_EQ(c("txtMnfCode")->text(), "SUN PHARMA");
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(list.currentText(), "SUN PHARMA");
    EXPECT_EQ(list.currentData().toLongLong(), 2);
    EXPECT_TRUE(c("txtRoute")->text().isEmpty());   // open and empty for the next one
    EXPECT_EQ(db::toText(db.scalar("SELECT MnfCode FROM tblManufacturers WHERE MnfID = 2")), "SUN PHARMA");
}

TEST_P(ManufacturerTest, RequiredAndEdit)
{
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Enter Manufacturer Name");
    // Setting the text sends no focus-out, so the code stays empty and the second check is
    // reached.
    c("txtRoute")->setText("X");
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(prompts->last(), "Enter New manufacturer Code");

    itemtest::addItem(db, {1, "A", "A"});
    w->LoadWindow(true, 1);
    EXPECT_EQ(c("txtRoute")->text(), "CIPLA LTD");
    c("txtRoute")->setText("CIPLA LIMITED");
    c("txtMobileNo")->setText("0484 2");
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblManufacturers")), 1);
    const auto r = db.rows("SELECT MnfID, MnfName, MobileNo FROM tblManufacturers").front();
    EXPECT_EQ(db::toInt(r[0]), 1);
    EXPECT_EQ(db::toText(r[1]), "CIPLA LIMITED");
    EXPECT_EQ(db::toText(r[2]), "0484 2");
    // The item still points at id 1, so the rename reached the same row.
    EXPECT_EQ(db::toInt(db.scalar("SELECT mnfID FROM tblItemMaster WHERE ItemID = 1")), 1);
}

VARNOK_DB_TEST(ManufacturerTest);

} // namespace
