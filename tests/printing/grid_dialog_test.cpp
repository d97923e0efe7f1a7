// The "Print Options" dialog around a grid print: sheet counts and the print
// size options, margins and pagination, the close box, fast text printing,
// refusals; and the report window's print of a trial balance to PDF.

#include "FakeGrid.h"
#include "RecordingDevice.h"
#include "core/Globals.h"
#include "core/ui/Registry.h"
#include "printing/ModelGrid.h"
#include "printing/P001.h"
#include "printing/RawPrinter.h"
#include "support/ScriptedPrompter.h"
#include "ui/UiHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QImage>
#include <QFontMetricsF>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;
using testprint::FakeGrid;
using testprint::RecordingTarget;

namespace griddialog {

// Each test gets fresh members, so its registry, PDF and recorded pages start empty. Normal pages
// go to the recording target, fast text to the sink and message boxes to the scripted prompter;
// the dialog itself is driven by the modal runner a test installs before it calls PrintGRID.
class GridDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings that one dialog stores are read back by the next one within a test, but vanish
        // with the temporary directory.
        ui::Registry::setRoot(dir.filePath(QStringLiteral("registry")));
        gLogin().gApp = QStringLiteral("GridDialogTest");
        // Text formatted with the default locale must not depend on the machine the test runs on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::India));
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        // A4 less 5 mm at each side leaves 200 by 287 mm, about 11339 by 16271 twips. The sheet
        // counts the tests expect follow from that room.
        pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        setRawPrinter(&sink);
    }
    void TearDown() override
    {
        // The runner is static and holds a lambda that refers to locals of the test body, which
        // are gone by now; a later dialog must not call it.
        P001::setModalRunner({});
        // The sink dies with the fixture, so the global pointer has to let go of it first.
        setRawPrinter(nullptr);
        ui::Registry::setRoot({});
        gLogin().gApp.clear();
        QLocale::setDefault(QLocale::system());
    }
    // A dialog printing onto the recording target.
    std::unique_ptr<P001> dialog()
    {
        // The dialog receives the addresses of fixture members. A test keeps the returned dialog
        // in a local, which is destroyed before the fixture.
        auto d = std::make_unique<P001>();
        d->setPrinter(&pdf);
        d->setPageTarget(&target);
        return d;
    }
    QTemporaryDir dir;
    QPrinter pdf{QPrinter::HighResolution};
    RecordingTarget target;
    MemoryRawPrinter sink;
    ScopedPrompter prompts;
};

// Builds a grid of one heading row and the given number of body rows. Each cell's text names its
// own place, so row 1, column 2 reads "R1C2" and a test can tell from a page which part of the
// grid reached it.
FakeGrid wideGrid(int cols, double width, int rows)
{
    // The extra row is the heading, row 0; body rows therefore count from 1 up to and including
    // rows.
    FakeGrid g(rows + 1, cols, width);
    for (int c = 0; c < cols; ++c) {
        g.set(0, c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= rows; ++r) g.set(r, c, QStringLiteral("R%1C%2").arg(r).arg(c));
    }
    return g;
}

} // namespace griddialog

using namespace griddialog;

