/*
 * Checks that texts shown to a user follow the chosen language, while the event lines written to
 * the log keep their Russian wording. One table pairs each shown text with its English and Russian
 * form, and a second list holds the stored lines. The test goes through both twice, first without
 * translations and then with the US English ones installed. The texts have to be built anew in
 * each pass, because their language is settled when they are made.
 */
#include "app/program_translations.h"
#include "app/service_status.h"
#include "engine/day_figures.h"
#include "engine/log_backlog.h"
#include "engine/signal_texts.h"
#include "engine/state_texts.h"
#include "platform/files.h"
#include "ports/port_open_failure.h"
#include "serial/line_settings.h"
#include "settings/setting_keys.h"
#include "text/date_format.h"

#include <gtest/gtest.h>

#include <memory>

namespace ostrel::test {
namespace {

// 22 December 2026 is a Tuesday, which the long date row below spells out in both languages. The
// single-digit second shows that times are padded to 10:15:03.
const QDateTime Since(QDate(2026, 12, 22), QTime(10, 15, 3));
// 80 seconds later, at 10:16:23, so the silence reads as 1 min 20 s.
const QDateTime Until = Since.addSecs(80);

// What a user of each language reads, and what is stored whatever the language.
struct Said {
    // Expected with the US English translations installed.
    QString English;
    // Expected with no translations installed: the program's own wording.
    QString Russian;
};

// A function and not a constant, so that the left-hand texts are made under the language of the
// calling pass. The lost-bytes rows take 1 for the English singular and 5'000'000'000 for a count
// that does not fit in 32 bits.
std::vector<std::pair<QString, Said>> ShownTexts() {
    ServiceStatus status;
    status.State = TRecordState::rsStopped;
    status.LinesToday = 5;
    status.PortLostSince = Since;
    TDayFigures figures;
    figures.BytesToday = 7;
    return {
        {StateText(TRecordState::rsStarted), {"Recording started", "Процесс запущен"}},
        {PortLostText(), {"Port lost, reconnecting", "Нет связи с портом, переподключение"}},
        {DeviceAwaitedText(PortAbsence::Missing, QStringLiteral("/dev/ttyUSB0")),
         {"Waiting for device /dev/ttyUSB0", "Ожидание устройства /dev/ttyUSB0"}},
        {DeviceAwaitedText(PortAbsence::Busy, QStringLiteral("/dev/ttyUSB0")),
         {"Waiting for device /dev/ttyUSB0: in use by another program",
          "Ожидание устройства /dev/ttyUSB0: занято другой программой"}},
        {SilenceText(Since),
         {"No data since 22.12.2026 10:15:03", "Нет данных с 22.12.2026 10:15:03"}},
        {DataBackText(Since, Until),
         {"Data is coming in again, the silence lasted 1 min 20 s",
          "Данные снова поступают, тишина длилась 1 мин 20 с"}},
        {LostBytesText(1),
         {"1 byte lost: the log file refused writes",
          "потеряно 1 байт: log-файл не принимал запись"}},
        {LostBytesText(5'000'000'000),
         {"5000000000 bytes lost: the log file refused writes",
          "потеряно 5000000000 байт: log-файл не принимал запись"}},
        {ServiceStatusText(status),
         {"Recording stopped; lines today: 5; no connection to the port since 22.12.2026 10:15:03",
          "Процесс остановлен; строк сегодня: 5; нет связи с портом с 22.12.2026 10:15:03"}},
        {DayFiguresText(figures).section(u'\n', 0, 0),
         {"Today - bytes: 7, lines: 0", "Сегодня - байт: 7, строк: 0"}},
        {FormatDateTime(RegionalFormatSettings().LongDateFormat + QStringLiteral(", dddd"), Since),
         {"December 22, 2026, Tuesday", "22 декабря 2026 года, вторник"}},
        {PortListItems(SetupSetting::DataBits).join(u','),
         {"4 bits,5 bits,6 bits,7 bits,8 bits", "4 бит,5 бит,6 бит,7 бит,8 бит"}},
        {PortListItems(SetupSetting::FlowControl).join(u','),
         {"None,RTS/CTS,XON/XOFF", "Нет,RTS/CTS,XON/XOFF"}},
        {RefusedSettingText(QStringLiteral("/dev/ttyS0"), QStringLiteral("x")),
         {"The port /dev/ttyS0 does not accept the setting \"x\"",
          "Порт /dev/ttyS0 не принимает настройку «x»"}},
        {CannotCreateFileText(QStringLiteral("/logs/ATS_20261222.txt"), QStringLiteral("why")),
         {"Cannot create file \"/logs/ATS_20261222.txt\". why",
          "Не удаётся создать файл \"/logs/ATS_20261222.txt\". why"}},
        // The component's own first line stays what users and scripts know.
        {PortOpenFailureText(QString(), 0),
         {"Error opening com port\nNo device is set for the port: set it in the [Devices] "
          "section of the settings file.",
          "Error opening com port\nДля порта не задано устройство: укажите его в разделе "
          "[Devices] файла настроек."}},
    };
}

// The event lines of the log and its lost-bytes marks.
std::vector<QString> StoredTexts() {
    // Called once per pass, like the shown texts, so a mark that went through the translations
    // would differ in the English one.
    return {SilenceMark(Since), DataBackMark(Since, Until), LostBytesMark(5),
            RecordingStartedMark(QStringLiteral("COM1")), PortLostMark(QStringLiteral("COM1"))};
}

// Compared as a whole with the stored texts, so the order here has to be the order there.
const std::vector<QString> StoredInRussian = {
    "нет данных с 22.12.2026 10:15:03", "данные снова поступают, тишина длилась 1 мин 20 с",
    "потеряно 5 байт: log-файл не принимал запись", "запись начата, порт COM1",
    "нет связи с портом COM1"};

TEST(EnglishTextsTest, ShownTextsSpeakTheLanguageAndStoredOnesNever) {
    // Russian comes first, before this test has installed any translations.
    for (const bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Russian");
        // Declared outside the condition, so the installed translations live until both
        // comparisons of the pass are done.
        std::unique_ptr<ProgramTranslations> translations;
        if (english) {
            translations = std::make_unique<ProgramTranslations>(
                QLocale(QLocale::English, QLocale::UnitedStates));
            translations->Install();
        }
        for (const auto& [shown, said] : ShownTexts())
            EXPECT_EQ(shown, english ? said.English : said.Russian);
        // The same Russian list is expected in both passes: the log's wording does not depend on
        // who reads the program's windows.
        EXPECT_EQ(StoredTexts(), StoredInRussian);
    }
}

} // namespace
} // namespace ostrel::test
