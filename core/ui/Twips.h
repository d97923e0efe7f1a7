#pragma once
// Sizes in twips, the unit the windows' layouts and saved column widths use
// (15 twips to a screen pixel at 96 dpi).

#include <QAbstractItemView>
#include <QString>
#include <cmath>

namespace ui {

inline constexpr double kTwipsPerPixel = 15.0;

inline int pxFromTwips(double twips) { return int(std::lround(twips / kTwipsPerPixel)); }
inline double twipsFromPx(int px) { return px * kTwipsPerPixel; }

// Column width of a table or tree view in twips (0 for a hidden column).
double columnTwips(const QAbstractItemView* view, int column);
// Sets a column's width in twips; 0 hides the column by width, as the grids do.
void setColumnTwips(QAbstractItemView* view, int column, double twips);
int columnCount(const QAbstractItemView* view);

} // namespace ui
