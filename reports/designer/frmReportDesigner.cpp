/*
 * Runs the designer window, where a user picks a stored report from a tree or builds one in wizard
 * pages, fills in its inputs and shows the result. m_logic holds the report being worked on, and
 * the widgets mirror it. pushWizard, fillGrid and SetInputGrid draw the widgets from rows and
 * values, while pullWizard, rowsFromGrid and pullInputs read them back, so a pull has to come
 * before a build, save or run. m_loading mutes the tree and type handlers while code changes those
 * widgets. Showing or previewing opens a report window and lets m_logic fill its state.
 */
#include "reports/designer/frmReportDesigner.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/PartyWindows.h"
#include "reports/designer/ReportStore.h"
#include "reports/designer/ViewFields.h"
#include "reportwindow/frmAccDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace reports::designer {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;   // a tree node's key
constexpr int TagRole = Qt::UserRole + 2;   // a field row's tag

// The report id a node's key gives: its leading number (" 12Key" → 12); 0 for a type node.
qint64 idFromKey(const QString& key)
{
    const QString k = key.trimmed();
    int n = 0;
    while (n < k.size() && k[n].isDigit()) ++n;
    return k.left(n).toLongLong();
}

bool isTickColumn(int c)
{
    return c == frmReportDesigner::ColView || c == frmReportDesigner::ColInput || c == frmReportDesigner::ColSort
           || c == frmReportDesigner::ColSub;
}

// Creates the item on first use, as rows added by setRowCount have none. The flags leave out
// editing and user checking, so Qt neither opens its own editor nor flips a tick; a click would
// otherwise flip it twice, once in Qt and once in toggleTick.
QTableWidgetItem* cell(QTableWidget* g, int r, int c)
{
    QTableWidgetItem* it = g->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        g->setItem(r, c, it);
    }
    return it;
}
QString text(const QTableWidget* g, int r, int c)
{
    const QTableWidgetItem* it = g->item(r, c);
    return it ? it->text() : QString();
}
} // namespace

frmReportDesigner::frmReportDesigner(QWidget* parent) : QWidget(parent), m_logic(companyDb())
{
    setObjectName("frmReportDesigner");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Report Designer");
    setFixedSize(ui::pxFromTwips(9135), ui::pxFromTwips(5310));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    buildForm();
    mdlControlManager::SetFormStyle(this);
    // The grids' editors: the field grid's by column; the input grid's by row
    // (chosen before the controller enters a cell).
    connect(msgwhere, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        inputCellEntered(row, column);
    });
    // Both controllers need the grids from buildForm and must exist before wire, which connects to
    // their signals. The editor list goes by column position, so it must follow a change in the
    // column order.
    m_fieldEdit = new ui::GridEditController(
        msgFields, {nullptr, nullptr, nullptr, nullptr, txtFloat, nullptr, nullptr, nullptr, cboFunction, nullptr});
    m_inputEdit = new ui::GridEditController(msgwhere);
    wire();
    // Opening: the first type, tab 0, both dates on the working date.
    cboreportType->setCurrentIndex(0);
    enableCancelledBox();
    sstMain->setCurrentIndex(0);
    dtpFrom->setDate(gLogin().gAppDate);
    dtpTo->setDate(gLogin().gAppDate);
    fillGrid(m_logic.rows);
    SetInputGrid();
    applyTabButtons();
    // Comes last because it may jump to tab 1 when there are no report types, and setting tab 0
    // afterwards would undo that.
    LoadReports();
}

