/*
 * Runs the accounts reports from one window: a tree on the left names the report, and the inputs
 * on the right are shown, filled and locked to suit it. Each tree item carries a key string; a
 * change of current item leads to nodeClicked, which sets up the inputs by that key, and Show
 * leads to cmdShow_Click, which branches on the same key. The chosen statement then fills the
 * ReportState of a frmAccDisplay window, except for the two DelayDays reports, which go to the
 * printed report. A key therefore has to be spelled alike in buildTree, nodeClicked and
 * cmdShow_Click.
 */
#include "reportwindow/frmAccountsReport.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/shell/WindowRegistry.h"
#include "core/ui/ControlHelper.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Prompt.h"
#include "masters/parties/PartyWindows.h"
#include "printing/report/DocumentPrints.h"
#include "reportwindow/AccountsBooks.h"
#include "reportwindow/DateOrder.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"
#include "reportwindow/frmAccDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace reportwindow {

namespace {

// Queries for fillCombo share one shape: column 0 is the number kept with the row, column 1 the
// text shown.
const char* const kGroup10 = "SELECT LID, LAliasName FROM tblLedger WHERE AccountGroupID = 10 ORDER BY LAliasName";
// Areas are plain text on the ledger with no number of their own, so a constant 0 fills the first
// column. DISTINCT then leaves one row per area name.
const char* const kAreas = "SELECT DISTINCT 0, Area FROM tblLedger WHERE AccountGroupID = 10 AND Area IS NOT NULL "
                           "AND Area <> '' ORDER BY Area";
const char* const kEmployees = "SELECT Empid, EmpCode FROM tblEmployeeMaster ORDER BY EmpCode";

// Copies the rows in list order, unticked ones included, each with its tick. A caller that wants
// just the ticked rows has to test selected itself.
std::vector<ListEntry> entries(const QListWidget* l)
{
    std::vector<ListEntry> out;
    for (int i = 0; i < l->count(); ++i)
        out.push_back({l->item(i)->text(), l->item(i)->checkState() == Qt::Checked});
    return out;
}

// An empty list counts as nothing ticked, so a report that needs a tick stops with its warning
// instead of running.
bool anyTicked(const QListWidget* l)
{
    for (int i = 0; i < l->count(); ++i)
        if (l->item(i)->checkState() == Qt::Checked) return true;
    return false;
}

} // namespace

