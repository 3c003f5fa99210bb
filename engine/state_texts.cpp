/*
 * Turns recording states and port trouble into translated sentences. Each function depends on its
 * arguments and the installed translator alone, so a caller asks again when the state or count
 * changes.
 */
#include "state_texts.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>

namespace ostrel {

QString StateText(TRecordState state) {
    // Indexed by the state's ordinal: the order must follow TRecordState, so rsPaused (1) picks
    // "Процесс приостановлен".
    static constexpr std::array<const char*, 4> texts = {
        QT_TRANSLATE_NOOP("StateTexts", "Процесс остановлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс приостановлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс возобновлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс запущен"),
    };
    // at() throws std::out_of_range for a value outside the four.
    return QCoreApplication::translate("StateTexts", texts.at(std::size_t(state)));
}

QString PausedText(std::int64_t notRecorded) {
    // "Байт: N" rather than "N байт", which would need the word's form for each number.
    return QCoreApplication::translate("StateTexts", "Пауза - не записано байт: %1")
        .arg(notRecorded);
}

QString PortLostText() {
    return QCoreApplication::translate("StateTexts", "Нет связи с портом, переподключение");
}

QString DeviceAwaitedText(PortAbsence absence, const QString& device) {
    switch (absence) {
    case PortAbsence::None:
        break;
    case PortAbsence::Missing:
        return QCoreApplication::translate("StateTexts", "Ожидание устройства %1").arg(device);
    case PortAbsence::Busy:
        return QCoreApplication::translate("StateTexts",
                                           "Ожидание устройства %1: занято другой программой")
            .arg(device);
    }
    // Reached for None; the main window takes the empty text as no wait.
    return {};
}

} // namespace ostrel
