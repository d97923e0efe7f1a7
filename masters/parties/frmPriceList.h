#pragma once
// The price-list window: a list's header (name, description, method, "Show As
// Discount", active flag, calculation type, service-charge percentage).

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace masters {

class frmPriceList : public QWidget {
    Q_OBJECT
public:
    explicit frmPriceList(QWidget* parent = nullptr);
    bool LoadWindow(bool blnEditMode, qint64 RefID);
    bool save();
    bool mblnEditMode = false;
    QString m_stamp;   // of the list's header as loaded
    // A calling window's list: a newly saved list is added and selected there.
    QPointer<QComboBox> CtlPassed;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showServCharge();
    QLineEdit *txtPriceList, *txtDescription, *txtServCharge;
    QRadioButton *optBlnPercentage, *optBlnFixedRate;
    QCheckBox *chkShowasDiscount, *chkActivate;
    QComboBox* cboCalculationType;
    QLabel* lblServCharge;
    QPushButton *cmdsave, *cmdClose;
};

class frmPriceListColumnar;

} // namespace masters
