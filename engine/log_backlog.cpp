#include "log_backlog.h"

#include "platform/code_page.h"
#include "platform/date_format.h"

#include <algorithm>

namespace ostrel {

QString LostBytesText(std::int64_t count) {
    return QStringLiteral("потеряно %1 байт: log-файл не принимал запись").arg(count);
}

QByteArray MarkerLine(const QDateTime& at, const QString& text) {
    const QString line = QStringLiteral("--- %1 Ostrel: %2 ---")
                             .arg(FormatDateTime(QStringLiteral("dd.MM.yyyy hh:mm:ss"), at), text);
    return EncodeCp1251(line) + "\r\n";
}

bool TLogBacklog::Add(const QByteArray& line, const QDateTime& now) {
    if (!Fits(line.size()) || (FGap > 0 && !FWrittenSinceGap)) {
        FGap += line.size();
        FDropped += line.size();
        return false;
    }
    if (FGap > 0)
        CloseGap(now);
    if (FText.isEmpty())
        FText.reserve(std::max(FRoom, line.size()));
    FText.append(line);
    if (!line.isEmpty())
        FAtLineStart = line.endsWith('\n');
    return true;
}

void TLogBacklog::Written(qsizetype count) {
    if (count >= FText.size()) {
        // The written text may live on elsewhere (kept for the removed-file check), so its
        // buffer is let go; the next text gets as much room up front instead of growing.
        FRoom = std::min(FText.capacity(), MaxRoom);
        FText = QByteArray();
    } else {
        FText.remove(0, count);
    }
    if (count > 0 && FGap > 0)
        FWrittenSinceGap = true;
}

void TLogBacklog::CloseGap(const QDateTime& now) {
    if (FGap == 0)
        return;
    if (!FAtLineStart)
        FText += "\r\n";
    FText += MarkerLine(now, LostBytesText(FGap));
    FAtLineStart = true;
    FGap = 0;
    FWrittenSinceGap = false;
}

} // namespace ostrel