void frmReportDesigner::wire()
{
    connect(cmdNew, &QPushButton::clicked, this, &frmReportDesigner::cmdNew_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &frmReportDesigner::cmdEdit_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmReportDesigner::cmdNext_Click);
    connect(cmdBack, &QPushButton::clicked, this, &frmReportDesigner::cmdBack_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmReportDesigner::cmdClose_Click);
    connect(cmdUp, &QPushButton::clicked, this, &frmReportDesigner::cmdUp_Click);
    connect(cmdDown, &QPushButton::clicked, this, &frmReportDesigner::cmdDown_Click);
    connect(cmdShow, &QPushButton::clicked, this, &frmReportDesigner::cmdShow_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frmReportDesigner::cmdPreview_Click);
    connect(sstMain, &QTabWidget::currentChanged, this, [this] { applyTabButtons(); });
    auto* f6 = new QShortcut(QKeySequence(Qt::Key_F6), this);
    f6->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f6, &QShortcut::activated, this, [this] {
        if (sstMain->currentIndex() == 0) cmdShow_Click();
    });

    // The tree: a click or a keyboard move loads the node; a double-click on a
    // report edits it; Delete deletes it; Enter goes to the first input.
    connect(trvMain, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now) {
        if (!m_loading && now) loadNode(now);
    });
    // A click on the node that is already current sends no currentItemChanged, so the click is
    // handled as well.
    connect(trvMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        if (!m_loading && node) loadNode(node);
    });
    connect(trvMain, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node && node->parent()) cmdEdit_Click();
    });
    trvMain->installEventFilter(this);

    // The report type: another type empties the field grid.
    connect(cboreportType, &QComboBox::activated, this, [this] {
        if (m_loading) return;
        // activated is also sent when the same entry is picked again. Comparing the type before
        // and after keeps the ticks and display names in that case.
        const QString before = m_logic.reportType;
        m_logic.setReportType(cboreportType->currentText());
        if (m_logic.reportType != before) fillGrid(m_logic.rows);
        enableCancelledBox();
    });
    // The name box takes the type, the heading box the name, when reached empty.
    txtReportName->installEventFilter(this);
    txtHeading->installEventFilter(this);

    // The field grid.
    connect(msgFields, &QTableWidget::cellClicked, this, [this](int, int column) {
        if (isTickColumn(column)) toggleTick();
    });
    msgFields->installEventFilter(this);
    txtFloat->installEventFilter(this);
    cboFunction->installEventFilter(this);
    // textEdited is sent for typing but not for setText, so putting the cleaned text back does not
    // call this again.
    connect(txtFloat, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString clean = cleanDisplayName(t);
        if (clean != t) {
            // Read before setText, which moves the cursor to the end. With the cursor at 4 and one
            // of ten characters dropped, the new position is 4 - (10 - 9) = 3.
            const int pos = txtFloat->cursorPosition() - int(t.size() - clean.size());
            txtFloat->setText(clean);
            txtFloat->setCursorPosition(qMax(0, pos));
        }
        m_fieldEdit->commit();
    });
    connect(m_fieldEdit, &ui::GridEditController::cellEntered, this, [this](int row, int) {
        txtFloat->setReadOnly(text(msgFields, row, ColField).isEmpty());
        cboFunction->setEnabled(text(msgFields, row, ColType) == kNumeric);
    });
    connect(cboFunction, &QComboBox::activated, this, [this] {
        const int row = msgFields->currentRow();
        if (text(msgFields, row, ColType) != kNumeric) cboFunction->setCurrentIndex(0);
        m_fieldEdit->commit();
    });
    connect(m_fieldEdit, &ui::GridEditController::cellLeft, this, [this](int row, int column) {
        if (column == ColFunction && text(msgFields, row, ColType) != kNumeric && !text(msgFields, row, ColField).isEmpty())
            cell(msgFields, row, ColFunction)->setText("None");
    });

    // The input grid.
    connect(m_inputEdit, &ui::GridEditController::cellLeft, this, &frmReportDesigner::inputCellLeft);
    ControlHelper::AttachCompletion(cbo);
    ControlHelper::RequireInList(cbo);
    // Both cells of a merged input hold what the combo shows.
    connect(cbo, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        const int row = msgwhere->currentRow();
        // Changes made while the combo is hidden, on a date row or on the blank last row must not
        // overwrite cells.
        if (!cbo->isVisible() || row < 0 || isDateRow(row) || text(msgwhere, row, 0).isEmpty()) return;
        cell(msgwhere, row, 1)->setText(t);
        cell(msgwhere, row, 2)->setText(t);
    });
    connect(m_inputEdit, &ui::GridEditController::pastEnd, this, [this] { cmdShow->setFocus(); });
}

