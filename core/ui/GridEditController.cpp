/*
 * Edits a table through ordinary widgets laid over its current cell, one widget or none per
 * column. A change of current cell writes the open editor's text back, announces the cell as left,
 * then fills, places and focuses the new column's editor and announces the cell as entered.
 * m_active, m_row and m_column describe the open cell and are null and -1 when none is open; until
 * a commit the newest text is in the editor, not in the table. Keys caught on the grid and its
 * editors move between cells, and a blank line is kept at the end for the next entry.
 */
#include "core/ui/GridEditController.h"

#include "core/Dates.h"
#include "core/ExpiryDate.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>

namespace ui {

namespace {

// Reads what the editor shows, so a spin box's prefix or suffix and a date box's display format
// are part of the result. Other widget types are read through their "text" property.
QString editorText(const QWidget* e)
{
    if (auto* le = qobject_cast<const QLineEdit*>(e)) return le->text();
    if (auto* cb = qobject_cast<const QComboBox*>(e)) return cb->currentText();
    if (auto* sb = qobject_cast<const QAbstractSpinBox*>(e)) return sb->text();
    if (auto* pt = qobject_cast<const QPlainTextEdit*>(e)) return pt->toPlainText();
    return e->property("text").toString();
}

void setEditorText(QWidget* e, const QString& t)
{
    if (auto* le = qobject_cast<QLineEdit*>(e)) {
        le->setText(t);
    } else if (auto* cb = qobject_cast<QComboBox*>(e)) {
        // MatchFixedString compares the whole entry without regard to case. An empty text clears
        // the choice instead of looking for an entry.
        const int i = t.isEmpty() ? -1 : cb->findText(t, Qt::MatchFixedString);
        cb->setCurrentIndex(i);
        // An editable box keeps the cell's exact text: for "abc" against an entry "ABC" the entry
        // is chosen, then the text is put back to "abc".
        if (cb->isEditable() && cb->currentText() != t) cb->setEditText(t);
    } else if (auto* de = qobject_cast<QDateEdit*>(e)) {
        const QDate d = Dates::parse(t);
        if (d.isValid()) de->setDate(d);
    } else if (auto* sb = qobject_cast<QSpinBox*>(e)) {
        sb->setValue(int(Numbers::Val(t)));
    } else if (auto* ds = qobject_cast<QDoubleSpinBox*>(e)) {
        ds->setValue(Numbers::Val(t));
    } else if (auto* pt = qobject_cast<QPlainTextEdit*>(e)) {
        pt->setPlainText(t);
    } else {
        e->setProperty("text", t);
    }
}

bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// A composite editor may hold the focus in an inner child, so descendants count as well as the
// widget itself.
bool hasFocusWithin(const QWidget* w)
{
    const QWidget* f = QApplication::focusWidget();
    return f && (f == w || w->isAncestorOf(f));
}

} // namespace

// The grid is the parent, so the controller is destroyed with it.
GridEditController::GridEditController(QTableWidget* grid, const QVector<QWidget*>& editors)
    : QObject(grid), m_grid(grid)
{
    // The table's built-in cell editing is switched off so that it does not compete with the
    // widgets laid over the cells.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableWidget::currentCellChanged, this, &GridEditController::onCurrentCellChanged);
    // The editor is placed by coordinates and does not follow its cell by itself, so scrolling and
    // resizing of rows or columns must place it again.
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridEditController::placeEditor);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &GridEditController::placeEditor);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &GridEditController::placeEditor);
    connect(m_grid->verticalHeader(), &QHeaderView::sectionResized, this, &GridEditController::placeEditor);
    // The editor keeps to its line when rows come and go above it. A grid that
    // keeps one row chosen moves its current cell while a row is being
    // removed, before the rows below have moved up: the editor entered there
    // is counted here onto the row that line moves to.
    connect(m_grid->model(), &QAbstractItemModel::rowsInserted, this, &GridEditController::onRowsInserted);
    connect(m_grid->model(), &QAbstractItemModel::rowsRemoved, this, &GridEditController::onRowsRemoved);
    // The editors come first because the test for a blank entry row looks at the columns that have
    // one.
    setEditors(editors);
    ensureEntryRow();
}

