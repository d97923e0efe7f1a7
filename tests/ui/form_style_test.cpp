// Shared form routines: styling, focus colours, Enter navigation, key filters,
// list selections, required fields and grid chores.

#include "core/Globals.h"
#include "core/ui/Calculator.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Twips.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace mdlControlManager;

namespace {

// A window with the usual kinds of fields, in tab order.
struct Form {
    // Must stay the first member: the initialisers below pass &w as parent, and members are built
    // in the order they are declared. As parent, w also deletes the fields. Qt chains children for
    // Tab in the order they are created, so reordering these members changes where Enter and Tab
    // go.
    QWidget w;
    QLineEdit* txtPartyName = new QLineEdit(&w);
    QComboBox* cboState = new QComboBox(&w);
    QCheckBox* chkCash = new QCheckBox("Cash", &w);
    QPlainTextEdit* txtAddress = new QPlainTextEdit(&w);
    QLineEdit* txtQty = new QLineEdit(&w);
    QLineEdit* txtPhone = new QLineEdit(&w);

    Form()
    {
        // The names are more than labels: CheckRequired builds its message from them without the
        // first three letters, so txtPartyName is reported as "PartyName" and cboState as "State".
        txtPartyName->setObjectName("txtPartyName");
        cboState->setObjectName("cboState");
        cboState->setEditable(true);
        cboState->addItems({"KERALA", "KARNATAKA", "TAMIL NADU"});
        // Qt selects the first entry when items are added to an empty combo box; -1 takes that
        // back, so the box starts with no entry chosen and no text.
        cboState->setCurrentIndex(-1);
        chkCash->setObjectName("chkCash");
        txtAddress->setObjectName("txtAddress");
        txtQty->setObjectName("txtQty");
        txtPhone->setObjectName("txtPhone");
        auto* l = new QVBoxLayout(&w);
        for (QWidget* c : std::initializer_list<QWidget*>{txtPartyName, cboState, chkCash, txtAddress, txtQty, txtPhone})
            l->addWidget(c);
        // Styling comes after the fields exist and are named. SetMaxLines and SetKeyFilter then
        // add the limits of single boxes.
        SetFormStyle(&w);
        SetMaxLines(txtAddress, 4);
        SetKeyFilter(txtQty, KeyFilter::Numeric);
    }
};

class FormStyleTest : public UiTest {};

TEST_F(FormStyleTest, EnterMovesForwardAndShiftEnterBack)
{
    Form f;
    // hasFocus() is true only in the active window, so the focus checks below mean nothing unless
    // this succeeds.
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtPartyName->setFocus();
    QTest::keyClick(f.txtPartyName, Qt::Key_Return);
    EXPECT_TRUE(f.cboState->hasFocus());
    QTest::keyClick(f.cboState, Qt::Key_Enter);   // the keypad's Enter too
    EXPECT_TRUE(f.chkCash->hasFocus());
    QTest::keyClick(f.chkCash, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(f.cboState->hasFocus());
    QTest::keyClick(f.cboState, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(f.txtPartyName->hasFocus());

    // The routine itself, from whatever has the focus.
    f.txtQty->setFocus();
    // ChangeFocus is given no widget and works from the one that has the focus. It returns true
    // when it used the key to move and false when the key is left to the field, as for the letter
    // A below.
    EXPECT_TRUE(ChangeFocus(Qt::Key_Return, Qt::NoModifier));
    EXPECT_TRUE(f.txtPhone->hasFocus());
    EXPECT_FALSE(ChangeFocus(Qt::Key_A, Qt::NoModifier));
    EXPECT_TRUE(f.txtPhone->hasFocus());
}

TEST_F(FormStyleTest, AddressBoxMovesOnAfterItsLastLine)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtAddress->setFocus();
    // Four lines allowed: the first three Enters add lines.
    QTest::keyClicks(f.txtAddress, "12 MG ROAD");
    // Enter adds a line while the text has fewer than three breaks. The counts run 1, 2, 3 over
    // the first three Enters; the fourth finds four lines already there and moves the focus on
    // instead.
    QTest::keyClick(f.txtAddress, Qt::Key_Return);
    QTest::keyClicks(f.txtAddress, "KOCHI");
    QTest::keyClick(f.txtAddress, Qt::Key_Return);   // two line breaks now
    EXPECT_TRUE(f.txtAddress->hasFocus());
    EXPECT_EQ(f.txtAddress->toPlainText().count('\n'), 2);
    QTest::keyClicks(f.txtAddress, "KERALA");
    QTest::keyClick(f.txtAddress, Qt::Key_Return);   // three line breaks
    EXPECT_EQ(f.txtAddress->toPlainText().count('\n'), 3);
    QTest::keyClicks(f.txtAddress, "682001");
    QTest::keyClick(f.txtAddress, Qt::Key_Return);   // moves on, no fourth break
    EXPECT_TRUE(f.txtQty->hasFocus());
    EXPECT_EQ(f.txtAddress->toPlainText(), "12 MG ROAD\nKOCHI\nKERALA\n682001");

    f.txtAddress->setFocus();
    // Going back does not depend on the number of lines: Shift+Enter leaves even this full box and
    // adds no break.
    QTest::keyClick(f.txtAddress, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(f.chkCash->hasFocus());

    // The routine with its default of 3 lines.
    QPlainTextEdit box;
    // Two breaks make three lines. A limit of 4 leaves room for one more, so Enter is left to the
    // box and the result is false; a limit of 0 stands for the default 3, which is used up, so the
    // routine takes the key.
    box.setPlainText("A\nB\n");
    EXPECT_FALSE(EnterKeyNav(Qt::Key_Return, Qt::NoModifier, &box, 4));
    EXPECT_TRUE(EnterKeyNav(Qt::Key_Return, Qt::NoModifier, &box, 0));
    EXPECT_FALSE(EnterKeyNav(Qt::Key_Tab, Qt::NoModifier, &box, 0));
}

TEST_F(FormStyleTest, LetterInNumericBoxOpensCalculatorAndIsDropped)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtQty->setText("0");
    f.txtQty->setFocus();
    QString shown;
    bool calculatorOpen = false;
    // The handler has to be registered before the key is sent: the calculator runs modally inside
    // keyClick, which returns only after the handler has closed it. For the same reason the locals
    // captured by reference are still alive when it runs.
    uitest::onNextModal<frmCalculator>([&](frmCalculator* c) {
        calculatorOpen = true;
        shown = c->readout();
        EXPECT_EQ(c->LastInput, "NUMS");
        EXPECT_EQ(c->objCtrl, f.txtQty);
        QTest::mouseClick(c->findChild<QLabel*>("lblClose"), Qt::LeftButton);
    });
    QTest::keyClick(f.txtQty, Qt::Key_A);
    EXPECT_TRUE(calculatorOpen);
    // With "0" in the box the calculator starts at "1.", while the next test shows that 250 is
    // carried over as "250.".
    EXPECT_EQ(shown, "1.");
    EXPECT_EQ(f.txtQty->text(), "0");   // closed without a result: the box as it was, no "a"
    // The focus may come back to the box only once pending events have run, so this polls for up
    // to a second instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.txtQty->hasFocus(); }, 1000));
}

TEST_F(FormStyleTest, CalculatorResultGoesBackIntoTheBox)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtQty->setText("250");
    f.txtQty->setFocus();
    uitest::onNextModal<frmCalculator>([](frmCalculator* c) {
        EXPECT_EQ(c->readout(), "250.");
        // The keys go to the calculator itself: 250 + 50 gives 300, and Enter closes it and writes
        // the result with two decimals, "300.00", over the old text.
        QTest::keyClicks(c, "+50");
        QTest::keyClick(c, Qt::Key_Return);
    });
    QTest::keyClick(f.txtQty, Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(f.txtQty->text(), "300.00");
}

TEST_F(FormStyleTest, NumericFiltersByKey)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtQty->setFocus();
    // The second point is refused because the box already has one, and the minus sign is refused
    // too, while the 0 between them is kept: "12.5.0-" becomes "12.50".
    QTest::keyClicks(f.txtQty, "12.5.0-");
    EXPECT_EQ(f.txtQty->text(), "12.50");
    QTest::keyClick(f.txtQty, Qt::Key_Backspace);
    EXPECT_EQ(f.txtQty->text(), "12.5");

    // Whole numbers: "." refused even in an empty box.
    SetKeyFilter(f.txtQty, KeyFilter::Integer);
    f.txtQty->clear();
    QTest::keyClicks(f.txtQty, ".7.");
    EXPECT_EQ(f.txtQty->text(), "7");

    SetKeyFilter(f.txtPhone, KeyFilter::Alpha);
    f.txtPhone->setFocus();
    // Only the letters get through, with their case unchanged: the digit, the space and the hyphen
    // are dropped.
    QTest::keyClicks(f.txtPhone, "ab1 C-d");
    EXPECT_EQ(f.txtPhone->text(), "abCd");

    // Percentages stay at most 100; typing over the selected text counts the new text.
    SetKeyFilter(f.txtPhone, KeyFilter::Percent);
    f.txtPhone->clear();
    QTest::keyClicks(f.txtPhone, "10");
    // Each key is judged by the text it would produce: "10" followed by 1 would be 101, so the key
    // is refused and "10" stays.
    QTest::keyClicks(f.txtPhone, "1");
    EXPECT_EQ(f.txtPhone->text(), "10");
    // The 0 gives exactly 100, which is allowed, and the first point leaves the value at 100. The
    // 5 would make 100.5, and the last point would be a second one, so both are dropped.
    QTest::keyClicks(f.txtPhone, "0.5.");
    EXPECT_EQ(f.txtPhone->text(), "100.");   // 100.5 would pass 100
    f.txtPhone->setText("50");
    f.txtPhone->selectAll();
    // The 7 replaces the selected "50". Were the selection ignored, the text would be judged as
    // 507 and the key refused.
    QTest::keyClicks(f.txtPhone, "7");
    EXPECT_EQ(f.txtPhone->text(), "7");
}

TEST_F(FormStyleTest, KeyRoutinesByCode)
{
    QLineEdit box;
    // One call of NumKeyPress: the text already in the box, the key code, whether only whole
    // numbers are allowed, and the code left afterwards. An unchanged code means the key is
    // accepted, 0 means it is swallowed. Code 8 is the ASCII backspace, which has to pass although
    // it is no digit.
    struct Case { const char* text; int key; bool integer; int expected; };
    const Case cases[] = {
        {"", '5', false, '5'},  {"", '.', false, '.'},  {"1.2", '.', false, 0},
        {"", '.', true, 0},     {"1", 8, false, 8},     {"1", '-', false, 0},
        {"", ' ', false, 0},
    };
    for (const Case& c : cases) {
        box.setText(c.text);
        // A copy, because NumKeyPress changes its argument in place and the table is const.
        int k = c.key;
        NumKeyPress(k, &box, c.integer);
        EXPECT_EQ(k, c.expected) << c.text << " " << char(c.key);
    }
    box.setText("1.5");
    EXPECT_FALSE(IsNumericKey('.', &box));
    box.selectAll();
    EXPECT_TRUE(IsNumericKey('.', &box));   // the point would replace the selection
    int k = '%';
    AlphaKeyPress(k, &box);
    EXPECT_EQ(k, 0);
}

TEST_F(FormStyleTest, FocusColourOnEntryAndNormalOnExit)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.txtPartyName->setText("RAJ MEDICALS");
    f.txtPhone->setFocus();
    // The Tab reason is given because a line edit selects its whole text on keyboard entry, which
    // the selection check below relies on.
    f.txtPartyName->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(gLogin().gFocusColor, "16761087");   // &HFFC0FF when none is set
    EXPECT_EQ(f.txtPartyName->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xFF));
    EXPECT_EQ(f.txtPartyName->selectedText(), "RAJ MEDICALS");
    f.txtPhone->setFocus();
    // On leaving, the box gets the application's own base colour back, not merely some other
    // colour.
    EXPECT_EQ(f.txtPartyName->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    // The number holds blue in the high byte and red in the low one: 12640511 is hex C0E0FF, so
    // red is FF, green E0 and blue C0. The default FFC0FF reads the same both ways and could not
    // show the order. The form is already styled here, so the colour has to be read when a field
    // is entered.
    gLogin().gFocusColor = "12640511";   // &HC0E0FF
    f.txtQty->setFocus();
    EXPECT_EQ(f.txtQty->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xC0));

    // Both spellings of a colour number are read, the &H form and plain decimal; NumberFromColor
    // gives back the decimal one, with the same byte order.
    EXPECT_EQ(ColorFromNumber("&HC0E0FF&"), QColor(0xFF, 0xE0, 0xC0));
    EXPECT_EQ(NumberFromColor(QColor(0xFF, 0xE0, 0xC0)), "12640511");
}

