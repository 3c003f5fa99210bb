#pragma once

#include <QObject>

class QWidget;

namespace ostrel {

// For the start-up benchmark (OSTREL_REPORT_STARTUP set): says on standard error when the
// window first reached the screen. The report waits for the loop's next turn after the
// window's first paint, so the whole first frame, children included, is out by then.
class StartupReport final : public QObject {
public:
    explicit StartupReport(QWidget& window);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& FWindow;
};

} // namespace ostrel
