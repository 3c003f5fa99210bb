#include "shell_open.h"

#include <QDesktopServices>

namespace ostrel {

bool DesktopShellOpen::Open(const QUrl& url) {
    return url.isValid() && QDesktopServices::openUrl(url);
}

} // namespace ostrel
