#pragma once
// The accounts voucher window: receipts, payments, journals and contras. One
// header ledger on one side against any number of counter-ledger lines, with a
// cheque tab and a GST block. The form copies between its controls and
// AccountsVoucher; VoucherStore saves, deletes and loads.

#include "vouchers/VoucherWindow.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace vouchers {

class frmReceipt : public VoucherWindow {
    Q_OBJECT
public:
    explicit frmReceipt(QWidget* parent = nullptr);

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnSupressUserPermission = false) override;
    void clearItem() override;
    void CalcTotal();
    qint64 getLedgerIDFromName(const QString& name) const;
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void cmdPrint_Click() override;
    void cmdrefresh_Click() override;
    // The ledger lists read again, keeping what is chosen and typed.
    void refreshLedgerLists();

    // The voucher as the controls show it.
    AccountsVoucher readVoucher(document::FigureReader* strict = nullptr) const override;
    // The voucher text the print command composed last.
    QString lastVoucherText() const { return m_lastText; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildForm();
    void fillFixedLists();
    void showVoucher(const AccountsVoucher& v);
    void loadDefaultTaxLedgers();
    void setGstWidth();
    void takePartyChoice();
    void onHsnChosen();
    // The GST block's rates: kept as numbers, shown in their boxes.
    void showTaxRates(double sgst, double cgst, double igst);
    void checkVoucherNumber();
    bool checkDate();
    bool windowKey(QKeyEvent* ke);
    // A refused save or print shown, the focus where the refusal names.
    void focusRefusal(const document::Refusal& r) override;
    std::optional<SaveResult> saveRefusal(AccountsVoucher& v) const override;
    void saveShown(bool print) override;

    qint64 m_balanceLid = 0;
    bool m_loading = false;
    bool m_ledgerWindowOpened = false;   // F3/F4: the lists take its ledger when the focus comes back
    QString m_lastText;
    QString m_listKind;   // the kind the ledger lists were filled for
    double m_sgstPer = 9, m_cgstPer = 9, m_igstPer = 18;

    QTabWidget* tabMain;
    QDateEdit* dtpChequeDate;
    QLineEdit *txtRefNo, *txtNarration, *txtChequeNo, *txtParty, *txtpartyGSTN, *TXTqTY;
    QComboBox *cboDrCr, *cboLedger, *cboSalesMan, *cboBank, *cboStatus, *cboTaxType, *cboState, *cboBillType,
        *cbotransType, *cboHSNCODE, *cboSGSTLedger, *cboCGSTLedger, *cboIGSTLedger;
    QPlainTextEdit* txtNotes;
    QLabel *lblAddress, *lblhelp, *TXTINTERSTATE, *txtSGSTTaxPer, *txtCGSTTaxPer, *txtIGSTTaxPer, *txtSGSTTot,
        *txtCGSTTot, *txtIGSTTOT, *txtBillAmount;
    QPushButton* lblBalance;
    QWidget* fraGST;
};

} // namespace vouchers