TEST_F(FormStyleTest, DropDownListOpensOnEntryAndEnterChoosesAndMovesOn)
{
    QWidget w;
    auto* a = new QLineEdit(&w);
    // Not editable, unlike the combo box in Form: this kind opens its list when it is entered.
    auto* cbo = new QComboBox(&w);
    cbo->addItems({"CASH", "CREDIT", "CARD"});
    auto* b = new QLineEdit(&w);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(cbo);
    l->addWidget(b);
    SetFormStyle(&w);
    ASSERT_TRUE(uitest::activate(&w));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    // The list may open only after the focus change has been handled, hence the wait. From here
    // the keys go to the view, since an open popup takes the keyboard.
    EXPECT_TRUE(QTest::qWaitFor([&] { return cbo->view()->isVisible(); }, 1000));
    QTest::keyClick(cbo->view(), Qt::Key_Down);
    // A single Enter does three things: it takes the highlighted entry, one below the initial
    // CASH, closes the list and passes the focus on to b.
    QTest::keyClick(cbo->view(), Qt::Key_Return);
    EXPECT_FALSE(cbo->view()->isVisible());
    EXPECT_EQ(cbo->currentText(), "CREDIT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return b->hasFocus(); }, 1000));
}

TEST_F(FormStyleTest, ComboEnterTakesTheFirstMatchingEntry)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.cboState->setFocus();
    // The match ignores case and compares the beginning of the entries: "kar" passes over KERALA
    // at index 0 and finds KARNATAKA at 1. The entry's own spelling then replaces the typed text.
    f.cboState->setEditText("kar");
    QTest::keyClick(f.cboState, Qt::Key_Return);
    EXPECT_EQ(f.cboState->currentIndex(), 1);
    EXPECT_EQ(f.cboState->currentText(), "KARNATAKA");
    EXPECT_TRUE(f.chkCash->hasFocus());
}

