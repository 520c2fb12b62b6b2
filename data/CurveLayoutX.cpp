// Curve layout of a stored data set: defaults and the owned data-label block.
#include "data/CurveLayoutX.h"

#include <algorithm>

void CurveLayoutX::Init()
{
    symbol = 0;
    line = 1;
    std::fill(style, style + kStyleWords, uint16_t{0});
    style[0] = 1;
    areaColors[0] = 0x0000C0;
    areaColors[1] = 0;
    areaColors[2] = 0xA00000;
    areaColors[3] = 0xFFFFFFFBu;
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
