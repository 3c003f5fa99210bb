/*
 * Plays given bytes, or generated call records without end, into a pseudo-terminal at the pace of
 * a serial line, for a program that opens the slave side as its port. Open prepares the terminal
 * and hands both descriptors to the object, which closes them in its destructor. Play starts a
 * thread in Run; Stop sets FStop, writes to the FWake pipe to cut a wait short, and joins the
 * thread. Each wait therefore polls the pipe, and one thread at most is playing.
 */
#include "demo_port.h"

#include "demo/call_record_generator.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace ostrel {

namespace {

using Clock = std::chrono::steady_clock;

// Reads errno before anything else can change it; for the same reason callers build the message
// before they close descriptors.
QString ErrorText(const char* what) {
    const int error = errno;
    return QStringLiteral("%1: %2").arg(QCoreApplication::translate("DemoPort", what),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

std::unique_ptr<DemoPort> DemoPort::Open(QString* error) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master == -1) {
        *error = ErrorText(QT_TRANSLATE_NOOP("DemoPort", "не удаётся открыть псевдотерминал"));
        return nullptr;
    }
    char name[128] = {};
    // The slave side can be opened only after it has been granted and unlocked.
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
        ::ptsname_r(master, name, sizeof name) != 0) {
        *error = ErrorText(QT_TRANSLATE_NOOP("DemoPort", "псевдотерминал непригоден"));
        ::close(master);
        return nullptr;
    }
    // Held open and raw from the start: bytes played before the program opens the port wait
    // unchanged in the terminal, and its closing the port is no hang-up for us.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios raw{};
    if (slave == -1 || ::tcgetattr(slave, &raw) != 0) {
        *error = ErrorText(
            QT_TRANSLATE_NOOP("DemoPort", "не удаётся открыть ведомую сторону псевдотерминала"));
        if (slave != -1)
            ::close(slave);
        ::close(master);
        return nullptr;
    }
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    return std::make_unique<DemoPort>(Key{}, master, slave, QString::fromLocal8Bit(name));
}

DemoPort::DemoPort(Key, int master, int slave, QString slavePath)
    : FMaster(master), FSlave(slave), FSlavePath(std::move(slavePath)) {
    // Without the pipe, both ends are -1: Stop skips its write, and poll() ignores a negative
    // descriptor, so a wait runs to its timeout before FStop is seen.
    if (::pipe2(FWake, O_CLOEXEC | O_NONBLOCK) != 0)
        FWake[0] = FWake[1] = -1;
}

DemoPort::~DemoPort() {
    // The thread must be gone before the descriptors it uses are closed.
    Stop();
    for (const int descriptor : {FWake[0], FWake[1], FSlave, FMaster}) {
        if (descriptor != -1)
            ::close(descriptor);
    }
}

void DemoPort::Play(Options options, std::function<void()> finished) {
    // Ends any earlier playback first, since assigning to a std::thread that is still joinable
    // terminates the program. Stop leaves FStop set, so it is cleared after that and before the
    // new thread starts.
    Stop();
    FStop = false;
    FThread = std::thread([this, options = std::move(options), finished = std::move(finished)] {
        Run(options, finished);
    });
}

void DemoPort::Stop() {
    // Set before the byte is written, so that a thread woken by the byte finds it.
    FStop = true;
    if (FWake[1] != -1) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(FWake[1], &byte, 1);
    }
    if (FThread.joinable())
        FThread.join();
    // Emptied only after the join: a byte left over would end the first sleep of the next playback
    // at once. The pipe does not block, so the loop ends when it is empty.
    if (FWake[0] != -1) {
        char drained[16];
        while (::read(FWake[0], drained, sizeof drained) > 0) {
        }
    }
}

void DemoPort::Run(const Options& options, const std::function<void()>& finished) {
    if (!options.Data.isEmpty()) {
        // With a pause, every line goes out alone, as a device that prints a line a call.
        const QByteArrayList lines =
            options.PauseMs > 0 ? options.Data.split('\n') : QByteArrayList{options.Data};
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Splitting removes the LFs, and each part but the last gets its own back. "a\nb\n"
            // gives "a", "b" and an empty part, which writes nothing.
            const QByteArray bytes = i + 1 < lines.size() ? lines[i] + '\n' : lines[i];
            if (!WritePaced(bytes, options.Baud) ||
                (i + 1 < lines.size() && !SleepMs(options.PauseMs)))
                return;
        }
        // Runs on the playing thread, and only once all data is written; a stop or a write error
        // returns earlier.
        if (finished)
            finished();
        return;
    }
    CallRecordGenerator calls(options.Seed);
    while (!FStop && WritePaced(calls.NextCall(), options.Baud) &&
           SleepMs(calls.NextPauseMs(options.PauseMs))) {
    }
}

// Sleeps unless stopped first; false when stopped.
bool DemoPort::SleepMs(int milliseconds) {
    pollfd waiting{FWake[0], POLLIN, 0};
    // Zero from poll() means that the whole time passed without a wake byte.
    return ::poll(&waiting, 1, milliseconds) == 0 && !FStop;
}

bool DemoPort::WritePaced(const QByteArray& bytes, int baud) {
    // A byte takes ten bit times; bytes go out in slices of about 10 ms.
    const double bytesPerSecond = baud > 0 ? baud / 10.0 : 1e12;
    const auto start = Clock::now();
    qsizetype written = 0;
    while (written < bytes.size()) {
        if (FStop)
            return false;
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Counts from the start, not from the last write, so a late wake-up catches up. At 9600
        // baud, 10 ms make 9 whole bytes, and the added one makes 10 due; it also lets the first
        // byte go at once.
        const qsizetype due =
            std::min<qsizetype>(bytes.size(), qsizetype(elapsed * bytesPerSecond) + 1);
        if (due > written) {
            const ssize_t n =
                ::write(FMaster, bytes.constData() + written, std::size_t(due - written));
            if (n > 0) {
                written += n;
                continue;
            }
            // A full terminal or an interrupting signal is no failure; both fall through to the
            // wait and are tried again.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
        }
        // Full terminal or ahead of the line's pace: wait for room, the pace or a stop.
        pollfd waiting[2] = {{FWake[0], POLLIN, 0}, {FMaster, POLLOUT, 0}};
        // FMaster is polled only when it refused bytes. Merely ahead of the pace, it has room, and
        // polling it would return at once and keep the loop spinning.
        const bool blocked = due > written;
        const int timeout = blocked ? 50 : 10;
        ::poll(waiting, blocked ? 2 : 1, timeout);
    }
    return true;
}

} // namespace ostrel
