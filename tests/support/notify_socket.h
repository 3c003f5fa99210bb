#pragma once

#include <QString>
#include <QStringList>

namespace ostrel::test {

// A datagram socket of the test's own standing in for the service manager's NOTIFY_SOCKET:
// what the program tells the manager, one message per datagram.
class NotifySocket {
public:
    explicit NotifySocket(QString path);
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    bool IsOpen() const { return FSocket != -1; }
    QString Path() const { return FPath; }
    // Every message so far, reading what waits without blocking.
    const QStringList& Messages();
    // The number of messages so far that are exactly `message`.
    qsizetype Count(const QString& message);

private:
    QString FPath;
    int FSocket = -1;
    QStringList FMessages;
};

} // namespace ostrel::test