TEST_F(FormStyleTest, ListSelectionWalksTheListInOrder)
{
    QListWidget list;
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    for (int n : {3, 7}) {
        auto* it = new QListWidgetItem(QString("Item %1").arg(n), &list);
        it->setData(Qt::UserRole, n);
    }
    // The list is walked once, with the wanted numbers taken in their given order. Item 3 is
    // compared with 7 and does not match; item 7 does; the 3 then wanted lies behind the walk. So
    // the numbers must be in list order to be selected in full.
    ListSelection(&list, true, "7,3");
    EXPECT_FALSE(list.item(0)->isSelected());
    EXPECT_TRUE(list.item(1)->isSelected());
    EXPECT_EQ(ListSelection(&list, false), "7,");

    list.clearSelection();
    ListSelection(&list, true, "");
    EXPECT_EQ(ListSelection(&list, false), "3,7,");

    // What a get gives back (with its final comma) sets the same selection,
    // also with an item numbered 0 after the last value.
    auto* zero = new QListWidgetItem("Item 0", &list);
    // The text "3,7," ends in an empty piece, which would read as 0 when converted to a number. An
    // item numbered 0 proves that this piece selects nothing.
    zero->setData(Qt::UserRole, 0);
    list.clearSelection();
    ListSelection(&list, true, "3,7,");
    EXPECT_EQ(ListSelection(&list, false), "3,7,");
    list.clearSelection();
    EXPECT_EQ(ListSelection(&list, false), "");
}

