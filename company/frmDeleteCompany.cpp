/*
 * Shows the companies listed in the startup database and deletes the selected one. fillList loads
 * the rows when the window is built, and cmdDelete_Click takes the current row through the rights
 * check, the user's password and a Yes/No question before it calls deletion::deleteCompany. The
 * company code in the second column ties the two together, as it names the company to delete. A
 * successful deletion removes the row and tells where the backup file is.
 */
#include "company/frmDeleteCompany.h"

#include "company/AdminGuard.h"
#include "company/CompanyDeletion.h"
#include "core/Globals.h"
#include "core/backup/Backup.h"
#include "core/mdlMain.h"
#include "core/shell/ShellServices.h"
#include "core/shell/mdlConnection.h"
#include "core/ui/FormStyle.h"
#include "core/ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace company {

frmDeleteCompany::frmDeleteCompany(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmDeleteCompany");
    setWindowTitle("Delete Company");
    setAttribute(Qt::WA_DeleteOnClose);
    lvwCompanyList = new QTreeWidget;
    lvwCompanyList->setObjectName("lvwCompanyList");
    lvwCompanyList->setRootIsDecorated(false);
    lvwCompanyList->setHeaderLabels({"Company ID", "Company Code", "Company Name"});
    lvwCompanyList->setColumnWidth(0, 90);
    lvwCompanyList->setColumnWidth(1, 200);
    cmdDelete = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), "&Delete");
    cmdDelete->setObjectName("cmdDelete");
    cmdCancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), "&Close");
    cmdCancel->setObjectName("cmdCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelete);
    buttons->addWidget(cmdCancel);
    auto* v = new QVBoxLayout(this);
    auto* l = new QLabel("Select Company:");
    l->setBuddy(lvwCompanyList);
    v->addWidget(l);
    v->addWidget(lvwCompanyList, 1);
    v->addLayout(buttons);
    resize(560, 360);
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    mdlControlManager::SetFormStyle(this);
    fillList();
}

// The tree owns the items created here, so clear() frees the old ones. The column order matters:
// cmdDelete_Click reads the code from column 1.
void frmDeleteCompany::fillList()
{
    lvwCompanyList->clear();
    try {
        db::Database startup = mdlConnection::OpenStartupDb();
        for (const deletion::Listed& c : deletion::listed(startup))
            new QTreeWidgetItem(lvwCompanyList, QStringList{QString::number(c.id), c.code, c.name});
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
    // Selecting the first row gives the Delete button a target from the start.
    if (lvwCompanyList->topLevelItemCount() > 0)
        lvwCompanyList->setCurrentItem(lvwCompanyList->topLevelItem(0));
}

// Returns true only after the company has been deleted. Each check before that returns false and
// leaves the list unchanged.
bool frmDeleteCompany::cmdDelete_Click()
{
    if (!shell::checkRights(3, "Delete Company", true))
        return false;
    if (lvwCompanyList->topLevelItemCount() == 0)
        return false;
    QTreeWidgetItem* item = lvwCompanyList->currentItem();
    if (!item) {
        ui::msgBox("Select a company to delete.", ui::Ok, ui::Icon::Information);
        lvwCompanyList->setFocus();
        return false;
    }
    // ok tells a cancelled password box from an empty password: cancelling ends quietly, while an
    // empty entry goes on to the check.
    bool ok = false;
    const QString typed = askPassword("Please type your password to delete the company " + item->text(1) + ".",
                                      "Delete Company", QString(), &ok);
    if (!ok)
        return false;
    bool right = false;
    try {
        // The password is checked for the logged-in user against the open company's database, not
        // that of the company selected in the list.
        right = isOwnPassword(companyDb(), gLogin().gUserName, typed);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    if (!right) {
        ui::msgBox(deletion::wrongPasswordText(), ui::Ok, ui::Icon::Critical);
        return false;
    }
    ui::PromptRequest q;
    q.text = "You choosed to delete the database of an existing company. you may not be able to recover it anymore. "
             "Are you sure to proceed";
    q.buttons = ui::YesNo;
    q.icon = ui::Icon::Question;
    // No is the default, so pressing Enter by habit does not delete anything.
    q.defaultButton = ui::No;
    if (ui::prompter().ask(q) != ui::Yes) {
        lvwCompanyList->setFocus();
        return false;
    }
    // The buttons stay disabled while the deletion runs. Database errors are caught before the
    // restoring lines below, so the cursor and both buttons come back after such a failure too.
    cmdDelete->setEnabled(false);
    cmdCancel->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    deletion::Result r;
    try {
        db::Database startup = mdlConnection::OpenStartupDb();
        // The default passed here covers a missing setting; the test below covers one that holds
        // only spaces.
        QString folder = mdlMain::AppSetting(backup::kFolderKey, false, backup::defaultBackupFolder());
        if (folder.trimmed().isEmpty())
            folder = backup::defaultBackupFolder();
        r = deletion::deleteCompany(startup, companyDb(), item->text(1), gLogin().gCompanyDb, folder);
    } catch (const db::DbError& e) {
        r.message = e.text();
    }
    QApplication::restoreOverrideCursor();
    cmdDelete->setEnabled(true);
    cmdCancel->setEnabled(true);
    if (!r.ok) {
        ui::msgBox(r.message, ui::Ok, ui::Icon::Warning);
        return false;
    }
    // Deleting the item also takes its row out of the tree, so the list need not be read again.
    // item must not be used after this.
    delete item;
    ui::msgBox("The company was deleted. Its last backup is kept in\n" + QDir::toNativeSeparators(r.backupFile),
               ui::Ok, ui::Icon::Information);
    return true;
}

void frmDeleteCompany::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace company
