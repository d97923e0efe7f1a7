// The browser's list model: sorting keeps equal entries in order and carries
// the selection along; keys, ids and colours stay with their rows.
#include "vouchers/BrowserModel.h"

#include <QPersistentModelIndex>
#include <gtest/gtest.h>

using vouchers::BrowserModel;

namespace {

BrowserModel::Row row(const QString& name, const QString& amount, qint64 id)
{
    return {{name, amount}, QString::number(id) + "Key", id, {}};
}

QStringList column(const BrowserModel& m, int c)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, c).data().toString();
    return out;
}

} // namespace

TEST(BrowserModel, SortsStablyBothWaysAndKeepsKeysSelectionAndColours)
{
    BrowserModel m;
    std::vector<BrowserModel::Row> rows;
    rows.push_back(row("b", "10.00", 1));
    rows.push_back(row("a", "20.00", 2));
    rows.push_back(row("b", "5.00", 3));
    rows.push_back(row("B", "7.00", 4));
    m.setRows({"Party", "Amount"}, std::move(rows));
    ASSERT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Amount");
    m.setRowForeground(2, Qt::darkGreen);
    const QPersistentModelIndex third = m.index(2, 1);

    m.sort(0, Qt::AscendingOrder);   // case counts: "B" before "a"; the two "b" keep their order
    EXPECT_EQ(column(m, 0), (QStringList{"B", "a", "b", "b"}));
    EXPECT_EQ(column(m, 1), (QStringList{"7.00", "20.00", "10.00", "5.00"}));
    EXPECT_EQ(third.row(), 3);
    EXPECT_EQ(m.index(3, 0).data(Qt::UserRole).toString(), "3Key");
    EXPECT_EQ(m.index(3, 0).data(Qt::UserRole + 1).toLongLong(), 3);
    EXPECT_EQ(m.index(3, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));

    m.sort(0, Qt::DescendingOrder);
    EXPECT_EQ(column(m, 1), (QStringList{"10.00", "5.00", "20.00", "7.00"}));
    EXPECT_EQ(third.row(), 1);

    ASSERT_TRUE(m.removeRows(0, 1));
    EXPECT_EQ(column(m, 1), (QStringList{"5.00", "20.00", "7.00"}));
    EXPECT_FALSE(m.removeRows(3, 1));
    m.clearRows();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.columnCount(), 2);   // an empty list keeps its headings
    m.clearAll();
    EXPECT_EQ(m.columnCount(), 0);
}
