/*
 * Lets the user pick a voucher kind in a tree, set criteria and list the matching vouchers in a
 * grid, from which one can be opened or the list exported. The chosen tree node sets m_kind, which
 * the search, the export, the rights check, the party picker and the opening of a voucher all
 * read. A search gathers the controls into a SearchCriteria, has buildSearch turn that into SQL
 * and fills the grid's model from the result. Each criterion box governs its value boxes through
 * criterionChosen. The party arrives from a separate ledger window through a shared selection,
 * taken when the party box regains the focus.
 */
#include "vouchers/BrowserModel.h"
#include "vouchers/frmSearch.h"

#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"
#include "masters/parties/LedgerSelection.h"
#include "masters/parties/frmLedgerSubWindow.h"
#include "vouchers/BrowserCommands.h"
#include "vouchers/BrowserLists.h"
#include "vouchers/DocumentSearch.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vouchers {

namespace {

db::Database companyDb() { return gLogin().gAdoConnection; }
// Falls back to today's date when the login holds no valid working date, so the date boxes are
// given a valid date either way.
QDate workingDate() { return gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate(); }

// Tells the ledger picker whether the kind deals with customers. The match is exact, spaces and
// case included: "Sales Return" is found, "SalesReturn" is not.
bool customerKind(const QString& kind)
{
    static const QStringList k = {"Sales",        "PettySales",    "SalesCash", "SalesCredit", "Quotation",
                                  "SalesOrder",   "Sales Return",  "Receipt",   "Credit Note", "Delivery Note"};
    return k.contains(kind);
}

} // namespace

// The order matters. The title comes before chooseKind because onNodeClicked builds its registry
// path from it, and buildForm comes first because choosing a node already touches the tax boxes.
frmSearch::frmSearch(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmSearch");
    // close() also destroys the window, so a pointer kept elsewhere does not outlive it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Nok Search");
    buildForm();
    dtpFrom->setDate(workingDate());
    dtpTo->setDate(workingDate());
    chooseKind("Sales");
    cmdClear_Click();
}

