#pragma once
// The layout designer without widgets: showing a node's record in the property
// boxes, storing the boxes and the move-and-size box back, the page settings
// and the item-column grid. The print window copies between its controls and this.

#include "printing/GraphicScheme.h"

#include <QRectF>
#include <QString>
#include <QVector>

namespace printing {

struct PropertyBoxes {
    QString caption;
    QString font = QStringLiteral("Tahoma");
    QString size = QStringLiteral("8");
    bool bold = false;
    int alignment = AlignLeft;   // item data of "Left", "Right", "Centre": 4, 2, 1
    QString top = QStringLiteral("0"), left = QStringLiteral("1"), width, height = QStringLiteral("0");
    QString noOfLines, itemHeight, itemTop;
    bool frameVisible = false;   // the node is ticked
    bool heightEnabled = true, heightVisible = true;
    bool logoMode = false;       // LOGO: the logo path box instead of the caption
};

// A column of the item-column grid: 1000 twips of grid width are one inch.
struct ResizeColumn {
    int node = 0;
    QString shown;
    QString record;
    double widthTwips = 0;
};

class DesignerLogic {
public:
    explicit DesignerLogic(GraphicScheme& scheme) : m_s(scheme) {}

    int selected = 2;
    PropertyBoxes boxes;
    // The move-and-size box on the page, in twips at 100 %.
    QRectF objBox;
    QString objText;
    bool objVisible = false;

    // Shows a node's record in the boxes and places the move-and-size box.
    void showNode(int node);
    // Stores the boxes as the selected node's record.
    void saveInTreTag();
    // Stores the move-and-size box (twips) and its text.
    void saveInTreTagFromObjResize(const QRectF& boxTwips, const QString& text);
    // The user ticked or unticked a node.
    void nodeCheck(int node, bool on);

    // Page settings, stored at once; each returns the box's text after its check.
    QString setPaperWidth(const QString& text);
    QString setPaperHeight(const QString& text);
    QString setLeftMargin(const QString& text);
    QString setLineThickness(const QString& text);
    QString setBottomChars(const QString& text);
    void setLogoPath(const QString& path);

    // The item-column grid from the records, and the records laid out from it.
    QVector<ResizeColumn> refreshResizeGrid() const;
    // Lays out the ticked columns edge to edge from 0.2 inch with the grid's
    // widths; an unticked column keeps its own width. False on a bad record.
    bool fillResizeGrid(QVector<ResizeColumn>& columns);

    GraphicScheme& scheme() { return m_s; }

private:
    QString recordFromBoxes(const QString& key, bool printed, double top, double height) const;
    GraphicScheme& m_s;
};

} // namespace printing
