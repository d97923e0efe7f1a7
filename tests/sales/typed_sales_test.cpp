// The sales bill's store and arithmetic take the typed lines the window read
// once at its edge (sales/SalesLines): none of the files named here reads a
// figure from text again.

#include "support/TextReaders.h"

#include <gtest/gtest.h>

TEST(TypedSalesTest, NoSalesStoreOrCalculatorReadsAFigureFromText)
{
    const QStringList found = testsupport::textReadersIn({
        "sales/SalesBillSave.cpp",
        "sales/SalesBillSave.h",
        "sales/SalesBillCalc.cpp",
        "sales/SalesBillCalc.h",
        "sales/SalesBill.cpp",
        "sales/SalesBill.h",
        "sales/SalesBillReverse.cpp",
        "sales/SalesLines.h",
    });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}
