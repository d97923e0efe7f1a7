#pragma once
// The window frmDeleteCompany ("Delete Company"): the listed companies; the
// chosen one is backed up, dropped and taken off the list after the
// administrator's own password and a confirmation.

#include <QWidget>

class QPushButton;
class QTreeWidget;

namespace company {

class frmDeleteCompany : public QWidget {
    Q_OBJECT
public:
    explicit frmDeleteCompany(QWidget* parent = nullptr);
    void fillList();
    bool cmdDelete_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QTreeWidget* lvwCompanyList;
    QPushButton *cmdDelete, *cmdCancel;
};

} // namespace company
