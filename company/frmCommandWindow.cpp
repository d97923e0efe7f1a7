/*
 * Builds the window of administrative repairs and runs what its buttons ask for on the open
 * company. A maintenance command passes through allowed, which wants an administrator and their
 * password, and then hands the work to a repair function in another module. Most commands return
 * true once the repair has gone through, and turn a database error into a message and false. The
 * three long commands go through runLong, which holds the wait cursor and locks their button
 * meanwhile. The query tab has its own path: the statement is classified first, and its kind
 * decides whether the password is asked before it runs and its rows fill the grid.
 */
#include "company/frmCommandWindow.h"

#include "company/AdminCommands.h"
#include "company/AdminGuard.h"
#include "company/BatchPurchaseDetails.h"
#include "company/DocumentRepairs.h"
#include "company/ItemRepairs.h"
#include "company/PurchaseVerification.h"
#include "company/QueryBox.h"
#include "company/StockRepairs.h"
#include "company/StockVerification.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/mdlMain.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/db/DatabaseServer.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace company {

namespace {
// Passed to isAdministrator both by allowed and by the query box, so the two gates ask for the
// same right.
const char* const kRight = "Command Window";
const char* const kTitle = "Varnok administrative console";

QString rowsText(int n) { return QStringLiteral("Rows afefcted") + QString::number(n); }
QString keralaOnlyText() { return QStringLiteral("It is applicable for kerala only"); }

// The state code stored in the company's settings (0 when none).
int storedStateCode()
{
    // A setting that was never stored reads as "0", so the result is 0 and fails the comparison
    // with 32 in both flood-cess commands.
    return int(Numbers::Val(mdlMain::AppSetting("INTIMPLEMENTINGSTATECODE", false, "0")));
}
} // namespace

// Builds both working tabs in code. Widgets are created without a parent and get one when they are
// added to a layout or tab, which also settles who deletes them.
frmCommandWindow::frmCommandWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmCommandWindow");
    setWindowTitle("Command Window");
    // Closing deletes the window, so it has to be created with new, and no pointer to it may be
    // used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    sstMain = ui::named(new QTabWidget, "sstMain");

    // Kept as a member because runLong searches this page for the button it has to disable.
    maintenance = new QWidget;
    auto* g = new QGridLayout(maintenance);
    g->setColumnStretch(0, 1);
    g->setColumnStretch(1, 1);
    auto* clear = ui::button("cmdClearAllData", "Clear Transactions", style()->standardIcon(QStyle::SP_TrashIcon));
    clear->setStyleSheet("color: #b00000; font-weight: bold;");
    // This button and the next call the application's menu commands directly, while the others run
    // a method of this window through addCommand.
    connect(clear, &QPushButton::clicked, this, [] { mnuapplicationShelter_Click(); });
    auto* update = ui::button("cmdCorrectDatabase", "Update Database", style()->standardIcon(QStyle::SP_BrowserReload));
    update->setStyleSheet("color: #006000; font-weight: bold;");
    connect(update, &QPushButton::clicked, this, [] { mnuSaferecovery_Click(); });
    QList<QPushButton*> buttons = {
        clear,
        update,
        addCommand("Command7", "Delete Unused Items", &frmCommandWindow::Command7_Click),
        addCommand("CMDSetItemsMRPInclusive", "MRP Inlcusive", &frmCommandWindow::CMDSetItemsMRPInclusive_Click),
        addCommand("Command6", "changeMarketed to Tab/Cap/SUS", &frmCommandWindow::Command6_Click),
        addCommand("cmdSetTaxPER", "Set Tax per for New PTR calculation", &frmCommandWindow::cmdSetTaxPER_Click),
        addCommand("Command8", "One time Click (Itaxable)", &frmCommandWindow::Command8_Click),
        addCommand("cmdFixROL", "Fix ROL", &frmCommandWindow::cmdFixROL_Click),
        addCommand("cmdkeralafloodcess", "update kerala flood cess for all items",
                   &frmCommandWindow::cmdkeralafloodcess_Click),
        addCommand("cmdRewmoveFloodCess", "Remove Flood Cess", &frmCommandWindow::cmdRewmoveFloodCess_Click),
        addCommand("cmdFixSalesReturn", "Fix free Stock", &frmCommandWindow::cmdFixSalesReturn_Click),
        addCommand("Command5", "Fix ZeroPrate in Stock", &frmCommandWindow::Command5_Click),
        addCommand("UpdateStockPrate", "Update Stock Prate=0", &frmCommandWindow::UpdateStockPrate_Click),
        addCommand("Command4", "Update Query", &frmCommandWindow::Command4_Click),
        addCommand("cmdFixSales", "Fix Sales", &frmCommandWindow::cmdFixSales_Click),
        addCommand("cmdFixPurchase", "Fix Purchase", &frmCommandWindow::cmdFixPurchase_Click),
        addCommand("cmdSetPurchaseDetailsOfBatch", "SetPurchaseDetailsOfBatch",
                   &frmCommandWindow::cmdSetPurchaseDetailsOfBatch_Click),
    };
    // Fills the grid two to a row in list order: index 5 goes to row 2, column 1. Adding or
    // removing an entry in the list therefore moves all the buttons after it.
    for (int i = 0; i < buttons.size(); ++i)
        g->addWidget(buttons[i], i / 2, i % 2);
    // Gives the spare height to the first empty row, so the buttons stay together at the top. With
    // 17 buttons the sum is 18 / 2 = 9, and rows 0 to 8 are the ones in use.
    g->setRowStretch(int(buttons.size() + 1) / 2, 1);
    sstMain->addTab(maintenance, "Maintenance");

    auto* query = new QWidget;
    auto* qv = new QVBoxLayout(query);
    txtSql = ui::named(new QPlainTextEdit, "txtSql");
    // Tab moves on to the next control instead of putting a tab character into the statement.
    txtSql->setTabChangesFocus(true);
    cmdSQL = ui::button("cmdSQL", "Execute", style()->standardIcon(QStyle::SP_MediaPlay));
    Command1 = ui::button("Command1", "Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    lvwHistory = ui::named(new QTableWidget, "lvwHistory");
    lvwHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvwHistory->verticalHeader()->setVisible(false);
    auto* qb = new QHBoxLayout;
    qb->addStretch();
    qb->addWidget(cmdSQL);
    qb->addWidget(Command1);
    qv->addWidget(txtSql, 1);
    qv->addLayout(qb);
    qv->addWidget(lvwHistory, 2);
    sstMain->addTab(query, "Query analyser");
    sstMain->addTab(new QWidget, "Tab 2");

    auto* v = new QVBoxLayout(this);
    v->addWidget(sstMain);
    resize(720, 480);
    connect(cmdSQL, &QPushButton::clicked, this, [this] { cmdSQL_Click(); });
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // F5 anywhere in the window runs the query box.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // Limits F5 to when the focus is in this window or one of its child widgets; the default
    // context would answer for the whole top-level window that contains it.
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] { cmdSQL_Click(); });
    mdlControlManager::SetFormStyle(this);
}

