/*
 * Picks the Russian source text for a state or a lost port and translates it at each call.
 */
#include "state_texts.h"

#include <QCoreApplication>

#include <array>
#include <cstddef>

namespace ostrel {

QString StateText(TRecordState state) {
    // Indexed by the state's numeric value, so the order must follow TRecordState; at() throws for
    // 4 or more.
    static constexpr std::array<const char*, 4> texts = {
        QT_TRANSLATE_NOOP("StateTexts", "Процесс остановлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс приостановлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс возобновлен"),
        QT_TRANSLATE_NOOP("StateTexts", "Процесс запущен"),
    };
    return QCoreApplication::translate("StateTexts", texts.at(std::size_t(state)));
}

QString PortLostText() {
    return QCoreApplication::translate("StateTexts", "Нет связи с портом, переподключение");
}

} // namespace ostrel
