#include "code_page.h"

#include <QStringDecoder>

#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace ostrel {

namespace {

struct CodePageInfo {
    const char* Name;  // as the dialog shows it
    const char* Codec; // as Qt's codecs know it, for the table of single bytes
};

constexpr std::array<CodePageInfo, CodePageCount> Pages = {{
    {"windows-1251", "windows-1251"},
    {"CP866 (DOS)", "IBM866"},
    {"KOI8-R", "KOI8-R"},
    // A byte of UTF-8 alone is shown as its Latin-1 stand-in; whole characters are decoded apart.
    {"UTF-8", "ISO-8859-1"},
    {"ISO-8859-1", "ISO-8859-1"},
}};

// Qt's codec, read once into a table: the memo decodes byte by byte while it paints. The
// bytes below 0x80 are ASCII in every page the list offers; a codec's table may swap some
// control bytes there (IBM's 866 does), which a device's bytes never mean.
std::array<QChar, 256> ReadTable(TCodePage page) {
    const char* codec = Pages[std::size_t(page)].Codec;
    QByteArray upper(128, Qt::Uninitialized);
    for (int i = 0; i < 128; ++i)
        upper[i] = char(0x80 + i);
    QStringDecoder decoder(codec);
    const QString text = decoder.decode(upper);
    // Every byte must come back as one character of its own, or received text would not
    // encode back to what was received.
    if (!decoder.isValid() || decoder.hasError() || text.size() != 128)
        throw std::runtime_error(std::string("the code page is not available: ") + codec);
    std::array<QChar, 256> chars;
    for (int i = 0; i < 128; ++i) {
        chars[std::size_t(i)] = QChar(i);
        chars[std::size_t(0x80 + i)] = text[i];
    }
    return chars;
}

// Each page's tables are made when it is first used, so a page whose codec is missing only
// fails where it is chosen.
const std::array<QChar, 256>& DecodeTable(TCodePage page) {
    static std::array<std::once_flag, CodePageCount> made;
    static std::array<std::array<QChar, 256>, CodePageCount> tables;
    const auto index = std::size_t(page);
    std::call_once(made[index], [&] { tables[index] = ReadTable(page); });
    return tables[index];
}

// Not Qt's encoder: it puts 0x1A, a byte a device may send in earnest, for a character it
// cannot encode, and holds back a lone half of a pair at the end. The reverse of the
// decoding table gives one '?' for each.
const std::unordered_map<char16_t, char>& EncodeTable(TCodePage page) {
    static std::array<std::once_flag, CodePageCount> made;
    static std::array<std::unordered_map<char16_t, char>, CodePageCount> tables;
    const auto index = std::size_t(page);
    std::call_once(made[index], [&] {
        const auto& chars = DecodeTable(page);
        std::unordered_map<char16_t, char> map;
        for (std::size_t i = 0x80; i < chars.size(); ++i) {
            if (!map.emplace(chars[i].unicode(), char(i)).second)
                throw std::runtime_error("a code page decodes two bytes alike");
        }
        tables[index] = std::move(map);
    });
    return tables[index];
}

QString DecodeSingleByte(TCodePage page, const QByteArray& bytes) {
    const auto& table = DecodeTable(page);
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = table[static_cast<unsigned char>(byte)];
    return text;
}

QByteArray EncodeSingleByte(TCodePage page, const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const auto& table = EncodeTable(page);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch.unicode() < 0x80) {
            *out++ = char(ch.unicode());
            continue;
        }
        // A character beyond the first plane is one character, so one '?'.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        const auto found = table.find(ch.unicode());
        *out++ = found != table.end() ? found->second : '?';
    }
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QByteArray EncodeUtf8(const QString& text) {
    // A lone half of a pair has no UTF-8 form: one '?' for it, as the other pages do.
    QString whole = text;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        const QChar ch = whole.at(i);
        if (ch.isHighSurrogate() && i + 1 < whole.size() && whole.at(i + 1).isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            whole[i] = u'?';
    }
    return whole.toUtf8();
}

// а..я (and А..Я) in ICAO Doc 9303's spelling; ё stands apart from the run.
constexpr std::array<const char*, 32> LatinAlphabet = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "i",    "k",  "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "ie", "y", "",  "e", "iu", "ia"};

// The Latin spelling of a Russian letter, null for any other character.
const char* LatinLetters(char16_t ch) {
    if (ch == u'Ё' || ch == u'ё')
        return "e";
    if (ch >= u'А' && ch <= u'Я')
        return LatinAlphabet[std::size_t(ch - u'А')];
    if (ch >= u'а' && ch <= u'я')
        return LatinAlphabet[std::size_t(ch - u'а')];
    return nullptr;
}

} // namespace

QStringList CodePageNames() {
    QStringList names;
    for (const CodePageInfo& page : Pages)
        names.append(QString::fromLatin1(page.Name));
    return names;
}

TCodePage CodePageOf(int stored) {
    return stored >= 0 && stored < CodePageCount ? TCodePage(stored) : TCodePage::Windows1251;
}

bool IsSingleByte(TCodePage page) {
    return page != TCodePage::Utf8;
}

const std::array<QChar, 256>& CodePageChars(TCodePage page) {
    return DecodeTable(page);
}

QString DecodeText(TCodePage page, const QByteArray& bytes) {
    if (IsSingleByte(page))
        return DecodeSingleByte(page, bytes);
    return QString::fromUtf8(bytes);
}

QByteArray EncodeText(TCodePage page, const QString& text) {
    if (IsSingleByte(page))
        return EncodeSingleByte(page, text);
    return EncodeUtf8(text);
}

int Utf8CharLength(const char* data, qsizetype size) {
    const auto lead = static_cast<unsigned char>(data[0]);
    int length = 1;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    }
    if (length == 1 || size < length)
        return 1;
    char32_t code = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(data[i]);
        if ((next & 0xC0) != 0x80)
            return 1;
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, halves of pairs and what lies beyond Unicode are no characters.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 1;
    return length;
}

bool HasCyrillic(TCodePage page) {
    return page != TCodePage::Latin1;
}

QString TransliterateCyrillic(const QString& text) {
    QString latin;
    latin.reserve(text.size() + text.size() / 4);
    for (const QChar ch : text) {
        const char* letters = LatinLetters(ch.unicode());
        if (!letters) {
            latin += ch;
            continue;
        }
        QString spelt = QString::fromLatin1(letters);
        if (ch.isUpper() && !spelt.isEmpty())
            spelt[0] = spelt[0].toUpper();
        latin += spelt;
    }
    return latin;
}

QByteArray EncodeOwnText(TCodePage page, const QString& text) {
    return EncodeText(page, HasCyrillic(page) ? text : TransliterateCyrillic(text));
}

QChar DecodeCp1251(unsigned char byte) {
    return DecodeTable(TCodePage::Windows1251)[byte];
}

QString DecodeCp1251(const QByteArray& bytes) {
    return DecodeSingleByte(TCodePage::Windows1251, bytes);
}

QByteArray EncodeCp1251(const QString& text) {
    return EncodeSingleByte(TCodePage::Windows1251, text);
}

} // namespace ostrel
