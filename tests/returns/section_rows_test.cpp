// The rows of a return section: cells kept as figures in paise or as pooled
// texts read back as the texts they stand for.

#include "returns/GovtWorkbook.h"
#include "returns/Section.h"

#include "core/ui/XlsxReader.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using returns::CellValue;
using returns::SectionRows;

TEST(SectionRows, FiguresReadAsTheirTwoDecimalTexts)
{
    struct Case {
        qint64 paise;
        const char* text;
    };
    const Case cases[] = {{0, "0.00"},       {5, "0.05"},         {-5, "-0.05"},
                          {112800, "1128.00"}, {-1205, "-12.05"}, {123456789012345, "1234567890123.45"}};
    SectionRows rows;
    for (const Case& c : cases) rows.append({CellValue::paise(c.paise)});
    ASSERT_EQ(rows.size(), int(std::size(cases)));
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows.text(i, 0), QString::fromLatin1(cases[i].text));
        EXPECT_TRUE(rows.isPaise(i, 0));
        EXPECT_EQ(rows.paise(i, 0), cases[i].paise);
        EXPECT_EQ(rows.text(i, 0), returns::paiseText(cases[i].paise));
    }
}

TEST(SectionRows, ReadLikeListsOfTexts)
{
    SectionRows rows;
    rows << QStringList{"32AAACR1234A1Z5", "", "S1", "1128.00"};
    rows.append({"32AAACR1234A1Z5", QString(), "S2", CellValue::paise(-50)});
    rows << QStringList{"one"} << QStringList{};
    ASSERT_EQ(rows.size(), 4);
    QStringList joined;
    for (const QStringList& r : rows) joined << r.join('|');
    EXPECT_EQ(joined, QStringList({"32AAACR1234A1Z5||S1|1128.00", "32AAACR1234A1Z5||S2|-0.50", "one", ""}));
    EXPECT_EQ(rows[1][2], "S2");
    EXPECT_FALSE(rows.isPaise(0, 3));   // given as a text, stays a text
    EXPECT_EQ(rows.paise(0, 3), 0);
    // Outside a row's cells or the rows: empty.
    EXPECT_EQ(rows.text(2, 1), "");
    EXPECT_EQ(rows.text(4, 0), "");
    EXPECT_EQ(rows.text(-1, 0), "");
    EXPECT_TRUE(rows.at(9).isEmpty());
    EXPECT_EQ(rows.cellCount(0), 4);
    EXPECT_EQ(rows.cellCount(3), 0);
}

TEST(SectionRows, ACopyKeepsItsRowsWhenTheOtherChanges)
{
    SectionRows a;
    a << QStringList{"x", "y"};
    SectionRows b = a;
    b << QStringList{"z", "x"};
    a.append({"w", CellValue::paise(1)});
    EXPECT_EQ(a.size(), 2);
    EXPECT_EQ(b.size(), 2);
    EXPECT_EQ(a.at(1), QStringList({"w", "0.01"}));
    EXPECT_EQ(b.at(1), QStringList({"z", "x"}));
    EXPECT_EQ(a.at(0), b.at(0));
}

// Figures kept in paise go into the workbook as the numbers their texts
// give, into a text column as their text, and add up in the totals row.
TEST(SectionRows, FiguresInTheWorkbook)
{
    returns::Section s;
    s.name = "b2cs";
    returns::Column type, place, taxable;
    type.heading = "Type";
    place.heading = "Place Of Supply";
    taxable.heading = "Taxable Value";
    taxable.kind = returns::CellKind::Number;
    taxable.total = returns::Total::Sum;
    s.columns = {type, place, taxable};
    s.rows.append({"OE", CellValue::paise(3201), CellValue::paise(45000)});
    s.rows.append({"OE", "29-Karnataka", CellValue::paise(-1)});
    s.rows << QStringList{"E", "32-Kerala", "10.10"};
    QTemporaryDir dir;
    const QString path = dir.filePath("b2cs.xlsx");
    ASSERT_TRUE(returns::ExportToGovtTemplate({s}, path).written);
    xlsx::Reader book;
    ASSERT_TRUE(book.open(path));
    ASSERT_TRUE(book.selectSheet(0));
    EXPECT_EQ(book.value(5, 2).typeId(), QMetaType::QString);   // a text column: the figure's text
    EXPECT_EQ(book.value(5, 2).toString(), "32.01");
    EXPECT_EQ(book.value(5, 3).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(book.value(5, 3).toDouble(), 450.0);
    EXPECT_DOUBLE_EQ(book.value(6, 3).toDouble(), -0.01);
    EXPECT_DOUBLE_EQ(book.value(7, 3).toDouble(), 10.1);
    EXPECT_DOUBLE_EQ(book.value(3, 3).toDouble(), 460.09);
}