TEST_F(GridDialogTest, AGridOnOneSheetPrintsFullSize)
{
    FakeGrid g = testprint::partyGrid(3);
    auto d = dialog();
    // The expectations inside the runner count only if it is called, so the flag is checked after
    // the print.
    bool ran = false;
    // The runner takes the place of the user at the open dialog: it receives the dialog, works its
    // controls and returns whether it was accepted. PrintGRID is false when the runner returns
    // false.
    P001::setModalRunner([&](P001& p) {
        ran = true;
        EXPECT_TRUE(p.printButton()->isEnabled());
        EXPECT_TRUE(p.fullSizeOption()->isChecked());
        // With one sheet each way there is nothing to scale down to.
        EXPECT_FALSE(p.scaleOption()->isEnabled());
        EXPECT_EQ(p.sheetsWideText(), QStringLiteral("1 Sheets Wide"));
        EXPECT_EQ(p.sheetsHighText(), QStringLiteral("1 Sheets High"));
        EXPECT_EQ(p.statusText(1), QStringLiteral("Pages: 1"));
        EXPECT_EQ(p.statusText(2), QStringLiteral("Copies: 1"));
        EXPECT_EQ(p.tabs()->count(), 6);
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(d->PrintGRID(g, 0, QStringLiteral("ACME"), 1631));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(d->PrintComplete());
    // This is an ASSERT because the next lines index the first page.
    ASSERT_EQ(target.pages.size(), 1u);
    EXPECT_TRUE(target.pages[0]->hasText(QStringLiteral("ACME")));
    EXPECT_TRUE(target.pages[0]->hasText(QStringLiteral("Party 3")));
}

TEST_F(GridDialogTest, WithoutTheDialogTheLimitedRangePrintsAndTheLimitsGo)
{
    // Eight columns of 1000 make 8000 twips, which fit one sheet across, so a missing column is
    // the work of the limits and not of a page break.
    FakeGrid g = wideGrid(8, 1000, 10);
    auto d = dialog();
    P001::setModalRunner([&](P001&) {
        ADD_FAILURE() << "no dialog with DefSettings 0";
        return false;
    });
    // The limits are columns 2 to 5 and rows 0 to 0. Only the heading row is printed: H2 and H5
    // appear, H6 lies beyond the last column and R1C2 below the last row.
    d->SetPrintLimits(2, 5, 0, 0);
    EXPECT_TRUE(d->options().limitsActive());
    // The last argument is DefSettings, and 0 prints at once without calling the runner.
    ASSERT_TRUE(d->PrintGRID(g, 0, QStringLiteral("ACME"), 0));
    EXPECT_TRUE(d->PrintComplete());
    EXPECT_EQ(d->options().copies, 1);
    // Limits hold for one print only; left in place they would cut down the next grid printed
    // through the same dialog.
    EXPECT_FALSE(d->options().limitsActive());
    ASSERT_EQ(target.pages.size(), 1u);
    EXPECT_TRUE(target.pages[0]->hasText(QStringLiteral("H2")));
    EXPECT_TRUE(target.pages[0]->hasText(QStringLiteral("H5")));
    EXPECT_FALSE(target.pages[0]->hasText(QStringLiteral("H6")));
    EXPECT_FALSE(target.pages[0]->hasText(QStringLiteral("R1C2")));
    // No title placement with DefSettings 0.
    EXPECT_FALSE(target.pages[0]->hasText(QStringLiteral("ACME")));
}

TEST_F(GridDialogTest, AFailingPrinterEndsTheRunAndSaysSo)
{
    // Two columns of 8000 are wider than a sheet and 150 rows add length, so at full size there is
    // a second page for the printer to fail on.
    FakeGrid g = wideGrid(2, 8000, 150);
    auto d = dialog();
    target.failAtPage = 2;
    P001::setModalRunner([&](P001& p) {
        // The answer has to be queued before clickPrint, which raises the question about the
        // columns while it runs.
        prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
        p.fullSizeOption()->setChecked(true);
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    EXPECT_FALSE(d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631));
    EXPECT_TRUE(target.aborted);
    // The page finished before the failure stays recorded; the failing one is not added.
    EXPECT_EQ(target.pages.size(), 1u);
    EXPECT_TRUE(prompts->wasShown(QStringLiteral("The printer stopped.")));
    EXPECT_EQ(prompts->shown().back().title, QStringLiteral("Unexpected Error"));
}

TEST_F(GridDialogTest, SheetBoxesStayWithinTheCountedSheets)
{
    // Four columns of 4000 need 16000 twips against about 11339 on the paper, hence two sheets
    // wide and the scale option chosen beforehand.
    FakeGrid g = wideGrid(4, 4000, 5);
    auto d = dialog();
    P001::setModalRunner([&](P001& p) {
        EXPECT_EQ(p.sheetsWideText(), QStringLiteral("2 Sheets Wide"));
        EXPECT_TRUE(p.scaleOption()->isChecked());
        // The box's upper limit is the counted number of sheets, so 3 is pulled back to 2; the
        // copies box has 1 as its lower limit.
        p.pagesWideBox()->setValue(3);
        EXPECT_EQ(p.pagesWideBox()->value(), 2);
        p.copiesBox()->setValue(0);
        EXPECT_EQ(p.copiesBox()->value(), 1);
        return false;   // Cancel
    });
    EXPECT_FALSE(d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631));
    // PrintComplete is true after a cancel as well, so it does not tell whether anything was
    // printed; the return value of PrintGRID does.
    EXPECT_TRUE(d->PrintComplete());
    EXPECT_TRUE(target.pages.empty());
}

// Pagination is counted to show that it runs once for a changed margin and not at all for an
// unchanged one.
TEST_F(GridDialogTest, AMarginArrowStepPaginatesARetypedMarginDoesNot)
{
    FakeGrid g = wideGrid(3, 2000, 5);
    auto d = dialog();
    P001::setModalRunner([&](P001& p) {
        QDoubleSpinBox* top = p.marginBox(0);
        const int before = p.paginations();
        top->stepUp();   // one millimetre: 56.7 twips
        // The handler is called directly, as no real focus change ends the edit here. The step and
        // the handler together may add only one pagination.
        p.marginEdited(0);
        EXPECT_EQ(p.paginations(), before + 1);
        top->setValue(top->value());   // typed again as shown
        p.marginEdited(0);
        EXPECT_EQ(p.paginations(), before + 1);
        return false;
    });
    d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631);
}

TEST_F(GridDialogTest, TheCloseBoxCancelsAndStoresTheFastSettings)
{
    FakeGrid g = testprint::partyGrid(3);
    auto d = dialog();
    P001::setModalRunner([&](P001& p) {
        p.linesPerPageBox()->setText(QStringLiteral("45"));
        // Closing the window without touching Print must leave the result at something other than
        // Accepted, yet the fast settings are still written.
        p.close();
        return p.result() == QDialog::Accepted;
    });
    EXPECT_FALSE(d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631));
    EXPECT_TRUE(target.pages.empty());
    EXPECT_EQ(ui::Registry::get(gLogin().gApp, QStringLiteral("Settings"), QStringLiteral("LinesPerPage")), QStringLiteral("45"));
    // The test never edits the bottom margin: the value is stored along with the changed one.
    EXPECT_EQ(ui::Registry::get(gLogin().gApp, QStringLiteral("Settings"), QStringLiteral("BottomMargin")), QStringLiteral("5"));
    // The next dialog starts from the stored values.
    P001 next;
    // No grid has been handed to this dialog, so the stored values must already be loaded by its
    // constructor.
    EXPECT_EQ(next.linesPerPageBox()->text(), QStringLiteral("45"));
}

