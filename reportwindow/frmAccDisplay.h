#pragma once
// The report window: a toolbar (run again, detail or condensed, print, plain
// print, spreadsheet export), the From and To pickers and the report grid,
// with drill-down from a row to its document or ledger statement and column
// widths remembered per report and computer.

#include "core/shell/WindowRegistry.h"
#include "reportwindow/ReportState.h"

#include <QList>
#include <QVector>
#include <QWidget>

class QAction;
class QDateEdit;
class QLineEdit;
class QTableView;
class QToolBar;

class QKeySequence;

namespace reportwindow {

// The key of a toolbar button (DayBook, Refresh, Detail, Print, Excel, PrintPlain).
QKeySequence toolbarKey(const QString& key);

class frmAccDisplay : public QWidget {
    Q_OBJECT
public:
    explicit frmAccDisplay(QWidget* parent = nullptr);

    // Runs the requested statement (the dispatcher's statement rows, the party
    // picker's F6 with statement "FillLedger", refId and caption).
    bool LoadWindow(const shell::WindowRequest& req);

    ReportState& state() { return m_state; }
    QTableView* grid() const { return msgDetails; }
    // Toolbar by button key: DayBook, Refresh, Detail, Print, Excel, PrintPlain.
    void toolbarClick(const QString& key);
    void drillDown();
    // Asks before restoring the default column widths (the grid's right button).
    void askWidthReset();
    // Redraws the window from the state after a statement (caption, buttons,
    // pickers, widths, hidden rows).
    void applyState();
    // Scrolls the grid so that the grid's top row (when set) is the first
    // visible row; as near as the view allows at the grid's end.
    void showTopRow();

    // What a print of the grid needs.
    struct PrintJob {
        const QAbstractItemModel* model = nullptr;   // data rows; row 0 of the grid is the header
        QString caption;
        QVector<double> columnTwips;
        QList<int> hiddenColumns;
        QList<int> hiddenRows;                       // model rows
    };
    PrintJob printJob() const;
    // Print: the grid print dialog over the rows shown, titled with the company.
    void printGrid();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void openDocument(const QString& kind, qint64 id);
    void saveWidths();
    void takeViewWidths();
    void widenForFigures();
    // PrintPlain: the grid as a plain printed report, titled with the window caption.
    void printPlain();

    ReportState m_state;
    QToolBar* tlbMain;
    QAction *m_dayBook, *m_refresh, *m_detail, *m_print, *m_excel, *m_printPlain;
    QAction *m_pickerActions[4];
    QLineEdit *Text1, *Text2;
    QDateEdit *dtpFrom, *DtpTo;
    QTableView* msgDetails;
    bool m_applying = false;
    bool m_focusPlaced = false;   // the window's first focus chosen for its statement
    bool m_dateFirst = false;     // the grid's first focus goes on to the To date
    bool m_takingRows = false;   // the view is taking the grid's new rows
};

} // namespace reportwindow
