// The Form No. 10 workbook read back: its one sheet, the head, the grids as
// numbers, the tax rows and the enclosures.
#include "core/Numbers.h"
#include "core/ui/XlsxReader.h"
#include "returns/Form10Workbook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace returns::vat;

namespace {

int findRow(const xlsx::Reader& r, int col, const QString& text)
{
    for (int row = 1; row <= r.rowCount(); ++row)
        if (r.text(row, col) == text) return row;
    return -1;
}

} // namespace

TEST(VatWorkbook, TheWholeFormOnOneSheet)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("form10.xlsx");
    Form10 f;
    f.boxes["txtDealerName"] = "MEDI HALL";
    f.boxes["txtDealerAdd"] = "St. Mary's Road\nKochi";
    f.boxes["txtCSTNo"] = "CST-77";
    f.sales.setText(2, 4, "5");
    f.sales.setText(2, 5, "-12.5");
    f.sales.setText(3, 1, "  PARACETAMOL  ");
    f.reverseTax.setText(1, 0, "Goods lost");
    f.tax.setText(kExcessCredit, 1, "100");
    CalculateTax(f);
    f.enclosures[0] = f.enclosures[13] = true;

    const QString sheet = form10SheetName(QDate(2024, 12, 15), QTime(9, 5, 7));
    EXPECT_EQ(sheet, "VATFORMNo.10_15-12-24_09-05-07");
    EXPECT_EQ(sheet.size(), 30);
    ASSERT_EQ(writeForm10(f, path, sheet), "");

    xlsx::Reader r;
    ASSERT_TRUE(r.open(path)) << r.errorText().toStdString();
    EXPECT_EQ(r.sheetNames(), QStringList{sheet});
    ASSERT_TRUE(r.selectSheet(0));
    const QVector<QRect> merged = r.mergedRanges();
    auto isMerged = [&](int r1, int c1, int r2, int c2) { return merged.contains(QRect(QPoint(c1, r1), QPoint(c2, r2))); };

    // Head and dealer details.
    EXPECT_EQ(r.text(2, 1), "THE KERALA VALUE ADDED TAX RULES, 2005");
    EXPECT_TRUE(isMerged(2, 1, 2, 9));
    EXPECT_EQ(r.text(4, 4), "FORM No. 10");
    EXPECT_TRUE(isMerged(4, 1, 9, 3));
    EXPECT_EQ(r.text(13, 4), "MEDI HALL");
    EXPECT_EQ(r.text(14, 4), "St. Mary's Road\nKochi");
    EXPECT_EQ(r.text(15, 8), "CST-77");
    EXPECT_TRUE(isMerged(13, 1, 13, 3));

    // Section A from row 27: headings, then a numeric cell as a number.
    EXPECT_EQ(r.text(27, 1), "Nature of Transaction");
    EXPECT_EQ(r.value(29, 5).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(r.value(29, 5).toDouble(), 5);
    EXPECT_EQ(r.numberFormat(29, 5), "#,##0.00_);[Red](#,##0.00)");
    EXPECT_DOUBLE_EQ(r.value(29, 6).toDouble(), -12.5);
    EXPECT_EQ(r.text(30, 2), "PARACETAMOL");

    // Section B: its title, its headings two rows below, A:B merged per row.
    const int b = findRow(r, 1, "B - REVERSE TAX / PURCHASE TAX (With output tax liability)");
    ASSERT_GT(b, 27);
    EXPECT_EQ(b, 27 + f.sales.rowCount() + 2);
    EXPECT_EQ(r.text(b + 2, 1), "Particulars of transactions causingreverse tax or purchase tax");
    EXPECT_TRUE(isMerged(b + 3, 1, b + 3, 2));
    EXPECT_EQ(r.text(b + 3, 1), "Goods lost");
    // Cells of general alignment stay general (never "fill", which repeats a
    // short text across the cell); right-aligned columns stay right.
    EXPECT_EQ(r.horizontalAlignment(b + 3, 1), "");
    EXPECT_EQ(r.horizontalAlignment(28, 1), "");
    EXPECT_EQ(r.horizontalAlignment(29, 5), "right");
    EXPECT_GT(findRow(r, 1, "D. SPECIAL REBATE U/S. 12"), b);

    // Tax rows: labels from their fourth character, amounts after "Rs. ".
    const int t = findRow(r, 1, "E");
    ASSERT_GT(t, b);
    EXPECT_EQ(r.text(t + 1, 1), "1");
    EXPECT_EQ(r.text(t + 1, 2), " Excess input tax at credit carried over from previous month. Rs.");
    EXPECT_EQ(r.text(t + 1, 4), "Rs. 100");
    EXPECT_EQ(r.text(t + 7, 4), "Rs. 100");
    EXPECT_EQ(r.text(t + 8, 5), "6");
    EXPECT_EQ(r.text(t + 10, 2), "NET TAX CREDITABLE = (E-F) Rs 100.00");
    EXPECT_EQ(r.text(t + 11, 2), "(In words) Rupees Rupees One Hundred Only");

    // Fourteen enclosures with Y / N.
    const int enc = findRow(r, 1, "ENCLOSERS ATTACHED");
    ASSERT_EQ(enc, t + 13);
    QStringList marks;
    for (int k = 0; k < 14; ++k) marks << r.text(enc + 2 + k, 9);
    EXPECT_EQ(marks, QStringList({"Y", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "N", "Y"}));
    EXPECT_EQ(r.text(enc + 2 + 13, 1), "14) Others (specify)");
    EXPECT_EQ(findRow(r, 1, "SELF ASSESSMENT DECLARATION"), enc + 18);
    const int office = findRow(r, 1, "FOR OFFICE USE");
    ASSERT_GT(office, enc);
    EXPECT_EQ(r.text(office + 12, 1), "10. Signature of the assessing authority");
}

