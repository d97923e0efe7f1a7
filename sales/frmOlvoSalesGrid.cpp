// The sales bill's line grid: floating editors, item and batch choice, the
// value editor, the sales-rate fixing tool and the previous rates.

#include "sales/frmOlvoSales.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "core/document/LineTax.h"
#include "core/mdlControlManager.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesColumns.h"
#include "sales/SalesPickers.h"
#include "sales/SalesPricing.h"
#include "sales/SalesQueries.h"

#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTreeView>

#include <cmath>

namespace sales {

using Numbers::Val;

namespace {
bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}
} // namespace

int frmOlvoSales::currentRow() const { return msg->currentRow(); }
int frmOlvoSales::currentColumn() const { return msg->currentColumn(); }

// Each branch either consumes the key and returns true, or adjusts the modifiers and falls through
// to the controller's navigate. Alt is the mark this method puts on an arrow meant for the grid
// rather than for the text inside the editor.
bool frmOlvoSales::editorKey(QWidget* editor, QKeyEvent* ke)
{
    int key = ke->key();
    // Keypad keys carry an extra modifier flag. Dropping it lets keypad Enter and arrows pass on
    // with the same modifiers as the main keys.
    Qt::KeyboardModifiers mods = ke->modifiers() & ~Qt::KeypadModifier;
    const int col = currentColumn();

    if (editor == cbo) {
        // Typing a code hands it to the item picker; Down / Up move in its list
        // and Esc closes it.
        const QString t = ke->text();
        const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
        if (!t.isEmpty() && plain) {
            const QChar c = t.at(0).toUpper();
            if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return pickers::showItemPicker(cbo, t);
        }
        // Down walks the picker's list when it is open or the cell is still
        // empty; on a filled line it moves to the next line.
        if (key == Qt::Key_Down && plain
            && (pickers::itemPickerVisible() || (cbo->text().trimmed().isEmpty() && m_lines->itemId(currentRow()) <= 0))) {
            cbo->setText(pickers::itemPickerNext(cbo));
            return true;
        }
        if (key == Qt::Key_Up && plain && pickers::itemPickerVisible()) {
            cbo->setText(pickers::itemPickerPrevious(cbo));
            return true;
        }
        if (key == Qt::Key_Escape) {
            pickers::hideItemPicker();
            return true;
        }
        // Arrows not used by the picker get the Alt mark wherever the cursor stands, unlike in the
        // two editors below, where Left and Right get it only at the ends of the text.
        if (isArrow(key) && !(mods & Qt::AltModifier)) mods |= Qt::AltModifier;
    } else if (editor == cboSubFloat) {
        QLineEdit* le = cboSubFloat->lineEdit();
        if ((key == Qt::Key_Left && le && le->cursorPosition() == 0)
            || (key == Qt::Key_Right && le && le->cursorPosition() == le->text().size()))
            mods |= Qt::AltModifier;
        // Enter on a batch first passes CheckInList; when that returns true the key stops here and
        // the cell is not left.
        if (isEnter(key) && !(mods & Qt::ShiftModifier)) {
            if (ControlHelper::CheckInList(cboSubFloat, {}, cboSubFloat->currentText())) return true;
            // The batch named in the box, whether chosen from the list or typed.
            const int named = cboSubFloat->findText(cboSubFloat->currentText(), Qt::MatchFixedString);
            // Loading a batch again would overwrite a rate the user has typed, so it happens only
            // when the batch differs or the rate is zero. The zero case matters after retyping:
            // with B12 in the cell, backspacing to B1 makes onBatchTyped blank the rate but leave
            // the batch cell, and typing B12 again finds the same name and loads nothing. Enter
            // then sees rate 0 and fills the line.
            if (named >= 0 && (m_lines->cell(currentRow(), ColBatch) != cboSubFloat->itemText(named)
                               || Val(m_lines->cell(currentRow(), ColRate)) == 0)) {
                // The flag makes onBatchTyped ignore the text change that setCurrentIndex causes;
                // the batch is then loaded by the direct call below.
                m_fillingBatches = true;
                cboSubFloat->setCurrentIndex(named);
                m_fillingBatches = false;
                onBatchChosen(named);
            }
        }
    } else if (editor == txtfloat) {
        if (key == Qt::Key_Space && col == ColPtr) {
            openRateFixer();
            return true;
        }
        // Left and Right leave the cell only from the ends of the text: in "12.5" Right gets the
        // mark at cursor position 4, while at position 2 it just moves the cursor. Up and Down
        // have no use in a single-line box, so they get it at once.
        if ((key == Qt::Key_Left && txtfloat->cursorPosition() == 0)
            || (key == Qt::Key_Right && txtfloat->cursorPosition() == txtfloat->text().size())
            || key == Qt::Key_Up || key == Qt::Key_Down)
            mods |= Qt::AltModifier;
    }
    if (m_ctl->navigate(key, mods)) return true;
    return false;
}

