// The graphic renderer on a recording device at 1440 dots an inch: positions in
// twips, pages, rules, margins, zoom and the print job's errors.

#include "RecordingDevice.h"
#include "printing/GraphicPrinter.h"
#include "printing/GraphicRenderer.h"
#include "support/DbTest.h"

#include <QImage>

using namespace printing;
using testprint::RecordingTarget;

namespace {

// Builds the layout record of one object. Positions and sizes are in inches, which the tests
// multiply by 1440 to get twips; the font size is in points.
NodeRecord rec(const char* key, double top, double left, double width, int align,
               const QString& caption = {}, double size = 8, double height = 0.2)
{
    NodeRecord r;
    r.key = key;
    r.fontName = "Tahoma";
    r.fontSize = size;
    r.alignment = align;
    r.top = top;
    r.left = left;
    r.width = width;
    r.height = height;
    r.printed = true;
    r.caption = caption;
    return r;
}

// The scheme and the bill are members that a test changes between renderings: fill sets the item
// lines, and render draws whatever both hold at that moment.
class RendererTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        if (IsSkipped()) return;
        // A record is stored in its text form under the node number of its key, and the node is
        // ticked as well.
        auto put = [this](const NodeRecord& r) {
            const int n = nodeNumber(r.key);
            scheme.setRecord(n, r.toText());
            scheme.setTicked(n, true);
        };
        put(rec("PageNo", 0, 0, 8, AlignRight, "Page -/-"));
        put(rec("PartyName", 1.5, 0.3, 4, AlignLeft, "Party : ", 10));
        put(rec("InvNo", 1.65, 0, 7.9, AlignRight, "No "));
        NodeRecord items = rec("ItemDetails", 2, 0.2, 8, AlignLeft, "ItemDetails", 8, 0.2);
        // This is the step from one item line to the next, 0.2 inch or 288 twips, which the
        // position checks rely on.
        items.itemHeight = "0.2";
        put(items);
        // The three columns have a top of 0 because their height on the page comes from
        // ItemDetails; only their left and width are their own.
        put(rec("SlNo", 0, 0.2, 0.3, AlignCentre, "No"));
        put(rec("ItemName", 0, 0.5, 3, AlignLeft, "ItemName"));
        put(rec("Total", 0, 3.5, 1, AlignRight, "Total"));
        put(rec("BillAmount", 9.8, 1, 7, AlignRight, "BillAmount  ", 14));
        put(rec("Footer1", 10.2, 1, 7, AlignLeft, "Thank you\r\nVisit again"));
        put(rec("Box1", 9, 1, 2, AlignLeft, {}, 8, 0.5));
        scheme.noOfItems = "25";
        scheme.paperWidth = "8.25";
        scheme.paperHeight = "11";
        bill.PartyName = "Ravi";
        bill.InvNo = "77";
        bill.BillAmount = "1234.50";
    }
    void fill(int lines)
    {
        // The header values are saved and put back around the reset, so fill can be called again
        // with another number of lines and the party, number and amount stay.
        const BillPrintRecord keep = bill;
        bill.reset(lines + 200);
        bill.PartyName = keep.PartyName;
        bill.InvNo = keep.InvNo;
        bill.BillAmount = keep.BillAmount;
        for (int i = 1; i <= lines; ++i) {
            bill.SlNo[i] = QString::number(i);
            bill.ItemName[i] = QString("Item %1").arg(i);
            bill.Total[i] = QString("%1.00").arg(i * 10);
        }
        bill.ItemCount = lines;
    }
    RecordingTarget render(double zoom = 1.0)
    {
        RecordingTarget t;
        // The settings are taken from the scheme on each call, so a changed margin or line
        // thickness takes effect in the next rendering.
        GraphicRenderer r(scheme, bill, RenderSettings::fromScheme(scheme, zoom));
        EXPECT_TRUE(r.render(t));
        return t;
    }
    GraphicScheme scheme;
    BillPrintRecord bill;
};

} // namespace

