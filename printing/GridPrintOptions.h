#pragma once
// The options of a grid print: the caller's bit sets, the title, the margins,
// the copies and the scale-to-fit request, and the choices the print dialog
// makes from them.

#include <QFont>
#include <QString>
#include <QVariant>

namespace printing {

// TitlePages bits.
enum TitleBits {
    TitleEnabled = 1, TitleFirstPage = 4, TitleAllPages = 8, TitleEachRow = 16, TitleFirstRow = 32,
    TitleCentre = 128, TitleRight = 256, TitleRepeatHeadings = 512, TitleBold = 1024,
    TitleUnderline = 2048, TitleRepeatCaptions = 4096,
};
// SetEffects bits.
enum EffectBits {
    EffectsEnabled = 1, EffectGridLines = 2, EffectGridLineColours = 4, EffectTextColours = 8,
    EffectBackColours = 16, EffectShadeHeadings = 32, EffectCellStyles = 64, EffectCellPictures = 128,
};
// PageNumbering bits.
enum NumberingBits {
    NumberingEnabled = 1, NumberAfterFirst = 2, NumberAll = 4, NumberTopLeft = 8, NumberBottomLeft = 32,
    NumberBottomCentre = 64, NumberBottomRight = 128, NumberPageOfN = 256, NumberAboveTop = 512,
    NumberBelowBottom = 1024, NumberTopCentre = 2048,
};
// MergeRule bits.
enum MergeBits { MergeEnabled = 1, MergeAcrossPages = 4 };

// Title placement, justification, numbering choice and number location as the
// dialog offers them.
enum TitleOption { TitleOmit = 0, TitleFirstPageOnly = 1, TitleOnAllPages = 2, TitleFirstRowOnly = 3,
                   TitleOnceEachRow = 4 };
enum Justify { JustifyLeft = 0, JustifyCentre = 1, JustifyRight = 2 };
enum Numbering { NumberingOmit = 0, NumberingAfterFirst = 1, NumberingAll = 2 };
enum NumberLocation { TopRight = 0, TopCentre = 1, TopLeft = 2, BottomLeft = 3, BottomCentre = 4,
                      BottomRight = 5 };

// Units of the margin setters.
enum MarginUnit { UnitTwips = 1, UnitPoints = 2, UnitPixels = 3, UnitCharacters = 4, UnitInches = 5,
                  UnitMillimetres = 6, UnitCentimetres = 7, UnitHimetric = 8 };

struct GridPrintOptions {
    int titlePages = 0, setEffects = 0, pageNumbering = 0, mergeRule = 0, selectionPrintRule = 0,
        multiColumnPrint = 0;
    QString reportTitle;
    QFont titleFont{QStringLiteral("Arial"), 8};
    QString subHeadings;      // lines separated by carriage returns
    bool hasSubHeadings = false;
    QFont subHeadFont{QStringLiteral("Arial"), 8};
    int subHeadJustify = 0;
    // Page margins in twips (0: the printer's) and the unit callers give them in.
    double topMargin = 0, bottomMargin = 0, leftMargin = 0, rightMargin = 0;
    int marginUnits = 0;
    int copies = 1;
    QVariant printer;         // list index or name/port; invalid: the current printer
    int orientation = 0;      // 1 portrait, 2 landscape, 0 keep
    int requestPagesWide = 0, requestPagesHigh = 0;
    bool setPages = false;
    bool allowDialogue = false, showProgress = true, printCellImages = false,
         proportionalCompression = false, subTitleRepeat = false;
    // Print limits for the next run (-1: none).
    int limitColStart = -1, limitColEnd = -1, limitRowStart = -1, limitRowEnd = -1;

    // The choices read from the bit sets when the layout is set up (and then
    // changed in the dialog).
    int titleOption = TitleFirstPageOnly, titleJustify = JustifyLeft;
    bool repeatHeadings = false, repeatCaptions = false;
    bool gridLines = true, gridLineColours = false, textColours = false, backColours = false,
         shadeHeadings = false, cellStyles = false;
    int numbering = NumberingAfterFirst, numberLocation = TopRight;
    bool pageOfN = false, aboveTop = false, belowBottom = false;
    bool mergeAcross = false;

    // The unit margins are given in when marginUnits is 0: inches where the
    // locale measures in U.S. units, else millimetres.
    static int localeMarginUnit();
    // `value` in `unit` as twips (0 and unknown units: the locale's).
    static double toTwips(double value, int unit);

    // DefSettings of PrintGRID: the dialog flag, the starting bit sets, the
    // title and title font from the grid's font, copies at least 1.
    void ApplyDefaultSettings(int defSettings, const QString& title, int numCopies, const QFont& gridFont);
    // TitleFontSize: a multiple (held to 1..3) of the grid's font size, or of
    // 8 points while no grid is set.
    void setTitleFontSize(double multiple, const QFont* gridFont);
    void setPrintCopies(int n) { copies = n < 2 ? 1 : n; }
    void setRequestPagesWide(int n) { requestPagesWide = qMax(0, n); }
    void setRequestPagesHigh(int n) { requestPagesHigh = qMax(0, n); }
    void setSetPages(bool on) { setPages = on && requestPagesWide > 0 && requestPagesHigh > 0; }
    // Each bound is taken only when valid (start >= 0, end not below start).
    void SetPrintLimits(int colStart, int colEnd, int rowStart, int rowEnd);
    bool limitsActive() const { return limitColEnd > 0 || limitRowEnd > 0; }
    void clearPrintLimits() { limitColStart = limitColEnd = limitRowStart = limitRowEnd = -1; }
    // Reads the bit sets into the choices; a bit set of 0 becomes its default.
    // The heading and caption repeats need the grid's fixed rows and columns.
    void readBitSets(bool hasFixedRows, bool hasFixedCols);
};

} // namespace printing
