#pragma once
// The item and party pickers live as long as the program: one of each per
// process, shared by every window. A test program runs many window tests in
// one process, so each test starts with new pickers and empty selections, as
// a test run in a process of its own does.

#include <gtest/gtest.h>

namespace testsupport {

// Drops the pickers (the next use makes them anew) and empties their
// selections.
void resetSharedPickers();

class SharedPickersReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { resetSharedPickers(); }
};

} // namespace testsupport
