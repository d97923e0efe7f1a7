#pragma once
// The ledger window: general-ledger accounts (any account group) and suppliers
// (group "Supplier" with the manufacturers whose goods they deliver).

#include <QPointer>
#include <QVariant>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace masters {

class frmLedger : public QWidget {
    Q_OBJECT
public:
    explicit frmLedger(QWidget* parent = nullptr);

    // blnLedgerView True: general-ledger layout; otherwise the supplier layout.
    bool LoadWindow(const QVariant& LedgerID, bool blnEditMode, bool blnLedgerView);
    void FillLedgerID();
    void Clear();
    void Unlocked();
    QString GetMnfDet() const;
    bool CheckCustomersBfrDelete();
    bool save();
    bool isEditMode() const { return m_edit; }

    // A calling window's list: a newly saved ledger is added and selected there.
    QPointer<QComboBox> CtlPassed;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void NewLedger();
    void SelectLinkedManufacturers(const QString& mnfIds);
    void fillGroups();
    void checkDuplicate();

    QLineEdit* txtAliasName;
    QLineEdit* txtLedgerName;
    QLabel* lblGroup;
    QComboBox* cboAccountGroup;
    QPlainTextEdit* txtAddress;
    QComboBox* cboSTATECode;
    QPlainTextEdit* txtDlNos;
    QLineEdit* txtOpeningBalance;
    QRadioButton* optCredit;
    QRadioButton* optDebit;
    QLineEdit* txtPhone;
    QLabel* lblFax;
    QLineEdit* txtFax;
    QLineEdit* txtcrdays;
    QCheckBox* chkActive;
    QListWidget* lstManufacturer;
    QListWidget* lstDisplay;
    QPushButton* cmdViewChecked;
    QWidget* m_mnfPanel;
    QLineEdit* txtLedgerID;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
    bool m_edit = false;
    QString m_stamp;   // of the ledger as loaded (an edit saves only while it is so)
    bool m_ledgerView = true;
    bool m_supplierLayout = false;
};

} // namespace masters
