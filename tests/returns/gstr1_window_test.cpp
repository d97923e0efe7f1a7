// The GST Returns window as the owner uses it: from the menu, Show by
// keyboard, the messages, the export, Esc.
#include "Gstr1Fixture.h"

#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/Desktop.h"
#include "core/ui/XlsxReader.h"
#include "returns/Register.h"
#include "returns/frmGSTReturns.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

class Gstr1WindowTest : public Gstr1Test {
protected:
    void SetUp() override
    {
        Gstr1Test::SetUp();
        if (IsSkipped()) return;
        shell::clearRegistry();
        returns::registerWindows();
        main = std::make_unique<frmMDIMain>(nullptr, QDate(2024, 8, 31));
        main->resize(1200, 800);
        main->show();
        ui::setOpenHandler([this](const QUrl& u) {
            opened << u.toString();
            return true;
        });
    }
    void TearDown() override
    {
        ui::setOpenHandler({});
        main.reset();
        QApplication::processEvents();
        shell::clearRegistry();
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
        Gstr1Test::TearDown();
    }

    returns::frmGSTReturns* openFromMenu()
    {
        main->runMenuCommand("mnuGSTReturns");
        QApplication::processEvents();
        return main->findChild<returns::frmGSTReturns*>("frmGSTReturns");
    }
    static int rows(returns::frmGSTReturns* w, const char* grid) { return w->grid(grid)->model()->rowCount(); }

    std::unique_ptr<frmMDIMain> main;
    QStringList opened;
};

TEST_P(Gstr1WindowTest, FromTheMenuShowByKeyboardAndEsc)
{
    fillMonth();
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "GST Returns");
    auto* kinds = w->findChild<QListWidget*>("cboVchtype");
    ASSERT_NE(kinds, nullptr);
    QStringList offered;
    for (int i = 0; i < kinds->count(); ++i) {
        offered << kinds->item(i)->text();
        EXPECT_EQ(kinds->item(i)->checkState(), Qt::Checked);
    }
    EXPECT_EQ(offered, QStringList({"Sales", "Sales Return"}));
    auto* tabs = w->findChild<QTabWidget*>("sstMain");
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    EXPECT_EQ(captions, QStringList({"b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur", "exp", "exemp", "hsn", "docs"}));

    // The working date is the last of August: the month from the first.
    w->setPeriod(from, to);
    auto* show = w->findChild<QPushButton*>("cmdShowb2b");
    show->setFocus();
    QTest::keyClick(show, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(rows(w, "msgb2b"), 2);
    EXPECT_EQ(rows(w, "msgb2cl"), 1);
    EXPECT_EQ(rows(w, "msgdocs"), 2);
    EXPECT_EQ(w->grid("msgb2b")->model()->headerData(0, Qt::Horizontal).toString(), "GSTIN/UIN of Recipient");
    EXPECT_TRUE(show->isEnabled());
    EXPECT_EQ(prompts->texts(), QStringList());

    // The menu again brings the same window forward.
    EXPECT_EQ(openFromMenu(), w);

    QPointer<returns::frmGSTReturns> alive(w);
    w->grid("msgb2b")->setFocus();
    QTest::keyClick(w->grid("msgb2b"), Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

TEST_P(Gstr1WindowTest, MessagesLeaveTheLastShowInTheGrids)
{
    fillMonth();
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->setPeriod(from, to);
    w->cmdShow_Click();
    ASSERT_EQ(rows(w, "msgb2cs"), 2);

    // Nothing ticked.
    w->setTickedKinds({});
    w->cmdShow_Click();
    EXPECT_EQ(prompts->last(), "Please choose atleast one voucher type to Show report");
    EXPECT_EQ(rows(w, "msgb2cs"), 2);

    // A table that cannot be made: its error, and every grid as before.
    w->setTickedKinds({"Sales", "Sales Return"});
    db.exec("ALTER TABLE tblStockJournalDetail RENAME TO tblGoneDetail");
    w->setPeriod(QDate(2024, 7, 1), QDate(2024, 7, 31));
    w->cmdShow_Click();
    EXPECT_TRUE(prompts->last().contains("tblStockJournalDetail", Qt::CaseInsensitive)) << prompts->last().toStdString();
    EXPECT_EQ(rows(w, "msgb2b"), 2);
    EXPECT_EQ(rows(w, "msgb2cs"), 2);
    db.exec("ALTER TABLE tblGoneDetail RENAME TO tblStockJournalDetail");

    // The export writes the period that was shown, not the dates now in the boxes.
    const QString path = w->cmdExport_Click();
    EXPECT_TRUE(path.endsWith("GSTR1_20240801_20240831.xlsx")) << path.toStdString();
    EXPECT_EQ(opened, QStringList({QUrl::fromLocalFile(path).toString()}));
}

TEST_P(Gstr1WindowTest, ExportOfTheSheetInFrontAndShortHsnCodes)
{
    fillMonth();
    addItem(502, "300", "NOS");
    bill(30, QDate(2024, 8, 15), kWalkIn, 32, "GSTR1 B2CS", {{5, 10, false, 0, 502, 1}});
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);

    // Before any Show there is nothing to export.
    EXPECT_TRUE(w->cmdExport_Click().isEmpty());
    EXPECT_EQ(prompts->last(), "There is nothing to export for this period.");

    w->setPeriod(from, to);
    w->findChild<QComboBox*>("cboHSNDigits")->setCurrentText("4");
    w->cmdShow_Click();
    EXPECT_EQ(prompts->last(), "These HSN codes have fewer than 4 digits: 300");
    EXPECT_EQ(w->grid("msghsn")->model()->index(0, 0).data(Qt::BackgroundRole).isValid(), true);

    w->findChild<QTabWidget*>("sstMain")->setCurrentIndex(1);
    w->findChild<QCheckBox*>("chkkExportSelected")->setChecked(true);
    const QString path = w->cmdExport_Click();
    ASSERT_FALSE(path.isEmpty());
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    EXPECT_EQ(book.sheetNames(), QStringList({"b2cl"}));

    // The portal's pages open in the browser.
    w->openDownloadPage();
    w->openLoginPage();
    EXPECT_TRUE(opened.contains("https://www.gst.gov.in/download/returns"));
    EXPECT_TRUE(opened.contains("https://services.gst.gov.in/services/login"));
}

TEST_P(Gstr1WindowTest, ShowAndExportHaveKeysAndTheReceiverIsNamed)
{
    fillMonth();
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    w->setPeriod(from, to);

    // Alt+S shows, Alt+E exports (their mnemonics); the tips name the keys.
    auto* show = w->findChild<QPushButton*>("cmdShowb2b");
    auto* exportButton = w->findChild<QPushButton*>("cmdExport");
    EXPECT_EQ(show->toolTip(), "Show [Alt+S]");
    EXPECT_EQ(exportButton->toolTip(), "Export [Alt+E]");
    EXPECT_FALSE(show->icon().isNull());
    EXPECT_FALSE(exportButton->icon().isNull());
    EXPECT_EQ(show->shortcut(), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(exportButton->shortcut(), QKeySequence(Qt::ALT | Qt::Key_E));
    show->click();
    QApplication::processEvents();
    EXPECT_EQ(rows(w, "msgb2b"), 2);
    // The screen names the receiver by the party's name, not its code.
    EXPECT_EQ(w->grid("msgb2b")->model()->index(0, 1).data().toString(), "RAVI MEDICALS");
    exportButton->click();
    QApplication::processEvents();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith("GSTR1_20240801_20240831.xlsx")) << opened.first().toStdString();
    EXPECT_EQ(prompts->texts(), QStringList());
}

// Esc on the open HSN-digits list closes the list and keeps the window and
// the digits chosen; the next Esc closes the window.
TEST_P(Gstr1WindowTest, EscOnTheHsnListClosesOnlyTheList)
{
    auto waitFor = [](const std::function<bool()>& done) {
        for (int i = 0; i < 100 && !done(); ++i) QTest::qWait(20);
        return done();
    };
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(uitest::activate(main.get()));
    auto* digits = w->findChild<QComboBox*>("cboHSNDigits");
    ASSERT_NE(digits, nullptr);
    digits->setCurrentText("4");
    // Tabbed into, the box opens its list.
    digits->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitFor([&] { return digits->view()->isVisible(); }));
    QTest::keyClick(digits->view(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !digits->view()->isVisible(); }));
    QPointer<returns::frmGSTReturns> alive(w);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(digits->currentText(), "4");

    // With the list closed, Esc closes the window.
    ASSERT_FALSE(digits->view()->isVisible());
    QTest::keyClick(digits, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
}

