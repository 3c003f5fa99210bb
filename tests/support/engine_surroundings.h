#pragma once

#include "engine/engine.h"
#include "fakes/fake_comm_port.h"
#include "fakes/faulty_file_system.h"
#include "fakes/manual_clock.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QString>

#include <memory>

namespace ostrel::test {

// What an engine under test stands on, for the fixtures of the engine, the windows and the
// dialogs alike: a temporary folder for the program and its settings file, a clock at
// 5 March 2004, 14:05:09, the real files (failing on demand) and fake ports, the newest of
// which `port` is. The fixture makes `engine` when its start-up order needs it.
class EngineSurroundings {
public:
    // Both relative to the temporary folder, which is the program's folder by default.
    explicit EngineSurroundings(const QString& settingsFile = QStringLiteral("ostrel.ini"),
                                const QString& programFolder = {})
        : FSettingsFile(dir.File(settingsFile)),
          FProgramFolder(programFolder.isEmpty() ? dir.Path() + u'/'
                                                 : dir.File(programFolder) + u'/') {
        QDir().mkpath(FProgramFolder);
    }

    // As the program hands them to its engine, with the log settings stored in the file.
    EngineEnvironment Environment() {
        EngineEnvironment environment;
        environment.Log = StoredLogSettings();
        environment.Clock = &clock;
        environment.Files = &files;
        environment.CreatePort = FakePortMaker(port);
        return environment;
    }
    LogSettings StoredLogSettings() const {
        return LoadSettings(FSettingsFile, FProgramFolder).Log;
    }

    QString SettingsFile() const { return FSettingsFile; }
    // With its closing slash, as the program gives it.
    QString ProgramFolder() const { return FProgramFolder; }

    TempDir dir;
    ManualClock clock;
    FaultyFileSystem files;
    FakeCommPort* port = nullptr;
    std::unique_ptr<TCEngine> engine;

private:
    QString FSettingsFile;
    QString FProgramFolder;
};

} // namespace ostrel::test
