#include "state_texts.h"

#include <array>
#include <cstddef>

namespace ostrel {

const QString& StateText(TRecordState state) {
    static const std::array<QString, 4> texts = {
        QStringLiteral("Процесс остановлен"),
        QStringLiteral("Процесс приостановлен"),
        QStringLiteral("Процесс возобновлен"),
        QStringLiteral("Процесс запущен"),
    };
    return texts.at(std::size_t(state));
}

const QString& PortLostText() {
    static const QString text = QStringLiteral("Нет связи с портом, переподключение");
    return text;
}

} // namespace ostrel