void frmOlvoSales::onCellEntered(int row, int column)
{
    if (column == ColItemCode && row > 1) {
        bool empty = true;
        for (int c = 1; c <= 8 && empty; ++c) empty = m_lines->cell(row - 1, c).trimmed().isEmpty();
        if (empty) {
            txtDiscPer->setFocus();
            return;
        }
    }
    if (column == ColItemCode) onItemEditorFocus();
}

void frmOlvoSales::FocusTolastRow()
{
    // The target is the row after the last one with a positive net amount, so blank rows in
    // between do not count: nets on rows 1 and 3 give row 4. Without such a line it stays at row
    // 1.
    int row = 1;
    for (int r = 1; r < msg->rowCount(); ++r)
        if (m_lines->value(r, ColNet) > 0) row = r + 1;
    // This must precede the clamp below, so that a row it adds is included in rowCount.
    m_ctl->ensureEntryRow();
    row = std::min(row, msg->rowCount() - 1);
    msg->setFocus();
    m_ctl->goTo(row, ColItemCode);
}

void frmOlvoSales::onItemEditorFocus()
{
    // The rates panel and the stock label belong to the line worked on before. They are cleared
    // ahead of takeItemPick, which writes the new item's stock into the same label.
    fraItemRates->hide();
    lblQty->clear();
    cbo->setAlignment(Qt::AlignLeft);
    if (pickers::hasItemSelection()) takeItemPick(pickers::takeItemSelection());
}

// Fills the current row from a pick and then moves on as if Enter had been pressed. An empty pick,
// or a current row below 1, changes nothing.
void frmOlvoSales::takeItemPick(const QVariantMap& p)
{
    using pickers::pick;
    if (p.isEmpty()) return;
    const int r = currentRow();
    if (r < 1) return;
    const qint64 id = pick(p, "ItemID").toLongLong();
    const QString amt = m_calc.amtFormat;
    cbo->setText(pick(p, "ItemCode").toString());
    m_lines->setCell(r, ColItemCode, cbo->text());
    m_lines->setCell(r, ColMrp, Numbers::Format(pick(p, "MRP").toDouble(), amt));
    m_lines->setCell(r, ColItemName, pick(p, "ItemName").toString());
    m_lines->setItemId(r, id);
    // A tax mode box with nothing chosen has index -1, which max turns into the first mode.
    applyTaxPercentages(*m_lines, r, TaxMode(std::max(0, cboTaxMode->currentIndex())), readItemTaxRates(id),
                        taxPlace());
    // When the item's record is not found, these five cells keep what they held.
    if (const auto it = itemRow(id)) {
        m_lines->setCell(r, ColAddTax, it->addTaxToValueSales);
        m_lines->setCell(r, ColFirstPoint, it->firstPoint);
        m_lines->setCell(r, ColMrpTaxIncl, it->mrpTaxInclusive);
        m_lines->setCell(r, ColSchemes, it->schemes);
        // This is the item's own setting and is provisional: onBatchChosen replaces it with the
        // one stored for the batch.
        m_lines->setCell(r, ColRateIncl, it->rateInclusive ? "Yes" : "No");
    }
    m_lines->setCell(r, ColSratePercent, plainNumber(pick(p, "SratePerOnPTR").toDouble()));
    m_lines->setCell(r, ColPRate, Numbers::Format(pick(p, "PRATE").toDouble(), amt));
    m_lines->setCell(r, ColMnfCode, pick(p, "Manufacturer").toString());
    m_lines->setCell(r, ColTaxOnMrp, pick(p, "BLNMEDICINE").toString());
    lblQty->setText(plainNumber(pick(p, "QOH").toDouble()));
    // On to the batch.
    m_ctl->navigate(Qt::Key_Return, Qt::NoModifier);
}

