#pragma once
// The command keys of the program and what each one does: the table behind
// frmExplorer::FillListBox. A key is the text of an explorer item or a menu
// command with every blank removed, compared exactly (letter case included).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace shell {

// Positions in the explorer's category list.
enum Category : int {
    CatSettings = 0, CatMasters = 1, CatTransactions = 2, CatAnalysis = 3, CatAccounts = 4,
    CatReports = 5, CatUserAdmin = 6, CatTools = 7, CatExit = 8,
};

enum class RowKind {
    Group,      // fills the explorer list with a category's items
    Window,     // opens a window through the window registry
    Statement,  // a new report window (frmAccDisplay) filled with a statement
    Command,    // runs a command (a main window menu handler or a registered command)
    Exit,       // closes all windows and asks the exit question
};

// How a window's instances are used.
enum class Instance {
    Shared,  // open W: show the open instance, or make one
    Fresh,   // fresh W: close W first when it is open, so that it starts anew
    New,     // new W: always a new instance (several may be open)
};

// Statement dates: from the financial-year start, from the day before it, or
// the working date alone (both dates).
enum class FromDate { FyStart, DayBeforeFyStart, WorkingDate };

struct DispatchRow {
    QString key;
    int category = -1;
    int mode = 0;                 // rights check mode; 0: none here
    QString caption;              // rights caption
    bool adminOnly = false;       // also needs the ADMIN group
    RowKind kind = RowKind::Window;
    QString target;               // window class, command name or group name
    Instance instance = Instance::Shared;
    // Window request arguments.
    QString vchType;
    QVariant fifth;               // LoadWindow's fifth argument (invalid: none)
    int winMode = 0;
    QString windowCaption;
    QString focusControl;         // control to focus after the window is shown
    bool flag = false;
    bool hourglass = false;
    // Statements.
    QString statement;
    FromDate from = FromDate::FyStart;
};

// Removes every blank and trims: "Receipt Note" -> "ReceiptNote".
QString toDispatcherKey(const QString& text);

const std::vector<DispatchRow>& dispatchTable();
// The row of a key (exact compare), or nullptr.
const DispatchRow* findKey(const QString& key);
// Group key of a category index ("Settings", "Masters", ... "UserAdmin", "Tools").
QString groupKey(int category);

} // namespace shell