void frmReportDesigner::applyTabButtons()
{
    const bool wizard = sstMain->currentIndex() != 0;
    cmdBack->setVisible(wizard);
    cmdNext->setVisible(wizard);
}

// ---- the stored reports -------------------------------------------------

void frmReportDesigner::LoadReports()
{
    // clear() and setCurrentItem would otherwise load nodes through currentItemChanged. The flag
    // has to be reset on each way out, the catch included, or the tree would stop reacting.
    m_loading = true;
    try {
        trvMain->clear();
        for (const QString& type : listReportTypes(companyDb())) {
            auto* root = new QTreeWidgetItem(trvMain, {type});
            root->setData(0, KeyRole, type.trimmed());
        }
        for (const ReportEntry& e : listReports(companyDb()))
            for (int i = 0; i < trvMain->topLevelItemCount(); ++i) {
                QTreeWidgetItem* root = trvMain->topLevelItem(i);
                // The type match ignores letter case and outer spaces. A report whose type matches
                // no root gets no node.
                if (root->data(0, KeyRole).toString().compare(e.type.trimmed(), Qt::CaseInsensitive) != 0) continue;
                auto* node = new QTreeWidgetItem(root, {e.name});
                node->setData(0, KeyRole, " " + QString::number(e.id) + "Key");
                break;
            }
    } catch (const db::DbError& e) {
        m_loading = false;
        ui::warn(e.text());
        return;
    }
    if (QTreeWidgetItem* first = trvMain->topLevelItem(0)) {
        first->setExpanded(true);
        // Just highlights the first report; with m_loading set it is not loaded. cmdShow_Click and
        // the Enter key load it when it is needed.
        trvMain->setCurrentItem(first->childCount() ? first->child(0) : first);
        trvMain->setFocus();
    } else {
        sstMain->setCurrentIndex(1);
        cmdBack->show();
        cmdNext->show();
    }
    m_loading = false;
}

// When loadReport returns false, the form is cleared if the node's id differs from the report held
// so far, and left untouched if it is the same, which keeps edits in the widgets. When it returns
// true, the wizard and the input grid are redrawn from m_logic.
void frmReportDesigner::loadNode(QTreeWidgetItem* node)
{
    const qint64 id = idFromKey(node->data(0, KeyRole).toString());
    try {
        const bool cleared = id != m_logic.mReportID;
        const bool loaded = m_logic.loadReport(id);
        if (cleared && !loaded) clearData();
        if (!loaded) return;
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return;
    }
    pushWizard();
    cmdBack->hide();
    cmdNext->hide();
    SetInputGrid();
}

void frmReportDesigner::selectReport(qint64 id)
{
    for (int i = 0; i < trvMain->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = trvMain->topLevelItem(i);
        for (int k = 0; k < root->childCount(); ++k)
            if (idFromKey(root->child(k)->data(0, KeyRole).toString()) == id) {
                root->setExpanded(true);
                // Muted so that the change of current item does not load the report as well; the
                // direct loadNode call also works when the node was already current.
                m_loading = true;
                trvMain->setCurrentItem(root->child(k));
                m_loading = false;
                loadNode(root->child(k));
                trvMain->setFocus();
                return;
            }
    }
}

// Stores what the widgets show. A refusal is shown as a warning and leaves the tab and the tree as
// they were. After a save the tree is rebuilt, which highlights its first report, so the saved one
// has to be found again by id.
void frmReportDesigner::SaveReport()
{
    pullWizard();
    const QString refusal = m_logic.saveReport();
    if (!refusal.isEmpty()) {
        ui::warn(refusal);
        return;
    }
    const qint64 id = m_logic.mReportID;
    sstMain->setCurrentIndex(0);
    LoadReports();
    selectReport(id);
}