TEST_F(GridDialogTest, FastPrintingSendsTheTypedPagesAsText)
{
    FakeGrid g = testprint::partyGrid(100);
    auto d = dialog();
    P001::setModalRunner([&](P001& p) {
        p.dosOption()->setChecked(true);
        p.fastPrinterBox()->setCurrentText(QStringLiteral("DotMatrix"));
        // A page of zero lines is refused with a message before any job is sent, and the dialog
        // remains usable for the next attempt.
        p.linesPerPageBox()->setText(QStringLiteral("0"));
        p.clickPrintDos();
        EXPECT_TRUE(sink.jobs.isEmpty());
        EXPECT_TRUE(prompts->wasShown(QStringLiteral("Lines Per Page must be 1 or more.")));
        p.linesPerPageBox()->setText(QStringLiteral("40"));
        // The range runs past the end of the print. Only the three pages that exist are sent, each
        // as a job of its own.
        p.fastPagesBox()->setText(QStringLiteral("1-10"));
        p.clickPrintDos();
        EXPECT_EQ(sink.jobs.size(), 3);
        // The sink keeps adding jobs, so it is emptied before the single page is counted.
        sink.jobs.clear();
        p.fastPagesBox()->setText(QStringLiteral("2"));
        p.clickPrintDos();
        EXPECT_EQ(sink.jobs.size(), 1);
        // The total in the page line remains that of the whole print, although only page 2 was
        // sent. Reading with value(0) gives an empty job instead of an invalid index if none
        // arrived.
        EXPECT_TRUE(sink.jobs.value(0).data.contains("Page No: 2 of 3"));
        // This stored choice is what makes the dialog built further down open on its fast tab.
        EXPECT_EQ(ui::Registry::get(gLogin().gApp, QStringLiteral("Settings"), QStringLiteral("DefaultPrintIndex")),
                  QStringLiteral("1"));
        return false;   // the dialog stays open until closed
    });
    d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631);
    // Fast text goes to the raw printer alone and bypasses the page target.
    EXPECT_TRUE(target.pages.empty());
    // A fast print last time opens the "Fast" tab next time.
    auto next = dialog();
    P001::setModalRunner([&](P001& p) {
        EXPECT_TRUE(p.dosOption()->isChecked());
        EXPECT_EQ(p.tabs()->currentIndex(), 5);
        return false;
    });
    next->PrintGRID(g, 1, QStringLiteral("ACME"), 1631);
}