// The position in the list is the column number, and a null entry marks a column without an
// editor. The list holds guarded pointers, so an editor destroyed elsewhere reads as null.
void GridEditController::setEditors(const QVector<QWidget*>& editors)
{
    for (const auto& e : m_editors)
        if (e && !editors.contains(e.data())) e->removeEventFilter(this);
    m_editors.clear();
    for (QWidget* e : editors) {
        m_editors << QPointer<QWidget>(e);
        // The mark lets one widget stand in the list for several columns and still be set up only
        // once.
        if (!e || e->property("vkGridEditor").toBool()) continue;
        e->setProperty("vkGridEditor", true);
        // Inside the viewport, cell rectangles can be used as they are; an editor that already has
        // a parent keeps it, and placeEditor converts the position.
        if (!e->parentWidget()) e->setParent(m_grid->viewport());
        // The controller moves between cells; the form's Enter key is not for it.
        mdlControlManager::SetEnterNav(e, false);
        e->installEventFilter(this);
        e->hide();
    }
    // When the open editor is no longer in the list, its text is dropped without a commit and
    // cellLeft is not sent.
    if (m_active && !editors.contains(m_active.data())) {
        hideEditor(m_active);
        m_active = nullptr;
        m_row = m_column = -1;
    }
}

void GridEditController::setFixedRows(int rows)
{
    m_fixedRows = std::max(0, rows);
    ensureEntryRow();
}

QWidget* GridEditController::editor(int column) const
{
    if (column < 0 || column >= m_editors.size()) return nullptr;
    return m_editors.at(column).data();
}

// The starting column itself is not tested, so -1 with step 1 and columnCount() with step -1
// search the whole row. With editors in columns 1 and 3, going right from 1 gives 3 and from 3
// gives -1.
int GridEditController::nextEditable(int column, int step) const
{
    for (int c = column + step; c >= 0 && c < m_grid->columnCount(); c += step)
        if (editor(c)) return c;
    return -1;
}

int GridEditController::firstEditableColumn() const { return nextEditable(-1, 1); }
int GridEditController::lastEditableColumn() const { return nextEditable(m_grid->columnCount(), -1); }

QString GridEditController::text(int row, int column) const
{
    const QTableWidgetItem* it = m_grid->item(row, column);
    return it ? it->text() : QString();
}

// Positions outside the table are ignored, and a cell without an item stays without one while the
// text is empty.
void GridEditController::setText(int row, int column, const QString& text)
{
    if (row < 0 || column < 0 || row >= m_grid->rowCount() || column >= m_grid->columnCount()) return;
    if (QTableWidgetItem* it = m_grid->item(row, column)) {
        if (it->text() != text) {
            it->setText(text);
            // The stored date belonged to the old text; if it stayed, date() would go on returning
            // it in place of the new entry.
            if (isDateColumn(column)) it->setData(DateRole, QVariant());
        }
    } else if (!text.isEmpty()) {
        m_grid->setItem(row, column, new QTableWidgetItem(text));
    }
}

void GridEditController::setDateColumn(int column, const QString& pattern)
{
    if (column < 0) return;
    // A column starts as a plain date column on each call, so setExpiryColumn must add its mark
    // after calling this. An empty pattern removes both settings.
    m_expiryColumns.remove(column);
    if (pattern.isEmpty()) m_datePatterns.remove(column);
    else m_datePatterns.insert(column, pattern);
}

void GridEditController::setExpiryColumn(int column, const QString& pattern)
{
    setDateColumn(column, pattern);
    if (column >= 0 && !pattern.isEmpty()) m_expiryColumns.insert(column);
}

