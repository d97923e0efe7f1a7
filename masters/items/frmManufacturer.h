#pragma once
// The manufacturer window frmManufacturer ("Manufacturer").

#include <QPointer>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace masters {

class frmManufacturer : public QWidget {
    Q_OBJECT
public:
    explicit frmManufacturer(QWidget* parent = nullptr);

    // Not editing: empty boxes for a new one. Editing: shows manufacturer refID.
    void LoadWindow(bool blnEditMode, qint64 refID);
    // The calling window's manufacturer list: a new manufacturer is added and chosen.
    QPointer<QComboBox> CtlPassed;
    bool cmdSave_Click();
    bool editMode() const { return m_edit; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void clearForNew();

    bool m_edit = false;
    QString m_stamp;   // of the manufacturer as shown
    QLineEdit *txtRoute, *txtMnfCode, *txtMobileNo;
    QPushButton *cmdSave, *cmdClose;
};

} // namespace masters
