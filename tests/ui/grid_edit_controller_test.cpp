// The grid edit controller: floating editors, Enter navigation over editable
// cells, the empty entry row, Alt keys, write-back and saved column widths; and
// the combo helpers: completion and the in-list check.

#include "core/Globals.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Twips.h"
#include "support/DbTest.h"
#include "ui/UiHelpers.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

// A window with a three-column grid (column 0 holds the line number) whose
// columns 1 and 3 have editors, and a box after it.
struct GridForm {
    QWidget w;
    QTableWidget* msg = new QTableWidget(0, 4, &w);
    QLineEdit* txtCode = new QLineEdit(&w);
    QLineEdit* txtfloat = new QLineEdit(&w);
    QLineEdit* txtDiscPer = new QLineEdit(&w);
    ui::GridEditController* ctl = nullptr;

    GridForm()
    {
        msg->setObjectName("msg");
        msg->setHorizontalHeaderLabels({"", "ItemCode", "ItemName", "Qty"});
        txtDiscPer->setObjectName("txtDiscPer");
        auto* l = new QVBoxLayout(&w);
        l->addWidget(msg);
        l->addWidget(txtDiscPer);
        w.resize(600, 400);
        mdlControlManager::SetFormStyle(&w);
        ctl = new ui::GridEditController(msg, {nullptr, txtCode, nullptr, txtfloat});
    }
    QString cell(int r, int c) const { return ctl->text(r, c); }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void type(const QString& text)
    {
        auto* e = qobject_cast<QLineEdit*>(focus());
        ASSERT_NE(e, nullptr);
        QTest::keyClicks(e, text);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focus(), Qt::Key(k), m); }
    // Two lines typed from the first cell: A × 1 and B × 2.
    void enterTwoLines()
    {
        ctl->goTo(0, 1);
        for (const char* text : {"A", "1", "B", "2"}) {
            type(text);
            key(Qt::Key_Return);
        }
    }
};

class GridEditTest : public UiTest {};

TEST_F(GridEditTest, EnterWalksTheEditableCellsAndKeepsAnEntryRow)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    EXPECT_EQ(f.msg->rowCount(), 1);   // an empty grid has its entry row
    f.ctl->goTo(0, 1);
    EXPECT_EQ(f.focus(), f.txtCode);
    EXPECT_TRUE(f.txtCode->isVisible());
    EXPECT_FALSE(f.txtfloat->isVisible());

    QSignalSpy added(f.ctl, &ui::GridEditController::rowAdded);
    f.type("PARA500");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.msg->currentColumn(), 3);   // column 2 has no editor
    EXPECT_EQ(f.focus(), f.txtfloat);
    EXPECT_EQ(f.cell(0, 1), "PARA500");     // written back on leaving the cell
    EXPECT_FALSE(f.txtCode->isVisible());
    f.type("10");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.msg->currentRow(), 1);
    EXPECT_EQ(f.msg->currentColumn(), 1);
    EXPECT_EQ(f.cell(0, 3), "10");
    EXPECT_EQ(added.count(), 1);

    f.type("DOLO650");
    f.key(Qt::Key_Return);
    f.type("5");
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.msg->rowCount(), 3);   // two lines and one empty entry row
    EXPECT_EQ(f.ctl->lineCount(), 2);
    EXPECT_TRUE(f.ctl->isRowEmpty(2));
    EXPECT_EQ(f.msg->currentRow(), 2);

    // Shift+Enter goes back over the editable cells, into the row above.
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.msg->currentRow(), 1);
    EXPECT_EQ(f.msg->currentColumn(), 3);
    EXPECT_EQ(f.txtfloat->text(), "5");
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.msg->currentColumn(), 1);
    EXPECT_EQ(f.txtCode->text(), "DOLO650");
}

