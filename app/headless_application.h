#pragma once

#include <QCoreApplication>

namespace ostrel {

// The application object of a run without a window. An error that leaves an event handler
// (a timer, a signal, a posted message) is reported on standard error and the recording goes
// on, as the window's application shows it in a box; it never ends the program.
class HeadlessApplication final : public QCoreApplication {
public:
    HeadlessApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace ostrel
