#include "engine_fixture.h"

#include "text/code_page.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <ostream>

namespace ostrel::test {
namespace {

// The lines this run writes itself, in order: the count of an earlier run's unwritten bytes,
// then the events.
const QString OwnTexts[] = {
    QStringLiteral("потеряно 6 байт: log-файл не принимал запись"),
    QStringLiteral("запись начата, порт /dev/ttyUSB0"),
    QStringLiteral("нет связи с портом /dev/ttyUSB0"),
    QStringLiteral("связь с портом /dev/ttyUSB0 восстановлена"),
    QStringLiteral("запись остановлена"),
};

struct PageCase {
    const char* Name;
    int Stored; // cmbCodePage_ItemIndex
    // Qt's name of the page, which encodes the expected lines; none for ISO-8859-1, whose
    // lines are the ASCII words below.
    const char* Codec;
    QByteArray Record; // a device's record in that page
};

const char* const AsciiTexts[] = {
    "poteriano 6 bait: log-fail ne prinimal zapis",
    "zapis nachata, port /dev/ttyUSB0",
    "net sviazi s portom /dev/ttyUSB0",
    "sviaz s portom /dev/ttyUSB0 vosstanovlena",
    "zapis ostanovlena",
};

void PrintTo(const PageCase& page, std::ostream* out) {
    *out << page.Name;
}

QByteArray OwnLine(const PageCase& page, int index, const char* at) {
    const QString line =
        QStringLiteral("--- 05.03.2004 %1 Ostrel: %2 ---")
            .arg(QString::fromLatin1(at),
                 page.Codec ? OwnTexts[index] : QString::fromLatin1(AsciiTexts[index]));
    if (!page.Codec)
        return line.toLatin1() + "\r\n";
    QStringEncoder encoder(page.Codec);
    const QByteArray bytes = encoder.encode(line);
    EXPECT_FALSE(encoder.hasError()) << page.Codec;
    return bytes + "\r\n";
}

class OwnLinesPageTest : public EngineTest, public ::testing::WithParamInterface<PageCase> {
protected:
    void Run(int stored, bool logEvents) {
        SetLogSetting("cmbCodePage_ItemIndex", QString::number(stored));
        EngineEnvironment environment = Environment();
        environment.Signals = {0, {}, logEvents};
        environment.PortDevice = [](const QString&) { return QStringLiteral("/dev/ttyUSB0"); };
        Restart(environment);
    }
};

// The log of a device in any of the five pages reads in that one page: the marker of bytes
// an earlier run could not write and every event line are in it, and windows-1251 keeps the
// bytes it always had.
TEST_P(OwnLinesPageTest, TheProgramsLinesAreInTheDevicesPage) {
    const PageCase& page = GetParam();
    // A run on a full disk leaves 6 bytes unwritten, for the next run to mark.
    Run(page.Stored, false);
    engine->ChangeState(TRecordCommand::rcStart);
    files.FailAppends(ENOSPC);
    Receive("kept");
    engine->ChangeState(TRecordCommand::rcStop);
    files.Heal();

    Run(page.Stored, true);
    engine->ChangeState(TRecordCommand::rcStart);
    Receive(page.Record);
    port->RequestHangup();
    clock.AddSeconds(2);
    engine->ReconnectTimerTick();
    engine->ChangeState(TRecordCommand::rcStop);

    const QByteArray log = ReadFile(DefaultLog("20040305"));
    EXPECT_EQ(log, OwnLine(page, 0, "14:05:09") + OwnLine(page, 1, "14:05:09") + page.Record +
                       "\r\n" + OwnLine(page, 2, "14:05:09") + OwnLine(page, 3, "14:05:11") +
                       OwnLine(page, 4, "14:05:11"));
    if (page.Stored == int(TCodePage::Windows1251)) {
        EXPECT_EQ(
            log, Marker("05.03.2004 14:05:09", 6) +
                     Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) +
                     page.Record + "\r\n" +
                     Mark("14:05:09", QStringLiteral("нет связи с портом /dev/ttyUSB0")) +
                     Mark("14:05:11", QStringLiteral("связь с портом /dev/ttyUSB0 восстановлена")) +
                     Mark("14:05:11", QStringLiteral("запись остановлена")))
            << "the bytes of before";
    }
    if (!page.Codec) {
        const QByteArray own = QByteArray(log).replace(page.Record, "");
        for (const char byte : own)
            EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << "ASCII, apart from the record";
    }
    if (page.Stored == int(TCodePage::Utf8)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(log);
        EXPECT_FALSE(decoder.hasError()) << "one encoding from start to end";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OwnLinesPageTest,
    ::testing::Values(PageCase{"Windows1251", 0, "windows-1251",
                               "\xC0\xE1\xEE\xED\xE5\xED\xF2 201"},
                      PageCase{"Cp866", 1, "IBM866", "\x80\xA1\xAE\xAD\xA5\xAD\xE2 201"},
                      PageCase{"Koi8R", 2, "KOI8-R", "\xE1\xC2\xCF\xCE\xC5\xCE\xD4 201"},
                      PageCase{"Utf8", 3, "UTF-8",
                               "\xD0\x90\xD0\xB1\xD0\xBE\xD0\xBD\xD0\xB5\xD0\xBD\xD1\x82 201"},
                      PageCase{"Latin1", 4, nullptr, "Caf\xE9 201"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A page chosen while recording is taken at once, as the window redraws in it: the next line
// the program writes is in the new page.
TEST_F(OwnLinesPageTest, APageChosenWhileRecordingTakesTheNextLine) {
    Run(int(TCodePage::Windows1251), true);
    engine->ChangeState(TRecordCommand::rcStart);
    SetLogSetting("cmbCodePage_ItemIndex", QString::number(int(TCodePage::Cp866)));
    engine->ChangeState(TRecordCommand::rcStop);

    const PageCase cp866{"Cp866", 1, "IBM866", {}};
    EXPECT_EQ(ReadFile(DefaultLog("20040305")),
              Mark("14:05:09", QStringLiteral("запись начата, порт /dev/ttyUSB0")) +
                  OwnLine(cp866, 4, "14:05:09"));
}

} // namespace
} // namespace ostrel::test
