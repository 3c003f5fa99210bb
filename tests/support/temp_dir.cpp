/*
 * Provides tests with a scratch folder and whole-file reading and writing; a failed setup or write
 * is reported as a test failure.
 */
#include "temp_dir.h"

#include <QFile>

#include <gtest/gtest.h>

namespace ostrel::test {

TempDir::TempDir() {
    if (!FDir.isValid())
        ADD_FAILURE() << "cannot create a temporary folder: " << FDir.errorString().toStdString();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A missing file reads as empty, so tests can poll one not yet written.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void WriteFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

} // namespace ostrel::test