TEST_F(RendererTest, PaginationHeaderAndFooter)
{
    fill(25);
    EXPECT_EQ(render().pages.size(), 1u);
    // The page count rounds up, yet zero lines give zero pages and not one.
    EXPECT_EQ(pageCount(0, 25), 0);
    EXPECT_EQ(pageCount(50, 25), 2);

    fill(26);
    RecordingTarget t = render();
    ASSERT_EQ(t.pages.size(), 2u);
    const auto& p1 = *t.pages[0];
    const auto& p2 = *t.pages[1];
    EXPECT_TRUE(p1.hasText("Page 1 of 2"));
    EXPECT_TRUE(p2.hasText("Page 2 of 2"));
    EXPECT_TRUE(p1.hasText("Party : Ravi") && p2.hasText("Party : Ravi"));
    EXPECT_TRUE(p1.hasText("Item 25"));
    EXPECT_FALSE(p1.hasText("Item 26"));
    EXPECT_TRUE(p2.hasText("Item 26"));
    // Footer objects on the last page only; a caption with CR LF prints two lines.
    EXPECT_FALSE(p1.hasText("BillAmount  1234.50"));
    EXPECT_TRUE(p2.hasText("BillAmount  1234.50"));
    ASSERT_TRUE(p2.hasText("Thank you") && p2.hasText("Visit again"));
    EXPECT_GT(p2.find("Visit again")->top, p2.find("Thank you")->top);
    EXPECT_EQ(p1.rects.size(), 1) << "page frame only";
    EXPECT_EQ(p2.rects.size(), 2) << "page frame and Box1";

    // Page 2 keeps the full-height grid: the column rule runs from T to T + P(L + 2).
    bool fullRule = false;
    // The rule is searched for by its ends: x = 288, from y = 2880 down to (2 + 0.2 x 27) x 1440 =
    // 10656. The 27 is the 25 lines of a full page plus 2, although page 2 holds a single item.
    for (const QLineF& l : p2.lines)
        if (qAbs(l.x1() - 0.2 * 1440) < 0.5 && qAbs(l.y1() - 2 * 1440) < 0.5
            && qAbs(l.y2() - (2 + 0.2 * 27) * 1440) < 0.5)
            fullRule = true;
    EXPECT_TRUE(fullRule);
}

TEST_F(RendererTest, PositionsInTwips)
{
    fill(2);
    RecordingTarget t = render();
    const auto& p = *t.pages[0];
    // Left-aligned one-line text: X + 10 twips; top at Top.
    const auto* party = p.find("Party : Ravi");
    ASSERT_TRUE(party);
    // 0.3 inch is 432 twips, so the text starts at 442.
    EXPECT_NEAR(party->x, 0.3 * 1440 + 10, 0.5);
    EXPECT_NEAR(party->top, 1.5 * 1440, 0.5);
    EXPECT_EQ(party->font.family(), "Tahoma");
    EXPECT_DOUBLE_EQ(party->font.pointSizeF(), 10);
    // Right-aligned: its right end 20 twips inside X + S.
    const auto* no = p.find("No 77");
    ASSERT_TRUE(no);
    // The metrics are made for the recording page, so the width comes out in its 1440 dots an inch
    // and can be added to a position in twips.
    const QFontMetricsF fm(no->font, t.pages[0].get());
    EXPECT_NEAR(no->x + fm.horizontalAdvance("No 77"), 7.9 * 1440 - 20, 0.5);
    // Item lines: the first at T + P + 0.1, the next P lower, at column left + 0.04.
    const auto* l1 = p.find("Item 1");
    const auto* l2 = p.find("Item 2");
    ASSERT_TRUE(l1 && l2);
    EXPECT_NEAR(l1->x, (0.5 + 0.04) * 1440 + 10, 0.5);
    // The first line stands at 2.3 inches, 3312 twips: the table's top, one row for the headings
    // and a gap of 0.1.
    EXPECT_NEAR(l1->top, (2 + 0.2 + 0.1) * 1440, 0.5);
    EXPECT_NEAR(l2->top - l1->top, 0.2 * 1440, 0.5);
    // The page frame from (0.2, 0.2) to (W - 0.4, H - 0.2).
    ASSERT_FALSE(p.rects.isEmpty());
    EXPECT_NEAR(p.rects[0].left(), 0.2 * 1440, 0.5);
    // The right edge is at 7.85 inches or 11304 twips, and the bottom at 10.8 inches or 15552.
    EXPECT_NEAR(p.rects[0].right(), (8.25 - 0.4) * 1440, 0.5);
    EXPECT_NEAR(p.rects[0].bottom(), (11 - 0.2) * 1440, 0.5);
}

