#pragma once
// The window frmEndofPeriod ("End of Period"): on its first tab the roll-over
// of the open company into the next period's company (or the split of the
// period at a date), on its second the carry-forward of an older company's
// closing balances into the open one. The work is company::yearend.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace company {

class frmEndofPeriod : public QWidget {
    Q_OBJECT
public:
    explicit frmEndofPeriod(QWidget* parent = nullptr);
    // Runs OK; true when the roll-over or carry-forward completed.
    bool cmdOK_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void fillCompanies();
    void proposeDestination();
    void setInputsEnabled(bool on);
    void showStep(const QString& status, int percent);

    QTabWidget* SSTab1;
    QLineEdit* txtSourceCompany;
    QComboBox *cboDestination, *cboOldCompany;
    QCheckBox *Check1, *chkLedger, *chkStock;
    QDateEdit* dtpdate;
    QPushButton *cmdOK, *cmdCancel;
    QProgressBar* prgbar;
    QLabel* lblStatus;
};

} // namespace company