frmAccountsReport::frmAccountsReport(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmAccountsReport");
    // Closing the window also deletes it, so a plain pointer to it must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Accounts Report");
    buildForm();
    mdlControlManager::SetFormStyle(this);
    // buildTree measures the tree's font and frame to fix its width, so it comes after the form
    // style; styled later, the captions could outgrow the measured width.
    buildTree();
    // Listens to the current item rather than to clicks, so moving with the arrow keys sets up the
    // inputs as well.
    connect(trvMain, &QTreeWidget::currentItemChanged, this, [this] { nodeClicked(); });
    connect(cmdShow, &QPushButton::clicked, this, &frmAccountsReport::cmdShow_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    // Until a report asks for them the inputs stay hidden.
    for (QWidget* w : {static_cast<QWidget*>(LBLvCHtYPE), static_cast<QWidget*>(cboVchType),
                       static_cast<QWidget*>(lblitem), static_cast<QWidget*>(txtItem)})
        w->setVisible(false);
    // The first item is a heading whose key matches no branch of nodeClicked, so the inputs hidden
    // just above stay hidden until a report is chosen. That is why the hiding comes first.
    trvMain->setCurrentItem(trvMain->topLevelItem(0));
    nodeClicked();
    // Wide enough for the tree beside whole captions and boxes.
    resize(qMax(width(), sizeHint().width() + 120), height());
    // The tree moves by arrows only: letters typed in it are the start of a
    // name and go into the name box when the report has one.
    trvMain->installEventFilter(this);
}

// Takes typed characters away from the tree, on press and on release alike, and lets other keys
// through, so arrows, Enter and Space still work there.
bool frmAccountsReport::eventFilter(QObject* o, QEvent* e)
{
    if (o == trvMain && (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A letter with Shift counts as typed; Ctrl+A does not, nor does an arrow key, which has
        // no text, nor Enter, whose text is not printable.
        const bool typed = !k->text().isEmpty() && k->text().at(0).isPrint() && !k->text().at(0).isSpace()
                           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typed) {
            // When the report has no name box the character is still swallowed below, which keeps
            // the tree's own search by letter from jumping to another report.
            if (cboVchType->isVisibleTo(this) && cboVchType->isEnabled()) {
                if (e->type() == QEvent::KeyPress) {
                    cboVchType->setFocus(Qt::OtherFocusReason);
                    // With the old name selected, the first letter typed replaces it instead of
                    // being added to it. Later letters go straight to the box, which has the focus
                    // by then.
                    if (cboVchType->lineEdit()) cboVchType->lineEdit()->selectAll();
                }
                // The box gets its own copy, since the original event is still being delivered to
                // the tree. sendEvent returns after the copy is handled, so a local object is
                // enough.
                QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
                QCoreApplication::sendEvent(cboVchType, &copy);
            }
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void frmAccountsReport::buildForm()
{
    using ui::named;
    trvMain = named(new QTreeWidget, "trvMain");
    trvMain->setHeaderHidden(true);
    cboVchType = ui::combo("cboVchType");
    // Editable so that a name can be typed to find it; NoInsert keeps Enter from adding the typed
    // text as a new row.
    cboVchType->setEditable(true);
    cboVchType->setInsertPolicy(QComboBox::NoInsert);
    ControlHelper::AttachCompletion(cboVchType);
    ControlHelper::RequireInList(cboVchType, "Select from the list");
    LBLvCHtYPE = named(new QLabel("VoucherType:"), "LBLvCHtYPE");
    txtItem = named(new QLineEdit, "txtItem");
    lblitem = named(new QLabel("Amount More Than:"), "lblitem");
    lstSelect = named(new QListWidget, "lstSelect");
    lstSelect->setFixedHeight(64);
    lblSeelectList = named(new QLabel("Ageing:"), "lblSeelectList");
    dtpFrom = ui::dateBox("dtpFrom");
    dtpTo = ui::dateBox("dtpTo");
    // Each date falls back to today when the login holds no valid one.
    dtpFrom->setDate(gLogin().gFyStartDate.isValid() ? gLogin().gFyStartDate : QDate::currentDate());
    dtpTo->setDate(gLogin().gAppDate.isValid() ? gLogin().gAppDate : QDate::currentDate());
    chkDosPrint = named(new QCheckBox("Summary/Detail"), "chkDosPrint");
    cmdShow = named(new QPushButton("&Show"), "cmdShow");
    cmdClose = named(new QPushButton("&Close"), "cmdClose");
    cmdClose->setProperty("causesValidation", false);
    auto* g = new QGridLayout;
    g->addWidget(LBLvCHtYPE, 0, 0);
    g->addWidget(cboVchType, 0, 1, 1, 3);
    g->addWidget(lblitem, 1, 0);
    g->addWidget(txtItem, 1, 1, 1, 3);
    g->addWidget(lblSeelectList, 2, 0);
    g->addWidget(lstSelect, 2, 1, 1, 3);
    g->addWidget(ui::caption("&From:", dtpFrom), 3, 0);
    g->addWidget(dtpFrom, 3, 1);
    g->addWidget(ui::caption("&To:", dtpTo), 3, 2);
    g->addWidget(dtpTo, 3, 3);
    g->addWidget(chkDosPrint, 4, 1, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdShow);
    buttons->addWidget(cmdClose);
    auto* right = new QVBoxLayout;
    right->addLayout(g);
    right->addStretch();
    right->addLayout(buttons);
    // Set on the window itself, this outer layout makes the window the parent of the widgets in
    // the nested layouts, so they are deleted with it.
    auto* top = new QHBoxLayout(this);
    top->addWidget(trvMain, 1);
    top->addLayout(right, 1);
    resize(640, 360);
}

void frmAccountsReport::buildTree()
{
    // Each child is a key and an optional caption; with an empty caption the key itself is shown.
    // AccountingVoucherReport, for one, appears as "Receipt Report SalesMan Wise". Captions can be
    // reworded freely, but a changed key must be changed in nodeClicked and cmdShow_Click too.
    const std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>> nodes = {
        {"Ledger Reports",
         {{"VoucherType Wise", ""}, {"Group - Ledger", ""}, {"Ledger", ""}, {"DebtorsList", ""},
          {"DebtorsListCashCredit", ""}, {"AccountingVoucherReport", "Receipt Report SalesMan Wise"}}},
        {"Analysis Reports", {{"MonthlySummary", ""}}},
        {"OutStanding Customer",
         {{"Customer Wise", ""}, {"Customer Wise DelayDays", ""}, {"Area wise DelayDays", ""},
          {"Customer Wise Ageing", ""}, {"Area Wise", ""}, {"SalesMan Wise", ""}}},
        {"OutStanding Supplier", {{"Supplier Wise", ""}}},
    };
    for (const auto& [root, children] : nodes) {
        auto* r = new QTreeWidgetItem(trvMain, {root});
        r->setData(0, Qt::UserRole, root);
        for (const auto& [key, text] : children) {
            auto* c = new QTreeWidgetItem(r, {text.isEmpty() ? key : text});
            c->setData(0, Qt::UserRole, key);
        }
        r->setExpanded(true);
    }
    // The tree keeps its width whatever inputs the chosen report shows beside it.
    int widest = 0;
    // A heading is indented one step and a report two. A report caption 150 pixels wide with steps
    // of 20 needs 150 + 40 = 190.
    for (QTreeWidgetItemIterator it(trvMain); *it; ++it)
        widest = qMax(widest, trvMain->fontMetrics().horizontalAdvance((*it)->text(0)) +
                                  ((*it)->parent() ? 2 : 1) * trvMain->indentation());
    // Room for a scroll bar is kept even while none shows. The 190 above, with a frame of 1 and a
    // scroll bar of 17, gives 190 + 24 + 2 + 17 = 233.
    trvMain->setFixedWidth(widest + 24 + 2 * trvMain->frameWidth() +
                           trvMain->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

// Gives an empty string when no item is current; that matches no report, so the callers do nothing
// for it.
QString frmAccountsReport::currentKey() const
{
    const QTreeWidgetItem* it = trvMain->currentItem();
    return it ? it->data(0, Qt::UserRole).toString() : QString();
}

// Finds the item by its key, not by the caption shown, and headings can be found too. An unknown
// key leaves the selection as it was.
void frmAccountsReport::selectNode(const QString& key)
{
    const auto found = trvMain->findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem* it : found)
        if (it->data(0, Qt::UserRole).toString() == key) {
            trvMain->setCurrentItem(it);
            // Choosing an item that is already current sends no signal, so the inputs are set up
            // again by a direct call.
            nodeClicked();
            return;
        }
}

// Rows without a text are skipped. After a database error the message is shown and the box keeps
// the rows it had got so far, so the caller goes on as usual.
void frmAccountsReport::fillCombo(const QString& sql, bool withAll, bool textOnly)
{
    cboVchType->clear();
    try {
        for (const db::Row& r : companyDb().rows(sql))
            if (!r[1].isNull()) cboVchType->addItem(db::toText(r[1]), textOnly ? 0 : db::toInt(r[0]));
    } catch (const db::DbError& e) {
        ui::info(e.text());
    }
    // "<ALL>" goes in last but at row 0 and with number 0, so in such a box an index above 0 means
    // one particular entry. cmdShow_Click relies on this for the receipt report.
    if (withAll) cboVchType->insertItem(0, "<ALL>", 0);
    cboVchType->setCurrentIndex(cboVchType->count() > 0 ? 0 : -1);
}

// First puts back what an earlier report may have changed, then lets the branch for the current
// key show, fill or lock its own inputs.
void frmAccountsReport::nodeClicked()
{
    const QString k = currentKey();
    chkDosPrint->setVisible(false);
    chkDosPrint->setText("Summary/Detail");
    lstSelect->setVisible(false);
    lblSeelectList->setVisible(false);
    // Opened again for each report; otherwise the lock set by an outstanding report would stay on
    // for the next one.
    dtpFrom->setEnabled(true);
    auto combo = [&](const QString& label, const QString& sql, bool withAll, bool textOnly) {
        LBLvCHtYPE->setText(label);
        LBLvCHtYPE->setVisible(true);
        cboVchType->setVisible(true);
        fillCombo(sql, withAll, textOnly);
    };
    auto noCombo = [&] {
        LBLvCHtYPE->setVisible(false);
        cboVchType->setVisible(false);
    };
    // An empty label hides the number box together with its caption.
    auto number = [&](const QString& label) {
        lblitem->setText(label);
        lblitem->setVisible(!label.isEmpty());
        txtItem->setVisible(!label.isEmpty());
    };
    // The list is rebuilt each time, so ticks do not survive a change of report.
    auto list = [&](const QStringList& items) {
        lstSelect->clear();
        for (const QString& t : items) {
            auto* it = new QListWidgetItem(t, lstSelect);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(Qt::Unchecked);
        }
        lstSelect->setVisible(true);
        lblSeelectList->setVisible(true);
    };
    if (k == "VoucherType Wise") {
        combo("VoucherType:", "SELECT DISTINCT 0, TrType FROM tblVoucher ORDER BY TrType", false, true);
        number({});
    } else if (k == "Group - Ledger") {
        noCombo();
        number({});
        QStringList groups;
        // If the groups cannot be read the list is left short or empty; with nothing to tick, Show
        // stops at its warning.
        try {
            for (const db::Row& r : companyDb().rows("SELECT AccountGroup FROM tblAccountGroup ORDER BY AccountGroup"))
                groups << db::toText(r[0]);
        } catch (const db::DbError& e) {
            ui::info(e.text());
        }
        list(groups);
    } else if (k == "Ledger") {
        combo("Ledger:", "SELECT LID, LAliasName FROM tblLedger ORDER BY LAliasName", false, false);
        number({});
    } else if (k == "MonthlySummary") {
        noCombo();
        number({});
        chkDosPrint->setVisible(true);
    } else if (k == "AccountingVoucherReport") {
        combo("Sales Man:", kEmployees, true, false);
        number({});
        // From is locked here but not ignored: the query in cmdShow_Click still takes its date as
        // the start of the period.
        dtpFrom->setEnabled(false);
    } else if (k == "Customer Wise") {
        combo("Customer:", kGroup10, true, false);
        number("Amount More Than:");
        dtpFrom->setEnabled(false);
    } else if (k == "Customer Wise DelayDays") {
        combo("Customer:", kGroup10, true, false);
        number("Days More Than:");
        dtpFrom->setEnabled(false);
    } else if (k == "Area wise DelayDays") {
        combo("Area:", kAreas, true, true);
        number("Days More Than:");
        dtpFrom->setEnabled(false);
    } else if (k == "Customer Wise Ageing") {
        combo("Customer:", kGroup10, false, false);
        number({});
        // These texts reach FillOutstanding exactly as written, in this order, so they are more
        // than captions.
        list({"180-More", "120-180", "90-120", "60-90", "45-60", "0-45"});
        dtpFrom->setEnabled(false);
    } else if (k == "Area Wise") {
        combo("Area:", kAreas, false, true);
        number({});
        // Outstanding reports are drawn up to the To date; From is not passed to FillOutstanding.
        dtpFrom->setEnabled(false);
    } else if (k == "SalesMan Wise") {
        combo("Sales Man:", kEmployees, false, false);
        number({});
        dtpFrom->setEnabled(false);
    } else if (k == "Supplier Wise") {
        combo("Supplier:", "SELECT LID, LAliasName FROM tblLedger WHERE AccountGroupID = 11 ORDER BY LAliasName", true,
              false);
        number({});
        dtpFrom->setEnabled(false);
    }
}

frmAccDisplay* frmAccountsReport::lastReport() const { return qobject_cast<frmAccDisplay*>(m_last); }

// Can return null when no window opens or it is of another kind, so the result has to be tested
// before use.
frmAccDisplay* frmAccountsReport::openReport()
{
    shell::WindowRequest req;
    req.key = "frmAccDisplay";
    QWidget* w = masters::openPartyWindow("frmAccDisplay", req, true);
    m_last = w;
    return qobject_cast<frmAccDisplay*>(w);
}

// Reads the inputs once, checks them for the chosen report and runs its statement. A heading
// matches no branch, so Show opens nothing for it.
void frmAccountsReport::cmdShow_Click()
{
    const QString k = currentKey();
    // With no row chosen the first is taken, which is "<ALL>" where the box has it. This must come
    // before id and text are read, so that both are taken from that row.
    if (cboVchType->currentIndex() < 0 && cboVchType->count() > 0) cboVchType->setCurrentIndex(0);
    // The tree key becomes part of the display type handed to the statements, for example
    // "frmAccountsReport_Customer Wise".
    const QString displayType = "frmAccountsReport_" + k;
    // 0 stands for "<ALL>", for boxes filled by text alone and for an empty box.
    const qint64 id = cboVchType->currentIndex() >= 0 ? cboVchType->currentData().toLongLong() : 0;
    const QString text = cboVchType->currentText();
    const QDate from = dtpFrom->date(), to = dtpTo->date();
    auto warnFocus = [](const QString& msg, QWidget* w) {
        ui::warn(msg);
        w->setFocus();
    };
    // A period the user gives (From open) must not end before it begins.
    if (dtpFrom->isEnabled() && !datesInOrder(from, to)) return;
    // The report window has to exist first, because the statement fills the state it owns;
    // applyState then draws from that state. Flags such as showRefresh must be set inside the
    // statement, as a change made after applyState would not be seen. The statement runs before
    // this returns, so it may capture local variables by reference.
    auto run = [&](const std::function<void(ReportState&)>& statement) {
        // When the report closes, this window takes the keys again at its
        // list of reports (where the user goes on), not at the box last used.
        trvMain->setFocus(Qt::OtherFocusReason);
        frmAccDisplay* w = openReport();
        if (!w) return;
        statement(w->state());
        w->applyState();
        w->show();
        w->setFocus();
    };
    if (k == "VoucherType Wise") {
        if (text.trimmed().isEmpty()) return warnFocus("Please select the voucher type", cboVchType);
        // The button flags are set after the fill, so they hold whatever value the fill left in
        // them.
        run([&](ReportState& s) {
            FillDayBook(s, from, to, text, displayType);
            s.showRefresh = false;
        });
    } else if (k == "Group - Ledger") {
        if (!anyTicked(lstSelect)) return warnFocus("Select atleast one group to display", lstSelect);
        QStringList groups;
        for (const ListEntry& e : entries(lstSelect))
            if (e.selected) groups << e.text;
        run([&](ReportState& s) {
            ShowGroupLedger(s, groups, groups.join(", "), from, to, displayType);
            s.showRefresh = false;
            s.showDayBook = false;
        });
    } else if (k == "Ledger") {
        // Row 0 was already taken if there was one, so a negative index here means the ledger list
        // is empty; the second test catches a box whose text was wiped out.
        if (cboVchType->currentIndex() < 0 || text.trimmed().isEmpty())
            return warnFocus("Select the ledger Properly", cboVchType);
        run([&](ReportState& s) {
            QString alias = text;
            FillLedger(s, id, from, to, alias, false, {});
        });
    } else if (k == "MonthlySummary") {
        run([&](ReportState& s) {
            MonthlySummary(s, from, to, chkDosPrint->isChecked(), displayType);
            s.showDayBook = false;
        });
    } else if (k == "DebtorsList") {
        run([&](ReportState& s) { PartyAnalysis(s, from, to); });
    } else if (k == "DebtorsListCashCredit") {
        run([&](ReportState& s) { PartyAnalysisCashCredit(s, from, to); });
    } else if (k == "AccountingVoucherReport") {
        // Row 0 is "<ALL>" and adds no condition; row 3, say, adds the SalesManID test with that
        // employee's number.
        const bool one = cboVchType->currentIndex() > 0;
        const QString d = companyDb().dialect().dateParam();
        ReportQuery q;
        // Voucher 12 with note 340 gets the key "12Key340". The ledger table is joined once for
        // each side, and the left joins keep a receipt even if one of its ledgers is not found.
        q.sql = "SELECT DISTINCT " + companyDb().dialect().castText("n.VchId") + " || 'Key' || " +
                companyDb().dialect().castText("n.ID") +
                " AS \"Key\", n.VchNo AS \"Voucher No\", n.Vchdate AS \"Voucher Date\", dl.LAliasName AS \"DRLedger\", "
                "cl.LAliasName AS \"CRLedger\", n.amount AS \"Amount\", n.narration AS \"Narration\" "
                "FROM tblNotes n LEFT JOIN tblLedger dl ON dl.LID = n.DrLid LEFT JOIN tblLedger cl ON cl.LID = n.CrLid "
                "WHERE n.VchType = 'Receipt' AND n.Vchdate >= " + d + " AND n.Vchdate <= " + d +
                (one ? QString(" AND n.SalesManID = ?") : QString()) + " ORDER BY \"Voucher Date\", \"Voucher No\"";
        // Values are matched to the placeholders by position: From, To, then the salesman when one
        // is chosen.
        q.params = {from, to};
        if (one) q.params << id;
        // If the fill fails, the return leaves just this statement; run still applies the state
        // and shows the window.
        run([&](ReportState& s) {
            if (!FillExcelReport(s, q, k + " From " + captionDate(from) + " To " + captionDate(to), k + " " + text,
                                 from, to, {}, false))
                return;
            // Column numbers follow the SELECT, counted from 0: the key is 0 and gets no width,
            // the date is 2 and the amount 5. A column added or moved in the query must be
            // followed here.
            s.grid.setColWidth(0, 0);
            FormatDateinGrid(s.grid, 1, "2");
            SumupCols(s.grid, 1, {5});
        });
    } else if (k == "Customer Wise") {
        // The typed figure is passed as an amount, with 0 for the days; the DelayDays reports
        // below do the reverse.
        run([&](ReportState& s) {
            FillOutstanding(s, id, to, {}, 0, " Customer : " + text, false, nullptr, Numbers::Val(txtItem->text()),
                            displayType, 0);
            s.showRefresh = false;
        });
    } else if (k == "Customer Wise DelayDays" || k == "Area wise DelayDays") {
        // The report window is not shown: the open bills go to the printed report.
        ReportState s;
        // The conversion drops a fraction, so 30.9 counts as 30 days.
        const int days = int(Numbers::Val(txtItem->text()));
        // A customer is passed by number, where 0 already covers "<ALL>". Areas go by name, so
        // there "<ALL>" has to be turned into an empty text or it would be taken as an area called
        // that.
        if (k == "Customer Wise DelayDays")
            FillOutstanding(s, id, to, {}, 0, " Customer : " + text, false, nullptr, 0, displayType, days);
        else
            FillOutstanding(s, 0, to, text == "<ALL>" ? QString() : text, 0, " Customer : " + text, false, nullptr, 0,
                            displayType, days);
        // The print request gets the days, the title and the station but not the state, which is
        // dropped at the end of this branch. FillOutstanding has to run before it.
        QString error;
        if (!printing::report::openReport(companyDb(), printing::report::outstandingRequest(days, k + " " + text,
                                                                                          outstandingStation()),
                                          &error))
            ui::msgBox(error, ui::Ok, ui::Icon::Critical);
    } else if (k == "Customer Wise Ageing") {
        if (!anyTicked(lstSelect)) return warnFocus("Select atleast one group to display", lstSelect);
        // Unticked periods are passed along too, marked as not selected. The list is declared
        // outside the statement because FillOutstanding gets a pointer to it.
        const std::vector<ListEntry> periods = entries(lstSelect);
        run([&](ReportState& s) {
            FillOutstanding(s, id, to, {}, 0, " Customer : " + text, false, &periods, 0, displayType, 0);
            s.showRefresh = false;
        });
    } else if (k == "Area Wise") {
        // The area is passed by name, since its rows carry the number 0.
        run([&](ReportState& s) {
            FillOutstanding(s, 0, to, text, 0, " Area : " + text, false, nullptr, 0, displayType, 0);
            s.showRefresh = false;
        });
    } else if (k == "SalesMan Wise") {
        // Here the number is an employee's, so it goes in the salesman's place and the party stays
        // 0.
        run([&](ReportState& s) {
            FillOutstanding(s, 0, to, {}, id, " SalesMan : " + text, false, nullptr, 0, displayType, 0);
            s.showRefresh = false;
        });
    } else if (k == "Supplier Wise") {
        run([&](ReportState& s) {
            // The true marks this as the supplier side; the customer reports pass false in that
            // place.
            FillOutstanding(s, id, to, {}, 0, " Supplier : " + text, true, nullptr, 0, displayType, 0);
            s.showRefresh = false;
        });
    }
}

// Sees the keys that the focused input did not use itself. F9 leads back to the list of reports,
// and Escape closes the window, which also deletes it.
void frmAccountsReport::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        trvMain->setFocus();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace reportwindow
