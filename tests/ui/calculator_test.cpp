// The pop-up calculator: arithmetic from left to right, the readout, memory,
// clear keys, the limits and the result written back into its box.

#include "core/Globals.h"
#include "core/ui/Calculator.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class CalculatorTest : public UiTest {
protected:
    // Runs keys as the keyboard types them: digits, ".", + - * / and "=".
    static void keys(frmCalculator& c, const QString& seq)
    {
        for (QChar ch : seq) {
            if (ch.isDigit()) c.NumKey(ch.digitValue());
            else if (ch == '.') c.DecimalKey();
            else c.Operator(QString("+-*/=").indexOf(ch));
        }
    }
    // A calculator opened on a box showing `value`, as the numeric key filter does.
    void openOn(frmCalculator& c, const QString& value)
    {
        box.setText(value);
        c.objCtrl = &box;
        c.setReadoutValue(value.toDouble());
        c.LastInput = "NUMS";
    }
    QLineEdit box;
};

TEST_F(CalculatorTest, ResultInTheAmountFormat)
{
    struct Case { const char* start; const char* keys; const char* amtFormat; const char* result; };
    const Case cases[] = {
        {"250", "+50=", "#0.00", "300.00"},
        {"250", "+50=", "#0.000", "300.000"},
        {"2", "+3*4=", "#0.00", "20.00"},       // strictly left to right
        {"5", "-8=", "#0.00", "-3.00"},
        {"1.5", "+2.25=", "#0.00", "3.75"},
        {"10", "/4=", "#0.00", "2.50"},
        {"12", "=", "#0.00", "12.00"},
        {"7", "+.5=", "#0.00", "7.50"},          // a number begun with its point
        {"100", "*-2=", "#0.00", "-200.00"},     // minus after an operator: a negative number
    };
    for (const Case& k : cases) {
        gSettings().gAmtFormat = k.amtFormat;
        frmCalculator c;
        openOn(c, k.start);
        keys(c, k.keys);
        EXPECT_EQ(box.text(), k.result) << k.start << k.keys;
        EXPECT_EQ(c.result(), QDialog::Accepted);
    }
}

TEST_F(CalculatorTest, ReadoutShowsTheNumberWithItsPoint)
{
    frmCalculator c;
    EXPECT_EQ(c.readout(), "0.");
    keys(c, "12");
    EXPECT_EQ(c.readout(), "12.");
    keys(c, ".5");
    EXPECT_EQ(c.readout(), "12.5");
    keys(c, "+");
    EXPECT_EQ(c.readout(), "12.5");
    keys(c, "3");
    EXPECT_EQ(c.readout(), "3.");
    keys(c, "-");
    EXPECT_EQ(c.readout(), "15.5");
    c.setReadoutValue(250);
    EXPECT_EQ(c.readout(), "250.");
}

TEST_F(CalculatorTest, DivisionByZeroLeavesTheCalculatorAsBefore)
{
    frmCalculator c;
    openOn(c, "7");
    keys(c, "/0");
    const QString before = c.readout();
    keys(c, "=");
    EXPECT_EQ(prompts->last(), "Can't divide by zero");
    EXPECT_EQ(prompts->shown().back().icon, ui::Icon::Warning);
    EXPECT_EQ(prompts->shown().back().title, "Calculator");
    EXPECT_EQ(c.readout(), before);
    EXPECT_EQ(box.text(), "7");   // nothing written back
    EXPECT_NE(c.result(), QDialog::Accepted);
    keys(c, "2=");                // the division goes on with another divisor
    EXPECT_EQ(box.text(), "3.50");
}

TEST_F(CalculatorTest, FifteenDigitsAtMost)
{
    frmCalculator c;
    keys(c, "123456789012345");
    EXPECT_TRUE(prompts->shown().empty());
    keys(c, "6");
    EXPECT_EQ(prompts->last(), "Maximum digits  15\nCannot add another digit");
    EXPECT_EQ(c.readout(), "123456789012345.");
}

TEST_F(CalculatorTest, MemoryAndClearKeys)
{
    frmCalculator c;
    keys(c, "5");
    c.MemoKey(0);   // M+
    EXPECT_TRUE(c.memoryFlag());
    EXPECT_EQ(c.findChild<QLabel*>("lblMemoFlag")->text(), "M");
    keys(c, "3");
    c.MemoKey(0);
    keys(c, "1");
    c.MemoKey(2);   // MR
    EXPECT_EQ(c.readout(), "8.");
    c.MemoKey(1);   // M- : 8 - 8
    EXPECT_FALSE(c.memoryFlag());
    keys(c, "5");
    c.MemoKey(0);
    c.CancelKey();  // C clears the memory too
    EXPECT_FALSE(c.memoryFlag());
    EXPECT_EQ(c.readout(), "0.");

    // CE after a wrong digit gives back the number as it was.
    keys(c, "12");
    keys(c, "9");
    c.CancelEntryKey();
    EXPECT_EQ(c.readout(), "12.");
    EXPECT_EQ(c.LastInput, "CE");
}

TEST_F(CalculatorTest, KeyboardAndButtons)
{
    frmCalculator c;
    openOn(c, "250");
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    QTest::keyClicks(&c, "abc");   // other characters are dropped
    EXPECT_EQ(c.readout(), "250.");
    QTest::mouseClick(c.findChild<QPushButton*>("Cancel"), Qt::LeftButton);   // "C" clears, the window stays
    EXPECT_EQ(c.readout(), "0.");
    EXPECT_TRUE(c.isVisible());
    QTest::mouseClick(c.findChild<QPushButton*>("NumKey4"), Qt::LeftButton);
    QTest::mouseClick(c.findChild<QPushButton*>("Operator2"), Qt::LeftButton);
    QTest::keyClicks(c.findChild<QPushButton*>("Operator4"), "2.5");
    EXPECT_EQ(c.readout(), "2.5");
    QTest::mouseClick(c.findChild<QPushButton*>("CopyButton"), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "2.5");
    QTest::keyClick(&c, Qt::Key_Return);
    EXPECT_EQ(box.text(), "10.00");
    EXPECT_FALSE(c.isVisible());
}

TEST_F(CalculatorTest, EscClosesAndWritesNothing)
{
    frmCalculator c;
    openOn(c, "40");
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    QTest::keyClicks(&c, "+5");
    QTest::keyClick(&c, Qt::Key_Escape);
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(box.text(), "40");
}

TEST_F(CalculatorTest, CloseAreaWritesNothing)
{
    frmCalculator c;
    openOn(c, "1");
    c.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&c));
    keys(c, "+5");
    QTest::mouseClick(c.findChild<QLabel*>("lblClose"), Qt::LeftButton);
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(box.text(), "1");
    EXPECT_EQ(c.windowTitle(), "Nok Calculator");
}

} // namespace
