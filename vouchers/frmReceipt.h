#pragma once
// The accounts voucher window: receipts, payments, journals and contras. One
// header ledger on one side against any number of counter-ledger lines, with a
// cheque tab and a GST block. The form copies between its controls and
// AccountsVoucher; VoucherStore saves, deletes and loads.

#include "vouchers/LinesGrid.h"
#include "vouchers/VoucherList.h"
#include "vouchers/VoucherStore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vouchers {

class frmReceipt : public QWidget {
    Q_OBJECT
public:
    explicit frmReceipt(QWidget* parent = nullptr);
    ~frmReceipt() override;

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnSupressUserPermission = false);
    void clearItem();
    void CalcTotal();
    qint64 getLedgerIDFromName(const QString& name) const;
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdPrint_Click();
    void cmdrefresh_Click();
    // The ledger lists read again, keeping what is chosen and typed.
    void refreshLedgerLists();

    QString MVchType;
    bool mblnEditMode = false;

    // The voucher as the controls show it.
    AccountsVoucher readVoucher() const;
    LinesGrid* linesGrid() const { return m_lines; }
    qint64 vchId() const { return m_vchId; }
    // The voucher text the print command composed last.
    QString lastVoucherText() const { return m_lastText; }

public:
    // True when the entry differs from what was loaded or saved last.
    bool hasUnsavedChanges() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildForm();
    void fillFixedLists();
    void showVoucher(const AccountsVoucher& v);
    void loadDefaultTaxLedgers();
    void setGstWidth();
    void takePartyChoice();
    void onHsnChosen();
    void checkVoucherNumber();
    bool checkDate();
    bool windowKey(QKeyEvent* ke);
    void tryClose();
    // The entry as loaded or saved last, for the close question.
    void markShown();
    QString m_shown;
    VoucherStore store() const;

    LinesGrid* m_lines;
    VoucherList* m_list = nullptr;
    VoucherKeys m_keys;
    qint64 m_vchId = 0, m_autoNum = 0, m_partyId = 0, m_balanceLid = 0;
    QByteArray m_stamp;
    bool m_loading = false, m_closing = false;
    bool m_ledgerWindowOpened = false;   // F3/F4: the lists take its ledger when the focus comes back
    QString m_lastText;
    QString m_listKind;   // the kind the ledger lists were filled for

    QTabWidget* tabMain;
    QDateEdit *dtpVchDate, *dtpChequeDate;
    QLineEdit *txtVchNo, *txtBalance, *txtRefNo, *txtNarration, *txtChequeNo, *txtParty, *txtpartyGSTN, *TXTqTY;
    QComboBox *cboDrCr, *cboLedger, *cboSalesMan, *cboBank, *cboStatus, *cboTaxType, *cboState, *cboBillType,
        *cbotransType, *cboHSNCODE, *cboSGSTLedger, *cboCGSTLedger, *cboIGSTLedger, *cboInvScheme;
    QPlainTextEdit* txtNotes;
    QLabel *lblAddress, *lblhelp, *TXTINTERSTATE, *txtSGSTTaxPer, *txtCGSTTaxPer, *txtIGSTTaxPer, *txtSGSTTot,
        *txtCGSTTot, *txtIGSTTOT, *txtBillAmount;
    QPushButton *lblBalance, *cmdSave, *cmdcancel, *cmdPrint, *cmdPreview, *cmdrefresh, *cmdClose;
    QCheckBox *chkAutoPrint, *chkPrintPriview;
    QListWidget* lstBillNos;
    QWidget* fraGST;
};

} // namespace vouchers