void frmSearch::buildForm()
{
    auto* top = new QHBoxLayout(this);
    treVchType = ui::named(new QTreeWidget, "treVchType");
    treVchType->setHeaderHidden(true);
    treVchType->setFixedWidth(170);
    auto* root = new QTreeWidgetItem(treVchType, {"Transactions"});
    QFont bold = root->font(0);
    bold.setBold(true);
    root->setFont(0, bold);
    root->setData(0, Qt::UserRole, "Transactions");
    for (const QString& k : searchKinds()) {
        auto* n = new QTreeWidgetItem(root, {k});
        // The kind is kept as item data as well as text; onNodeClicked reads the data, while
        // chooseKind matches on the text.
        n->setData(0, Qt::UserRole, k);
    }
    treVchType->expandAll();
    // Both signals are needed: a click on the node that is already current raises no
    // currentItemChanged, and moving with the arrow keys raises no itemClicked. A click on another
    // node therefore runs onNodeClicked twice with the same result.
    connect(treVchType, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) { onNodeClicked(i); });
    connect(treVchType, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* i) {
        if (i) onNodeClicked(i);
    });
    top->addWidget(treVchType);

    auto* right = new QVBoxLayout;
    fraCriteria = ui::named(new QGroupBox("Search Criteria"), "fraCriteria");
    auto* g = new QGridLayout(fraCriteria);
    // Number, date and amount take the full operator list because they have a from and a to box;
    // party, MOP and tax have a single value box and take the short one.
    const QStringList full = searchOpTexts(true), small = searchOpTexts(false);
    cboVchNoCriteria = ui::combo("cboVchNoCriteria", full);
    cboDateCriteria = ui::combo("cboDateCriteria", full);
    cboAmtCriteria = ui::combo("cboAmtCriteria", full);
    cboPartyCriteria = ui::combo("cboPartyCriteria", small);
    cboMOPCriteria = ui::combo("cboMOPCriteria", small);
    cboTaxCriteria = ui::combo("cboTaxCriteria", small);
    cboMOP = ui::combo("cboMOP", {"Cash", "Credit"});
    cboTaxMode = ui::combo("cboTaxMode", {"VAT", "CST", "UNREGISTERED"});
    txtFromVchNo = ui::named(new QLineEdit, "txtFromVchNo");
    txtToVchNo = ui::named(new QLineEdit, "txtToVchNo");
    txtFromAmt = ui::named(new QLineEdit, "txtFromAmt");
    txtToAmt = ui::named(new QLineEdit, "txtToAmt");
    for (QLineEdit* t : {txtFromVchNo, txtToVchNo, txtFromAmt, txtToAmt}) t->setMaxLength(15);
    txtParty = ui::named(new QLineEdit, "txtParty");
    dtpFrom = ui::dateBox("dtpFrom");
    dtpTo = ui::dateBox("dtpTo");
    dtpFrom->setDisplayFormat("dd/MMM/yy");
    dtpTo->setDisplayFormat("dd/MMM/yy");
    mdlControlManager::SetKeyFilter(txtToVchNo, mdlControlManager::KeyFilter::Numeric);
    mdlControlManager::SetKeyFilter(txtFromAmt, mdlControlManager::KeyFilter::Numeric);

    // r is the grid row, and the last widget placed in a row moves it on with r++. Number, date
    // and amount take rows 0 to 2, party row 3 across both value columns, MOP row 4 and tax row 5.
    int r = 0;
    ui::addPair(g, r, 0, "&Vch. No.:", cboVchNoCriteria);
    g->addWidget(txtFromVchNo, r, 2);
    g->addWidget(txtToVchNo, r++, 3);
    ui::addPair(g, r, 0, "&Date:", cboDateCriteria);
    g->addWidget(dtpFrom, r, 2);
    g->addWidget(dtpTo, r++, 3);
    ui::addPair(g, r, 0, "&Total Amt.:", cboAmtCriteria);
    g->addWidget(txtFromAmt, r, 2);
    g->addWidget(txtToAmt, r++, 3);
    ui::addPair(g, r, 0, "Part&y:", cboPartyCriteria);
    g->addWidget(txtParty, r++, 2, 1, 2);
    ui::addPair(g, r, 0, "MO&P:", cboMOPCriteria);
    g->addWidget(cboMOP, r++, 2);
    ui::addPair(g, r, 0, "T&ax Mode:", cboTaxCriteria);
    g->addWidget(cboTaxMode, r++, 2);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);
    // Connected after the boxes are filled, so filling them does not call criterionChosen. The
    // signal comes only when the index changes, which is why other methods also call
    // criterionChosen directly.
    for (QComboBox* c : {cboVchNoCriteria, cboDateCriteria, cboAmtCriteria, cboPartyCriteria, cboMOPCriteria,
                         cboTaxCriteria})
        connect(c, &QComboBox::currentIndexChanged, this, [this, c] { criterionChosen(c); });

    auto* buttons = new QHBoxLayout;
    cmdExcel = ui::named(new QPushButton("Excel"), "cmdExcel");
    cmdFind = ui::named(new QPushButton("&Find [F6]"), "cmdFind");
    cmdClear = ui::named(new QPushButton("Clear"), "cmdClear");
    cmdClose = ui::named(new QPushButton("Close"), "cmdClose");
    buttons->addStretch(1);
    for (QPushButton* b : {cmdExcel, cmdFind, cmdClear, cmdClose}) buttons->addWidget(b);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    lsvMain = ui::named(new QTableView, "lsvMain");
    m_model = new BrowserModel(this);
    lsvMain->setModel(m_model);
    lsvMain->setSelectionBehavior(QAbstractItemView::SelectRows);
    lsvMain->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lsvMain->verticalHeader()->hide();
    // Row height follows the font: a font 16 pixels high gives rows of 22.
    lsvMain->verticalHeader()->setDefaultSectionSize(lsvMain->fontMetrics().height() + 6);
    lsvMain->setAlternatingRowColors(true);
    connect(lsvMain, &QTableView::doubleClicked, this, [this] { openSelected(); });

    right->addWidget(fraCriteria);
    right->addLayout(buttons);
    right->addWidget(lsvMain, 1);
    top->addLayout(right, 1);

    mdlControlManager::SetFormStyle(this);
    // After the common style: these filters see their keys first.
    txtParty->installEventFilter(this);
    lsvMain->installEventFilter(this);
    resize(900, 560);
}

// Switches a value control and resets it where its type needs it. An enabled combo goes to its
// first entry, even if it was enabled before, and a disabled one to no entry, so its text reads
// empty. A disabled line edit loses its text; a date box keeps its date either way.
void frmSearch::EnableCriteria(QWidget* control, bool enable)
{
    if (!control) return;
    control->setEnabled(enable);
    if (auto* c = qobject_cast<QComboBox*>(control)) {
        if (enable && c->count() > 0) c->setCurrentIndex(0);
        if (!enable) c->setCurrentIndex(-1);
    } else if (auto* t = qobject_cast<QLineEdit*>(control)) {
        if (!enable) t->clear();
    }
}

