#pragma once
// The batch rate editor frmBatchPriceUpdater ("Batch price updater"): corrects
// the rates and the expiry of one batch of one item.

#include "masters/items/BatchRates.h"
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace masters {

class frmBatchPriceUpdater : public QWidget {
    Q_OBJECT
public:
    explicit frmBatchPriceUpdater(QWidget* parent = nullptr);

    // Takes over the item chosen in the picker (gItemSelection) and fills the batches.
    void takeOverSelection();
    // Shows the chosen batch's rates and expiry.
    void batchChosen();
    // "Update": true when rows were changed.
    bool cmdUpdate_Click();
    qint64 itemId() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit *txtItemName, *txtPrate, *txtPTR, *txtSrate, *TXTMRP, *txtPack;
    QComboBox* cbobatch;
    QDateEdit* dtpExpiryDate;
    QCheckBox* chkRateInclusive;
    QPushButton *cmdUpdate, *cmdClose;
    qint64 m_stockId = 0;   // the batch shown, and the stamp of its rates then
    QString m_stamp;
    QDate m_batchExpiry;        // the chosen batch's own expiry (invalid: none)
    QDate m_shownExpiry;        // what the picker showed for it
};

} // namespace masters