TEST_F(GridEditTest, EnterPastAnEmptyEntryRowAddsNoRow)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    QSignalSpy pastEnd(f.ctl, &ui::GridEditController::pastEnd);
    QSignalSpy pastStart(f.ctl, &ui::GridEditController::pastStart);
    f.ctl->goTo(0, 1);
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.msg->rowCount(), 1);
    EXPECT_EQ(pastEnd.count(), 1);
    EXPECT_EQ(f.msg->currentColumn(), 3);
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(pastStart.count(), 1);
    EXPECT_EQ(f.focus(), f.txtCode);
}

TEST_F(GridEditTest, AltKeysMoveAndRemoveLines)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.ctl->goTo(0, 1);
    for (const char* line : {"A", "1", "B", "2", "C", "3"}) {
        f.type(line);
        f.key(Qt::Key_Return);
    }
    ASSERT_EQ(f.msg->rowCount(), 4);

    f.ctl->goTo(1, 1);
    f.key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(f.msg->currentColumn(), 3);
    f.key(Qt::Key_Right, Qt::AltModifier);   // no editable cell further right
    EXPECT_EQ(f.msg->currentColumn(), 3);
    f.key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(f.msg->currentRow(), 2);
    f.key(Qt::Key_Up, Qt::AltModifier);
    f.key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(f.msg->currentRow(), 0);
    f.key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.msg->currentColumn(), 1);

    // Alt+Del removes the current line; the editor shows the line that took its place.
    QSignalSpy removed(f.ctl, &ui::GridEditController::rowRemoved);
    f.ctl->goTo(1, 3);
    f.type("99");   // typed into the removed line: dropped with it
    f.key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(f.msg->rowCount(), 3);
    EXPECT_EQ(f.cell(0, 1), "A");
    EXPECT_EQ(f.cell(1, 1), "C");
    EXPECT_EQ(f.cell(1, 3), "3");
    EXPECT_EQ(f.msg->currentRow(), 1);
    EXPECT_EQ(f.txtfloat->text(), "3");
    EXPECT_EQ(f.focus(), f.txtfloat);

    // On the entry row Alt+Del only empties it; there is still one entry row.
    f.ctl->goTo(2, 1);
    f.type("HALF TYPED");
    f.key(Qt::Key_Delete, Qt::AltModifier);
    EXPECT_EQ(f.msg->rowCount(), 3);
    EXPECT_TRUE(f.ctl->isRowEmpty(2));
    EXPECT_EQ(f.txtCode->text(), "");
}

// A line removed above the cell being edited (a window removing the first line
// while a refused save left the editor on the second): the edited line moves
// up with what was typed into it, and the entry row stays empty.
TEST_F(GridEditTest, RemovingALineAboveTheEditedCellKeepsTheEditInItsLine)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.enterTwoLines();
    ASSERT_EQ(f.ctl->lineCount(), 2);
    f.ctl->goTo(1, 1);
    f.type("BB");   // still in the editor

    f.ctl->removeLine(0);
    EXPECT_EQ(f.ctl->lineCount(), 1);
    EXPECT_EQ(f.msg->rowCount(), 2);
    EXPECT_EQ(f.cell(0, 1), "BB");
    EXPECT_EQ(f.cell(0, 3), "2");
    EXPECT_TRUE(f.ctl->isRowEmpty(1));
    EXPECT_EQ(f.msg->currentRow(), 0);
    EXPECT_EQ(f.focus(), f.txtCode);
    EXPECT_EQ(f.txtCode->text(), "BB");
    // Leaving the cell writes nothing into the entry row.
    f.ctl->goTo(1, 3);
    EXPECT_TRUE(f.ctl->isRowEmpty(1));
    EXPECT_EQ(f.cell(0, 1), "BB");
}

