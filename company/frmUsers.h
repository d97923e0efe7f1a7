#pragma once
// The users window frmUsers ("Users") and the password change window
// frmUserPasswordChange ("Change Password"). Users.h holds the saves.

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace company {

class frmUsers : public QWidget {
    Q_OBJECT
public:
    explicit frmUsers(QWidget* parent = nullptr);

    // Rights check (open) on "User"; then empty for a new user or on user refID.
    bool LoadWindow(qint64 refID, bool blnEditMode);
    bool cmdSave_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // Typed entries not saved are not closed without a question.
    void closeEvent(QCloseEvent* e) override;

private:
    void prepareNew();
    // The boxes as one text, to tell whether anything was typed since.
    QString entriesSnapshot() const;

    QString m_unchanged;
    bool m_newEntry = true;
    qint64 m_id = 0;
    QString m_stamp;   // of the entry as loaded
    QLineEdit *txtUserName, *txtPassword, *txtConfirmPassword;
    QComboBox *cboGroup, *cboStatus;
    QPushButton *cmdSave, *cmdCancel;
    QLabel* lblStatus;   // says which new user was stored
};

class frmUserPasswordChange : public QDialog {
    Q_OBJECT
public:
    explicit frmUserPasswordChange(QWidget* parent = nullptr);

    // Shown above the change after the first login with the default password.
    void setNotice(const QString& text);
    bool cmdApply_Click();
    // Applies what was typed; closes only when that succeeded.
    void cmdOK_Click();
    // Closing gives the keyboard focus back to where it was when the window opened.
    void done(int result) override;

private:
    QPointer<QWidget> m_returnFocus;   // the control that had the focus before
    QPointer<QWidget> m_returnWindow;  // its top-level window
    QLineEdit *txtUserName, *txtOldPassword, *txtPassword, *txtConfirmPassword;
    QPushButton *cmdOK, *cmdCancel, *cmdApply;
    QLabel* lblNotice;
};

} // namespace company
