#pragma once

#include "controls/image_list.h"

#include <QIcon>
#include <QObject>

namespace ostrel {

// The program's own pictures, drawn as SVG and rendered at 16 and 32 pixels.
// Each list is 16×16 and owned by the given parent.

// 0 pause, 1 resume, 2 start, 3 stop, 4 save, 5 settings, 6 quit, 7 home page, 8 mail,
// 9 about, 10 restore, 11 minimise, 12 close.
TImageList* BarMenuImages(QObject* parent);

// The serial cable with a state badge: 0 paused, 1 resumed, 2 started, 3 stopped; and with
// the mark of a problem: 4 port lost, reconnecting, 5 log writing fails.
TImageList* StateTrayImages(QObject* parent);

// Frames of the tray icon while data arrives, one every 100 ms, as a loop.
TImageList* AnimatedTrayImages(QObject* parent);

// Settings pages: 0 general, 1 port, 2 log.
TImageList* SetupTabImages(QObject* parent);

QIcon FolderButtonImage();
QIcon ApplyButtonImage();

// The program's icon, 16 to 256 pixels, from svg/ostrel.svg.
QIcon ProgramIcon();

} // namespace ostrel
