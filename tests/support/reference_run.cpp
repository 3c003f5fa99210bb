/*
 * Times a single --version run of a binary from before its start to its end, and returns the time
 * even when the run fails the test.
 */
#include "support/reference_run.h"

#include "support/wait.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

namespace ostrel::test {

qint64 PlainRunMs(const QString& binary, const QProcessEnvironment& environment) {
    QProcess plain;
    plain.setProcessEnvironment(environment);
    plain.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer elapsed;
    elapsed.start();
    plain.start(binary, {QStringLiteral("--version")});
    const bool ended = plain.waitForFinished(Patience());
    // Taken before the check, so that building a failure message does not count.
    const qint64 ms = elapsed.elapsed();
    EXPECT_TRUE(ended && plain.exitStatus() == QProcess::NormalExit && plain.exitCode() == 0)
        << binary.toStdString() << " --version: " << plain.readAllStandardError().toStdString();
    return ms;
}

} // namespace ostrel::test
