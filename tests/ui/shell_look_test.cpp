// The toolkit faults a counter clerk meets first: Enter in a date box, the
// calculator on its own and its readout, codes in a list export, the icons.

#include "core/ui/Calculator.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Icons.h"
#include "core/ui/ServerText.h"
#include "core/ui/Wallpaper.h"
#include "core/ui/XlsxWriter.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace mdlControlManager;

namespace {

// Small windows are built from Qt widgets, passed through SetFormStyle and driven with simulated
// keys, while the functions for icons, captions, server names and number texts are called directly
// and compared with fixed answers. Tests that follow the keyboard activate their window first,
// because a Qt widget reports focus only while its window is active. Child widgets are made before
// SetFormStyle runs, so that the call finds them under the window it is given.
class ToolkitTest : public UiTest {};

TEST_F(ToolkitTest, EnterInADateBoxMovesOnAndArrowsStillReachTheSections)
{
    QWidget w;
    auto* before = new QLineEdit(&w);
    // Qt's default tab order is the order in which the children are made, so before, date, after
    // is the path Enter should take and Shift+Enter should take back.
    auto* date = new QDateEdit(QDate(2024, 6, 5), &w);
    auto* after = new QLineEdit(&w);
    auto* l = new QVBoxLayout(&w);
    for (QWidget* c : std::initializer_list<QWidget*>{before, date, after})
        l->addWidget(c);
    SetFormStyle(&w);
    ASSERT_TRUE(uitest::activate(&w));

    date->setFocus();
    // Sections count from 0, so 1 is the middle one. Up turns 5 June into 5 July, which holds only
    // while the display format keeps the month in the middle.
    date->setCurrentSectionIndex(1);
    QTest::keyClick(date, Qt::Key_Up);   // the arrow keys still work on a section
    EXPECT_EQ(date->date(), QDate(2024, 7, 5));
    QTest::keyClick(date, Qt::Key_Return);  // one Enter leaves the box, from any section
    EXPECT_TRUE(after->hasFocus());
    QTest::keyClick(after, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(date->hasFocus());
    // From the last section Shift+Enter must leave the whole box, not step back to section 1. The
    // date compared at the end shows that no Enter changed it.
    date->setCurrentSectionIndex(2);
    QTest::keyClick(date, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    EXPECT_EQ(date->date(), QDate(2024, 7, 5));
}

TEST_F(ToolkitTest, FormStyleKeepsAWidgetsOwnFill)
{
    QWidget w;
    auto* own = new QLabel("0.", &w);
    own->setAutoFillBackground(true);
    QPalette p = own->palette();
    p.setColor(QPalette::Window, Qt::black);
    own->setPalette(p);
    // Both labels start with the fill flag on. Only the first one sets a Window colour in its own
    // palette, and that is what must save its fill from SetFormStyle.
    auto* plain = new QLabel("Name", &w);
    plain->setAutoFillBackground(true);
    SetFormStyle(&w);
    EXPECT_TRUE(own->autoFillBackground());
    EXPECT_EQ(own->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_FALSE(plain->autoFillBackground());   // an ordinary label stays see-through

    // The calculator's readout: light-green digits on black.
    frmCalculator calc;
    auto* readout = calc.findChild<QLabel*>("Readout");
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(readout->autoFillBackground());
    EXPECT_EQ(readout->palette().color(QPalette::Window), QColor(Qt::black));
    EXPECT_EQ(readout->palette().color(QPalette::WindowText), QColor(0xE1, 0xF2, 0xBD));
    // grab() paints the label without the window being shown, so this checks the pixels really
    // drawn and not just the palette.
    const QImage shot = readout->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(2, 2)), QColor(Qt::black));
}

TEST_F(ToolkitTest, StandaloneCalculatorShowsTheResultAndEscCloses)
{
    QWidget owner;
    owner.resize(400, 300);
    ASSERT_TRUE(uitest::activate(&owner));
    // The pointer is guarded because the calculator may be deleted when it closes, and the last
    // check still has to look at it.
    QPointer<frmCalculator> calc = frmCalculator::OpenStandalone(&owner);
    ASSERT_TRUE(calc);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == calc.data(); }, 2000));
    EXPECT_TRUE(calc->isStandalone());
    // The keys go to the calculator's "=", not to the window under it.
    QWidget* focus = calc->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->objectName(), "Operator4");
    // The application-wide focus is compared only if the window did become active; the window's
    // own focus widget is known either way.
    if (QApplication::activeWindow() == calc.data()) {
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }

    QTest::keyClicks(focus, "250+50=");
    EXPECT_EQ(calc->readout(), "300.");
    EXPECT_TRUE(calc->isVisible());
    QTest::keyClick(calc->focusWidget(), Qt::Key_Return);   // Enter is "=" too: stays open
    EXPECT_TRUE(calc->isVisible());
    // The sum goes on from the readout: 300 * 2 = 600. Had the extra Enter added 50 again, the
    // result would be 700.
    QTest::keyClicks(calc->focusWidget(), "*2");
    QTest::keyClick(calc->focusWidget(), Qt::Key_Enter);
    EXPECT_EQ(calc->readout(), "600.");
    EXPECT_TRUE(calc->isVisible());

    // A second call brings the same calculator forward.
    EXPECT_EQ(frmCalculator::OpenStandalone(&owner), calc.data());
    QTest::keyClick(calc->focusWidget(), Qt::Key_Escape);
    // Closing may hide the window at once and delete it later, so events get a moment to run and
    // either outcome passes.
    QApplication::processEvents();
    QTest::qWait(10);
    EXPECT_TRUE(!calc || !calc->isVisible());
}

