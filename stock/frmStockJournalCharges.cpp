// The stock journal's extra-charges panel: a small grid of charges (name,
// "+" or "-", amount, narration) shown over the window by ":: [F12]" or F12.
// The "+" amounts become the other expenses, the others the discount.

#include "stock/frmStockJournal.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Icons.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock {

namespace {
// The order here is the column order of msgSub. SubColumns stands last, so it counts the columns
// and sizes the headings and the editor map; a new column goes before it, with its heading at the
// same place in kSubHeadings.
enum SubCol : int { SubNo = 0, SubName, SubOperation, SubAmount, SubNarration, SubColumns };
const char* const kSubHeadings[SubColumns] = {"No", "Particulars", "+/-", "Amount", "Narration"};
} // namespace

// Runs once cmdSub exists, since the last lines connect that button. The panel is a child of the
// window but in no layout, so toggleCharges places it by hand.
void frmStockJournal::buildCharges()
{
    fraSub = ui::named(new QGroupBox("Extra Charges", this), "fraSub");
    auto* v = new QVBoxLayout(fraSub);
    msgSub = ui::named(new QTableWidget(fraSub), "msgSub");
    msgSub->setColumnCount(SubColumns);
    // Row 0 holds the headings as plain cells, because the real header is hidden. Charges
    // therefore start at row 1, and the loops over this grid do too.
    msgSub->setRowCount(1);
    msgSub->horizontalHeader()->hide();
    msgSub->verticalHeader()->hide();
    msgSub->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgSub->setSelectionMode(QAbstractItemView::SingleSelection);
    msgSub->setWordWrap(false);
    msgSub->setToolTip("Enter -  Move Forward | Shift+Enter - Move Backward |  Alt+Del - Remove | Alt + ArrowKeys - Navigate");
    for (int c = 0; c < SubColumns; ++c) {
        auto* it = new QTableWidgetItem(QString::fromLatin1(kSubHeadings[c]));
        QFont f = it->font();
        f.setBold(true);
        it->setFont(f);
        msgSub->setItem(0, c, it);
    }
    ui::setColumnTwips(msgSub, SubNo, 450);
    ui::setColumnTwips(msgSub, SubName, 2400);
    ui::setColumnTwips(msgSub, SubOperation, 450);
    ui::setColumnTwips(msgSub, SubAmount, 1100);
    ui::setColumnTwips(msgSub, SubNarration, 2600);
    msgSub->horizontalHeader()->setStretchLastSection(true);

    cboSubFloat = ui::named(new QComboBox(msgSub->viewport()), "cboSubFloat");
    cboSubFloat->setEditable(true);
    cboSubFloat->setInsertPolicy(QComboBox::NoInsert);
    txtSubFloat = ui::named(new QLineEdit(msgSub->viewport()), "txtSubFloat");
    txtSubFloat->setMaxLength(150);
    cboSubFloat->hide();
    txtSubFloat->hide();

    cmdSubSubmit = ui::button("cmdSubSubmit", "Submit", ui::icon("emblem-default"));
    auto* h = new QHBoxLayout;
    h->addWidget(new QLabel("(+) adds to Other Expenses, (-) to Discount"), 1);
    h->addWidget(cmdSubSubmit);
    v->addWidget(msgSub, 1);
    v->addLayout(h);
    fraSub->setAutoFillBackground(true);
    fraSub->resize(620, 230);
    fraSub->hide();

    // The editor for each column. One line edit serves three columns, and the number column has
    // none because numberCharges writes it.
    QVector<QWidget*> map(SubColumns, nullptr);
    map[SubName] = cboSubFloat;
    map[SubOperation] = txtSubFloat;
    map[SubAmount] = txtSubFloat;
    map[SubNarration] = txtSubFloat;
    m_subCtl = new ui::GridEditController(msgSub, map);
    m_subCtl->setFixedRows(1);
    m_subCtl->ensureEntryRow();

    // The shared line edit takes on the rules of the column just entered: one character for the
    // sign, 150 elsewhere, and figures to the right.
    connect(m_subCtl, &ui::GridEditController::cellEntered, this, [this](int, int column) {
        txtSubFloat->setMaxLength(column == SubOperation ? 1 : 150);
        txtSubFloat->setAlignment(column == SubAmount ? Qt::AlignRight : Qt::AlignLeft);
    });
    connect(m_subCtl, &ui::GridEditController::rowRemoved, this, [this] {
        numberCharges();
        GetCarges();
    });
    connect(m_subCtl, &ui::GridEditController::rowAdded, this, [this] { numberCharges(); });
    connect(m_subCtl, &ui::GridEditController::pastEnd, this, [this] { hideCharges(); });
    // Qt sends textEdited for the user's typing but not for setText, so the sign that chargeKey
    // sets does not come back here. The cell is written first because readCharges reads cells, not
    // the editor. Names and narrations change no total and leave early, as does a grid with no
    // current row.
    connect(txtSubFloat, &QLineEdit::textEdited, this, [this](const QString& t) {
        const int row = msgSub->currentRow(), col = msgSub->currentColumn();
        if (row < 1 || (col != SubAmount && col != SubOperation)) return;
        m_subCtl->setText(row, col, t);
        numberCharges();
        GetCarges();
    });
    connect(cmdSub, &QPushButton::clicked, this, [this] { toggleCharges(); });
    connect(cmdSubSubmit, &QPushButton::clicked, this, [this] { hideCharges(); });
}

