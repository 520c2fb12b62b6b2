// A document window's placement as projects store it: the frame's position
// and size and its window style (minimised, maximised).
#pragma once

#include <cstdint>

// Window-style bits of a stored placement that the window takes over.
constexpr uint32_t kStyleMinimized = 0x20000000u;
constexpr uint32_t kStyleVisible = 0x10000000u;
constexpr uint32_t kStyleMaximized = 0x01000000u;

struct ChildPlacement {
    int32_t x, y, w, h;
    uint32_t style;
};
