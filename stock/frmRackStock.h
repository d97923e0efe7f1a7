#pragma once
// The physical-stock window: the batches of a rack or of an item with their
// quantity on hand; the user types the counted quantity (Actual) where it
// differs and saves the differences. It also moves the listed items to a new
// rack and sets one item's rack. Checks and the save are PhysicalStockStore.

#include "stock/PhysicalStock.h"
#include "stock/StockVoucherWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace stock {

class frmRackStock : public StockVoucherWindow {
    Q_OBJECT
public:
    explicit frmRackStock(QWidget* parent = nullptr);

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {});
    void newEntry() override;
    bool DeleteEntry(qint64 refID) override;
    void CalculateAmount() override;
    void cmdSave_Click() override;
    // Print (F6): the printout of the stored voucher that is open.
    void cmdPrint_Click();
    void cmdTransfer_Click();
    // Counting by rack (the Existing Rack list's entry) and by item.
    void FillRackStock(const QString& rack);
    void FillItemStock(qint64 itemId, const QString& itemCode = {});
    // A typed cell of the grid, as the number editor passes it on.
    void typeCell(int row, int column, const QString& text);

    PhysicalVoucher readVoucher() const;

    bool mblnRackEdited = false;

    QLineEdit* txtNarration = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QComboBox* cboRack = nullptr;
    QComboBox* cboNewRack = nullptr;
    QPushButton* cmdTransfer = nullptr;
    QLineEdit* txtItemName = nullptr;
    QPushButton* cmdLoad = nullptr;
    QLineEdit* txtrack = nullptr;
    QPushButton* cmdPrint = nullptr;

protected:
    bool LoadVoucher(qint64 refID) override { return LoadWindow(MVchType, refID > 0, refID); }
    void refreshLists() override;
    bool windowKey(QKeyEvent* ke) override;
    bool otherKey(QObject* o, QKeyEvent* ke) override;
    void otherEvent(QObject* o, QEvent* e) override;
    void onItemEditorFocus() override;
    void fillFromBatch(int row, const BatchRow& b) override;
    QString closeQuestion() const override;

private:
    void buildForm();
    void showLines(const std::vector<PhysicalLine>& lines);
    void writeLine(int row, const PhysicalLine& l);
    PhysicalLine readLine(int row) const;
    void onItemBoxFocus();
    PhysicalStockStore store() const;

    qint64 m_itemId = 0;            // the item chosen on the item tab
    bool m_filling = false;
};

} // namespace stock
