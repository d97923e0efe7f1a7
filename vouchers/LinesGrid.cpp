/*
 * Keeps a table of ledger lines that is edited through one combo box and one amount box, floated
 * over the cells by the grid controller. What is typed or chosen is written into the cells, and
 * lines() and amountTexts() read it back from there. The id of a line's ledger sits apart from its
 * text, as user data on the number cell, so a change of the ledger text must be followed by
 * setRowLedger(). Typed amounts, left cells, removed rows and loaded lines end in renumber() and
 * then totalChanged(), in that order.
 */
#include "vouchers/LinesGrid.h"

#include "core/NumberChecks.h"
#include "core/document/Figures.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"

#include <QComboBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableWidget>

namespace vouchers {

namespace {
constexpr int ColNo = 0, ColLedger = 1, ColAmount = 2;
}

LinesGrid::LinesGrid(QWidget* parent) : QObject(parent)
{
    msg = new QTableWidget(1, 3, parent);
    msg->setObjectName("msg");
    msg->setHorizontalHeaderLabels({"No", "Ledger", "Amount"});
    msg->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");
    msg->verticalHeader()->setVisible(false);
    msg->setColumnWidth(ColNo, 40);
    msg->setColumnWidth(ColAmount, 110);
    msg->horizontalHeader()->setSectionResizeMode(ColLedger, QHeaderView::Stretch);
    msg->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt's own cell editors stay off, since the two boxes below do the editing.
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cbo = new QComboBox(msg->viewport());
    cbo->setObjectName("cbo");
    cbo->setEditable(true);
    // A typed text that is not in the list must not become an entry, as an entry carries a ledger
    // id.
    cbo->setInsertPolicy(QComboBox::NoInsert);
    cbo->lineEdit()->setMaxLength(4000);
    cbo->hide();
    ControlHelper::AttachCompletion(cbo);
    txtfloat = new QLineEdit(msg->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->setMaxLength(Numbers::kAmountBoxLength);
    txtfloat->setAlignment(Qt::AlignRight);
    txtfloat->hide();
    mdlControlManager::SetKeyFilter(txtfloat, mdlControlManager::KeyFilter::Numeric);
    // One editor for each column in order; the number column has none, because renumber() writes
    // it.
    ctl = new ui::GridEditController(msg, {nullptr, cbo, txtfloat});
    // Installed after the controller's, so seen before it: Enter on an empty
    // ledger.
    cbo->installEventFilter(this);
    // The keys of an editable combo box can arrive at its inner line edit, so eventFilter()
    // watches both.
    cbo->lineEdit()->installEventFilter(this);
    // textEdited comes from typing only, so a text set by code, as in clear(), does not write into
    // the current cell.
    connect(txtfloat, &QLineEdit::textEdited, this, &LinesGrid::onAmountEdited);
    connect(cbo, &QComboBox::activated, this, [this](int i) {
        const int row = msg->currentRow();
        if (row < 0) return;
        ctl->setText(row, ColLedger, cbo->itemText(i));
        setRowLedger(row, cbo->itemData(i).toLongLong());
        renumber();
        emit ledgerChosen(cbo->itemData(i).toLongLong());
    });
    connect(ctl, &ui::GridEditController::cellLeft, this, [this](int row, int col) {
        // The ledger text is matched before totalChanged() goes out, so a listener that calls
        // lines() finds the id up to date.
        if (col == ColLedger) onLedgerLeft(row);
        renumber();
        emit totalChanged();
    });
    connect(ctl, &ui::GridEditController::rowRemoved, this, [this] {
        renumber();
        emit totalChanged();
    });
    connect(ctl, &ui::GridEditController::pastEnd, this, &LinesGrid::pastEnd);
    // The focus gone to another control of the window (a key such as F10 or
    // F3, a click): the cell's editor closes with what it holds, instead of
    // staying drawn over the line. Another window (the ledger list, a
    // message, the calculator) leaves it open for the way back.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!old || !now || now->window() != msg->window()) return;
        const auto inGrid = [this](QWidget* w) { return w == msg || msg->isAncestorOf(w); };
        if (inGrid(old) && !inGrid(now)) ctl->leaveCell();
    });
}

void LinesGrid::setLedgers(const std::vector<std::pair<qint64, QString>>& ledgers)
{
    cbo->clear();
    for (const auto& [id, name] : ledgers) cbo->addItem(name, id);
    // Filling an empty combo box selects its first entry; without this the editor would start out
    // showing that ledger.
    cbo->setCurrentIndex(-1);
}

qint64 LinesGrid::rowLedger(int row) const
{
    const QTableWidgetItem* it = msg->item(row, ColNo);
    return it ? it->data(Qt::UserRole).toLongLong() : 0;
}

void LinesGrid::setRowLedger(int row, qint64 id)
{
    QTableWidgetItem* it = msg->item(row, ColNo);
    // After clearContents() the number cell is gone, so it is made here. renumber() later sets
    // only its text and leaves the id alone.
    if (!it) {
        it = new QTableWidgetItem;
        msg->setItem(row, ColNo, it);
    }
    it->setData(Qt::UserRole, id);
}

void LinesGrid::onLedgerLeft(int row)
{
    // The in-list check without a message: a text that names no entry keeps
    // no ledger, and the save refuses it.
    const QString text = ctl->text(row, ColLedger).trimmed();
    // The match ignores letter case: "cash" finds an entry "Cash", and the cell takes the entry's
    // spelling and id.
    const int i = text.isEmpty() ? -1 : cbo->findText(text, Qt::MatchFixedString);
    if (i >= 0) {
        ctl->setText(row, ColLedger, cbo->itemText(i));
        setRowLedger(row, cbo->itemData(i).toLongLong());
    } else {
        setRowLedger(row, 0);
    }
}

