#include "code_page.h"

#include <QStringDecoder>

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace ostrel {

namespace {

// Qt's codec, read once into a table: the memo decodes byte by byte while it paints.
const std::array<QChar, 256>& DecodeTable() {
    static const std::array<QChar, 256> table = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        QStringDecoder decoder("windows-1251");
        const QString text = decoder.decode(all);
        // Every byte must come back as one character of its own, or received text would
        // not encode back to what was received.
        if (!decoder.isValid() || decoder.hasError() || text.size() != 256)
            throw std::runtime_error("the windows-1251 code page is not available");
        std::array<QChar, 256> chars;
        for (int i = 0; i < 256; ++i) {
            chars[std::size_t(i)] = text[i];
            if (i < 0x80 && text[i] != QChar(i))
                throw std::runtime_error("the windows-1251 code page is not ASCII below 0x80");
        }
        return chars;
    }();
    return table;
}

// Not Qt's encoder: it puts 0x1A, a byte a device may send in earnest, for a character it
// cannot encode, and holds back a lone half of a pair at the end. The reverse of the
// decoding table gives one '?' for each.
const std::unordered_map<char16_t, char>& EncodeTable() {
    static const std::unordered_map<char16_t, char> table = [] {
        std::unordered_map<char16_t, char> map;
        const auto& chars = DecodeTable();
        for (std::size_t i = 0x80; i < chars.size(); ++i) {
            if (!map.emplace(chars[i].unicode(), char(i)).second)
                throw std::runtime_error("the windows-1251 code page decodes two bytes alike");
        }
        return map;
    }();
    return table;
}

} // namespace

QChar DecodeCp1251(unsigned char byte) {
    return DecodeTable()[byte];
}

QString DecodeCp1251(const QByteArray& bytes) {
    const auto& table = DecodeTable();
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char byte : bytes)
        *out++ = table[static_cast<unsigned char>(byte)];
    return text;
}

QByteArray EncodeCp1251(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const auto& table = EncodeTable();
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

} // namespace ostrel