TEST_F(FormStyleTest, ListBoxSelectionByTextWithTicks)
{
    QListWidget list;
    // The space after ADMIN is deliberate: entries are compared and returned without outer blanks,
    // so "ADMIN" finds it.
    for (const char* t : {"ADMIN ", "SALES", "STORE"}) {
        auto* it = new QListWidgetItem(t, &list);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    // Here the tick marks hold the choice, not the selection, and the text returned has no final
    // comma, unlike that of ListSelection.
    ListBoxSelection(&list, true, "ADMIN,STORE");
    EXPECT_EQ(ListBoxSelection(&list, false), "ADMIN,STORE");
    for (int i = 0; i < list.count(); ++i) list.item(i)->setCheckState(Qt::Unchecked);
    // The same single walk as in ListSelection: ADMIN and SALES are compared with STORE and fail,
    // the third item matches, and ADMIN is then wanted too late.
    ListBoxSelection(&list, true, "STORE,ADMIN");   // out of list order: only STORE
    EXPECT_EQ(ListBoxSelection(&list, false), "STORE");
}

TEST_F(FormStyleTest, CheckRequiredNamesTheField)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    // The focus is put elsewhere first, so that finding it on txtPartyName below shows that the
    // check moved it there.
    f.txtPhone->setFocus();
    EXPECT_FALSE(CheckRequired(f.txtPartyName));
    ASSERT_EQ(prompts->shown().size(), 1u);
    EXPECT_EQ(prompts->last(), "Please enter PartyName");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Information);
    EXPECT_TRUE(f.txtPartyName->hasFocus());

    // Blanks alone count as empty.
    f.txtPartyName->setText("  ");
    EXPECT_FALSE(CheckRequired(f.txtPartyName));
    f.txtPartyName->setText("RAJ MEDICALS");
    EXPECT_TRUE(CheckRequired(f.txtPartyName));

    // A combo box with typed text but no entry chosen fails, with a warning.
    f.cboState->setCurrentIndex(0);
    // setEditText changes the shown text but not the current index, so an index of 0 is not enough
    // for the box to pass; the text has to belong to the entry.
    f.cboState->setEditText("GOA");
    prompts->clear();
    EXPECT_FALSE(CheckRequired(f.cboState));
    EXPECT_EQ(prompts->last(), "Please enter State");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
    EXPECT_TRUE(f.cboState->hasFocus());
    f.cboState->setCurrentIndex(2);
    EXPECT_TRUE(CheckRequired(f.cboState));

    prompts->clear();
    // For a kind of control it does not handle, the result is false with no message, so a caller
    // cannot take false to mean that the user has been told something.
    EXPECT_FALSE(CheckRequired(f.chkCash));   // another kind of control
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_F(FormStyleTest, SelectByItemData)
{
    QComboBox cbo;
    cbo.addItem("CASH", 3);
    cbo.addItem("BANK", 4);
    // Stored as a 64-bit number but looked up below with a plain int: the values are compared,
    // whatever the integer type.
    cbo.addItem("SALES", qint64(1));
    SelectByItemData(&cbo, 4);
    EXPECT_EQ(cbo.currentText(), "BANK");
    // A number that no entry has leaves the present choice alone instead of clearing it.
    SelectByItemData(&cbo, 99);
    EXPECT_EQ(cbo.currentText(), "BANK");
    SelectByItemData(&cbo, 1);
    EXPECT_EQ(cbo.currentText(), "SALES");
}