void LinesGrid::chooseLedger(const QString& alias)
{
    const int i = cbo->findText(alias, Qt::MatchFixedString);
    if (i < 0) return;
    cbo->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), so it is emitted by hand to run the
    // constructor's handler, which writes the cell and the id.
    emit cbo->activated(i);
}

void LinesGrid::onAmountEdited(const QString& text)
{
    const int row = msg->currentRow();
    if (row < 0) return;
    // Each keystroke goes into the cell at once, so the total can follow while the box is still
    // open.
    ctl->setText(row, ColAmount, text);
    renumber();
    emit totalChanged();
}

void LinesGrid::renumber()
{
    for (int r = 0; r < msg->rowCount(); ++r) {
        // The last row is numbered only once it holds something: three rows with an empty third
        // show 1, 2 and a blank. An empty row further up keeps its number.
        const bool line = !ctl->isRowEmpty(r) || r < msg->rowCount() - 1;
        QTableWidgetItem* it = msg->item(r, ColNo);
        if (!it) {
            it = new QTableWidgetItem;
            msg->setItem(r, ColNo, it);
        }
        it->setText(line ? QString::number(r + 1) : QString());
    }
    ctl->ensureEntryRow();
}

std::vector<VoucherLine> LinesGrid::lines(document::FigureReader* strict) const
{
    std::vector<VoucherLine> out;
    for (int r = 0; r < msg->rowCount(); ++r) {
        const QString typed = ctl->text(r, ColAmount);
        VoucherLine l{rowLedger(r), ctl->text(r, ColLedger), 0, typed.trimmed().isEmpty()};
        // Only a row without id, ledger text and amount text is dropped. An amount typed without a
        // ledger is still returned, so the caller gets to see it.
        if (l.ledgerId == 0 && l.ledger.trimmed().isEmpty() && l.noAmount) continue;
        if (strict) {
            const QString name = l.ledger.trimmed().isEmpty() ? QStringLiteral("line %1").arg(r + 1)
                                                              : document::lineName(r, l.ledger);
            l.amount = strict->read(typed, document::Figure::Amount, QStringLiteral("the amount of ") + name, r,
                                    ColAmount);
        } else {
            l.amount = document::cellValue(typed);
        }
        out.push_back(l);
    }
    return out;
}

QString LinesGrid::amountTexts() const
{
    QStringList texts;
    for (int r = 0; r < msg->rowCount(); ++r) texts << ctl->text(r, ColAmount).trimmed();
    // The separator keeps the cell borders visible: "1", "23" and "12", "3" must not give the same
    // text.
    return texts.join(QChar(0x1f));
}

void LinesGrid::setLines(const std::vector<VoucherLine>& lines)
{
    // An open editor is closed before the rows under it are replaced.
    ctl->leaveCell();
    msg->clearContents();
    // One row more than the lines, for the next entry; an empty list leaves that single row.
    msg->setRowCount(int(lines.size()) + 1);
    for (int r = 0; r < int(lines.size()); ++r) {
        const VoucherLine& l = lines[size_t(r)];
        ctl->setText(r, ColLedger, l.ledger);
        ctl->setText(r, ColAmount, l.noAmount ? QString() : shownAmount(l.amount));
        setRowLedger(r, l.ledgerId);
        if (QTableWidgetItem* it = msg->item(r, ColAmount)) it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    renumber();
    emit totalChanged();
}

void LinesGrid::clear()
{
    setLines({});
    txtfloat->setText("0");
    txtfloat->hide();
    cbo->hide();
}

bool LinesGrid::mayClose(bool changed)
{
    return !changed || ui::askDropUnsaved("You are in the middle of a transaction. are you sure to close it now");
}

bool LinesGrid::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress || (o != cbo && o != cbo->lineEdit())) return false;
    const auto* ke = static_cast<QKeyEvent*>(e);
    const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    // Enter on the numeric keypad carries the keypad modifier, so that one is masked out. With
    // Shift, Ctrl or Alt the key is left to the other handlers.
    if (!enter || (ke->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    const int row = msg->currentRow();
    if (row < 0 || msg->currentColumn() != ColLedger || !cbo->currentText().trimmed().isEmpty()) return false;
    if (cbo->view()->isVisible()) return false;   // the open list takes its Enter
    // No amount goes in without a ledger: the empty entry row after the lines
    // leaves the grid, any other row keeps the focus and opens the list.
    if (row > 0 && row == msg->rowCount() - 1 && ctl->isRowEmpty(row)) {
        ctl->leaveCell();
        emit pastEnd();
        return true;
    }
    cbo->showPopup();
    return true;
}

void LinesGrid::focusFirst()
{
    msg->setFocus();
    ctl->goTo(0, ColLedger);
}

} // namespace vouchers

namespace vouchers {

void LinesGrid::focusRefusal(const document::Refusal& r)
{
    // A refusal about another part of the window moves nothing here.
    if (r.focus != SaveFocus::Lines) return;
    if (r.line < 0 || r.line >= msg->rowCount()) {
        focusFirst();
        return;
    }
    msg->setFocus();
    ctl->goTo(r.line, ColAmount);
}

void LinesGrid::showFigureRefusal(const document::Refusal& r)
{
    // The message comes first, so that the cell has the focus once it is done. Unlike
    // focusRefusal(), a row outside the grid leaves the focus where it is.
    r.show();
    if (r.line < 0 || r.line >= msg->rowCount()) return;
    msg->setFocus();
    ctl->goTo(r.line, ColAmount);
}

} // namespace vouchers