// An invalid date blanks the cell and clears its stored date, but creates no item where there was
// none.
void GridEditController::setDate(int row, int column, const QDate& date)
{
    if (row < 0 || column < 0 || row >= m_grid->rowCount() || column >= m_grid->columnCount()) return;
    const QString shown = date.isValid() ? Dates::format(date, m_datePatterns.value(column, Dates::kShort))
                                         : QString();
    QTableWidgetItem* it = m_grid->item(row, column);
    if (!it) {
        if (!date.isValid()) return;
        it = new QTableWidgetItem;
        m_grid->setItem(row, column, it);
    }
    if (it->text() != shown) it->setText(shown);
    it->setData(DateRole, date.isValid() ? QVariant(date) : QVariant());
}

QDate GridEditController::date(int row, int column) const
{
    const QTableWidgetItem* it = m_grid->item(row, column);
    if (!it) return {};
    const QVariant kept = it->data(DateRole);
    // The stored date wins over the text because the shown form may leave parts out, such as the
    // day. Only cells without one are read from their text.
    if (kept.isValid()) return kept.toDate();
    const QString t = it->text();
    const QString pattern = m_datePatterns.value(column);
    if (m_expiryColumns.contains(column)) return Dates::readExpiry(t);
    QDate d = pattern.isEmpty() ? QDate() : Dates::parse(t, pattern);
    return d.isValid() ? d : Dates::parse(t);
}

// Writes an entry into a date column: an unchanged text keeps the cell's date;
// a new one is read and shown in the column's form; text that is no date stays
// as typed (the window's checks refuse it).
void GridEditController::commitDate(int row, int column, const QString& typed)
{
    const QTableWidgetItem* it = m_grid->item(row, column);
    // Reading the text back could lose parts of the date that the pattern does not show, so merely
    // passing through a cell must not rewrite it.
    if (it && it->text() == typed && it->data(DateRole).isValid()) return;
    QDate d;
    // A date box gives its date directly, since its display format need not match the column's
    // pattern.
    if (auto* de = qobject_cast<const QDateEdit*>(m_active.data())) {
        d = de->date();
    } else if (m_expiryColumns.contains(column)) {
        d = Dates::readExpiry(typed);
    } else if (!typed.trimmed().isEmpty()) {
        d = Dates::parse(typed, m_datePatterns.value(column));
        if (!d.isValid()) d = Dates::parse(typed);
    }
    if (d.isValid()) setDate(row, column, d);
    else setText(row, column, typed);
}

// With editors present only their columns count, so a line holding nothing but text in other
// columns is still blank. Without any editor every column counts. Fixed rows and rows outside the
// table are reported as empty.
bool GridEditController::isRowEmpty(int row) const
{
    if (row < m_fixedRows || row >= m_grid->rowCount()) return true;
    bool anyEditor = false;
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        if (!editor(c)) continue;
        anyEditor = true;
        // The open cell is judged by its editor, whose text may not have reached the table yet.
        const QString t = (row == m_row && c == m_column && m_active) ? editorText(m_active) : text(row, c);
        if (!t.trimmed().isEmpty()) return false;
    }
    if (!anyEditor)
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!text(row, c).trimmed().isEmpty()) return false;
    return true;
}

void GridEditController::appendRow()
{
    const int row = m_grid->rowCount();
    m_grid->insertRow(row);
    emit rowAdded(row);
}

void GridEditController::ensureEntryRow()
{
    const int n = m_grid->rowCount();
    if (n <= m_fixedRows || !isRowEmpty(n - 1)) appendRow();
}

// The blank entry row and the fixed rows are left out: 5 rows with 1 fixed and a blank last one
// give 4 - 1 = 3 lines.
int GridEditController::lineCount() const
{
    const int n = m_grid->rowCount();
    const int lines = n > m_fixedRows && isRowEmpty(n - 1) ? n - 1 : n;
    return std::max(0, lines - m_fixedRows);
}

// Writes the open editor's text into its cell and leaves the editor open. Repeating it is
// harmless, as an unchanged text leaves the cell and its stored date alone.
void GridEditController::commit()
{
    if (!m_active || m_row < 0 || m_row >= m_grid->rowCount() || m_column >= m_grid->columnCount()) return;
    if (isDateColumn(m_column)) commitDate(m_row, m_column, editorText(m_active));
    else setText(m_row, m_column, editorText(m_active));
}

