#pragma once

#include <QByteArray>
#include <QString>

namespace ostrel {

// Windows-1251, the single-byte code page of the devices the program was made for. Every
// byte maps to one character and back, the one unassigned byte (0x98) included, so text
// shown in the memo encodes back to exactly the bytes that were received.
QString DecodeCp1251(const QByteArray& bytes);
QChar DecodeCp1251(unsigned char byte);
// Characters outside the code page become '?'.
QByteArray EncodeCp1251(const QString& text);

} // namespace ostrel