void frmOlvoSales::onBatchEditorFocus()
{
    const int r = currentRow();
    // The cell's batch is remembered before clear() empties the box, and the flag keeps
    // onBatchTyped from taking the refill for typing and blanking the line.
    m_batchHidden = m_lines->cell(r, ColBatch);
    m_fillingBatches = true;
    cboSubFloat->clear();
    const qint64 id = m_lines->itemId(r);
    if (id > 0) {
        // The batch list is asked for as of the login's working date, or today's date when that is
        // not valid.
        const QDate work = gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate();
        auto* model = qobject_cast<QStandardItemModel*>(cboSubFloat->model());
        for (const auto& b : batchList(id, work, chkAllBatch->isChecked())) {
            // The stock id travels as the entry's data; onBatchChosen uses it to find the batch,
            // so the name alone does not identify it.
            cboSubFloat->addItem(b.batch, b.stockId);
            if (!model) continue;
            // addItem appends, so the new entry is the last row; its expiry and stock go into
            // columns 1 and 2 of that row.
            const int row = cboSubFloat->count() - 1;
            model->setItem(row, 1, new QStandardItem(Dates::format(b.expiry, "MM/yyyy")));
            auto* qoh = new QStandardItem(Numbers::Format(b.qoh, "#0"));
            qoh->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            model->setItem(row, 2, qoh);
        }
        if (auto* view = qobject_cast<QTreeView*>(cboSubFloat->view())) {
            for (int c = 0; c < 3; ++c) view->resizeColumnToContents(c);
            // The popup must be wide enough for all three columns, with 12 pixels to spare for
            // each: widths of 60, 50 and 30 give 176.
            int width = 0;
            for (int c = 0; c < 3; ++c) width += view->columnWidth(c) + 12;
            view->setMinimumWidth(width);
        }
    }
    const int found = m_batchHidden.isEmpty() ? -1 : cboSubFloat->findText(m_batchHidden, Qt::MatchFixedString);
    cboSubFloat->setCurrentIndex(found);
    // This has to follow setCurrentIndex, which replaces the edit text and empties it for -1. The
    // line's batch thus stays visible even when the list no longer offers it.
    cboSubFloat->setEditText(m_batchHidden);
    m_fillingBatches = false;
    // A new line takes the batch that expires first.
    if (m_batchHidden.isEmpty() && cboSubFloat->count() > 0 && !mblnEditMode) {
        m_fillingBatches = true;
        cboSubFloat->setCurrentIndex(0);
        m_fillingBatches = false;
        onBatchChosen(0);
    }
    if (mblnShowRates) showPreviousRates();
}

void frmOlvoSales::onBatchTyped(const QString& text)
{
    // Changes made by the program, or while the box lacks focus, are not typing and must not touch
    // the line.
    if (m_fillingBatches || !cboSubFloat->hasFocus()) return;
    // With an order selected, or on a stored bill, typing leaves the line's values alone.
    if (cboOrders->currentIndex() > 0 || mblnEditMode) return;
    // A batch's name typed in full takes that batch as choosing it would.
    if (const int named = cboSubFloat->findText(text, Qt::MatchFixedString); named >= 0) {
        // A name already in the cell is not loaded again, whatever its case, so the line's
        // quantity and rate survive.
        if (m_lines->cell(currentRow(), ColBatch).compare(cboSubFloat->itemText(named), Qt::CaseInsensitive) != 0) {
            m_fillingBatches = true;
            cboSubFloat->setCurrentIndex(named);
            // setCurrentIndex puts the list's spelling in the box; this restores what the user
            // typed, for example "ab1" for a batch listed as "AB1".
            cboSubFloat->setEditText(text);
            m_fillingBatches = false;
            onBatchChosen(named);
        }
        return;
    }
    const int r = currentRow();
    // The text names no listed batch, so the values of the previous one, quantities included, must
    // not remain beside it. The batch cell itself is left until a batch is chosen.
    for (int c : {ColExpiry, ColQty, ColFree, ColPtr, ColRate, ColMrp, ColPRate}) m_lines->setCell(r, c, "");
    lblQty->clear();
}

