// Import templates: the stored texts, cell references, the template store and
// the window's template list and boxes.

#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/ui/Desktop.h"
#include "purchase/ImportTemplate.h"
#include "purchase/frmExcelTempl.h"
#include "support/WaitFor.h"
#include "support/DbTest.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTest>

using namespace purchase;

TEST(ImportTemplateText, MasterAndDetailTextsInTheirOrder)
{
    // The text is made of key:value pairs joined by "|" in field order, whatever order the boxes
    // were filled in. Boxes left empty keep their key, and the date form comes from blank(), as
    // the test sets none.
    ImportTemplate t = ImportTemplate::blank();
    t.master[MInvDate] = "C3";
    t.master[MInvNo] = "F3";
    t.master[MParty] = "B5";
    t.master[MAmount] = "H40";
    t.master[MGstNo] = "B6";
    t.master[MState] = "B7";
    EXPECT_EQ(t.masterText(), "InvDate:C3|InvNo:F3|TaxMod:|Party:B5|MOP:|Dicount:|Amount:H40|Expense:|"
                              "INVDATEFOR:DD/MM/YYYY|GSTNO:B6|STATE:B7");
    t.detail[DItemCode] = "A12";
    t.detail[DItemName] = "B12";
    const QString d = t.detailText();
    EXPECT_TRUE(d.startsWith("ItemCode:A12|ItemName:B12|Cust1:")) << d.toStdString();
    EXPECT_TRUE(d.endsWith("|RateIN:|Format:MM/YY")) << d.toStdString();
    // One separator fewer than there are fields shows that empty fields are written too. Reading
    // back goes by position, so a dropped field would shift all those after it.
    EXPECT_EQ(d.count('|'), DetailFieldCount - 1);

    // Back by position; values keep their blanks; a pair without its colon is empty.
    t.master[MTaxMode] = " G2 ";
    const ImportTemplate back = ImportTemplate::fromTexts(t.masterText(), d);
    EXPECT_EQ(back.master, t.master);
    EXPECT_EQ(back.detail, t.detail);
    // The second pair splits at its colons into InvDate, C3 and X, and only the middle part is
    // kept.
    const ImportTemplate odd = ImportTemplate::fromTexts("InvNo:F3|InvDate:C3:X|broken", "");
    EXPECT_EQ(odd.master[MInvDate], "F3");   // by position, keys not compared
    EXPECT_EQ(odd.master[MInvNo], "C3");     // up to the next colon
    EXPECT_EQ(odd.master[MTaxMode], "");
    EXPECT_EQ(odd.detail[DItemCode], "");
}

TEST(ImportTemplateText, CellReferenceParts)
{
    // Part 1 is the row and part 2 the column. A reference without digits gives row 1 and no
    // column, even for "AB", and blanks between the letters are dropped.
    struct Case { const char* ref; const char* row; const char* col; };
    const Case cases[] = {{"AB12", "12", "AB"}, {"AB", "1", ""}, {"", "1", ""}, {"C3", "3", "C"},
                          {" A B7", "7", "AB"}, {"7", "7", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(GetNumberALPHAPart(c.ref, 1), c.row) << c.ref;
        EXPECT_EQ(GetNumberALPHAPart(c.ref, 2), c.col) << c.ref;
    }
    // The key is in capitals with apostrophes removed, so "abc's" and "ABC'S" are the same name.
    EXPECT_EQ(templateKey("abc's"), "ABCS");
}

// The tests are TEST_P, so each runs once for every parameter the suite is instantiated with.
class ImportTemplateStoreTest : public DbTest {};

TEST_P(ImportTemplateStoreTest, NewTemplatesReplaceAndDuplicateNames)
{
    TemplateStore store(db);
    ImportTemplate t = ImportTemplate::blank();
    t.master[MInvNo] = "F3";
    const qint64 a = store.saveNew("abc's", t);
    EXPECT_EQ(a, 1);
    // The same object is changed and saved again; the check on template a further down shows that
    // its stored text still holds F3.
    t.master[MInvNo] = "G4";
    const qint64 b = store.saveNew("Zeta", t);
    EXPECT_EQ(b, 2);
    const auto list = store.list();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].text, "ABCS");
    EXPECT_EQ(list[1].text, "ZETA");
    EXPECT_EQ(store.load(a)->master[MInvNo], "F3");
    EXPECT_FALSE(store.load(99).has_value());

    // The name is the key: a second "ABCS" fails and changes nothing.
    EXPECT_THROW(store.saveNew("ABC'S", t), db::DbError);
    EXPECT_EQ(store.list().size(), 2);
    // The row is found by its id, so the name can change in the same step, and it too is stored in
    // capitals.
    store.replace(b, "zeta two", t);
    EXPECT_EQ(store.list()[1].text, "ZETA TWO");
}