// Sets the value boxes to suit the operator now shown. The to box is open only for Between, the
// from box for any operator other than None. Going from Between to another operator thus clears
// and locks the to box, while the from box keeps what was typed.
void frmSearch::criterionChosen(QComboBox* criteria)
{
    const SearchOp op = searchOpOf(criteria->currentText());
    const auto pair = [&](QWidget* from, QWidget* to) {
        EnableCriteria(to, op == SearchOp::Between);
        EnableCriteria(from, op != SearchOp::None && criteria->currentIndex() >= 0);
    };
    if (criteria == cboVchNoCriteria) pair(txtFromVchNo, txtToVchNo);
    else if (criteria == cboDateCriteria) pair(dtpFrom, dtpTo);
    else if (criteria == cboAmtCriteria) pair(txtFromAmt, txtToAmt);
    else if (criteria == cboPartyCriteria) EnableCriteria(txtParty, op != SearchOp::None && criteria->currentIndex() >= 0);
    else if (criteria == cboMOPCriteria) EnableCriteria(cboMOP, op != SearchOp::None && criteria->currentIndex() >= 0);
    else if (criteria == cboTaxCriteria) EnableCriteria(cboTaxMode, op != SearchOp::None && criteria->currentIndex() >= 0);
}

// Selects the node whose text equals the kind. An unknown kind leaves the root, which
// onNodeClicked then turns into its first child.
void frmSearch::chooseKind(const QString& kind)
{
    QTreeWidgetItem* root = treVchType->topLevelItem(0);
    QTreeWidgetItem* node = root;
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->text(0) == kind) node = root->child(i);
    treVchType->setCurrentItem(node);
    // Called directly as well, since setCurrentItem raises no signal when the node is already
    // current.
    onNodeClicked(node);
}

void frmSearch::onNodeClicked(QTreeWidgetItem* item)
{
    if (!item) return;
    if (!item->parent()) {   // the root acts as "Sales"
        QTreeWidgetItem* sales = item->child(0);
        // This re-enters onNodeClicked through currentItemChanged, now with the child; the outer
        // call then carries on with that same child.
        if (sales && treVchType->currentItem() != sales) treVchType->setCurrentItem(sales);
        item = sales;
        if (!item) return;
    }
    m_kind = item->data(0, Qt::UserRole).toString();
    QFont f = item->font(0);
    // Bold marks the chosen kind, so the font is set on every sibling and the earlier choice loses
    // it.
    for (int i = 0; i < item->parent()->childCount(); ++i) {
        QFont cf = item->parent()->child(i)->font(0);
        cf.setBold(item->parent()->child(i) == item);
        item->parent()->child(i)->setFont(0, cf);
    }
    ui::Registry::set(gLogin().gApp, "WindowSettings\\" + windowTitle(), "DefaultNode", m_kind);
    // With 0 the tax boxes are locked, with 1 they are opened; any other value leaves them as they
    // stand.
    const int tax = taxCriteriaOf(m_kind);
    if (tax == 0) {
        cboTaxCriteria->setCurrentIndex(0);
        cboTaxCriteria->setEnabled(false);
        // Must follow the index change above, because that can run criterionChosen, which may
        // enable this box again.
        cboTaxMode->setEnabled(false);
    } else if (tax == 1) {
        cboTaxCriteria->setEnabled(true);
        // The index may not have changed, so no signal can be relied on to bring the mode box into
        // line with the operator.
        criterionChosen(cboTaxCriteria);
    }
}

// Puts the criteria back to their first operators and working dates and empties the grid; the
// chosen kind stays.
void frmSearch::cmdClear_Click()
{
    for (QComboBox* c : {cboVchNoCriteria, cboDateCriteria, cboAmtCriteria, cboPartyCriteria, cboMOPCriteria,
                         cboTaxCriteria}) {
        // Signals are held back so that criterionChosen runs exactly once per box, by the call
        // below, whether or not the index really changes.
        const QSignalBlocker b(c);
        c->setCurrentIndex(0);
        criterionChosen(c);
    }
    for (QLineEdit* t : {txtFromVchNo, txtToVchNo, txtFromAmt, txtToAmt}) t->clear();
    dtpFrom->setDate(workingDate());
    dtpTo->setDate(workingDate());
    txtParty->clear();
    // The id goes together with the name, or the next search would still pass the old party.
    m_partyId = 0;
    m_model->clearAll();
}

void frmSearch::setParty(qint64 ledgerId, const QString& name)
{
    m_partyId = ledgerId;
    txtParty->setText(name);
    txtParty->setProperty("tag", ledgerId);
}

