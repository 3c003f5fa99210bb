/*
 * Runs the recording engine over a pseudo-terminal in a temporary folder and counts what it shows.
 * Construction writes the terminal's slave path into a settings file, loads the devices back from
 * it, connects the views and starts recording; destruction stops it. The engine's calls arrive at
 * the counting view, which passes them to the window when there is one. Memo chunks are also
 * counted there, and write failures kept, for the owner to read.
 */
#include "recorder.h"

#include "ini/ini_file.h"
#include "serial/kest_comm32.h"
#include "settings/settings.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace ostrel::bench {

namespace {

// Runs in the constructor's initializer list, so an invalid folder ends construction before the
// devices and the engine exist.
QString SettingsFileIn(const QTemporaryDir& folder) {
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder: " + folder.errorString().toStdString());
    return folder.filePath(QStringLiteral("ostrel.ini"));
}

} // namespace

void CountingView::ShowRecordState(TRecordState state, bool portLost) {
    if (FNext)
        FNext->ShowRecordState(state, portLost);
}

void CountingView::ShowLogFileName(const QString& name) {
    if (FNext)
        FNext->ShowLogFileName(name);
}

void CountingView::AddMemoLine(const QByteArray& line) {
    // The window first: the chunk that reaches the target has been shown when it is reported.
    if (FNext)
        FNext->AddMemoLine(line);
    Count(line);
}

void CountingView::ContinueMemoLine(const QByteArray& rest) {
    if (FNext)
        FNext->ContinueMemoLine(rest);
    // A continuation counts as a chunk of its own: it adds to the content, but the last chunk size
    // becomes that of the rest alone.
    Count(rest);
}

void CountingView::Count(const QByteArray& line) {
    ++FChunks;
    FLastChunkSize = line.size();
    // CR and LF are left out wherever they stand: "ab\r\ncd" has 6 bytes and adds 4.
    FContent += line.size() - line.count('\r') - line.count('\n');
    if (FReached && FContent >= FTarget)
        std::exchange(FReached, nullptr)();
}

QByteArray CountingView::MemoText() const {
    return FNext ? FNext->MemoText() : QByteArray();
}

void CountingView::ShowDayFigures(const TDayFigures& figures) {
    if (FNext)
        FNext->ShowDayFigures(figures);
}

void CountingView::ClearMemo() {
    if (FNext)
        FNext->ClearMemo();
}

void CountingView::ShowLogWriteFailure(const QString& message) {
    if (FNext)
        FNext->ShowLogWriteFailure(message);
    // An empty message reaches the window but does not erase the failure kept here.
    if (!message.isEmpty())
        FWriteFailure = message;
}

void CountingView::ShowDroppedBytes(std::int64_t count) {
    if (FNext)
        FNext->ShowDroppedBytes(count);
}

void CountingView::ReportError(const QString& text) {
    if (FNext)
        FNext->ReportError(text);
}

void CountingView::ShowLineSilentSince(const std::optional<QDateTime>& since) {
    if (FNext)
        FNext->ShowLineSilentSince(since);
}

void CountingView::ShowDataBack(const QDateTime& since, const QDateTime& until) {
    if (FNext)
        FNext->ShowDataBack(since, until);
}

void CountingView::ShowLogNotice(const QString& text) {
    if (FNext)
        FNext->ShowLogNotice(text);
}

void CountingView::ShowAlarmCommandFailure(const QString& message) {
    if (FNext)
        FNext->ShowAlarmCommandFailure(message);
}

void CountingView::NotifyAt(std::int64_t contentBytes, std::function<void()> reached) {
    // The target is a total since construction, not an increment: with 500 bytes counted, 100 more
    // means 600. A target already passed is reported at the next chunk.
    FTarget = contentBytes;
    FReached = std::move(reached);
}

Recorder::Recorder(RecorderView view)
    : FSettingsFile(SettingsFileIn(FFolder)),
      FDevices(DefaultSettings(FFolder.path() + u'/').Devices),
      FEngine(EngineEnvironment{DefaultSettings(FFolder.path() + u'/').Log,
                                &FClock,
                                &FFiles,
                                [this]() -> std::unique_ptr<SerialPort> {
                                    return std::make_unique<TKestComm32>(FDevices);
                                },
                                {},
                                {},
                                {}}) {
    // Must come before LoadSettings below, which reads this path back for COM1.
    TIniFile(FSettingsFile)
        .WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"), FPty.SlavePath());
    FDevices.SetDevices(LoadSettings(FSettingsFile, FFolder.path() + u'/').Devices);
    if (view == RecorderView::Window) {
        FWindow =
            std::make_unique<BenchWindow>(FEngine, FSettingsFile, FFolder.path() + u'/', FClock);
        FView.HandOnTo(&FWindow->Main());
    }
    // The view is set before the start, so whatever the engine shows while starting is counted
    // too.
    FEngine.SetView(&FView);
    FEngine.ChangeState(TRecordCommand::rcStart);
    if (FEngine.State() != TRecordState::rsStarted)
        throw std::runtime_error("the recording did not start on " +
                                 FPty.SlavePath().toStdString());
}

Recorder::~Recorder() {
    // Stopping only flushes and closes; a failure here has nothing left to spoil.
    try {
        // Stops while the window is still attached. An exception leaving a destructor would end
        // the program.
        FEngine.ChangeState(TRecordCommand::rcStop);
    } catch (...) {
    }
    // The window goes before the engine.
    FView.HandOnTo(nullptr);
}

} // namespace ostrel::bench
