#pragma once

#include "support/wait.h"

#include <QTest>

// Qt Test's tries and window waits give up after five seconds, which a widget test under the
// thread sanitizer on a busy machine may need; these wait the tests' own patience (wait.h).
#define OSTREL_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, ::ostrel::test::Patience())
#define OSTREL_TRY_COMPARE(expr, expected)                                                         \
    QTRY_COMPARE_WITH_TIMEOUT(expr, expected, ::ostrel::test::Patience())

namespace ostrel::test {

inline bool WindowExposed(QWidget* widget) {
    return QTest::qWaitForWindowExposed(widget, Patience());
}

} // namespace ostrel::test
