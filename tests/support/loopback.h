#pragma once

#include <QByteArray>

namespace ostrel::test {

// A TCP port on 127.0.0.1 that nothing listens on just now; 0 where none could be had.
int UnusedLoopbackPort();
// Whether something accepts connections on that port of 127.0.0.1.
bool Listens(int port);
// Connects to that port of 127.0.0.1, sends all of `bytes` and closes.
bool Send(int port, const QByteArray& bytes);

} // namespace ostrel::test
