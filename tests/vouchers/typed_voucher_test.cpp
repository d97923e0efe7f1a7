// The accounts vouchers' and notes' store, totals and print text take the
// typed voucher the window read once at its edge (LinesGrid::lines and the
// windows' readVoucher): none of the files named here reads a number from
// text again.

#include "support/TextReaders.h"

#include <gtest/gtest.h>

TEST(TypedVoucherTest, NoVoucherStoreTotalOrPrintReadsANumberFromText)
{
    const QStringList found = testsupport::textReadersIn({
        "vouchers/VoucherStore.cpp",
        "vouchers/AccountsVoucher.cpp",
        "vouchers/VoucherText.cpp",
    });
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();

    // The check sees a reading in code, not in a comment.
    const QStringList sample = testsupport::textReadersInCode(
        "sample.cpp", "double a = Numbers::Val(l.amount);\n// Numbers::Val(text) is no longer read\n"
                      "double b = document::cellValue(t) + s.toDouble();\nQString c = QString::number(a);");
    EXPECT_EQ(sample, QStringList({"sample.cpp:1: double a = Numbers::Val(l.amount);",
                                   "sample.cpp:3: double b = document::cellValue(t) + s.toDouble();"}));
}
