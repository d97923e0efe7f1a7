#pragma once
// The grid edit controller of the document grids: a QTableWidget is never typed
// into; an editor control per column (the editor map) floats over the current
// cell, shows the cell's text and takes the focus, and its text is written into
// the cell when the cell is left.
//
// Rows: every row of the grid is a line, and the last row is always the empty
// entry row (an empty grid has one row); the headings are the grid's header.
// A grid that keeps its headings in its first rows instead names them fixed
// rows (setFixedRows): they are never lines and never entered.
// The editor stays with its line when rows are inserted or removed above it
// (by the controller or by the window); when its own row is removed, what was
// typed in it goes with the row.
// Columns are the grid's column numbers; column 0 usually holds the line number
// and has no editor.
//
// Keys in an editor (and in the grid itself): Enter moves forward and
// Shift+Enter backward over the cells that have an editor; moving forward past
// the entry row once it holds something adds a new entry row. Alt+Left/Right
// move to the neighbouring editable cell of the row, Alt+Up/Down to the same
// column of the row above or below; Alt+Del removes the current line (on the
// entry row it empties the row). A window that handles some keys itself installs
// its own event filter on the editor after creating the controller (a later
// filter sees the key first) and passes the rest, possibly changed, to
// navigate(); or it turns the controller's own key handling off.

#include <QDate>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVector>

class QModelIndex;
class QTableWidget;
class QWidget;

namespace ui {

class GridEditController : public QObject {
    Q_OBJECT
public:
    // editors: for each column the editor control, or nullptr; columns past the
    // end of the map have none. The controller is a child of the grid.
    explicit GridEditController(QTableWidget* grid, const QVector<QWidget*>& editors = {});

    QTableWidget* grid() const { return m_grid; }
    // Replaces the editor map (the same map serves entry, leave and keys).
    void setEditors(const QVector<QWidget*>& editors);
    QWidget* editor(int column) const;
    bool isEditable(int column) const { return editor(column) != nullptr; }
    int firstEditableColumn() const;
    int lastEditableColumn() const;
    // Rows at the top that hold headings, not lines (default 0).
    void setFixedRows(int rows);
    int fixedRows() const { return m_fixedRows; }
    // Keys in the editors and the grid go through navigate() (default on).
    void setAutoKeys(bool on) { m_autoKeys = on; }

    // Cell entry: floats the current column's editor over the current cell with
    // the cell's text and gives it the focus; a column without editor shows none.
    void enterCell();
    // Cell leave: writes the editor's text into the cell it covers and hides it.
    void leaveCell();
    // Writes the editor's text into the cell it covers; the editor stays.
    void commit();
    // Handles an editor key; True when the key was used (swallow it).
    bool navigate(int key, Qt::KeyboardModifiers modifiers);
    // Makes (row, column) the current cell and enters it.
    void goTo(int row, int column);

    // A row is empty when every cell that has an editor is blank.
    bool isRowEmpty(int row) const;
    // Adds the empty entry row when the last row is not empty (or there is none).
    // A window that fills or clears the grid itself calls it afterwards.
    void ensureEntryRow();
    // Rows that are lines: the rows less the empty entry row.
    int lineCount() const;
    // Removes a line as Alt+Del does on it.
    void removeLine(int row);

    QString text(int row, int column) const;
    // Sets the shown text; in a date column it also drops the kept date, so
    // that date() reads the new text.
    void setText(int row, int column, const QString& text);

    // Date columns: the cell shows the date in `pattern` ("dd/MMM/yy", "MM/yy"…)
    // and keeps the full date in its data, so that a save never has to read a
    // two-digit year back from the shown text. A typed entry is read with the
    // pattern first, then in any of the program's forms.
    static constexpr int DateRole = Qt::UserRole + 0x4441;
    void setDateColumn(int column, const QString& pattern);
    bool isDateColumn(int column) const { return m_datePatterns.contains(column); }
    // Expiry columns: date columns whose typed entries are read as an expiry
    // (Dates::readExpiry: a month and year is the last day of the month). An
    // empty cell of a line entered with a line editor shows the proposal, selected, so
    // that Enter takes it and typing replaces it (none when invalid).
    void setExpiryColumn(int column, const QString& pattern);
    bool isExpiryColumn(int column) const { return m_expiryColumns.contains(column); }
    void setExpiryProposal(const QDate& proposal) { m_expiryProposal = proposal; }
    // Stores a date in a cell of a date column (an invalid date empties the cell).
    void setDate(int row, int column, const QDate& date);
    // The date a cell holds: the kept date, else its text read.
    QDate date(int row, int column) const;

    // Column widths saved and restored per window name under the registry
    // application name (gApp).
    void saveColumnWidths(const QString& windowName) const;
    bool restoreColumnWidths(const QString& windowName);

signals:
    void cellEntered(int row, int column);
    void cellLeft(int row, int column);   // after the editor's text was written back
    void rowAdded(int row);
    void rowRemoved(int row);             // after Alt+Del: recalculate the totals
    void pastEnd();                       // Enter past an empty entry row
    void pastStart();                     // Shift+Enter before the first cell

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onRowsRemoved(const QModelIndex& parent, int first, int last);
    void show(int row, int column);
    void placeEditor();
    void hideEditor(QWidget* editor);
    int nextEditable(int column, int step) const;
    void appendRow();
    void commitDate(int row, int column, const QString& typed);

    QTableWidget* m_grid;
    QVector<QPointer<QWidget>> m_editors;
    QPointer<QWidget> m_active;   // the editor floating over (m_row, m_column)
    int m_row = -1, m_column = -1;
    bool m_autoKeys = true;
    bool m_moving = false;
    int m_fixedRows = 0;
    QHash<int, QString> m_datePatterns;
    QSet<int> m_expiryColumns;
    QDate m_expiryProposal;
};

} // namespace ui
