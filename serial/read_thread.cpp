#include "read_thread.h"

#include "platform/clock.h"
#include "platform/sync_event.h"
#include "ports/port_open_failure.h"
#include "serial/chunk_mailbox.h"
#include "serial/debug_log.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <sys/eventfd.h>
#include <unistd.h>

namespace ostrel {

namespace {

constexpr std::uint32_t UnknownErrorBits = 0xFFFFFFF1;

// The errno that stands for a failure the library reports only by kind, once an open of
// our own has shown that the device itself opens.
int ErrorOfKind(QSerialPort::SerialPortError kind) {
    switch (kind) {
    case QSerialPort::DeviceNotFoundError:
        return ENOENT;
    case QSerialPort::PermissionError:
        // The device opens for us, so what is refused is the lock another program holds.
        return EWOULDBLOCK;
    default:
        return EIO;
    }
}

} // namespace

QByteArray CommEventReport(std::uint32_t errors) {
    QByteArray list;
    const auto add = [&list](const char* entry) {
        if (!list.isEmpty())
            list += " and ";
        list += entry;
    };
    if (errors == 0)
        add("NULL Error");
    if (errors & CE_FRAME)
        add("CE_FRAME");
    if (errors & CE_OVERRUN)
        add("CE_OVERRUN");
    if (errors & CE_RXPARITY)
        add("CE_RXPARITY");
    if (errors & UnknownErrorBits)
        add("EV_ERR Unknown EvtMask");
    return "Comm Event: " + list + ", EvtMask = " + QByteArray::number(errors);
}

PortOpenFailure TReadThread::WaitForOpen() {
    return FOpenResult.get();
}

bool TReadThread::Send(QByteArray bytes) {
    const std::lock_guard guard(FSendLock);
    if (!FTakesWrites)
        return false;
    FOutbox.push_back(std::move(bytes));
    const std::uint64_t one = 1;
    while (::write(FSendWake, &one, sizeof one) == -1 && errno == EINTR) {
    }
    return true;
}

void TReadThread::SetTakesWrites(bool takes) {
    const std::lock_guard guard(FSendLock);
    FTakesWrites = takes;
    if (!takes) {
        // What was never sent goes with the port, as a purge of its output would drop it.
        FOutbox.clear();
        if (FSendWake != -1)
            ::close(FSendWake);
        FSendWake = -1;
    }
}

PortOpenFailure TReadThread::Open(QSerialPort& port) {
    const QString& path = FSetup.DevicePath;
    if (path.isEmpty())
        return DescribePortOpenFailure(path, ENOENT);
    // A file or a folder is refused before the library tries to lock it as a line.
    const QFileInfo info(path);
    if (info.exists() && (info.isDir() || info.isFile()))
        return DescribePortOpenFailure(path, info.isDir() ? EISDIR : ENOTTY);

    port.setPortName(path);
    if (!port.open(QIODevice::ReadWrite)) {
        const QSerialPort::SerialPortError kind = port.error();
        DebugLine(QStringLiteral("Error opening com port: ") + port.errorString());
        // The library gives no errno: an open of our own learns it.
        bool notATerminal = false;
        const int error = ProbeOpenError(path, &notATerminal);
        if (notATerminal)
            return DescribePortOpenFailure(path, ENOTTY);
        return DescribePortOpenFailure(path, error != 0 ? error : ErrorOfKind(kind));
    }
    // Exclusive also against root and a second copy of this program, on the port's handle.
    if (const int error = LockExclusively(int(port.handle())); error != 0) {
        port.close();
        return DescribePortOpenFailure(path, error);
    }
    // Nothing is ever recorded at a setting the line does not run with.
    if (const QString refused = ApplyLineSettings(port, FSetup.Line); !refused.isEmpty()) {
        port.close();
        return {RefusedSettingText(path, refused), PortAbsence::None};
    }
    FCounter = FSetup.Devices ? FSetup.Devices->CounterFor(int(port.handle()))
                              : DriverLineErrorCounter(int(port.handle()));
    if (FCounter && !FCounter(FCounts))
        FCounter = nullptr;
    return {};
}

void TReadThread::Execute() {
    QSerialPort port;
    if (PortOpenFailure failure = Open(port); !failure.Text.isEmpty()) {
        FOpened.set_value(std::move(failure));
        return;
    }
    {
        const std::lock_guard guard(FSendLock);
        FSendWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        FTakesWrites = FSendWake != -1;
    }
    FOpened.set_value({});

    bool failed = false;
    {
        QEventLoop loop;
        QTimer quiet;
        quiet.setSingleShot(true);
        quiet.setTimerType(Qt::PreciseTimer);
        quiet.setInterval(QuietTimeMs);
        QSocketNotifier stop(FStopEvent.Descriptor(), QSocketNotifier::Read);
        QObject::connect(&stop, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
        std::unique_ptr<QSocketNotifier> sends;
        if (FSendWake != -1) {
            sends = std::make_unique<QSocketNotifier>(FSendWake, QSocketNotifier::Read);
            QObject::connect(sends.get(), &QSocketNotifier::activated, [&] { SendQueued(port); });
        }
        QObject::connect(&port, &QSerialPort::readyRead, [&] {
            Take(port);
            // Restarted by every byte, also after a full chunk, so that the quiet ends the
            // line that chunk left open.
            if (!FPending.isEmpty() || FLineOpen)
                quiet.start();
        });
        QObject::connect(&quiet, &QTimer::timeout, [&] { EndLine(); });
        QObject::connect(
            &port, &QSerialPort::errorOccurred, [&](QSerialPort::SerialPortError error) {
                // A time-out is only a wait that found nothing.
                if (error == QSerialPort::NoError || error == QSerialPort::TimeoutError)
                    return;
                DebugLine(QStringLiteral("Port failed: ") + port.errorString());
                failed = true;
                loop.quit();
            });
        DebugLine(QStringLiteral("Waiting for data from comm connection."));
        if (!FStopEvent.IsSet())
            loop.exec();
        QObject::disconnect(&port, nullptr, nullptr, nullptr);
    }
    SetTakesWrites(false);

    // What the program has read goes to the owner before anything is purged: the bytes the
    // library holds, and at a stop also what the driver had taken in before it.
    if (!failed && port.waitForReadyRead(0))
        DebugLine(QStringLiteral("Took the driver's last bytes"));
    Take(port);
    EndLine();
    if (failed) {
        FMailbox.Post({ReaderNews::Hangup, {}, TChunkEnd::Quiet});
    } else {
        OutputDebugString("Time to Exit");
        port.clear(QSerialPort::AllDirections);
    }
    DebugLine(QStringLiteral("Read thread shutting down"));
    port.close();
}

std::int64_t TReadThread::NowMs() const {
    return FSetup.Clock ? FSetup.Clock->NowMs() : QDateTime::currentMSecsSinceEpoch();
}

void TReadThread::Take(QSerialPort& port) {
    CheckLineErrors();
    // Read as soon as the library has it, so the time of the first read is the arrival's.
    const std::int64_t now = NowMs();
    // Full chunks are cut from the stream as it comes; the rest waits for more or for quiet.
    // The bytes go from the library's buffer straight into their chunk.
    while (port.bytesAvailable() > 0) {
        const qsizetype at = FPending.size();
        if (at == 0)
            StartChunk();
        const qsizetype room = ReadBufferSize - at;
        FPending.resize(at + room);
        const qint64 got = port.read(FPending.data() + at, room);
        FPending.resize(at + qsizetype(qMax<qint64>(got, 0)));
        if (got <= 0)
            break;
        if (at == 0)
            FPendingArrived = now;
        if (FPending.size() == ReadBufferSize)
            PostFullChunk();
    }
    TakeFromLine(int(port.handle()));
    FMailbox.Wake();
}

void TReadThread::TakeFromLine(int descriptor) {
    // A flood refills the line's buffer while its last bytes are handled: what came since goes
    // with this wake-up, after what the library held, instead of one wait in the loop for
    // each read. Bounded, so that a stop or a send is never kept waiting by the flood.
    for (qsizetype taken = 0; taken < TakenPerWake;) {
        // A line error is placed among the bytes as finely as before: ahead of each read.
        CheckLineErrors();
        const ssize_t got = ::read(descriptor, FLineBytes.data(), FLineBytes.size());
        if (got < 0 && errno == EINTR)
            continue;
        // Nothing more for now, or a failure that the library meets with its own next read
        // and reports.
        if (got <= 0)
            return;
        const std::int64_t now = NowMs();
        AddToChunks(FLineBytes.data(), qsizetype(got), now);
        taken += qsizetype(got);
    }
}

void TReadThread::AddToChunks(const char* bytes, qsizetype count, std::int64_t arrived) {
    while (count > 0) {
        const qsizetype at = FPending.size();
        if (at == 0) {
            StartChunk();
            FPendingArrived = arrived;
        }
        const qsizetype part = std::min(ReadBufferSize - at, count);
        FPending.append(bytes, part);
        bytes += part;
        count -= part;
        if (FPending.size() == ReadBufferSize)
            PostFullChunk();
    }
}

void TReadThread::StartChunk() {
    if (FPending.capacity() < ReadBufferSize) {
        if (FSpares.empty())
            FMailbox.TakeSpares(FSpares);
        if (!FSpares.empty()) {
            FPending = std::move(FSpares.back());
            FSpares.pop_back();
        }
    }
    FPending.reserve(ReadBufferSize);
}

void TReadThread::PostFullChunk() {
    // Handed over at the end of the read, with the rest it brings.
    FMailbox.Queue(
        {ReaderNews::Chunk, std::exchange(FPending, {}), TChunkEnd::Full, FPendingArrived});
    FLineOpen = true;
}

void TReadThread::EndLine() {
    if (FPending.isEmpty() && !FLineOpen)
        return;
    // An empty chunk only ends the line: it arrived now.
    const std::int64_t arrived = FPending.isEmpty() ? NowMs() : FPendingArrived;
    FMailbox.Post({ReaderNews::Chunk, std::exchange(FPending, {}), TChunkEnd::Quiet, arrived});
    FLineOpen = false;
}

void TReadThread::CheckLineErrors() {
    if (!FCounter)
        return;
    LineErrorCounts now;
    if (!FCounter(now))
        return;
    const std::uint32_t errors = GrownErrors(FCounts, now);
    FCounts = now;
    if (errors == 0)
        return;
    FMailbox.Post({ReaderNews::Chunk, CommEventReport(errors), TChunkEnd::Report, NowMs()});
    // The report ends the line that full chunks left open.
    FLineOpen = false;
}

void TReadThread::SendQueued(QSerialPort& port) {
    QByteArrayList queued;
    {
        const std::lock_guard guard(FSendLock);
        std::uint64_t count = 0;
        while (::read(FSendWake, &count, sizeof count) == -1 && errno == EINTR) {
        }
        queued = std::exchange(FOutbox, {});
    }
    // The library keeps what the driver has not taken yet and writes it as the line allows.
    for (const QByteArray& bytes : queued) {
        if (port.write(bytes) != bytes.size())
            DebugLine(QStringLiteral("Error to writing to CommFile: ") + port.errorString());
    }
}

} // namespace ostrel