TEST_F(GridDialogTest, RefusalsKeepTheDialogOpen)
{
    {
        FakeGrid tall = wideGrid(2, 1000, 3);
        // One row of 30000 twips is higher than the roughly 16271 a sheet offers, so no pagination
        // exists: the count is 0 and printing is disabled.
        tall.heights[2] = 30000;
        auto d = dialog();
        P001::setModalRunner([&](P001& p) {
            EXPECT_EQ(p.sheetsWideText(), QStringLiteral("0 Sheets Wide"));
            EXPECT_FALSE(p.printButton()->isEnabled());
            return false;
        });
        EXPECT_FALSE(d->PrintGRID(tall, 1, QStringLiteral("ACME"), 1631));
        // front() needs at least one message, so an empty list has to stop the test here.
        ASSERT_FALSE(prompts->shown().empty());
        EXPECT_EQ(prompts->shown().front().title, QStringLiteral("Invalid Grid Row Height"));
    }
    {
        // Fewer sheets chosen in the dialog than the type can be read on.
        prompts->clear();
        // Twenty columns of 6000 are 120000 twips, more than ten times the paper's width, and 400
        // rows are to share the same single sheet.
        FakeGrid wide = wideGrid(20, 6000, 400);
        auto d = dialog();
        P001::setModalRunner([&](P001& p) {
            p.pagesWideBox()->setValue(1);
            p.pagesHighBox()->setValue(1);
            // Yes gets past the question about the columns, so that the later check on the size of
            // the type is reached and does the refusing.
            prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
            p.clickPrint();
            EXPECT_TRUE(prompts->wasShown(QStringLiteral("the text to be visible.")));
            EXPECT_EQ(prompts->shown().back().title, QStringLiteral("Text Font Too Small To Read"));
            EXPECT_NE(p.result(), QDialog::Accepted);
            return false;
        });
        EXPECT_FALSE(d->PrintGRID(wide, 1, QStringLiteral("ACME"), 1631));
        // Fails if the queued question was never asked, which would mean the refusal came from an
        // earlier step.
        prompts->verifyAllShown();
    }
}

TEST_F(GridDialogTest, ScaleToFitPrintsTwoSheetsWideOnOne)
{
    FakeGrid g = wideGrid(4, 4000, 5);
    auto d = dialog();
    P001::setModalRunner([&](P001& p) {
        prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
        // Two sheets are counted, but the box already proposes one, so Print is clicked without
        // changing any option.
        EXPECT_EQ(p.pagesWideBox()->value(), 1);
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631));
    ASSERT_EQ(target.pages.size(), 1u);
    // The four corners of the grid, heading row and last row by first and last column, prove that
    // nothing was cut off on either side.
    for (const char* t : {"H0", "H3", "R5C0", "R5C3"}) EXPECT_TRUE(target.pages[0]->hasText(QString::fromLatin1(t))) << t;
    // Columns wider than their texts give up the room: the type keeps its size.
    EXPECT_EQ(target.pages[0]->find(QStringLiteral("R5C3"))->font.pointSizeF(), 8);
}

// The preview opens maximised at the page's width.
TEST_F(GridDialogTest, PreviewOpensAtThePagesWidth)
{
    FakeGrid g = wideGrid(4, 1000, 5);
    auto d = dialog();
    bool fitted = false, maximised = false;
    P001::setModalRunner([&](P001& p) {
        // The hook must be in place before the click, because the click does not return until the
        // modal preview is closed.
        uitest::onNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
            auto* view = dlg->findChild<QPrintPreviewWidget*>();
            fitted = view && view->zoomMode() == QPrintPreviewWidget::FitToWidth;
            maximised = dlg->windowState() & Qt::WindowMaximized;
            // Ends the preview's own event loop; without it the test would hang in the click.
            dlg->reject();
        });
        p.previewButton()->click();
        return false;
    });
    d->PrintGRID(g, 1, QStringLiteral("ACME"), 1631);
    // Both flags start false, so these checks also fail if the preview never opened.
    EXPECT_TRUE(fitted);
    EXPECT_TRUE(maximised);
}