void GridEditController::hideEditor(QWidget* e)
{
    if (!e || e->isHidden()) return;
    // Hiding the focused control would hand the focus to some other control
    // of the window; the grid keeps it instead.
    if (hasFocusWithin(e)) {
        // While m_moving is set, eventFilter does not treat the grid's new focus as the user
        // arriving. The earlier value is put back, not false, because these moves can be nested.
        const bool moving = m_moving;
        m_moving = true;
        m_grid->setFocus(Qt::OtherFocusReason);
        m_moving = moving;
    }
    e->hide();
}

// Closes the open cell without opening another; the grid's current cell stays where it is.
void GridEditController::leaveCell()
{
    if (m_row < 0) return;
    commit();
    const int row = m_row, column = m_column;
    QWidget* e = m_active;
    // The state is cleared before the editor is hidden and the signal sent, so a handler of
    // cellLeft finds no cell open and the text already written.
    m_active = nullptr;
    m_row = m_column = -1;
    hideEditor(e);
    emit cellLeft(row, column);
}

void GridEditController::placeEditor()
{
    if (!m_active || m_row < 0) return;
    const QRect cell = m_grid->visualRect(m_grid->model()->index(m_row, m_column));
    QWidget* vp = m_grid->viewport();
    QWidget* parent = m_active->parentWidget();
    QPoint at = cell.topLeft();
    if (parent != vp) {
        // mapTo only works towards an ancestor of the viewport; for any other parent the position
        // goes through screen coordinates. An editor without a parent is a window and takes the
        // screen position itself.
        at = parent && parent->isAncestorOf(vp) ? vp->mapTo(parent, at)
                                                : (parent ? parent->mapFromGlobal(vp->mapToGlobal(at))
                                                          : vp->mapToGlobal(at));
    }
    m_active->setGeometry(QRect(at, cell.size()));
}

// Expects the previous cell to be closed already, as enterCell does. A column without an editor
// leaves m_row at -1, so such a cell sends cellEntered but later no cellLeft.
void GridEditController::show(int row, int column)
{
    QWidget* e = editor(column);
    if (!e) {
        if (!m_grid->hasFocus()) {
            const bool moving = m_moving;
            m_moving = true;
            m_grid->setFocus(Qt::OtherFocusReason);
            m_moving = moving;
        }
        emit cellEntered(row, column);
        return;
    }
    m_active = e;
    m_row = row;
    m_column = column;
    setEditorText(e, text(row, column));
    // The text just loaded may show only part of the date, so the cell's own date is set over it.
    if (auto* de = qobject_cast<QDateEdit*>(e); de && isDateColumn(column) && date(row, column).isValid())
        de->setDate(date(row, column));
    // The proposed expiry goes only into a blank cell of a line that has something in another
    // editable column. The editor was filled before this test, because isRowEmpty reads the open
    // cell from it.
    if (auto* le = qobject_cast<QLineEdit*>(e); le && m_expiryColumns.contains(column) && m_expiryProposal.isValid() &&
        text(row, column).trimmed().isEmpty() && !isRowEmpty(row))
        le->setText(Dates::format(m_expiryProposal, m_datePatterns.value(column)));
    // Scrolling comes before placing because the cell's rectangle depends on the scroll position.
    m_grid->scrollTo(m_grid->model()->index(row, column));
    placeEditor();
    e->show();
    e->raise();
    e->setFocus(Qt::OtherFocusReason);
    emit cellEntered(row, column);
    // The cell's old value is selected, so that what is typed replaces it (one
    // editor serves several columns and keeps the focus between them).
    if (m_active == e && m_row == row && m_column == column) {
        // A handler of cellEntered may already have moved on, so the text is selected only if this
        // cell is still the open one.
        if (auto* le = qobject_cast<QLineEdit*>(e)) le->selectAll();
        else if (auto* cb = qobject_cast<QComboBox*>(e); cb && cb->lineEdit()) cb->lineEdit()->selectAll();
    }
}