TEST_P(ImportTemplateStoreTest, WindowOpensOnNewAndSavesByName)
{
    frmExcelTempl w;
    w.LoadWindow();
    auto* list = w.findChild<QComboBox*>("cboFormatName");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "<New>");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(w.findChild<QComboBox*>("cboinvdate")->currentText(), "DD/MM/YYYY");
    EXPECT_EQ(w.findChild<QComboBox*>("cboformat")->currentText(), "MM/YY");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtDate")->text(), "");
    // Empty voucher-type and cost-centre tables: the lists keep their own entry.
    EXPECT_EQ(w.findChild<QComboBox*>("cboVoucher")->currentText(), "Purchase");
    EXPECT_EQ(w.findChild<QComboBox*>("cboCostcentre")->currentData().toLongLong(), 1);
    EXPECT_FALSE(w.findChild<QWidget*>("cboCostcentre")->isVisibleTo(&w));

    // No with "<New>" chosen: nothing saved, nothing shown.
    prompts->expect("Do you want to save data as New Format?", ui::No);
    w.cmdSaveTempl_Click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblTempExcelFormat")), 0);

    // Yes with a name in lower case with an apostrophe.
    w.findChild<QLineEdit*>("txtDate")->setText("C3");
    w.findChild<QLineEdit*>("txtInvNo")->setText("F3");
    w.findChild<QLineEdit*>("txtParty")->setText("B5");
    w.findChild<QLineEdit*>("txtAmount")->setText("H40");
    w.findChild<QLineEdit*>("txtGSTNo")->setText("B6");
    w.findChild<QLineEdit*>("txtState")->setText("B7");
    w.findChild<QLineEdit*>("txtitemcode")->setText("A12");
    prompts->expect("Do you want to save data as New Format?", ui::Yes);
    prompts->expectInput("Please enter Template Name", "abc's");
    prompts->expect("Updated", ui::Ok);
    w.cmdSaveTempl_Click();
    const auto rows = db.rows("SELECT TempID, TempName, TempMaster, TempDetail FROM tblTempExcelFormat");
    // Stops the test here if the count is wrong, since the checks below index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(db::toText(rows[0][1]), "ABCS");
    EXPECT_EQ(db::toText(rows[0][2]), "InvDate:C3|InvNo:F3|TaxMod:|Party:B5|MOP:|Dicount:|Amount:H40|Expense:|"
                                      "INVDATEFOR:DD/MM/YYYY|GSTNO:B6|STATE:B7");
    EXPECT_TRUE(db::toText(rows[0][3]).startsWith("ItemCode:A12|"));
    // The list keeps the template just saved, with its boxes.
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "ABCS");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtDate")->text(), "C3");

    // Choosing it fills the boxes; a change saved with No replaces it.
    list->setCurrentIndex(list->findText("ABCS"));
    // The test calls the loading step itself after moving the list, so the checks below do not
    // depend on the list's own signal.
    w.LoadTemplate();
    EXPECT_EQ(w.findChild<QLineEdit*>("txtInvNo")->text(), "F3");
    EXPECT_EQ(w.findChild<QLineEdit*>("txtitemcode")->text(), "A12");
    w.findChild<QLineEdit*>("txtInvNo")->setText("G3");
    // No has two meanings: with "<New>" chosen it saves nothing, as above, while with a template
    // chosen it writes the boxes over that template without asking for a name.
    prompts->expect("Do you want to save data as New Format?", ui::No);
    prompts->expect("Updated", ui::Ok);
    w.cmdSaveTempl_Click();
    EXPECT_TRUE(db::toText(db.scalar("SELECT TempMaster FROM tblTempExcelFormat")).contains("InvNo:G3|"));

    // A cancelled or empty name saves nothing.
    prompts->expect("Do you want to save data as New Format?", ui::Yes);
    // The false stands for a cancelled input box. That ends the save without a further message,
    // unlike the empty name below.
    prompts->expectInput("Please enter Template Name", "", false);
    w.cmdSaveTempl_Click();
    prompts->expect("Do you want to save data as New Format?", ui::Yes);
    // Once the apostrophe is dropped only blanks are left, which counts as no name and is answered
    // with a message.
    prompts->expectInput("Please enter Template Name", " ' ");
    prompts->expect("Please enter a name for the template.", ui::Ok);
    w.cmdSaveTempl_Click();
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblTempExcelFormat")), 1);

    // A second template of the same name: one message, the boxes kept.
    w.findChild<QLineEdit*>("txtInvNo")->setText("K1");
    prompts->expect("Do you want to save data as New Format?", ui::Yes);
    prompts->expectInput("Please enter Template Name", "ABCS");
    prompts->expect("A template with this name exists already. Please choose another name.", ui::Ok);
    w.cmdSaveTempl_Click();
    EXPECT_EQ(w.findChild<QLineEdit*>("txtInvNo")->text(), "K1");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblTempExcelFormat")), 1);
}

