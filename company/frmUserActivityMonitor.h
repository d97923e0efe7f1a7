#pragma once
// The activity monitor frmUserActivityMonitor ("Activity Monitor"): the users of
// the activity log, one user's lines between two dates, clearing and export.

#include <QWidget>

class QDateEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace company {

class frmUserActivityMonitor : public QWidget {
    Q_OBJECT
public:
    explicit frmUserActivityMonitor(QWidget* parent = nullptr);

    void fillUsers();
    // Lists the log of the user entry (as a click on it does).
    void showUser(const QString& user);
    void cmdClear_Click();
    // Writes the list shown into a workbook; returns its path.
    QString cmdExcel_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString m_user;
    QTreeWidget *trvUsers, *lsvActivity;
    QDateEdit *dtpFrom, *dtpTo;
    QPushButton *cmdClear, *cmdClose, *cmdExcel;
};

} // namespace company
