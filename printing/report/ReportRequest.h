#pragma once
// What an opener hands to the printed report engine: the design by name, the
// rows it shows (a named data-source command, or the opener's own query with
// the same fields, with child queries related by columns at any depth), and
// the captions, visibility and formats it sets on the design's controls.
//
// Every query is read only and takes its values bound ("?" placeholders).

#include "core/db/Database.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

namespace printing::report {

// Rows related to each parent row: the child rows whose childColumns equal
// the parent row's parentColumns (in order).
struct ChildQuery {
    QString name;                 // the child command's name in the design
    QString sql;
    db::Params values;
    QStringList parentColumns;
    QStringList childColumns;
    QList<ChildQuery> children;   // deeper levels
};

// One setting on a design's control, found by section number and name.
struct ControlSetting {
    int section = 0;
    QString control;
    std::optional<QString> caption;
    std::optional<bool> visible;
    std::optional<QString> format;
};

struct ReportRequest {
    QString design;               // e.g. "rptSalesDayBook"
    QString command;              // e.g. "dePurchase.cmdsalesRegister"; empty: sql below
    QString sql;                  // the parent rows; with a command, replaces its text
    db::Params values;
    QList<ChildQuery> children;
    QList<ControlSetting> controls;
    QMap<int, bool> sectionVisible;
    QString returnFocusTo;        // the selector whose tree takes the focus on close
    // A group result: the rows of sql gathered into one parent row per distinct
    // combination of these fields, with the rows as the child groupChild
    // (empty: the command's own grouping, if any).
    QStringList groupBy;
    QString groupChild;
    QString windowCaption;        // empty: the design's caption
};

// Builds the design afresh, loads its rows and shows its preview window
// (modeless; one window per design, a second request replaces the first).
// False with *error, and no window, when the design is unknown or the rows
// fail to load.
bool openReport(db::Database& db, const ReportRequest& request, QString* error = nullptr);

class ReportDocument;
// The design set up and filled for the request, without a window (the preview,
// printing, PDF and the tests use it). nullptr with *error as openReport.
std::unique_ptr<ReportDocument> prepareReport(db::Database& db, const ReportRequest& request,
                                              QString* error = nullptr);
// The preview window open for a design, or nullptr.
class ReportWindow;
ReportWindow* openReportWindow(const QString& design);

}  // namespace printing::report
