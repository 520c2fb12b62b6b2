// Addressing of the elements of a two-dimensional pixel array by column and
// row through the byte steps of its cursor, for kernels that walk packed
// pixels in their own order (columns, rows or tiles).
#pragma once

#include "base/Arr2DIter.h"

#include <cstdint>

struct PackedGrid {
    uint8_t* base = nullptr;
    int64_t sx = 0, sy = 0;
    uint32_t width = 0, height = 0;

    PackedGrid() = default;
    explicit PackedGrid(const Arry& a)
    {
        Arr2DIter it;
        it.Init(&a);
        if (it.Done())
            return;
        base = it.SetPos(0, 0);
        sx = it.Lane(0).byteStep;
        sy = it.Lane(1).byteStep;
        width = it.Lane(0).count;
        height = it.Lane(1).count;
    }
    uint8_t* At(uint32_t x, uint32_t y) const { return base + int64_t(x) * sx + int64_t(y) * sy; }
};