void frmReportDesigner::deleteSelected()
{
    QTreeWidgetItem* node = trvMain->currentItem();
    const qint64 id = node ? idFromKey(node->data(0, KeyRole).toString()) : 0;
    if (id <= 0) return;   // a type node holds no report
    if (!ui::askYesNo("Do you want to Delete this report")) {
        trvMain->setFocus();
        return;
    }
    try {
        if (deleteReport(companyDb(), id) > 0) {
            m_loading = true;
            // Deleting the current node makes Qt pick another one; m_loading stops that one from
            // being loaded.
            delete node;
            m_loading = false;
            if (id == m_logic.mReportID) {
                clearData();
                m_logic.mReportID = 0;
            }
        }
    } catch (const db::DbError& e) {
        ui::info(e.text());
    }
    trvMain->setFocus();
}

// ---- the wizard ---------------------------------------------------------

void frmReportDesigner::FillFieldGrid(int step)
{
    // step is the page just opened; 0 stands for finishing, which cmdNext_Click asks for from page
    // 2.
    cmdBack->show();
    cmdNext->show();
    cmdNext->setText("Next>>");
    switch (step) {
    case 0:
        BuildReportQuery();
        if (m_logic.queryText.trimmed().isEmpty()) {
            ui::msgBox("Please check the view fields", ui::Ok, ui::Icon::Critical);
            sstMain->setCurrentIndex(2);
        }
        SaveReport();
        cmdNext->setText("Next>>");
        break;
    case 1:
        if (cboreportType->currentIndex() < 0) sstMain->setCurrentIndex(1);
        break;
    case 2:
        // The type chosen on page 1 has to reach m_logic before it fills the rows, and edits in
        // the grid are taken along. The grid is redrawn just when fillFieldGrid returns true.
        pullWizard();
        if (m_logic.fillFieldGrid()) fillGrid(m_logic.rows);
        msgFields->setFocus();
        if (msgFields->currentRow() < 0 && msgFields->rowCount() > 0) m_fieldEdit->goTo(0, ColDisplay);
        break;
    case 4:
        txtHeading->setFocus();
        break;
    default:
        break;
    }
}

void frmReportDesigner::clearData()
{
    m_logic.clearData();
    pushWizard();
    cbo->hide();
    cmdNext->setText("Next>>");
    lblInputcaption->clear();
    SetInputGrid();
}

void frmReportDesigner::cmdNew_Click()
{
    m_logic.mblnEditReport = false;
    clearData();
    sstMain->setCurrentIndex(1);
    cboreportType->setFocus();
    cboreportType->showPopup();
}

void frmReportDesigner::cmdEdit_Click()
{
    m_logic.mblnEditReport = true;
    sstMain->setCurrentIndex(1);
    cmdBack->show();
    cmdNext->show();
    cmdNext->setText("Next>>");
    cboreportType->setFocus();
    cboreportType->showPopup();
}

// Page 2 is the last step: Next there builds and saves the report instead of moving on. From page
// 1 it opens page 2 and then calls FillFieldGrid(2); the page is switched first because that call
// puts the focus into it.
void frmReportDesigner::cmdNext_Click()
{
    const int tab = sstMain->currentIndex();
    if (tab == 2) {
        FillFieldGrid(0);
        return;
    }
    if (tab <= 0 || tab >= 4) return;
    sstMain->setCurrentIndex(tab + 1);
    FillFieldGrid(tab + 1);
}

// From page 4 the step goes 4 - 1 = 3, then 2; from page 1 it returns to the report list; from tab
// 0 the result is -1 and nothing moves.
void frmReportDesigner::cmdBack_Click()
{
    int tab = sstMain->currentIndex() - 1;
    if (tab == 3) tab = 2;   // the conditions page is not offered
    if (tab >= 0) sstMain->setCurrentIndex(tab);
    cmdNext->setText("Next>>");
}

void frmReportDesigner::cmdClose_Click()
{
    if (sstMain->currentIndex() != 0
        && !ui::askDropUnsaved("You are in the middle of a report creation, Do you want to close it now"))
        return;
    close();
}

