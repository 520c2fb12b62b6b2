// Neighbour sums and the fill of one channel of a packed-pixel array.
#include "image/dRGB16Interpolator.h"

#include <cstring>

dRGB16Interpolator::dRGB16Interpolator(const Arry& array)
{
    iter_.Init(&array);
    topChannel = 2;
    width_ = static_cast<int32_t>(iter_.Lane(0).count);
    height_ = static_cast<int32_t>(iter_.Lane(1).count);
}

bool dRGB16Interpolator::Add(int32_t nx, int32_t ny, int c, int64_t& sum, int64_t& count)
{
    // The range tests come first, so neither the list nor SetPos is given a coordinate outside the
    // array.
    if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_ || list->IsMarked(nx, ny, c))
        return false;
    uint16_t v;
    std::memcpy(&v, iter_.SetPos(static_cast<uint32_t>(nx), static_cast<uint32_t>(ny)) + 2 * c, 2);
    sum += v;
    ++count;
    return true;
}

int dRGB16Interpolator::CountNeighbours(int c)
{
    // The sums stay in the members for Interpolate, which must follow for the same channel and
    // position.
    nearSum = nearCount = farSum = farCount = 0;
    Add(x - 1, y, c, nearSum, nearCount);
    Add(x + 1, y, c, nearSum, nearCount);
    Add(x, y - 1, c, nearSum, nearCount);
    Add(x, y + 1, c, nearSum, nearCount);
    Add(x + 1, y + 1, c, farSum, farCount);
    Add(x - 1, y + 1, c, farSum, farCount);
    Add(x - 1, y - 1, c, farSum, farCount);
    Add(x + 1, y - 1, c, farSum, farCount);
    return static_cast<int>(nearCount + farCount);
}

void dRGB16Interpolator::Interpolate(int c)
{
    // Direct neighbours weigh 3, diagonal ones 2: four direct values of 100 and four diagonal ones
    // of 200 give (1200 + 1600) / 20 = 140.
    const int64_t weight = 3 * nearCount + 2 * farCount;
    // Without a usable neighbour the sample keeps its value, which also avoids a division by zero.
    if (weight == 0 || x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    const uint16_t v = static_cast<uint16_t>((3 * nearSum + 2 * farSum) / weight);
    std::memcpy(iter_.SetPos(static_cast<uint32_t>(x), static_cast<uint32_t>(y)) + 2 * c, &v, 2);
}
