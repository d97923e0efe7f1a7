#pragma once
// The order window: a sales order from a customer or a purchase order to a
// supplier, in one layout. The form copies between its controls and the
// order logic (OrderDocument for the arithmetic, OrderStore for save, delete
// and load, OrderQueries for the look-ups and the reorder proposal).

#include "core/document/Figures.h"
#include "purchase/OrderDocument.h"

#include <QWidget>

class QCloseEvent;
class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }

namespace purchase {

// The columns of the order grid.
enum OrderColumn {
    OColNo = 0, OColCode = 1, OColQoh = 2, OColRol = 3, OColQty = 4, OColRate = 5,
    OColTaxPer = 6, OColTaxAmt = 7, OColAmount = 8, OColStockDet = 9, OColBalQty = 10,
    OColTax = 11, OColAst = 12, OColConversion = 13, OColRefRate = 14, OColPrate = 15,
    OColCount = 16
};

class frmOrder : public QWidget {
    Q_OBJECT
public:
    explicit frmOrder(QWidget* parent = nullptr);
    ~frmOrder() override;

    // Prepares the window for the kind ("SalesOrder", "Sales Order",
    // "PurchaseOrder", "Purchase Order") with a new order (blnEditMode false)
    // or the stored order lngRefID. True after a stored order, False after a new one.
    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 lngRefID, const QString& AdnlRefNO = {});
    void newEntry();
    void cmdSave_Click();
    // Prints the order shown (its stored rows) into the order report's preview.
    void cmdPrint_Click();
    // Asks, then deletes the stored order shown.
    void cmdCancel_Click();
    // Deletes the stored order the window shows; false for a new order.
    bool DeleteEntry(qint64 lngRefID);
    void cmdREfresh_Click();
    // Replaces the lines with the reorder proposal of the chosen supplier.
    void cmdFillItems_Click();
    bool CheckDupIngrid(QTableWidget* grid) const;
    double GetSavings() const;
    void ShowOrderTotals();

    QString MVchType = QStringLiteral("SalesOrder");
    bool mblnEditMode = false;

    // The order as the controls show it (lines carry their grid rows).
    // The order as the grid shows it. With a reader (the save), the cells the
    // user types (quantity, rate, amount) are read through it, the first that
    // is no figure an order holds kept as its refusal; without one they read
    // as the running totals read them ("1,000" is a thousand).
    Order readOrder(document::FigureReader* strict = nullptr) const;
    qint64 invId() const { return m_invId; }
    qint64 partyLedgerId() const { return m_ledgerId; }
    bool isDrawnOn() const { return m_drawnOn; }
    bool isPurchaseOrder() const { return orderKindOf(MVchType) == OrderKind::Purchase; }
    ui::GridEditController* gridController() const { return m_ctl; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // form (frmOrderForm.cpp)
    void buildForm();
    QWidget* buildHeader();
    QWidget* buildButtons();
    void setupGrid();
    void buildOverlays();

    // order <-> controls (frmOrder.cpp)
    void showOrder(const Order& o);
    void clearGrid();
    void writeLine(int row, const OrderLine& l);
    void fillSalesmen();
    void FillOrderList();
    void onOrderListChosen();
    bool windowKey(QKeyEvent* ke);
    void tryClose();

    // lines and party (frmOrderGrid.cpp)
    void openPartyPicker(const QString& typed);
    bool partyKey(QKeyEvent* ke);
    void onPartyFocusIn();
    bool editorKey(QWidget* editor, QKeyEvent* ke);
    void onItemEditorFocus();
    void onValueEdited(const QString& text);
    void onCellEntered(int row, int column);
    void showMonthlySales(qint64 itemId);
    void showHistory(qint64 itemId);
    void hidePanels();
    qint64 rowItem(int row) const;
    void focusGridRow1();

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_refId = 0;          // the id LoadWindow was given
    qint64 m_invId = 0;          // txtVchNo's hidden internal id
    QString m_storedStamp;       // the stored order's rows as they were opened
    qint64 m_autoNumber = 0;     // txtVchNo's hidden sequence number
    qint64 m_ledgerId = 100;     // txtParty's hidden ledger id
    double m_otherExp = 0, m_advance = 0;
    bool m_drawnOn = false;
    bool m_busy = false;

public:
    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QPlainTextEdit* txtParty = nullptr;
    QLabel* lblParty = nullptr;
    QComboBox* cboSalesMan = nullptr;
    QComboBox* cboMOP = nullptr;
    QLineEdit* txtOtherExp = nullptr;
    QLineEdit* txtAdvance = nullptr;
    QLineEdit* txtEsAmount = nullptr;
    QLineEdit* txtNetEsAmt = nullptr;
    QLabel* txtBalance = nullptr;
    QLabel* lblBalanceAmt = nullptr;
    QLabel* lblItemDetails = nullptr;
    QLabel* lblHelp = nullptr;
    QTableWidget* msfgItemDetails = nullptr;
    QTableWidget* msgDisplay = nullptr;
    QTableWidget* msgMargin = nullptr;
    QLineEdit* cbo = nullptr;
    QLineEdit* txtfloat = nullptr;
    QListWidget* lstInvNos = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdFillItems = nullptr;
};

} // namespace purchase
