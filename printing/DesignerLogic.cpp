/*
 * Keeps a print scheme's records in step with the designer's property boxes, move-and-size box and
 * item-column grid. showNode selects a node and loads the boxes; the two save methods write the
 * boxes to that selected node, so a node must be shown before it is saved. The page setters change
 * the scheme and store the setting at once. refreshResizeGrid and fillResizeGrid carry the item
 * columns to the grid and back. Records hold inches, the move-and-size box twips, and the grid
 * 1000 units to the inch.
 */
#include "printing/DesignerLogic.h"

#include "core/Numbers.h"
#include "core/mdlMain.h"

#include <cmath>

namespace printing {
namespace {
QString two(double v) { return Numbers::Format(v, QStringLiteral("#0.00")); }
} // namespace

void DesignerLogic::showNode(int node)
{
    selected = node;
    boxes.heightEnabled = true;
    boxes.heightVisible = true;
    boxes.frameVisible = m_s.ticked(node);
    const QString key = QString::fromLatin1(nodeDef(node).key);
    const QStringList f = NodeRecord::fields(m_s.record(node));
    // Fewer than two fields means the node has no usable record, so the boxes get starting values,
    // with the paper's width as the width.
    if (f.size() < 2) {
        boxes.caption = key;
        boxes.font = QStringLiteral("Tahoma");
        boxes.size = QStringLiteral("8");
        boxes.bold = false;
        boxes.alignment = AlignLeft;
        boxes.top = QStringLiteral("0");
        boxes.left = QStringLiteral("1");
        boxes.width = m_s.paperWidth;
    } else {
        const NodeRecord r = NodeRecord::parse(m_s.record(node));
        boxes.caption = r.caption;
        boxes.font = r.fontName;
        boxes.size = r.fontSize < 2 ? QStringLiteral("8") : numberText(r.fontSize);
        boxes.bold = r.bold;
        if (r.alignment == AlignLeft || r.alignment == AlignRight || r.alignment == AlignCentre)
            boxes.alignment = r.alignment;
        boxes.top = numberText(r.top);
        boxes.left = numberText(r.left);
        boxes.width = numberText(r.width);
        boxes.height = numberText(r.height);
        objBox = QRectF(r.left * 1440, r.top * 1440, r.width * 1440, r.height * 1440);
        objText = r.caption;
        objVisible = m_s.ticked(node);
    }
    // The item columns share one band, so its top and height come from fields 5 and 12 of the
    // ItemDetails record, whichever column is selected.
    if (isItemDetails(node) || isRoot(node)) {
        boxes.heightEnabled = false;
        const QStringList d = NodeRecord::fields(m_s.record(kItemDetails));
        if (d.size() >= 2) {
            boxes.heightVisible = false;
            boxes.itemHeight = numberText(Numbers::Val(d.value(12)));
            boxes.itemTop = numberText(Numbers::Val(d.value(5)));
            // setTop moves the top edge and keeps the bottom, which changes the height, so
            // setHeight has to follow it.
            objBox.setTop(Numbers::Val(boxes.itemTop) * 1440);
            objBox.setHeight(Numbers::Val(boxes.itemHeight) * 1440);
        }
    }
    boxes.logoMode = key == QLatin1String("LOGO");
}

// Top and height are passed in because one set of boxes feeds two records: the node's own, and the
// item band's, which uses the item boxes for them.
QString DesignerLogic::recordFromBoxes(const QString& key, bool printed, double top,
                                       double height) const
{
    NodeRecord r;
    r.key = key;
    r.fontName = boxes.font;
    r.fontSize = Numbers::Val(boxes.size);
    r.bold = boxes.bold;
    r.alignment = boxes.alignment;
    r.top = top;
    r.left = Numbers::Val(boxes.left);
    r.width = Numbers::Val(boxes.width);
    r.height = height;
    r.printed = printed;
    r.caption = boxes.caption;
    r.itemLines = boxes.noOfLines;
    r.itemHeight = boxes.itemHeight;
    r.itemTop = boxes.itemTop;
    return r.toText();
}

void DesignerLogic::saveInTreTag()
{
    objVisible = false;
    const int n = selected;
    const bool printed = m_s.ticked(n);
    m_s.setRecord(n, recordFromBoxes(QString::fromLatin1(nodeDef(n).key), printed,
                                     Numbers::Val(boxes.top), Numbers::Val(boxes.height)));
    // A column's save also updates the band's record. When the band itself is selected, this
    // second write replaces the one just made.
    if (n == kItemDetails || isItemDetails(n)) {
        m_s.setRecord(kItemDetails,
                      recordFromBoxes(QStringLiteral("ItemDetails"), printed,
                                      Numbers::Val(boxes.itemTop), Numbers::Val(boxes.itemHeight)));
        m_s.setTicked(kItemDetails, printed);
    }
}

// The boxes are filled first and the record is read from them, so it holds inches rounded to two
// decimals: 1000 twips are stored as 0.69, while objBox keeps the exact box.
void DesignerLogic::saveInTreTagFromObjResize(const QRectF& box, const QString& text)
{
    objBox = box;
    objText = text;
    boxes.top = two(box.top() / 1440);
    boxes.left = two(box.left() / 1440);
    boxes.height = two(box.height() / 1440);
    boxes.width = two(box.width() / 1440);
    boxes.caption = text;
    const int n = selected;
    const bool printed = m_s.ticked(n);
    m_s.setRecord(n, recordFromBoxes(QString::fromLatin1(nodeDef(n).key), printed,
                                     Numbers::Val(boxes.top), Numbers::Val(boxes.height)));
    if (isItemDetails(n)) {
        boxes.itemHeight = two(box.height() / 1440);
        boxes.itemTop = two(box.top() / 1440);
        m_s.setRecord(kItemDetails,
                      recordFromBoxes(QStringLiteral("ItemDetails"), printed,
                                      Numbers::Val(boxes.itemTop), Numbers::Val(boxes.itemHeight)));
    }
}

// The order matters. showNode and saveInTreTag both read the tick, so it is set first; showNode
// then selects the node and loads its boxes, without which the save would write to the node
// selected before.
void DesignerLogic::nodeCheck(int node, bool on)
{
    m_s.setTicked(node, on);
    showNode(node);
    saveInTreTag();
}

// Paper sizes are stored under a key made from the print file name and the kind; the other page
// settings use the kind alone.
QString DesignerLogic::setPaperWidth(const QString& text)
{
    m_s.paperWidth = text;
    mdlMain::SystemSetting(keyPaperWidth(m_s.printFileName(), m_s.kind()), true, text);
    return text;
}

QString DesignerLogic::setPaperHeight(const QString& text)
{
    m_s.paperHeight = text;
    mdlMain::SystemSetting(keyPaperHeight(m_s.printFileName(), m_s.kind()), true, text);
    return text;
}

QString DesignerLogic::setLeftMargin(const QString& text)
{
    QString t = text;
    if (Numbers::Val(t) > 10) t = QStringLiteral("0.2");
    m_s.leftMargin = t;
    mdlMain::SystemSetting(keyLeftMargin(m_s.kind()), true, numberText(Numbers::Val(t)));
    return t;
}

QString DesignerLogic::setLineThickness(const QString& text)
{
    QString t = text;
    // Out-of-range values are replaced, not clamped to the nearest limit: 0.5 becomes 0 and 7
    // becomes 1.
    if (Numbers::Val(t) < 1) t = QStringLiteral("0");
    if (Numbers::Val(t) > 5) t = QStringLiteral("1");
    m_s.lineThickness = t;
    mdlMain::SystemSetting(keyLineThickness(m_s.kind()), true, t);
    return t;
}

QString DesignerLogic::setBottomChars(const QString& text)
{
    m_s.bottomChars = text;
    mdlMain::SystemSetting(keyBottomChars(m_s.kind()), true, text);
    return text;
}

void DesignerLogic::setLogoPath(const QString& path)
{
    m_s.logoPath = path;
    mdlMain::SystemSetting(keyLogoPath(m_s.kind()), true, path);
}

QVector<ResizeColumn> DesignerLogic::refreshResizeGrid() const
{
    QVector<ResizeColumn> cols;
    for (int n = kItemDetails + 1; n <= kItemDetails + 35; ++n) {
        ResizeColumn c;
        c.node = n;
        c.shown = nodeShownText(n);
        c.record = m_s.record(n);
        // A column without a record or a tick stays at width 0 in the grid; a ticked one of 1.25
        // inches gets 1250.
        if (m_s.hasRecord(n) && m_s.ticked(n))
            c.widthTwips = std::round(NodeRecord::parse(c.record).width * 1000);
        cols << c;
    }
    return cols;
}

// Ticked widths of 1.5 and 0.75 put their columns at 0.2 and 1.7, and the next one at 2.45. When a
// bad record returns false, the columns before it have already been rewritten.
bool DesignerLogic::fillResizeGrid(QVector<ResizeColumn>& cols)
{
    struct FooterLink { const char* column; const char* footer; bool ownAlignment; };
    // Footer figures that follow an item column: each takes its column's left and width, and its
    // alignment too unless ownAlignment is set.
    static const FooterLink kLinks[] = {{"GrossVal", "GrossAmount", true},
                                        {"DiscAmt", "Discount", false},
                                        {"NetVal", "NetValAmt", false},
                                        {"TaxAmt", "TaxAmount", false},
                                        {"Total", "TotalAmount", false}};
    double x = 0.2;
    for (ResizeColumn& c : cols) {
        QStringList f = NodeRecord::fields(c.record);
        if (f.size() < 2) continue;
        if (f.size() < 14) return false;
        const bool printed = Numbers::Val(f[9]) == 1;
        // An unticked column keeps its own width, so that ticking it again restores it.
        const double width = printed ? c.widthTwips / 1000.0 : Numbers::Val(f[7]);
        f[6] = numberText(Numbers::Round(x, 10));
        f[7] = Numbers::Format(width, QStringLiteral("#0.0000000000"));
        QString rec;
        for (int i = 0; i < 14; ++i) rec += f[i] + QChar(kFieldSep);
        c.record = rec;
        m_s.setRecord(c.node, rec);

        const QString key = f[0].trimmed();
        for (const FooterLink& l : kLinks) {
            if (key != QLatin1String(l.column)) continue;
            const int fn = nodeNumber(QString::fromLatin1(l.footer));
            QStringList ff = NodeRecord::fields(m_s.record(fn));
            // A footer record that is too short is left as it is and does not fail the layout.
            if (ff.size() < 14) break;
            if (!l.ownAlignment) ff[4] = f[4];
            ff[6] = f[6];
            ff[7] = f[7];
            QString fr;
            for (int i = 0; i < 14; ++i) fr += ff[i] + QChar(kFieldSep);
            m_s.setRecord(fn, fr);
        }
        // An unticked column gets the current left but takes no room. Rounding to ten decimals
        // keeps small binary errors from adding up across the columns.
        if (printed) x = Numbers::Round(x + width, 10);
    }
    return true;
}

} // namespace printing
