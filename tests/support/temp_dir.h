#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace ostrel::test {

// A scratch folder removed with everything in it when the test ends.
class TempDir {
public:
    TempDir();
    QString Path() const { return FDir.path(); }
    QString File(const QString& name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
};

QByteArray ReadFile(const QString& path);
void WriteFile(const QString& path, const QByteArray& content);

} // namespace ostrel::test
