// The page of an editor's printout: its margins as the editor keeps them,
// the page rectangle in twips that the margins leave of the paper, and the
// pagination of a text by a measure of what fits on one page.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// Units word flags: 8 hundredths of a millimetre, 4 thousandths of an inch.
constexpr int32_t kMarginUnitsMetric = 8;
constexpr int32_t kMarginUnitsInch = 4;

struct EditPageSetup {
    int32_t left = 2500;
    int32_t top = 2000;
    int32_t right = 2000;
    int32_t bottom = 2000;
    int32_t units = kMarginUnitsMetric;
};

struct TwipsRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const TwipsRect&) const = default;
};

// a * b / c rounded half away from zero; -1 for c = 0 or a result that does
// not fit 32 bits.
int32_t MulDivRounded(int32_t a, int32_t b, int32_t c);

// The paper (width and height in device units at dpiX and dpiY) in twips,
// less the margins of setup when given.
TwipsRect EditPageRect(int32_t width, int32_t height, int32_t dpiX, int32_t dpiY, const EditPageSetup* setup);

// The pages of a text of length characters: measure(start) answers the first
// character that no longer fits a page begun at start; an answer not beyond
// start makes the rest one page. The end of every page; none for an empty
// text.
std::vector<int32_t> EditPaginate(int32_t length, const std::function<int32_t(int32_t start)>& measure);
