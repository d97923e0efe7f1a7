#pragma once
// What the accounts voucher window (frmReceipt) and the note window
// (frmCreditNote) do alike around the entry on screen: a new entry's number
// and buttons, the end of a save, the graphic print, the remembered print
// settings and the question before unsaved work is closed. Each window builds
// its own form into these controls and keeps what differs (the receipt's
// cheque and GST blocks, the note's party and details).

#include "vouchers/LinesGrid.h"
#include "vouchers/VoucherList.h"
#include "vouchers/VoucherStore.h"

#include <QWidget>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vouchers {

class VoucherWindow : public QWidget {
    Q_OBJECT
public:
    ~VoucherWindow() override;

    virtual bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                            bool blnSupressUserPermission = false) = 0;
    virtual void clearItem() = 0;
    virtual void cmdSave_Click() = 0;
    virtual void cmdCancel_Click() = 0;
    virtual void cmdPrint_Click() = 0;
    virtual void cmdrefresh_Click() = 0;
    // The voucher as the controls show it. With `strict` every figure is read
    // through it, once, as a save reads it; without, as the running totals
    // read a box.
    virtual AccountsVoucher readVoucher(document::FigureReader* strict = nullptr) const = 0;

    QString MVchType;
    bool mblnEditMode = false;

    LinesGrid* linesGrid() const { return m_lines; }
    qint64 vchId() const { return m_vchId; }
    // True when the entry differs from what was loaded or saved last.
    bool hasUnsavedChanges() const;
    // True when nothing unsaved would be lost, or the user agreed to lose it.
    bool mayLeaveEntry() const;

protected:
    explicit VoucherWindow(QWidget* parent);

    // After the form is built: the buttons, the remembered print ticks (saved
    // under the window's name), the F3 list and the window's keys.
    void wireCommonControls();
    // A new entry on the cleared form: print and delete off, refresh on, the
    // next id and the kind's next number, the focus on the date.
    void startNewEntry();
    // A stored entry shown: delete on, refresh off, print as given.
    void showStoredEntry(bool printable);
    // The print scheme chosen last for this kind.
    void restoreScheme();
    // After a save: the stored number, id and stamp taken, the entry shown
    // as the stored one; printed when `printable` and Auto Print is ticked or
    // `print` asks for it; an edited voucher closes the window, a new one
    // makes way for the next.
    void finishSave(const AccountsVoucher& v, bool wasEdit, bool printable, bool print = false);
    // The voucher for a save or a print, every figure read once by the
    // documents' one rule; nullopt when one is no figure (shown, the focus on
    // it, the grid as typed).
    std::optional<AccountsVoucher> readTyped();
    // The voucher for a print: read as a save reads it and held to the
    // save's own checks, so that the paper shows only what a save would
    // store (empty lines gone, the total that of the lines printed). nullopt
    // when the save would refuse it: the refusal shown, the focus on its place.
    std::optional<AccountsVoucher> readPrintable();
    // The refusal this window's save would give, or nullopt (no rights
    // asked), for a print.
    virtual std::optional<SaveResult> saveRefusal(AccountsVoucher& v) const = 0;
    // Puts the focus where a refusal points.
    virtual void focusRefusal(const document::Refusal& r) = 0;
    // Saves the entry shown; once stored it is printed when `print`, else
    // when Auto Print is ticked (and the kind prints).
    virtual void saveShown(bool print) = 0;
    // A new entry is printed only once saved, with the number it is stored
    // under (another workstation may take the proposed one meanwhile): the
    // user is asked to save it now, and then it is printed. True when the
    // entry was new (the print was taken care of here).
    bool printedOnceSaved();
    // The voucher on the graphic printer through the chosen FLEXI-PRINT layout.
    void printGraphic(const AccountsVoucher& v);
    // The entry as loaded or saved last, for the close question.
    void markShown();
    // entrySignature of the entry with the amounts' texts as typed: "12abc"
    // typed over "12" is a change.
    QString signature() const;
    void tryClose();
    void closeEvent(QCloseEvent* e) override;
    VoucherStore store() const;

    LinesGrid* m_lines;
    VoucherList* m_list = nullptr;
    VoucherKeys m_keys;
    qint64 m_vchId = 0, m_autoNum = 0, m_partyId = 0;
    QByteArray m_stamp;
    bool m_closing = false;
    QString m_shown;

    QDateEdit* dtpVchDate = nullptr;
    QLineEdit *txtVchNo = nullptr, *txtBalance = nullptr;
    QComboBox* cboInvScheme = nullptr;
    QCheckBox *chkAutoPrint = nullptr, *chkPrintPriview = nullptr;
    QPushButton *cmdSave = nullptr, *cmdcancel = nullptr, *cmdPrint = nullptr, *cmdPreview = nullptr,
                *cmdrefresh = nullptr, *cmdClose = nullptr;
    QListWidget* lstBillNos = nullptr;
};

} // namespace vouchers
