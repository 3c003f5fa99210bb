#include "log_backlog.h"

#include "text/code_page.h"
#include "text/date_format.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace ostrel {

QString LostBytesText(std::int64_t count) {
    return QCoreApplication::translate("LogBacklog",
                                       "потеряно %1 байт: log-файл не принимал запись", nullptr,
                                       PluralCount(count))
        .arg(count);
}

QString LostBytesMark(std::int64_t count) {
    return QStringLiteral("потеряно %1 байт: log-файл не принимал запись").arg(count);
}

int PluralCount(std::int64_t count) {
    if (count >= 0 && count <= std::numeric_limits<int>::max())
        return int(count);
    // The last digits choose the form in every language's rules.
    return int(count % 1000000) + (count < 0 ? -1000000 : 1000000);
}

QByteArray MarkerLine(const QDateTime& at, const QString& text, TCodePage page) {
    const QString line = QStringLiteral("--- %1 Ostrel: %2 ---")
                             .arg(FormatDateTime(QStringLiteral("dd.MM.yyyy hh:mm:ss"), at), text);
    return EncodeOwnText(page, line) + "\r\n";
}

bool TLogBacklog::Add(const QByteArray& line, const QDateTime& now, TCodePage page) {
    if (!Fits(line.size()) || (FGap > 0 && !FWrittenSinceGap)) {
        FGap += line.size();
        FDropped += line.size();
        return false;
    }
    if (FGap > 0)
        CloseGap(now, page);
    if (FText.isEmpty())
        FText.reserve(std::max(FRoom, line.size()));
    FText.append(line);
    if (!line.isEmpty())
        FAtLineStart = line.endsWith('\n');
    return true;
}

void TLogBacklog::Written(qsizetype count) {
    if (count >= FText.size()) {
        // The room is kept for the next text, which a flood brings at once: taking it from the
        // system again at each delivery costs a page fault for every page. A larger buffer,
        // left by a disk that refused writes, is let go, so that it does not stay.
        if (FText.capacity() <= MaxRoom) {
            FText.resize(0);
        } else {
            FRoom = MaxRoom;
            FText = QByteArray();
        }
    } else {
        FText.remove(0, count);
    }
    if (count > 0 && FGap > 0)
        FWrittenSinceGap = true;
}

void TLogBacklog::CloseGap(const QDateTime& now, TCodePage page) {
    if (FGap == 0)
        return;
    if (!FAtLineStart)
        FText += "\r\n";
    FText += MarkerLine(now, LostBytesMark(FGap), page);
    FAtLineStart = true;
    FGap = 0;
    FWrittenSinceGap = false;
}

} // namespace ostrel
