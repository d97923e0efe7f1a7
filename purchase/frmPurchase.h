#pragma once
// The purchase bill window: a supplier's invoice with its lines, entered by
// keyboard. The form copies between its controls and the purchase logic
// (PurchaseCalc for the arithmetic, PurchaseStore for save, delete and load,
// PurchaseQueries for the look-ups).

#include "core/document/Refusal.h"
#include "purchase/PurchaseCalc.h"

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

namespace purchase {

class frmPurchase : public QWidget {
    Q_OBJECT
public:
    explicit frmPurchase(QWidget* parent = nullptr);
    ~frmPurchase() override;

    // A new bill (blnEditMode false) or the stored bill refID; SelectItemID,
    // when not 0, makes that item's line current. False when the user may not
    // open the window.
    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID,
                    const QString& AdnlRefNO = {}, qint64 SelectItemID = 0);
    void newEntry();
    void CalcAmounts();
    void ChangeTaxPercentages(bool BlnChangeTaxofSingleItem, int ActiveRow);
    void cmdsave_Click();
    bool DeleteEntry(qint64 refID);
    void cmdCancel_Click();
    // Prints the bill as shown through the purchase print layout: a new or
    // changed bill only when its save would take it as shown, a stored one
    // shown unchanged only while it is still what is stored.
    void cmdPrint_Click();

    QString MVchType = QStringLiteral("Purchase");
    bool mblnEditMode = false;

    // The bill as the controls show it (lines carry their grid rows).
    PurchaseBill readBill() const;
    // The boxes under the lines read for a save ("1,000" is a thousand); false
    // when one is no figure the bill can hold (told, and the focus put there).
    bool readBoxes(PurchaseBill& b);
    qint64 invId() const { return m_invId; }
    qint64 supplierId() const { return m_ledgerId; }
    ui::GridEditController* gridController() const { return m_ctl; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // form (frmPurchaseForm.cpp)
    void buildForm();
    QWidget* buildHeader();
    QWidget* buildTotals();
    QWidget* buildButtons();
    void buildOverlays();
    void setupGrid();

    // bill <-> controls (frmPurchase.cpp)
    void showBill(const PurchaseBill& b);
    void showTotals(const PurchaseBill& b);
    void writeLine(int row, const PurchaseLine& l, bool computedOnly);
    void clearGrid();
    void fillPendingOrders();
    void showOrderOfBill(qint64 orderId);
    bool windowKey(QKeyEvent* ke);
    void tryClose();
    // What the user can change on the bill, as one text: the window asks before
    // closing when it differs from the text taken when the bill was shown.
    QString billSnapshot() const;
    void markUnchanged();
    bool hasUnsavedChanges();
    bool askToClose();
    // The save's refusal: the focus on its box or line.
    void focusRefusal(const document::Refusal& r, const PurchaseBill& b);
    // True when the bill shown may go on paper (see cmdPrint_Click); else
    // why not was told and the focus put there.
    bool printable();
    // Lines whose expiry month has passed at the bill date are asked about
    // (No the default); False when the answer was No.
    bool confirmExpiredLines();
    bool onDateLeaving();
    void onTaxModeChosen();
    void onDiscPerEdited();
    void onDiscountAmtEdited();

    // header pickers, orders and recall (frmPurchaseHeader.cpp)
    void openSupplierPicker(const QString& typed);
    void onSupplierFocusIn();
    bool supplierKey(QKeyEvent* ke);
    void loadChosenOrder();
    void FillBillList();
    void onBillListChosen();

    // grid (frmPurchaseGrid.cpp)
    bool editorKey(QWidget* editor, QKeyEvent* ke);
    void onItemEditorFocus();
    void onBatchEditorFocus();
    void onBatchChosen(int index);
    void onValueEdited(const QString& text);
    void onCellEntered(int row, int column);
    void showHistory(qint64 itemId);
    int lineIndexOf(const PurchaseBill& b, int row) const;
    void focusGridRow1();

    PurchaseCalc m_calc;
    ui::GridEditController* m_ctl = nullptr;
    qint64 m_invId = 0;          // txtVchNo's tag
    qint64 m_autoNumber = 0;     // txtVchNo's hidden number
    QString m_storedStamp;       // the stored bill's rows as they were opened
    int m_storedState = 0;       // the stored bill's place of supply as it was opened
    qint64 m_ledgerId = 101;     // cboParty's tag
    QString mLastOrderID = QStringLiteral("-1");
    QString m_batchHidden;
    bool m_fillingBatches = false;
    bool m_busy = false;
    QString m_unchangedSnapshot;

public:
    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QDateEdit* dtpStockDate = nullptr;
    QLineEdit* cboParty = nullptr;
    QLabel* lblParty = nullptr;
    QComboBox* cboMOP = nullptr;
    QComboBox* cboTaxMode = nullptr;
    QComboBox* cboTaxType = nullptr;
    QComboBox* cboState = nullptr;
    QLineEdit* txtpartyGSTN = nullptr;
    QComboBox* cboBillType = nullptr;
    QLabel* lblOrders = nullptr;
    QComboBox* cboOrders = nullptr;
    QLineEdit* txtNarration = nullptr;
    QLineEdit* txtDiscountAmt = nullptr;
    QLineEdit* txtDiscPer = nullptr;
    QLineEdit* txtOtherExp = nullptr;
    QLineEdit* txtEntryTax = nullptr;
    QLineEdit* txtCashDisc = nullptr;
    QLineEdit* txtCessOnTax = nullptr;
    QLineEdit* txtRoundOff = nullptr;
    QCheckBox* chktaxForFree = nullptr;
    QCheckBox* chkManualTaxEntry = nullptr;

    QLabel* txtTaxAmount = nullptr;
    QLabel* txtBalance = nullptr;
    QLabel* lblBalance = nullptr;
    QLabel* txtCGSTTot = nullptr;
    QLabel* txtSGSTTot = nullptr;
    QLabel* txtIGSTTOT = nullptr;
    QLabel* txtCessTot = nullptr;   // the lines' cess: part of Net
    QLabel* txtAmount = nullptr;
    QLabel* txtGrossAmount = nullptr;
    QLabel* txtItemDisc = nullptr;
    QLabel* txtTaxableAmt = nullptr;
    QLabel* txtNTaxableAmt = nullptr;
    QLabel* txtSaleAmt = nullptr;
    QLabel* txtNetAmt = nullptr;
    QLabel* txtQtyTot = nullptr;
    QLabel* TXTINTERSTATE = nullptr;

    QTableWidget* msg = nullptr;
    QTableWidget* msgMargin = nullptr;
    QLineEdit* cbo = nullptr;
    QComboBox* cboSubFloat = nullptr;
    QLineEdit* dtpFloat = nullptr;   // the expiry editor: MM/YY, numeric or named month
    QLineEdit* txtfloat = nullptr;
    QComboBox* cboFloatRateInc = nullptr;
    QListWidget* lstBillNos = nullptr;
    QGroupBox* fraPTR = nullptr;
    QLineEdit* txtptrPercentage = nullptr;

    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;
};

} // namespace purchase
