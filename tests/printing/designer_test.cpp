// The layout designer's logic: showing and storing node records, the page
// settings' checks, the move-and-size box and the item-column grid.

#include "core/mdlMain.h"
#include "printing/DesignerLogic.h"
#include "support/DbTest.h"

using namespace printing;

// Loads the Sales window's settings and then its print template into one scheme that the tests
// edit through DesignerLogic and read back directly. DesignerLogic works on this very scheme, so
// what it stores is visible in `scheme` at once.
class DesignerTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp ends just that function, so without this return the
        // scheme would still be loaded after the test was skipped.
        if (IsSkipped()) return;
        scheme.readWindowSettings("RETAIL-WINDOWS-Sales");
        ASSERT_TRUE(scheme.loadPrintTemplate("RETAIL-WINDOWS-Sales", false));
    }
    GraphicScheme scheme;
};

TEST_P(DesignerTest, NodeWithoutRecordShowsDefaultsAndStoresOnlyOnEdit)
{
    DesignerLogic d(scheme);
    const int n = nodeNumber("Footer2");
    // The defaults below are expected for a node that has no record yet. With a record in the
    // template the test would prove nothing, so it stops here.
    ASSERT_FALSE(scheme.hasRecord(n));
    d.showNode(n);
    EXPECT_EQ(d.boxes.caption, "Footer2");
    EXPECT_EQ(d.boxes.font, "Tahoma");
    EXPECT_EQ(d.boxes.size, "8");
    EXPECT_FALSE(d.boxes.bold);
    EXPECT_EQ(d.boxes.alignment, AlignLeft);
    EXPECT_EQ(d.boxes.top, "0");
    EXPECT_EQ(d.boxes.left, "1");
    EXPECT_EQ(d.boxes.width, scheme.paperWidth);
    EXPECT_FALSE(scheme.hasRecord(n)) << "nothing stored until an edit";

    // The tick counts as the edit. The record it creates takes over what the boxes were showing,
    // which is why the caption is "Footer2" and left is 1 although neither was typed.
    d.nodeCheck(n, true);
    const NodeRecord r = scheme.recordOf(n);
    EXPECT_TRUE(r.printed);
    EXPECT_EQ(r.caption, "Footer2");
    EXPECT_EQ(r.left, 1);

    // A size of 1 shows as 8.
    NodeRecord small = r;
    // The record goes back into the scheme in its text form, and the node has to be shown again
    // before the boxes reflect it.
    small.fontSize = 1;
    scheme.setRecord(n, small.toText());
    d.showNode(n);
    EXPECT_EQ(d.boxes.size, "8");
}

TEST_P(DesignerTest, PageSettingsAreCheckedAndStored)
{
    DesignerLogic d(scheme);
    // A refused value is replaced, and the setter returns the replacement for the box to show. The
    // same replacement is stored, so box and setting cannot differ: "12" gives "0.2" in both
    // places, while "0.5" passes unchanged.
    EXPECT_EQ(d.setLeftMargin("12"), "0.2");
    EXPECT_EQ(mdlMain::SystemSetting("WINPRINTPAPERLEFTMARGINSales"), "0.2");
    EXPECT_EQ(d.setLeftMargin("0.5"), "0.5");
    EXPECT_EQ(mdlMain::SystemSetting("WINPRINTPAPERLEFTMARGINSales"), "0.5");
    // The thickness ends up as a whole number here: "0.5" becomes "0" and "9" becomes "1".
    EXPECT_EQ(d.setLineThickness("0.5"), "0");
    EXPECT_EQ(mdlMain::SystemSetting("LINETHICKNESSSales"), "0");
    EXPECT_EQ(d.setLineThickness("9"), "1");
    d.setPaperHeight("12");
    EXPECT_EQ(mdlMain::SystemSetting("RETAIL-WINDOWS-SalesHEIGHTSales"), "12");
    d.setBottomChars("40");
    EXPECT_EQ(mdlMain::SystemSetting("INTBottomLineCharsSales"), "40");

    // A second scheme has none of the first one's state, so the values it reads must have come
    // from the stored settings.
    GraphicScheme fresh;
    fresh.readWindowSettings("RETAIL-WINDOWS-Sales");
    EXPECT_EQ(fresh.paperHeight, "12");
    EXPECT_EQ(fresh.leftMargin, "0.5");
}