// Copies the controls as they stand, with numbers and amounts as plain text. The operators tell
// which values count, so the dates are filled in whatever the date operator is. The party is
// passed by ledger id, not by name.
SearchCriteria frmSearch::criteria() const
{
    SearchCriteria c;
    c.kind = m_kind;
    c.numberOp = searchOpOf(cboVchNoCriteria->currentText());
    c.numberFrom = txtFromVchNo->text();
    c.numberTo = txtToVchNo->text();
    c.dateOp = searchOpOf(cboDateCriteria->currentText());
    c.dateFrom = dtpFrom->date();
    c.dateTo = dtpTo->date();
    c.amountOp = searchOpOf(cboAmtCriteria->currentText());
    c.amountFrom = txtFromAmt->text();
    c.amountTo = txtToAmt->text();
    // For a kind with its tax box locked, the tax fields keep the defaults of SearchCriteria.
    if (cboTaxCriteria->isEnabled()) {
        c.taxOp = searchOpOf(cboTaxCriteria->currentText());
        c.taxMode = cboTaxMode->currentText();
    }
    c.partyOp = searchOpOf(cboPartyCriteria->currentText());
    c.partyId = m_partyId;
    c.mopOp = searchOpOf(cboMOPCriteria->currentText());
    c.mop = cboMOP->currentText();
    return c;
}

void frmSearch::cmdFind_Click()
{
    // The old rows go first, so a search that yields no query or no possible match leaves an empty
    // grid rather than the previous result.
    m_model->removeRows(0, m_model->rowCount());
    try {
        const db::Database db = companyDb();
        const auto q = buildSearch(db, criteria());
        if (!q || q->nothing) return;
        BrowserList l;
        l.sql = q->sql;
        l.params = q->params;
        l.keyColumns = q->keyColumns;
        // Painting is held off while the rows go in. Both the normal path and the catch block must
        // turn it on again, or the grid would stay frozen.
        lsvMain->setUpdatesEnabled(false);
        fillBrowserModel(db, l, m_model);
        lsvMain->setUpdatesEnabled(true);
        if (m_model->rowCount() > 0) lsvMain->selectRow(0);
    } catch (const db::DbError& e) {
        lsvMain->setUpdatesEnabled(true);
        // Drops rows added before the error, so a partial result is not taken for a full one.
        m_model->removeRows(0, m_model->rowCount());
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Critical);
    }
}

QString frmSearch::cmdExcel_Click()
{
    return mdlControlManager::ExportListViewToExcel(lsvMain, m_kind, dtpFrom->date(), dtpTo->date());
}

// Opens the voucher of the current row, or of the first row when none is current. Returns null
// when the right is refused, no row gives an id or editRequest has no window for the kind.
QWidget* frmSearch::openSelected()
{
    const QModelIndex i = lsvMain->currentIndex();
    const int row = i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
    // The key sits in the user data of column 0, so the row counts and not the cell that was
    // clicked. An empty grid gives row -1 and id 0.
    const qint64 id = row >= 0 ? idOfKey(m_model->index(row, 0).data(Qt::UserRole).toString()) : 0;
    if (!mdlControlManager::CheckPermission(2, rightsNode(m_kind))) {
        lsvMain->setFocus();
        return nullptr;
    }
    if (id == 0) return nullptr;
    QString cls;
    shell::WindowRequest req;
    if (!BrowserCommands::editRequest(m_kind, id, &cls, &req)) return nullptr;
    req.key = "NokSearch";
    if (cls == "frmOlvoSales") req.caption = storedSearchKind(m_kind);
    return browserHost().open(cls, req, true);
}

void frmSearch::openPartyPicker()
{
    masters::frmLedgerSubWindow::instance()->popup("Search", txtParty, customerKind(m_kind));
}

// Handles the party box and the grid before they see their own events. Returning true swallows the
// key; anything else goes on to the normal handling.
bool frmSearch::eventFilter(QObject* o, QEvent* e)
{
    if (o == txtParty && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool enter = (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & Qt::ShiftModifier);
        const bool letter = k->key() >= Qt::Key_A && k->key() <= Qt::Key_Z && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A letter, "{" or Enter in an empty box opens the picker, and the key itself is not
        // typed. Enter with text present passes through, as do Shift+Enter and letters held with
        // Ctrl or Alt, so shortcuts such as Ctrl+C still work.
        if (k->text() == "{" || letter || (enter && txtParty->text().trimmed().isEmpty())) {
            openPartyPicker();
            return true;
        }
    }
    if (o == txtParty && e->type() == QEvent::FocusIn) {
        LedgerSelection& sel = gLedgerSelection();
        if (!sel.isEmpty()) {
            setParty(sel.ledgerId(), sel["LedgerName"]);
            // Cleared once taken, so that a later return of the focus does not set the same party
            // again.
            sel.clear();
        }
    }
    if (o == lsvMain && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            openSelected();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Receives only keys that the focused child did not accept, so Escape and F6 work from any control
// that leaves them alone.
void frmSearch::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    if (e->key() == Qt::Key_F6) {
        cmdFind_Click();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace vouchers
