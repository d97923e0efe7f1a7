// Shared main of the test program: an offscreen QApplication, then GoogleTest.
#include "support/DbTest.h"
#include "support/SharedPickers.h"

#include <QApplication>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // QApplication loads its platform plugin while it is constructed, so the variable has to be
    // set before that. A platform chosen by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName("VarnokTests");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new testsupport::SharedPickersReset);
    // Only prints a notice; the remaining tests still run and decide the exit code.
    if (!testsupport::pgServer())
        std::fprintf(stderr, "NOTE: VARNOK_TEST_PG is not set: the PostgreSQL runs of the database "
                             "tests are skipped.\n");
    return RUN_ALL_TESTS();
}
