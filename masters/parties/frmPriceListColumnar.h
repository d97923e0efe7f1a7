#pragma once
// The columnar price updater ("Price Updator"): one row per item, one column
// per active price list; every item's rate or percentage typed at once.

#include "masters/parties/PriceUpdaterLogic.h"
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ui {
class GridEditController;
}

namespace masters {

class frmPriceListColumnar : public QWidget {
    Q_OBJECT
public:
    explicit frmPriceListColumnar(QWidget* parent = nullptr);
    bool LoadWindow(bool blnEditMode, qint64 RefID);
    // Fills the grid by the chosen criterion. False when there is no list.
    bool showItems();
    bool save();
    // Moves the current cell for a key of the floating box (Enter, Shift+Enter, Down).
    bool NavigateCtrl(int KeyCode, Qt::KeyboardModifiers Shift, QTableWidget* grid, bool blnRowAdd);
    QTableWidget* grid() const { return msg; }
    QLineEdit* floatBox() const { return txtfloat; }
    bool mblnEditMode = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void criterionChanged();
    void checkLimit();
    QComboBox *cboCriteria, *cboSelect;
    QPushButton *cmdShowItems, *cmdSave;
    QTableWidget* msg;
    QLineEdit* txtfloat;
    ui::GridEditController* m_ctl;
};

} // namespace masters
