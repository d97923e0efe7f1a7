#pragma once
// The company window frmCompanySettings ("Comapny Settings"): a new company
// copied from the model database, or the open company's record and financial
// year (Companies.h holds the saves).

#include <QWidget>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace company {

class frmCompanySettings : public QWidget {
    Q_OBJECT
public:
    explicit frmCompanySettings(QWidget* parent = nullptr);

    // blnNew: a new company; else the open company's record.
    void LoadWindow(bool blnNew);
    bool cmdSubmit_Click();
    bool mblnEditMode = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit *txtCompCode, *txtNam, *txtKgst, *txtCst, *txtCity, *txtPin, *txtCountry, *txtPhone, *txtFax;
    QPlainTextEdit *txtadd, *txtEmail;
    QComboBox* cboState;
    QDateEdit *dtpFystart, *dtpFyEnd;
    QPushButton *cmdSubmit, *cmdClose;
    qint64 m_companyId = 0;
};

} // namespace company