TEST_F(FormStyleTest, FitGridColumnsSpreadsTheWidth)
{
    EXPECT_EQ(FitColumnWidths({1000, 0, 1000}, 5400), (QVector<double>{2500, 0, 2500}));
    EXPECT_EQ(FitColumnWidths({1000, 3000}, 4400), (QVector<double>{1000, 3000}));
    EXPECT_EQ(FitColumnWidths({0, 0}, 4400), (QVector<double>{0, 0}));

    QTableWidget grid(2, 3);
    grid.verticalHeader()->hide();
    grid.resize(ui::pxFromTwips(5400), 200);
    ui::setColumnTwips(&grid, 0, 1000);
    ui::setColumnTwips(&grid, 1, 0);
    ui::setColumnTwips(&grid, 2, 1000);
    FitGridColumns(&grid);
    // Widths are set in whole pixels, and a pixel at 96 dpi is 15 twips, so the result may be off
    // by that much.
    EXPECT_NEAR(ui::columnTwips(&grid, 0), 2500, 15);
    EXPECT_EQ(ui::columnTwips(&grid, 1), 0);
    EXPECT_NEAR(ui::columnTwips(&grid, 2), 2500, 15);
}

TEST_F(FormStyleTest, SetFormStyleGivesTheLook)
{
    // The financial year has to be set before SetFormStyle, which takes the limits and the tool
    // tip of the voucher date box from it.
    gLogin().gFyStartDate = QDate(2024, 4, 1);
    gLogin().gFyEndDate = QDate(2025, 3, 31);
    QWidget w;
    auto* dtp = new QDateEdit(&w);
    dtp->setObjectName("dtpVchDate");
    // This date box has no object name and gets no year tool tip, unlike dtpVchDate.
    auto* other = new QDateEdit(&w);
    auto* grid = new QTableWidget(3, 3, &w);
    auto* lbl = new QLabel("Total", &w);
    lbl->setProperty("tag", "1");
    SetFormStyle(&w);

    EXPECT_EQ(gLogin().gFormColor, NumberFromColor(QApplication::palette().color(QPalette::Button)));
    EXPECT_EQ(dtp->displayFormat(), "dd/MMM/yyyy");
    EXPECT_EQ(dtp->minimumDate(), QDate(2024, 4, 1));
    EXPECT_EQ(dtp->maximumDate(), QDate(2025, 3, 31));
    EXPECT_EQ(dtp->toolTip(), "01-Apr-2024 To 31-Mar-2025");
    dtp->setDate(QDate(2024, 6, 5));
    EXPECT_EQ(dtp->text(), "05/Jun/2024");
    EXPECT_TRUE(other->toolTip().isEmpty());
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(0x7C, 0xB3, 0xEF));
    EXPECT_EQ(grid->horizontalHeader()->palette().color(QPalette::Button), QColor(0xEF, 0xF9, 0x97));
    EXPECT_TRUE(grid->font().bold());
    EXPECT_GE(grid->verticalHeader()->minimumSectionSize(), ui::pxFromTwips(350));
    EXPECT_TRUE(lbl->font().bold());
    EXPECT_EQ(lbl->font().pointSize(), 8);
}