// ---- the field grid -----------------------------------------------------

void frmReportDesigner::fillGrid(const FieldRows& rows)
{
    // The editor has to leave its cell before the rows go. Setting the row count to 0 first drops
    // the old items, so no tick, text or tag is left over from a former row.
    m_fieldEdit->leaveCell();
    msgFields->setRowCount(0);
    msgFields->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const FieldRow& f = rows[r];
        const bool ticks[] = {f.view, f.input, f.sort};
        const int tickCols[] = {ColView, ColInput, ColSort};
        for (int i = 0; i < 3; ++i) {
            QTableWidgetItem* it = cell(msgFields, r, tickCols[i]);
            it->setCheckState(ticks[i] ? Qt::Checked : Qt::Unchecked);
            it->setTextAlignment(Qt::AlignCenter);
        }
        cell(msgFields, r, ColSub)->setCheckState(f.sub ? Qt::Checked : Qt::Unchecked);
        cell(msgFields, r, ColField)->setText(f.field);
        // The tag has no column of its own, so it rides on the field cell; rowsFromGrid reads it
        // back from there, which keeps it with its field when rows move.
        cell(msgFields, r, ColField)->setData(TagRole, f.tag);
        cell(msgFields, r, ColDisplay)->setText(f.displayName);
        cell(msgFields, r, ColType)->setText(f.dataType);
        // Format and alignment follow from the data type at each fill. rowsFromGrid does not read
        // them, so text put in those cells by other means is lost.
        cell(msgFields, r, ColFormat)->setText(f.dataType == kNumeric ? gSettings().gAmtFormat
                                               : f.dataType == kDate  ? QString(Dates::kShort)
                                                                      : QString());
        cell(msgFields, r, ColFormat)->setTextAlignment(Qt::AlignCenter);
        cell(msgFields, r, ColAlign)->setText(f.isEmpty() ? QString() : f.dataType == kNumeric ? "right" : "Left");
        cell(msgFields, r, ColFunction)->setText(f.function);
    }
}

FieldRows frmReportDesigner::rowsFromGrid() const
{
    m_fieldEdit->commit();
    FieldRows rows;
    for (int r = 0; r < msgFields->rowCount(); ++r) {
        FieldRow f;
        const auto ticked = [&](int c) { return msgFields->item(r, c) && msgFields->item(r, c)->checkState() == Qt::Checked; };
        f.view = ticked(ColView);
        f.input = ticked(ColInput);
        f.sort = ticked(ColSort);
        f.sub = ticked(ColSub);
        f.field = text(msgFields, r, ColField);
        f.tag = msgFields->item(r, ColField) ? msgFields->item(r, ColField)->data(TagRole).toInt() : 0;
        f.displayName = text(msgFields, r, ColDisplay);
        f.dataType = text(msgFields, r, ColType);
        f.function = text(msgFields, r, ColFunction);
        rows.push_back(f);
    }
    // Keeps an empty row at the end: a grid with no rows gives one, and a last row that is not
    // empty gets one after it.
    if (rows.isEmpty() || !rows.last().isEmpty()) {
        FieldRow empty;
        empty.function.clear();
        rows.push_back(empty);
    }
    return rows;
}

