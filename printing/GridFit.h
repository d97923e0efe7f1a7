#pragma once
// Fitting a grid print to the sheet's width: the text columns give up width
// first (their texts wrap onto more lines within the row, captions onto two
// or three), then the type shrinks, never below a readable size. A grid that
// still does not fit is printed across sheets. Plain arithmetic in twips at
// the grid's own type; the print engine measures and applies the decision.

#include <QString>
#include <vector>

namespace printing {

// The least type a grid print is shrunk to so as to fit across.
inline constexpr double kLeastReadablePoints = 5;

struct FitColumn {
    double width = 0;   // as the grid gives it (0: hidden)
    double least = 0;   // the narrowest it prints whole: its widest figure,
                        // identifier or word, and a third of its longest text
};

struct AcrossFit {
    std::vector<double> widths;   // per column, text columns narrowed as far as needed
    double factor = 1;            // how many times smaller the type prints (1: its own size)
    double pointSize = 0;         // the type the print uses
    bool oneSheet = true;         // readable on one sheet across
};

// The columns fitted to `sheetWidth` twips for type of `pointSize` points.
AcrossFit fitAcross(const std::vector<FitColumn>& columns, double sheetWidth, double pointSize);

// What the user is told when a grid cannot be read on one sheet across.
QString acrossSheetsMessage(int sheets);

} // namespace printing
