#pragma once
// The main window frmMDIMain: the multiple-document frame that holds every
// working window, with the menu bar, the status bar, the Esc hook for printed
// reports, and the ways out of a login (close all, log out, exit).

#include "core/shell/Dispatcher.h"
#include "core/shell/WindowRegistry.h"
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QMdiArea;
class QLabel;
class frmExplorer;
class frmLogin;

class frmMDIMain : public QMainWindow {
    Q_OBJECT
public:
    // today: the date that decides whether the support window is due (tests pass one).
    explicit frmMDIMain(QWidget* parent = nullptr, const QDate& today = QDate());
    ~frmMDIMain() override;

    QMdiArea* mdiArea() const { return m_mdi; }

    // Status bar panels 1..6 (6 is "InstType").
    void setStatusPanel(int panel, const QString& text);
    QString statusPanel(int panel) const;

    // Menu entries by object name.
    QAction* menuAction(const QString& name) const;
    void setMenuVisible(const QString& name, bool visible);
    bool isMenuVisible(const QString& name) const;
    // Shows or hides "&GST Returns" after the settings cache is loaded.
    void applySettingsToMenus();

    // Child windows. The class name is the child widget's object name.
    QMdiSubWindow* addChildWindow(QWidget* w);
    QWidget* findChildWindow(const QString& className) const;
    QList<QWidget*> childWindows(const QString& className = {}) const;
    QWidget* activeChildWindow() const;
    void closeChildWindow(QWidget* w);
    // Opens a window of a later subsystem through the window registry (or the
    // not-available message), shows it, gives it the focus and focuses a control.
    QWidget* openWindow(const QString& className, const shell::WindowRequest& req,
                        shell::Instance instance = shell::Instance::Shared,
                        const QString& focusControl = {});

    // Explorer panel (made on first use).
    frmExplorer* explorer();
    void showExplorer();
    QMdiSubWindow* explorerSubWindow() const { return m_explorerSub; }
    // The main area's background: the chosen wallpaper, or the program's own with
    // the company name and working date (redrawn after a login).
    void refreshBackground();

    // Login window: a fresh one, shown modally over the main window.
    frmLogin* showLogin();
    frmLogin* loginWindow() const;

    // Menu handlers by name ("mnulogout", "mnuCloseallZ", ...); unknown names go to
    // the registered commands.
    void runMenuCommand(const QString& name);
    void mnuCloseallZ_Click();
    void mnulogout_Click();
    // The exit question (Yes leave, No stay, Cancel change login), asked
    // before any window closes; Yes and Cancel then close every window, each
    // asking its own question. Returns the answer, No when a window stayed.
    int exitQuestion();
    // The schema upkeep on the company connection.
    void databaseupdation();
    // Hourglass pointer.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    // True while the program is leaving (pickers let themselves be closed).
    static bool isExiting();

    // Ends the program; tests replace it.
    static void setEndProgramHandler(std::function<void(int)> handler);
    static void endProgram(int code = 0);
    // True once the program was told to end (tests and the start routine ask).
    static bool endRequested();
    static int endCode();

    // Closes the active printed-report child on Esc; true when one was closed.
    bool handleEscape();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // F10 that no window used opens the menu bar's first menu.
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void buildMenus();
    void buildStatusBar();
    void loadWallpaper();
    void chooseWallpaper();
    void leaveProgram();
    bool closeEveryChild(bool stopOnRefusal);
    bool hasOpenWindow() const;
    void dispatch(const QString& key, bool hourglass = false, bool showErrors = false);
    void openDirect(const QString& className, const QString& focus = {});
    void userGroups();
    void newUser();
    void changePassword();
    void activityMonitor();
    void chequeRegister();
    void transparent();
    void calculator();
    void myApp();
    void downloadUpdates();
    void addPrinter();
    void quickReference();
    void fitExplorer();
    void centreExplorer();

    QMdiArea* m_mdi;
    QLabel* m_panel[6];
    QPointer<frmExplorer> m_explorer;
    QPointer<QMdiSubWindow> m_explorerSub;
    QPointer<frmLogin> m_login;
    bool m_busy = false;
    bool m_leaving = false;
    bool m_hooked = false;
    int m_opacity = 0;
    bool m_supportDue = false;
    QPixmap m_wallpaper;
};

namespace shell {
// The main window of the process (nullptr before it is made).
frmMDIMain* mainWindow();
// Shows a window of its own (a modal dialog, the print window) in front of the
// main window with the keys: owned by the main window, so that it stays above
// it and its Alt letters are its own (the menu bar's are not taken there);
// no larger than the screen; raised and made the active window.
void showInFront(QWidget* w, bool modal);
}
