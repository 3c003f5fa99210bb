// ostrel-demo-device: a pseudo-terminal that plays call records (or a file) at the pace of a
// serial line. Prints the device to open as the port on its first line (what scripts read),
// then the lines to paste into ostrel.ini for it, "done" once a file has been played, and
// plays until it gets SIGTERM or SIGINT.

#include "demo/demo_port.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// The one piece of state shared by the signal handler and the loop in main: the handler sets it,
// the loop polls it, and nothing sets it back to 0. A volatile sig_atomic_t is a type the C++
// standard lets a handler write.
volatile std::sig_atomic_t Stopping = 0;

// Only stores the flag: printf and most library calls are not allowed inside a signal handler, so
// stopping the port is left to main.
extern "C" void OnSignal(int) {
    Stopping = 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("ostrel-demo-device"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Plays call records into a pseudo-terminal, for Ostrel to record."));
    parser.addHelpOption();
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Line speed to play at (default 9600; 0: as "
                                                 "fast as the terminal takes it)."),
                                  QStringLiteral("rate"), QStringLiteral("9600"));
    const QCommandLineOption file(QStringLiteral("file"),
                                  QStringLiteral("Play this file once instead of generated calls."),
                                  QStringLiteral("path"));
    const QCommandLineOption pause(QStringLiteral("pause-ms"),
                                   QStringLiteral("Average quiet time between calls (default "
                                                  "1500); with --file, the pause after each line."),
                                   QStringLiteral("ms"), QStringLiteral("1500"));
    parser.addOptions({baud, file, pause});
    parser.process(application);

    // Each toInt overwrites ok, so it has to be checked before the next option is parsed. Bad
    // options and an unreadable file exit with 2, a port that cannot be opened with 1.
    bool ok = true;
    ostrel::DemoPort::Options options;
    options.Baud = parser.value(baud).toInt(&ok);
    if (!ok || options.Baud < 0) {
        std::fprintf(stderr, "ostrel-demo-device: bad --baud\n");
        return 2;
    }
    options.PauseMs = parser.value(pause).toInt(&ok);
    if (!ok || options.PauseMs < 0) {
        std::fprintf(stderr, "ostrel-demo-device: bad --pause-ms\n");
        return 2;
    }
    if (parser.isSet(file)) {
        QFile input(parser.value(file));
        if (!input.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "ostrel-demo-device: %s\n", qPrintable(input.errorString()));
            return 2;
        }
        options.Data = input.readAll();
    }

    QString error;
    const auto port = ostrel::DemoPort::Open(&error);
    if (!port) {
        std::fprintf(stderr, "ostrel-demo-device: %s\n", qPrintable(error));
        return 1;
    }
    // Installed before the path is printed: a script may send SIGTERM as soon as it has read the
    // first line, and the default action would end the process without reaching Stop.
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    const QByteArray device = port->SlavePath().toLocal8Bit();
    std::printf("%s\n[Devices]\nCOM1=%s\n", device.constData(), device.constData());
    // Into a pipe stdout is fully buffered, so without the flush a waiting script would not see
    // the path.
    std::fflush(stdout);
    // The callback holds a reference to this local, which is destroyed before port; hence the
    // explicit Stop ahead of the return.
    std::atomic<bool> played{false};
    port->Play(options, [&played] { played = true; });
    bool announced = false;
    // Polls about every 20 ms, and goes on after "done" until a signal comes; announced keeps that
    // line from being printed again.
    while (!Stopping) {
        if (played && !announced) {
            std::printf("done\n");
            std::fflush(stdout);
            announced = true;
        }
        ::usleep(20000);
    }
    port->Stop();
    return 0;
}
