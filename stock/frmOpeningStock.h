#pragma once
// The opening-stock window: a voucher of "Opening Stock" lines by batch, rack
// and pack. The form copies between its grid and an OpeningVoucher; checks
// and the save are OpeningStockStore.

#include "stock/OpeningStock.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace ui { class GridEditController; }

namespace stock {

class frmOpeningStock : public QWidget {
    Q_OBJECT
public:
    explicit frmOpeningStock(QWidget* parent = nullptr);
    ~frmOpeningStock() override;

    bool LoadWindow(const QString& VchType, bool blnEditMode, qint64 refID, const QString& AdnlRefNO = {},
                    bool blnExpired = false);
    void newEntry();
    bool DeleteEntry(qint64 refID);
    void CalculateAmount();
    void cmdSave_Click();
    void cmdDelete_Click();
    void cmdExcel_Click();

    // The grid as a voucher (lines carry their grid rows).
    OpeningVoucher readVoucher() const;
    // Puts a line into the grid's entry row (as the item picker and batch list would).
    void addLine(const OpeningLine& l);
    ui::GridEditController* gridController() const { return m_ctl; }
    qint64 vchId() const { return m_vchId; }

    QString MVchType = QStringLiteral("Opening Stock");
    bool mblnEditMode = false;

    QLineEdit* txtVchNo = nullptr;
    QLabel* lblVchNo = nullptr;
    QDateEdit* dtpVchDate = nullptr;
    QTableWidget* msg = nullptr;
    QListWidget* lstBillNos = nullptr;
    QLineEdit* cbo = nullptr;
    QComboBox* cboBatch = nullptr;
    QLineEdit* dtpFloat = nullptr;   // dates of the grid; an expiry as MM/YY
    QComboBox* cboRack = nullptr;
    QLineEdit* txtfloat = nullptr;
    QComboBox* cboFloatRateInc = nullptr;
    QComboBox* cboSalesMan = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdcancel = nullptr;
    QPushButton* cmdREfresh = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdExcel = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildForm();
    void refreshLists();
    void clearGrid();
    void writeLine(int row, const OpeningLine& l);
    OpeningLine readLine(int row) const;
    qint64 rowItem(int row) const;
    bool windowKey(QKeyEvent* ke);
    bool editorKey(QWidget* editor, QKeyEvent* ke);
    void onItemEditorFocus();
    void onBatchEditorFocus();
    void onBatchChosen(const QString& batch);
    void onValueEdited(const QString& text);
    void onCellEntered(int row, int column);
    void toggleVoucherList();
    void onVoucherListChosen();
    OpeningStockStore store() const;

    ui::GridEditController* m_ctl = nullptr;
    qint64 m_vchId = 0;
    QDate m_savedDate;
    QByteArray m_stamp;
    bool m_loadFailed = false;
    bool m_fillingBatches = false;
    bool m_closeAsked = false;
};

} // namespace stock
