#pragma once

#include "controls/image_list.h"
#include "controls/zor_tray.h"
#include "desktop/notify_area.h"
#include "fakes/recording_notify_area.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QtTest>

namespace ostrel::test {

using Op = RecordingNotifyArea::Op;

inline QIcon Solid(const QColor& colour) {
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

inline void Fill(TImageList& list, int count, int hueStep) {
    for (int i = 0; i < count; ++i)
        list.Add(Solid(QColor::fromHsv((i * hueStep) % 360, 255, 255)));
}

// Opens the component's timers to the tests, so that none waits for them.
class TestTray : public TZorTray {
public:
    using TZorTray::AnimateTimer;
    using TZorTray::AnimateTimerTick;
    using TZorTray::ClickTimer;
    using TZorTray::ClickTimerTick;
    using TZorTray::TZorTray;
};

struct Raised {
    QObject* Sender;
    TMouseButton Button;
    int Shift;
    QPoint At;
};

// A component on the recording notify area, with every event it raises kept.
struct Fixture {
    RecordingNotifyArea Area;
    TestTray Tray{Area};
    QList<Raised> Clicks;
    QList<Raised> DblClicks;
    QList<Raised> Popups;

    Fixture() {
        Tray.SetOnClick(Keep(Clicks));
        Tray.SetOnDblClick(Keep(DblClicks));
        Tray.SetOnPopup(Keep(Popups));
    }

    static TMouseEvent Keep(QList<Raised>& into) {
        return [&into](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            into.push_back({sender, button, shift.toInt(), QPoint(x, y)});
        };
    }

    // Shows the icon and forgets the add.
    void Show() {
        Tray.SetVisible(true);
        Area.Clear();
    }

    QList<Op> Ops() const {
        QList<Op> ops;
        for (const RecordingNotifyArea::Call& call : Area.Calls())
            ops.push_back(call.What);
        return ops;
    }
};

// The pictures the tests hand the component, made once for each test program.
class TrayPictures {
protected:
    void MakePictures() {
        FAppIcon = Solid(Qt::black);
        QGuiApplication::setWindowIcon(FAppIcon);
        FStaticIcon = Solid(Qt::white);
        Fill(FStates, 4, 90);
        Fill(FFrames, 11, 30);
    }

    QIcon FAppIcon;
    QIcon FStaticIcon;
    TImageList FStates;
    TImageList FFrames;
};

} // namespace ostrel::test
