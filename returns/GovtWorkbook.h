#pragma once
// The sections of a GST return written into a new workbook for the
// government's offline tool: one sheet per section that has rows, named as the
// tool names it; rows 1 to 3 the section's caption and totals, row 4 the
// headings, the data from row 5. The file is written under a temporary name
// beside its place and renamed into place only when complete, so a failed
// export never leaves half a file.

#include "returns/Section.h"

#include <QDate>
#include <QString>
#include <QVector>

namespace xlsx {
class Writer;
}

namespace returns {

// The sheet row at which the writer stops ("Maximum row limit exceeded.").
inline constexpr int kRowLimit = 65000;
inline constexpr int kStartRow = 5;

// "<prefix>_<from yyyyMMdd>_<to yyyyMMdd>.xlsx" in the data folder's "SQLBK".
QString workbookPath(const QString& prefix, const QDate& from, const QDate& to);

// Writes one section into the writer's current sheet: caption and totals in
// rows 1 to 3, headings in row 4, rows from StartRow. Stops at kRowLimit with
// "Maximum row limit exceeded.". Column widths are the grid's twips / 150
// (the section's own widths when `twips` does not give them).
void ExportToSheets(xlsx::Writer& book, const Section& section, int StartRow, const QVector<int>& twips = {});

struct ExportResult {
    bool written = false;
    QString error;     // why nothing was written ("There is nothing to export for this period.", a file error)
    QStringList sheets;
};

// Writes the sections that have rows into a new workbook at `path`.
// `twips` gives the grids' column widths, by section (same order), where known.
ExportResult ExportToGovtTemplate(const QVector<Section>& sections, const QString& path,
                                  const QVector<QVector<int>>& twips = {});

QString nothingToExportText();   // "There is nothing to export for this period."

} // namespace returns
