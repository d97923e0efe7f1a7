/*
 * Builds the period-end window and, on OK, gathers its boxes into one yearend::Options that either
 * the roll-over or the carry-forward receives. The current tab decides which of the two runs; the
 * date, the two balance boxes and the buttons serve both. A date change flows on into a newly
 * proposed destination code. While OK works the inputs are disabled, and each way out of it that
 * returns a result enables them again. The carry-forward and a split end the program when they
 * succeed, whereas a plain roll-over leaves the window open.
 */
#include "company/frmEndofPeriod.h"

#include "company/YearEnd.h"
#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/FormStyle.h"
#include "core/ui/FormWidgets.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace company {

frmEndofPeriod::frmEndofPeriod(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmEndofPeriod");
    setWindowTitle("End of Period");
    setAttribute(Qt::WA_DeleteOnClose);

    SSTab1 = ui::named(new QTabWidget, "SSTab1");
    auto* year = new QWidget;
    auto* yg = new QGridLayout(year);
    txtSourceCompany = ui::named(new QLineEdit, "txtSourceCompany");
    txtSourceCompany->setReadOnly(true);
    cboDestination = ui::combo("cboDestination");
    cboDestination->setEditable(true);
    // The limit holds for typed text and for the proposed code alike, since a line edit cuts
    // whatever is put into it to its maximum length.
    cboDestination->lineEdit()->setMaxLength(20);
    Check1 = ui::named(new QCheckBox("S&plit Data"), "Check1");
    ui::addPair(yg, 0, 0, "&Source", txtSourceCompany);
    ui::addPair(yg, 1, 0, "&Destination:", cboDestination);
    yg->addWidget(Check1, 2, 1);
    yg->setRowStretch(3, 1);
    yg->setColumnStretch(1, 1);
    SSTab1->addTab(year, "End of Year");

    auto* prev = new QWidget;
    auto* pg = new QGridLayout(prev);
    cboOldCompany = ui::combo("cboOldCompany");
    auto* note = new QLabel("This will carry forward previous year closing balances to current year. Select the "
                            "Previous year company after its finalisation is over.");
    note->setWordWrap(true);
    ui::addPair(pg, 0, 0, "Prev Year Company Code:", cboOldCompany);
    pg->addWidget(note, 1, 0, 1, 2);
    pg->setRowStretch(2, 1);
    pg->setColumnStretch(1, 1);
    SSTab1->addTab(prev, "Prev Yr Balance");

    dtpdate = ui::dateBox("dtpdate");
    chkLedger = ui::named(new QCheckBox("Ledger Balances"), "chkLedger");
    chkStock = ui::named(new QCheckBox("Stock Balances"), "chkStock");
    chkLedger->setChecked(true);
    chkStock->setChecked(true);
    cmdOK = ui::button("cmdOK", "&OK", style()->standardIcon(QStyle::SP_DialogOkButton));
    cmdOK->setDefault(true);
    cmdCancel = ui::button("cmdCancel", "&Close", style()->standardIcon(QStyle::SP_DialogCloseButton));
    prgbar = ui::named(new QProgressBar, "prgbar");
    prgbar->setVisible(false);
    lblStatus = ui::named(new QLabel, "lblStatus");

    auto* shared = new QGridLayout;
    ui::addPair(shared, 0, 0, "Opening Balances (<=):", dtpdate);
    shared->addWidget(chkLedger, 1, 1);
    shared->addWidget(chkStock, 2, 1);
    shared->setColumnStretch(2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    v->addWidget(SSTab1, 1);
    v->addLayout(shared);
    v->addWidget(prgbar);
    v->addLayout(buttons);
    resize(520, 340);

    // The lists are filled before a destination is proposed, because the first item added to an
    // empty combo box becomes its current text and would otherwise stand in place of the proposal.
    fillCompanies();
    txtSourceCompany->setText(gLogin().gCompanyDb.trimmed());
    // The new year opens the day after the current one ends.
    dtpdate->setDate(yearend::proposedPeriodDate(gLogin().gFyEndDate, gLogin().gAppDate));
    // The date was set before dateChanged is connected below, so the first proposal has to be made
    // by hand.
    proposeDestination();

    connect(dtpdate, &QDateEdit::dateChanged, this, [this] { proposeDestination(); });
    // Each tab proposes its own date: the new year's first day, or the day
    // that brings the older company's closing balances.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        const LoginState& g = gLogin();
        // When this changes the date, dateChanged fires and the destination is proposed anew as
        // well. A date the user had picked is replaced on each change of tab.
        dtpdate->setDate(tab == 1 ? yearend::proposedCarryDate(g.gFyStartDate, g.gAppDate)
                                  : yearend::proposedPeriodDate(g.gFyEndDate, g.gAppDate));
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    mdlControlManager::SetFormStyle(this);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(dtpdate);
}

void frmEndofPeriod::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window takes the keyboard when it opens: the date first.
    activateWindow();
    dtpdate->setFocus(Qt::ActiveWindowFocusReason);
}

void frmEndofPeriod::fillCompanies()
{
    try {
        // Both lists come from the startup database, not from the open company. If reading fails
        // the user gets a message, and the window still opens with whatever rows were added by
        // then.
        db::Database startup = mdlConnection::OpenStartupDb();
        for (const db::Row& r : startup.rows("SELECT CompanyCode FROM tblCompany ORDER BY CompanyID")) {
            cboDestination->addItem(db::toText(r[0]));
            cboOldCompany->addItem(db::toText(r[0]));
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning, gLogin().gTitle);
    }
    // Adding the first item selected it. Clearing the choice makes the user pick the older company
    // on purpose instead of carrying from the first one listed.
    cboOldCompany->setCurrentIndex(-1);
}