// Alt+Del on the first of two lines with the editor on it, whatever the grid's
// selection mode: a grid keeping one row chosen moves its current cell to the
// next line while the row is being removed, before that line has moved up.
// The editor ends over the line that took the place, and the entry row under
// it stays empty on the screen and in the grid. A window removing a row above
// the editor itself leaves the editor on its own line as well.
TEST_F(GridEditTest, RemovingTheFirstLineLeavesTheEntryRowEmptyInEverySelectionMode)
{
    struct Case {
        const char* what;
        QAbstractItemView::SelectionMode mode;
        int column;
    };
    const Case cases[] = {{"one row chosen, first column", QAbstractItemView::SingleSelection, 1},
                          {"one row chosen, last column", QAbstractItemView::SingleSelection, 3},
                          {"no selection", QAbstractItemView::NoSelection, 1},
                          {"extended selection", QAbstractItemView::ExtendedSelection, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GridForm f;
        // The cell an editor covers on the screen.
        const auto over = [&](const QWidget* e, int row, int column) {
            const QRect cell = f.msg->visualRect(f.msg->model()->index(row, column));
            return e->mapToGlobal(QPoint(0, 0)) == f.msg->viewport()->mapToGlobal(cell.topLeft())
                   && e->size() == cell.size();
        };
        f.msg->setSelectionMode(c.mode);
        ASSERT_TRUE(uitest::activate(&f.w));
        f.enterTwoLines();
        ASSERT_EQ(f.ctl->lineCount(), 2);
        f.ctl->goTo(1, c.column);
        f.key(Qt::Key_Up, Qt::AltModifier);
        ASSERT_EQ(f.msg->currentRow(), 0);
        f.key(Qt::Key_Delete, Qt::AltModifier);

        EXPECT_EQ(f.msg->rowCount(), 2);
        EXPECT_EQ(f.cell(0, 1), "B");
        EXPECT_EQ(f.cell(0, 3), "2");
        EXPECT_TRUE(f.ctl->isRowEmpty(1));
        EXPECT_EQ(f.msg->currentRow(), 0);
        QWidget* editor = f.ctl->editor(c.column);
        EXPECT_EQ(f.focus(), editor);
        EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), c.column == 1 ? "B" : "2");
        EXPECT_TRUE(over(editor, 0, c.column));
        // Moving on writes the line's own text back, nothing into the entry row.
        f.ctl->goTo(1, 1);
        EXPECT_TRUE(f.ctl->isRowEmpty(1));
        EXPECT_EQ(f.cell(0, 1), "B");
        EXPECT_EQ(f.ctl->lineCount(), 1);

        // A line the window puts above the edited one, then takes away again.
        f.ctl->goTo(0, 3);
        f.type("5");
        f.msg->insertRow(0);
        EXPECT_TRUE(over(f.txtfloat, 1, 3));
        f.msg->removeRow(0);
        f.ctl->goTo(0, 1);
        EXPECT_EQ(f.cell(0, 3), "5");
        EXPECT_TRUE(f.ctl->isRowEmpty(1));
    }
}

TEST_F(GridEditTest, EditorTextLandsInItsCellWhenTheCellIsLeft)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.ctl->goTo(0, 3);
    f.type("12");
    EXPECT_EQ(f.cell(0, 3), "");
    QSignalSpy left(f.ctl, &ui::GridEditController::cellLeft);
    f.msg->setCurrentCell(0, 1);   // as a click on another cell
    EXPECT_EQ(f.cell(0, 3), "12");
    EXPECT_EQ(left.count(), 1);
    EXPECT_EQ(f.focus(), f.txtCode);

    // A cell without editor: none shows, the grid keeps the focus.
    f.msg->setCurrentCell(0, 2);
    EXPECT_FALSE(f.txtCode->isVisible());
    EXPECT_FALSE(f.txtfloat->isVisible());
    EXPECT_EQ(f.focus(), f.msg);

    // The explicit leave (mode 2) writes back and hides.
    f.ctl->goTo(0, 1);
    f.type("X");
    f.ctl->leaveCell();
    EXPECT_EQ(f.cell(0, 1), "X");
    EXPECT_FALSE(f.txtCode->isVisible());

    // The editor sits over its cell.
    f.ctl->goTo(0, 3);
    const QRect cell = f.msg->visualRect(f.msg->model()->index(0, 3));
    EXPECT_EQ(f.txtfloat->geometry().topLeft(), f.msg->viewport()->mapTo(&f.w, cell.topLeft()));
    EXPECT_EQ(f.txtfloat->size(), cell.size());
}

