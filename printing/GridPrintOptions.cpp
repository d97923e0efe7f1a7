/*
 * Turns the caller's settings for a grid print into the plain choices a layout works from.
 * ApplyDefaultSettings writes the starting bit sets and readBitSets decodes them, so a changed bit
 * set counts only when readBitSets runs after the change. A title size must be set after
 * ApplyDefaultSettings, which replaces the whole title font.
 */
#include "printing/GridPrintOptions.h"

#include <QLocale>

namespace printing {

int GridPrintOptions::localeMarginUnit()
{
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? UnitInches : UnitMillimetres;
}

double GridPrintOptions::toTwips(double value, int unit)
{
    switch (unit) {
    case UnitTwips: return value;
    case UnitPoints: return value * 20;
    case UnitPixels: return value * 15;
    case UnitCharacters: return value * 120;
    case UnitInches: return value * 1440;
    case UnitMillimetres: return value * 56.7;
    case UnitCentimetres: return value * 567;
    case UnitHimetric: return value * 0.567;
    // Ends after one more call, since localeMarginUnit returns only units that have a case above:
    // 2 in unit 0 becomes 2880 twips as inches or 113.4 as millimetres.
    default: return toTwips(value, localeMarginUnit());
    }
}

void GridPrintOptions::ApplyDefaultSettings(int d, const QString& title, int numCopies, const QFont& gridFont)
{
    allowDialogue = d & 1;
    // 33 is EffectsEnabled plus EffectShadeHeadings, 32 the shading alone; d = 18 ends as 33 + 2 =
    // 35.
    setEffects = (d & 2) || (d & 4) ? 33 : 32;
    if (d & 16) setEffects += EffectGridLines;
    if (d & 512) setEffects += EffectCellStyles;
    titlePages = (d & 8) ? TitleEnabled : 0;
    if (d & 64) titlePages += TitleFirstPage;
    if (d & 128) titlePages += TitleAllPages;
    if (d & 256) titlePages += TitleRepeatHeadings;
    // These bits keep titlePages above 0, so readBitSets does not swap in its default title.
    titlePages += TitleBold | TitleUnderline;
    pageNumbering = 19 | NumberPageOfN;
    titleFont = gridFont;
    titleFont.setBold(true);
    titleFont.setUnderline(true);
    reportTitle = title;
    copies = numCopies < 1 ? 1 : numCopies;
}

void GridPrintOptions::setTitleFontSize(double multiple, const QFont* gridFont)
{
    // A multiple of 5 is held to 3, so a 10 point grid font gives 30 points.
    const double m = qBound(1.0, multiple, 3.0);
    titleFont.setPointSizeF((gridFont ? gridFont->pointSizeF() : 8.0) * m);
}

void GridPrintOptions::SetPrintLimits(int colStart, int colEnd, int rowStart, int rowEnd)
{
    // Each start is stored before its end is checked against it, and a refused value leaves the
    // old limit: from cleared limits, columns 3 to 2 store start 3 and keep end -1.
    if (colStart >= 0) limitColStart = colStart;
    if (colEnd >= 0 && colEnd >= qMax(0, limitColStart)) limitColEnd = colEnd;
    if (rowStart >= 0) limitRowStart = rowStart;
    if (rowEnd >= 0 && rowEnd >= qMax(0, limitRowStart)) limitRowEnd = rowEnd;
}

void GridPrintOptions::readBitSets(bool hasFixedRows, bool hasFixedCols)
{
    // 3141 includes TitleFirstPage, TitleBold and TitleUnderline.
    if (titlePages == 0) titlePages = 3141;
    const int t = titlePages;
    titleOption = TitleOmit;
    // The last matching test wins: 4 + 8 gives TitleOnAllPages.
    if (t & TitleFirstPage) titleOption = TitleFirstPageOnly;
    if (t & TitleAllPages) titleOption = TitleOnAllPages;
    if (t & TitleFirstRow) titleOption = TitleFirstRowOnly;
    if (t & TitleEachRow) titleOption = TitleOnceEachRow;
    titleJustify = (t & TitleRight) ? JustifyRight : (t & TitleCentre) ? JustifyCentre : JustifyLeft;
    repeatHeadings = hasFixedRows && (t & TitleRepeatHeadings);
    // The row captions go with the headings: a grid split across keeps its
    // first columns on every sheet.
    repeatCaptions = hasFixedCols && (t & (TitleRepeatCaptions | TitleRepeatHeadings));
    if (t & TitleBold) titleFont.setBold(true);
    if (t & TitleUnderline) titleFont.setUnderline(true);

    // 99 is 1 + 2 + 32 + 64: grid lines, shaded headings and cell styles.
    if (setEffects == 0) setEffects = 99;
    const int e = setEffects;
    gridLines = e & EffectGridLines;
    gridLineColours = e & EffectGridLineColours;
    textColours = e & EffectTextColours;
    backColours = e & EffectBackColours;
    shadeHeadings = (e & EffectShadeHeadings) && !backColours;
    cellStyles = e & EffectCellStyles;

    // By default "Page n of N" on every page but the first.
    if (pageNumbering == 0) pageNumbering = 19 | NumberPageOfN;
    const int n = pageNumbering;
    numbering = (n & NumberAll) ? NumberingAll : (n & NumberAfterFirst) ? NumberingAfterFirst : NumberingOmit;
    // With no location bit set, as in the default, the number goes top right.
    numberLocation = (n & NumberBottomRight) ? BottomRight
        : (n & NumberBottomCentre)           ? BottomCentre
        : (n & NumberBottomLeft)             ? BottomLeft
        : (n & NumberTopLeft)                ? TopLeft
        : (n & NumberTopCentre)              ? TopCentre
                                             : TopRight;
    pageOfN = n & NumberPageOfN;
    aboveTop = n & NumberAboveTop;
    belowBottom = n & NumberBelowBottom;

    if (mergeRule == 0) mergeRule = 3;
    mergeAcross = mergeRule & MergeAcrossPages;
    if (selectionPrintRule == 0) selectionPrintRule = 1;
}

} // namespace printing
