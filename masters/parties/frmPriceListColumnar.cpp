/*
 * Shows items as rows and price lists as columns, and saves the typed rates or percentages
 * together. showItems() builds the columns, headings and rows; a single floating box, txtfloat,
 * then serves as the editor of the list columns, placed by m_ctl. Keys typed in it pass through
 * eventFilter() to NavigateCtrl() for moves or to checkLimit(), which writes the text to the cell.
 * The grid itself holds the ids that save() needs: item id and stamp as data of column 0, list id
 * as data of the column heading. Rows must therefore come from showItems() for save() to know what
 * they belong to.
 */
#include "masters/parties/frmPriceListColumnar.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/GridEditController.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Twips.h"
#include "masters/parties/PartyForms.h"
#include "masters/parties/PartyWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace masters {
namespace {
// Columns 0 to 6 are the fixed ones (number, code, name and four prices); the price lists start at
// 7. The headings and the row texts in showItems() must both keep to this count.
constexpr int kFirstList = 7;
// The colour number has red in its lowest byte and blue in the third: 255 gives pure red, 0xFF0000
// pure blue.
QColor colourOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
} // namespace

frmPriceListColumnar::frmPriceListColumnar(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmPriceListColumnar");
    setWindowTitle("Price Updater");
    cboCriteria = new QComboBox(this);
    cboCriteria->setObjectName("cboCriteria");
    cboCriteria->addItems({"<ALL>", "Category", "Manufacturer", "Type"});
    cboSelect = new QComboBox(this);
    cboSelect->setObjectName("cboSelect");
    cmdShowItems = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), "Show &Items", this);
    cmdShowItems->setObjectName("cmdShowItems");
    msg = new QTableWidget(1, kFirstList, this);
    msg->setObjectName("msg");
    msg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msg->verticalHeader()->hide();
    msg->setWordWrap(true);
    msg->horizontalHeader()->setMinimumHeight(ui::pxFromTwips(700));
    // A child of the viewport, not of the window, so it shares the coordinates of the cells it
    // covers and is clipped at the grid's edge.
    txtfloat = new QLineEdit(msg->viewport());
    txtfloat->setObjectName("txtfloat");
    txtfloat->hide();
    // Starts without editors; showItems() hands them over once the number of list columns is
    // known.
    m_ctl = new ui::GridEditController(msg, {});
    m_ctl->setAutoKeys(false);
    // textEdited comes from editing and not from setText(), so filling the box from a cell does
    // not set off the limit check. Deleting and pasting reach the check this way.
    connect(txtfloat, &QLineEdit::textEdited, this, [this] { checkLimit(); });

    cmdSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), "&Save", this);
    cmdSave->setObjectName("cmdSave");
    auto* close = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close", this);
    close->setObjectName("CmdClose");
    auto* excel = new QPushButton(style()->standardIcon(QStyle::SP_FileIcon), "&Excel", this);
    excel->setObjectName("cmdExcel");
    auto* lists = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), "&PriceList", this);
    lists->setObjectName("cmdPriceList");

    auto* criteria = new QGroupBox("Item Listing Criteria", this);
    auto* cl = new QHBoxLayout(criteria);
    cl->addWidget(cboCriteria);
    cl->addWidget(cboSelect, 1);
    cl->addWidget(cmdShowItems);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lists);
    buttons->addWidget(excel);
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(close);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(criteria);
    lay->addWidget(msg, 1);
    lay->addLayout(buttons);

    connect(cboCriteria, &QComboBox::currentIndexChanged, this, [this] { criterionChanged(); });
    connect(cmdShowItems, &QPushButton::clicked, this, [this] { showItems(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { save(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(excel, &QPushButton::clicked, this,
            [this] { mdlControlManager::ExportGridToExcel(msg, gLogin().gCompanyName, "PRICE LIST"); });
    connect(lists, &QPushButton::clicked, this, [] {
        shell::WindowRequest req;
        req.key = "frmPriceList";
        openPartyWindow("frmPriceList", req);
    });
    mdlControlManager::SetFormStyle(this);
    txtfloat->installEventFilter(this);  // after the shared filter: this one sees keys first
    // The combo already stands on "<ALL>", so no change signal has come; this call disables
    // cboSelect to match.
    criterionChanged();
    if (QScreen* s = QGuiApplication::primaryScreen())
        resize(s->availableSize());
}

// Refills cboSelect for the criterion. Categories carry their id as item data, manufacturers are
// known by their text and types by their position (DEFAULT 0, LOCAL 1); showItems() picks its
// selector accordingly. With "<ALL>" the box stays empty and disabled.
void frmPriceListColumnar::criterionChanged()
{
    try {
        cboSelect->clear();
        const int c = cboCriteria->currentIndex();
        cboSelect->setEnabled(c > 0);
        if (c == 1) {
            for (const db::Row& r : companyDb().rows("SELECT CategoryID, Category FROM tblCategories ORDER BY Category"))
                cboSelect->addItem(db::toText(r["Category"]), db::toInt(r["CategoryID"]));
        } else if (c == 2) {
            for (const db::Row& r : companyDb().rows(
                     "SELECT DISTINCT Manufacturer FROM tblItemMaster WHERE Manufacturer IS NOT NULL ORDER BY Manufacturer"))
                cboSelect->addItem(db::toText(r["Manufacturer"]), 0);
        } else if (c == 3) {
            cboSelect->addItems({"DEFAULT", "LOCAL"});
        }
        if (cboSelect->count() > 0)
            cboSelect->setCurrentIndex(0);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
}

// Empties the grid for a new round; the record id is not used here. The list columns and their
// headings stay until the next showItems().
bool frmPriceListColumnar::LoadWindow(bool blnEditMode, qint64)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    mblnEditMode = blnEditMode;
    if (!mdlControlManager::CheckPermission(5, "PriceList"))
        return false;
    // The floating box leaves its cell before the rows under it are removed.
    m_ctl->leaveCell();
    msg->setRowCount(1);
    // setRowCount(1) keeps the first row's cells. Setting a null item deletes each one, and with
    // column 0 the item id and stamp stored on it.
    for (int c = 0; c < msg->columnCount(); ++c)
        msg->setItem(0, c, nullptr);
    txtfloat->clear();
    txtfloat->hide();
    if (cboSelect->isEnabled() && cboSelect->isVisible())
        cboSelect->setFocus();
    return true;
}

// Also returns false when the user cancels or the database reports an error.
bool frmPriceListColumnar::showItems()
{
    // One row is the blank row that is there without any items, so only a second row means that
    // items are listed.
    const bool hasItems = msg->rowCount() > 1;
    if (hasItems &&
        ui::msgBox("[YES] to append to the existing list, [NO] to clear Fill", ui::YesNoCancel, ui::Icon::Question) ==
            ui::Cancel)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    msg->setEnabled(false);
    // Enables the grid and restores the cursor on each way out, the early return and the error
    // path included.
    struct Restore {
        QTableWidget* g;
        ~Restore() { g->setEnabled(true); QApplication::restoreOverrideCursor(); }
    } restore{msg};
    try {
        const QVector<PriceListColumn> cols = updaterColumns(companyDb());
        if (cols.isEmpty()) {
            ui::msgBox("No pricelist created yet.Please try after creating a pricelist", ui::Ok, ui::Icon::Warning);
            return false;
        }
        m_ctl->leaveCell();
        // clear() removes cells and headings but keeps the grid's size, so the column count is set
        // next and the headings after it. With three price lists there are 10 columns, the lists
        // in 7 to 9.
        msg->clear();
        msg->setColumnCount(kFirstList + cols.size());
        QStringList heads{"No", "Item Code", "Item Name", "Item MRP", "Item Srate", "Item CRate", "Item PRate"};
        for (const PriceListColumn& c : cols)
            heads << priceColumnHeading(c);
        msg->setHorizontalHeaderLabels(heads);
        for (int i = 0; i < cols.size(); ++i) {
            QTableWidgetItem* h = msg->horizontalHeaderItem(kFirstList + i);
            // The list's id stays with its heading, and save() reads it from there; the heading
            // items exist only since the labels were set above.
            h->setData(Qt::UserRole, cols[i].plid);
            h->setBackground(colourOf(priceColumnColour(cols[i].percentage)));
        }
        msg->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        msg->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Stays null for "<ALL>"; otherwise a category id, a manufacturer's name or a type index.
        QVariant selector;
        if (cboCriteria->currentIndex() == 1)
            selector = cboSelect->currentData();
        else if (cboCriteria->currentIndex() == 2)
            selector = cboSelect->currentText();
        else if (cboCriteria->currentIndex() == 3)
            selector = cboSelect->currentIndex();
        const QVector<PriceUpdaterRow> rows = updaterRows(companyDb(), cols, cboCriteria->currentIndex(), selector);
        // One row more than there are items. The last row stays blank, and with no items found it
        // is the only one.
        msg->setRowCount(rows.size() + 1);
        const QString amt = gSettings().gAmtFormat;
        for (int r = 0; r < rows.size(); ++r) {
            const PriceUpdaterRow& x = rows[r];
            const QStringList fixed{QString::number(r + 1), x.itemCode, x.itemName, Numbers::Format(x.mrp, amt),
                                    Numbers::Format(x.srate, amt), Numbers::Format(x.crate, amt),
                                    Numbers::Format(x.prate, amt)};
            for (int c = 0; c < kFirstList; ++c)
                msg->setItem(r, c, new QTableWidgetItem(fixed[c]));
            // Id and stamp as loaded ride on the number cell, so save() can pass each row's own
            // stamp along with its values.
            msg->item(r, 0)->setData(Qt::UserRole, x.itemId);
            msg->item(r, 0)->setData(Qt::UserRole + 1, x.stamp);
            for (int c = 0; c < cols.size(); ++c)
                msg->setItem(r, kFirstList + c, new QTableWidgetItem(x.cells[c]));
        }
        ui::setColumnTwips(msg, 0, 500);
        ui::setColumnTwips(msg, 1, 1700);
        ui::setColumnTwips(msg, 3, 700);
        ui::setColumnTwips(msg, 4, 900);
        ui::setColumnTwips(msg, 5, 900);
        ui::setColumnTwips(msg, 6, 700);
        // Shares the grid's width, less 700 twips, among the columns after the first, with 900 as
        // the least. A width of 12700 and 9 columns gives 12000 / 8 = 1500 each; with 21 columns
        // the share would be 600, so 900 is used and the grid scrolls.
        const double w = (ui::twipsFromPx(msg->viewport()->width()) - 700) / qMax(1, msg->columnCount() - 1);
        for (int c = kFirstList; c < msg->columnCount(); ++c)
            ui::setColumnTwips(msg, c, qMax(900.0, w));
        // The same box stands in for each list column; the seven fixed columns get no editor.
        QVector<QWidget*> editors(msg->columnCount(), nullptr);
        for (int c = kFirstList; c < msg->columnCount(); ++c)
            editors[c] = txtfloat;
        m_ctl->setEditors(editors);
        // The grid takes input again before its first list cell is entered:
        // the keys go to that cell's box, not to the button that filled it.
        msg->setEnabled(true);
        if (msg->rowCount() > 1) {
            m_ctl->goTo(0, kFirstList);
            if (txtfloat->isVisible())
                txtfloat->setFocus(Qt::OtherFocusReason);
        }
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
        return false;
    }
}

// Runs after each edit of the floating box and writes the result to the cell at once, so the grid
// is up to date while the box is still open.
void frmPriceListColumnar::checkLimit()
{
    const int c = msg->currentColumn();
    const QString head = msg->horizontalHeaderItem(c) ? msg->horizontalHeaderItem(c)->text() : QString();
    const double v = Numbers::Val(txtfloat->text());
    // The heading tells the column's kind. Under "-[%]" 99.99 stays and 100 empties the box; under
    // "-[Amt]" the first refused value is 1000000. There is no lower limit.
    if ((head.contains("-[%]") && v >= 100) || (head.contains("-[Amt]") && v >= 1000000))
        txtfloat->clear();
    m_ctl->commit();
}

// Returns true when the key was a move key, even if there was nowhere to go, so that the box does
// not handle it again.
bool frmPriceListColumnar::NavigateCtrl(int KeyCode, Qt::KeyboardModifiers Shift, QTableWidget* grid, bool blnRowAdd)
{
    const int row = grid->currentRow(), col = grid->currentColumn();
    const int lastRow = grid->rowCount() - 1, lastCol = grid->columnCount() - 1;
    bool used = false;
    if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        used = true;
        if (!(Shift & Qt::ShiftModifier)) {
            // With 9 columns, Enter in column 8 of row 2 goes to column 7 of row 3, skipping the
            // fixed columns; elsewhere it goes one to the right. In the last cell a row is added
            // only if blnRowAdd is set, which eventFilter() does not do.
            if (col == lastCol && row < lastRow)
                m_ctl->goTo(row + 1, kFirstList);
            else if (col < lastCol)
                m_ctl->goTo(row, col + 1);
            else if (blnRowAdd) {
                grid->insertRow(grid->rowCount());
                m_ctl->goTo(grid->rowCount() - 1, kFirstList);
            }
        } else if (col == kFirstList && row >= 1) {
            m_ctl->goTo(row - 1, lastCol);
        } else if (col > kFirstList) {
            m_ctl->goTo(row, col - 1);
        }
    } else if (KeyCode == Qt::Key_Down) {
        used = true;
        if (row < lastRow) {
            // Down copies the current value into the row below, replacing what was there: 12 in
            // row 4 is also 12 in row 5. The value is read before the cell is left and written
            // before the next one is entered, so the box opens on the copy.
            const QString value = m_ctl->text(row, col);
            m_ctl->leaveCell();
            m_ctl->setText(row + 1, col, value);
            m_ctl->goTo(row + 1, col);
        }
    }
    if (grid->currentRow() == lastRow && grid->currentColumn() == lastCol)
        cmdSave->setFocus();
    return used;
}

// Commits the open box first, so the value being typed is included. On failure the grid keeps its
// contents for another try.
bool frmPriceListColumnar::save()
{
    m_ctl->commit();
    QVector<qint64> plids;
    QVector<QString> heads;
    for (int c = kFirstList; c < msg->columnCount(); ++c) {
        QTableWidgetItem* h = msg->horizontalHeaderItem(c);
        QString text = h->text();
        // "-" separates the parts of a heading, so the one inside this name is taken out before
        // the headings are passed on. The shown heading changes with it.
        text.replace("MRP-AUTO", "MRPAUTO");
        h->setText(text);
        plids << h->data(Qt::UserRole).toLongLong();
        heads << text;
    }
    QVector<PriceUpdaterRow> rows;
    for (int r = 0; r < msg->rowCount(); ++r) {
        PriceUpdaterRow x;
        // The blank last row has no number cell; it is passed on with item id 0 and an empty
        // stamp.
        x.itemId = msg->item(r, 0) ? msg->item(r, 0)->data(Qt::UserRole).toLongLong() : 0;
        x.stamp = msg->item(r, 0) ? msg->item(r, 0)->data(Qt::UserRole + 1).toString() : QString();
        // Read back from the displayed text of columns 3 and 4, so these carry the rounding of
        // gAmtFormat.
        x.mrp = Numbers::Val(m_ctl->text(r, 3));
        x.srate = Numbers::Val(m_ctl->text(r, 4));
        for (int c = kFirstList; c < msg->columnCount(); ++c)
            x.cells << m_ctl->text(r, c);
        rows << x;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = savePriceUpdater(companyDb(), plids, heads, rows, mblnEditMode);
    QApplication::restoreOverrideCursor();
    if (!ok)
        return false;
    if (mblnEditMode)
        closeWindow(this);
    else
        LoadWindow(false, 0);
    return true;
}

// Handles key presses of the floating box: moves first, then printable characters. Other keys,
// such as Backspace, have no printable text and go on to the box itself.
bool frmPriceListColumnar::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtfloat && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (NavigateCtrl(k->key(), k->modifiers(), msg, false))
            return true;
        // Digits, one point and the minus sign.
        const QString t = k->text();
        if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar ch = t.at(0);
            // A second point is refused, while a minus is accepted at any position.
            const bool ok = ch.isDigit() || ch == '-' || (ch == '.' && !txtfloat->text().contains('.'));
            if (!ok)
                return true;
            // The character is inserted here and the event consumed; letting it through as well
            // would type it twice.
            txtfloat->insert(QString(ch));
            checkLimit();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmPriceListColumnar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F5)
        save();
    else if (e->key() == Qt::Key_F2)
        openPriceListEditWindow();
    else if (e->key() == Qt::Key_Escape)
        closeWindow(this);
    else
        QWidget::keyPressEvent(e);
}

} // namespace masters
