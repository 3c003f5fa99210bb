/*
 * Builds the sentences about silence, lost ports and recording changes, either for display or for
 * the log. Texts needed in both forms have one shared builder, and its Words argument decides
 * whether the translator is asked. The remaining marks are bare literals that never pass through
 * Say, so a translation cannot alter them.
 */
#include "signal_texts.h"

#include "text/date_format.h"

#include <QCoreApplication>

#include <algorithm>

namespace ostrel {

namespace {

// The event lines of the log are stored text: they keep the source words in every language.
enum class Words { Shown, Stored };

// The context given to translate must match the one in each QT_TRANSLATE_NOOP, or the lookup finds
// nothing and the source text is shown.
QString Say(const char* source, Words words) {
    return words == Words::Shown ? QCoreApplication::translate("SignalTexts", source)
                                 : QString::fromUtf8(source);
}

QString LongTime(const QDateTime& time) {
    return FormatDateTime(QStringLiteral("dd.MM.yyyy hh:mm:ss"), time);
}

// Only the first letter changes, so a mark reads on after the marker line's "Ostrel: ".
QString Lower(const QString& text) {
    return text.left(1).toLower() + text.mid(1);
}

// Shows the two largest units and cuts off the rest: 1040 s gives "17 мин 20 с", 3900 s gives "1 ч
// 05 мин".
QString Duration(qint64 seconds, Words words) {
    // An end before the start, as after a clock set back, counts as 0 s.
    seconds = std::max<qint64>(seconds, 0);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    if (hours > 0)
        return Say(QT_TRANSLATE_NOOP("SignalTexts", "%1 ч %2 мин"), words)
            .arg(hours)
            .arg(minutes, 2, 10, QChar(u'0'));
    if (minutes > 0)
        return Say(QT_TRANSLATE_NOOP("SignalTexts", "%1 мин %2 с"), words)
            .arg(minutes)
            .arg(seconds % 60);
    return Say(QT_TRANSLATE_NOOP("SignalTexts", "%1 с"), words).arg(seconds);
}

QString Silence(const QDateTime& since, Words words) {
    return Say(QT_TRANSLATE_NOOP("SignalTexts", "Нет данных с %1"), words).arg(LongTime(since));
}

// The same words choice goes to Duration, so that the units and the sentence stay in one language.
QString DataBack(const QDateTime& since, const QDateTime& until, Words words) {
    return Say(QT_TRANSLATE_NOOP("SignalTexts", "Данные снова поступают, тишина длилась %1"), words)
        .arg(Duration(since.secsTo(until), words));
}

} // namespace

QString SilenceText(const QDateTime& since) {
    return Silence(since, Words::Shown);
}

QString SilenceShortText(const QDateTime& since) {
    return Say(QT_TRANSLATE_NOOP("SignalTexts", "Нет данных с %1"), Words::Shown)
        .arg(FormatDateTime(QStringLiteral("hh:mm:ss"), since));
}

QString DataBackText(const QDateTime& since, const QDateTime& until) {
    return DataBack(since, until, Words::Shown);
}

QString RecordingStartedMark(const QString& port) {
    return port.isEmpty() ? QStringLiteral("запись начата")
                          : QStringLiteral("запись начата, порт %1").arg(port);
}

QString RecordingPausedMark() {
    return QStringLiteral("запись приостановлена");
}

QString RecordingResumedMark(std::int64_t notRecorded) {
    return QStringLiteral("запись возобновлена, не записано байт: %1").arg(notRecorded);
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

QString DeviceAwaitedMark(const QString& port, bool busy) {
    return busy ? QStringLiteral("ожидание устройства %1: занято другой программой").arg(port)
                : QStringLiteral("ожидание устройства %1").arg(port);
}

QString DeviceOpenedMark(const QString& port) {
    return QStringLiteral("порт %1 открыт").arg(port);
}

QString SilenceMark(const QDateTime& since) {
    return Lower(Silence(since, Words::Stored));
}

QString DataBackMark(const QDateTime& since, const QDateTime& until) {
    return Lower(DataBack(since, until, Words::Stored));
}

// For a local time ISODate writes neither milliseconds nor an offset.
QString CommandTime(const QDateTime& time) {
    return time.toString(Qt::ISODate);
}

} // namespace ostrel