TEST_F(ToolkitTest, LongDigitCodesAndLeadingZerosStayText)
{
    struct Case { const char* text; bool number; };
    // The length limit lies between 11 and 12 digits and counts the whole part only:
    // 12345678901.25 has 13 digits and is still a number. A leading zero makes a text unless the
    // decimal point follows it, as in 0.50.
    const Case cases[] = {
        {"8901234567890", false},   // a 13-digit barcode
        {"123456789012", false},    // 12 digits
        {"12345678901", true},      // 11 digits: still an amount
        {"12345678901.25", true},
        {"00123", false},
        {"0.50", true},
        {"-1250.50", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xlsx::isPlainNumber(c.text), c.number) << c.text;
}

TEST_F(ToolkitTest, IconsAreBundledAndCommandButtonsGetThem)
{
    for (const char* name : {"document-new", "go-previous", "accessories-text-editor", "edit-find",
                             "document-save", "document-print", "window-close", "emblem-default",
                             "process-stop", "accessories-calculator", "go-first", "go-last",
                             "x-office-spreadsheet"}) {
        EXPECT_TRUE(ui::hasBundledIcon(name)) << name;
        EXPECT_FALSE(ui::icon(name).isNull()) << name;
    }
    EXPECT_EQ(ui::iconNameForCaption("&Save"), "document-save");
    EXPECT_EQ(ui::iconNameForCaption("Print..."), "document-print");
    EXPECT_TRUE(ui::iconNameForCaption("7").isEmpty());
    // The bracketed key, the ampersand and outer blanks play no part in the choice. Print and Show
    // both carry F6 here and still get different icons, and a caption with nothing but a key gets
    // none.
    EXPECT_EQ(ui::iconNameForCaption("Refresh[F8]"), "view-refresh");
    EXPECT_EQ(ui::iconNameForCaption(" &Print [F6]"), "document-print");
    EXPECT_EQ(ui::iconNameForCaption("&Show [F6]"), "go-next");
    EXPECT_EQ(ui::iconNameForCaption("&Excel"), "x-office-spreadsheet");
    EXPECT_EQ(ui::iconNameForCaption("Export"), "x-office-spreadsheet");
    EXPECT_TRUE(ui::iconNameForCaption("[F12]").isEmpty());
    QWidget w;
    auto* save = new QPushButton("&Save", &w);
    auto* digit = new QPushButton("7", &w);
    SetFormStyle(&w);
    EXPECT_FALSE(save->icon().isNull());
    EXPECT_TRUE(digit->icon().isNull());
    EXPECT_FALSE(ui::logo(48).isNull());
}

TEST_F(ToolkitTest, BackgroundIsNeverPlainBlackAndAWallpaperReplacesIt)
{
    const QImage bg = ui::desktopBackground(QSize(800, 600), {}, {"Test Traders", "Friday, 5 July 2024"}).toImage();
    for (QPoint p : {QPoint(0, 0), QPoint(400, 300), QPoint(799, 599)})
        EXPECT_GT(QColor(bg.pixel(p)).lightness(), 120) << p.x() << "," << p.y();
    // A picture of 10 by 10 has to cover all of 800 by 600, so the centre and the last pixel are
    // both looked at.
    QPixmap red(10, 10);
    red.fill(Qt::red);
    const QImage wall = ui::desktopBackground(QSize(800, 600), red, {"Test Traders"}).toImage();
    EXPECT_EQ(QColor(wall.pixel(400, 300)), QColor(Qt::red));
    EXPECT_EQ(QColor(wall.pixel(799, 599)), QColor(Qt::red));
}

TEST_F(ToolkitTest, ServerShownAsLocalOrHostAndPort)
{
    EXPECT_EQ(ui::serverDisplayName(""), "local");
    EXPECT_EQ(ui::serverDisplayName("local"), "local");
    // The folder and the user stay out of the displayed name; only a host that is not local is
    // shown, with its port.
    EXPECT_EQ(ui::serverDisplayName("host=local folder=/srv/varnok"), "local");
    EXPECT_EQ(ui::serverDisplayName("host=db.shop.lan port=5433 user=varnok"), "db.shop.lan:5433");
}

} // namespace