void frmStockJournal::toggleCharges()
{
    if (fraSub->isVisible()) {
        hideCharges();
        return;
    }
    // Over the lower right of the line grid, clear of the totals.
    const QRect g = msg->geometry();
    // The floor of 0 keeps the panel's left and top edges inside the window when the grid is
    // smaller than the panel: a right edge at 500 gives 500 - 620 - 4 = -124, which becomes 0.
    fraSub->move(std::max(0, g.right() - fraSub->width() - 4), std::max(0, g.bottom() - fraSub->height() - 4));
    fraSub->show();
    fraSub->raise();
    msgSub->setFocus();
    m_subCtl->ensureEntryRow();
    // Opens on the last row, counted after ensureEntryRow has had its chance to add one, and not
    // above row 1, as row 0 is the headings.
    m_subCtl->goTo(std::max(1, msgSub->rowCount() - 1), SubName);
}

void frmStockJournal::hideCharges()
{
    // Submit, F12 and moving past the last cell can all lead here; a panel already hidden must not
    // pull the focus away from where the user is.
    if (!fraSub->isVisible()) return;
    // The cell is left before the charges are read, so that the totals are worked out with editing
    // finished.
    m_subCtl->leaveCell();
    GetCarges();
    fraSub->hide();
    if (txtOtherExp->isVisible()) txtOtherExp->setFocus();
    else cmdSave->setFocus();
}

void frmStockJournal::numberCharges()
{
    int n = 0;
    // Blank rows get no number and use none up: filled, blank, filled shows 1, nothing, 2.
    for (int r = 1; r < msgSub->rowCount(); ++r)
        m_subCtl->setText(r, SubNo, m_subCtl->isRowEmpty(r) ? QString() : QString::number(++n));
}

std::vector<Charge> frmStockJournal::readCharges() const
{
    std::vector<Charge> out;
    for (int r = 1; r < msgSub->rowCount(); ++r) {
        Charge c{m_subCtl->text(r, SubName), m_subCtl->text(r, SubOperation), m_subCtl->text(r, SubAmount),
                 m_subCtl->text(r, SubNarration)};
        // A row counts as a charge when one of its four texts is more than spaces, so the waiting
        // entry row drops out but a row with just a narration is kept. The texts are returned
        // untrimmed.
        if (c.name.trimmed().isEmpty() && c.operation.trimmed().isEmpty() && c.amount.trimmed().isEmpty() &&
            c.narration.trimmed().isEmpty())
            continue;
        out.push_back(c);
    }
    return out;
}

void frmStockJournal::showCharges(const std::vector<Charge>& charges)
{
    m_subCtl->leaveCell();
    // Cutting down to the headings first throws the old cells away. Going straight to the new size
    // would keep the old items in the rows that remain.
    msgSub->setRowCount(1);
    msgSub->setRowCount(int(charges.size()) + 1);
    for (size_t i = 0; i < charges.size(); ++i) {
        const int r = int(i) + 1;
        m_subCtl->setText(r, SubName, charges[i].name);
        m_subCtl->setText(r, SubOperation, charges[i].operation);
        m_subCtl->setText(r, SubAmount, charges[i].amount);
        m_subCtl->setText(r, SubNarration, charges[i].narration);
    }
    m_subCtl->ensureEntryRow();
    numberCharges();
}

void frmStockJournal::fillChargeNames()
{
    // Clearing the list and adding its first entry both change the text of an editable combo box,
    // so what the user typed is kept aside and put back at the end, even after a failed read.
    const QString typed = cboSubFloat->currentText();
    cboSubFloat->clear();
    try {
        for (const auto& r : companyDb().rows("SELECT DISTINCT ChargeName FROM tblCharges WHERE ChargeName <> '' "
                                              "ORDER BY ChargeName"))
            cboSubFloat->addItem(db::toText(r[0]));
    } catch (const db::DbError&) {
    }
    cboSubFloat->setCurrentText(typed);
}

// Works on a voucher read afresh from the form, then writes both boxes and the totals from that
// same voucher so that they agree.
void frmStockJournal::GetCarges()
{
    Voucher v = readVoucher();
    calc().GetCarges(v);
    txtOtherExp->setText(v.otherExp);
    txtDiscountAmt->setText(v.discount);
    showTotals(v);
}

bool frmStockJournal::chargeKey(QKeyEvent* ke)
{
    if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    const QString t = ke->text();
    // Enter, Backspace and the arrow keys carry no printable text and go on to the normal
    // handling.
    if (t.isEmpty() || !t.at(0).isPrint()) return false;
    const int col = msgSub->currentColumn();
    if (col == SubOperation) {
        // Any key but "+" or "-" gives "+".
        const QString op = t == QLatin1String("-") ? t : QStringLiteral("+");
        // setText sends no textEdited, so the cell, the numbering and the totals are brought up to
        // date here.
        txtSubFloat->setText(op);
        const int row = msgSub->currentRow();
        if (row >= 1) m_subCtl->setText(row, SubOperation, op);
        numberCharges();
        GetCarges();
        return true;
    }
    if (col == SubAmount) {
        // Digits and one decimal point.
        const QChar ch = t.at(0);
        if (ch.isDigit()) return false;
        // The selected text is about to be replaced, so its point does not count: in 12.50 with
        // .50 selected a new point is let through, with nothing selected it is refused.
        if (ch == QLatin1Char('.') && !txtSubFloat->text().remove(txtSubFloat->selectedText()).contains('.'))
            return false;
        // True swallows the key. Letters and signs end here; the sign of a charge belongs in its
        // own column.
        return true;
    }
    return false;
}

} // namespace stock
