/*
 * Shows the activity log one user at a time and lets log lines be cleared or exported. The
 * constructor builds the window and fills the user tree from the company database; a click on a
 * user runs showUser(), which queries that user's entries for the two date boxes and refills the
 * list. Ticks and clicks serve different ends: a tick marks a user for clearing, while a click
 * picks whose lines are shown and, through m_user, the title of the export. Database errors are
 * caught where the query runs and shown as a warning, so the window stays open.
 */
#include "company/frmUserActivityMonitor.h"

#include "company/ActivityLog.h"
#include "core/Dates.h"
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "core/ui/FormStyle.h"
#include "core/ui/ListExport.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace company {

frmUserActivityMonitor::frmUserActivityMonitor(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmUserActivityMonitor");
    setWindowTitle("Activity Monitor");
    setAttribute(Qt::WA_DeleteOnClose);

    trvUsers = new QTreeWidget;
    trvUsers->setObjectName("trvUsers");
    trvUsers->setHeaderLabels({"Users"});
    trvUsers->setRootIsDecorated(false);
    lsvActivity = new QTreeWidget;
    lsvActivity->setObjectName("lsvActivity");
    lsvActivity->setRootIsDecorated(false);
    lsvActivity->setHeaderLabels({"Date of action", "Time of Action", "Activity  "});
    lsvActivity->header()->setStretchLastSection(true);
    lsvActivity->setColumnWidth(0, 110);
    lsvActivity->setColumnWidth(1, 100);
    // Both boxes start on the current day, so the range is a single day until one of them is
    // moved. With English month names, 5 March 2024 reads 05/Mar/24.
    auto date = [](const char* name) {
        auto* d = new QDateEdit(QDate::currentDate());
        d->setObjectName(name);
        d->setDisplayFormat("dd/MMM/yy");
        d->setCalendarPopup(true);
        return d;
    };
    dtpFrom = date("dtpFrom");
    dtpTo = date("dtpTo");
    cmdClear = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "C&lear");
    cmdClear->setObjectName("cmdClear");
    cmdClear->setToolTip("Clear the Selected Item  ");
    cmdExcel = new QPushButton("Excel");
    cmdExcel->setObjectName("cmdExcel");
    cmdClose = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdClose->setObjectName("cmdClose");

    auto* dates = new QHBoxLayout;
    auto* lf = new QLabel("&From:");
    lf->setBuddy(dtpFrom);
    auto* lt = new QLabel("&To:");
    lt->setBuddy(dtpTo);
    dates->addWidget(lf);
    dates->addWidget(dtpFrom);
    dates->addSpacing(12);
    dates->addWidget(lt);
    dates->addWidget(dtpTo);
    dates->addStretch();
    auto* split = new QSplitter;
    split->addWidget(trvUsers);
    split->addWidget(lsvActivity);
    split->setStretchFactor(1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdClear);
    buttons->addWidget(cmdExcel);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    auto* v = new QVBoxLayout(this);
    v->addLayout(dates);
    v->addWidget(split, 1);
    v->addLayout(buttons);
    resize(720, 420);

    // The date boxes have no connection of their own: a changed range takes effect at the next
    // click on a user.
    connect(trvUsers, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { showUser(item->text(0)); });
    connect(cmdClear, &QPushButton::clicked, this, &frmUserActivityMonitor::cmdClear_Click);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { cmdExcel_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    mdlControlManager::SetFormStyle(this);
    fillUsers();
}

void frmUserActivityMonitor::fillUsers()
{
    trvUsers->clear();
    try {
        for (const QString& u : activity::users(companyDb())) {
            auto* item = new QTreeWidgetItem(trvUsers, QStringList{u});
            // Setting a state is what makes the tick box appear; an item without one shows text
            // alone.
            item->setCheckState(0, Qt::Unchecked);
        }
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

void frmUserActivityMonitor::showUser(const QString& user)
{
    // Remembered for the title that cmdExcel_Click() builds.
    m_user = user;
    lsvActivity->clear();
    // Override cursors stack, so this one needs exactly one restore on each way out. The error
    // path restores it before its message, so the wait cursor does not stay over the box.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        for (const activity::Entry& e : activity::entries(companyDb(), user, dtpFrom->date(), dtpTo->date()))
            new QTreeWidgetItem(lsvActivity,
                                QStringList{Dates::format(e.date, "dd/MMM/yy"), e.time.toString("HH:mm"), e.action});
    } catch (const db::DbError& e) {
        QApplication::restoreOverrideCursor();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    QApplication::restoreOverrideCursor();
}

void frmUserActivityMonitor::cmdClear_Click()
{
    if (!mdlControlManager::CheckPermission(3, "Activity Monitor"))
        return;
    const bool admin = gLogin().gBlnAdmin;
    if (admin) {
        ui::PromptRequest q;
        q.text = "Do you want clear all the logs of the selected users ";
        q.buttons = ui::YesNo;
        q.icon = ui::Icon::Question;
        // With No as the default button, Enter pressed by habit clears nothing; an answer other
        // than Yes ends the method here.
        q.defaultButton = ui::No;
        if (ui::prompter().ask(q) != ui::Yes)
            return;
    }
    // The ticks count here, not the highlighted row. With no tick the list is empty and is passed
    // on all the same.
    QStringList ticked;
    for (int i = 0; i < trvUsers->topLevelItemCount(); ++i)
        if (trvUsers->topLevelItem(i)->checkState(0) == Qt::Checked)
            ticked << trvUsers->topLevelItem(i)->text(0);
    try {
        activity::clear(companyDb(), ticked, admin);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    // The lines shown may no longer be in the log, so the list is emptied; a click on a user reads
    // it afresh.
    lsvActivity->clear();
}

QString frmUserActivityMonitor::cmdExcel_Click()
{
    return mdlControlManager::ExportListViewToExcel(lsvActivity, "Activity of " + m_user, dtpFrom->date(),
                                                    dtpTo->date());
}

void frmUserActivityMonitor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // A plain QWidget does not close on Esc as a QDialog does, so the key is handled here.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace company
