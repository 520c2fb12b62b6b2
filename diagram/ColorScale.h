// The colour coding of a curve while it is drawn: a gradient between two
// colours along the hue circle (768 steps) with an emphasis of the
// intermediate colours, or a table of colours (palette numbers or negated
// RGB values) taken from an extra-data slot.
#pragma once

#include <cstdint>
#include <vector>

class ColorPalette;

class ColorScale {
public:
    enum Use : int32_t { CS_Fill = 1, CS_Draw = 2 };

    void Init(int32_t flags) { use = flags, table.clear(), rows = 0; }
    void SetGradient(uint32_t a, uint32_t b, int turns, double emphasisPercent);
    // A COLORREF, or -5 for a table entry of 0 or a missing palette colour.
    uint32_t ColorAt(double t, const double* light = nullptr) const;
    // The hue of a colour on the circle of 768 steps (grey: 0).
    static int Hue(uint32_t color);

    int32_t use = 0;
    // A table of columns entries (rows > 0: rows of columns each).
    std::vector<double> table;
    int32_t columns = 0, rows = 0, row = 0;
    const ColorPalette* palette = nullptr;
    double emphasis = 0;
    int32_t minStart = 0, minChange = 0;
    int32_t maxStart = 0, maxChange = 0;
    int32_t hueStart = 0, hueChange = 0;
};
