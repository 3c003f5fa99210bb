#include "support/headless_run.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <QDate>

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

using HeadlessFiguresTest = HeadlessRunTest;

// At its stop the recorder says what came in the run, in one line for the journal.
TEST_F(HeadlessFiguresTest, TheStopSaysWhatCame) {
    const QByteArray calls = Calls(5, 3, QDateTime(QDate(2026, 12, 22), QTime(9, 0)));
    DemoDevice device(CallsFile(calls), 300);
    HeadlessRecorder recorder(Folder("figures"));
    recorder.Set("Devices", "COM1", device.Path());
    recorder.Start();
    ASSERT_TRUE(recorder.Reported("Процесс запущен")) << recorder.Errors().data();
    ASSERT_TRUE(WaitUntil([&] { return ReadFile(recorder.Log()) == calls; }));
    ASSERT_TRUE(recorder.Terminate());
    EXPECT_EQ(recorder.ExitCode(), 0);
    const QString bytesAndLines =
        QStringLiteral("байт: %1, строк: %2").arg(calls.size()).arg(calls.count('\n'));
    const QString expected = QStringLiteral("Итоги: Сегодня - ") + bytesAndLines +
                             QStringLiteral("; С запуска - ") + bytesAndLines +
                             QStringLiteral("; Во время паузы (не записано) - байт: 0; "
                                            "Ошибок линии: 0; Последние данные: ");
    EXPECT_TRUE(recorder.ErrorText().contains(expected)) << recorder.Errors().data();
}

} // namespace
} // namespace ostrel::test
