#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace ostrel {

// The code page a device's text is shown in. The ordinals are what the settings file holds.
enum class TCodePage : std::uint8_t { Windows1251, Cp866, Koi8R, Utf8, Latin1 };
inline constexpr int CodePageCount = 5;

// The names the settings dialog lists, in ordinal order.
QStringList CodePageNames();
// A stored ordinal; one outside the list gives windows-1251, the default.
TCodePage CodePageOf(int stored);
bool IsSingleByte(TCodePage page);
// What each byte shows as in a single-byte code page, every byte a character of its own; for
// UTF-8 the bytes below 0x80 as ASCII and the others as Latin-1, their stand-ins where a
// byte is not part of a whole character.
const std::array<QChar, 256>& CodePageChars(TCodePage page);
// Bytes to text and back, so that received bytes shown and saved come back as they were.
// A byte of no whole UTF-8 character decodes to U+FFFD; characters the code page lacks
// encode as '?'.
QString DecodeText(TCodePage page, const QByteArray& bytes);
QByteArray EncodeText(TCodePage page, const QString& text);
// The length of the UTF-8 character that starts with the bytes at `data` (at most `size`
// of them): 1 for ASCII and for a byte that starts no whole character.
int Utf8CharLength(const char* data, qsizetype size);

// The lines the program writes itself among a device's bytes, in that device's code page, so
// that a log reads in one. A page without Cyrillic (ISO-8859-1) gets the Russian letters
// spelt in ASCII by TransliterateCyrillic; other characters a page lacks become '?'.
QByteArray EncodeOwnText(TCodePage page, const QString& text);
bool HasCyrillic(TCodePage page);
// The Russian letters in Latin ones by the table of ICAO Doc 9303 (passports): ж zh, х kh,
// ц ts, ч ch, ш sh, щ shch, ъ ie, ы y, ь dropped, ю iu, я ia, й i, ё and э e; a capital gives
// a capital first letter. Fixed once and for all: people's scripts match these words.
QString TransliterateCyrillic(const QString& text);

// Windows-1251, the single-byte code page of the devices the program was made for. Every
// byte maps to one character and back, the one unassigned byte (0x98) included, so text
// shown in the memo encodes back to exactly the bytes that were received.
QString DecodeCp1251(const QByteArray& bytes);
QChar DecodeCp1251(unsigned char byte);
// Characters outside the code page become '?'.
QByteArray EncodeCp1251(const QString& text);

} // namespace ostrel
