#pragma once
// The opening-stock window: a voucher of "Opening Stock" lines by batch, rack
// and pack. The form copies between its grid and an OpeningVoucher; checks
// and the save are OpeningStockStore.

#include "stock/OpeningStock.h"
#include "stock/StockVoucherWindow.h"

class QComboBox;
class QPushButton;

namespace stock {

class frmOpeningStock : public StockVoucherWindow {
    Q_OBJECT
public:
    explicit frmOpeningStock(QWidget* parent = nullptr);

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnExpired = false);
    void newEntry() override;
    bool DeleteEntry(qint64 refID) override;
    void CalculateAmount() override;
    void cmdSave_Click() override;
    void cmdExcel_Click();

    // The grid as a voucher (lines carry their grid rows).
    OpeningVoucher readVoucher() const;
    // Puts a line into the grid's entry row (as the item picker and batch list would).
    void addLine(const OpeningLine& l);

    QComboBox* cboRack = nullptr;
    QComboBox* cboSalesMan = nullptr;
    QPushButton* cmdExcel = nullptr;

protected:
    bool LoadVoucher(qint64 refID) override { return LoadWindow(MVchType, refID > 0, refID); }
    void refreshLists() override;
    QDate voucherListFrom() const override;
    bool otherKey(QObject* o, QKeyEvent* ke) override;
    void otherEvent(QObject* o, QEvent* e) override;
    void onItemEditorFocus() override;
    void fillFromBatch(int row, const BatchRow& b) override;
    QString closeQuestion() const override;

private:
    void buildForm();
    void writeLine(int row, const OpeningLine& l);
    OpeningLine readLine(int row) const;
    void onValueEdited(const QString& text);
    void onCellEntered(int row, int column);
    OpeningStockStore store() const;

    QDate m_savedDate;
};

} // namespace stock