// Tab walks every box of the window in order, from the buttons round to the
// dates and the HSN digits; the digits' list, dropped as the box is entered,
// hands Tab on (taking the entry marked) and Shift+Tab back.
TEST_P(Gstr1WindowTest, TabReachesEveryBox)
{
    returns::frmGSTReturns* w = openFromMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(uitest::activate(main.get()));
    auto* digits = w->findChild<QComboBox*>("cboHSNDigits");
    ASSERT_NE(digits, nullptr);
    digits->setCurrentText("4");
    auto press = [](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ASSERT_TRUE(uitest::pressAsUser(key, mods));
    };
    w->findChild<QPushButton*>("cmdShowb2b")->setFocus(Qt::TabFocusReason);
    QStringList walked;
    for (int i = 0; i < 30 && !HasFatalFailure(); ++i) {
        QWidget* f = QApplication::focusWidget();
        // the digits' open list counts as its box
        const QString name = f == digits->view() ? digits->objectName() : f ? f->objectName() : QString();
        if (walked.isEmpty() || walked.last() != name) walked << name;
        if (name == "cboHSNDigits") {
            // the digits' list is open: Down marks 6, Tab takes it and goes on
            for (int t = 0; t < 50 && !digits->view()->isVisible(); ++t) QTest::qWait(10);
            ASSERT_TRUE(digits->view()->isVisible());
            press(Qt::Key_Down);
            press(Qt::Key_Tab);
            EXPECT_FALSE(digits->view()->isVisible());
            EXPECT_EQ(digits->currentText(), "6");
            walked << QApplication::focusWidget()->objectName();
            break;
        }
        press(Qt::Key_Tab);
    }
    const QStringList boxes{"cmdShowb2b", "cmdExport", "chkkExportSelected", "dtpFrom", "dtpTo", "cboVchtype",
                            "cboHSNDigits", "cmdShowb2b"};
    int at = -1;
    for (const QString& b : boxes) {
        const int next = walked.indexOf(b, at + 1);
        EXPECT_GT(next, at) << b.toStdString() << " not reached in order: " << walked.join(", ").toStdString();
        at = std::max(at, next);
    }
    // Shift+Tab from the list goes back to the voucher kinds.
    digits->setFocus(Qt::TabFocusReason);
    for (int t = 0; t < 50 && !digits->view()->isVisible(); ++t) QTest::qWait(10);
    ASSERT_TRUE(digits->view()->isVisible());
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(digits->view()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->findChild<QListWidget*>("cboVchtype"));
}

VARNOK_DB_TEST(Gstr1WindowTest);
