#include "text/code_page.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Received bytes shown in a single-byte code page and saved again come back as they were.
TEST(CodePage, EverySingleBytePageGivesEveryByteBack) {
    QByteArray all;
    for (int value = 0; value < 256; ++value)
        all += char(value);
    for (const TCodePage page :
         {TCodePage::Windows1251, TCodePage::Cp866, TCodePage::Koi8R, TCodePage::Latin1}) {
        SCOPED_TRACE(int(page));
        const QString text = DecodeText(page, all);
        ASSERT_EQ(text.size(), 256);
        // ASCII stays itself, control bytes included (IBM's table would swap 0x1A and 0x7F).
        for (int value = 0; value < 0x80; ++value)
            EXPECT_EQ(text[value], QChar(value)) << value;
        EXPECT_EQ(EncodeText(page, text), all);
    }
}

TEST(CodePage, TextOfEachPage) {
    const struct {
        TCodePage Page;
        QByteArray Bytes;
        QString Text;
    } cases[] = {
        {TCodePage::Windows1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \xA8", QStringLiteral("Привет Ё")},
        {TCodePage::Cp866, "\x8F\xE0\xA8\xA2\xA5\xE2 \xF0", QStringLiteral("Привет Ё")},
        {TCodePage::Koi8R, "\xF0\xD2\xC9\xD7\xC5\xD4 \xB3", QStringLiteral("Привет Ё")},
        {TCodePage::Utf8, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x81",
         QStringLiteral("Привет Ё")},
        {TCodePage::Latin1, "Caf\xE9", QStringLiteral("Café")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Page));
        EXPECT_EQ(DecodeText(c.Page, c.Bytes), c.Text);
        EXPECT_EQ(EncodeText(c.Page, c.Text), c.Bytes);
    }
    // What a page lacks, and a lone half of a pair, become one '?' each.
    EXPECT_EQ(EncodeText(TCodePage::Cp866, QStringLiteral("漢\U0001F600")), "??");
    EXPECT_EQ(EncodeText(TCodePage::Utf8, QString(QChar(0xD800)) + u'a'), "?a");
    EXPECT_EQ(CodePageOf(5), TCodePage::Windows1251);
    EXPECT_EQ(CodePageOf(-1), TCodePage::Windows1251);
    EXPECT_EQ(CodePageNames().size(), CodePageCount);
}

TEST(CodePage, Utf8CharacterLength) {
    const struct {
        QByteArray Bytes;
        int Length;
    } cases[] = {
        {"A", 1},
        {"\xD0\x96", 2},
        {"\xE2\x82\xAC", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xD0", 1},             // cut short
        {"\xE2\x82", 1},         // cut short
        {"\x96", 1},             // a continuation byte alone
        {"\xC0\x80", 1},         // overlong
        {"\xE0\x80\x80", 1},     // overlong
        {"\xED\xA0\x80", 1},     // half of a pair
        {"\xF4\x90\x80\x80", 1}, // beyond Unicode
        {"\xD0\x41", 1},         // not followed by a continuation
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8CharLength(c.Bytes.constData(), c.Bytes.size()), c.Length)
            << c.Bytes.toHex().toStdString();
}

// The program's own words in each page: the same bytes a device of that page sends, and in
// ISO-8859-1, which has no Cyrillic, the fixed ASCII spelling people's scripts match.
TEST(CodePage, TheProgramsOwnWordsInEachPage) {
    const struct {
        TCodePage Page;
        QByteArray Bytes;
    } cases[] = {
        {TCodePage::Windows1251, "1048576 \xE1\xE0\xE9\xF2: log-\xF4\xE0\xE9\xEB"},
        {TCodePage::Cp866, "1048576 \xA1\xA0\xA9\xE2: log-\xE4\xA0\xA9\xAB"},
        {TCodePage::Koi8R, "1048576 \xC2\xC1\xCA\xD4: log-\xC6\xC1\xCA\xCC"},
        {TCodePage::Utf8, "1048576 \xD0\xB1\xD0\xB0\xD0\xB9\xD1\x82: "
                          "log-\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB"},
        {TCodePage::Latin1, "1048576 bait: log-fail"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Page));
        EXPECT_EQ(EncodeOwnText(c.Page, QStringLiteral("1048576 байт: log-файл")), c.Bytes);
        EXPECT_EQ(HasCyrillic(c.Page), c.Page != TCodePage::Latin1);
    }
    // Only Cyrillic is spelt out: what ISO-8859-1 has stays, what it lacks is '?'.
    EXPECT_EQ(EncodeOwnText(TCodePage::Latin1, QStringLiteral("Café 漢 /dev/ttyUSB0")),
              "Caf\xE9 ? /dev/ttyUSB0");
}

TEST(CodePage, TheWholeAlphabetInAscii) {
    // Every letter of the alphabet, small and capital.
    EXPECT_EQ(
        TransliterateCyrillic(
            QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю")),
        QStringLiteral("Sieesh zhe eshche etikh miagkikh frantsuzskikh bulok, da vypei chaiu"));
    EXPECT_EQ(TransliterateCyrillic(QStringLiteral("АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ")),
              QStringLiteral("ABVGDEEZhZIIKLMNOPRSTUFKhTsChShShchIeYEIuIa"));
    EXPECT_EQ(TransliterateCyrillic(QStringLiteral("нет данных с 22.12.2026 10:15:03")),
              QStringLiteral("net dannykh s 22.12.2026 10:15:03"));
}

} // namespace
} // namespace ostrel
