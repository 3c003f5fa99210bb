#include <QCoreApplication>

#include <gtest/gtest.h>

// Timers, posted messages and Qt's file classes want an application object.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
