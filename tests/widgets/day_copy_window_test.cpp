#include "controls/memo.h"
#include "engine/engine.h"
#include "fakes/fake_comm_port.h"
#include "fakes/faulty_file_system.h"
#include "fakes/manual_clock.h"
#include "fakes/recording_notify_area.h"
#include "fakes/scripted_dialogs.h"
#include "forms/main_form.h"
#include "settings/settings.h"
#include "support/temp_dir.h"

#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace ostrel;
using namespace ostrel::test;

namespace {

// The real window on a real engine, as main_form_test has it: a fake port, a temporary
// program folder and a clock at 5 March 2004.
class Fixture {
public:
    Fixture() { Run(); }
    ~Fixture() { main.reset(); }

    // The program started anew on the same folder.
    void Run() {
        main.reset();
        engine.reset();
        const QString settingsFile = dir.File(QStringLiteral("ostrel.ini"));
        const QString programFolder = dir.Path() + u'/';
        EngineEnvironment environment;
        environment.Log = LoadSettings(settingsFile, programFolder).Log;
        environment.Clock = &clock;
        environment.Files = &files;
        environment.CreatePort = FakePortMaker(port);
        engine = std::make_unique<TCEngine>(environment);
        FormServices services;
        services.SettingsFile = settingsFile;
        services.ProgramPath = dir.File(QStringLiteral("ostrel"));
        services.ProgramFolder = programFolder;
        services.Time = &clock;
        services.Dialogs = &dialogs;
        services.Shell = &shell;
        services.Tray = &tray;
        main = std::make_unique<TfrmMain>(*engine, services);
        engine->SetView(main.get());
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QTest::mouseClick(main->findChild<QToolButton*>(QStringLiteral("btnStart")),
                          Qt::LeftButton);
        QCOMPARE(engine->State(), TRecordState::rsStarted);
    }

    void Type(const QString& text) {
        main->Memo->SetCursorPosition(main->Memo->Text().End());
        QTest::sendKeyEvent(QTest::Click, main->Memo, Qt::Key_unknown, text, Qt::NoModifier);
    }

    QString Day(const char* extension) const {
        return dir.Path() + QStringLiteral("/LogFiles/ATS_20040305") +
               QString::fromLatin1(extension);
    }

    TempDir dir;
    ManualClock clock;
    FaultyFileSystem files;
    ScriptedDialogs dialogs;
    RecordingShellOpen shell;
    RecordingNotifyArea tray;
    FakeCommPort* port = nullptr;
    std::unique_ptr<TCEngine> engine;
    std::unique_ptr<TfrmMain> main;
};

} // namespace

class DayCopyWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theCopyAfterTwoRunsHoldsBothAndWhatWasTyped();
    void theMemosBoundKeepsTheCopyWhole();
};

void DayCopyWindowTest::theCopyAfterTwoRunsHoldsBothAndWhatWasTyped() {
    Fixture f;
    f.port->Deliver("a call of the morning");
    f.Type(QStringLiteral("утро"));
    QVERIFY(f.main->close());
    QCOMPARE(ReadFile(f.Day(".txt")), QByteArray("a call of the morning\r\n\xF3\xF2\xF0\xEE\r\n"));

    f.Run();
    f.port->Deliver("a call of the afternoon");
    f.Type(QStringLiteral("checked"));
    QVERIFY(f.main->close());
    QCOMPARE(ReadFile(f.Day(".txt")), QByteArray("a call of the morning\r\n\xF3\xF2\xF0\xEE\r\n"
                                                 "a call of the afternoon\r\nchecked\r\n"));
    QCOMPARE(ReadFile(f.Day(".log")),
             QByteArray("a call of the morning\r\na call of the afternoon\r\n"));
    QVERIFY(f.dialogs.Errors.isEmpty());
}

void DayCopyWindowTest::theMemosBoundKeepsTheCopyWhole() {
    Fixture f;
    TMemo& memo = *f.main->Memo;
    memo.SetBound(400, 0); // a few lines, so that lines leave it early
    for (int i = 0; i < 100; ++i)
        f.port->Deliver("call record " + QByteArray::number(i));
    const QByteArray log = ReadFile(f.Day(".log"));
    QVERIFY(memo.Bytes().size() <= 400);
    // The lines that left are on disk already, the memo holds the newest.
    QCOMPARE(ReadFile(f.Day(".txt")) + memo.Bytes(), log);

    // "Сохранить" saves what the memo shows.
    const QString saved = f.dir.File(QStringLiteral("saved.txt"));
    f.dialogs.SaveAnswers.push_back(saved);
    QTest::mouseClick(f.main->findChild<QToolButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(ReadFile(saved), memo.Bytes());

    // At midnight the copy holds the whole day.
    f.clock.Set(QDateTime(QDate(2004, 3, 6), QTime(0, 0, 30)));
    f.engine->RolloverTimerTick();
    QCOMPARE(ReadFile(f.Day(".txt")), log);
    QCOMPARE(memo.Bytes(), QByteArray());
    QVERIFY(f.dialogs.Errors.isEmpty());
}

QTEST_MAIN(DayCopyWindowTest)
#include "day_copy_window_test.moc"
