#pragma once

#include <QDate>
#include <QDateTime>

namespace ostrel {

// The one place the program asks for the time, so tests can set it and cross midnight.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime Now() const = 0;
    QDate Today() const { return Now().date(); }
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
};

} // namespace ostrel
