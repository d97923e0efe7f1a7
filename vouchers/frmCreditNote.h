#pragma once
// The debit and credit note window: one party against income or expense
// ledger lines, with a reference, a narration and a details text. Saved,
// deleted and loaded through VoucherStore like the accounts vouchers.

#include "vouchers/LinesGrid.h"
#include "vouchers/VoucherList.h"
#include "vouchers/VoucherStore.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vouchers {

class frmCreditNote : public QWidget {
    Q_OBJECT
public:
    explicit frmCreditNote(QWidget* parent = nullptr);
    ~frmCreditNote() override;

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnSupressUserPermission = false);
    void clearItem();
    void CalcTotal();
    qint64 getLedgerIDFromName(const QString& name) const;
    void cmdSave_Click();
    void cmdCancel_Click();
    void cmdPrint_Click();
    void cmdrefresh_Click();
    // Sets the party as the party picker's choice does.
    void setParty(qint64 lid, const QString& name);

    QString MVchType;
    bool mblnEditMode = false;

    AccountsVoucher readVoucher() const;
    LinesGrid* linesGrid() const { return m_lines; }
    qint64 vchId() const { return m_vchId; }

public:
    // True when the entry differs from what was loaded or saved last.
    bool hasUnsavedChanges() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildForm();
    void showVoucher(const AccountsVoucher& v);
    void tryClose();
    // The entry as loaded or saved last, for the close question.
    void markShown();
    QString m_shown;
    bool windowKey(QKeyEvent* ke);
    VoucherStore store() const;

    LinesGrid* m_lines;
    VoucherList* m_list = nullptr;
    VoucherKeys m_keys;
    qint64 m_vchId = 0, m_autoNum = 0, m_partyId = 0;
    QByteArray m_stamp;
    bool m_closing = false;

    QDateEdit* dtpVchDate;
    QLineEdit *txtVchNo, *txtParty, *txtBalance, *txtRefNo, *txtNarration;
    QPlainTextEdit* txtDetail;
    QComboBox* cboInvScheme;
    QCheckBox *chkAutoPrint, *chkPrintPriview;
    QPushButton *cmdSave, *cmdcancel, *cmdPrint, *cmdPreview, *cmdrefresh, *cmdClose;
    QListWidget* lstBillNos;
};

} // namespace vouchers
