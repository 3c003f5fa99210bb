/*
 * Changes an environment variable on construction and restores its former state on destruction,
 * with nullopt standing for unset, so a variable that was missing does not come back as an empty
 * one.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace ostrel::test {

// Sets an environment variable for the test's time only; nothing unsets it.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<QByteArray>& value)
        : FName(name),
          FOld(qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name))
                                               : std::nullopt) {
        Set(value);
    }
    ~EnvironmentVariable() { Set(FOld); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const std::optional<QByteArray>& value) const {
        if (value)
            qputenv(FName, *value);
        else
            qunsetenv(FName);
    }
    // Only the pointer is kept, so the name must outlive this object, as a string literal does.
    const char* FName;
    std::optional<QByteArray> FOld;
};

} // namespace ostrel::test
