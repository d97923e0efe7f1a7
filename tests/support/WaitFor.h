#pragma once
// Waiting in a window test for what the event loop brings: a list that opens
// on a timer, a search made as the user types. QTest's QTRY_* macros report a
// failure to QTest's own runner only; under GoogleTest they return from the
// test without a word, so a test using them passed whatever happened (and ran
// none of its later checks). These wait the same way and fail the test.
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {
constexpr int kWaitMs = 5000;
}

#define EXPECT_SOON(cond)                                                                    \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(cond); }, testsupport::kWaitMs))           \
        << "still false after " << testsupport::kWaitMs << " ms: " #cond

#define EXPECT_SOON_EQ(actual, expected)                                                     \
    do {                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, testsupport::kWaitMs); \
        EXPECT_EQ(actual, expected);                                                         \
    } while (0)