// The report window's print of a trial balance (its model through the model
// adapter) to PDF: company name, caption and both totals, on the sheets the
// dialog showed.
TEST_F(GridDialogTest, TrialBalanceToPdf)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Particulars"), QStringLiteral("Debit"), QStringLiteral("Credit")});
    double debit = 0, credit = 0;
    for (int i = 1; i <= 150; ++i) {
        const double amount = i * 101.25;
        QList<QStandardItem*> row{new QStandardItem(QStringLiteral("Ledger %1").arg(i)), new QStandardItem,
                                  new QStandardItem};
        // Odd ledgers are debits and even ones credits. The 75 of each add up to 569531.25 and
        // 577125.00, so the two totals differ and one cannot be mistaken for the other in the
        // text.
        row[i % 2 ? 1 : 2]->setText(QString::number(amount, 'f', 2));
        (i % 2 ? debit : credit) += amount;
        row[1]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[2]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The model takes ownership of the row's items, which is why they are never deleted here.
        model.appendRow(row);
    }
    model.appendRow({new QStandardItem(QStringLiteral("Total")), new QStandardItem(QString::number(debit, 'f', 2)),
                     new QStandardItem(QString::number(credit, 'f', 2))});
    ModelGrid grid(&model);
    grid.setColumnWidths({4000, 1800, 1800});
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));

    // No page target is set on this dialog, so the pages really go through the printer into the
    // PDF file.
    P001 d;
    d.setPrinter(&pdf);
    int sheets = 0;
    P001::setModalRunner([&](P001& p) {
        // Takes the leading number of each label and multiplies them: "1 Sheets Wide" and "4
        // Sheets High" would give 4. The product must match the page count of the finished file.
        sheets = p.sheetsWideText().section(u' ', 0, 0).toInt() * p.sheetsHighText().section(u' ', 0, 0).toInt();
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    // The title has a line break in it; the check on the extracted text expects both parts to
    // follow each other directly, with no break or space between them.
    ASSERT_TRUE(printReportGrid(nullptr, grid, QStringLiteral("Trial Balance\nAs on 31-Mar-2026 "),
                                QStringLiteral("ACME PHARMA"), &d));
    EXPECT_GT(sheets, 1);
    const QString path = pdf.outputFileName();
    ASSERT_TRUE(QFileInfo(path).size() > 0);
    // The checks above have already run by now; without the tool only the reading of the PDF is
    // skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished());
    const QString meta = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(meta.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(sheets)))) << meta.toStdString();
    QProcess text;
    // The final dash makes the tool write to its standard output, from where the test reads it.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished());
    const QString all = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(all.contains(QStringLiteral("ACME PHARMA")));
    EXPECT_TRUE(all.contains(QStringLiteral("Trial BalanceAs on 31-Mar-2026")));
    EXPECT_TRUE(all.contains(QString::number(debit, 'f', 2)));
    EXPECT_TRUE(all.contains(QString::number(credit, 'f', 2)));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Page 2 of [0-9]+"))));
}

namespace {

// Ink of a rectangle of an image: the share of dark pixels, and the number of
// its pixel rows that are dark from end to end.
struct Ink {
    double share = 0;
    int solidRows = 0;
};

Ink inkOf(const QImage& img, const QRect& box)
{
    Ink ink;
    // Clipping to the image keeps every pixel read within bounds, even when the computed box
    // reaches past the edge.
    const QRect r = box.intersected(img.rect());
    // An empty box returns a share of 0 and so avoids a division by zero; the caller's lower limit
    // on ink then reports it.
    if (r.isEmpty()) return ink;
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int darkInRow = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++darkInRow;
        dark += darkInRow;
        // A row counts as solid from nine tenths dark, so 180 of 200 pixels are enough and a few
        // light pixels at the ends do not hide a bar.
        if (darkInRow >= r.width() * 9 / 10) ++ink.solidRows;
    }
    // The cast comes before the division; in integers the share would nearly always be 0.
    ink.share = double(dark) / (r.width() * r.height());
    return ink;
}

