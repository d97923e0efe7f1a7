// Long supplier files: a CSV of many lines is read in time proportional to its
// lines and in memory that does not hold the file, and the import window keeps
// grid cells only for the rows on view.

#include "ImportFixtures.h"
#include "PurchaseFixture.h"

#include "purchase/InvoiceReading.h"
#include "purchase/frmExcelTempl.h"

#include <QFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <ctime>

using namespace purchase;

namespace {

// A CSV invoice as the long-sheet test writes it: the invoice date in C3,
// `lines` lines from row 12.
bool writeLongCsv(const QString& path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    for (int r = 1; r <= 11; ++r) f.write(r == 3 ? "x,x,15/03/2025\r\n" : "\r\n");
    for (int i = 1; i <= lines; ++i)
        f.write(QStringLiteral("C%1,ITEM %1,B%2,03/27,\"1,000\",0,12.5,20,6,6,0\r\n").arg(i).arg(i % 7).toUtf8());
    return f.error() == QFileDevice::NoError;
}

ImportTemplate longTemplate()
{
    ImportTemplate t = importtest::sampleTemplate();
    for (int m : {MInvNo, MMop, MParty, MGstNo, MState, MExpense, MAmount}) t.master[m].clear();
    return t;
}

double cpuSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

TEST(LongInvoiceCsv, TimePerLineStaysFlatAndTheFileIsNotHeld)
{
    QTemporaryDir dir;
    const int n = 20000;
    const QString small = dir.filePath("small.csv"), large = dir.filePath("large.csv");
    ASSERT_TRUE(writeLongCsv(small, n));
    ASSERT_TRUE(writeLongCsv(large, 4 * n));
    const ImportTemplate t = longTemplate();
    const db::Database none;

    // The large file first, so that its reading sets the peak measured here.
    const long before = peakKilobytes();
    auto read = [&](const QString& path, int lines, double* seconds) {
        QString error;
        const double start = cpuSeconds();
        const auto sheet = openInvoiceSheet(path, &error);
        ASSERT_TRUE(sheet) << error.toStdString();
        const InvoiceRead r = readInvoice(*sheet, t, {}, none);
        *seconds = cpuSeconds() - start;
        ASSERT_TRUE(r.ok()) << r.error.toStdString();
        ASSERT_EQ(int(r.lines.size()), lines);
        EXPECT_EQ(r.lines.back()[ICItemName], QString("ITEM %1").arg(lines));
        EXPECT_EQ(r.lines.back()[ICBatch], QString("B%1").arg(lines % 7));
        EXPECT_EQ(r.lines.back()[ICQty], "1000");
    };
    double large1 = 0, large2 = 0, small1 = 0, small2 = 0;
    read(large, 4 * n, &large1);
    // 80,000 lines (4 MB) held as the grid's texts: a few tens of megabytes,
    // never the file and its rows besides.
    EXPECT_LT(peakKilobytes() - before, 64 * 1024);
    read(small, n, &small1);
    read(large, 4 * n, &large2);
    read(small, n, &small2);
    const double perLineSmall = std::min(small1, small2) / n, perLineLarge = std::min(large1, large2) / (4 * n);
    // Four times the lines take about four times as long: nothing per line
    // grows with the lines before it.
    EXPECT_LT(perLineLarge, 2 * perLineSmall + 2e-6) << perLineSmall << " s per line of " << n << ", "
                                                      << perLineLarge << " s per line of " << 4 * n;
}

class LongInvoiceWindowTest : public PurchaseDbTest {};

TEST_P(LongInvoiceWindowTest, TheGridHoldsCellsOnlyForTheRowsOnView)
{
    const int lines = 6000;
    const QString path = tmp->filePath("long.csv");
    ASSERT_TRUE(writeLongCsv(path, lines));
    frmExcelTempl w;
    w.LoadWindow();
    w.showTemplate(longTemplate());
    w.resize(900, 600);
    w.show();
    ASSERT_TRUE(w.readFile(path));
    ASSERT_EQ(int(w.lines().size()), lines);
    auto* grid = w.findChild<QTableWidget*>("msg");
    ASSERT_EQ(grid->rowCount(), lines + 1);
    auto cells = [&] {
        int n = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < ImportColCount; ++c) n += grid->item(r, c) ? 1 : 0;
        return n;
    };
    ASSERT_NE(grid->item(0, ICItemName), nullptr);
    EXPECT_EQ(grid->item(0, ICItemName)->text(), "ITEM 1");
    EXPECT_EQ(grid->item(lines - 1, ICItemName), nullptr);
    EXPECT_LE(cells(), 600 * ImportColCount);

    // Scrolled to its end, the grid shows the last lines.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    ASSERT_NE(grid->item(lines - 1, ICItemName), nullptr);
    EXPECT_EQ(grid->item(lines - 1, ICItemName)->text(), QString("ITEM %1").arg(lines));
    EXPECT_EQ(grid->item(lines - 1, ICExpiry)->text(), "31-03-2027");
    EXPECT_EQ(grid->item(lines - 1, ICQty)->text(), "1000");
    EXPECT_EQ(grid->item(lines - 1, ICQty)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Stepping through every row never fills the grid.
    for (int v = 0; v <= grid->verticalScrollBar()->maximum(); v += 300) grid->verticalScrollBar()->setValue(v);
    EXPECT_LE(cells(), 8 * 512 * ImportColCount);
    EXPECT_EQ(w.lines()[size_t(lines / 2)][ICItemName], QString("ITEM %1").arg(lines / 2 + 1));
}

VARNOK_DB_TEST(LongInvoiceWindowTest);
