#pragma once
// The stock journal window: receipt notes, delivery notes, sales returns and
// purchase returns, each kind in its own layout. The form copies between its
// controls and the voucher (StockJournal.h); the arithmetic is
// StockJournalCalc, saving and loading StockJournalStore, the proposed lines
// StockJournalFills, the print record StockJournalPrint.

#include "stock/StockJournalFills.h"
#include "stock/StockJournalStore.h"

#include <QWidget>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }

namespace stock {

class frmStockJournal : public QWidget {
    Q_OBJECT
public:
    explicit frmStockJournal(QWidget* parent = nullptr);
    ~frmStockJournal() override;

    // Arranges the window for mode 3 (Receipt Note) … 6 (Purchase Return).
    void SetFormLayout(int currentWinMode);
    // A new voucher of the kind (blnEditMode false) or the stored voucher refID.
    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnExpired = false);
    void newEntry();
    bool DeleteEntry(qint64 refID);
    void CalculateAmount();
    void ChangeTaxPercentages(bool blnChangeTaxofSingle, int ActiveRow);
    // The extra charges into other expenses and discount, then the totals.
    void GetCarges();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdPrint_Click();
    void cmdPreview_Click();
    void cmdFill_Click();
    void cmdFillItems_Click();
    void cmdReturnHoldingItems_Click();
    // A new purchase return filled from outside (the expired-stock window):
    // the party box takes the supplier, the grid the lines, and the tax
    // percentages, amounts and totals follow as after line entry.
    void fillReturnLines(const QString& party, qint64 ledgerId, const std::vector<JournalLine>& lines);

    QString MVchType;
    bool mblnEditMode = false;
    int mEnumWinMode = ReceiptNote;

