// The window's line grid as the bill logic reads it: a cell read again after
// any change to the grid (through the table, its items or its rows) reads as
// the grid now shows it.

#include "sales/SalesColumns.h"
#include "sales/SalesLineTable.h"

#include <QTableWidget>
#include <QTableWidgetItem>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace sales;

// Checks that a line table laid over a QTableWidget does not go on answering with text it read
// before the grid changed. Each case builds a new grid with quantities 2, 7 and 1, reads some
// cells through the table, makes one change, and reads again. The changes come through the table,
// through single items and through whole rows, since the grid can be altered without the table
// being called. The answers are then compared with the expected text and with the grid's own
// items.
TEST(SalesLineTable, ACellReadsAsTheGridShowsItAfterEveryKindOfChange)
{
    struct Case {
        const char* change;
        std::function<void(QTableWidget&, LineTable&)> make;
        const char* qtyOfLine1;   // what line 1's quantity then reads as
        int rows;
    };
    const std::vector<Case> cases = {
        {"nothing", [](QTableWidget&, LineTable&) {}, "2", 4},
        {"written through the table", [](QTableWidget&, LineTable& t) { t.setCell(1, ColQty, "3"); }, "3", 4},
        {"typed into the item", [](QTableWidget& g, LineTable&) { g.item(1, ColQty)->setText("4"); }, "4", 4},
        {"a new item put in", [](QTableWidget& g, LineTable&) { g.setItem(1, ColQty, new QTableWidgetItem("5")); }, "5", 4},
        {"the item taken out", [](QTableWidget& g, LineTable&) { delete g.takeItem(1, ColQty); }, "", 4},
        {"the line above removed", [](QTableWidget& g, LineTable&) { g.removeRow(1); }, "7", 3},
        {"a line put in above", [](QTableWidget& g, LineTable&) { g.insertRow(1); }, "", 5},
        {"the lines moved", [](QTableWidget& g, LineTable&) { g.sortItems(ColQty, Qt::DescendingOrder); }, "2", 4},
        {"the grid emptied", [](QTableWidget& g, LineTable&) { g.clearContents(); }, "", 4},
        {"the rows cut to one", [](QTableWidget& g, LineTable&) { g.setRowCount(1); }, "", 1},
        {"filled from a bill read into memory, with a line more",
         [](QTableWidget&, LineTable& t) {
             // Four lines replace the three already there, so with row 0 the grid must grow to
             // five rows.
             MemoryLineTable read(4);
             for (int r = 1; r <= 4; ++r) {
                 read.setCell(r, ColQty, QString::number(10 + r));
                 read.setItemId(r, 100 + r);
             }
             read.setCell(2, ColQty, "");
             // The cases receive the LineTable base, and the cast is valid because the loop below
             // passes a QTableLineTable.
             static_cast<QTableLineTable&>(t).fillRows(read, 1);
         },
         "11", 5},
        {"filled from a bill read into memory, then typed into",
         [](QTableWidget& g, LineTable& t) {
             MemoryLineTable read(4);
             for (int r = 1; r <= 4; ++r) read.setCell(r, ColQty, QString::number(10 + r));
             static_cast<QTableLineTable&>(t).fillRows(read, 1);
             g.item(1, ColQty)->setText("9");
         },
         "9", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Starts with row 0 alone, so the lines added below become rows 1 to 3 and an unchanged
        // grid has 4 rows.
        QTableWidget grid(1, ColCount);
        QTableLineTable t(&grid);
        for (const char* qty : {"2", "7", "1"}) {
            const int r = t.addRow();
            t.setCell(r, ColQty, qty);
            t.setItemId(r, r);
        }
        // Read once, kept, then changed.
        ASSERT_EQ(t.cell(1, ColQty), "2");
        // The number is read beforehand as well as the text, so that a kept number would show up
        // as stale after the change.
        ASSERT_EQ(t.value(1, ColQty), 2);
        ASSERT_EQ(t.cell(2, ColQty), "7");
        c.make(grid, t);
        EXPECT_EQ(t.rowCount(), c.rows);
        EXPECT_EQ(t.cell(1, ColQty), QString::fromLatin1(c.qtyOfLine1));
        EXPECT_EQ(t.value(1, ColQty), cellValue(QString::fromLatin1(c.qtyOfLine1)));
        for (int r = 0; r < grid.rowCount(); ++r) {
            const QTableWidgetItem* it = grid.item(r, ColQty);
            EXPECT_EQ(t.cell(r, ColQty), it ? it->text() : QString()) << r;
        }
        EXPECT_EQ(t.cell(grid.rowCount(), ColQty), "");   // past the last row
        if (c.rows == 5 && t.cell(1, ColQty) == "11") {
            // Every line and its item id as read; an emptied cell empty.
            for (int r = 1; r <= 4; ++r) EXPECT_EQ(t.itemId(r), 100 + r) << r;
            EXPECT_EQ(t.cell(2, ColQty), "");
            EXPECT_EQ(t.value(4, ColQty), 14);
        }
    }
}