TEST_F(FormStyleTest, CopyGridFormatCopiesTextsDataAndFormats)
{
    // dst and plain start with no rows or columns, so the copy has to size them itself. Two cells
    // of src never get an item, so it also meets null items.
    QTableWidget src(2, 2), dst, plain;
    src.setHorizontalHeaderLabels({"Item", "Qty"});
    src.horizontalHeaderItem(1)->setData(Qt::UserRole, 5);
    src.setVerticalHeaderItem(0, new QTableWidgetItem("1"));
    // The numbers kept behind the headings have to travel with the texts; code that reads a row's
    // number from its heading would otherwise find nothing in the copy.
    src.verticalHeaderItem(0)->setData(Qt::UserRole, 57);
    auto* cell = new QTableWidgetItem("PARA 500");
    QFont bold = cell->font();
    bold.setBold(true);
    bold.setPointSize(11);
    cell->setFont(bold);
    cell->setTextAlignment(Qt::AlignRight);
    cell->setBackground(Qt::yellow);
    cell->setForeground(Qt::red);
    // The table takes ownership of the item, so cell is not deleted here.
    src.setItem(0, 0, cell);
    src.setItem(1, 1, new QTableWidgetItem("10"));

    CopyGridFormat(&src, &dst, true);
    EXPECT_EQ(dst.rowCount(), 2);
    EXPECT_EQ(dst.columnCount(), 2);
    EXPECT_EQ(dst.horizontalHeaderItem(1)->text(), "Qty");
    EXPECT_EQ(dst.horizontalHeaderItem(1)->data(Qt::UserRole).toInt(), 5);
    EXPECT_EQ(dst.verticalHeaderItem(0)->data(Qt::UserRole).toInt(), 57);
    EXPECT_EQ(dst.item(0, 0)->text(), "PARA 500");
    EXPECT_TRUE(dst.item(0, 0)->font().bold());
    EXPECT_EQ(dst.item(0, 0)->font().pointSize(), 11);
    EXPECT_EQ(dst.item(0, 0)->textAlignment(), int(Qt::AlignRight));
    EXPECT_EQ(dst.item(0, 0)->background().color(), QColor(Qt::yellow));
    EXPECT_EQ(dst.item(0, 0)->foreground().color(), QColor(Qt::red));
    EXPECT_EQ(dst.item(1, 1)->text(), "10");

    // Without the formats the text still arrives, but the cell keeps the default font.
    CopyGridFormat(&src, &plain, false);
    EXPECT_EQ(plain.item(0, 0)->text(), "PARA 500");
    EXPECT_FALSE(plain.item(0, 0)->font().bold());
}

TEST_F(FormStyleTest, AmountTexts)
{
    // The amount is rounded to two decimals and padded on the left to 11 characters: "12.50" gets
    // six blanks, "1234567.01" gets one. Blank input gives an empty text, not a zero amount.
    EXPECT_EQ(RightAlignAmount("12.5"), "      12.50");
    EXPECT_EQ(RightAlignAmount("1234567.005"), " 1234567.01");
    EXPECT_EQ(RightAlignAmount(" "), "");
    EXPECT_EQ(DecimalFormat(3), "#0.000");
    EXPECT_EQ(DecimalFormat(0), "#0");
}

