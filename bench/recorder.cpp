#include "recorder.h"

#include "platform/ini_file.h"
#include "serial/kest_comm32.h"

#include <memory>
#include <stdexcept>
#include <utility>

namespace ostrel::bench {

namespace {

QString SettingsFileIn(const QTemporaryDir& folder) {
    if (!folder.isValid())
        throw std::runtime_error("no temporary folder: " + folder.errorString().toStdString());
    return folder.filePath(QStringLiteral("ostrel.ini"));
}

} // namespace

void CountingView::AddMemoLine(const QByteArray& line) {
    ++FChunks;
    FLastChunkSize = line.size();
    FContent += line.size() - line.count('\r') - line.count('\n');
    if (FReached && FContent >= FTarget)
        std::exchange(FReached, nullptr)();
}

void CountingView::ShowLogWriteFailure(const QString& message) {
    if (!message.isEmpty())
        FWriteFailure = message;
}

void CountingView::NotifyAt(std::int64_t contentBytes, std::function<void()> reached) {
    FTarget = contentBytes;
    FReached = std::move(reached);
}

Recorder::Recorder()
    : FSettingsFile(SettingsFileIn(FFolder)), FDevices(FSettingsFile),
      FEngine(EngineEnvironment{FSettingsFile, FFolder.path() + u'/', &FClock, &FFiles,
                                [this]() -> std::unique_ptr<SerialPort> {
                                    return std::make_unique<TKestComm32>(FDevices);
                                }}) {
    TIniFile(FSettingsFile)
        .WriteString(QStringLiteral("Devices"), QStringLiteral("COM1"), FPty.SlavePath());
    FEngine.SetView(&FView);
    FEngine.ChangeState(rsStarted);
    if (FEngine.State() != rsStarted)
        throw std::runtime_error("the recording did not start on " +
                                 FPty.SlavePath().toStdString());
}

Recorder::~Recorder() {
    // Stopping only flushes and closes; a failure here has nothing left to spoil.
    try {
        FEngine.ChangeState(rsStopped);
    } catch (...) {
    }
}

} // namespace ostrel::bench
