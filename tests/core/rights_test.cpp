// Rights check of the logged-in user's group.
#include "core/Globals.h"
#include "core/mdlControlManager.h"
#include "support/DbTest.h"

using mdlControlManager::CheckPermission;

// Checks how CheckPermission turns the access level in the global login into a yes or no. That
// string is a list of denials set between Ü marks: operation words block one mode, window names
// block every mode, and an empty string blocks nothing. Each test sets the string, calls with a
// mode from 1 to 5 and a window name, and compares the answer and, in most tests, the message
// shown.
class RightsTest : public UiTest {};

// Even a name that itself looks like a mark in the list is allowed, since there is no list to find
// it in.
TEST_F(RightsTest, EmptyAccessLevelAllowsEverything) {
    gLogin().gAccessLevel = "";
    for (int mode = 1; mode <= 5; ++mode)
        for (const char* name : {"Sales", "Backup Database", "", "ÜEDITÜ"})
            EXPECT_TRUE(CheckPermission(mode, name)) << mode << " " << name;
    EXPECT_TRUE(prompts->texts().isEmpty());
}

// Modes 1 to 4 are stopped by NEW, EDIT, DELETE and CANCEL in that order, in either letter case
// and for any window name tried. Mode 5 passes even when all four words are present. A null
// message in a case means allowed.
TEST_F(RightsTest, OperationMarksBelongToTheGroup) {
    struct Case { const char* access; int mode; const char* name; const char* message; };
    const Case cases[] = {
        {"ÜEDITÜÜ", 2, "Sales", "User Permission denied for Updation."},
        {"ÜEDITÜÜ", 2, "Customers", "User Permission denied for Updation."},
        {"ÜEDITÜÜ", 5, "Sales", nullptr},
        {"ÜEDITÜÜ", 1, "Sales", nullptr},
        {"ÜNEWÜÜ", 1, "Customers", "User Permission denied for Creating New."},
        {"ÜNEWÜÜ", 5, "Customers", nullptr},
        {"ÜDELETEÜÜ", 3, "Sales", "User Permission denied for Deletion."},
        {"ÜCANCELÜÜ", 4, "Sales", "User Permission denied for Cancellation."},
        {"ÜcancelÜdeleteÜeditÜnewÜÜ", 4, "Sales", "User Permission denied for Cancellation."},
        {"ÜCANCELÜDELETEÜEDITÜNEWÜÜ", 5, "Sales", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.access) + " mode " + std::to_string(c.mode) + " " + c.name);
        // Prompts pile up over the cases, and the check below wants exactly one.
        prompts->clear();
        gLogin().gAccessLevel = QString::fromUtf8(c.access);
        EXPECT_EQ(CheckPermission(c.mode, c.name), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(prompts->shown().size(), 1u);
            EXPECT_EQ(prompts->last(), QString::fromUtf8(c.message));
            EXPECT_EQ(prompts->shown().front().icon, ui::Icon::Critical);
        } else {
            EXPECT_TRUE(prompts->texts().isEmpty());
        }
    }
}

// "Return" passes although "Sales Return" is denied, because a name counts only when it fills the
// whole space between two marks.
TEST_F(RightsTest, DeniedNamesMustBeEnclosedWhole) {
    gLogin().gAccessLevel = QString::fromUtf8("ÜEDITÜSales ReturnÜBackup DatabaseÜÜ");
    for (int mode = 1; mode <= 5; ++mode) {
        for (const char* name : {"sales return", "SALES RETURN", "Sales Return"}) {
            prompts->clear();
            EXPECT_FALSE(CheckPermission(mode, name));
            EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
        }
    }
    // CheckPermission writes the list back into the global login in capitals, so a caller must not
    // expect the text it stored.
    EXPECT_EQ(gLogin().gAccessLevel, QString::fromUtf8("ÜEDITÜSALES RETURNÜBACKUP DATABASEÜÜ"));
    prompts->clear();
    EXPECT_TRUE(CheckPermission(5, "Sales"));
    EXPECT_TRUE(CheckPermission(1, "Sales"));
    EXPECT_TRUE(CheckPermission(5, "Return"));
    EXPECT_TRUE(CheckPermission(5, ""));   // a blank name is no window
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_FALSE(CheckPermission(2, "Sales"));
    EXPECT_EQ(prompts->last(), "User Permission denied for Updation.");
    // Both EDIT and the window's name deny this call; the name is looked at first, which the
    // message shows.
    EXPECT_FALSE(CheckPermission(2, "backup database"));
    EXPECT_EQ(prompts->last(), "User Permission denied for all Activities.");
}

// Captions compare without the blanks around them, on either side.
TEST_F(RightsTest, CaptionsCompareTrimmed) {
    struct Case { const char* access; int mode; const char* name; bool allowed; };
    const Case cases[] = {
        {"ÜSales BillÜÜ", 5, "Sales Bill ", false},
        {"ÜSales BillÜÜ", 5, "  sales bill", false},
        {"ÜSales Bill ÜÜ", 5, "Sales Bill", false},
        {"Ü Sales BillÜÜ", 1, "SALES BILL", false},
        {"Ü EDIT ÜÜ", 2, "Customers", false},
        {"ÜSales BillÜÜ", 5, "Sales", true},
        {"ÜSales BillÜÜ", 5, "   ", true},
        {"ÜSales BillÜÜ", 5, "Sales  Bill", true},   // inner blanks still count
    };
    for (const Case& c : cases) {
        // Set anew for each case, also because an earlier call may have rewritten the string.
        gLogin().gAccessLevel = QString::fromUtf8(c.access);
        EXPECT_EQ(CheckPermission(c.mode, QString::fromUtf8(c.name)), c.allowed) << c.access << " / " << c.name;
    }
}
