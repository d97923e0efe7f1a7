// The stock documents' stores and arithmetic take typed documents: the window
// reads every figure once at its edge (stock/StockJournal.cpp and the like),
// and none of the files named here reads a number from text again.
#include "support/TextReaders.h"

#include <gtest/gtest.h>

TEST(TypedStoresTest, NoStockStoreOrCalculatorReadsANumberFromText)
{
    const QStringList found = testsupport::textReadersIn({
        "stock/StockJournalStore.cpp",
        "stock/StockJournalCalc.cpp",
        "stock/OpeningStock.cpp",
        "stock/PhysicalStock.cpp",
    });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}