// Copies the batch's dates, stock and prices into the current row. A negative index or a stock id
// without a record leaves the row as it was.
void frmOlvoSales::onBatchChosen(int index)
{
    if (index < 0) return;
    const int r = currentRow();
    const auto b = batchRow(cboSubFloat->itemData(index).toLongLong());
    if (!b) return;
    const QString amt = m_calc.amtFormat;
    m_lines->setCell(r, ColBatch, cboSubFloat->itemText(index));
    m_lines->setCell(r, ColExpiry, gridDate(b->expiry));
    m_lines->setCell(r, ColMfgDate, gridDate(b->mfgDate));
    m_lines->setCell(r, ColRateIncl, b->rateInclusive ? "Yes" : "No");
    const QString qoh = Numbers::Format(b->qoh, "#0");
    lblQty->setText(qoh);
    m_lines->setCell(r, ColQoh, qoh);
    m_lines->setCell(r, ColPtr, Numbers::Format(b->ptr, amt));
    m_lines->setCell(r, ColRate, Numbers::Format(b->srate, amt));
    m_lines->setCell(r, ColMrp, Numbers::Format(b->mrp, amt));
    m_lines->setCell(r, ColPRate, Numbers::Format(b->prate, amt));
    // The price list.
    if (cboPriceList->currentIndex() < 1) cboPriceList->setCurrentIndex(0);
    // The price list is applied after the batch's own prices are in the row and before
    // CalcAmounts, so the amounts come from the final prices.
    applyPriceList(*m_lines, r, cboPriceList->currentData().toLongLong(), gSettings().gBlnPriceList,
                   gSettings().gBlnEditSaleRate, amt);
    CalcAmounts();
}

// Copies the editor's text into the row for the five columns listed; in other columns just the
// amounts are worked out again.
void frmOlvoSales::onValueEdited(const QString& text)
{
    const int r = currentRow(), c = currentColumn();
    if (r < 1) return;
    if (c == ColQty || c == ColFree || c == ColRate || c == ColDiscPer || c == ColDiscAmt) {
        QString t = text;
        // A discount cannot exceed the whole price: typing 150 puts 100 both in the editor and in
        // the cell.
        if (c == ColDiscPer && Val(t) > 100) {
            t = "100";
            txtfloat->setText(t);
            txtfloat->setCursorPosition(t.size());
        }
        m_lines->setCell(r, c, t);
        // A typed discount amount is turned into its percentage, so the two cells of the line
        // agree before CalcAmounts runs.
        if (c == ColDiscAmt) m_lines->setCell(r, ColDiscPer, discPerFromAmount(*m_lines, r, t, m_calc.amtFormat));
    }
    CalcAmounts();
}

void frmOlvoSales::openRateFixer()
{
    const int r = currentRow();
    if (r < 1) return;
    txtPtr->setText(m_lines->cell(r, ColPtr));
    txtSrate->setText(m_lines->cell(r, ColRate));
    const QString p = profitPercent(txtPtr->text(), txtSrate->text());
    // When no profit percentage can be given, the box keeps its earlier text.
    if (!p.isEmpty()) txtprofitper->setText(p);
    // A failed lookup leaves this box unchanged and the panel still opens.
    try {
        txtIProfitPer->setText(db::toText(companyDb().scalar(
            "SELECT SRatePercentage FROM tblItemMaster WHERE ItemID = ?", {m_lines->itemId(r)})));
    } catch (...) {}
    fraRateFixer->adjustSize();
    // The panel sits 20 pixels inside the grid's top right corner, converted to the form's
    // coordinates. adjustSize comes first because its width enters the sum: a 900 pixel grid and a
    // 300 pixel panel give 580 from the grid's left edge.
    fraRateFixer->move(msg->mapTo(this, QPoint(msg->width() - fraRateFixer->width() - 20, 20)));
    fraRateFixer->show();
    fraRateFixer->raise();
    txtPtr->setFocus();
}

void frmOlvoSales::closeRateFixer(bool ok)
{
    const int r = currentRow();
    fraRateFixer->hide();
    if (ok && r >= 1) {
        m_lines->setCell(r, ColPtr, txtPtr->text());
        // The panel is opened from the PTR cell, whose floating editor still shows the old figure,
        // so it is given the new one along with the cell.
        txtfloat->setText(txtPtr->text());
        m_lines->setCell(r, ColRate, txtSrate->text());
    }
    if (txtfloat->isEnabled() && txtfloat->isVisible()) txtfloat->setFocus();
}

