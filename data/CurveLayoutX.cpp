// Curve layout of a stored data set: defaults and the owned data-label block.
#include "data/CurveLayoutX.h"

#include <algorithm>

void CurveLayoutX::Init()
{
    symbol = 0;
    line = 1;
    std::fill(style, style + kStyleWords, uint16_t{0});
    style[0] = 1;
    Release();
}

void CurveLayoutX::Release()
{
    dataLabels_.reset();
    dataLabelSize_ = 0;
}

void CurveLayoutX::SetDataLabels(uint32_t size)
{
    Release();
    if (size == 0)
        return;
    dataLabels_ = std::make_unique<uint8_t[]>(size);
    dataLabelSize_ = size;
}
