#pragma once

#include <QApplication>
#include <QObject>

namespace ostrel::test {

// Runs a Qt Test class as QTest::qExec does, failing the running test function on a Qt warning
// or critical message outside the allowed ones (qt_warnings.h): a widget that warns has
// usually been misused, and in the log alone the warning goes unseen. A test that provokes a
// warning on purpose says so with QTest::ignoreMessage.
int RunWidgetTest(QObject& test, int argc, char** argv);

} // namespace ostrel::test

// For a test class that needs nothing before its application: QTEST_MAIN with the guard.
#define OSTREL_WIDGET_TEST_MAIN(TestClass)                                                         \
    int main(int argc, char** argv) {                                                              \
        QApplication application(argc, argv);                                                      \
        application.setAttribute(Qt::AA_Use96Dpi, true);                                           \
        TestClass test;                                                                            \
        return ::ostrel::test::RunWidgetTest(test, argc, argv);                                    \
    }
