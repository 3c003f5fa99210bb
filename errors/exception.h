#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace ostrel {

// Base of every error the program reports to the user: the message is the text
// shown by the default error display, so it must read well on its own.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toUtf8()) {}

    const QString& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// A settings file that cannot be read or written.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created, replaced or opened.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

// An autostart entry (a Run value) that cannot be set although its place may be written.
class AutostartError : public Exception {
public:
    using Exception::Exception;
};

// A shortcut file that the shell routines cannot load; the message is the system's text.
class ShortcutLoadError : public Exception {
public:
    using Exception::Exception;
};

// The system's text for an errno value, in the form shown to users.
QString SystemErrorText(int error);

// What an error says to the user: our own message, or the library's text.
QString ErrorText(const std::exception& error);

} // namespace ostrel