void frmOlvoSales::showPreviousRates()
{
    const int r = currentRow();
    try {
        const auto rates = previousRates(m_lines->itemId(r), m_partyId);
        // With no earlier rates the panel is hidden, or it would go on showing those of another
        // line.
        if (rates.isEmpty()) {
            fraItemRates->hide();
            return;
        }
        const QStringList heads{"InvNo", "InvDate", "Batch", "Expiry", "Rate", "Ptr", "MRP", "Qty", "Free"};
        msgMargin->clear();
        msgMargin->setColumnCount(heads.size() + 1);
        // Row 0 holds the headings and one blank row is left at the end, so three rates make five
        // rows. Column 0 is a narrow margin, which is why the cells are written at c + 1.
        msgMargin->setRowCount(int(rates.size()) + 2);
        for (int c = 0; c < heads.size(); ++c) msgMargin->setItem(0, c + 1, new QTableWidgetItem(heads[c]));
        int row = 1;
        for (const auto& p : rates) {
            const QStringList v{p.invNo, gridDate(p.invDate), p.batch, gridDate(p.expiry), plainNumber(p.rate),
                                plainNumber(p.ptr), plainNumber(p.mrp), plainNumber(p.qty), plainNumber(p.free)};
            for (int c = 0; c < v.size(); ++c) msgMargin->setItem(row, c + 1, new QTableWidgetItem(v[c]));
            ++row;
        }
        msgMargin->setColumnWidth(0, 8);
        // The panel goes 200 twips below the grid, but is moved up when its lower edge would
        // otherwise fall outside the form.
        const QPoint gridBottom = msg->mapTo(this, QPoint(0, msg->height()));
        fraItemRates->move(width() - fraItemRates->width() - ui::pxFromTwips(100),
                           std::min(gridBottom.y() + ui::pxFromTwips(200), height() - fraItemRates->height()));
        fraItemRates->show();
        fraItemRates->raise();
    } catch (const db::DbError& e) {
        ui::warn(e.text());
    }
}

void frmOlvoSales::onPriceListChosen(int index)
{
    if (m_priceListIndex == 0) m_priceListIndex = -1;
    if (index == m_priceListIndex) return;
    m_priceListIndex = index;
}

void frmOlvoSales::onDiscPerEdited()
{
    // The amount is written before CalcAmounts, which then works with the new discount.
    txtDiscountAmt->setText(percentOf(txtAmount->text(), txtDiscPer->text(), m_calc.amtFormat));
    CalcAmounts();
}

void frmOlvoSales::onCashDiscPerEdited()
{
    // On a new bill the amount goes on following the percentage as lines
    // come; on a stored bill it is worked out once.
    m_cashDiscFollows = !mblnEditMode;
    // The base here is the net amount, not the gross amount used for the other discount, and it is
    // read as it stood before the recalculation below.
    txtCashDisc->setText(percentOf(txtNetAmt->text(), txtCashDiscPer->text(), m_calc.amtFormat));
    CalcAmounts();
}

namespace {
// Where a line keeps the price its user agreed to bill above the MRP.
constexpr int AgreedAboveMrpRole = Qt::UserRole + 20;

// Every tax of a line: GST, cess and flood cess.
document::TaxRates lineRates(const LineTable& t, int r)
{
    return document::TaxRates{t.value(r, ColCgstPer), t.value(r, ColSgstPer), t.value(r, ColIgstPer),
                              t.value(r, ColCessPer), t.value(r, ColFcPer)};
}
} // namespace

// The price of one unit with every tax against the MRP printed on the pack.
double frmOlvoSales::priceWithTax(int r) const
{
    return document::priceWithTax(m_lines->value(r, ColSRateExcl), lineRates(*m_lines, r));
}

bool frmOlvoSales::aboveMrp(int r) const
{
    // The heading row, rows outside the grid and rows without an item never count as above the
    // MRP. For the others the test rests on the stored taxable amount, so CalcAmounts must have
    // run since the line last changed.
    if (r < 1 || r >= msg->rowCount() || m_lines->itemId(r) <= 0) return false;
    return document::aboveMrp(m_lines->value(r, ColTaxable), m_lines->value(r, ColQty), m_lines->value(r, ColMrp),
                              lineRates(*m_lines, r), document::decimalsOf(m_calc.amtFormat));
}

// The line's item, batch, rate and MRP: an answer holds while these stay.
static QString aboveMrpKey(const LineTable& t, int r)
{
    // Item 17, batch B12, rate 95 and MRP 90 give "17|B12|95|90". Quantity and discount are left
    // out, so changing them does not bring the question back once it was answered Yes.
    return QString::number(t.itemId(r)) + '|' + t.cell(r, ColBatch) + '|' + QString::number(t.value(r, ColRate))
           + '|' + QString::number(t.value(r, ColMrp));
}