// The white paper in a grab of the preview: the longest white run of the
// middle row gives its sides, the first white pixel down its middle its top.
QRect paperIn(const QImage& img)
{
    // The threshold of 250 accepts paper that is a shade off pure white but not the grey around
    // it.
    auto white = [&](int x, int y) {
        const QRgb p = img.pixel(x, y);
        return qRed(p) >= 250 && qGreen(p) >= 250 && qBlue(p) >= 250;
    };
    // The method relies on the paper being blank at this height, as print across the middle row
    // would split the white run and give too narrow a sheet.
    const int y = img.height() / 2;
    int bestLeft = 0, bestWidth = 0;
    for (int x = 0; x < img.width();) {
        if (!white(x, y)) { ++x; continue; }
        int end = x;
        while (end < img.width() && white(end, y)) ++end;
        // Only a longer run replaces the best one, so narrow white strips beside the paper are
        // passed over and the first of two equal runs wins.
        if (end - x > bestWidth) bestLeft = x, bestWidth = end - x;
        // Continues behind the run just measured. The run holds at least one pixel, so the loop
        // always moves on.
        x = end;
    }
    // The empty rectangle makes the caller's check on the paper's width fail.
    if (bestWidth == 0) return {};
    const int mid = bestLeft + bestWidth / 2;
    int top = 0;
    while (top < y && !white(mid, top)) ++top;
    // The height reaches to the bottom of the image and not of the paper; the caller uses only the
    // left, top and width.
    return QRect(bestLeft, top, bestWidth, img.height() - top);
}

} // namespace

// A report printed from the report window, looked at in the print preview as
// a reader looks at paper: the company heading and the report's title are
// drawn whole, each in a box of its own on the paper, no filled box of the
// grid lies on them, and each heading's box is dark only where its letters
// (and the company's underline) are; at the preview's size the underline is
// a thin line, not a bar over the name.
TEST_F(GridDialogTest, PreviewShowsTheCompanyHeadingAndTitleUncovered)
{
    QStandardItemModel model(0, 4);
    model.setHorizontalHeaderLabels({"InvDate", "InvNo", "Party", "BillAmt"});
    const char* rows[][4] = {{"02-Dec-2026", "1", "CHEMIST HOUSE", "1120.00"},
                             {"05-Dec-2026", "2", "CASH PARTY", "560.00"},
                             {"10-Dec-2026", "3", "CHEMIST HOUSE", "2240.00"}};
    for (const auto& r : rows)
        model.appendRow({new QStandardItem(r[0]), new QStandardItem(r[1]), new QStandardItem(r[2]),
                         new QStandardItem(r[3])});
    ModelGrid grid(&model);
    grid.setColumnWidths({1500, 900, 3000, 1500});
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QString company = QStringLiteral("VARNOK DEMO PHARMA");
    const QString title = QStringLiteral("Sales DayBook from 01-Dec-2026 to 16-Dec-2026");

    // Zoom factors of the preview: as it opens (the whole page in view) and
    // the page's width in view.
    for (const bool wholePage : {true, false}) {
        SCOPED_TRACE(wholePage ? "whole page" : "page width");
        P001 d;
        d.setPrinter(&pdf);
        QImage shot;
        RecordingTarget drawn;
        P001::setModalRunner([&](P001& p) {
            uitest::onNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog* dlg) {
                // A fixed window size keeps the scale of the picture, and with it the pixel limits
                // below, the same from run to run.
                dlg->resize(900, 700);
                auto* view = dlg->findChild<QPrintPreviewWidget*>();
                if (view) {
                    if (wholePage) view->fitInView();
                    else view->fitToWidth();
                    // The new zoom has to be laid out and painted before the grab, or the picture
                    // would show the earlier view.
                    QApplication::processEvents();
                    shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
                }
                dlg->reject();
            });
            p.previewButton()->click();
            // The same page read back: its texts with their places, in twips.
            QString error;
            // Renders the same layout a second time onto a recording device, which gives exact
            // places for the texts and boxes that the picture only shows as pixels.
            EXPECT_TRUE(p.engine().render(drawn, &error)) << error.toStdString();
            return false;
        });
        printReportGrid(nullptr, grid, title, company, &d);
        // The lambda refers to the picture and recording of this round, which end with the loop
        // body.
        P001::setModalRunner({});
        ASSERT_FALSE(shot.isNull());
        ASSERT_FALSE(drawn.pages.empty());
        const testprint::RecordingDevice& page = *drawn.pages[0];

        const QRect paper = paperIn(shot);
        ASSERT_GT(paper.width(), 200);
        const QRectF full = pdf.pageLayout().fullRect(QPageLayout::Point);
        const QRectF paint = pdf.pageLayout().paintRect(QPageLayout::Point);
        // A point is 20 twips. A4 is 595 points or 11900 twips wide, so paper 595 pixels wide on
        // the screen gives 0.05 pixels a twip.
        const double px = paper.width() / (full.width() * 20);   // preview pixels a twip
        // Recorded places count from the corner of the printable area, so the margins are added to
        // get from the paper's edge to that corner.
        const QPointF origin(paper.left() + paint.left() * 20 * px, paper.top() + paint.top() * 20 * px);

        QList<QRectF> boxes;
        for (const QString& heading : {company, title}) {
            SCOPED_TRACE(heading.toStdString());
            // The lookup is for the complete heading; one that was broken into pieces or shortened
            // is not found.
            const testprint::DrawnText* t = page.find(heading);
            ASSERT_NE(t, nullptr) << "not drawn whole";
            // The metrics are taken for the recording device, so that width and height come out in
            // the same units as the recorded position.
            const QFontMetricsF fm(t->font, &page);
            const QRectF box(t->x, t->top, fm.horizontalAdvance(heading), fm.height());
            EXPECT_GE(box.left(), 0);
            EXPECT_LE(box.right(), paint.width() * 20);
            for (const QRectF& r : page.rects) EXPECT_FALSE(r.intersects(box)) << "a box of the grid lies on it";
            // The company comes first in the list, so the title must start at or below its bottom
            // edge, with 2 twips allowed for rounding.
            for (const QRectF& other : boxes) EXPECT_GE(box.top() + 2, other.bottom()) << "the headings overlap";
            boxes << box;

            // toAlignedRect grows outwards to whole pixels; taking one off each side keeps
            // neighbouring lines at the edge out of the measurement.
            const QRect onScreen = QRectF(origin + box.topLeft() * px, box.size() * px).toAlignedRect().adjusted(1, 1, -1, -1);
            const Ink ink = inkOf(shot, onScreen);
            // Too little ink means the letters are missing or hidden under a light box, too much
            // means a dark box covers them.
            EXPECT_GT(ink.share, 0.02) << "no letters where the heading is";
            EXPECT_LT(ink.share, 0.45) << "the heading is covered";
            // Two solid rows are allowed because the thin underline of the company name may touch
            // two pixel rows.
            EXPECT_LE(ink.solidRows, 2) << "a dark band runs across the heading";
        }
    }
}

