#include "signal_texts.h"

#include "platform/date_format.h"

#include <algorithm>

namespace ostrel {

namespace {

QString LongTime(const QDateTime& time) {
    return FormatDateTime(QStringLiteral("dd.MM.yyyy hh:mm:ss"), time);
}

QString Lower(const QString& text) {
    return text.left(1).toLower() + text.mid(1);
}

} // namespace

QString DurationText(qint64 seconds) {
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    if (hours > 0)
        return QStringLiteral("%1 ч %2 мин").arg(hours).arg(minutes, 2, 10, QChar(u'0'));
    if (minutes > 0)
        return QStringLiteral("%1 мин %2 с").arg(minutes).arg(seconds % 60);
    return QStringLiteral("%1 с").arg(seconds);
}

QString SilenceText(const QDateTime& since) {
    return QStringLiteral("Нет данных с %1").arg(LongTime(since));
}

QString SilenceShortText(const QDateTime& since) {
    return QStringLiteral("Нет данных с %1").arg(FormatDateTime(QStringLiteral("hh:mm:ss"), since));
}

QString DataBackText(const QDateTime& since, const QDateTime& until) {
    return QStringLiteral("Данные снова поступают, тишина длилась %1")
        .arg(DurationText(since.secsTo(until)));
}

QString RecordingStartedMark(const QString& port) {
    return port.isEmpty() ? QStringLiteral("запись начата")
                          : QStringLiteral("запись начата, порт %1").arg(port);
}

QString RecordingPausedMark() {
    return QStringLiteral("запись приостановлена");
}

QString RecordingResumedMark() {
    return QStringLiteral("запись возобновлена");
}

QString RecordingStoppedMark() {
    return QStringLiteral("запись остановлена");
}

QString PortLostMark(const QString& port) {
    return QStringLiteral("нет связи с портом %1").arg(port);
}

QString PortBackMark(const QString& port) {
    return QStringLiteral("связь с портом %1 восстановлена").arg(port);
}

QString SilenceMark(const QDateTime& since) {
    return Lower(SilenceText(since));
}

QString DataBackMark(const QDateTime& since, const QDateTime& until) {
    return Lower(DataBackText(since, until));
}

QString CommandTime(const QDateTime& time) {
    return time.toString(Qt::ISODate);
}

} // namespace ostrel