// True means the line may stand as it is. False follows a No even when billAtMrp has already
// lowered the rate, so a caller has to test aboveMrp again to tell the two apart.
bool frmOlvoSales::confirmAboveMrp(int r)
{
    if (!aboveMrp(r)) return true;
    // The answer is kept as hidden data on the serial number cell, which needs an item to hold it;
    // the table owns the one created here.
    QTableWidgetItem* slot = msg->item(r, ColSlNo);
    if (!slot) {
        slot = new QTableWidgetItem;
        msg->setItem(r, ColSlNo, slot);
    }
    const QString key = aboveMrpKey(*m_lines, r);
    // Asked once per line: the same rate of the same batch is not asked again.
    if (slot->data(AgreedAboveMrpRole).toString() == key) return true;
    const double mrp = m_lines->value(r, ColMrp);
    const QString amt = m_calc.amtFormat;
    const bool rateEditable = m_ctl->isEditable(ColRate);
    ui::PromptRequest q;
    q.text = "The rate of " + m_lines->cell(r, ColItemName) + " (" + Numbers::Format(priceWithTax(r), amt)
             + " with tax) is above its MRP " + Numbers::Format(mrp, amt) + ". Do you want to bill it at this rate?";
    if (!rateEditable) q.text += " No bills it at its MRP.";
    q.buttons = ui::YesNo;
    q.icon = ui::Icon::Question;
    q.defaultButton = ui::No;
    if (ui::prompter().ask(q) == ui::Yes) {
        // Only a Yes is remembered. After a No, a line still above its MRP is asked about again.
        slot->setData(AgreedAboveMrpRole, key);
        return true;
    }
    if (!rateEditable) billAtMrp(r);
    return false;
}

void frmOlvoSales::billAtMrp(int r)
{
    // The rate at which the line with every tax comes to the MRP (to the
    // paisa below where the rounding of the taxes allows no more).
    const double mrp = m_lines->value(r, ColMrp);
    const bool inclusive = m_lines->cell(r, ColRateIncl).compare("YES", Qt::CaseInsensitive) == 0;
    document::LineTaxInput in;
    in.qty = m_lines->value(r, ColQty);
    in.free = m_lines->value(r, ColFree);
    in.rates = lineRates(*m_lines, r);
    in.taxOnFree = m_calc.taxOnFree;
    in.decimals = document::decimalsOf(m_calc.amtFormat);
    // A tax-inclusive rate is compared with the MRP directly, so it starts there; otherwise the
    // rate before tax has to be worked back from the MRP.
    double rate = inclusive ? mrp : document::rateForPrice(mrp, in);
    // Rounding can leave the line just above the MRP, so up to five rates are tried, each 0.01
    // lower: from 89.29 down to 89.25 at most. Every try writes the rate and recalculates first,
    // because aboveMrp reads the resulting taxable amount. The loop may end without success, which
    // the caller checks for.
    for (int tries = 0; tries < 5; ++tries) {
        m_lines->setCell(r, ColRate, Numbers::Format(rate, m_calc.amtFormat));
        CalcAmounts();
        if (!aboveMrp(r)) break;
        rate -= 0.01;
    }
}

// The amounts are those of the lines as they stand (the save's check has just
// worked them out).
bool frmOlvoSales::confirmLinesWithinMrp(bool* rebilled)
{
    // Stops at the first line that is refused, so later lines are not asked about until the next
    // call.
    for (int r = 1; r < msg->rowCount(); ++r) {
        if (confirmAboveMrp(r)) continue;
        // No, where the rate cannot be typed: the line is billed at its MRP
        // and the save goes on with it.
        if (!m_ctl->isEditable(ColRate) && !aboveMrp(r)) {
            // Tells the caller that amounts have changed. The flag is set but never cleared here,
            // so it must start as false; a null pointer is accepted.
            if (rebilled) *rebilled = true;
            continue;
        }
        msg->setFocus();
        // The cursor goes to a cell the user can change: the rate where it can be typed, otherwise
        // the quantity.
        m_ctl->goTo(r, m_ctl->isEditable(ColRate) ? ColRate : ColQty);
        return false;
    }
    return true;
}

} // namespace sales
