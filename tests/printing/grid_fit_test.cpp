// Fitting a grid print to the sheet's width: text columns give up their room
// first, then the type shrinks, never below the least readable size; a grid
// that still does not fit is left to go across sheets.

#include "printing/GridFit.h"

#include <gtest/gtest.h>

using namespace printing;

TEST(GridFitTest, NarrowsTextColumnsBeforeTheTypeShrinks)
{
    struct Case {
        const char* name;
        std::vector<FitColumn> cols;
        double sheet, points;
        std::vector<double> widths;   // expected, within a twip
        double pointSize;             // expected, within 0.05
        bool oneSheet;
    };
    const std::vector<Case> cases = {
        {"fits as it is", {{1500, 1000}, {4000, 1200}, {1500, 1500}}, 8000, 8, {1500, 4000, 1500}, 8, true},
        // 1750 over: the room above the least (500 and 3000) goes in proportion, half of each.
        {"narrowing is enough", {{1500, 1000}, {4000, 1000}, {1500, 1500}}, 5250, 8, {1250, 2500, 1500}, 8, true},
        {"hidden columns stay hidden", {{0, 0}, {4000, 1000}, {1500, 1500}}, 3500, 8, {0, 2000, 1500}, 8, true},
        // Narrowed to their least (4000), then 8 points over 4000/3000.
        {"then the type shrinks", {{1500, 1000}, {4000, 1500}, {1500, 1500}}, 3000, 8, {1000, 1500, 1500}, 8 / (4000.0 / 3000 * 1.002), true},
        {"not below the least readable type", {{1500, 1000}, {4000, 1500}, {1500, 1500}}, 2000, 8, {1000, 1500, 1500}, kLeastReadablePoints, false},
        {"a grid in smaller type keeps it", {{1500, 1000}, {4000, 1500}, {1500, 1500}}, 3900, 4, {1000, 1500, 1500}, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AcrossFit f = fitAcross(c.cols, c.sheet, c.points);
        ASSERT_EQ(f.widths.size(), c.widths.size());
        for (size_t i = 0; i < c.widths.size(); ++i) EXPECT_NEAR(f.widths[i], c.widths[i], 1) << "column " << i;
        EXPECT_NEAR(f.pointSize, c.pointSize, 0.05);
        EXPECT_EQ(f.oneSheet, c.oneSheet);
        EXPECT_NEAR(f.factor, c.points / f.pointSize, 0.01);
        if (f.oneSheet) {
            double total = 0;
            for (double w : f.widths) total += w;
            EXPECT_LE(total / f.factor, c.sheet + 0.5);
        }
    }
    EXPECT_TRUE(acrossSheetsMessage(3).contains(QStringLiteral("3 sheets across")));
}
