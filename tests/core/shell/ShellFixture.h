#pragma once
// Fixtures of the shell tests: a main window with recorded window requests and a
// recorded end of the program; with a database, a startup database listing the
// test company and the Resources files of a provisioned server install.

#include "core/Globals.h"
#include "core/shell/MainWindow.h"
#include "core/shell/WindowRegistry.h"
#include "support/DbTest.h"

#include <QWidget>
#include <memory>
#include <vector>

namespace shelltest {

struct Opened {
    QString className;
    shell::WindowRequest req;
    bool reused = false;
};

// Requests received by the fake windows, in order.
std::vector<Opened>& opened();
// Registers a fake window for the class: a plain widget with the class as object
// name; `accept` false makes its LoadWindow refuse.
void registerFake(const QString& className, bool accept = true);
// Counts of the end-of-program calls.
int& endCalls();

// Sets up the main window, the fake registry and the end handler.
struct ShellEnv {
    void setUp();
    void tearDown();
    std::unique_ptr<frmMDIMain> main;
};

} // namespace shelltest

class ShellUiTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    frmMDIMain& main() { return *env.main; }
    shelltest::ShellEnv env;
};

class ShellDbTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    frmMDIMain& main() { return *env.main; }
    // Company name listed for the test company in the startup database.
    QString companyName() const { return "Test Traders"; }
    // The test company's own record in its database (its name, address and
    // the financial year 2024-25), the only one there: a login then goes on
    // to the user's work instead of the new company's window.
    void storeCompanyRecord();
    shelltest::ShellEnv env;
    QString startupName;
};
