#pragma once
// The debit and credit note window: one party against income or expense
// ledger lines, with a reference, a narration and a details text. Saved,
// deleted and loaded through VoucherStore like the accounts vouchers.

#include "vouchers/VoucherWindow.h"

class QLineEdit;
class QPlainTextEdit;

namespace vouchers {

class frmCreditNote : public VoucherWindow {
    Q_OBJECT
public:
    explicit frmCreditNote(QWidget* parent = nullptr);

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnSupressUserPermission = false) override;
    void clearItem() override;
    void CalcTotal();
    qint64 getLedgerIDFromName(const QString& name) const;
    void cmdSave_Click() override;
    void cmdCancel_Click() override;
    void cmdPrint_Click() override;
    void cmdrefresh_Click() override;
    // Sets the party as the party picker's choice does.
    void setParty(qint64 lid, const QString& name);

    AccountsVoucher readVoucher(document::FigureReader* strict = nullptr) const override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildForm();
    void showVoucher(const AccountsVoucher& v);
    bool windowKey(QKeyEvent* ke);
    void focusRefusal(const document::Refusal& r) override;
    std::optional<SaveResult> saveRefusal(AccountsVoucher& v) const override;
    void saveShown(bool print) override;

    QLineEdit *txtParty, *txtRefNo, *txtNarration;
    QPlainTextEdit* txtDetail;
};

} // namespace vouchers