TEST(VatWorkbook, AFailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/form10.xlsx");
    const QString error = writeForm10(Form10{}, path, form10SheetName(QDate(2024, 12, 15), QTime(10, 0)));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

// Grid cells as the form shows them: a number text becomes a number rounded to
// two decimals as "#0.00" rounds it, anything else stays text; a text that
// repeats reads back each time; merges and alignments stay where they were.
TEST(VatWorkbook, GridCellsNumbersTextsAndLooks)
{
    struct Case {
        const char* text;
        QVariant expected;   // double: a number cell; QString: a text cell
    };
    const Case cases[] = {
        {"5", 5.0},
        {"1050.00", 1050.0},
        {"-12.5", -12.5},
        {"0.5", 0.5},
        {" 7 ", 7.0},
        {"007", 7.0},
        {"2.675", 2.68},              // half away from zero, not the binary 2.67499…
        {"1.005", 1.01},
        {"-12.345", -12.35},
        {"0.125", 0.13},
        {"123456789012345", 123456789012345.0},
        {"99999999999999.99", 99999999999999.99},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"-0", 0.0},
        {"\u22125", -5.0},                // the minus sign reads as "-"
        {"12abc", QString("12abc")},
        {"FINE", QString("FINE")},
        {"1,234.00", QString("1,234.00")},
        {"-", QString("-")},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xlsx");
    Form10 f;
    const int first = f.sales.rowCount();
    for (const Case& c : cases) {
        f.sales.addRow();
        f.sales.setText(f.sales.rowCount() - 1, 1, "PARACETAMOL 500");   // the same text on every row
        f.sales.setText(f.sales.rowCount() - 1, 4, c.text);
    }
    f.sales.rows[first][0].bold = true;
    f.enclosures[2] = true;
    ASSERT_EQ(writeForm10(f, path, "cells"), "");

    xlsx::Reader r;
    ASSERT_TRUE(r.open(path)) << r.errorText().toStdString();
    ASSERT_TRUE(r.selectSheet(0));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const int row = 27 + first + i;
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(r.text(row, 2), "PARACETAMOL 500");
        const QVariant v = r.value(row, 5);
        if (c.expected.typeId() == QMetaType::Double) {
            ASSERT_EQ(v.typeId(), QMetaType::Double);
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
            EXPECT_EQ(r.numberFormat(row, 5), "#,##0.00_);[Red](#,##0.00)");
        } else {
            EXPECT_EQ(v, c.expected);
            EXPECT_NE(r.numberFormat(row, 5), "#,##0.00_);[Red](#,##0.00)");
        }
        EXPECT_EQ(r.horizontalAlignment(row, 5), "right");
        EXPECT_EQ(r.horizontalAlignment(row, 2), "");
    }

    // Ranges over several rows, and the looks set after the values.
    const QVector<QRect> merged = r.mergedRanges();
    auto isMerged = [&](int r1, int c1, int r2, int c2) { return merged.contains(QRect(QPoint(c1, r1), QPoint(c2, r2))); };
    EXPECT_TRUE(isMerged(4, 7, 9, 9));
    EXPECT_EQ(r.horizontalAlignment(4, 7), "center");
    EXPECT_EQ(r.horizontalAlignment(21, 4), "right");
    const int enc = [&] {
        for (int row = 1; row <= r.rowCount(); ++row)
            if (r.text(row, 1) == "ENCLOSERS ATTACHED") return row;
        return -1;
    }();
    ASSERT_GT(enc, 27);
    EXPECT_EQ(r.text(enc + 4, 9), "Y");
    EXPECT_EQ(r.horizontalAlignment(enc + 4, 9), "center");
    EXPECT_TRUE(isMerged(enc + 4, 1, enc + 4, 8));
    const int seal = [&] {
        for (int row = enc; row <= r.rowCount(); ++row)
            if (r.text(row, 1) == "Seal") return row;
        return -1;
    }();
    ASSERT_GT(seal, enc);
    EXPECT_TRUE(isMerged(seal, 1, seal + 4, 4));
    EXPECT_EQ(r.text(seal, 5), "Signature");
}

// Amounts of every shape read back as the "#0.00" rounding of the text's
// number gives them: whole, one to four decimals, negative, long.
TEST(VatWorkbook, AmountsMatchTheirRoundedText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("amounts.xlsx");
    Form10 f;
    const int first = f.sales.rowCount();
    QStringList texts;
    quint64 seed = 12345;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const qint64 digits = qint64((seed >> 11) % 100000000000ULL) >> (i % 30);
        const int decimals = i % 5;
        QString t = QString::number(digits);
        if (decimals > 0) {
            t = t.rightJustified(decimals + 1, '0');
            t.insert(t.size() - decimals, '.');
        }
        if (i % 3 == 0) t.prepend('-');
        texts << t;
    }
    for (const QString& t : texts) {
        f.sales.addRow();
        f.sales.setText(f.sales.rowCount() - 1, 6, t);
    }
    ASSERT_EQ(writeForm10(f, path, "amounts"), "");

    xlsx::Reader r;
    ASSERT_TRUE(r.open(path)) << r.errorText().toStdString();
    ASSERT_TRUE(r.selectSheet(0));
    for (int i = 0; i < texts.size(); ++i) {
        const double expected = Numbers::Val(Numbers::Format(texts.at(i).toDouble(), "#0.00"));
        const QVariant v = r.value(27 + first + i, 7);
        ASSERT_EQ(v.typeId(), QMetaType::Double) << texts.at(i).toStdString();
        EXPECT_EQ(v.toDouble(), expected) << texts.at(i).toStdString();
    }
}
