// The area-wise sales day book on paper: parties with 60-character names and
// addresses and 15-character GSTINs, crores. Read back from the PDF, every
// GSTIN and bill number prints whole, inside its own column, on the line of
// its bill's figures.

#include "SalesFixture.h"
#include "printing/report/ReportDocument.h"
#include "printing/report/ReportRequest.h"
#include "tests/printing/PdfWords.h"

#include <QTemporaryDir>

namespace {

constexpr int kParties = 12, kBills = 300;

QString gstin(int p) { return QStringLiteral("32AABCS%1F1Z5").arg(1000 + p); }

} // namespace

TEST_P(SalesSelectorTest, AreaDayBookPrintsEveryGstinWholeInItsColumn)
{
    for (int p = 1; p <= kParties; ++p) {
        const QString name = QStringLiteral("P%1 SREE KRISHNA PHARMACEUTICAL DISTRIBUTORS WHOLESALE").arg(p, 2, 10, QChar('0'))
                                 .leftJustified(60, u'X', true);
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, Address, Area, Fax, AccountGroupID) "
                "VALUES (?, ?, ?, ?, 'MG ROAD', ?, 10)",
                {1000 + p, name, name, "12/345 MAHATMA GANDHI ROAD ERNAKULAM NORTH KOCHI", gstin(p)});
    }
    for (int i = 1; i <= kBills; ++i) {
        Bill b{i, day.addDays(i % 15), {{1, 5, 10000000 + i * 1234.5}}};
        b.party = 1000 + 1 + i % kParties;
        addSale(b);
    }
    auto m = open();
    m->chooseKind("Sales DayBook Detail Area");
    const RunOutput out = run(*m);
    ASSERT_EQ(printedRows(out).size(), size_t(kBills));
    if (!testpdf::havePdfToText()) GTEST_SKIP() << "pdftotext is not installed";
    QString error;
    auto doc = printing::report::prepareReport(db, out.printed, &error);
    ASSERT_TRUE(doc) << error.toStdString();
    QTemporaryDir folder;
    const QString path = folder.filePath("area.pdf");
    ASSERT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
    const std::vector<testpdf::Page> pages = testpdf::readPdf(path);
    ASSERT_GT(pages.size(), 3u);
    int gstins = 0, bills = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        const testpdf::Page& p = pages[i];
        EXPECT_TRUE(p.has("Page") && p.has(QString::number(i + 1))) << "page " << i + 1;
        for (const testpdf::Word& w : p.words) {
            EXPECT_FALSE(w.text.endsWith(u'~')) << w.text.toStdString() << " page " << i + 1;
            EXPECT_LE(w.x1, p.width + 0.5) << w.text.toStdString();
            const bool id = w.text.startsWith("32AABCS"), bill = w.text.contains(QRegularExpression("^S\\d+$"));
            if (!id && !bill) continue;
            if (id) {
                ++gstins;
                EXPECT_EQ(w.text.size(), 15) << w.text.toStdString();
            } else {
                // The bill's party's GSTIN on its line.
                ++bills;
                const int n = w.text.mid(1).toInt();
                EXPECT_TRUE(p.lineOf(w).contains(gstin(1 + n % kParties))) << w.text.toStdString();
            }
            // Nothing else on its line runs into it.
            for (const testpdf::Word& o : p.words)
                if (&o != &w && qAbs(o.midY() - w.midY()) < (w.y1 - w.y0) / 2) {
                    EXPECT_TRUE(o.x1 <= w.x0 + 0.1 || o.x0 >= w.x1 - 0.1)
                        << o.text.toStdString() << " over " << w.text.toStdString() << " page " << i + 1;
                }
        }
    }
    EXPECT_EQ(gstins, kBills);
    // A long name wraps in its column: its end is printed too.
    int ends = 0;
    for (const testpdf::Page& p : pages)
        for (const testpdf::Word& w : p.words) ends += w.text.startsWith("WHOLESALEX");
    EXPECT_EQ(ends, kBills);
    EXPECT_EQ(bills, kBills);
}
