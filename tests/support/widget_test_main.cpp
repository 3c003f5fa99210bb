#include "support/widget_test_main.h"

#include "support/qt_warnings.h"

#include <QRegularExpression>
#include <QTest>

#include <atomic>

namespace ostrel::test {

namespace {

// Qt takes a plain function as its message handler, so the one it replaces, Qt Test's, can
// only be kept in a static; atomic, since Qt's own threads may log too.
std::atomic<QtMessageHandler>& TestLibHandler() {
    static std::atomic<QtMessageHandler> handler = nullptr;
    return handler;
}

void FailOnUnexpected(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const bool unexpected =
        (type == QtWarningMsg || type == QtCriticalMsg) && !QtWarningAllowed(message);
    if (unexpected && type == QtWarningMsg) {
        // Qt Test's own failure for it, which gives way to a QTest::ignoreMessage.
        QTest::failOnWarning(QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(message))));
    }
    TestLibHandler().load()(type, context, message);
    if (unexpected && type == QtCriticalMsg)
        QTest::qFail(qPrintable(QStringLiteral("Qt critical message: ") + message),
                     context.file ? context.file : __FILE__,
                     context.file ? context.line : __LINE__);
}

} // namespace

int RunWidgetTest(QObject& test, int argc, char** argv) {
    // qExec in its three steps, so that the guard sits on top of Qt Test's own handler, which
    // qInit installs and qCleanup takes away.
    QTest::qInit(&test, argc, argv);
    TestLibHandler().store(qInstallMessageHandler(FailOnUnexpected));
    const int failures = QTest::qRun();
    qInstallMessageHandler(TestLibHandler().load());
    QTest::qCleanup();
    return failures;
}

} // namespace ostrel::test