void GridEditController::enterCell()
{
    const int row = m_grid->currentRow(), column = m_grid->currentColumn();
    if (row < m_fixedRows || column < 0) return;
    if (m_active && m_row == row && m_column == column && m_active->isVisible()) {
        // The cell is already open: only the focus is returned, and text being typed is not
        // reloaded from the table.
        if (!hasFocusWithin(m_active)) m_active->setFocus(Qt::OtherFocusReason);
        return;
    }
    QPointer<QWidget> old = m_active;
    if (m_row >= 0) {
        // The old cell is written and announced before the new editor is filled, since both
        // columns may share one widget and its text would be overwritten.
        commit();
        const int r = m_row, c = m_column;
        m_active = nullptr;
        m_row = m_column = -1;
        emit cellLeft(r, c);
    }
    show(row, column);
    // The old editor goes only now, so that the focus passes straight on.
    if (old && old != m_active) hideEditor(old);
}

// The arguments are not needed: m_row and m_column still name the cell being left, and the grid
// gives the new one.
void GridEditController::onCurrentCellChanged(int, int, int, int)
{
    const bool moving = m_moving;
    m_moving = true;
    enterCell();
    m_moving = moving;
}

void GridEditController::onRowsInserted(const QModelIndex& parent, int first, int last)
{
    // Rows added below the open line do not shift it. With the editor on row 5, inserting rows 2
    // to 3 moves it to 5 + 2 = 7.
    if (parent.isValid() || m_row < 0 || m_row < first) return;
    m_row += last - first + 1;
    placeEditor();
}

void GridEditController::onRowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || m_row < 0 || m_row < first) return;
    if (m_row > last) {
        // With the editor on row 5, removing rows 2 to 3 gives 5 - 2 = 3.
        m_row -= last - first + 1;
        placeEditor();
        return;
    }
    // The editor's own line went: its text goes with it.
    QWidget* e = m_active;
    m_active = nullptr;
    m_row = m_column = -1;
    hideEditor(e);
}

// Positions in the fixed rows or outside the table are ignored, including the -1 that
// firstEditableColumn gives when no column has an editor.
void GridEditController::goTo(int row, int column)
{
    if (row < m_fixedRows || row >= m_grid->rowCount() || column < 0 || column >= m_grid->columnCount())
        return;
    // The table sends no change signal when the cell is already current, so the editor is opened
    // directly in that case.
    if (m_grid->currentRow() == row && m_grid->currentColumn() == column) enterCell();
    else m_grid->setCurrentCell(row, column);
}

void GridEditController::removeLine(int row)
{
    if (row < m_fixedRows || row >= m_grid->rowCount()) return;
    const int column = m_grid->currentColumn() >= 0 ? m_grid->currentColumn() : firstEditableColumn();
    // The removed line's editor text is dropped, not written anywhere; an
    // editor over another line writes its text into that line first, so that
    // the rows moving up never carry it into the wrong row.
    QPointer<QWidget> old = m_active;
    if (m_row >= 0 && m_row != row) commit();
    // Removing a row can move the current cell and enter enterCell at once; with the state
    // cleared, it finds nothing to commit.
    m_row = m_column = -1;
    m_active = nullptr;
    const bool moving = m_moving;
    m_moving = true;
    if (row == m_grid->rowCount() - 1) {
        // The last row is emptied instead of removed, so the grid keeps its entry row. takeItem
        // hands over ownership, hence the delete.
        for (int c = 0; c < m_grid->columnCount(); ++c) delete m_grid->takeItem(row, c);
        delete m_grid->takeVerticalHeaderItem(row);
    } else {
        m_grid->removeRow(row);
    }
    m_moving = moving;
    ensureEntryRow();
    // The cursor stays at the same row number, now holding the line that moved up, or goes to the
    // last row if there are fewer.
    goTo(std::min(row, m_grid->rowCount() - 1), column);
    if (old && old != m_active) hideEditor(old);
    // Sent for an emptied last row too, and only once the cursor has its new place.
    emit rowRemoved(row);
}