    // The voucher as the controls show it (lines carry their grid rows).
    Voucher readVoucher() const;
    ui::GridEditController* gridController() const { return m_ctl; }
    ui::GridEditController* chargesController() const { return m_subCtl; }
    qint64 vchId() const { return m_vchId; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // form (frmStockJournalForm.cpp)
    void buildForm();
    QWidget* buildHeader();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void setupGrid();
    void setEditors();

    // extra charges (frmStockJournalCharges.cpp)
    void buildCharges();
    void toggleCharges();
    void hideCharges();
    void numberCharges();
    std::vector<Charge> readCharges() const;
    void showCharges(const std::vector<Charge>& charges);
    void fillChargeNames();
    bool chargeKey(QKeyEvent* ke);

    // voucher <-> controls (frmStockJournal.cpp)
    void showVoucher(const Voucher& v);
    void showTotals(const Voucher& v);
    void writeLine(const JournalLine& l);
    void clearGrid();
    void fillLists();
    bool windowKey(QKeyEvent* ke);
    void onVoucherListChosen();
    void onTaxModeChosen();
    void fillLines(const std::vector<JournalLine>& lines);
    StockJournalStore store() const;
    StockJournalCalc calc() const;
    // What the user can change of the voucher shown (header, lines, charges),
    // to tell a stored voucher changed since it was opened or saved.
    QByteArray shownInputs() const;

    // grid and pickers (frmStockJournalGrid.cpp)
    bool editorKey(QWidget* editor, QKeyEvent* ke);
    bool partyKey(QKeyEvent* ke);
    void onPartyFocusIn();
    void onItemEditorFocus();
    void onBatchEditorFocus();
    void onBatchChosen(const QString& batch);
    // The bill a return is made against (invId, 0 when not known): its
    // number, date and amount, the party's GSTIN it was made to, for a sales
    // return its bill type and place of supply; and the GSTR-1 section the
    // note falls in with them.
    void showOriginalBill(qint64 invId, const QString& no, const QDate& date, double amount,
                          const QString& billType, qint64 stateId);
    // The Bill No the user named (typed), empty when the box is empty or
    // shows the bill the window found for the lines.
    QString namedBillNo() const;
    // After a sales-return line took its bill: the bill boxes show it while
    // every line comes from that one bill, and are emptied otherwise.
    void showLinesBill(const Voucher& v, const JournalLine& line, const BilledLine& billed);
    // The bill a return line of that batch comes back from: the one bill of
    // the party holding it with goods left to take back, or the one the user
    // types when several have (0: none, or none chosen).
    qint64 chooseReturnBill(int row, qint64 itemId, const QString& batch);
    void onBillNoEntered();
    // Enter in the batch box: a batch of the list is taken; one the item does
    // not have is refused where the kind takes known batches only (true: the
    // key is used up).
    bool batchKeyEnter();
    QString batchTaken(int row) const;    // the batch whose details the line took
    QString lineTitle(int row) const;     // "line 2 (CROCIN ADVANCE)"
    void focusRefusal(const document::Refusal& r, const Voucher& v);
    // The voucher shown, as a save would store it, for its print; nullopt
    // after the save's refusal was shown (nothing is printed then).
    // shownFigures: the paper shows the window's figures, not the stored
    // voucher read anew.
    std::optional<Voucher> printableVoucher(bool shownFigures = true);
    // Saves the voucher shown; once stored it is printed by `print` when
    // given, else after the question "Do you want to print".
    void saveShown(const std::function<void()>& print);
    // A new voucher is printed only once saved, with the number it is stored
    // under: the user is asked to save it now (and then `print` runs). True
    // when the voucher was new (the print was taken care of here).
    bool printedOnceSaved(const std::function<void()>& print);
    void onValueEdited(const QString& text);
    void focusGridRow1();
    qint64 rowItem(int row) const;

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_vchId = 0;             // txtVchNo's tag
    qint64 m_ledgerId = 101;        // txtParty's tag
    QByteArray m_stamp;             // the stored voucher as opened
    QByteArray m_shownInputs;       // shownInputs() of a stored voucher as opened or saved
    bool m_loadFailed = false;
    bool m_closeAsked = false;      // deleted or saved: closes without the question
    ui::GridEditController* m_subCtl = nullptr;   // the charges grid
    bool m_bothQuantities = false;  // "Negative" shows both quantity columns
    bool m_fillingBatches = false;
    QString m_billNoFilled;         // the Bill No the window filled in itself
    double m_billShare = 0;         // a return's share of its bills' cash discount and round-off, as saved
    bool m_layoutDone = false;

public:
    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QLineEdit* txtParty = nullptr;
    QLabel* lblParty = nullptr;
    QLineEdit* txtNarration = nullptr;
    QComboBox* cboMOP = nullptr;
    QLabel* lblMOP = nullptr;
    QComboBox* cboSalesMan = nullptr;
    QLabel* lblSalesMan = nullptr;
    QCheckBox* chkProcessed = nullptr;
    QComboBox* cboreturnType = nullptr;
    QLabel* lblreturnType = nullptr;
    QComboBox* cboTaxMode = nullptr;
    QLabel* lblTaxMode = nullptr;
    QComboBox* cboTaxType = nullptr;
    QComboBox* cboState = nullptr;
    QLineEdit* txtpartyGSTN = nullptr;
    QLabel* TXTINTERSTATE = nullptr;
    QComboBox* cboBillType = nullptr;
    QLineEdit* txtBillNO = nullptr;
    QDateEdit* dtpBillDate = nullptr;
    QLineEdit* txtBillAmount = nullptr;
    QLineEdit* txtOtherExp = nullptr;
    QLabel* lblOtherExp = nullptr;
    QLineEdit* txtDiscountAmt = nullptr;
    QLabel* lblDiscountAmt = nullptr;
    QLabel* txtBalance = nullptr;
    QLabel* lblBalance = nullptr;
    QLabel* txtTaxAmount = nullptr;
    QLabel* lblTaxAmount = nullptr;
    QLabel* txtCGSTTot = nullptr;
    QLabel* txtSGSTTot = nullptr;
    QLabel* txtIGSTTOT = nullptr;
    QLabel* txtQOH = nullptr;
    QComboBox* cboInvScheme = nullptr;

    QTableWidget* msg = nullptr;
    QLineEdit* cbo = nullptr;
    QComboBox* cbobatch = nullptr;
    QLineEdit* dtpFloat = nullptr;   // dates of the grid; an expiry as MM/YY
    QLineEdit* txtfloat = nullptr;
    QListWidget* lstBillNos = nullptr;
    QGroupBox* fraReturnsShow = nullptr;
    QListWidget* lstManufacturer = nullptr;
    QGroupBox* fraSub = nullptr;
    QTableWidget* msgSub = nullptr;
    QComboBox* cboSubFloat = nullptr;
    QLineEdit* txtSubFloat = nullptr;
    QPushButton* cmdSub = nullptr;
    QPushButton* cmdSubSubmit = nullptr;

    QPushButton* cmdFill = nullptr;
    QPushButton* cmdReturnHoldingItems = nullptr;
    QPushButton* cmdFillItems = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdSubmitCriteria = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace stock
