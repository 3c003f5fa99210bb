#pragma once

#include <QMenu>

namespace ostrel {

// A context menu for a component that shows it itself. Its default item is QMenu's
// defaultAction(), drawn bold.
class TPopupMenu : public QMenu {
public:
    using QMenu::QMenu;

    // False: the owner raises its events but neither shows the menu nor runs the default item.
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool value) { FAutoPopup = value; }

private:
    bool FAutoPopup = true;
};

} // namespace ostrel
