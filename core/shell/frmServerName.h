#pragma once
// Where the company databases live: the embedded SQLite data folder of this
// machine, or a PostgreSQL server (host, port, user). OK tests the connection
// and, when it answers, writes the setting into Resources/ServerName.ini.
// Passwords are not asked here: a PostgreSQL server's password comes from
// libpq's password file (~/.pgpass); the program never changes a server's passwords.

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QSpinBox;
class QLabel;

class frmServerName : public QDialog {
    Q_OBJECT
public:
    explicit frmServerName(QWidget* parent = nullptr);

    // The server setting the boxes describe ("local", "host=local folder=…",
    // "host=… port=… user=…").
    QString serverSetting() const;
    // OK: gServerName <- the setting; writes ServerName.ini when the server answers;
    // closes the window in any case. False when the server did not answer.
    bool cmdOK_Click();
    // Connects to the server of the setting; the error text when it fails.
    static bool testServer(const QString& setting, QString* error = nullptr);

protected:
    void reject() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void updateBoxes();
    QRadioButton* m_sqlite;
    QRadioButton* m_pg;
    QLineEdit* m_folder;
    QLineEdit* m_host;
    QSpinBox* m_port;
    QLineEdit* m_user;
};
