// Shows the tray icon in each of its four states, a second each, then animated for three
// seconds, over and over; prints the mouse events it gets. For a look under a tray host:
//   tray_demo [--seconds N]   (N > 0: quits after N seconds)

#include "controls/image_list.h"
#include "controls/popup_menu.h"
#include "controls/zor_tray.h"
#include "desktop/notify_area.h"
#include "resources/pictures.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include <cstdio>

using namespace ostrel;

namespace {

void Print(const char* what, TMouseButton button, TShiftState shift, int x, int y) {
    static const char* const names[] = {"left", "right", "middle"};
    std::printf("%s: %s button, shift %d, at %d,%d\n", what, names[int(button)], shift.toInt(), x,
                y);
    std::fflush(stdout);
}

void Say(const char* text) {
    std::puts(text);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(ProgramIcon());

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption secondsOption("seconds", "Quit after <n> seconds.", "n", "0");
    parser.addOption(secondsOption);
    parser.process(application);

    TImageList* states = StateTrayImages(&application);
    TImageList* frames = AnimatedTrayImages(&application);
    const char* const stateNames[] = {"paused", "resumed", "started", "stopped"};

    TPopupMenu menu;
    QAction* show = menu.addAction("Show the window");
    menu.setDefaultAction(show);
    QObject::connect(show, &QAction::triggered, [] { Say("default item"); });
    menu.addSeparator();
    QObject::connect(menu.addAction("Quit"), &QAction::triggered, &application,
                     &QApplication::quit);

    QtNotifyArea area;
    TZorTray tray(area);
    tray.SetStateIcons(states);
    tray.SetAnimatedIcons(frames);
    tray.SetPopupMenu(&menu);
    tray.SetIconUsed(TOIconUsed::iuState);
    tray.SetOnClick(
        [](QObject*, TMouseButton b, TShiftState s, int x, int y) { Print("click", b, s, x, y); });
    tray.SetOnDblClick([](QObject*, TMouseButton b, TShiftState s, int x, int y) {
        Print("double click", b, s, x, y);
    });
    tray.SetOnPopup(
        [](QObject*, TMouseButton b, TShiftState s, int x, int y) { Print("popup", b, s, x, y); });

    // Four states, then three seconds of animation.
    int step = 0;
    const auto apply = [&] {
        if (step < 4) {
            tray.SetIconUsed(TOIconUsed::iuState);
            tray.SetIconIndex(step);
            tray.SetHint(QString("Ostrel: %1").arg(stateNames[step]));
        } else {
            tray.SetIconUsed(TOIconUsed::iuAnimate);
            tray.SetHint("Ostrel: receiving");
        }
        std::printf("step %d\n", step);
        std::fflush(stdout);
    };
    QTimer stepper;
    stepper.setInterval(1000);
    QObject::connect(&stepper, &QTimer::timeout, [&] {
        step = (step + 1) % 7;
        apply();
    });

    // The tray host may start after us: the area adds the icon once there is one.
    apply();
    tray.SetVisible(true);
    stepper.start();

    if (const int seconds = parser.value(secondsOption).toInt(); seconds > 0)
        QTimer::singleShot(seconds * 1000, &application, &QApplication::quit);
    return application.exec();
}
