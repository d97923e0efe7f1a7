#pragma once
// The customer window: customers are ledgers of group 10 ("CUSTOMER") with a
// code, a unique name, address, state, licence and tax numbers, phone, credit
// limit, area, notes and an opening balance.

#include <QVariant>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace masters {

class frmCustomer : public QWidget {
    Q_OBJECT
public:
    explicit frmCustomer(QWidget* parent = nullptr);

    // Rights check (mode 5, "Customer"); edit mode shows customer LedgerID,
    // otherwise a new customer is prepared. False when refused.
    bool LoadWindow(const QVariant& LedgerID, bool blnEditMode, bool blnLedgerView);
    void FillLedgerID();
    void Clear();
    void Unlocked();
    // Saves the window (Save button, F5). True when stored.
    bool save();
    bool CheckCustomersBfrDelete();
    bool isEditMode() const { return m_edit; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void NewCustomer();
    void checkDuplicate();
    void fillAreas();

    QLineEdit* txtLedgerName;
    QLineEdit* txtAliasName;
    QPlainTextEdit* txtAddress;
    QComboBox* cboSTATECode;
    QPlainTextEdit* txtDlNos;
    QLineEdit* txtPhone;
    QLineEdit* txtTarget;
    QLineEdit* txtFax;
    QLineEdit* txtOpeningBalance;
    QRadioButton* optCredit;
    QRadioButton* optDebit;
    QComboBox* cboArea;
    QPlainTextEdit* txtNotes;
    QLineEdit* txtLedgerID;
    QPushButton* cmdSave;
    QPushButton* cmdClose;
    QToolButton* chkMore;
    QWidget* m_notesPanel;
    bool m_edit = false;
    QString m_stamp;   // of the ledger as loaded (an edit saves only while it is so)
    bool m_ledgerView = false;
};

} // namespace masters
