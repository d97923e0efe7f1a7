// A wholesaler's year on paper: a report grid with crores, 60-character
// party names, 43-character item names and 420 rows, printed by the grid
// print (through its dialog, and split across), the plain print and the text
// pages. Every figure of the grid is read back whole, no figure is painted
// wider than its box, and every page carries the column headings.

#include "RecordingDevice.h"
#include "core/Globals.h"
#include "core/ui/Registry.h"
#include "printing/GridPrintEngine.h"
#include "printing/GridText.h"
#include "printing/ModelGrid.h"
#include "printing/P001.h"
#include "printing/report/GridReport.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportLayout.h"
#include "printing/report/ReportTestHelpers.h"
#include "support/ScriptedPrompter.h"
#include "tests/printing/PdfWords.h"

#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;

namespace wholesalegrid {

constexpr int kRows = 420;
const QStringList kHeadings = {"Party", "Item", "Invoice", "GSTIN", "Qty", "Taxable", "Amount"};

// Party names of exactly 60 characters that differ only at their ends.
QString partyName(int i)
{
    const QString s = QStringLiteral("SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS KOCHI BRANCH %1").arg(i, 3, 10, QChar('0'));
    return s.leftJustified(60, QChar('X'), true);
}

QString itemName(int i)
{
    return QStringLiteral("PARACETAMOL AND CAFFEINE TABLETS 500MG %1").arg(i, 4, 10, QChar('0')).left(43);
}

// The report window's grid of a wholesaler's year: amounts right-aligned,
// a total row at the end (row data 100).
struct WholesaleYear {
    QStandardItemModel model{0, 7};
    QStringList figures;   // every figure the grid shows

    WholesaleYear()
    {
        model.setHorizontalHeaderLabels(kHeadings);
        double total = 0, taxable = 0;
        for (int i = 1; i <= kRows; ++i) {
            const double amount = i % 50 == 0 ? 139464478.64 + i : 25358.63 * i + 0.01 * (i % 7);
            const double base = amount / 1.12;
            total += amount;
            taxable += base;
            addRow({partyName(i), itemName(i), QStringLiteral("S%1").arg(700 + i),
                    QStringLiteral("32AABCS%1F1Z5").arg(1000 + i), QString::number(i * 7),
                    QString::number(base, 'f', 2), QString::number(amount, 'f', 2)},
                   false);
        }
        addRow({QStringLiteral("Total"), QString(), QString(), QString(), QString(),
                QString::number(taxable, 'f', 2), QString::number(total, 'f', 2)},
               true);
    }
    void addRow(const QStringList& texts, bool totalRow)
    {
        QList<QStandardItem*> row;
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QStandardItem(texts[c]);
            if (c >= 4) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                if (!texts[c].isEmpty()) figures << texts[c];
            } else {
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            }
            row << item;
        }
        if (totalRow) row[0]->setData(100, Qt::UserRole);
        model.appendRow(row);
    }
    // The grid as the report window hands it over: its default 100-pixel columns.
    std::unique_ptr<ModelGrid> grid() const
    {
        auto g = std::make_unique<ModelGrid>(&model);
        g->setColumnWidths(QList<double>(7, 1500));
        g->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        g->setFixedColumns(1);
        return g;
    }
};

// Texts painted inside a grid cell whose painted width runs out of the
// cell's box (the boxes are the grid lines the print draws).
QStringList textsOutOfTheirBox(const testprint::RecordingDevice& page)
{
    QStringList out;
    for (const testprint::DrawnText& t : page.texts) {
        const QPointF at(t.x + 1, t.top + 1);
        const QRectF* box = nullptr;
        for (const QRectF& r : page.rects)
            if (r.contains(at) && (!box || r.width() * r.height() < box->width() * box->height())) box = &r;
        if (!box) continue;   // titles, page numbers
        const double w = QFontMetricsF(t.font, &page).horizontalAdvance(t.text);
        if (t.x < box->left() - 0.5 || t.x + w > box->right() + 0.5) out << t.text;
    }
    return out;
}

QStringList drawnTexts(const testprint::RecordingTarget& target)
{
    QStringList out;
    for (const auto& p : target.pages)
        for (const auto& t : p->texts) out << t.text;
    return out;
}

class WholesaleGridPrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Registry::setRoot(dir.filePath(QStringLiteral("registry")));
        gLogin().gApp = QStringLiteral("WholesaleGridPrintTest");
        gLogin().gCompanyName = QStringLiteral("SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS PVT LTD");
        gSettings().gAmtFormat = QStringLiteral("#0.00");
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(dir.filePath(QStringLiteral("grid.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    }
    void TearDown() override
    {
        P001::setModalRunner({});
        ui::Registry::setRoot({});
        gLogin().gApp.clear();
        gLogin().gCompanyName.clear();
    }
    QTemporaryDir dir;
    QPrinter pdf{QPrinter::HighResolution};
    ScopedPrompter prompts;
    WholesaleYear year;
};

} // namespace wholesalegrid

using namespace wholesalegrid;

// Print from the report window: the dialog scales the wide grid to fit as it
// says; every figure is painted whole inside its cell, names wrap inside
// theirs, and every page starts with the column headings.
TEST_F(WholesaleGridPrintTest, GridPrintShowsEveryFigureWholeWithHeadingsOnEveryPage)
{
    const auto grid = year.grid();
    P001 d;
    d.setPrinter(&pdf);
    testprint::RecordingTarget target;
    d.setPageTarget(&target);
    prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
    P001::setModalRunner([&](P001& p) {
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(printReportGrid(nullptr, *grid, QStringLiteral("Sales Register"), gLogin().gCompanyName, &d));
    ASSERT_GT(target.pages.size(), 5u);
    EXPECT_TRUE(prompts->wasShown(QStringLiteral("Number of Columns are more")));
    const QStringList drawn = drawnTexts(target);
    for (const QString& f : year.figures) EXPECT_TRUE(drawn.contains(f)) << f.toStdString();
    for (size_t i = 0; i < target.pages.size(); ++i) {
        const auto& page = *target.pages[i];
        // Scaled to fit as the question said: every column on every sheet, under its heading.
        for (const QString& h : kHeadings) EXPECT_TRUE(page.hasText(h)) << "page " << i + 1 << " " << h.toStdString();
        EXPECT_EQ(textsOutOfTheirBox(page), QStringList()) << "page " << i + 1;
    }
    // Parties alike for 54 characters are told apart: each name wraps in its
    // cell and its end prints.
    for (int i : {1, 2, kRows}) {
        const QString name = partyName(i), tail = name.mid(name.lastIndexOf(u' ') + 1);
        bool found = false;
        for (const QString& t : drawn) found = found || (t.endsWith(tail) && name.endsWith(t));
        EXPECT_TRUE(found) << name.toStdString();
    }
    EXPECT_FALSE(drawn.contains(QStringLiteral("13946447")));
}

// A grid too wide for one sheet printed at full size: each sheet across
// repeats the first column, and every sheet the column headings.
TEST_F(WholesaleGridPrintTest, ASplitGridRepeatsHeadingsAndTheFirstColumn)
{
    const auto grid = year.grid();
    GridPrintEngine e;
    e.setGrid(grid.get());
    e.options.ApplyDefaultSettings(1631 | 256, QStringLiteral("ACME"), 1, grid->font());
    e.options.readBitSets(true, true);
    PageGeometry g;   // letter, portrait
    e.setGeometry(g);
    e.setupMargins();
    e.measure();
    ASSERT_TRUE(e.CountPages());
    ASSERT_GT(e.sheetsWide(), 1);
    ASSERT_GT(e.sheetsHigh(), 5);
    testprint::RecordingTarget target;
    QString error;
    ASSERT_TRUE(e.render(target, &error)) << error.toStdString();
    ASSERT_EQ(int(target.pages.size()), e.sheetsWide() * e.sheetsHigh());
    for (size_t i = 0; i < target.pages.size(); ++i) {
        const auto& page = *target.pages[i];
        EXPECT_TRUE(page.hasText(QStringLiteral("Party"))) << "page " << i + 1;
        int names = 0;
        for (const auto& t : page.texts)
            if (t.text.startsWith(QStringLiteral("SREE KRISHNA"))) ++names;
        // Every sheet names its rows (the last sheets down may hold a row or two and the total).
        EXPECT_GT(names + (page.hasText(QStringLiteral("Total")) ? 5 : 0), 0) << "page " << i + 1;
        if (i + size_t(e.sheetsWide()) < target.pages.size()) {
            EXPECT_GT(names, 5) << "page " << i + 1;
        }
        EXPECT_EQ(textsOutOfTheirBox(page), QStringList()) << "page " << i + 1;
    }
    const QStringList drawn = drawnTexts(target);
    for (const QString& f : year.figures) EXPECT_TRUE(drawn.contains(f)) << f.toStdString();
}

// PrintPlain: no column narrower than its widest figure, every figure whole
// in the PDF, and none painted wider than its box.
TEST_F(WholesaleGridPrintTest, PlainPrintKeepsEveryFigureWhole)
{
    const auto grid = year.grid();
    QString error;
    auto doc = report::prepareGridReport(*grid, QString(), QStringLiteral("Sales Register"), &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const report::ReportLayout& layout = doc->layout();
    QStringList placed;
    int figures = 0;
    for (int p = 0; p < layout.pageCount(); ++p) {
        bool heading = false;
        for (const report::PlacedText& t : layout.placedTexts(p)) {
            placed << t.text;
            heading = heading || t.text == QStringLiteral("Amount");
            // A word (an invoice number, a GSTIN, a heading) is never wider than its box.
            if (!t.text.trimmed().contains(u' ')) {
                EXPECT_LE(QFontMetricsF(t.font).horizontalAdvance(t.text.trimmed()), t.box.width() + 0.5)
                    << t.text.toStdString() << " on page " << p + 1;
            }
            if (!t.figure) continue;
            ++figures;
            EXPECT_LE(QFontMetricsF(t.font).horizontalAdvance(t.text), t.box.width() + 0.5)
                << t.text.toStdString() << " on page " << p + 1;
            EXPECT_FALSE(t.text.contains(u'#')) << "page " << p + 1;
        }
        EXPECT_TRUE(heading) << "page " << p + 1;
    }
    EXPECT_GT(figures, kRows * 3);
    for (const QString& f : year.figures) EXPECT_TRUE(placed.contains(f)) << f.toStdString();
    for (const QString& inv : {QStringLiteral("S767"), QStringLiteral("32AABCS1067F1Z5")})
        EXPECT_TRUE(placed.contains(inv)) << inv.toStdString();
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    const QString text = testreport::pdfPages(*doc, dir.path()).join(u'\f');
    for (const QString& f : year.figures) {
        const QRegularExpression whole(QStringLiteral("(^|[^0-9.,])") + QRegularExpression::escape(f) +
                                       QStringLiteral("($|[^0-9.,])"));
        EXPECT_TRUE(text.contains(whole)) << f.toStdString();
    }
}

// PrintPlain of a ledger of a party with a 60-character name: the caption
// keeps the period's end date on the paper.
TEST_F(WholesaleGridPrintTest, PlainPrintCaptionKeepsThePeriod)
{
    const auto grid = year.grid();
    const QString heading = "LEDGER BALANCE :" + partyName(7) + "   01/APR/2024  TO   31/MAR/2025";
    QString error;
    auto doc = report::prepareGridReport(*grid, QString(), heading, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    const report::ReportControl* c = doc->design().control("lblHeading");
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->canGrow || QFontMetricsF(c->font()).horizontalAdvance(heading) <= c->rect.width());
    if (!testreport::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    const QString first = testreport::pdfPages(*doc, dir.path()).value(0);
    EXPECT_TRUE(first.contains(QStringLiteral("31/MAR/2025"))) << first.left(600).toStdString();
    EXPECT_TRUE(first.contains(partyName(7).right(12))) << first.left(600).toStdString();
}

// Print (DOS): the text pages keep a blank between columns, never cut a
// figure, and fit 8 inches (condensed when the columns need it).
TEST_F(WholesaleGridPrintTest, TextPagesKeepEveryFigureWholeAndApart)
{
    const auto grid = year.grid();
    const QList<QByteArray> jobs = mdlReports::GridTextJobs(*grid, QStringLiteral("Sales Register"), 60, 1, {});
    ASSERT_GT(jobs.size(), (kRows + 1) / 60);
    QString all;
    for (const QByteArray& job : jobs) {
        const QByteArray& text = job;
        // Printer codes off: ESC and its letter (and argument), SI, SO, DC2, DC4.
        QByteArray plain;
        for (int i = 0; i < text.size(); ++i) {
            const char ch = text[i];
            if (ch == '\x1b') {
                const char code = i + 1 < text.size() ? text[i + 1] : 0;
                i += (code == 'x' || code == 'k') ? 2 : 1;
                continue;
            }
            if (ch == '\x0f' || ch == '\x0e' || ch == '\x12' || ch == '\x14') continue;
            plain += ch;
        }
        const QStringList lines = QString::fromLatin1(plain).split(QStringLiteral("\r\n"));
        for (const QString& l : lines) EXPECT_LE(l.size(), 160) << l.toStdString();
        EXPECT_TRUE(job.contains(QByteArray("\x0f", 1))) << "wider than 120 characters: condensed";
        all += lines.join(u'\n') + u'\n';
    }
    for (const QString& f : year.figures) {
        const QRegularExpression whole(QStringLiteral("(^| )") + QRegularExpression::escape(f) + QStringLiteral("($| )"),
                                       QRegularExpression::MultilineOption);
        EXPECT_TRUE(all.contains(whole)) << f.toStdString();
    }
    EXPECT_TRUE(all.contains(gLogin().gCompanyName)) << "the company's name whole";
    // Names longer than their column wrap at a blank, never run into the next column.
    EXPECT_FALSE(all.contains(QRegularExpression(QStringLiteral("[A-Z0-9]S7\\d\\d"))));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("DISTRIBUTORS +PARACETAMOL"))));
    for (int i = 1; i <= kRows; ++i) {
        const QString tail = partyName(i).mid(partyName(i).lastIndexOf(u' ') + 1);
        EXPECT_TRUE(all.contains(u' ' + tail + u' ')) << tail.toStdString();
    }
}

// A month's GST sales register, twenty columns of crores: after the question
// the print is scaled to one sheet across as it says; every page has every
// heading, every figure is whole in its cell, and the dialog counts the
// sheets it prints.
TEST_F(WholesaleGridPrintTest, ScaleToFitFitsAWideRegisterOnOneSheetAcross)
{
    QStandardItemModel model(0, 20);
    QStringList headings{"Date", "Bill No", "Party", "GSTIN"};
    for (int c = 4; c < 20; ++c) headings << QStringLiteral("Taxable %1%").arg(c);
    model.setHorizontalHeaderLabels(headings);
    QStringList figures;
    for (int i = 1; i <= 320; ++i) {
        QList<QStandardItem*> row{new QStandardItem(QStringLiteral("%1-Dec-2026").arg(1 + i % 28, 2, 10, QChar('0'))),
                                  new QStandardItem(QStringLiteral("S%1").arg(i)), new QStandardItem(partyName(i)),
                                  new QStandardItem(QStringLiteral("32AABCS%1F1Z5").arg(1000 + i))};
        for (int c = 4; c < 20; ++c) {
            const QString f = QString::number(12345678.9 * (c - 3) + i * 1.01, 'f', 2);
            auto* item = new QStandardItem(f);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
            figures << f;
        }
        model.appendRow(row);
    }
    ModelGrid grid(&model);
    grid.setColumnWidths(QList<double>(20, 1500));
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    grid.setFixedColumns(1);
    P001 d;
    d.setPrinter(&pdf);
    testprint::RecordingTarget target;
    d.setPageTarget(&target);
    prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
    QString pagesShown;
    int wide = 0;
    P001::setModalRunner([&](P001& p) {
        wide = p.engine().sheetsWide();
        p.clickPrint();
        pagesShown = p.statusText(1);
        return p.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(printReportGrid(nullptr, grid, QStringLiteral("GST Sales"), gLogin().gCompanyName, &d));
    EXPECT_GT(wide, 2);
    EXPECT_EQ(pagesShown, QStringLiteral("Pages: %1").arg(target.pages.size()));
    const QStringList drawn = drawnTexts(target);
    for (const QString& f : figures) EXPECT_TRUE(drawn.contains(f)) << f.toStdString();
    for (size_t i = 0; i < target.pages.size(); ++i) {
        const auto& page = *target.pages[i];
        for (const QString& h : headings) {
            bool found = page.hasText(h);
            // A caption wraps at its blank.
            for (const auto& t : page.texts) found = found || (h.startsWith(t.text + ' ') && t.text.size() > 3);
            EXPECT_TRUE(found) << "page " << i + 1 << " " << h.toStdString();
        }
        EXPECT_TRUE(page.hasText(QStringLiteral("Page %1 of %2").arg(i + 1).arg(target.pages.size()))) << "page " << i + 1;
        EXPECT_EQ(textsOutOfTheirBox(page), QStringList()) << "page " << i + 1;
    }
}

// A ledger statement of a party with a long name: the sub-heading breaks at a
// blank, so that the period stays on the paper.
TEST_F(WholesaleGridPrintTest, ALongSubHeadingWrapsOnThePaper)
{
    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({"Date", "Particulars", "Balance"});
    model.appendRow({new QStandardItem("01-Apr-2024"), new QStandardItem("Opening"), new QStandardItem("152.30")});
    ModelGrid grid(&model);
    grid.setColumnWidths({1500, 3000, 1500});
    P001 d;
    d.setPrinter(&pdf);
    testprint::RecordingTarget target;
    d.setPageTarget(&target);
    P001::setModalRunner([&](P001& p) {
        p.clickPrint();
        return p.result() == QDialog::Accepted;
    });
    const QString caption = "Ledger Statement of " + partyName(7) + " From 01-Apr-2024 To 31-Mar-2025";
    ASSERT_TRUE(printReportGrid(nullptr, grid, caption, gLogin().gCompanyName, &d));
    ASSERT_EQ(target.pages.size(), 1u);
    const auto& page = *target.pages[0];
    const double paper = d.engine().geometry().printableWidth;
    QString joined;
    for (const auto& t : page.texts) {
        EXPECT_LE(t.x + QFontMetricsF(t.font, &page).horizontalAdvance(t.text), paper + 0.5) << t.text.toStdString();
        if (t.font.pointSizeF() == 12) joined += (joined.isEmpty() ? "" : " ") + t.text;
    }
    EXPECT_EQ(joined, caption);
}

// A register too wide to be read on one sheet across even in the least type:
// the user is told, and it prints across sheets, each sheet with the party
// column, every figure whole on the line of its own party; "Pages:" counts
// the pages printed.
TEST_F(WholesaleGridPrintTest, AGridTooWideForOneSheetSaysSoAndRepeatsTheParty)
{
    constexpr int kCols = 45, kParties = 60;
    QStandardItemModel model(0, kCols);
    QStringList headings{"Party"};
    for (int c = 1; c < kCols; ++c) headings << QStringLiteral("Month%1").arg(c);
    model.setHorizontalHeaderLabels(headings);
    for (int i = 1; i <= kParties; ++i) {
        QList<QStandardItem*> row{new QStandardItem(QStringLiteral("P%1 ").arg(i, 3, 10, QChar('0')) + partyName(i).left(20))};
        for (int c = 1; c < kCols; ++c) {
            auto* item = new QStandardItem(QString::number(10000000.0 * c + i * 1.01, 'f', 2));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
        }
        model.appendRow(row);
    }
    ModelGrid grid(&model);
    grid.setColumnWidths(QList<double>(kCols, 1500));
    grid.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    grid.setFixedColumns(1);
    P001 d;
    d.setPrinter(&pdf);
    prompts->expect(QStringLiteral("Number of Columns are more"), ui::Yes);
    prompts->expect(QStringLiteral("too wide to be read on one sheet across"), ui::Ok);
    QString pagesShown;
    P001::setModalRunner([&](P001& p) {
        p.clickPrint();
        pagesShown = p.statusText(1);
        return p.result() == QDialog::Accepted;
    });
    ASSERT_TRUE(printReportGrid(nullptr, grid, QStringLiteral("Monthly Sales"), gLogin().gCompanyName, &d));
    prompts->verifyAllShown();
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "no pdftotext";
    const std::vector<testpdf::Page> pages = testpdf::readPdf(dir.filePath(QStringLiteral("grid.pdf")));
    ASSERT_GT(pages.size(), 1u);
    EXPECT_EQ(pagesShown, QStringLiteral("Pages: %1").arg(pages.size()));
    // The sheets across the message names, each row of sheets printed whole.
    const QRegularExpression across(QStringLiteral("on (\\d+) sheets across"));
    const int wide = across.match(prompts->texts().join(u' ')).captured(1).toInt();
    ASSERT_GT(wide, 1);
    EXPECT_EQ(pages.size() % size_t(wide), 0u);
    const QRegularExpression key(QStringLiteral("^P\\d{3}$"));
    for (size_t i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].has(QStringLiteral("Party"))) << "page " << i + 1;
        EXPECT_TRUE(pages[i].joined().contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size()))) << "page " << i + 1;
    }
    // A figure belongs to the row of the nearest party at or above it on its sheet.
    int checked = 0;
    for (const testpdf::Page& p : pages)
        for (const testpdf::Word& w : p.words) {
            if (!w.text.contains(QRegularExpression(QStringLiteral("^\\d+\\.\\d{2}$")))) continue;
            EXPECT_LE(w.x1, p.width + 0.5) << w.text.toStdString();
            const testpdf::Word* party = nullptr;
            for (const testpdf::Word& k : p.words)
                if (key.match(k.text).hasMatch() && k.y0 <= w.midY() && k.x1 < w.x0 && (!party || k.y0 > party->y0))
                    party = &k;
            ASSERT_TRUE(party) << w.text.toStdString();
            const int i = party->text.mid(1).toInt();
            const int c = qRound((w.text.toDouble() - i * 1.01) / 10000000.0);
            EXPECT_EQ(w.text, QString::number(10000000.0 * c + i * 1.01, 'f', 2)) << "beside " << party->text.toStdString();
            ++checked;
        }
    EXPECT_EQ(checked, kParties * (kCols - 1));
}
