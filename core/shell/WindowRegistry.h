#pragma once
// Windows and commands that later subsystems provide to the shell.
//
// The shell (menus, explorer, dispatcher) names windows by their class name
// ("frmOlvoSales", "frmCategory", "frmAccDisplay") and commands by their menu
// handler ("mnuAdminConsole"). A subsystem registers a factory for each of its
// windows and a function for each command from its own registerWindows()
// routine, which app/main.cpp calls at start-up. A name that nobody registered
// answers "This window is not available in this version.".

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QWidget;

namespace shell {

// What the caller asks of a window. Fields a window does not take are ignored.
struct WindowRequest {
    QString key;              // the dispatcher key that asked; the window's own class name when
                              // a menu item only shows the window (no LoadWindow)
    QString vchType;          // document kind for LoadWindow
    bool editMode = false;    // LoadWindow's blnEditMode
    qint64 refId = 0;         // LoadWindow's refID
    QString adnlRefNo;        // LoadWindow's AdnlRefNO
    QVariant fifth;           // LoadWindow's fifth argument, where the window takes one
    int winMode = 0;          // stock journal window mode (3..6)
    QString caption;          // caption to set before LoadWindow ("" keeps the window's own)
    QString statement;        // report window: TrialBalance, PandLAccount, ... ; stock history: "ChequeRegister"
    QDate fromDate, toDate;   // report window dates
    bool flag = false;        // window-specific flag (party picker: customer list; ledger: general layout)
};

// Creates the window for a request, or prepares `existing` (an open instance of the
// same class, passed only when the shell shares instances). Runs LoadWindow and
// returns the window ready to show, or nullptr when the window refused (it is then
// closed by the factory). The shell adds the window to the main window, shows it,
// and gives it the focus.
using WindowFactory = std::function<QWidget*(const WindowRequest& req, QWidget* existing)>;
using Command = std::function<void()>;

void registerWindow(const QString& className, WindowFactory factory, bool modal = false);
void registerCommand(const QString& name, Command command);
bool hasWindow(const QString& className);
bool hasCommand(const QString& name);
bool isModalWindow(const QString& className);
// The class names of every registered window, sorted.
QStringList registeredWindows();
const WindowFactory* windowFactory(const QString& className);
// Runs a registered command; shows the not-available message when there is none.
void runCommand(const QString& name);
// Removes every registration (tests).
void clearRegistry();

// "This window is not available in this version."
QString notAvailableText();
void showNotAvailable();

} // namespace shell
