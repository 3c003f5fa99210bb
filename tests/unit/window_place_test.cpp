/*
 * Checks where the main window is put, from a stored place that may be missing in part, the
 * window's outer size and the screens present. Each case gives one expected top left corner.
 */
#include "forms/window_place.h"

#include <gtest/gtest.h>

namespace ostrel::test {
namespace {

constexpr QSize Outer(472, 333);
constexpr int ClearBelow = 28;

// One screen whose available area is shortened at the bottom by the panel's height; zero stands
// for a desktop that reports none.
TScreenArea Laptop(int panelBelow) {
    return {QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768 - panelBelow)};
}

TEST(WindowPlaceTest, FirstPlaceAndStoredPlacesStayInTheAvailableArea) {
    // The second screen stands to the right of the first, its panel on the left.
    const TScreenArea right{QRect(1366, 0, 1920, 1080), QRect(1406, 0, 1880, 1080)};
    // Without a stored place the window goes to the bottom right: 1366 - 472 = 894 and 768 - 28 -
    // 333 = 407. A stored top of 600 is pulled up to the same 407. At left 1100 the window covers
    // 266 pixels of the first screen and 206 of the second, so it is kept on the first.
    const struct {
        const char* Name;
        std::optional<int> Left;
        std::optional<int> Top;
        QList<TScreenArea> Screens;
        QPoint Place;
    } cases[] = {
        {"a panel below", {}, {}, {Laptop(28)}, {1366 - 472, 768 - 28 - 333}},
        {"a tall panel below", {}, {}, {Laptop(48)}, {1366 - 472, 768 - 48 - 333}},
        // The desktop says nothing of a panel: room for one is kept all the same.
        {"no panel said", {}, {}, {Laptop(0)}, {1366 - 472, 768 - 333 - ClearBelow}},
        {"a panel above",
         {},
         {},
         {{QRect(0, 0, 1366, 768), QRect(0, 30, 1366, 738)}},
         {1366 - 472, 768 - 333}},
        {"stored inside", 100, 50, {Laptop(28)}, {100, 50}},
        {"stored under the panel", 100, 600, {Laptop(28)}, {100, 740 - 333}},
        {"stored off the left", -4000, 45, {Laptop(28)}, {0, 45}},
        {"stored above", 100, -20, {Laptop(28)}, {100, 0}},
        {"left only stored", 10, {}, {Laptop(28)}, {10, 740 - 333}},
        {"on the second screen", 2000, 900, {Laptop(28), right}, {2000, 1080 - 333}},
        {"across the two, mostly left", 1100, 100, {Laptop(28), right}, {1366 - 472, 100}},
        {"in the second's panel", 1380, 100, {Laptop(28), right}, {1406, 100}},
        {"a screen gone", 3000, 100, {Laptop(28)}, {1366 - 472, 100}},
        {"larger than the screen",
         50,
         50,
         {{QRect(0, 0, 400, 300), QRect(0, 0, 400, 280)}},
         {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlace(c.Left, c.Top, Outer, c.Screens, ClearBelow), c.Place) << c.Name;
}

} // namespace
} // namespace ostrel::test