TEST(ModelGrid, PresentsTheModelWithHeadingRowsWidthsAndHiddenColumns)
{
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"A", "B", "C"});
    model.setItem(0, 0, new QStandardItem("x"));
    auto* right = new QStandardItem("1.00");
    right->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    model.setItem(0, 1, right);
    ModelGrid g(&model);
    // Only two widths are given for three columns; the third column is hidden, and its width is
    // expected to be 0.
    g.setColumnWidths({1500, 900});
    g.setHiddenColumns({2});
    g.setMergedHeadingRows({{"Opening", "Opening", ""}});
    // One merged heading row, the model's own headings and two body rows make 4. The first two are
    // fixed, so model row 0 is grid row 2.
    EXPECT_EQ(g.rows(), 4);
    EXPECT_EQ(g.fixedRows(), 2);
    EXPECT_EQ(g.text(0, 1), QStringLiteral("Opening"));
    // Hiding a column takes away its width, but its text can still be read.
    EXPECT_EQ(g.text(1, 2), QStringLiteral("C"));
    EXPECT_EQ(g.text(2, 0), QStringLiteral("x"));
    EXPECT_EQ(g.colWidth(0), 1500);
    EXPECT_EQ(g.colWidth(2), 0);
    // The column takes its alignment from the item in the model's first row, as the second row has
    // none.
    EXPECT_EQ(g.colAlignment(1), AlignRightCentre);
    EXPECT_TRUE(g.mergeRow(0));
    // Merging is limited to the added heading row; equal neighbours in the body stay separate
    // cells.
    EXPECT_FALSE(g.mergeRow(2));
    EXPECT_EQ(g.mergeCells(), MergeRestrictRows);
}

// The function returns the key itself when it is accepted and 0 when it is swallowed. Digits and
// backspace, code 8, pass without extras; other characters pass only if the extra string lists
// them, so '-' gives 0 with "" but '-' with ",-".
TEST(GridDialogKeys, NumericOnly)
{
    const struct { int key; const char* extra; int result; } cases[] = {
        {'0', "", '0'}, {'9', "", '9'}, {8, "", 8}, {'a', "", 0}, {'-', "", 0}, {'-', ",-", '-'},
        {',', ",-", ','}, {'.', ".", '.'}, {' ', ",-", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NumericOnly(c.key, QString::fromLatin1(c.extra)), c.result) << c.key;
}
