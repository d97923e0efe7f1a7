#pragma once
// The asset register: the fixed assets kept under each fixed-asset ledger,
// edited in a grid and saved for the ledger at once.

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class GridEditController;
}

namespace masters {

class frmAssetRegister : public QWidget {
    Q_OBJECT
public:
    explicit frmAssetRegister(QWidget* parent = nullptr);
    // Loads the chosen ledger's assets into the grid.
    void loadAssets();
    bool save();
    QTableWidget* grid() const { return msgAsset; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QComboBox* cboLedger;
    QTableWidget* msgAsset;
    QLineEdit* txtfloat;
    ui::GridEditController* m_ctl;
    QString m_stamp;   // of the listed ledger's assets as loaded
};

} // namespace masters
