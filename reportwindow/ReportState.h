#pragma once
// What the report window's statements share: the grid, the display type and
// the ledger of the last ledger statement, the pickers' dates, the caption,
// the toolbar's Detail state and which toolbar buttons show. The window owns
// one; tests drive the statements on one without widgets.

#include "core/db/Database.h"
#include "reportwindow/ReportGrid.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace reportwindow {

struct ReportState {
    ReportState();
    db::Database db;                     // the company connection
    std::unique_ptr<ReportGrid> gridOwner;
    ReportGrid& grid;                     // msgDetails

    QString displayType;                  // mDisplayType
    qint64 ledgerID = 0;                  // mLedgerID
    QString ledgerAliasName;              // mLedgerAliasName
    bool widthReset = false;              // mblnWidthReset

    QDate from, to;                       // dtpFrom, DtpTo
    QString caption;
    bool detailPressed = false;           // the Detail button's value 1
    bool showDayBook = true, showRefresh = true, showDetail = true;
    bool showPickers = true;
    int helpContext = 0;
    QString lastError;                    // the error that stopped the last statement

    // Called when a statement wants the window shown (tests leave it empty).
    std::function<void()> showWindow;
    void show() { if (showWindow) showWindow(); }
};

// The amount format of the settings ("#0.00").
QString amtFormat();
QString amt(double value);                // value in the amount format
QString fixed2(double value);             // value in "#0.00"
// A number as plain decimal text, without fixed decimals: 1500, 1500.5.
QString plainNumber(double value);
// The system's short-date text of a date ("05-Jan-2024").
QString dateText(const QDate& d);
// "dd/MMM/yyyy" of statement captions.
QString captionDate(const QDate& d);
double val(const QString& text);
bool blank(const QString& text);

} // namespace reportwindow