// Makes a button that runs the given method of this window. The method's bool is dropped here, so
// a command has to tell the user about a failure itself. For a long command the name must be the
// same one it passes to runLong, which finds the button by it.
QPushButton* frmCommandWindow::addCommand(const char* name, const QString& caption,
                                          bool (frmCommandWindow::*slot)())
{
    auto* b = ui::button(name, caption, QIcon());
    connect(b, &QPushButton::clicked, this, [this, slot] { (this->*slot)(); });
    return b;
}

// The gate before a change: the right is checked first, so someone who is not an administrator is
// never asked for a password. False means the caller must stop without touching any data.
bool frmCommandWindow::allowed(const QString& what)
{
    if (!isAdministrator(kRight))
        return false;
    return confirmOwnPassword(what + "\nPlease type your password to proceed.", kTitle);
}

// Runs the text of the query box and shows the rows it returns. The result is what execute reports
// in ran, so a statement that ran without returning rows can still give true.
bool frmCommandWindow::cmdSQL_Click()
{
    // The console is the administrators', queries included.
    if (!isAdministrator(kRight))
        return false;
    // The engine is passed along with the text to classify it. Query, Empty and Refused go on
    // without a password; every other kind asks for one, so a kind added to the enum later asks
    // too unless it is listed here.
    const auto st = querybox::classify(txtSql->toPlainText(), companyDb().engine());
    if (st.kind != querybox::Kind::Query && st.kind != querybox::Kind::Empty && st.kind != querybox::Kind::Refused &&
        !allowed("This statement changes the data of this company."))
        return false;
    // Reached only once the statement may go ahead, so a declined password leaves the previous
    // result on view. clear drops the cells and headings but keeps the grid's size, hence the two
    // counts set to zero after it.
    lvwHistory->clear();
    lvwHistory->setRowCount(0);
    lvwHistory->setColumnCount(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    querybox::Outcome out;
    try {
        out = querybox::execute(companyDb(), txtSql->toPlainText());
    } catch (...) {
        // Override cursors are stacked, so each one set needs one restore. Without this a failing
        // statement would leave the wait cursor on for the whole application; the error itself
        // goes on to the caller.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    // The column names come from the first row, so an empty result has none to offer and the grid
    // stays blank, without headings.
    if (!out.rows.empty()) {
        const db::Row& first = out.rows.front();
        lvwHistory->setColumnCount(first.count());
        QStringList heads;
        for (int c = 0; c < first.count(); ++c)
            heads << first.fieldName(c);
        lvwHistory->setHorizontalHeaderLabels(heads);
        // The row and column counts must be set before the cells are filled, because setItem needs
        // an existing position. The grid then owns the items.
        lvwHistory->setRowCount(int(out.rows.size()));
        for (int r = 0; r < int(out.rows.size()); ++r)
            for (int c = 0; c < first.count(); ++c)
                lvwHistory->setItem(r, c, new QTableWidgetItem(querybox::shownText(out.rows[size_t(r)][c])));
        lvwHistory->resizeColumnsToContents();
        // A long value's column no wider than half the grid.
        const int widest = std::max(200, lvwHistory->viewport()->width() / 2);
        // The limit is half the visible width but at least 200 pixels: a 700 pixel grid caps a
        // column at 350, a 300 pixel one at 200. Narrower columns keep the width their contents
        // gave them.
        for (int c = 0; c < lvwHistory->columnCount(); ++c)
            if (lvwHistory->columnWidth(c) > widest) lvwHistory->setColumnWidth(c, widest);
    }
    return out.ran;
}

// The usual shape of the short commands: gate, repair, message, true. Only DbError is caught here;
// any other exception passes through to the caller.
bool frmCommandWindow::Command7_Click()
{
    if (!allowed("This option is to delete all Unused Items of your company.All unused Items will be permanently "
                 "deleted. you wont be able to recove it anymore.please backup your database to prevent data loss."))
        return false;
    try {
        ui::msgBox(QString::number(itemrepairs::deleteUnusedItems(companyDb())) + " Items Deleted");
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
    return false;
}

bool frmCommandWindow::CMDSetItemsMRPInclusive_Click()
{
    if (!allowed("Do you want to change all Items to MRP Inclusive"))
        return false;
    try {
        ui::msgBox("Affected " + QString::number(itemrepairs::setMrpInclusive(companyDb())) + " Rows");
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

// Asks twice, first whether to do it at all and then for the password, so a No ends it before the
// password prompt.
bool frmCommandWindow::Command6_Click()
{
    if (ui::msgBox("Are you sure to Fix Marketed by to Categorise items to cap tab etc.. ", ui::YesNo,
                   ui::Icon::Question) != ui::Yes)
        return false;
    if (!allowed("The item forms will be set from the item names."))
        return false;
    try {
        itemrepairs::setItemForms(companyDb());
        ui::msgBox("DONE");
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

bool frmCommandWindow::cmdSetTaxPER_Click()
{
    if (!allowed("The sales-rate percentage of every item will be set to its GST rate."))
        return false;
    try {
        itemrepairs::setTaxPercentForPtr(companyDb());
        ui::msgBox("Done");
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

bool frmCommandWindow::Command8_Click()
{
    if (!allowed("The taxable amount of every sales line will be computed again."))
        return false;
    try {
        itemrepairs::recomputeSalesTaxable(companyDb());
        ui::msgBox("Done.");
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
    return false;
}

// Takes the divisor before the password, so unusable input never gets as far as the gate. Success
// is silent; only a database error brings a message.
bool frmCommandWindow::cmdFixROL_Click()
{
    bool ok = false;
    const QString typed = ui::prompter().input("Divide the purchased quantity of each item by:", kTitle, "3", &ok);
    if (!ok)
        return false;
    bool number = false;
    // Only a whole number above zero is accepted. "3" and " 3 " pass, while "2.5", "0", "-1" and
    // an empty entry end the command without a message.
    const int divisor = typed.trimmed().toInt(&number);
    if (!number || divisor <= 0)
        return false;
    if (!allowed("The reorder level of every purchased item will be set."))
        return false;
    try {
        itemrepairs::fixReorderLevels(companyDb(), divisor);
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

bool frmCommandWindow::cmdkeralafloodcess_Click()
{
    const int stored = storedStateCode();
    // The global state code is refreshed from the settings before anything is asked, so it keeps
    // the stored value even when the command is then declined.
    gSettings().gStateCode = stored;
    // Yes confirms the place for this run only; the settings keep their state.
    const bool yes = ui::msgBox("Do you want to update flood cess. Please ensure your place is kerala", ui::YesNo,
                                ui::Icon::Critical) == ui::Yes;
    // The answer decides only when the stored code is not 32: with 27 stored, Yes goes on to the
    // password and No ends here with the notice.
    if (stored != 32 && !yes) {
        ui::msgBox(keralaOnlyText());
        return false;
    }
    if (!allowed("The flood cess of every item will be set from its GST rates."))
        return false;
    try {
        // Two row counts come back, one for items set by their IGST rate and one for those set by
        // CGST and SGST, and each gets its own message.
        const auto r = itemrepairs::setFloodCess(companyDb());
        ui::msgBox(rowsText(r.byIgst));
        ui::msgBox(rowsText(r.byCgstSgst));
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text());
    }
    return false;
}

// Stricter about the state than the command that sets the cess: only a stored 32 will do, and
// answering Yes does not stand in for it. The state is compared after the password has been given.
bool frmCommandWindow::cmdRewmoveFloodCess_Click()
{
    const int stored = storedStateCode();
    gSettings().gStateCode = stored;
    if (ui::msgBox("Do you want to remove Flood Cess From Table. click yes  ", ui::YesNo) != ui::Yes)
        return false;
    if (!allowed("Enter the Text to Remove Flood Cesss Percentage"))
        return false;
    if (stored != 32) {
        ui::msgBox(keralaOnlyText());
        return false;
    }
    try {
        ui::msgBox(rowsText(itemrepairs::removeFloodCess(companyDb())));
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

bool frmCommandWindow::cmdFixSalesReturn_Click()
{
    if (!allowed("The stock ledger and the purchase postings will be checked against the bills."))
        return false;
    // Pairs a question with the function it starts. The checks run in the order of the array, and
    // a new one needs only another entry.
    struct Check {
        const char* question;
        int (*run)(const db::Database&);
    };
    const Check checks[] = {
        {"Do you want to verify Sales Free Qty with Stock", verifySalesQty},
        {"Do you want to verify  Free Qty with Stock", verifyFreeQty},
        {"Do you want to verify  Manufacturer Wise Stock", verifySalesValues},
        {"Do you want to check purchase Accounts", rebuildPurchasePostings},
    };
    // One password covers all the checks, and each is then offered separately. No skips just that
    // check; a database error ends the loop, so the later ones are not offered and "Completed" is
    // not shown. The counts the functions return are not used.
    for (const Check& c : checks) {
        if (ui::msgBox(QString::fromUtf8(c.question), ui::YesNo, ui::Icon::Question) != ui::Yes)
            continue;
        try {
            c.run(companyDb());
        } catch (const db::DbError& e) {
            ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
            return false;
        }
    }
    ui::msgBox("Completed", ui::Ok, ui::Icon::Information);
    return true;
}

bool frmCommandWindow::Command5_Click()
{
    if (!allowed("Batches without a purchase rate will take the rate of another batch of their item."))
        return false;
    try {
        stockrepairs::fillZeroPurchaseRates(companyDb());
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

bool frmCommandWindow::UpdateStockPrate_Click()
{
    if (!allowed("Batches without a purchase rate will take the rate of their item's latest purchase."))
        return false;
    try {
        ui::msgBox("Rows Affected" + QString::number(stockrepairs::purchaseRatesFromPurchases(companyDb())), ui::Ok,
                   ui::Icon::Information);
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

// Works from the batch rates as they stand at that moment, so a rate that Command5 or
// UpdateStockPrate fills in later is not carried into the ledger rows until this is run again.
bool frmCommandWindow::Command4_Click()
{
    if (!allowed("Stock-ledger rows without purchase values will get them from their batch's rate."))
        return false;
    try {
        stockrepairs::fillPurchaseValues(companyDb());
        ui::msgBox("done", ui::Ok, ui::Icon::Warning);
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    return false;
}

// Runs the work on the calling thread with the wait cursor on and the named button disabled, and
// returns only when it is over. True means it finished without an exception. A DbError is shown
// and gives false; anything else is thrown on after the cursor and button are put back.
bool frmCommandWindow::runLong(const char* button, const std::function<void()>& work)
{
    // The search goes by object name within the maintenance page. If nothing matches, the work
    // still runs, just without a button to disable, hence the null checks.
    auto* b = maintenance->findChild<QPushButton*>(QString::fromLatin1(button));
    if (b)
        b->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    try {
        work();
    } catch (const db::DbError& e) {
        ok = false;
        // Cursor and button are restored before the message, so the user does not face the dialog
        // under a wait cursor.
        QApplication::restoreOverrideCursor();
        if (b)
            b->setEnabled(true);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        if (b)
            b->setEnabled(true);
        throw;
    }
    QApplication::restoreOverrideCursor();
    if (b)
        b->setEnabled(true);
    return ok;
}

bool frmCommandWindow::cmdFixSales_Click()
{
    if (ui::msgBox("Are you sure to Fix Sales Entries. This may take 20 minutes or more . depending on your system "
                   "and number of Entries ",
                   ui::YesNo, ui::Icon::Question) != ui::Yes)
        return false;
    if (!allowed("Every sales bill will be saved again with its stock and ledger postings."))
        return false;
    docrepairs::ResaveResult r;
    // The lambda may fill r by reference because runLong calls it before returning. After a
    // failure r is not read, so no summary appears for a run that broke off.
    if (!runLong("cmdFixSales", [&] { r = docrepairs::resaveSales(companyDb()); }))
        return false;
    ui::msgBox(docrepairs::resaveText(r), ui::Ok, ui::Icon::Information);
    return true;
}

// The same steps as cmdFixSales_Click, on the purchase bills; a change to the questions or the
// result handling of one usually belongs in the other.
bool frmCommandWindow::cmdFixPurchase_Click()
{
    if (ui::msgBox("Are you sure to Fix Purchase Entries. This may take 20 minutes or more . depending on your "
                   "system and number of Entries ",
                   ui::YesNo, ui::Icon::Question) != ui::Yes)
        return false;
    if (!allowed("Every purchase bill will be saved again with its stock and ledger postings."))
        return false;
    docrepairs::ResaveResult r;
    if (!runLong("cmdFixPurchase", [&] { r = docrepairs::resavePurchases(companyDb()); }))
        return false;
    ui::msgBox(docrepairs::resaveText(r), ui::Ok, ui::Icon::Information);
    return true;
}

// Settles which earlier company to read from before the long part starts. Cancelling the prompt
// ends the command, whereas leaving the name empty goes on without an earlier company.
bool frmCommandWindow::cmdSetPurchaseDetailsOfBatch_Click()
{
    if (!allowed("This option is to Set purchase details to your batches .please backup your database to prevent "
                 "data loss."))
        return false;
    const db::Database& open = companyDb();
    QStringList others;
    try {
        // The list of companies is read from the startup database, not the open company; the open
        // company's name is passed along so that the others can be told from it.
        db::Database startup = mdlConnection::OpenStartupDb();
        others = batchdetails::otherCompanies(startup, open.name());
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    // The company listed last before this one is the likely previous year.
    bool ok = false;
    const QString typed =
        ui::prompter().input("Please enter previous companiesName", QString(), others.isEmpty() ? QString() : others.last(),
                             &ok).trimmed();
    if (!ok)
        return false;
    QString previous;
    if (!typed.isEmpty()) {
        // Upper and lower case do not matter, and the spelling in the list is the one kept: typing
        // "abc" picks a listed "ABC". The name opened later therefore always comes from the list,
        // not from the keyboard.
        for (const QString& c : others)
            if (c.compare(typed, Qt::CaseInsensitive) == 0)
                previous = c;
        if (previous.isEmpty()) {
            ui::msgBox("There is no other company " + typed + " in the company list.", ui::Ok, ui::Icon::Warning);
            return false;
        }
    }
    return runLong("cmdSetPurchaseDetailsOfBatch", [&] {
        // Stays unopened when no earlier company was named, and setPurchaseDetails is still called
        // with it.
        db::Database prev;
        if (!previous.isEmpty()) {
            const db::DatabaseServer server(open.server());
            // A company can be listed while its database is gone from the server. The DbError
            // thrown here is caught by runLong, which shows the text and returns false.
            if (!server.exists(previous))
                throw db::DbError("The company database " + previous + " does not exist.");
            prev = server.open(previous);
        }
        try {
            batchdetails::setPurchaseDetails(open, prev);
        } catch (...) {
            // Closes the earlier company's connection on failure too, then lets the error go on to
            // runLong for its message.
            prev.close();
            throw;
        }
        prev.close();
        ui::msgBox("Second First done", ui::Ok, ui::Icon::Warning);
        ui::msgBox("Done Second Stage");
    });
}

} // namespace company