TEST_F(GridEditTest, TabIntoTheGridEntersTheCurrentCell)
{
    GridForm f;
    ASSERT_TRUE(uitest::activate(&f.w));
    f.msg->setCurrentCell(0, 2);   // a cell without editor
    f.txtDiscPer->setFocus();
    QTest::keyClick(f.txtDiscPer, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.msg->currentRow(), 0);
    EXPECT_EQ(f.msg->currentColumn(), 1);
    EXPECT_EQ(f.focus(), f.txtCode);
    f.ctl->goTo(0, 3);
    f.txtDiscPer->setFocus();
    QTest::keyClick(f.txtDiscPer, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(f.focus(), f.txtfloat);   // back into the cell it was on
}

TEST_F(GridEditTest, HeadingRowsAreNeverLines)
{
    QWidget w;
    auto* grid = new QTableWidget(1, 3, &w);
    grid->setItem(0, 1, new QTableWidgetItem("Description"));
    auto* ed = new QLineEdit(&w);
    ui::GridEditController ctl(grid, {nullptr, ed, ed});
    ctl.setFixedRows(1);
    ASSERT_TRUE(uitest::activate(&w));
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(ctl.lineCount(), 0);
    ctl.goTo(0, 1);   // a heading row is never entered
    EXPECT_FALSE(ed->isVisible());
    ctl.goTo(1, 1);
    QSignalSpy pastStart(&ctl, &ui::GridEditController::pastStart);
    QTest::keyClick(ed, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(pastStart.count(), 1);
    EXPECT_EQ(grid->currentRow(), 1);
}

TEST_F(GridEditTest, ColumnWidthsComeBackAfterARestart)
{
    gLogin().gApp = "VKTEST01";
    {
        GridForm f;
        EXPECT_FALSE(f.ctl->restoreColumnWidths("frmOlvoSales"));   // nothing saved: no change
        ui::setColumnTwips(f.msg, 0, 600);
        ui::setColumnTwips(f.msg, 1, 3000);
        ui::setColumnTwips(f.msg, 2, 0);
        ui::setColumnTwips(f.msg, 3, 900);
        f.ctl->saveColumnWidths("frmOlvoSales");
    }
    GridForm again;
    EXPECT_TRUE(again.ctl->restoreColumnWidths("frmOlvoSales"));
    EXPECT_EQ(ui::columnTwips(again.msg, 0), 600);
    EXPECT_EQ(ui::columnTwips(again.msg, 1), 3000);
    EXPECT_EQ(ui::columnTwips(again.msg, 2), 0);
    EXPECT_EQ(ui::columnTwips(again.msg, 3), 900);

    // Another window's name keeps its own widths.
    GridForm other;
    EXPECT_FALSE(other.ctl->restoreColumnWidths("frmPurchase"));
}

TEST_F(GridEditTest, EnterOverAGridOf200LinesIsQuick)
{
    QWidget w;
    auto* grid = new QTableWidget(0, 12, &w);
    (new QVBoxLayout(&w))->addWidget(grid);
    w.resize(1000, 600);
    QVector<QWidget*> map(12, nullptr);
    for (int c : {1, 3, 5, 6, 8}) map[c] = new QLineEdit(&w);
    mdlControlManager::SetFormStyle(&w);
    ui::GridEditController ctl(grid, map);
    for (int r = 0; r < 200; ++r) {
        grid->insertRow(r);
        for (int c = 0; c < 12; ++c) grid->setItem(r, c, new QTableWidgetItem(QString("%1.%2").arg(r).arg(c)));
    }
    ctl.ensureEntryRow();
    ASSERT_EQ(grid->rowCount(), 201);
    ASSERT_TRUE(uitest::activate(&w));
    ctl.goTo(0, 1);

    const int steps = 200 * 5;
    QVector<double> ms;
    ms.reserve(steps);
    QElapsedTimer t;
    for (int i = 0; i < steps; ++i) {
        QWidget* e = QApplication::focusWidget();
        t.start();
        QTest::keyClick(e, Qt::Key_Return);
        ms << t.nsecsElapsed() / 1e6;
    }
    EXPECT_EQ(grid->currentRow(), 200);   // walked the whole grid down to the entry row
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const double mean = sum / ms.size(), median = ms.at(ms.size() / 2), p99 = ms.at(ms.size() * 99 / 100);
    std::printf("[ figures  ] Enter step over a 200-line grid: mean %.3f ms, median %.3f ms, p99 %.3f ms, max %.3f ms\n",
                mean, median, p99, ms.last());
    RecordProperty("enter_step_mean_ms", QString::number(mean, 'f', 3).toStdString());
    EXPECT_LT(mean, 5.0);
    EXPECT_LT(median, 5.0);
}

// ---------------------------------------------------------------- combo boxes

struct ComboForm {
    QWidget w;
    QComboBox* cboManufacturer = new QComboBox(&w);
    QLineEdit* txtNext = new QLineEdit(&w);
    QPushButton* cmdClose = new QPushButton("&Close", &w);
    ComboForm()
    {
        cboManufacturer->setObjectName("cboManufacturer");
        cboManufacturer->setEditable(true);
        cboManufacturer->addItems({"CIPLA", "DR REDDYS", "MICRO LABS"});
        cboManufacturer->setCurrentIndex(-1);
        auto* l = new QVBoxLayout(&w);
        l->addWidget(cboManufacturer);
        l->addWidget(txtNext);
        l->addWidget(cmdClose);
        mdlControlManager::SetFormStyle(&w);
    }
};

TEST_F(GridEditTest, InListCheckKeepsTheFocusOnATextNotInTheList)
{
    ComboForm f;
    ControlHelper::RequireInList(f.cboManufacturer, "Select manufacturer from the list");
    ASSERT_TRUE(uitest::activate(&f.w));
    f.cboManufacturer->setFocus();
    f.cboManufacturer->setEditText("PARA");
    QTest::keyClick(f.cboManufacturer, Qt::Key_Return);   // Enter moves on ...
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts->last(), "Select manufacturer from the list");
    EXPECT_TRUE(f.cboManufacturer->hasFocus());           // ... and the box keeps the focus

    prompts->clear();
    f.cboManufacturer->setEditText("micro labs");
    f.txtNext->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->shown().empty());
    EXPECT_TRUE(f.txtNext->hasFocus());
    EXPECT_EQ(f.cboManufacturer->currentIndex(), 2);
    EXPECT_EQ(f.cboManufacturer->currentText(), "MICRO LABS");

    // An empty box may be left; so may any box for a Close button that asks so.
    f.cboManufacturer->setFocus();
    f.cboManufacturer->setEditText("");
    f.txtNext->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->shown().empty());
    f.cmdClose->setProperty("causesValidation", false);
    f.cboManufacturer->setFocus();
    f.cboManufacturer->setEditText("PARA");
    f.cmdClose->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_F(GridEditTest, InListCheckByCall)
{
    QComboBox cbo;
    cbo.setEditable(true);
    cbo.addItems({"B1234", "B5678"});
    EXPECT_TRUE(ControlHelper::CheckInList(&cbo, "", "X999", true));
    EXPECT_EQ(prompts->last(), "Select from the list");
    prompts->clear();
    EXPECT_FALSE(ControlHelper::CheckInList(&cbo, "", "b5678", true));
    EXPECT_EQ(cbo.currentIndex(), 1);
    EXPECT_EQ(cbo.currentText(), "B5678");
    EXPECT_FALSE(ControlHelper::CheckInList(&cbo, "", "X999", false));   // select only
    EXPECT_FALSE(ControlHelper::CheckInList(&cbo, "", "", true));        // empty text accepted
    EXPECT_TRUE(prompts->shown().empty());
}