TEST_F(FormStyleTest, SetTopMostKeepsPlace)
{
    QWidget w;
    w.setGeometry(100, 120, 300, 200);
    ASSERT_TRUE(uitest::activate(&w));
    // Read after the window is shown, because showing it may move it.
    const QPoint at = w.pos();
    // Qt hides a visible window when its flags change, so SetTopMost has to show it again, and at
    // the same place. The checks on visibility and position cover both.
    mdlAgentry::SetTopMost(&w, true);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.pos(), at);
    mdlAgentry::SetTopMost(&w, false);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w.isVisible());
}

TEST_F(FormStyleTest, DialogsOfTheWindowKeepTheirOwnKeys)
{
    Form f;
    ASSERT_TRUE(uitest::activate(&f.w));
    // A dialog parented on the window is a window of its own: Enter is its own.
    QDialog dlg(&f.w);
    // Both edits belong to the dialog and were created after f.w was styled. Although dlg is a
    // child of f.w, Enter in it must not run the form's navigation.
    auto* edit = new QLineEdit(&dlg);
    auto* other = new QLineEdit(&dlg);
    (new QVBoxLayout(&dlg))->addWidget(edit);
    dlg.layout()->addWidget(other);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(other->hasFocus());
}

} // namespace

// A grid paints its rows in the grid colour and leaves the area below the
// last row and beside the last column in the window's background.
TEST_F(FormStyleTest, GridPaintsItsRowsOnly)
{
    QWidget w;
    auto* lay = new QVBoxLayout(&w);
    auto* grid = new QTableWidget(3, 2, &w);
    lay->addWidget(grid);
    SetFormStyle(&w);
    w.resize(400, 400);
    w.show();
    QApplication::processEvents();
    const QColor body = grid->palette().color(QPalette::Base);
    const QColor background = w.palette().color(QPalette::Window);
    // If the two colours were equal, the pixel checks below would pass whatever was painted.
    ASSERT_NE(body, background);
    const QImage shot = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    EXPECT_EQ(QColor(shot.pixel(cell.center())), body);
    // Ten pixels under the bottom edge of row 2, the last one. The assertion that follows keeps
    // the point inside the picture, as reading a pixel outside it gives no usable colour; the same
    // is done for the column side.
    const int below = grid->rowViewportPosition(2) + grid->rowHeight(2) + 10;
    ASSERT_LT(below, shot.height());
    EXPECT_EQ(QColor(shot.pixel(cell.center().x(), below)), background);
    const int beside = grid->columnViewportPosition(1) + grid->columnWidth(1) + 10;
    ASSERT_LT(beside, shot.width());
    EXPECT_EQ(QColor(shot.pixel(beside, cell.center().y())), background);
    // With no rows the whole grid is the window's background.
    grid->setRowCount(0);
    const QImage empty = grid->viewport()->grab().toImage();
    EXPECT_EQ(QColor(empty.pixel(empty.width() / 2, empty.height() / 2)), background);
}

// A date box takes a date typed as digits, with or without separators; each
// digit shows at once; another key starts the typing over.
TEST_F(FormStyleTest, DateBoxTakesATypedDate)
{
    QWidget w;
    auto* a = new QLineEdit(&w);
    auto* date = new QDateEdit(&w);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(date);
    SetFormStyle(&w);
    ASSERT_TRUE(uitest::activate(&w));
    struct Case { const char* typed; QDate expected; };
    // The day and month take two digits each when there are no separators, so 150425 is 15, 04,
    // 25, and a two-digit year falls in this century. With separators single digits will do. "07"
    // gives only a day, so January 2023 stays from the date set before.
    for (const Case& c : {Case{"15042025", QDate(2025, 4, 15)}, Case{"150425", QDate(2025, 4, 15)},
                          Case{"1/4/25", QDate(2025, 4, 1)}, Case{"31-12-2026", QDate(2026, 12, 31)},
                          Case{"5.6.2024", QDate(2024, 6, 5)}, Case{"07", QDate(2023, 1, 7)}}) {
        SCOPED_TRACE(c.typed);
        date->setDate(QDate(2023, 1, 20));
        a->setFocus();
        // Each round enters the box anew by Tab, so that its digits are not added to those of the
        // round before.
        QTest::keyClick(a, Qt::Key_Tab);
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClicks(date, c.typed);
        EXPECT_EQ(date->date(), c.expected);
    }
    // The day shows after its first digits, then the month.
    date->setDate(QDate(2023, 1, 20));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Tab);
    QTest::keyClicks(date, "12");
    EXPECT_EQ(date->date(), QDate(2023, 1, 12));
    // The typing goes on from the "12" above: these digits are taken as the month, turning 12
    // January into 12 March.
    QTest::keyClicks(date, "03");
    EXPECT_EQ(date->date(), QDate(2023, 3, 12));
}

