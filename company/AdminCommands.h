#pragma once
// The administration commands of the Tools menu and the explorer. Each is
// refused to anyone outside the ADMIN group and asks for the user's own
// password again before it changes anything.

#include "company/ConsoleRepairs.h"
#include <QString>

namespace company {

// The administrator console: a command word chooses a repair, then four
// checks follow, each behind its own question.
void mnuAdminConsole_Click();
// The same with the model database given by `openModel` (tests).
void runAdminConsole(const ModelOpener& openModel);

// Safe recovery: the full schema upkeep again.
void mnuSaferecovery_Click();

// Clearing all data: every transaction of the company, after the password,
// the company's name typed and a question.
void mnuapplicationShelter_Click();

// Texts of the checks this system adds.
QString consolePasswordText();     // the console's password box
QString companyNameText(const QString& companyName);
QString companyNameMismatchText();

} // namespace company