TEST_P(ImportTemplateStoreTest, FormatListsShowOnFocusAndF5AndHideOnEsc)
{
    frmExcelTempl w;
    w.LoadWindow();
    w.show();
    // Keyboard focus only goes to a widget in the active window, so the window has to be shown and
    // activated before setFocus.
    QApplication::setActiveWindow(&w);
    auto* frame = w.findChild<QFrame*>("frminvdate");
    auto* date = w.findChild<QLineEdit*>("txtDate");
    EXPECT_FALSE(frame->isVisible());
    date->setFocus();
    QTest::keyClick(date, Qt::Key_F5);
    EXPECT_TRUE(frame->isVisible());
    auto* list = w.findChild<QComboBox*>("cboinvdate");
    // The key goes to the list inside the frame, which is where the user would be once the frame
    // is open.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_FALSE(frame->isVisible());

    auto* fra = w.findChild<QFrame*>("fraFor");
    QTest::keyClick(w.findChild<QLineEdit*>("txtexpiry"), Qt::Key_F5);
    EXPECT_TRUE(fra->isVisible());
    QTest::keyClick(w.findChild<QComboBox*>("cboformat"), Qt::Key_Escape);
    EXPECT_FALSE(fra->isVisible());

    // Anywhere else F5 is Save Template[F5].
    auto* party = w.findChild<QLineEdit*>("txtParty");
    party->setFocus();
    // Focus may only arrive once events have been handled, so the check waits for it instead of
    // looking once.
    EXPECT_SOON(party->hasFocus());
    prompts->expect("Do you want to save data as New Format?", ui::No);
    QTest::keyClick(party, Qt::Key_F5);
    // The question having been shown proves that F5 reached the save; the hidden frame below
    // proves that it did not open the date list as well.
    prompts->verifyAllShown();
    EXPECT_FALSE(frame->isVisible());
}

TEST_P(ImportTemplateStoreTest, HelpOpensWithTheDesktopViewer)
{
    QStringList opened;
    // The handler takes the place of the desktop viewer and only notes the path, so no program is
    // started by the test.
    ui::setOpenHandler([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    frmExcelTempl w;
    w.cmdhelp_Click();
    // The handler holds a reference to the local list, so it is taken out before the test ends and
    // the list goes away.
    ui::setOpenHandler({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith("/Help.txt"));
    // The path has to lead to a real file on disk that another program could open, so the test
    // reads it back.
    QFile f(opened[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("Purchase Invoice Excel Import"));
}

VARNOK_DB_TEST(ImportTemplateStoreTest);