// True means the key was used up and must not reach the editor or the grid, even when there was
// nowhere to go.
bool GridEditController::navigate(int key, Qt::KeyboardModifiers modifiers)
{
    // Enter on the number pad carries the keypad modifier, which must not make it a different key.
    const auto mods = modifiers & ~Qt::KeypadModifier;
    if (mods & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const bool alt = mods & Qt::AltModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool enter = isEnter(key) && !alt;
    const bool altKey = alt && !shift
                        && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up
                            || key == Qt::Key_Down || key == Qt::Key_Delete);
    if (!enter && !altKey) return false;

    // Text typed in the last line adds a blank row here, so Enter from its last editable column
    // finds a row to move to.
    ensureEntryRow();
    int row = m_grid->currentRow(), column = m_grid->currentColumn();
    if (row < m_fixedRows || column < 0) {
        goTo(m_fixedRows, firstEditableColumn());
        return true;
    }
    // Written here as well as in enterCell, because pastEnd and pastStart are sent without a
    // change of cell.
    commit();
    if (enter && !shift) {
        const int next = nextEditable(column, 1);
        if (next >= 0) {
            goTo(row, next);
        } else if (row + 1 < m_grid->rowCount()) {
            goTo(row + 1, firstEditableColumn());
        } else if (!isRowEmpty(row)) {
            appendRow();
            goTo(row + 1, firstEditableColumn());
        } else {
            // Enter in the last column of a blank last line means that entry is finished, and the
            // window decides where to go.
            emit pastEnd();
        }
        return true;
    }
    if (enter) {
        const int prev = nextEditable(column, -1);
        if (prev >= 0) goTo(row, prev);
        else if (row > m_fixedRows) goTo(row - 1, lastEditableColumn());
        else emit pastStart();
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Sideways moves stop at the first and last editable column; unlike Enter they do not wrap
        // to another row.
        const int c = nextEditable(column, key == Qt::Key_Left ? -1 : 1);
        if (c >= 0) goTo(row, c);
        break;
    }
    case Qt::Key_Up:
        if (row > m_fixedRows) goTo(row - 1, column);
        break;
    case Qt::Key_Down:
        if (row + 1 < m_grid->rowCount()) goTo(row + 1, column);
        break;
    case Qt::Key_Delete:
        removeLine(row);
        break;
    default:
        break;
    }
    return true;
}

bool GridEditController::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        // With automatic keys off, each key press passes through untouched, and moving is left to
        // callers of navigate.
        if (!m_autoKeys) return false;
        auto* ke = static_cast<QKeyEvent*>(e);
        return navigate(ke->key(), ke->modifiers());
    }
    if (o == m_grid && e->type() == QEvent::FocusIn && !m_moving) {
        const auto reason = static_cast<QFocusEvent*>(e)->reason();
        // Only arrival by Tab or Shift+Tab opens a cell here; a click that changes the current
        // cell does so through onCurrentCellChanged.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            ensureEntryRow();
            if (m_grid->currentRow() < m_fixedRows || m_grid->currentColumn() < 0)
                goTo(m_fixedRows, firstEditableColumn());
            else if (!editor(m_grid->currentColumn()) && firstEditableColumn() >= 0)
                goTo(m_grid->currentRow(), firstEditableColumn());
            else
                enterCell();
        }
    }
    return false;
}

void GridEditController::saveColumnWidths(const QString& windowName) const
{
    ControlHelper::SaveColumnWidths(m_grid, gLogin().gApp, windowName);
}

bool GridEditController::restoreColumnWidths(const QString& windowName)
{
    const bool restored = ControlHelper::RestoreColumnWidths(m_grid, gLogin().gApp, windowName);
    // The restored widths may have moved the current cell, so an open editor is fitted to it
    // again.
    placeEditor();
    return restored;
}

} // namespace ui
