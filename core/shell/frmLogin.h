#pragma once
// The login window: finds the server and the install type, lists the companies
// and checks the user; OK starts the user's work, Cancel ends the program.

#include "core/db/Database.h"
#include "core/shell/LoginLogic.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTimer;
class frmMDIMain;

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(frmMDIMain* main, QWidget* parent = nullptr);
    ~frmLogin() override;

    // The window's load: reads the files, provisions a first run, lists the
    // companies, and shows the window modally over the main window.
    void startLogin();
    // The load steps without showing the window.
    void loadWindow();

    // A change of login while the program works on: Esc closes the window
    // and the user stays logged in as before.
    void setChangingLogin(bool on) { m_changing = on; }

    // OK and Cancel.
    bool cmdOK_Click();
    void cmdCancel_Click();
    bool LogCheck();

    QComboBox* txtUserName() const { return m_user; }
    QLineEdit* txtPassword() const { return m_password; }
    QCheckBox* chkpwd() const { return m_save; }
    QComboBox* cboCompanyDisp() const { return m_companyDisp; }
    QComboBox* cboCompany() const { return m_company; }
    QDateEdit* dtpAppDate() const { return m_date; }
    shell::LoginLogic& logic() { return m_logic; }

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectCompany(int pos);
    // The server window, then the company list of the server chosen.
    void chooseServer();
    frmMDIMain* m_main;
    shell::LoginLogic m_logic;
    QComboBox* m_user;
    QLineEdit* m_password;
    QCheckBox* m_save;
    QComboBox* m_companyDisp;
    QComboBox* m_company;
    QDateEdit* m_date;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QPoint m_dragFrom;
    db::Database m_startup;   // the startup connection this window opened
    bool m_loggedIn = false;
    bool m_changing = false;
    // Opens the chosen company's connection once the window shows, while the
    // user types (mdlConnection::PrepareCompanyDb).
    QTimer* m_prepare;
};
