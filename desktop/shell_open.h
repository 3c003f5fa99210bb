#pragma once

#include <QUrl>

namespace ostrel {

// Opens a web page or a new mail in the user's own programs; never through a command line.
class ShellOpen {
public:
    virtual ~ShellOpen() = default;
    // False when nothing could open it; callers do not look.
    virtual bool Open(const QUrl& url) = 0;
};

class DesktopShellOpen final : public ShellOpen {
public:
    bool Open(const QUrl& url) override;
};

} // namespace ostrel
