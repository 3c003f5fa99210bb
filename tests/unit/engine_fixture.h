#pragma once

#include "fakes/fake_engine_view.h"
#include "ini/ini_file.h"
#include "support/engine_surroundings.h"
#include "text/code_page.h"

#include <gtest/gtest.h>

namespace ostrel::test {

// An event line the engine writes on 5 March 2004 at `at`, as it stands in the log.
inline QByteArray Mark(const char* at, const QString& text) {
    return EncodeCp1251(QStringLiteral("--- 05.03.2004 %1 Ostrel: %2 ---")
                            .arg(QString::fromLatin1(at), text)) +
           "\r\n";
}

// The lost-bytes marker line of `count` bytes written at `when` ("dd.MM.yyyy hh:mm:ss").
inline QByteArray Marker(const char* when, std::int64_t count) {
    return EncodeCp1251(QStringLiteral("--- %1 Ostrel: потеряно %2 байт: log-файл не принимал "
                                       "запись ---")
                            .arg(QString::fromLatin1(when))
                            .arg(count)) +
           "\r\n";
}

inline QDateTime At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

// An engine on a temporary program folder with a fake port, a fake window and a clock
// standing at 5 March 2004, 14:05:09.
class EngineTest : public ::testing::Test, public EngineSurroundings {
protected:
    EngineTest() { Restart(); }
    // Before the window it shows in.
    ~EngineTest() override { engine.reset(); }

    EngineEnvironment Environment() {
        EngineEnvironment environment = EngineSurroundings::Environment();
        environment.StateFolder = StateFolder();
        return environment;
    }

    // A fresh engine on the same folder, as after a restart of the program.
    void Restart() { Restart(Environment()); }
    void Restart(const EngineEnvironment& environment) {
        engine.reset();
        engine = std::make_unique<TCEngine>(environment);
        engine->SetView(&view);
    }

    // The clock moves on and the engine's check runs, as its timer would.
    void Wait(qint64 seconds) {
        clock.AddSeconds(seconds);
        engine->SilenceTimerTick();
    }

    // Stored and handed to the engine, as the settings dialog's OK does.
    void SetLogSetting(const char* key, const QString& value) {
        TIniFile(SettingsFile())
            .WriteString(QStringLiteral("Log"), QString::fromLatin1(key), value);
        engine->SetLogSettings(StoredLogSettings());
    }

    QString LogFolder() const { return dir.Path() + QStringLiteral("/LogFiles/"); }
    QString StateFolder() const { return dir.Path() + QStringLiteral("/state"); }
    QString DefaultLog(const char* date, const char* extension = ".log") const {
        return LogFolder() + QStringLiteral("ATS_") + QString::fromLatin1(date) +
               QString::fromLatin1(extension);
    }

    void Receive(const QByteArray& bytes) { port->Deliver(bytes); }

    FakeEngineView view;
};

} // namespace ostrel::test
