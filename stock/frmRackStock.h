#pragma once
// The physical-stock window: the batches of a rack or of an item with their
// quantity on hand; the user types the counted quantity (Actual) where it
// differs and saves the differences. It also moves the listed items to a new
// rack and sets one item's rack. Checks and the save are PhysicalStockStore.

#include "stock/PhysicalStock.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace ui { class GridEditController; }

namespace stock {

class frmRackStock : public QWidget {
    Q_OBJECT
public:
    explicit frmRackStock(QWidget* parent = nullptr);
    ~frmRackStock() override;

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {});
    void newEntry();
    bool DeleteEntry(qint64 refID);
    void CalculateAmount();
    void cmdSave_Click();
    void cmdDelete_Click();
    // Print (F6): the printout of the stored voucher that is open.
    void cmdPrint_Click();
    void cmdTransfer_Click();
    // Counting by rack (the Existing Rack list's entry) and by item.
    void FillRackStock(const QString& rack);
    void FillItemStock(qint64 itemId, const QString& itemCode = {});
    // A typed cell of the grid, as the number editor passes it on.
    void typeCell(int row, int column, const QString& text);

    PhysicalVoucher readVoucher() const;
    ui::GridEditController* gridController() const { return m_ctl; }

    QString MVchType = QStringLiteral("Physical Stock");
    bool mblnEditMode = false;
    bool mblnRackEdited = false;

    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QLineEdit* txtNarration = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QComboBox* cboRack = nullptr;
    QComboBox* cboNewRack = nullptr;
    QPushButton* cmdTransfer = nullptr;
    QLineEdit* txtItemName = nullptr;
    QPushButton* cmdLoad = nullptr;
    QLineEdit* txtrack = nullptr;
    QTableWidget* msg = nullptr;
    QListWidget* lstBillNos = nullptr;
    QLineEdit* cbo = nullptr;          // the item editor of new lines (the picker fills it)
    QComboBox* cboBatch = nullptr;
    QLineEdit* dtpFloat = nullptr;   // dates of the grid; an expiry as MM/YY
    QLineEdit* txtfloat = nullptr;
    QComboBox* cboFloatRateInc = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildForm();
    void refreshLists();
    void clearGrid();
    void showLines(const std::vector<PhysicalLine>& lines);
    void writeLine(int row, const PhysicalLine& l);
    PhysicalLine readLine(int row) const;
    qint64 rowItem(int row) const;
    bool windowKey(QKeyEvent* ke);
    void onItemBoxFocus();
    void onItemEditorFocus();
    void onBatchEditorFocus();
    void onBatchChosen(const QString& batch);
    void toggleVoucherList();
    void onVoucherListChosen();
    PhysicalStockStore store() const;

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_vchId = 0;
    qint64 m_itemId = 0;            // the item chosen on the item tab
    QByteArray m_stamp;
    bool m_loadFailed = false;
    bool m_closeAsked = false;
    bool m_filling = false;
    bool m_fillingBatches = false;
};

} // namespace stock