TEST_F(RendererTest, ThinLinesMarginAndZoom)
{
    fill(3);
    // A thickness of 0.5 drops the frame, the boxes and the column rules but leaves the texts, as
    // on a form that is already ruled.
    scheme.lineThickness = "0.5";
    {
        RecordingTarget t = render();
        EXPECT_TRUE(t.pages[0]->rects.isEmpty());
        EXPECT_TRUE(t.pages[0]->lines.isEmpty());
        EXPECT_TRUE(t.pages[0]->hasText("Item 3"));
    }
    scheme.lineThickness = "1";
    // This rendering without a margin is the reference; the next differs from it only in the
    // margin of 0.5 inch, 720 twips.
    RecordingTarget base = render();
    scheme.leftMargin = "0.5";
    RecordingTarget moved = render();
    const auto& a = *base.pages[0];
    const auto& b = *moved.pages[0];
    // The texts are compared pair by pair, so both renderings must have the same number of them
    // before the loop runs.
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (int i = 0; i < a.texts.size(); ++i)
        EXPECT_NEAR(b.texts[i].x - a.texts[i].x, 720, 0.5) << a.texts[i].text.toStdString();
    EXPECT_NEAR(b.rects[0].left() - a.rects[0].left(), 720, 0.5);
    EXPECT_NEAR(b.rects[0].right(), a.rects[0].right(), 0.5) << "the right end stays";
    // The margin goes back to 0, or it would shift the positions expected in the zoom checks.
    scheme.leftMargin = "0";

    // Zoom 50 %: texts and boxes at half size and place; the logo at full size.
    const QString logo = tmp->filePath("logo.png");
    // The picture is twice as wide as high, the same shape as the 1 x 0.5 inch box given to the
    // logo.
    QImage img(20, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(logo));
    scheme.logoPath = logo;
    const int n = nodeNumber("LOGO");
    scheme.setRecord(n, rec("LOGO", 0.2, 0.3, 1, AlignLeft, {}, 8, 0.5).toText());
    scheme.setTicked(n, true);
    RecordingTarget full = render(1.0);
    RecordingTarget half = render(0.5);
    const auto* pf = full.pages[0]->find("Party : Ravi");
    const auto* ph = half.pages[0]->find("Party : Ravi");
    ASSERT_TRUE(pf && ph);
    // Only the position is scaled: 432 x 0.5 = 216, while the inset of 10 twips stays whole,
    // giving 226.
    EXPECT_NEAR(ph->x, 0.3 * 1440 * 0.5 + 10, 0.5);
    EXPECT_NEAR(ph->top, 1.5 * 1440 * 0.5, 0.5);
    EXPECT_DOUBLE_EQ(ph->font.pointSizeF(), 5);
    EXPECT_NEAR(half.pages[0]->rects[0].width(), full.pages[0]->rects[0].width() / 2, 1);
    ASSERT_EQ(half.pages[0]->images.size(), 1);
    // Even at half zoom the logo keeps the place and size from its record, 432, 288, 1440 and 720
    // twips.
    EXPECT_EQ(half.pages[0]->images[0], QRectF(0.3 * 1440, 0.2 * 1440, 1440, 720));
}

TEST_F(RendererTest, PrintErrorAbortsJobAndClearsFlag)
{
    // 30 lines at 25 a page make two pages, so the failure on page 2 comes after a page has
    // already gone out.
    fill(30);
    GraphicPrinter printer(bill);
    printer.scheme = scheme;
    RecordingTarget t;
    t.failAtPage = 2;
    EXPECT_FALSE(printer.printTo(t));
    EXPECT_TRUE(t.aborted);
    // The printing flag must be cleared on the error path too, or the preview that follows would
    // still be taken for a print job.
    EXPECT_FALSE(printer.isPrinting());
    EXPECT_TRUE(prompts->wasShown("The printer stopped."));
    // The next rendering is a preview on page pictures again.
    ASSERT_TRUE(printer.renderPreview());
    EXPECT_EQ(printer.previewPages().size(), 2);
    EXPECT_EQ(printer.pageCount(), 2);
}

TEST_F(RendererTest, NoLinesNoPages)
{
    // The scheme still has its header and footer objects here, but without item lines no page is
    // started to carry them.
    fill(0);
    EXPECT_TRUE(render().pages.empty());
}