// A day, month and year that make no date are refused in plain words, and the
// box keeps the date it held, whether the year ends the typing or another key.
TEST_F(FormStyleTest, DateBoxRefusesADateThatDoesNotExist)
{
    QWidget w;
    auto* a = new QLineEdit(&w);
    auto* date = new QDateEdit(&w);
    auto* b = new QLineEdit(&w);
    auto* l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(date);
    l->addWidget(b);
    SetFormStyle(&w);
    ASSERT_TRUE(uitest::activate(&w));
    // Key_unknown means that no closing key is sent, because a four-digit year completes the
    // typing by itself. After a two-digit year or a shorter entry more digits could follow, so Tab
    // or Enter has to end it.
    struct Case { const char* typed; Qt::Key end; const char* why; };
    // 2025 is no leap year, so 29 February is refused. In the "31/4" case no year is typed and
    // 2023 comes from the date the box holds, which is why the message names 31/04/2023.
    for (const Case& c : {Case{"29022025", Qt::Key_unknown, "There is no date 29/02/2025: February 2025 has only 28 days"},
                          Case{"31042025", Qt::Key_unknown, "There is no date 31/04/2025: April 2025 has only 30 days"},
                          Case{"310425", Qt::Key_Tab, "There is no date 31/04/2025"},
                          Case{"31/4", Qt::Key_Return, "There is no date 31/04/2023"},
                          Case{"15132025", Qt::Key_unknown, "a year has no month 13"},
                          Case{"00", Qt::Key_Tab, "a month has no day 0"}}) {
        SCOPED_TRACE(c.typed);
        prompts->clear();
        date->setDate(QDate(2023, 1, 20));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Tab);
        ASSERT_TRUE(date->hasFocus());
        QTest::keyClicks(date, c.typed);
        if (c.end != Qt::Key_unknown) QTest::keyClick(date, c.end);
        EXPECT_EQ(date->date(), QDate(2023, 1, 20));
        // Exactly one message: a refusal must not be repeated when the closing key also tries to
        // leave the box.
        ASSERT_EQ(prompts->shown().size(), 1u);
        EXPECT_TRUE(prompts->last().contains(c.why)) << prompts->last().toStdString();
        EXPECT_TRUE(prompts->last().contains("The date is not changed"));
        // The user stays in the box to type the date again.
        EXPECT_TRUE(date->hasFocus());
        // The refused digits must be forgotten, or these would be added to them. 2024 is a leap
        // year, so the same day is now accepted.
        QTest::keyClicks(date, "29022024");
        EXPECT_EQ(date->date(), QDate(2024, 2, 29));
    }
    // A date that exists, ended by another key or by leaving the box, is
    // kept without a word; so is a date the program sets meanwhile.
    prompts->clear();
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Tab);
    QTest::keyClicks(date, "300425");
    QTest::keyClick(date, Qt::Key_Tab);
    EXPECT_EQ(date->date(), QDate(2025, 4, 30));
    QTest::keyClicks(date, "0105");
    date->setDate(QDate(2023, 1, 20));
    b->setFocus();
    EXPECT_EQ(date->date(), QDate(2023, 1, 20));
    EXPECT_TRUE(prompts->shown().empty());
}

// A list box kept shut is passed through by Tab without its list opening.
TEST_F(FormStyleTest, ListKeptShutStaysShutOnTab)
{
    QWidget w;
    auto* a = new QLineEdit(&w);
    auto* cbo = new QComboBox(&w);
    cbo->addItems({"RACK A", "RACK B"});
    auto* l = new QVBoxLayout(&w);
    l->addWidget(a);
    l->addWidget(cbo);
    SetFormStyle(&w);
    // Without this call, a combo box of this kind opens its list on entry once SetFormStyle has
    // run.
    KeepListShut(cbo);
    ASSERT_TRUE(uitest::activate(&w));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Tab);
    ASSERT_TRUE(cbo->hasFocus());
    // The list could open a moment after the focus arrives, so events are run for a while before
    // checking; an immediate check could pass too early.
    QTest::qWait(20);
    EXPECT_FALSE(cbo->view()->isVisible());
}