void frmReportDesigner::toggleTick()
{
    const int r = msgFields->currentRow(), c = msgFields->currentColumn();
    if (r < 0 || !isTickColumn(c) || text(msgFields, r, ColField).isEmpty()) return;
    QTableWidgetItem* it = cell(msgFields, r, c);
    it->setCheckState(it->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Moves the row by rebuilding the grid, so row and column are taken first; with row 3 current, the
// field lands in row 2 and the cursor follows it. m_logic.rows keeps the old order until the next
// pullWizard.
void frmReportDesigner::cmdUp_Click()
{
    const int r = msgFields->currentRow(), c = qMax(0, msgFields->currentColumn());
    if (r < 1 || text(msgFields, r, ColField).isEmpty()) return;
    FieldRows rows = rowsFromGrid();
    moveRow(rows, r, r - 1);
    fillGrid(rows);
    msgFields->setCurrentCell(r - 1, c);
    msgFields->setFocus();
}

void frmReportDesigner::cmdDown_Click()
{
    const int r = msgFields->currentRow(), c = qMax(0, msgFields->currentColumn());
    // The row below must hold a field, which keeps the blank row last.
    if (r < 0 || r + 1 >= msgFields->rowCount() || text(msgFields, r + 1, ColField).isEmpty()) return;
    FieldRows rows = rowsFromGrid();
    moveRow(rows, r, r + 1);
    fillGrid(rows);
    msgFields->setCurrentCell(r + 1, c);
    msgFields->setFocus();
}

void frmReportDesigner::pullWizard()
{
    m_logic.name = txtReportName->text();
    m_logic.heading = txtHeading->text();
    m_logic.leaveOutCancelled = chkLeaveOutCancelled->isChecked();
    // Another report type than the grid was filled from empties the grid.
    const QString before = m_logic.reportType;
    m_logic.setReportType(cboreportType->currentText());
    // On a new type m_logic's rows replace the grid; otherwise the grid's rows replace m_logic's.
    // A grid without rows is skipped, as rowsFromGrid would turn it into one empty row.
    if (m_logic.reportType != before) fillGrid(m_logic.rows);
    else if (msgFields->rowCount() > 0) m_logic.rows = rowsFromGrid();
}

void frmReportDesigner::pushWizard()
{
    m_loading = true;
    cboreportType->setCurrentIndex(cboreportType->findText(m_logic.reportType));
    m_loading = false;
    txtReportName->setText(m_logic.name);
    txtHeading->setText(m_logic.heading);
    chkLeaveOutCancelled->setChecked(m_logic.leaveOutCancelled);
    // Reads the type from the combo, so it has to follow setCurrentIndex.
    enableCancelledBox();
    fillGrid(m_logic.rows);
    showQueryParts();
}

// Sales enables the box and Stock disables it, because the Stock view has no Cancelled column. The
// tick itself is not changed.
void frmReportDesigner::enableCancelledBox()
{
    chkLeaveOutCancelled->setEnabled(!cancelledField(cboreportType->currentText()).isEmpty());
}

void frmReportDesigner::showQueryParts()
{
    const Statement& st = m_logic.statement;
    txtQuery->setText(m_logic.queryText);
    txtSubQuery->clear();
    txtTable->setText(st.tableText());
    txtGroupBy->setText(st.groupText());
    txtOrderBy->setText(st.orderText());
}

// The order matters: the statement is built from the pulled values, and the input grid is then
// redrawn from the inputs m_logic holds after the build.
void frmReportDesigner::BuildReportQuery()
{
    pullWizard();
    m_logic.buildReportQuery();
    showQueryParts();
    SetInputGrid();
}

// ---- the inputs and the runs --------------------------------------------

void frmReportDesigner::SetInputGrid()
{
    m_inputEdit->leaveCell();
    cbo->hide();
    dtpFrom->hide();
    dtpTo->hide();
    msgwhere->clearSpans();
    msgwhere->setRowCount(0);
    // One row more than there are inputs: with 2 inputs, row 2 stays blank, and entering it sends
    // the focus to the Show button.
    msgwhere->setRowCount(int(m_logic.inputs.size()) + 1);
    for (int r = 0; r < m_logic.inputs.size(); ++r) {
        const InputRow& in = m_logic.inputs[r];
        cell(msgwhere, r, 0)->setText(in.field);
        cell(msgwhere, r, 3)->setText(in.dataType);
        if (in.dataType == kDate) {
            // pullInputs reads this text back through Dates::parse, so the format must stay one it
            // understands.
            if (in.from.isValid()) cell(msgwhere, r, 1)->setText(Dates::format(in.from, "dd/MMM/yyyy"));
            if (in.to.isValid()) cell(msgwhere, r, 2)->setText(Dates::format(in.to, "dd/MMM/yyyy"));
        } else {
            // A single value spans columns 1 and 2, where a date row has from and to. Both cells
            // get the value so they agree.
            msgwhere->setSpan(r, 1, 1, 2);
            cell(msgwhere, r, 1)->setText(in.value);
            cell(msgwhere, r, 2)->setText(in.value);
        }
    }
    msgwhere->setVisible(!m_logic.inputs.isEmpty());
}

bool frmReportDesigner::isDateRow(int row) const { return text(msgwhere, row, 3) == kDate; }

void frmReportDesigner::inputCellEntered(int row, int column)
{
    if (row < 0) return;
    if (text(msgwhere, row, 0).isEmpty()) {
        m_inputEdit->setEditors({});
        cbo->hide();
        // Deferred, so the table finishes handling the cell change before it loses the focus.
        QTimer::singleShot(0, cmdShow, [this] { cmdShow->setFocus(); });
        return;
    }
    if (isDateRow(row)) {
        m_inputEdit->setEditors({nullptr, dtpFrom, dtpTo, nullptr});
        return;
    }
    m_inputEdit->setEditors({nullptr, cbo, nullptr, nullptr});
    if (column == 1) fillInputCombo(row);
}

// Offers the values to choose from for one input. For BATCH the item id found from the inputs is
// passed along; other fields pass 0. If the query fails, the user is warned and the combo holds
// just the blank entry.
void frmReportDesigner::fillInputCombo(int row)
{
    pullInputs();
    const QString field = text(msgwhere, row, 0);
    QStringList entries;
    try {
        entries = inputChoices(companyDb(), m_logic.reportType, field,
                               field.compare("BATCH", Qt::CaseInsensitive) == 0 ? GetItemID() : 0);
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
    // Without the block, clearing and refilling would send currentTextChanged and could write
    // blanks over the value in the grid.
    cbo->blockSignals(true);
    cbo->clear();
    cbo->addItem(QString());
    cbo->addItems(entries);
    cbo->setCurrentIndex(0);
    cbo->blockSignals(false);
}

void frmReportDesigner::inputCellLeft(int row, int column)
{
    if (row < 0 || row >= msgwhere->rowCount() || isDateRow(row) || column != 1) return;
    cell(msgwhere, row, 2)->setText(text(msgwhere, row, 1));
}

// Input r and grid row r belong together, a link SetInputGrid sets up. The loop ends with the
// inputs, so the blank last row is not read. It reads cells, not editors, which is why
// cmdShow_Click commits first.
void frmReportDesigner::pullInputs()
{
    for (int r = 0; r < m_logic.inputs.size() && r < msgwhere->rowCount(); ++r) {
        InputRow& in = m_logic.inputs[r];
        if (in.dataType == kDate) {
            in.from = Dates::parse(text(msgwhere, r, 1));
            in.to = Dates::parse(text(msgwhere, r, 2));
        } else {
            in.value = text(msgwhere, r, 1);
        }
    }
}

// A database error gives 0 without a message, so the caller goes on as if no item were known.
qint64 frmReportDesigner::GetItemID()
{
    pullInputs();
    try {
        return itemIdOf(companyDb(), m_logic.inputs);
    } catch (const db::DbError&) {
        return 0;
    }
}

// Null when the opened window is not a frmAccDisplay; the callers then stop. m_last keeps the
// window for lastReport.
reportwindow::frmAccDisplay* frmReportDesigner::openReport()
{
    shell::WindowRequest req;
    req.key = "frmAccDisplay";
    QWidget* w = masters::openPartyWindow("frmAccDisplay", req, true);
    m_last = w;
    return qobject_cast<reportwindow::frmAccDisplay*>(w);
}

reportwindow::frmAccDisplay* frmReportDesigner::lastReport() const
{
    return qobject_cast<reportwindow::frmAccDisplay*>(m_last.data());
}

void frmReportDesigner::cmdShow_Click()
{
    // The highlighted report is the one to show, also before it was clicked.
    if (QTreeWidgetItem* node = trvMain->currentItem(); node && node->parent()
        && idFromKey(node->data(0, KeyRole).toString()) != m_logic.mReportID)
        loadNode(node);
    m_inputEdit->commit();
    pullInputs();
    // The typed values are kept aside and put back after the window is open, so the run uses them
    // whatever happens to m_logic.inputs in between.
    const QVector<InputRow> typed = m_logic.inputs;
    lblInputcaption->clear();
    const QString refusal = m_logic.showRefusal();
    if (!refusal.isEmpty()) {
        ui::warn(refusal);
        return;
    }
    reportwindow::frmAccDisplay* w = openReport();
    if (!w) return;
    m_logic.inputs = typed;
    QString caption;
    m_logic.show(w->state(), &caption);
    lblInputcaption->setText(caption);
    showQueryParts();
    w->state().grid.refreshViews();   // the view takes the new rows, then the window its layout
    w->show();
    w->setFocus();
}

// Runs the wizard's present content without saving it. An empty statement ends it before a window
// is opened.
void frmReportDesigner::cmdPreview_Click()
{
    BuildReportQuery();
    if (m_logic.statement.isEmpty()) {
        ui::warn("Select fields to proceed");
        return;
    }
    reportwindow::frmAccDisplay* w = openReport();
    if (!w) return;
    m_logic.preview(w->state());
    w->state().grid.refreshViews();   // the view takes the new rows, then the window its layout
    w->show();
    w->setFocus();
}

void frmReportDesigner::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The lambda below shows the sub-window again, which can bring another show event; the flag
    // limits the placing to the first one.
    if (m_placed) return;
    m_placed = true;
    // A fixed border without minimise and maximise, centred in the main window.
    QTimer::singleShot(0, this, [this] {
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub) return;
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                            | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        sub->adjustSize();
        // qMax keeps the corner inside: an area 800 wide and a window 900 wide give (800 - 900) /
        // 2 = -50, which becomes 0.
        if (QWidget* area = sub->parentWidget())
            sub->move(qMax(0, (area->width() - sub->width()) / 2), qMax(0, (area->height() - sub->height()) / 2));
        // setWindowFlags hides a widget, so it has to be shown again.
        sub->show();
    });
}

// ---- keys and focus -----------------------------------------------------

bool frmReportDesigner::eventFilter(QObject* o, QEvent* e)
{
    // Returning false lets the box take the focus as usual; the filter just fills in a proposal
    // first.
    if (e->type() == QEvent::FocusIn) {
        QLineEdit* box = o == txtReportName ? txtReportName : o == txtHeading ? txtHeading : nullptr;
        if (box && box->text().isEmpty()) {
            box->setText(box == txtReportName ? cboreportType->currentText() : txtReportName->text());
            // Typing replaces the proposal, also after a click into the box.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    const int key = ke->key();
    const bool alt = ke->modifiers() & Qt::AltModifier;
    if (o == trvMain) {
        if (key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QTreeWidgetItem* node = trvMain->currentItem();
            if (node && node->parent() && idFromKey(node->data(0, KeyRole).toString()) != m_logic.mReportID)
                loadNode(node);
            // The grid is hidden when the report has no inputs; the key is still taken.
            if (!msgwhere->isVisible()) return true;
            msgwhere->setFocus();
            m_inputEdit->goTo(0, 1);
            return true;
        }
        return false;
    }
    if (o == msgFields || o == txtFloat || o == cboFunction) {
        // Field rows are the view's columns: none is ever removed.
        if (key == Qt::Key_Delete && alt) return true;
        if (o == msgFields && key == Qt::Key_Space) {
            toggleTick();
            return true;
        }
        // Plain arrows move between rows in the display-name editor.
        if (o == txtFloat && (key == Qt::Key_Up || key == Qt::Key_Down) && !alt)
            return m_fieldEdit->navigate(key, Qt::AltModifier);
    }
    return false;
}

} // namespace reports::designer