void frmEndofPeriod::proposeDestination()
{
    // Only the edit text changes, the list stays as it is. A code typed by the user is overwritten
    // as soon as the date changes, so the date has to be settled first.
    cboDestination->setEditText(yearend::proposedDestination(gLogin().gCompanyDb, dtpdate->date()));
}

void frmEndofPeriod::setInputsEnabled(bool on)
{
    // The source box, read-only throughout, is switched along with the others. cmdCancel is
    // included because keyPressEvent looks at its state to decide whether Escape may close the
    // window.
    for (QWidget* w : std::initializer_list<QWidget*>{txtSourceCompany, cboDestination, cboOldCompany, dtpdate,
                                                      chkLedger, chkStock, Check1, cmdOK, cmdCancel})
        w->setEnabled(on);
}

void frmEndofPeriod::showStep(const QString& status, int percent)
{
    lblStatus->setText(status);
    // The bar shows for 1 to 99 only: a step reported with 0 or 100 sets the status text and hides
    // the bar.
    prgbar->setVisible(percent > 0 && percent < 100);
    prgbar->setValue(percent);
    // The roll-over runs in the interface thread, so the label and the bar are repainted only if
    // events are processed here. User input is left out, so that keys and clicks cannot start
    // anything in the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool frmEndofPeriod::cmdOK_Click()
{
    // Disabled before the boxes are read, so the options gathered below stay what the window shows
    // while questions and work go on.
    setInputsEnabled(false);
    yearend::Options o;
    o.periodDate = dtpdate->date();
    o.destination = cboDestination->currentText();
    o.ledger = chkLedger->isChecked();
    o.stock = chkStock->isChecked();
    o.split = Check1->isChecked();
    const db::Database open = companyDb();

    if (SSTab1->currentIndex() == 1) {
        // The question is put only when there is no reason to refuse. With a refusal the user is
        // not asked first; carryForward is called straight away and its result decides what is
        // shown.
        if (yearend::carryRefusal(open, cboOldCompany->currentText(), o).isEmpty()) {
            // What it replaces, and that the program ends afterwards.
            ui::PromptRequest q;
            q.text = yearend::carryQuestion(cboOldCompany->currentText(), o.periodDate);
            q.buttons = ui::YesNo;
            q.icon = ui::Icon::Question;
            q.defaultButton = ui::No;
            if (ui::prompter().ask(q) != ui::Yes) {
                // Enabling comes before setFocus, as a disabled widget cannot take the keyboard.
                setInputsEnabled(true);
                dtpdate->setFocus();
                return false;
            }
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const yearend::Result r = yearend::carryForward(open, cboOldCompany->currentText(), o);
        QApplication::restoreOverrideCursor();
        setInputsEnabled(true);
        if (!r.ok) {
            ui::msgBox(r.message, ui::Ok, ui::Icon::Warning);
            return false;
        }
        ui::msgBox(yearend::successText() + QStringLiteral("\n") + r.carried, ui::Ok, ui::Icon::Information);
        frmMDIMain::endProgram();
        return true;
    }

    // Blanks around the code do not count, so " AB1 " equals "AB1", but upper and lower case do.
    // Agreeing here does not start the work; the question about the period still follows.
    if (o.destination.trimmed() == txtSourceCompany->text().trimmed()) {
        ui::PromptRequest q;
        q.text = yearend::sameCompanyQuestion();
        q.buttons = ui::YesNo;
        q.icon = ui::Icon::Question;
        q.defaultButton = ui::No;
        if (ui::prompter().ask(q) != ui::Yes) {
            setInputsEnabled(true);
            return false;
        }
    }
    {
        // The new period in words before anything is made.
        ui::PromptRequest q;
        q.text = yearend::periodQuestion(o.periodDate);
        q.buttons = ui::YesNo;
        q.icon = ui::Icon::Question;
        q.defaultButton = ui::No;   // Enter never closes a year by accident
        if (ui::prompter().ask(q) != ui::Yes) {
            setInputsEnabled(true);
            dtpdate->setFocus();
            return false;
        }
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    yearend::Result r;
    try {
        db::Database startup = mdlConnection::OpenStartupDb();
        // The callback leads each reported step to showStep, which keeps the window painted. A
        // database error becomes the message of the result, so that the clean-up below runs for it
        // too.
        r = yearend::rollOver(startup, open, o, [this](const QString& s, int p) { showStep(s, p); });
    } catch (const db::DbError& e) {
        r.message = e.text();
    }
    QApplication::restoreOverrideCursor();
    prgbar->setVisible(false);
    setInputsEnabled(true);
    if (!r.ok) {
        lblStatus->clear();
        ui::msgBox(r.message, ui::Ok, ui::Icon::Warning);
        return false;
    }
    // After a split the program ends, so the message has to come first; endProgram is the last
    // thing done before returning.
    if (o.split) {
        ui::msgBox(yearend::splitDoneText(), ui::Ok, ui::Icon::Information);
        frmMDIMain::endProgram();
        return true;
    }
    ui::msgBox(yearend::doneText(), ui::Ok, ui::Icon::Information, gLogin().gTitle);
    return true;
}

void frmEndofPeriod::keyPressEvent(QKeyEvent* e)
{
    // With Close disabled, Escape is not taken here. The window deletes itself on closing, and
    // cmdOK_Click still needs it while it works.
    if (e->key() == Qt::Key_Escape && cmdCancel->isEnabled()) {
        close();
        return;
    }
    // Enter is OK's key (the default button of a window that is no dialog).
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && cmdOK->isEnabled() &&
        !cboDestination->view()->isVisible()) {
        // Not reached while the destination's list is dropped down, where Enter picks an entry.
        // Going through click() takes the same path as the mouse.
        cmdOK->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace company
