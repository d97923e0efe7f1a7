#pragma once
// The program's start routine.

namespace mdlMain {

// Fixes the date format: every date text of the program goes through the date
// helper (English month names whatever the machine's locale); the widgets follow.
void SetDateFormat();

// The start routine: title, splash (second instance, version memory), main
// window, login; then runs the event loop. Returns the program's exit code.
// Call with a QApplication made and the subsystems' windows registered.
int Main();

// The part of the start after the splash: shows the main window and the login;
// runs the event loop unless the program was ended already (Cancel in the
// login or the server window). Returns the program's exit code.
}

class frmMDIMain;
namespace mdlMain {
int RunMainWindow(frmMDIMain* main);

} // namespace mdlMain
