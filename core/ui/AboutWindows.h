#pragma once
// The About window, the system-information window it opens, and the
// customer-support window. All three are shown modally by their callers.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QTimer;

// About: the product, the company the program is licenced to, "&System" for the
// machine's details, "OK".
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
    // Writes "System information checked" to the activity log and shows the
    // system-information window.
    void cmdSysInfo_Click();
    void StartSysInfo();
};

// The machine's details: computer, operating system, processor, memory, screen,
// program and data folders (txtInfo), with "OK".
class frmSystemInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmSystemInfo(QWidget* parent = nullptr);
    static QString machineDetails();
};

// Customer support: the maker's telephone numbers and mail addresses, links to
// the remote-support tool and the video tutorials; closes itself after five
// seconds. The contacts are settings (registry under the program's own name,
// section "Support") with placeholder defaults.
class frmSupport : public QDialog {
    Q_OBJECT
public:
    explicit frmSupport(QWidget* parent = nullptr);

    // Settings keys of section "Support" and their defaults.
    static QString setting(const QString& key);
    static const char* const kSupportNumbers;
    static const char* const kSupportEmails;
    static const char* const kAppellateEmail;
    static const char* const kWhatsApp;
    static const char* const kRemoteSupportUrl;
    static const char* const kVideoTutorialsUrl;

    void OpenRemoteSupport();
    void OpenVideoTutorials();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    // The five seconds count from when the window is seen.
    void showEvent(QShowEvent* e) override;

private:
    QLabel* m_remote[2] = {};
    QLabel* m_videos[2] = {};
};
