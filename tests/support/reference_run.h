#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace ostrel::test {

// How long a plain `binary --version` run takes on this machine right now, in milliseconds:
// the reference a test holds "this ends at once" against, since a busy machine slows both
// alike. A run that does not end cleanly fails the test.
qint64 PlainRunMs(const QString& binary, const QProcessEnvironment& environment);

} // namespace ostrel::test