TEST_F(GridEditTest, ComboCompletionChoosesTheMatchingEntry)
{
    ComboForm f;
    ControlHelper::AttachCompletion(f.cboManufacturer);
    QSignalSpy chosen(f.cboManufacturer, &QComboBox::currentIndexChanged);
    ASSERT_TRUE(uitest::activate(&f.w));
    f.cboManufacturer->setFocus();
    QTest::keyClicks(f.cboManufacturer, "dr");
    EXPECT_EQ(f.cboManufacturer->currentIndex(), 1);
    EXPECT_EQ(f.cboManufacturer->currentText(), "DR REDDYS");
    EXPECT_EQ(f.cboManufacturer->lineEdit()->selectedText(), " REDDYS");
    EXPECT_GE(chosen.count(), 1);
    QTest::keyClicks(f.cboManufacturer, "x");   // nothing begins with "drx"
    EXPECT_EQ(f.cboManufacturer->currentText(), "DRx");
    QTest::keyClick(f.cboManufacturer, Qt::Key_Backspace);
    EXPECT_EQ(f.cboManufacturer->currentText(), "DR");   // deleting completes nothing
}

} // namespace

namespace {

// A date column keeps the full date: a save reads the date, never the shown
// two-digit year; a changed entry is read in the window that follows today.
TEST_F(GridEditTest, DateColumnsKeepTheFullDateBehindTheShownText)
{
    GridForm f;
    f.ctl->setDateColumn(3, "dd/MMM/yy");
    ASSERT_TRUE(uitest::activate(&f.w));

    struct C { QDate stored; const char* shown; };
    const C cases[] = {{QDate(2031, 3, 31), "31/Mar/31"}, {QDate(1931, 3, 31), "31/Mar/31"},
                       {QDate(1999, 12, 31), "31/Dec/99"}};
    for (const C& c : cases) {
        f.ctl->setDate(0, 3, c.stored);
        EXPECT_EQ(f.cell(0, 3), c.shown);
        // Entering and leaving the cell without a change keeps the stored date.
        f.ctl->goTo(0, 3);
        f.ctl->goTo(0, 1);
        EXPECT_EQ(f.ctl->date(0, 3), c.stored) << c.shown;
    }

    // Typed entries: read with the column's form first, then any form.
    struct T { const char* typed; QDate d; const char* shown; };
    const int y = QDate::currentDate().year();
    const T typed[] = {{"31/Jan/30", QDate(2030, 1, 31), "31/Jan/30"},
                       {"31-12-2099", QDate(2099, 12, 31), "31/Dec/99"},
                       {"5/6/2024", QDate(2024, 6, 5), "05/Jun/24"}};
    if (y >= 2001 && y <= 2068)
        for (const T& t : typed) {
            f.ctl->goTo(0, 3);
            f.txtfloat->setText(t.typed);
            f.ctl->goTo(0, 1);
            EXPECT_EQ(f.ctl->date(0, 3), t.d) << t.typed;
            EXPECT_EQ(f.cell(0, 3), t.shown) << t.typed;
        }
    // Text that is no date stays as typed and reads as no date.
    f.ctl->goTo(0, 3);
    f.txtfloat->setText("soon");
    f.ctl->goTo(0, 1);
    EXPECT_EQ(f.cell(0, 3), "soon");
    EXPECT_FALSE(f.ctl->date(0, 3).isValid());

    // A date editor gets the kept date, not the two-digit text read again.
    QDateEdit de;
    de.setDisplayFormat("dd/MM/yy");
    f.ctl->setEditors({nullptr, f.txtCode, nullptr, &de});
    f.ctl->setDate(0, 3, QDate(2080, 5, 31));
    f.ctl->goTo(0, 3);
    EXPECT_EQ(de.date(), QDate(2080, 5, 31));
    f.ctl->goTo(0, 1);
    EXPECT_EQ(f.ctl->date(0, 3), QDate(2080, 5, 31));
}

} // namespace
