#include "fit/FitDialogPlace.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ORV_UNITY_ID {

namespace {

constexpr int32_t kScreenW = 1920, kScreenH = 1080;

FitDialogRect At(int32_t left, int32_t top, int32_t w, int32_t h)
{
    return FitDialogRect{left, top, left + w, top + h};
}

}  // namespace

// Placing at the offset from the fit window's top-right corner, moved left
// or up only as far as the screen needs.
TEST(FitDialogPlace, PlacesAtTheOffsetWithinTheScreen)
{
    struct Case {
        const char* name;
        FitDialogRect fit;
        int32_t offX, offY;
        bool moved;
        int32_t x, y;
    };
    const Case cases[] = {
        {"docked", At(100, 50, 600, 450), 0, 0, true, 700, 50},
        {"right edge: left as far as needed", At(1500, 50, 300, 450), 0, 0, true, 1620, 50},
        {"never left of the fit window", At(1700, 50, 200, 450), 0, 0, true, 1700, 50},
        {"left of the screen: at 0", At(100, 50, 600, 450), -900, 0, true, 0, 50},
        {"wider than the window's right: partly off", At(0, 50, 200, 450), -400, 0, true, -100, 50},
        {"bottom edge: up as far as needed", At(100, 500, 600, 450), 0, 300, true, 700, 680},
        {"never above the fit window's top", At(100, 900, 600, 100), 0, 0, true, 700, 900},
        {"above the screen: at 0", At(100, 50, 600, 450), 0, -200, true, 700, 0},
    };
    for (const Case& c : cases) {
        FitDialogPlace place;
        place.options |= FitDialogPlace::kFixed;
        place.x = c.offX;
        place.y = c.offY;
        int32_t x = -1, y = -1;
        const bool moved = place.Place(false, c.fit, At(5, 5, 300, 400), kScreenW, kScreenH, x, y);
        EXPECT_EQ(moved, c.moved) << c.name;
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

TEST(FitDialogPlace, AFreeDialogRemembersWhereTheUserPutIt)
{
    FitDialogPlace place;
    place.x = 7;
    place.y = 9;
    int32_t x = -1, y = -1;
    EXPECT_FALSE(place.Place(false, At(100, 50, 600, 450), At(720, 80, 300, 400), kScreenW, kScreenH, x, y));
    EXPECT_EQ(place.x, 20);
    EXPECT_EQ(place.y, 30);
    EXPECT_EQ(place.prevX, 7);
    EXPECT_EQ(place.prevY, 9);
    // Forced (the main window moved) it goes to its offset all the same.
    EXPECT_TRUE(place.Place(true, At(0, 0, 600, 450), At(720, 80, 300, 400), kScreenW, kScreenH, x, y));
    EXPECT_EQ(x, 620);
    EXPECT_EQ(y, 30);
    // Its own moves are not remembered.
    place.options |= FitDialogPlace::kPlacing;
    place.Remember(At(0, 0, 600, 450), At(900, 900, 300, 400));
    EXPECT_EQ(place.x, 20);
}

TEST(FitDialogPlace, DockingKeepsTheOffsetBeforeIt)
{
    FitDialogPlace place;
    place.x = -40;
    place.y = 12;
    place.Dock();
    EXPECT_EQ(place.options & FitDialogPlace::kFixed, FitDialogPlace::kFixed);
    EXPECT_EQ(place.x, 0);
    EXPECT_EQ(place.y, 0);
    place.RestorePrevious();
    EXPECT_EQ(place.x, -40);
    EXPECT_EQ(place.y, 12);
}

TEST(FitDialogPlace, TheEightByteStateRoundTrips)
{
    FitDialogPlace place;
    place.Dock();
    place.x = -300;
    place.y = 25;
    uint8_t bytes[8];
    PackFitDialogState(bytes, &place, true, 2);
    // Option word 9 (fixed, hide automatically), style 2 in bits 16-17, bit
    // 31 for the open window, then y and x as i16.
    const uint8_t expected[8] = {0x09, 0x00, 0x02, 0x80, 0x19, 0x00, 0xD4, 0xFE};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << i;
    FitDialogPlace back;
    back.options = 0;
    int style = -1;
    EXPECT_TRUE(UnpackFitDialogState(bytes, back, style));
    EXPECT_EQ(style, 2);
    EXPECT_EQ(back.options, place.options);
    EXPECT_EQ(back.x, -300);
    EXPECT_EQ(back.y, 25);

    // Without a dialog only the style; a closed dialog asks for no window.
    PackFitDialogState(bytes, nullptr, false, 1);
    EXPECT_FALSE(UnpackFitDialogState(bytes, back, style));
    EXPECT_EQ(style, 1);
    EXPECT_EQ(bytes[0] | bytes[1] | bytes[3] | bytes[4] | bytes[5] | bytes[6] | bytes[7], 0);
    // Hidden automatically counts as open.
    place.options |= FitDialogPlace::kHidden;
    PackFitDialogState(bytes, &place, false, 0);
    EXPECT_EQ(bytes[3], 0x80);
}

TEST(FitDialogPlace, TheLastFirstRowLeavesSevenRowsFilled)
{
    EXPECT_EQ(FitDialogLastFirstRow(3), 0);
    EXPECT_EQ(FitDialogLastFirstRow(7), 0);
    EXPECT_EQ(FitDialogLastFirstRow(10), 3);
}

}  // namespace ORV_UNITY_ID
