/*
 * Declares two separate QWidget windows, each filled through LoadWindow() and stored through
 * save(), which both report their result as a bool; m_stamp keeps the mark of the loaded record
 * between the two calls.
 */
#pragma once
// The employee window and the account-group window.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace masters {

class frmEmployee : public QWidget {
    Q_OBJECT
public:
    explicit frmEmployee(QWidget* parent = nullptr);
    bool LoadWindow(qint64 EmployeeID, bool blnEditMode);
    void Clear();
    void EnableMe(int Entype = 0);
    bool save();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QLineEdit *txtempcode, *txtfname, *txtphone, *txtemal, *txtedn, *txtCommission;
    QPlainTextEdit* txtaddress;
    QComboBox *cbosex, *cboMAritial;
    QCheckBox* chkCreateLedger;
    QLabel* txtempid;
    QPushButton *cmdSave, *cmdclose;
    bool m_new = true;
    QString m_stamp;   // of the employee as loaded
};

class frmAccountGroup : public QWidget {
    Q_OBJECT
public:
    explicit frmAccountGroup(QWidget* parent = nullptr);
    // The flag comes first and the id second, the reverse of frmEmployee::LoadWindow; bool and
    // qint64 convert into each other silently, so swapped arguments still compile.
    bool LoadWindow(bool blnEditMode, qint64 RefID);
    bool save();
    bool mblnEditMode = false;
    QString m_stamp;   // of the group as loaded

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void NewAccountGroup();
    QComboBox* cboAccountGroup;
    QLineEdit* txtAccgroup;
    QPushButton *cmdsave, *cmdclose;
};

} // namespace masters