TEST_P(DesignerTest, DraggedBoxStoresItsCorner)
{
    DesignerLogic d(scheme);
    const int n = nodeNumber("PartyName");
    ASSERT_TRUE(scheme.ticked(n));
    d.showNode(n);
    EXPECT_TRUE(d.objVisible);
    // Grabbed 0.5" right of its left edge and 0.25" below its top, dropped at (3", 4").
    const QPointF grab(0.5 * 1440, 0.25 * 1440);
    const QPointF drop(3 * 1440, 4 * 1440);
    QRectF box = d.objBox;
    // Subtracting the grab point keeps the box from jumping so that its corner sits under the
    // mouse: 3 - 0.5 = 2.5 and 4 - 0.25 = 3.75 inches. moveTopLeft leaves the size as it was.
    box.moveTopLeft(drop - grab);
    d.saveInTreTagFromObjResize(box, d.objText);
    const NodeRecord r = scheme.recordOf(n);
    EXPECT_DOUBLE_EQ(r.left, 2.5);
    EXPECT_DOUBLE_EQ(r.top, 3.75);
    EXPECT_EQ(d.boxes.left, "2.50");

    // An item column's box sets the item area's top and pitch.
    const int col = nodeNumber("Qty");
    d.showNode(col);
    EXPECT_FALSE(d.boxes.heightVisible);
    // The top at 2.5 inches becomes the item area's top and the height of 0.3 inch becomes the
    // pitch. Both are read from the scheme and not from the column's own record.
    d.saveInTreTagFromObjResize(QRectF(5 * 1440, 2.5 * 1440, 1440, 0.3 * 1440), "Qty");
    EXPECT_DOUBLE_EQ(scheme.itemTop(), 2.5);
    EXPECT_DOUBLE_EQ(scheme.itemPitch(), 0.3);
}

TEST_P(DesignerTest, ItemColumnGridLaysColumnsEdgeToEdge)
{
    DesignerLogic d(scheme);
    // Only SlNo, ItemName and Total ticked.
    for (int n = kItemDetails + 1; n <= kItemDetails + 35; ++n) scheme.setTicked(n, false);
    // Sets the record's printed flag and the node's tick together so that the two agree. A node
    // without a record yields one with an empty key, which is filled in before the record is
    // stored.
    auto tick = [&](const char* key, bool on) {
        const int n = nodeNumber(key);
        NodeRecord r = scheme.recordOf(n);
        if (r.key.isEmpty()) r.key = key;
        r.printed = on;
        scheme.setRecord(n, r.toText());
        scheme.setTicked(n, on);
    };
    tick("SlNo", true);
    tick("ItemName", true);
    tick("Total", true);
    // TotalAmount is not among the ticked columns, but it needs a record here because the grid is
    // expected to move it along with the Total column.
    NodeRecord total = scheme.recordOf(nodeNumber("TotalAmount"));
    total.key = "TotalAmount";
    scheme.setRecord(nodeNumber("TotalAmount"), total.toText());

    // The grid is a copy: changed widths reach the records when it is handed to fillResizeGrid.
    QVector<ResizeColumn> cols = d.refreshResizeGrid();
    for (ResizeColumn& c : cols) {
        if (c.shown == "SlNo") c.widthTwips = 300;
        if (c.shown == "ItemName") c.widthTwips = 4000;
        if (c.shown == "Total") c.widthTwips = 1000;
    }
    ASSERT_TRUE(d.fillResizeGrid(cols));
    // The expected positions count 1000 width units as one: SlNo starts at 0.2, ItemName at 0.2 +
    // 0.3 = 0.5 and Total at 0.5 + 4 = 4.5.
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("SlNo")).left, 0.2);
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("ItemName")).left, 0.5);
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("Total")).left, 4.5);
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("TotalAmount")).left, 4.5);
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("TotalAmount")).width, 1);

    // Unticking keeps the width; ticking again restores it.
    tick("ItemName", false);
    // The grid is read again after a tick changes. No widths are set this time, so they come from
    // what the last fill stored.
    cols = d.refreshResizeGrid();
    ASSERT_TRUE(d.fillResizeGrid(cols));
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("ItemName")).width, 4);
    // With ItemName out, Total moves up to the end of SlNo, 0.2 + 0.3 = 0.5.
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("Total")).left, 0.5);
    tick("ItemName", true);
    cols = d.refreshResizeGrid();
    ASSERT_TRUE(d.fillResizeGrid(cols));
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("ItemName")).width, 4);
    EXPECT_DOUBLE_EQ(scheme.recordOf(nodeNumber("Total")).left, 4.5);
}

VARNOK_DB_TEST(DesignerTest);
